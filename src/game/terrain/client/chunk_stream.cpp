/*
 * Turns a moving position into chunk builds and frees, and rations finished chunks over frames.
 * ChunkStreamer::update takes missing chunks nearest first, builds them at once or submits one to
 * the worker, then frees those out of range; a worker's chunk counts as loaded only once job_done
 * accepts it. ShowQueue shares no state with it and spends a budget on the piece sizes it was
 * given.
 */
#include "game/terrain/client/chunk_stream.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vo::terrain {
namespace {
// Floors before the cast, because truncation would put -0.5 in chunk 0 beside +0.5; it belongs to
// chunk -1.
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
      // Skipping the chunk in flight keeps it from being built twice.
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
  // One ring wider than the load radius, so crossing a border back and forth does not free and
  // rebuild chunks: at radius 3, a chunk 4 away stays and one 5 away goes.
  const int keep = load_r() + 1;
  return std::abs(c.x - center.x) > keep || std::abs(c.z - center.z) > keep;
}

void ChunkStreamer::update(const glm::vec3& pos, int budget, bool threaded) {
  const ChunkCoord cc = chunk_of(pos);
  stream_center_ = cc;
  std::vector<ChunkCoord> list = wanted(cc);
  if (threaded) {
    if (!job_busy_ && !list.empty() && hooks_.submit && (!hooks_.ready || hooks_.ready())) {
      // Stays set until job_done or clear, so one worker build runs at a time.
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
  // The point may have moved during the build, so the range is tested against the latest update's
  // centre. The job is already cleared, and a refused chunk does not block the next submit.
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

void ShowQueue::add(ChunkCoord c, std::vector<int64_t> piece_bytes) {
  if (piece_bytes.empty()) {
    chunks_.erase(c);
    return;
  }
  chunks_[c] = Left{std::move(piece_bytes), 0};
}

void ShowQueue::drop(ChunkCoord c) { chunks_.erase(c); }

std::vector<ShowQueue::Piece> ShowQueue::take(ChunkCoord center, const Budget& budget) {
  std::vector<ChunkCoord> order;
  order.reserve(chunks_.size());
  for (const auto& [c, left] : chunks_) order.push_back(c);
  auto d2 = [&](ChunkCoord c) {
    const int64_t dx = c.x - center.x, dz = c.z - center.z;
    return dx * dx + dz * dz;
  };
  // The map's order breaks ties, so equally near chunks always come in the same order.
  std::stable_sort(order.begin(), order.end(), [&](ChunkCoord a, ChunkCoord b) { return d2(a) < d2(b); });
  std::vector<Piece> out;
  int64_t bytes = 0;
  for (ChunkCoord c : order) {
    Left& left = chunks_[c];
    while (left.next < left.bytes.size() && int(out.size()) < budget.pieces) {
      const int64_t b = left.bytes[left.next];
      // The frame's first piece is exempt, or one larger than the whole budget would wait for
      // ever. With a limit of 100, pieces of 80 and 30 take two frames.
      if (!out.empty() && bytes + b > budget.bytes) break;
      out.push_back({c, left.next});
      bytes += b;
      ++left.next;
    }
    const bool all_shown = left.next == left.bytes.size();
    if (all_shown) chunks_.erase(c);
    // Nearest first: a farther chunk waits while a nearer one still has pieces.
    if (!all_shown || int(out.size()) >= budget.pieces) break;
  }
  return out;
}

}  // namespace vo::terrain
