// Reads and writes values of a known shape straight from and into the binary codec's bytes
// without building Values.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "core/value.h"

namespace vo {
// Reads values of a known shape straight from encoded bytes (either form) without building
// Values: a fixed call's arguments into a plain struct. Each read takes the next value when it is
// of the kind asked for and fails otherwise (another kind, bytes that run out, a text longer
// than `max_text`); it takes exactly what decode() reads as that kind.
class FlatReader {
 public:
  FlatReader(std::span<const uint8_t> bytes, uint32_t max_text)
      : p_(bytes.data()), end_(bytes.data() + bytes.size()), max_text_(max_text) {}
  // A list's head: its count (the elements follow).
  bool list(uint64_t& count);
  bool whole(int64_t& out);
  // A real or a whole number (read as a real, as Value::as_real does).
  bool number(double& out);
  bool vec3(glm::vec3& out);
  // A text; the view points into the bytes.
  bool text(std::string_view& out);
  // True when every byte was read.
  bool at_end() const { return p_ == end_; }

 private:
  bool head(uint8_t stored, uint8_t var, uint8_t fix, uint64_t& n);
  const uint8_t* p_;
  const uint8_t* end_;
  uint32_t max_text_;
};

// Writes values of a known shape straight into the wire form (CodecForm::Wire) at the end of
// `out`, without building Values: the same bytes encode() writes for the values they stand for.
class FlatWriter {
 public:
  explicit FlatWriter(std::vector<uint8_t>& out) : out_(out) {}
  // A list's head: its count (the elements follow).
  void list(size_t count);
  void whole(int64_t v);
  void real(double v);
  void vec3(const glm::vec3& v);
  void text(std::string_view s);

 private:
  std::vector<uint8_t>& out_;
};

}  // namespace vo
