// Marks of how far GL has run the commands queued so far, in a real off-screen window (with
// Mesa, a threaded driver runs them on its own thread); the frame that ends once GL has run its
// scenes: the same picture as a frame that does not wait; and the swap a present leaves to the
// next frame.
#include <string>

#include <gtest/gtest.h>

#include "platform/gfx/picture_scene.h"
#include "platform/render/gl_pacing.h"

namespace vo::render {
namespace {

using testing::compare_pictures;
using testing::GlEnv;
using testing::PictureScene;

constexpr glm::vec4 kClear{0.1f, 0.12f, 0.2f, 1.0f};

TEST(GlProgress, WaitsForEachMarkQueued) {
  REQUIRE_GL();
  GlEnv::get().window->make_current();
  GlProgress progress;
  progress.open();
  if (!progress.on()) GTEST_SKIP() << "no buffer storage";
  // Each case in turn queues work and then mark `mark`, and waits for `wait_for`: a mark GL has
  // run, or one queued before it, is reached; one not queued yet is not. Marks count up, by less
  // than half their range at a time, and wrap.
  struct Case {
    uint32_t mark, wait_for;
    bool reached;
  };
  const Case cases[] = {
      {1, 1, true},
      {5, 3, true},
      {6, 7, false},
      {0x70000000u, 0x70000000u, true},
      {0xe0000000u, 0xdfffffffu, true},
      {0xffffffffu, 0, false},
      {2, 0xffffffffu, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mark) + " then " + std::to_string(c.wait_for));
    for (int i = 0; i < 64; ++i) {
      glClearColor(float(i) / 64.0f, 0.2f, 0.3f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    progress.mark(c.mark);
    EXPECT_EQ(progress.wait(c.wait_for, c.reached ? 5000.0 : 30.0), c.reached);
    // Once a wait returns, GL has run the mark queued last whether or not it was the one asked.
    EXPECT_TRUE(progress.wait(c.mark, 5000.0));
    EXPECT_EQ(progress.reached(), c.mark);
  }
  progress.close();
  EXPECT_FALSE(progress.on());
  EXPECT_TRUE(progress.wait(9, 0.0)) << "without marks a wait returns at once";
}

TEST(GlProgress, FrameEndingAtItsScenesDrawsTheSamePicture) {
  REQUIRE_GL();
  Renderer& renderer = *GlEnv::get().renderer;
  PictureScene scene({160, 90}, kClear, 14.0f, {9, 11, 13}, {0, 0.5f, 0});
  scene.sun->shadow_enabled = true;
  Node* root = scene.tree.root();
  root->add<MeshInstance3D>(Mesh::from_data(mesh_box({12, 0.5f, 12})), make_lit({0.5f, 0.7f, 0.4f, 1}), "Floor")
      ->set_position({0, -0.25f, 0});
  root->add<MeshInstance3D>(Mesh::from_data(mesh_box({1.5f, 3, 1.5f})), make_lit({0.9f, 0.4f, 0.3f, 1}), "Box")
      ->set_position({0, 1.5f, 0});
  auto* pic = root->add<ScreenPicture>("View");
  pic->source = Ref<RenderTarget>(scene.target);
  pic->filter = Filter::Nearest;
  const bool was = renderer.frame_pacing;
  Image shots[2];
  // Enough frames that one of them reads GL's errors at the place of the wait.
  for (const bool pacing : {true, false}) {
    renderer.frame_pacing = pacing;
    for (uint64_t i = 0; i < Renderer::kErrorCheckFrames + 1; ++i) {
      scene.tree.step(1.0 / 60.0);
      renderer.draw_frame(scene.tree);
    }
    shots[pacing] = renderer.read_window();
  }
  renderer.frame_pacing = was;
  const auto d = compare_pictures(shots[1], shots[0], glm::vec3(0, 0, 0));
  EXPECT_GT(d.drawn, 1000);
  EXPECT_EQ(d.differ, 0);
  if (d.differ) testing::save_picture_pair("frame_pacing", shots[1], "paced", shots[0], "unpaced");
  EXPECT_EQ(renderer.gl_errors(), 0);
}

// A present's swap is made by the next frame (with a 3D scene or only the window's 2D layer), by
// the next present, or when the renderer goes; the window keeps the frame until then.
TEST(FramePresent, SwapMadeByWhatComesNext) {
  GraphicsContext gc(WindowOptions::offscreen(320, 180));
  ASSERT_TRUE(gc.gl()) << "no OpenGL 3.3 window";
  Renderer& renderer = *gc.renderer;
  const Window& window = *gc.window;
  PictureScene scene({160, 90}, kClear, 14.0f, {9, 11, 13}, {0, 0.5f, 0});
  scene.tree.root()->add<MeshInstance3D>(Mesh::from_data(mesh_box({2, 2, 2})), make_lit({0.9f, 0.4f, 0.3f, 1}), "Box");
  scene.tree.root()->add<ScreenPicture>("View")->source = Ref<RenderTarget>(scene.target);
  SceneTree flat;  // no target: the window's 2D layer alone
  renderer.overlay = [](glm::ivec2) {};
  enum Step { Draw, DrawFlat, Present, Drop };
  struct Case {
    Step step;
    uint64_t swaps;  // after the step
  };
  const Case steps[] = {{Draw, 0}, {Present, 0}, {Draw, 1},    {Draw, 1},    {Present, 1}, {DrawFlat, 2},
                        {Present, 2}, {Present, 3}, {Draw, 4}, {Present, 4}, {Drop, 5}};
  Image drawn;
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    switch (steps[i].step) {
      case Draw: renderer.draw_frame(scene.tree); break;
      case DrawFlat: renderer.draw_frame(flat); break;
      case Present:
        drawn = renderer.read_window();
        renderer.present();
        EXPECT_EQ(compare_pictures(renderer.read_window(), drawn, kClear).differ, 0);
        break;
      case Drop: gc.renderer.reset(); break;
    }
    EXPECT_EQ(window.swaps(), steps[i].swaps);
  }
}

}  // namespace
}  // namespace vo::render
