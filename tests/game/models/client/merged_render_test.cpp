// A tree drawn from its merged mesh and from one quad per cell side looks the same: the same
// off-screen picture, lit by a shadow-casting sun, with a fraction of the triangles.
#include <gtest/gtest.h>

#include <string_view>

#include "game/models/client/vox_loader.h"
#include "game/models/vox_file.h"
#include "game/models/vox_mesh.h"
#include "platform/gfx/picture_scene.h"

namespace vo::models {
namespace {

using namespace vo::render;

constexpr float kVoxel = 1.0f / 16.0f;
constexpr int kPx = 320;

PartMesh tree_mesh(std::string_view id, bool merge) {
  if (merge) return merged_mesh_data(id, kVoxel).value_or(PartMesh{});
  VoxRecord rec = read_vox_file(path_for(id));
  return merge_parts(assemble(to_part_cells(rec), 0.0f, kVoxel, MeshOptions{.merge = false}));
}

TEST(MergedRender, TreeLooksTheSameWithMergedFaces) {
  REQUIRE_GL();
  Renderer& renderer = *testing::GlEnv::get().renderer;
  const char* id = "arvore";
  ASSERT_TRUE(has_model(id));
  const PartMesh merged = tree_mesh(id, true), plain = tree_mesh(id, false);
  ASSERT_FALSE(merged.empty());
  EXPECT_LT(merged.solid.triangle_count(), plain.solid.triangle_count());

  auto [lo, hi] = mesh_bounds(plain.solid);
  const glm::vec3 centre = (lo + hi) / 2.0f, clear{0.16f, 0.18f, 0.22f};
  const float size = glm::length(hi - lo) * 0.8f;
  testing::PictureScene scene({kPx, kPx}, {clear, 1}, size, centre + glm::vec3(-2.0f, 1.2f, -3.0f) * size, centre);
  scene.sun->shadow_enabled = true;
  scene.cam->near = 0.1f;
  scene.cam->far = 100;
  Node* root = scene.tree.root();
  RenderTarget* target = scene.target;

  auto draw = [&](const PartMesh& pm) {
    auto* node = root->add<MeshInstance3D>(part_render_mesh(pm), nullptr, "Tree");
    node->set_surface_override(0, model_material());
    renderer.render_target(*target);
    Image pic = renderer.read_back(*target);
    node->hide();
    return pic;
  };
  const Image a = draw(plain), b = draw(merged);
  ASSERT_EQ(a.width, kPx);
  ASSERT_EQ(b.width, kPx);
  const auto [drawn, differ] = testing::compare_pictures(a, b, clear, 2);
  EXPECT_GT(drawn, kPx * kPx / 10) << "the tree fills the picture";
  // Where merged quads meet smaller ones an edge pixel may round the other way; nothing more.
  EXPECT_LE(differ, kPx * kPx / 2000) << differ << " pixels differ";
  if (differ > kPx * kPx / 2000) {
    a.save_png(testing::out_path("merged_render_plain.png").string());
    b.save_png(testing::out_path("merged_render_merged.png").string());
  }
}

}  // namespace
}  // namespace vo::models
