/*
 * Builds one chunk's data: build_chunk makes the block map first, since the meshes, collision
 * grid, props and the rest are all derived from it.
 */
#include "game/terrain/client/chunk_build.h"

#include "core/hash.h"

namespace vo::terrain {

uint64_t chunk_seed(ChunkCoord c) { return uint64_t(hash_pair(c.x, c.z) ^ 23063u); }

BlockGrid collision_grid(const ChunkBlocks& cb) {
  if (cb.y_hi() < cb.y_lo()) return BlockGrid();
  BlockGrid g({cb.x0(), cb.y_lo(), cb.z0()}, {CHUNK, cb.y_hi() - cb.y_lo() + 1, CHUNK});
  const auto& cells = cb.cells();
  // i steps through the cells in storage order, so the loops must stay nested y, z, x.
  size_t i = 0;
  for (int y = cb.y_lo(); y <= cb.y_hi(); ++y)
    for (int z = cb.z0(); z < cb.z0() + CHUNK; ++z)
      for (int x = cb.x0(); x < cb.x0() + CHUNK; ++x, ++i)
        if (cells[i] != AIR) g.set({x, y, z}, true);
  return g;
}

ChunkBuild build_chunk(const World& w, ChunkCoord c, const ChunkOptions& opt, ModelCache& models) {
  ChunkBuild b;
  b.coord = c;
  const WorldGround g(w);
  b.blocks = chunk_blocks(g, c.x, c.z);
  b.terrain = mesh_chunk(b.blocks, g);
  b.collision = collision_grid(b.blocks);
  b.water = water_mesh_chunk(w, b.blocks);
  b.falls = chunk_waterfalls(w, b.blocks);
  b.fires = chunk_fires(w, b.blocks, opt.few_lights);
  // Seeded from the coordinate alone, so a chunk's draws start alike whatever was built before it.
  Pcg32 crng(chunk_seed(c));
  b.props = chunk_props(w, b.blocks, crng, models);
  b.grass = chunk_grass(w, b.blocks, crng, opt.grass);
  return b;
}

}  // namespace vo::terrain
