/*
 * Sorts one tick's players by cell and answers who stands near a point. Listings gathered by add()
 * are ordered and their bytes packed by finish(); after that runs_around() and near() only read.
 * near() looks at nothing outside the runs it is given, so a view wider than CELL would miss
 * players two cells away.
 */
#include "game/net/server/relay_grid.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "game/net/protocol.h"

namespace vo::net {

// Floor, not truncation, keeps cells equally wide across zero: x = -1 gives cell -1, where
// truncation would give 0. The clamp also keeps cells and their neighbours within the 32 bits
// key_of() has for each.
int64_t RelayGrid::cell_x(float x) {
  const double c = std::floor(double(x) / CELL);
  // Accepted positions are a few thousand units from the origin at most.
  return int64_t(std::clamp(c, -1e9, 1e9));
}

// The offset makes negative cells sort first as unsigned numbers: -1 becomes 0x7FFFFFFF and 0
// becomes 0x80000000.
uint64_t RelayGrid::key_of(int64_t cx, int64_t cz) {
  return uint64_t(uint32_t(cx + 0x80000000LL)) << 32 | uint64_t(uint32_t(cz + 0x80000000LL));
}

void RelayGrid::clear() {
  list_.clear();
  src_.clear();
  bytes_.clear();
}

void RelayGrid::add(uint32_t slot, float x, float z, std::span<const uint8_t> entry) {
  list_.push_back({key_of(cell_x(x), cell_z(z)), slot, x, z, uint32_t(src_.size()), uint32_t(entry.size())});
  src_.push_back(entry);
}

void RelayGrid::finish() {
  std::sort(list_.begin(), list_.end(), [](const Listing& a, const Listing& b) {
    return a.key < b.key || (a.key == b.key && a.slot < b.slot);
  });
  size_t total = 0;
  for (const auto& s : src_) total += s.size();
  bytes_.resize(total);
  size_t w = 0;
  // Here `at` turns from an index in src_ into a byte offset, so a second pass would look up the
  // wrong spans.
  for (Listing& l : list_) {
    const std::span<const uint8_t> s = src_[l.at];
    if (!s.empty()) std::memcpy(bytes_.data() + w, s.data(), s.size());
    l.at = uint32_t(w);
    w += s.size();
  }
}

RelayGrid::Runs RelayGrid::runs_around(int64_t cx, int64_t cz) const {
  // The cells (cx + dx, cz - 1 .. cz + 1) are one run of the ordered array for each dx.
  Runs runs;
  for (int64_t dx = -1; dx <= 1; ++dx) {
    auto first = std::lower_bound(list_.begin(), list_.end(), key_of(cx + dx, cz - 1),
                                  [](const Listing& l, uint64_t k) { return l.key < k; });
    auto last = std::upper_bound(first, list_.end(), key_of(cx + dx, cz + 1),
                                 [](uint64_t k, const Listing& l) { return k < l.key; });
    runs[size_t(dx + 1)] = {uint32_t(first - list_.begin()), uint32_t(last - list_.begin())};
  }
  return runs;
}

RelayGrid::Runs RelayGrid::runs_around(uint32_t at) const {
  const Listing& l = list_[at];
  return runs_around(cell_x(l.x), cell_z(l.z));
}

void RelayGrid::near(const Runs& runs, uint32_t self, float x, float z, double view, std::vector<Near>& out) const {
  const double view2 = view * view;
  size_t most = 0;
  for (auto [b, e] : runs) most += e - b;
  // Every candidate is written and only those in view are kept, without a branch to mispredict.
  out.resize(most);
  size_t n = 0;
  for (auto [b, e] : runs)
    for (uint32_t at = b; at < e; ++at) {
      const Listing& l = list_[at];
      const double ddx = double(l.x) - x, ddz = double(l.z) - z;
      const double d2 = ddx * ddx + ddz * ddz;
      // A rejected candidate leaves n unchanged and is overwritten by the next one.
      out[n] = uint64_t(std::bit_cast<uint32_t>(float(d2))) << 32 | at;
      n += (d2 <= view2) & (l.slot != self);
    }
  out.resize(n);
}

}  // namespace vo::net
