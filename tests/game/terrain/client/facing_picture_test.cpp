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
#include "game/terrain/client/voxel_terrain.h"
#include "game/terrain/world_fixture.h"
#include "platform/render/nodes.h"
#include "platform/gfx/gl_env.h"
#include "platform/render/renderer.h"

namespace vo::terrain {
namespace {

render::GraphicsContext& gl_env() {
  static render::GraphicsContext ctx(render::WindowOptions::offscreen(320, 180));
  static render::GraphicsContext& kept = render::testing::release_when_tests_end(ctx);
  return kept;
}

struct Shot {
  render::Image pic;
  render::FrameStats stats;
};

TEST(FacingPicture, SkippingFacesTurnedAwayKeepsEveryPixel) {
  if (!gl_env().gl()) GTEST_SKIP() << "no OpenGL 3.3 window";
  render::Renderer& renderer = *gl_env().renderer;
  SceneTree tree;
  Node* root = tree.root();
  auto* target = root->add<render::RenderTarget>("Shot", glm::ivec2{320, 180});
  target->own_world = true;
  target->update = render::UpdateMode::Disabled;
  target->msaa = 4;
  auto env = std::make_shared<render::Environment>();
  env->background = render::Background::ClearColor;
  env->clear_color = {0.1f, 0.1f, 0.12f, 1};
  env->ambient_color = {0.45f, 0.45f, 0.5f};
  target->environment = env;
  auto* sun = target->add<render::DirectionalLight3D>("Sun");
  sun->shadow_enabled = true;
  sun->look_at(glm::vec3(0.5f, -1.0f, 0.8f));
  auto* rig = target->add<Node3D>("Rig");
  auto* pitch = rig->add<Node3D>("Pitch");
  auto* cam = pitch->add<render::Camera3D>("Cam");
  cam->make_current(target);

  auto* terrain = target->add<VoxelTerrain>();
  terrain->set_world(test::shared_world_handle());
  const glm::vec3 start = test::shared_world_handle()->spawn_point();
  terrain->update_stream(start, 9, false);
  ASSERT_EQ(terrain->chunk_count(), 9u);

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
    renderer.render_target(*target);
    return Shot{renderer.read_back(*target), renderer.stats()};
  };
  struct View {
    render::Projection projection;
    float yaw, pitch;
  };
  // The game's camera (orthographic, 46 degrees down), 0 and 90 degrees with side faces edge-on;
  // perspective ones from near and from below the tree tops.
  const View views[] = {{render::Projection::Orthographic, 0, -46},   {render::Projection::Orthographic, 37, -46},
                        {render::Projection::Orthographic, 90, -46},  {render::Projection::Orthographic, 151, -46},
                        {render::Projection::Orthographic, 243, -46}, {render::Projection::Orthographic, 315, -30},
                        {render::Projection::Perspective, 20, -35},   {render::Projection::Perspective, 200, -8}};
  for (const View& v : views) {
    SCOPED_TRACE("yaw " + std::to_string(int(v.yaw)) + (v.projection == render::Projection::Perspective ? " perspective" : ""));
    rig->set_position(at);
    rig->set_rotation_y(glm::radians(v.yaw));
    pitch->set_rotation({glm::radians(v.pitch), 0.0f, 0.0f});
    cam->projection = v.projection;
    cam->size = 15.0f;
    cam->near = 0.1f;
    cam->far = 120.0f;
    cam->set_position(v.projection == render::Projection::Perspective ? glm::vec3(0, 0, 14) : glm::vec3(0, 0, 40));
    const Shot all = shoot(false), some = shoot(true);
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
    int differ = 0, lit = 0;
    for (int y = 0; y < all.pic.height; ++y)
      for (int x = 0; x < all.pic.width; ++x) {
        differ += all.pic.pixel(x, y) != some.pic.pixel(x, y);
        lit += all.pic.pixel(x, y).g > 40;
      }
    EXPECT_GT(lit, 320 * 180 / 2) << "the scene fills the picture";
    EXPECT_EQ(differ, 0);
    const std::string name = std::to_string(int(v.yaw)) + (ortho ? "" : "_perspective") + ".png";
    some.pic.save_png(std::filesystem::path(VOLMIR_BUILD_DIR) / ("facing_" + name));
    if (differ) all.pic.save_png(std::filesystem::path(VOLMIR_BUILD_DIR) / ("facing_whole_" + name));
  }
  renderer.face_culling = true;
}

}  // namespace
}  // namespace vo::terrain
