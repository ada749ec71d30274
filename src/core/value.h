// Value: the game's dynamic record type — null, bool, int, real, text, vec3, list and an
// insertion-ordered dict — with a bounded binary codec for the wire and save blobs. JSON text
// conversion is in core/value_json.h.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <glm/vec3.hpp>

namespace vo {

class Value;
using ValueList = std::vector<Value>;
namespace detail {
struct CodecAccess;  // the binary codec builds and reads values in place
}

// Dict keeps insertion order; keys are Values (text or int in practice). Lookup is linear,
// which is the fast path for the small records the game uses.
class ValueDict {
 public:
  using Entry = std::pair<Value, Value>;
  ValueDict() = default;
  ValueDict(std::initializer_list<std::pair<std::string_view, Value>> init);

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  bool has(const Value& key) const;
  bool has(std::string_view key) const;
  const Value* find(const Value& key) const;
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  Value* find(const Value& key);
  // Inserts a null when missing (at the end); keeps the original position when present.
  Value& operator[](const Value& key);
  Value& operator[](std::string_view key);
  // Text keys given as std::string or literals.
  bool has(const std::string& key) const { return has(std::string_view(key)); }
  bool has(const char* key) const { return has(std::string_view(key)); }
  const Value* find(const std::string& key) const { return find(std::string_view(key)); }
  const Value* find(const char* key) const { return find(std::string_view(key)); }
  Value* find(const std::string& key) { return find(std::string_view(key)); }
  Value* find(const char* key) { return find(std::string_view(key)); }
  Value& operator[](const std::string& key) { return (*this)[std::string_view(key)]; }
  Value& operator[](const char* key) { return (*this)[std::string_view(key)]; }
  bool erase(const std::string& key) { return erase(std::string_view(key)); }
  bool erase(const char* key) { return erase(std::string_view(key)); }
  void set(const Value& key, Value v);
  bool erase(const Value& key);
  bool erase(std::string_view key);
  void clear() { entries_.clear(); }
  void reserve(size_t n) { entries_.reserve(n); }

  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }
  std::vector<Entry>::iterator begin() { return entries_.begin(); }
  std::vector<Entry>::iterator end() { return entries_.end(); }
  const std::vector<Entry>& entries() const { return entries_; }

  bool operator==(const ValueDict& o) const;

 private:
  friend struct detail::CodecAccess;
  std::vector<Entry> entries_;
};

class Value {
 public:
  enum class Type : uint8_t { Null = 0, Bool, Int, Real, Text, Vec3, List, Dict };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(int i) : v_(int64_t(i)) {}
  Value(unsigned i) : v_(int64_t(i)) {}
  Value(long i) : v_(int64_t(i)) {}
  Value(long long i) : v_(int64_t(i)) {}
  Value(unsigned long i) : v_(int64_t(i)) {}
  Value(unsigned long long i) : v_(int64_t(i)) {}
  Value(float r) : v_(double(r)) {}
  Value(double r) : v_(r) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(glm::vec3 p) : v_(p) {}
  Value(ValueList l) : v_(std::make_shared<ValueList>(std::move(l))) {}
  Value(ValueDict d) : v_(std::make_shared<ValueDict>(std::move(d))) {}

  static Value list(std::initializer_list<Value> items = {}) { return Value(ValueList(items)); }
  static Value dict() { return Value(ValueDict()); }
  static Value dict(std::initializer_list<std::pair<std::string_view, Value>> init) {
    return Value(ValueDict(init));
  }

  Type type() const { return Type(v_.index()); }
  bool is_null() const { return type() == Type::Null; }
  bool is_bool() const { return type() == Type::Bool; }
  bool is_int() const { return type() == Type::Int; }
  bool is_real() const { return type() == Type::Real; }
  bool is_number() const { return is_int() || is_real(); }
  bool is_text() const { return type() == Type::Text; }
  bool is_vec3() const { return type() == Type::Vec3; }
  bool is_list() const { return type() == Type::List; }
  bool is_dict() const { return type() == Type::Dict; }

