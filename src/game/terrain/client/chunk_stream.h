// Which chunks of the continent are loaded around the streaming point, and which one to build
// next. Graphics-free: the owner supplies how a chunk is built, submitted and freed.
#pragma once
#include <compare>
#include <functional>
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
  };

  explicit ChunkStreamer(Hooks hooks) : hooks_(std::move(hooks)) {}

  // Load radius in chunks (the "dist" option: 2 or 3), kept within 1..8; 3 until set.
  int load_r() const { return load_r_; }
  void set_load_r(int r);

  // Streams around pos: builds up to `budget` missing chunks now, or submits the nearest one to
  // the worker when `threaded`; frees chunks beyond load_r + 1 on either axis.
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

}  // namespace vo::terrain
