// The position relay's interest grid for one tick: every open-world player's place and its
// state entry (encoded once for all its viewers) in one array ordered by 48-unit cell (x, then
// z), so that a viewer's 3x3 cells are three runs found by binary search, and the entries' bytes
// in the same order, so that neighbours' entries lie side by side. Its buffers are kept from tick
// to tick: a tick of the relay allocates nothing once they have grown.
#pragma once
#include <array>
#include <cstdint>
#include <utility>
#include <span>
#include <vector>

namespace vo::net {

class RelayGrid {
 public:
  // A listed player within view of a viewer: its horizontal distance squared as a float's bits
  // (which order as the distances do) in the high half and its listing's index in the low half,
  // so that ordered keys put the nearest first, equal distances in listing order.
  using Near = uint64_t;
  static uint32_t at_of(Near n) { return uint32_t(n); }

  // Empties the grid for a new tick.
  void clear();
  // Lists a player standing at (x, z) with its encoded state entry, which must stay unchanged
  // until finish().
  void add(uint32_t slot, float x, float z, std::span<const uint8_t> entry);
  // Orders the listings by cell and copies the entries in that order; call once after the last
  // add and before any query.
  void finish();
  // The listings of the 3x3 cells around a cell: three runs of listing indices.
  using Runs = std::array<std::pair<uint32_t, uint32_t>, 3>;
  Runs runs_around(int64_t cx, int64_t cz) const;
  // The 3x3 cells around the cell of listing `at`.
  Runs runs_around(uint32_t at) const;
  // Every listing in `runs` other than slot `self` at most `view` units from (x, z)
  // horizontally, in listing order, into `out` (emptied first).
  void near(const Runs& runs, uint32_t self, float x, float z, double view, std::vector<Near>& out) const;
  // Whether listings `a` and `b` stand in one cell.
  bool same_cell(uint32_t a, uint32_t b) const { return list_[a].key == list_[b].key; }
  float x(uint32_t at) const { return list_[at].x; }
  float z(uint32_t at) const { return list_[at].z; }
  // The relay slot a listing was made with.
  uint32_t slot(uint32_t at) const { return list_[at].slot; }
  // The encoded state entry of a listing.
  std::span<const uint8_t> entry(uint32_t at) const {
    const Listing& l = list_[at];
    return {bytes_.data() + l.at, l.size};
  }
  size_t entry_size(uint32_t at) const { return list_[at].size; }
  size_t size() const { return list_.size(); }

  // The cell of a position: (floor(x / cell), floor(z / cell)).
  static int64_t cell_x(float x);
  static int64_t cell_z(float z) { return cell_x(z); }

 private:
  struct Listing {
    uint64_t key;  // cell x in the high half, cell z in the low half, both offset to sort
    uint32_t slot;
    float x, z;
    uint32_t at, size;  // the entry's bytes in bytes_ (before finish(): its index in src_)
  };
  static uint64_t key_of(int64_t cx, int64_t cz);
  std::vector<Listing> list_;
  std::vector<std::span<const uint8_t>> src_;
  std::vector<uint8_t> bytes_;
};

}  // namespace vo::net