  // Lenient readers: numbers convert between int and real (a real is truncated toward zero,
  // non-finite gives the fallback); any other type gives the fallback.
  bool as_bool(bool fallback = false) const;
  int64_t as_int(int64_t fallback = 0) const;
  double as_real(double fallback = 0.0) const;
  const std::string& as_text() const;  // empty text for non-text
  glm::vec3 as_vec3(glm::vec3 fallback = {}) const;
  const ValueList& as_list() const;  // empty list for non-list
  const ValueDict& as_dict() const;  // empty dict for non-dict

  // Mutable access; converts this value to an empty list/dict when it is another type.
  ValueList& list_mut();
  ValueDict& dict_mut();

  // Dict helpers (on a non-dict: reads give null/fallback; operator[] converts to a dict).
  const Value& get(std::string_view key) const;
  const Value& get(const Value& key) const;
  bool has(std::string_view key) const;
  int64_t get_int(std::string_view key, int64_t fallback = 0) const;
  double get_real(std::string_view key, double fallback = 0.0) const;
  bool get_bool(std::string_view key, bool fallback = false) const;
  std::string get_text(std::string_view key, std::string_view fallback = "") const;
  Value& operator[](std::string_view key) { return dict_mut()[key]; }
  Value& operator[](const char* key) { return dict_mut()[std::string_view(key)]; }
  Value& operator[](const std::string& key) { return dict_mut()[std::string_view(key)]; }
  const Value& get(const std::string& key) const { return get(std::string_view(key)); }
  const Value& get(const char* key) const { return get(std::string_view(key)); }
  bool has(const std::string& key) const { return has(std::string_view(key)); }
  bool has(const char* key) const { return has(std::string_view(key)); }
  // List helpers.
  const Value& at(size_t i) const;
  size_t size() const;  // list or dict size, text length in bytes, else 0
  void push(Value v) { list_mut().push_back(std::move(v)); }

  bool operator==(const Value& o) const;
  bool operator!=(const Value& o) const { return !(*this == o); }

  // Deep copy (lists and dicts share storage on copy until written through list_mut/dict_mut).
  Value clone() const;

  // Readable text form, e.g. {"a": 1, "b": [2.5, "x"], "p": (1, 2, 3)}.
  std::string to_text() const;

  static const Value& null_value();

 private:
  friend struct detail::CodecAccess;
  void unshare();
  using Storage = std::variant<std::monostate, bool, int64_t, double, std::string, glm::vec3,
                               std::shared_ptr<ValueList>, std::shared_ptr<ValueDict>>;
  Storage v_;
};

// ---- binary codec ------------------------------------------------------------------------------
// Tagged little-endian encoding. Every decode is bounded and refuses malformed input.
struct DecodeLimits {
  int max_depth = 32;
  uint32_t max_count = 1u << 20;      // elements in one list or dict
  uint32_t max_text = 1u << 20;       // bytes in one text
  size_t max_total = 64u << 20;       // bytes of input accepted
  uint64_t max_elements = 1u << 22;   // values in the whole tree
};

// The byte form an encoder writes. Stored is the form of save blobs and market.bin, whose bytes
// are pinned. Wire carries the same values in fewer bytes for the remote calls: flags, small
// whole numbers and small counts and lengths in the tag byte, other whole numbers, counts and
// lengths as varints, reals that a float holds exactly in four bytes. Decoding reads both forms.
enum class CodecForm : uint8_t { Stored, Wire };

std::vector<uint8_t> encode(const Value& v, CodecForm form = CodecForm::Stored);
void encode_into(const Value& v, std::vector<uint8_t>& out, CodecForm form = CodecForm::Stored);
// The bytes encode() writes for v.
size_t encoded_size(const Value& v, CodecForm form = CodecForm::Stored);
// Appends the bytes that open a list of `count` values; the values' own encodings follow them.
void encode_list_head(size_t count, std::vector<uint8_t>& out, CodecForm form = CodecForm::Stored);
// Returns nullopt when the bytes are malformed, truncated, exceed the limits or have trailing bytes.
std::optional<Value> decode(std::span<const uint8_t> bytes, const DecodeLimits& limits = {});

}  // namespace vo
