// Colour helpers and the part cells that the hero builder and the voxel reader produce and the
// mesher consumes.
#pragma once
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <glm/glm.hpp>

#include "core/value.h"

namespace vo::models {

using Color = glm::vec4;  // r, g, b in 0..1; alpha classifies a cell (see PartCells)

// Darkened by k multiplies r, g, b by 1 - k; lightened by k moves them the fraction k toward 1;
// mixed t toward o moves every channel (alpha included) the fraction t toward o.
inline Color darken(Color c, float k) { return {c.r * (1 - k), c.g * (1 - k), c.b * (1 - k), c.a}; }
inline Color lighten(Color c, float k) {
  return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
}
inline Color mix(Color c, Color o, float t) { return c + (o - c) * t; }
inline float luminance(Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }
inline Color rgb(float r, float g, float b) { return {r, g, b, 1.0f}; }

// A colour from a record field: a vec3, or a list of 3 or 4 numbers; `fallback` otherwise.
Color color_from(const Value& v, Color fallback = rgb(1, 1, 1));
Value color_value(Color c);  // as a vec3 (alpha dropped)

// Cells are keyed by their packed coordinates; every coordinate must lie in [-2^20, 2^20).
constexpr int32_t kCellLimit = 1 << 20;
inline uint64_t cell_key(int32_t x, int32_t y, int32_t z) {
  return (uint64_t(uint32_t(x + kCellLimit)) << 42) | (uint64_t(uint32_t(y + kCellLimit)) << 21) |
         uint64_t(uint32_t(z + kCellLimit));
}
inline uint64_t cell_key(glm::ivec3 c) { return cell_key(c.x, c.y, c.z); }
inline glm::ivec3 cell_of(uint64_t k) {
  return {int32_t((k >> 42) & 0x1fffff) - kCellLimit, int32_t((k >> 21) & 0x1fffff) - kCellLimit,
          int32_t(k & 0x1fffff) - kCellLimit};
}
// Open-addressing map from packed cell key to colour (the hero builder writes tens of thousands
// of cells per figure; nodes of a standard map cost an allocation each). Erasing leaves a
// tombstone, so erasing while iterating is safe; inserting may move every entry.
class CellMap {
 public:
  struct Entry {
    uint64_t first;
    Color second;
  };
  template <bool Const>
  class Iter {
   public:
    using E = std::conditional_t<Const, const Entry, Entry>;
    Iter() = default;
    Iter(E* p, E* end) : p_(p), end_(end) { skip(); }
    template <bool C2, class = std::enable_if_t<Const || !C2>>
    Iter(const Iter<C2>& o) : p_(o.p_), end_(o.end_) {}
    E& operator*() const { return *p_; }
    E* operator->() const { return p_; }
    Iter& operator++() {
      ++p_;
      skip();
      return *this;
    }
    bool operator==(const Iter& o) const { return p_ == o.p_; }
    bool operator!=(const Iter& o) const { return p_ != o.p_; }

   private:
    template <bool>
    friend class Iter;
    friend class CellMap;
    void skip() {
      while (p_ != end_ && p_->first >= kTomb) ++p_;
    }
    E* p_ = nullptr;
    E* end_ = nullptr;
  };
  using iterator = Iter<false>;
  using const_iterator = Iter<true>;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() {
    slots_.clear();
    size_ = used_ = 0;
  }
  void reserve(size_t n) {
    if (n * 10 >= slots_.size() * 7) rehash(n);
  }
  iterator begin() { return {slots_.data(), slots_.data() + slots_.size()}; }
  iterator end() { return {slots_.data() + slots_.size(), slots_.data() + slots_.size()}; }
  const_iterator begin() const { return {slots_.data(), slots_.data() + slots_.size()}; }
  const_iterator end() const { return {slots_.data() + slots_.size(), slots_.data() + slots_.size()}; }

  iterator find(uint64_t k) {
    size_t i = probe(k);
    return i == kNone ? end() : iterator(slots_.data() + i, slots_.data() + slots_.size());
  }
  const_iterator find(uint64_t k) const {
    size_t i = probe(k);
    return i == kNone ? end() : const_iterator(slots_.data() + i, slots_.data() + slots_.size());
  }
  size_t count(uint64_t k) const { return probe(k) == kNone ? 0 : 1; }
  const Color& at(uint64_t k) const;
  Color& at(uint64_t k) { return const_cast<Color&>(static_cast<const CellMap*>(this)->at(k)); }
  // Inserts when absent; an existing entry is never moved by a lookup.
  std::pair<iterator, bool> try_emplace(uint64_t k, Color c);
  Color& operator[](uint64_t k) { return try_emplace(k, Color(0.0f)).first->second; }
  size_t erase(uint64_t k);
  iterator erase(iterator it);
  bool operator==(const CellMap& o) const;
  bool operator!=(const CellMap& o) const { return !(*this == o); }

 private:
  static constexpr uint64_t kEmpty = ~0ull;
  static constexpr uint64_t kTomb = ~0ull - 1;
  static constexpr size_t kNone = ~size_t(0);
  size_t home(uint64_t k) const { return size_t((k * 0x9E3779B97F4A7C15ull) >> shift_); }
  size_t probe(uint64_t k) const;
  void rehash(size_t want);

  std::vector<Entry> slots_;
  size_t size_ = 0;
  size_t used_ = 0;  // entries and tombstones
  int shift_ = 64;
};

// Alpha below 0: a pivot marker (never drawn); 0..1: an ordinary cell; above 1: a glowing cell.
inline bool is_marker(const Color& c) { return c.a < 0.0f; }
inline bool is_glowing(const Color& c) { return c.a > 1.0f; }
inline const Color kMarker{1.0f, 0.0f, 1.0f, -1.0f};

struct PartCells {
  std::string name;
  CellMap cells;
  const Color* find(glm::ivec3 c) const {
    auto it = cells.find(cell_key(c));
    return it == cells.end() ? nullptr : &it->second;
  }
  bool has(glm::ivec3 c) const { return cells.count(cell_key(c)) != 0; }
  // Keys in ascending order (x, then y, then z): a stable order for meshing and digests.
  std::vector<uint64_t> sorted_keys() const;
};

// The six joint names, in the order the rigs report them.
inline const char* const kLimbs[6] = {"head", "torso", "arm_l", "arm_r", "leg_l", "leg_r"};

}  // namespace vo::models
