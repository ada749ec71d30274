// Chunks streamed from the worker and shown piece by piece within the show budget (each piece
// uploaded in the frame it appears, in view or not) draw, on a real off-screen window, exactly the
// picture of the same chunks built at once, shadows included.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "game/terrain/client/voxel_terrain.h"
#include "game/terrain/world_fixture.h"
#include "platform/gfx/picture_scene.h"
#include "platform/render/particles.h"

namespace vo::terrain {
namespace {

using namespace vo::render;

constexpr int kPx = 256;

TEST(StreamedPicture, ChunksShownPieceByPieceDrawThePictureOfChunksBuiltAtOnce) {
  REQUIRE_GL();
  Renderer& renderer = *testing::GlEnv::get().renderer;
  const std::shared_ptr<World> world = test::shared_world_handle();
  const glm::vec3 start = world->spawn_point();
  const glm::vec3 clear{0.16f, 0.18f, 0.22f};
  const glm::vec3 eye = start + glm::vec3(-30.0f, 40.0f, -48.0f);
  auto picture = [&](bool streamed) {
    testing::PictureScene scene({kPx, kPx}, {clear, 1}, 70.0f, eye, start);
    scene.sun->shadow_enabled = true;
    scene.cam->far = 400.0f;
    auto* t = scene.tree.root()->add<VoxelTerrain>();
    t->set_world(world);
    t->set_load_radius(2);
    t->update_stream(start, 9, false);
    if (streamed) {
      // Frames that show pieces are drawn, so that each piece is uploaded as it appears.
      for (int i = 0; i < 2000 && (t->chunk_count() < 25 || t->last_shown().waiting > 0 || t->last_shown().pieces > 0);
           ++i) {
        t->update_stream(start, 1, true);
        scene.tree.step(1.0 / 60.0);
        if (t->last_shown().pieces > 0) renderer.render_target(*scene.target);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    } else {
      t->update_stream(start, 25, false);
    }
    EXPECT_EQ(t->chunk_count(), 25u);
    // Particles (sparks, splashes) move with the time since they appeared: left out of both.
    std::vector<Node*> todo{t};
    while (!todo.empty()) {
      Node* n = todo.back();
      todo.pop_back();
      if (auto* p = dynamic_cast<Particles3D*>(n)) p->set_visible(false);
      for (auto& c : n->children()) todo.push_back(c.get());
    }
    renderer.render_target(*scene.target);
    return renderer.read_back(*scene.target);
  };
  // A small shadow map keeps the many frames drawn while streaming quick.
  const int shadow_size = renderer.shadow_map_size();
  renderer.set_shadow_map_size(512);
  const Image whole = picture(false), streamed = picture(true);
  renderer.set_shadow_map_size(shadow_size);
  ASSERT_EQ(whole.width, kPx);
  ASSERT_EQ(streamed.width, kPx);
  const auto [drawn, differ] = testing::compare_pictures(whole, streamed, clear);
  EXPECT_GT(drawn, kPx * kPx / 2) << "the terrain fills the picture";
  EXPECT_EQ(differ, 0) << differ << " pixels differ";
  if (differ) {
    whole.save_png(testing::out_path("streamed_picture_whole.png").string());
    streamed.save_png(testing::out_path("streamed_picture_streamed.png").string());
  }
}

}  // namespace
}  // namespace vo::terrain
