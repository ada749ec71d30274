// Which chunks of the continent are loaded around the streaming point, and which one to build
// next. Graphics-free: the owner supplies how a chunk is built, submitted and freed.
#pragma once
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include <glm/vec3.hpp>

#include "game/terrain/world.h"

namespace vo::terrain {

struct ChunkCoord {
  int x = 0;
  int z = 0;
  auto operator<=>(const ChunkCoord&) const = default;
};

// The "no chunk" marker of the worker state.
constexpr ChunkCoord NO_CHUNK{99999, 99999};

// Chunk of a world position, rounding toward negative infinity.
ChunkCoord chunk_of(const glm::vec3& pos);
// Whether the chunk overlaps the world square: chunks -19 .. 18 on each axis.
inline bool chunk_valid(ChunkCoord c) { return in_chunk_range(c.x, c.z); }

class ChunkStreamer {
 public:
  struct Hooks {
    // Builds chunk c on the calling thread; the streamer enters it as loaded afterwards.
    std::function<void(ChunkCoord)> build_now;
    // Starts building chunk c on the worker; its result comes back through job_done.
    std::function<void(ChunkCoord)> submit;
    // Frees the loaded chunk c.
    std::function<void(ChunkCoord)> unload;
    // Whether the owner takes another worker result now (unset: always); false holds the next
    // submit for a later frame.
    std::function<bool()> ready;
  };

  explicit ChunkStreamer(Hooks hooks) : hooks_(std::move(hooks)) {}

  // Load radius in chunks (the "dist" option: 2 or 3), kept within 1..8; 3 until set.
  int load_r() const { return load_r_; }
  void set_load_r(int r);

  // Streams around pos: builds up to `budget` missing chunks now, or submits the nearest one to
  // the worker when `threaded` (and the owner is ready); frees chunks beyond load_r + 1 on either
  // axis.
  void update(const glm::vec3& pos, int budget = 1, bool threaded = false);
  // The worker's result for c has reached the main thread. Clears the job; returns true when the
  // chunk should be attached (and enters it as loaded), false when it must be discarded.
  bool job_done(ChunkCoord c);

  // Chunks still missing around `center` within load_r, nearest first.
  std::vector<ChunkCoord> wanted(ChunkCoord center) const;

  int loaded_around(const glm::vec3& pos, int r = 1) const;
  bool is_loaded_at(const glm::vec3& pos) const { return is_loaded(chunk_of(pos)); }
  bool is_loaded(ChunkCoord c) const { return loaded_.count(c) != 0; }
  const std::set<ChunkCoord>& loaded() const { return loaded_; }

  bool job_busy() const { return job_busy_; }
  ChunkCoord job_chunk() const { return job_chunk_; }

  // Forgets every chunk without calling unload (the owner frees its nodes itself).
  void clear();

 private:
  bool beyond_keep(ChunkCoord c, ChunkCoord center) const;

  Hooks hooks_;
  int load_r_ = 3;
  std::set<ChunkCoord> loaded_;
  bool job_busy_ = false;
  ChunkCoord job_chunk_ = NO_CHUNK;
  ChunkCoord stream_center_{0, 0};
};

// Chunk results waiting to be shown, piece by piece (a chunk's terrain mesh, its water, each
// batch of props, its grass ...), within a budget a frame: the renderer uploads what is shown
// on the main thread at its first draw, so a burst of arrivals would otherwise land in one frame.
class ShowQueue {
 public:
  struct Budget {
    int pieces = 8;           // pieces shown a frame
    int64_t bytes = 1 << 20;  // their upload bytes a frame (a frame's first piece goes whatever its size)
  };
  struct Piece {
    ChunkCoord chunk;
    size_t index = 0;  // the piece's place in its chunk's list
  };

  // Queues chunk c's pieces by their upload bytes, to be shown in that order; replaces what c had.
  void add(ChunkCoord c, std::vector<int64_t> piece_bytes);
  // Forgets what is left of c (freed before it was all shown).
  void drop(ChunkCoord c);
  // The pieces to show this frame: the chunks nearest `center` first (by squared chunk
  // distance, then by coordinate), each chunk's pieces in its order, until the budget is spent.
  std::vector<Piece> take(ChunkCoord center, const Budget& budget);

  bool empty() const { return chunks_.empty(); }
  size_t chunks() const { return chunks_.size(); }
  bool waiting(ChunkCoord c) const { return chunks_.count(c) != 0; }

 private:
  struct Left {
    std::vector<int64_t> bytes;
    size_t next = 0;
  };
  std::map<ChunkCoord, Left> chunks_;
};

}  // namespace vo::terrain
