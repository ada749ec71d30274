#include "game/net/server/relay_grid.h"

#include <algorithm>
#include <cmath>

#include "game/net/protocol.h"

namespace vo::net {

int64_t RelayGrid::cell_x(float x) {
  const double c = std::floor(double(x) / CELL);
  // Accepted positions are a few thousand units from the origin at most.
  return int64_t(std::clamp(c, -1e9, 1e9));
}

uint64_t RelayGrid::key_of(int64_t cx, int64_t cz) {
  return uint64_t(uint32_t(cx + 0x80000000LL)) << 32 | uint64_t(uint32_t(cz + 0x80000000LL));
}

void RelayGrid::clear() {
  list_.clear();
  bytes_.clear();
}

void RelayGrid::add(uint32_t id, const glm::vec3& pos, const Value& entry) {
  const size_t at = bytes_.size();
  encode_into(entry, bytes_, CodecForm::Wire);
  list_.push_back({key_of(cell_x(pos.x), cell_z(pos.z)), id, pos.x, pos.z, uint32_t(at),
                   uint32_t(bytes_.size() - at)});
}

void RelayGrid::finish() {
  std::sort(list_.begin(), list_.end(),
            [](const Listing& a, const Listing& b) { return a.key < b.key || (a.key == b.key && a.id < b.id); });
}

void RelayGrid::near(uint32_t self, const glm::vec3& pos, double view, std::vector<Near>& out) const {
  out.clear();
  const int64_t cx = cell_x(pos.x), cz = cell_z(pos.z);
  const double view2 = view * view;
  auto by_key = [](const Listing& l, uint64_t k) { return l.key < k; };
  for (int64_t dx = -1; dx <= 1; ++dx) {
    // The cells (cx + dx, cz - 1 .. cz + 1) are one run of the ordered array.
    const uint64_t last = key_of(cx + dx, cz + 1);
    auto it = std::lower_bound(list_.begin(), list_.end(), key_of(cx + dx, cz - 1), by_key);
    for (; it != list_.end() && it->key <= last; ++it) {
      if (it->id == self) continue;
      const double ddx = double(it->x) - pos.x, ddz = double(it->z) - pos.z;
      const double d2 = ddx * ddx + ddz * ddz;
      if (d2 > view2) continue;
      out.push_back({d2, it->id, uint32_t(it - list_.begin())});
    }
  }
  std::sort(out.begin(), out.end());
}

std::span<const uint8_t> RelayGrid::entry(uint32_t at) const {
  const Listing& l = list_[at];
  return {bytes_.data() + l.at, l.size};
}

}  // namespace vo::net
