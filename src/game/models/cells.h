// Colour helpers and the part cells that the hero builder and the voxel reader produce and the
// mesher consumes.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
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
struct CellKeyHash {
  size_t operator()(uint64_t k) const {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    return size_t(k);
  }
};
using CellMap = std::unordered_map<uint64_t, Color, CellKeyHash>;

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
