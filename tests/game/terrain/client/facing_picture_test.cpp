// Leaving out the faces that face away before the vertex shader changes no pixel: the streamed
// chunks around the start point (terrain, props, grass, water), a turned and a mirrored model and
// a batch of turned instances, lit by a shadow-casting sun, drawn in a real off-screen
// window with face culling off and on, from the game's orthographic camera at several yaws (side
// faces edge-on among them) and from perspective cameras. Both passes send fewer triangles.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "game/models/client/vox_loader.h"
#include "game/models/vox_mesh.h"
#include "game/terrain/client/lit_chunks_shot.h"

namespace vo::terrain {
namespace {

TEST(FacingPicture, SkippingFacesTurnedAwayKeepsEveryPixel) {
  if (!test::shot_window().gl()) GTEST_SKIP() << "no OpenGL 3.3 window";
  render::Renderer& renderer = *test::shot_window().renderer;
  test::LitChunksShot scene;
  render::RenderTarget* target = scene.target;
  ASSERT_EQ(scene.terrain->chunk_count(), 9u);
  const glm::vec3 start = scene.start;

  const std::optional<models::PartMesh> tree_mesh = models::merged_mesh_data("arvore", 1.0f / 16.0f);
  ASSERT_TRUE(tree_mesh && !tree_mesh->empty());
  const render::MeshRef mesh = models::part_render_mesh(*tree_mesh);
  const glm::vec3 at = start + glm::vec3(0, 1, 0);
  auto place = [&](glm::vec3 offset, float yaw, float roll, glm::vec3 scale) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), offset);
    m = glm::rotate(m, glm::radians(yaw), {0, 1, 0});
    m = glm::rotate(m, glm::radians(roll), {0, 0, 1});
    return glm::scale(m, scale);
  };
  for (auto [offset, scale] : {std::pair{glm::vec3(3, 0, -2), glm::vec3(1.5f)},
                               std::pair{glm::vec3(-3, 0, 2), glm::vec3(-1.5f, 1.5f, 1.5f)}}) {
    auto* model = target->add<render::MeshInstance3D>(mesh, nullptr, "Model");
    model->set_surface_override(0, models::model_material());
    model->set_transform(place(at + offset, 33.0f, 17.0f, scale));
  }
  auto* batch = target->add<render::MultiMeshInstance3D>("Batch");
  batch->mesh = mesh;
  batch->material_override = models::model_material();
  batch->set_instance_count(4);
  for (int i = 0; i < 4; ++i)
    batch->set_instance_transform(
        i, place(at + glm::vec3(-4.0f + 2.5f * float(i), 0, -5), 12.0f * float(i), i == 2 ? 25.0f : 0.0f, glm::vec3(1)));

  auto shoot = [&](bool culling) {
    renderer.face_culling = culling;
    return scene.shoot(renderer);
  };
  // The game's camera (orthographic, 46 degrees down), 0 and 90 degrees with side faces edge-on;
  // perspective ones from near and from below the tree tops.
  const test::ShotView views[] = {{render::Projection::Orthographic, 0, -46},   {render::Projection::Orthographic, 37, -46},
                                  {render::Projection::Orthographic, 90, -46},  {render::Projection::Orthographic, 151, -46},
                                  {render::Projection::Orthographic, 243, -46}, {render::Projection::Orthographic, 315, -30},
                                  {render::Projection::Perspective, 20, -35},   {render::Projection::Perspective, 200, -8}};
  for (const test::ShotView& v : views) {
    SCOPED_TRACE(test::view_label(v));
    scene.look(v, at);
    const test::Shot all = shoot(false), some = shoot(true);
    ASSERT_EQ(all.pic.width, 320);
    ASSERT_EQ(some.pic.width, 320);
    EXPECT_EQ(all.stats.shadow_maps_drawn, 1);
    EXPECT_EQ(some.stats.shadow_maps_drawn, 1);
    // The same items, fewer triangles to the vertex shader in both passes (the grass, whose
    // vertex code bends the blades, sends all of its); none held back with culling off.
    EXPECT_EQ(some.stats.triangles, all.stats.triangles);
    EXPECT_EQ(all.stats.triangles_sent, all.stats.triangles);
    EXPECT_EQ(all.stats.shadow_triangles_sent, all.stats.shadow_triangles);
    const bool ortho = v.projection == render::Projection::Orthographic;
    EXPECT_LT(some.stats.triangles_sent, all.stats.triangles * (ortho ? 8 : 10) / 10);
    EXPECT_LT(some.stats.shadow_triangles_sent, all.stats.shadow_triangles * 8 / 10);
    EXPECT_GT(test::lit_pixels(all.pic), 320 * 180 / 2) << "the scene fills the picture";
    const int differ = test::pixels_differing(all.pic, some.pic);
    EXPECT_EQ(differ, 0);
    some.pic.save_png(test::view_file("facing_", v));
    if (differ) all.pic.save_png(test::view_file("facing_whole_", v));
  }
  renderer.face_culling = true;
}

}  // namespace
}  // namespace vo::terrain
