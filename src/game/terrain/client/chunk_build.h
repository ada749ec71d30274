// Everything one chunk needs on screen, built as CPU data on any thread: the block map (also the
// chunk's collision grid), the terrain and water meshes, props, grass, waterfalls and fires. The
// main thread turns it into scene nodes.
#pragma once
#include <cstdint>

#include "game/terrain/client/chunk_mesh.h"
#include "game/terrain/client/chunk_props.h"
#include "game/terrain/client/chunk_stream.h"
#include "game/terrain/client/chunk_water.h"
#include "platform/collision/collision.h"

namespace vo::terrain {

// The option values a build reads, taken when the build starts.
struct ChunkOptions {
  float grass = 1.0f;       // 0, 0.25, 0.5 or 1
  bool few_lights = false;  // the "lights" option off
};

struct ChunkBuild {
  ChunkCoord coord;
  ChunkBlocks blocks;
  BlockGrid collision;  // the block map's solid cells for the collision world
  MeshData terrain;
  MeshData water;
  std::vector<WaterfallFx> falls;
  std::vector<FireFx> fires;
  ChunkProps props;
  ChunkGrass grass;
};

// The fixed seed of a chunk's own generator.
uint64_t chunk_seed(ChunkCoord c);

// The solid cells of a block map as a collision grid (cell c covers c .. c + 1).
BlockGrid collision_grid(const ChunkBlocks& cb);

ChunkBuild build_chunk(const World& w, ChunkCoord c, const ChunkOptions& opt, ModelCache& models);

}  // namespace vo::terrain
