#include "game/terrain/client/chunk_stream.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vo::terrain {
namespace {
int floor_div(double v) { return int(std::floor(v / CHUNK)); }
}  // namespace

ChunkCoord chunk_of(const glm::vec3& pos) { return {floor_div(pos.x), floor_div(pos.z)}; }

void ChunkStreamer::set_load_r(int r) { load_r_ = std::clamp(r, 1, 8); }

std::vector<ChunkCoord> ChunkStreamer::wanted(ChunkCoord cc) const {
  const int r = load_r();
  std::vector<ChunkCoord> out;
  out.reserve(size_t(2 * r + 1) * size_t(2 * r + 1));
  for (int dx = -r; dx <= r; ++dx) {
    for (int dz = -r; dz <= r; ++dz) {
      ChunkCoord c{cc.x + dx, cc.z + dz};
      if (is_loaded(c) || c == job_chunk_ || !chunk_valid(c)) continue;
      out.push_back(c);
    }
  }
  auto d2 = [&](ChunkCoord c) {
    int dx = c.x - cc.x, dz = c.z - cc.z;
    return dx * dx + dz * dz;
  };
  std::stable_sort(out.begin(), out.end(),
                   [&](ChunkCoord a, ChunkCoord b) { return d2(a) < d2(b); });
  return out;
}

bool ChunkStreamer::beyond_keep(ChunkCoord c, ChunkCoord center) const {
  const int keep = load_r() + 1;
  return std::abs(c.x - center.x) > keep || std::abs(c.z - center.z) > keep;
}

void ChunkStreamer::update(const glm::vec3& pos, int budget, bool threaded) {
  const ChunkCoord cc = chunk_of(pos);
  stream_center_ = cc;
  std::vector<ChunkCoord> list = wanted(cc);
  if (threaded) {
    if (!job_busy_ && !list.empty() && hooks_.submit) {
      job_busy_ = true;
      job_chunk_ = list.front();
      hooks_.submit(job_chunk_);
    }
  } else {
    const size_t n = std::min(list.size(), size_t(std::max(0, budget)));
    for (size_t i = 0; i < n; ++i) {
      if (hooks_.build_now) hooks_.build_now(list[i]);
      loaded_.insert(list[i]);
    }
  }
  std::vector<ChunkCoord> drop;
  for (ChunkCoord c : loaded_) {
    if (beyond_keep(c, cc)) drop.push_back(c);
  }
  for (ChunkCoord c : drop) {
    loaded_.erase(c);
    if (hooks_.unload) hooks_.unload(c);
  }
}

bool ChunkStreamer::job_done(ChunkCoord c) {
  job_busy_ = false;
  job_chunk_ = NO_CHUNK;
  if (is_loaded(c) || beyond_keep(c, stream_center_) || !chunk_valid(c)) return false;
  loaded_.insert(c);
  return true;
}

int ChunkStreamer::loaded_around(const glm::vec3& pos, int r) const {
  const ChunkCoord cc = chunk_of(pos);
  int n = 0;
  for (int dx = -r; dx <= r; ++dx) {
    for (int dz = -r; dz <= r; ++dz) {
      ChunkCoord c{cc.x + dx, cc.z + dz};
      if (chunk_valid(c) && is_loaded(c)) ++n;
    }
  }
  return n;
}

void ChunkStreamer::clear() {
  loaded_.clear();
  job_busy_ = false;
  job_chunk_ = NO_CHUNK;
}

}  // namespace vo::terrain
