// The position relay's interest grid for one tick: every open-world player's position and its
// state entry, encoded once for all its viewers, in one array ordered by 48-unit cell (x, then
// z), so that a viewer's 3x3 cells are three runs found by binary search. Its buffers are kept
// from tick to tick: a tick of the relay allocates nothing once they have grown.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "core/value.h"

namespace vo::net {

class RelayGrid {
 public:
  // A listed player within view of a viewer.
  struct Near {
    double d2;  // horizontal distance squared
    uint32_t id;
    uint32_t at;  // index of its listing
    // Nearest first; equal distances by peer id.
    bool operator<(const Near& o) const { return d2 < o.d2 || (d2 == o.d2 && id < o.id); }
  };

  // Empties the grid for a new tick.
  void clear();
  // Lists a player at `pos` with its state entry (encoded in the wire form).
  void add(uint32_t id, const glm::vec3& pos, const Value& entry);
  // Orders the listings by cell; call once after the last add and before any query.
  void finish();
  // Every listed player other than `self` in the 3x3 cells around `pos` and at most `view`
  // units away horizontally, nearest first, into `out` (emptied first).
  void near(uint32_t self, const glm::vec3& pos, double view, std::vector<Near>& out) const;
  // The encoded state entry of a listing.
  std::span<const uint8_t> entry(uint32_t at) const;
  size_t size() const { return list_.size(); }

  // The cell of a position: (floor(x / cell), floor(z / cell)).
  static int64_t cell_x(float x);
  static int64_t cell_z(float z) { return cell_x(z); }

 private:
  struct Listing {
    uint64_t key;  // cell x in the high half, cell z in the low half, both offset to sort
    uint32_t id;
    float x, z;
    uint32_t at, size;  // the entry's bytes in bytes_
  };
  static uint64_t key_of(int64_t cx, int64_t cz);
  std::vector<Listing> list_;
  std::vector<uint8_t> bytes_;
};

}  // namespace vo::net
