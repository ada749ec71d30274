// The shared world held by a terrain node (for its materials) with a model cache, and the chunk
// that holds the world's start point: what picture tests of streamed chunks build from.
#pragma once
#include <memory>

#include "game/terrain/client/chunk_build.h"
#include "game/terrain/client/voxel_terrain.h"
#include "game/terrain/world_fixture.h"
#include "platform/scene/node.h"

namespace vo::terrain::test {

struct StartChunkScene {
  const std::shared_ptr<World> world = shared_world_handle();
  SceneTree holder;
  VoxelTerrain* terrain = holder.root()->add<VoxelTerrain>();
  ModelCache models{voxel_model_loader()};
  const ChunkCoord home{start_chunk().x, start_chunk().y};

  StartChunkScene() { terrain->set_world(world); }
  ChunkBuild build(ChunkCoord c) { return build_chunk(*world, c, ChunkOptions{}, models); }
};

}  // namespace vo::terrain::test
