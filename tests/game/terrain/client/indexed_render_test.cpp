// The voxel meshes are indexed (four vertices a face, fewer where model quads share corners
// with their neighbours): drawn on a real off-screen window they
// give exactly the picture of the same triangles listed plainly (six vertices a face), shadows
// included, and the renderer cuts them into the same column runs and pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "game/models/client/vox_loader.h"
#include "game/models/vox_mesh.h"
#include "game/terrain/client/chunk_build.h"
#include "game/terrain/client/start_chunk_scene.h"
#include "platform/gfx/picture_scene.h"

namespace vo::terrain {
namespace {

using namespace vo::render;

constexpr int kPx = 256;

// Every surface of `m` as the same triangles without indices.
MeshRef plain_copy(const Mesh& m) {
  auto out = std::make_shared<Mesh>();
  for (size_t i = 0; i < m.surface_count(); ++i) {
    const Mesh::Surface& s = m.surface(i);
    out->add_surface(unindexed(s.data), s.material, s.primitive);
  }
  return out;
}

void expect_same_cuts(const Mesh& a, const Mesh& b) {
  ASSERT_EQ(a.surface_count(), b.surface_count());
  EXPECT_EQ(a.triangle_count(), b.triangle_count());
  for (size_t i = 0; i < a.surface_count(); ++i) {
    const auto &ra = a.runs(i), &rb = b.runs(i);
    ASSERT_EQ(ra.size(), rb.size()) << "surface " << i;
    for (size_t k = 0; k < ra.size(); ++k) {
      EXPECT_EQ(ra[k].first, rb[k].first);
      EXPECT_EQ(ra[k].count, rb[k].count);
      EXPECT_EQ(ra[k].box.lo, rb[k].box.lo);
      EXPECT_EQ(ra[k].box.hi, rb[k].box.hi);
    }
  }
  const auto &pa = a.pieces(), &pb = b.pieces();
  ASSERT_EQ(pa.size(), pb.size());
  for (size_t k = 0; k < pa.size(); ++k) {
    EXPECT_EQ(pa[k].lo, pb[k].lo);
    EXPECT_EQ(pa[k].hi, pb[k].hi);
  }
}

TEST(IndexedRender, VoxelMeshesDrawTheSamePixelsAsPlainTriangles) {
  REQUIRE_GL();
  test::StartChunkScene sc;
  VoxelTerrain* terrain = sc.terrain;
  const ChunkCoord home = sc.home;
  // The start chunk, and the nearest chunk with water.
  ChunkBuild start = sc.build(home), wet;
  for (int r = 0; r <= 6 && wet.water.empty(); ++r)
    for (int dz = -r; dz <= r && wet.water.empty(); ++dz)
      for (int dx = -r; dx <= r && wet.water.empty(); ++dx)
        if (std::max(std::abs(dx), std::abs(dz)) == r)
          wet = sc.build({home.x + dx, home.z + dz});
  ASSERT_FALSE(wet.water.empty()) << "no water near the start";
  std::optional<models::PartMesh> tree = models::merged_mesh_data("arvore");
  ASSERT_TRUE(tree.has_value());
  MeshData kit = render::mesh_box({1.0f, 2.0f, 0.6f});
  kit.append(render::mesh_cylinder(0.8f, 1.2f, 12), glm::vec3(1.6f, 0.0f, 0.4f));

  struct Row {
    const char* name;
    const MeshData* mesh;       // the surface as its mesher makes it
    const MeshData* glow;       // a second surface, or nullptr
    MaterialRef material, glow_material;
    float view;                 // picture height in world units
    int corners;                // vertices a face: 4 of its own, 3 fewer (model quads share
                                // corners), 0 any (merged terrain quads take extra vertices
                                // where others' corners meet them)
  };
  const Row rows[] = {
      {"start chunk", &start.terrain, nullptr, terrain->terrain_mat, nullptr, 44.0f, 0},
      {"water", &wet.water, &wet.terrain, terrain->water_mat, terrain->terrain_mat, 44.0f, 4},
      {"tree model", &tree->solid, &tree->glow, models::model_material(), models::glow_material(), 0.0f, 3},
      {"box and drum", &kit, nullptr, make_lit({0.8f, 0.6f, 0.4f, 1.0f}), nullptr, 5.0f, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const MeshData& m = *row.mesh;
    ASSERT_FALSE(m.empty());
    // A quad's two triangles share two corners: two vertices of every six elements are saved;
    // merged model quads also share corners with their neighbours.
    ASSERT_FALSE(m.indices.empty());
    if (row.corners == 4) EXPECT_EQ(m.indices.size() * 2, m.positions.size() * 3);
    else if (row.corners == 3) EXPECT_LT(m.positions.size() * 3, m.indices.size() * 2);
    else EXPECT_LT(m.positions.size(), m.indices.size());
    auto indexed = std::make_shared<Mesh>();
    indexed->add_surface(m, row.material);
    if (row.glow && !row.glow->empty()) indexed->add_surface(*row.glow, row.glow_material);
    const MeshRef plain = plain_copy(*indexed);
    expect_same_cuts(*indexed, *plain);

    const render::Aabb box = indexed->aabb();
    const glm::vec3 centre = box.center();
    const float size = row.view > 0.0f ? row.view : glm::length(box.hi - box.lo) * 0.8f;
    const glm::vec3 clear{0.16f, 0.18f, 0.22f};
    testing::PictureScene scene({kPx, kPx}, {clear, 1}, size, centre + glm::vec3(-1.0f, 1.3f, -1.6f) * size, centre);
    scene.sun->shadow_enabled = true;
    scene.cam->near = 0.05f;
    scene.cam->far = size * 8.0f;
    const Image a = scene.shoot_mesh(indexed), b = scene.shoot_mesh(plain);
    ASSERT_EQ(a.width, kPx);
    ASSERT_EQ(b.width, kPx);
    const auto [drawn, differ] = testing::compare_pictures(a, b, clear);
    EXPECT_GT(drawn, kPx * kPx / 10) << "the mesh fills the picture";
    EXPECT_EQ(differ, 0) << differ << " pixels differ";
    if (differ) testing::save_picture_pair("indexed_render_" + std::to_string(&row - rows), a, "indexed", b, "plain");
  }
}

}  // namespace
}  // namespace vo::terrain
