// The water surface of a chunk, and the waterfalls and fires that stand in it, as CPU data.
#pragma once
#include <vector>

#include <glm/vec3.hpp>

#include "core/mesh_data.h"
#include "game/terrain/client/chunk_mesh.h"
#include "game/terrain/world.h"

namespace vo::terrain {

// Water faces toward air (no bottoms), tops of surface cells at 0.85, and the ocean's flat quads
// at y = -0.15 over every ocean column of the chunk. Positions and normals only, four vertices and
// six indices a face.
MeshData water_mesh_chunk(const World& w, const ChunkBlocks& cb);

struct WaterfallFx {
  glm::vec3 top{0.0f};
  glm::vec3 dir{0.0f, 0.0f, 1.0f};
  float drop = 0.0f;
  float yaw = 0.0f;                 // atan2(dir.x, dir.z)
  glm::vec3 sheet_centre{0.0f};     // the sheet box: 2.2 wide, drop + 0.1 tall, 0.35 deep
  glm::vec3 sheet_size{0.0f};
  glm::vec3 splash_pos{0.0f};
  int splash_particles = 0;         // 16 + 6 trunc(drop)
};
WaterfallFx waterfall_fx(const FallRecord& f);

struct FireFx {
  glm::vec3 foot{0.0f};
  glm::vec3 flame_centre{0.0f};  // an unshaded glowing box 0.5 x 0.45 x 0.5
  glm::vec3 light_pos{0.0f};
  float light_range = 8.0f;      // 4.5 with few lights
  bool sparks = true;            // none with few lights
};
FireFx fire_fx(const glm::vec3& foot, bool few_lights);

// The waterfalls whose top and the fires whose foot lie in the chunk's columns.
std::vector<WaterfallFx> chunk_waterfalls(const World& w, const ChunkBlocks& cb);
std::vector<FireFx> chunk_fires(const World& w, const ChunkBlocks& cb, bool few_lights);

}  // namespace vo::terrain
