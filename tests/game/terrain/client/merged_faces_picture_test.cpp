// Merged terrain faces draw the pixels of the block-by-block faces they stand for: the start
// chunk and a built piece, each drawn on a real off-screen window through the terrain material
// as the mesher makes it and cut into one quad a block, lit by a shadow-casting sun.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/terrain/client/chunk_build.h"
#include "game/terrain/client/chunk_mesh.h"
#include "game/terrain/client/unit_faces.h"
#include "game/terrain/client/start_chunk_scene.h"
#include "platform/gfx/picture_scene.h"

namespace vo::terrain {
namespace {

using namespace vo::render;

constexpr int kPx = 256;

// A small house of several blocks: walls with a door and a window, a floor and a roof slab.
std::vector<ExtraBlock> house() {
  std::vector<ExtraBlock> b;
  for (int x = 0; x < 7; ++x)
    for (int z = 0; z < 6; ++z) {
      b.push_back({{x, 0, z}, PLANK});
      b.push_back({{x, 4, z}, ROOF});
      const bool wall = x == 0 || x == 6 || z == 0 || z == 5;
      for (int y = 1; y < 4 && wall; ++y) {
        const bool door = z == 0 && x == 3 && y < 3;
        const bool window = x == 6 && z == 2 && y == 2;
        if (!door && !window) b.push_back({{x, y, z}, (x + z) % 4 == 0 ? STONE : BRICK});
      }
    }
  return b;
}

TEST(MergedFacesPicture, MergedQuadsDrawTheSamePixelsAsOneQuadABlock) {
  REQUIRE_GL();
  test::StartChunkScene sc;
  VoxelTerrain* terrain = sc.terrain;
  const ChunkBuild start = sc.build(sc.home);
  const std::vector<ExtraBlock> blocks = house();
  const MeshData piece = mesh_blocks(blocks);

  struct Row {
    const char* name;
    const MeshData* mesh;
    float view;     // picture height in world units
    glm::vec3 eye;  // the camera's direction from the mesh's centre
  };
  const Row rows[] = {
      {"start chunk", &start.terrain, 44.0f, {-1.0f, 1.3f, -1.6f}},
      {"start chunk from the other side", &start.terrain, 30.0f, {1.4f, 0.8f, 1.1f}},
      {"built piece", &piece, 12.0f, {1.2f, 1.0f, -1.5f}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const MeshData unit = test::one_quad_a_block(*row.mesh);
    ASSERT_FALSE(row.mesh->empty());
    EXPECT_LT(row.mesh->vertex_count() * 3, unit.vertex_count() * 2) << "merging saves a third of the vertices";
    const MeshRef merged = Mesh::from_data(*row.mesh, terrain->terrain_mat);
    const MeshRef blockwise = Mesh::from_data(unit, terrain->terrain_mat);
    const render::Aabb box = merged->aabb();
    const glm::vec3 centre = box.center();
    const glm::vec3 clear{0.16f, 0.18f, 0.22f};
    testing::PictureScene scene({kPx, kPx}, {clear, 1}, row.view, centre + row.eye * row.view, centre);
    scene.sun->shadow_enabled = true;
    scene.cam->near = 0.05f;
    scene.cam->far = row.view * 8.0f;
    const Image a = scene.shoot_mesh(merged), b = scene.shoot_mesh(blockwise);
    ASSERT_EQ(a.width, kPx);
    ASSERT_EQ(b.width, kPx);
    const auto [drawn, differ] = testing::compare_pictures(a, b, clear);
    EXPECT_GT(drawn, kPx * kPx / 10) << "the mesh fills the picture";
    // A merged quad's edges and texel lookups round differently from the block quads', so a
    // pixel (or sample) whose centre lies on a texel's edge or on an edge that meets a corner
    // of the next quad can go either way: such pixels flip alone. A wrong tile, shade or face
    // changes a patch of pixels.
    int clustered = 0;
    auto differs = [&](int x, int y) {
      if (!a.contains(x, y)) return false;
      const glm::ivec3 e = glm::abs(glm::ivec3(a.pixel(x, y)) - glm::ivec3(b.pixel(x, y)));
      return std::max({e.x, e.y, e.z}) > 0;
    };
    for (int y = 0; y < kPx; ++y)
      for (int x = 0; x < kPx; ++x)
        if (differs(x, y))
          for (int d = 0; d < 9; ++d)
            if (d != 4 && differs(x + d % 3 - 1, y + d / 3 - 1)) ++clustered;
    EXPECT_EQ(clustered, 0) << "differing pixels side by side";
    EXPECT_LE(differ * 1000, drawn) << differ << " of " << drawn << " pixels differ";
    std::printf("%s: %d of %d drawn pixels differ\n", row.name, differ, drawn);
    if (differ) testing::save_picture_pair("merged_faces_" + std::to_string(&row - rows), a, "merged", b, "blockwise");
  }
}

}  // namespace
}  // namespace vo::terrain
