// The 2D canvas drawn over the window: shapes, a concave polygon, clipping and text.
#include <gtest/gtest.h>

#include "gl_env.h"
#include "platform/render/canvas.h"

namespace vo::render {
namespace {

using testing::GlEnv;

TEST(Canvas, ShapesClipsAndTextOverTheWindow) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  SceneTree tree;
  Canvas2D canvas;
  const glm::vec4 red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, white{1, 1, 1, 1};
  r.overlay = [&](glm::ivec2 size) {
    canvas.begin(size);
    canvas.rect({10, 10}, {40, 20}, red);
    // A concave "L": the notch (inside its bounding box) stays empty.
    canvas.polygon({{100, 10}, {160, 10}, {160, 30}, {120, 30}, {120, 70}, {100, 70}}, green);
    canvas.push_clip({200, 10}, {20, 20});
    canvas.circle({210, 20}, 30, blue);  // clipped to 20 x 20
    canvas.pop_clip();
    canvas.line({10, 100}, {110, 100}, white, 4);
    canvas.text("Olá, Volmir", {10, 150}, 24, white);
    canvas.circle({400, 100}, 20, blue);  // smooth edge
    canvas.antialias = false;
    canvas.circle({500, 100}, 20, blue);  // hard edge
    canvas.antialias = true;
    canvas.flush(&r);
  };
  r.draw_frame(tree);
  r.overlay = nullptr;
  Image img = r.read_window();
  img.save_png(testing::out_path("canvas.png"));
  struct Probe {
    int x, y;
    glm::u8vec4 c;
  } probes[] = {
      {30, 20, {255, 0, 0, 255}},   {55, 20, {0, 0, 0, 255}},     // rect and just outside
      {110, 50, {0, 255, 0, 255}},  {140, 50, {0, 0, 0, 255}},    // L arm and its notch
      {150, 20, {0, 255, 0, 255}},  {215, 25, {0, 0, 255, 255}},  // L top, circle inside clip
      {195, 20, {0, 0, 0, 255}},    {210, 35, {0, 0, 0, 255}},    // circle outside the clip
      {60, 100, {255, 255, 255, 255}}, {60, 104, {0, 0, 0, 255}},  // 4-pixel line
  };
  for (auto& p : probes) EXPECT_EQ(img.pixel(p.x, p.y), p.c) << p.x << "," << p.y;
  int text_px = 0;
  for (int y = 150; y < 185; ++y)
    for (int x = 10; x < 200; ++x) text_px += img.pixel(x, y).r > 128;
  EXPECT_GT(text_px, 100);
  EXPECT_GT(canvas.measure_text("Olá, Volmir", 24).x, 100.0f);
  auto partial = [&](int cx) {
    int n = 0;
    for (int y = 70; y < 130; ++y)
      for (int x = cx - 30; x < cx + 30; ++x) n += img.pixel(x, y).b > 0 && img.pixel(x, y).b < 250;
    return n;
  };
  EXPECT_GT(partial(400), 40);
  EXPECT_EQ(partial(500), 0);
}

}  // namespace
}  // namespace vo::render

namespace vo::render {
namespace {

// A target's picture shown inside a 2D control (a 3D stage in a window), without a read-back.
TEST(Canvas, ShowsARenderTargetPicture) {
  REQUIRE_GL();
  Renderer& r = *testing::GlEnv::get().renderer;
  SceneTree tree;
  auto* target = tree.root()->add<RenderTarget>("Stage", glm::ivec2(40, 40));
  target->own_world = true;
  auto env = std::make_shared<Environment>();
  env->background = Background::ClearColor;
  env->clear_color = {0, 0, 1, 1};
  target->environment = env;
  auto* cam = target->add<Camera3D>();
  cam->size = 4;
  cam->set_position({0, 0, 5});
  cam->make_current(target);
  target->add<MeshInstance3D>(Mesh::from_data(mesh_box({2, 1, 2})), make_unshaded({1, 0, 0, 1}))
      ->set_position({0, 1, 0});  // in the upper half of the stage
  Canvas2D canvas;
  r.overlay = [&](glm::ivec2 size) {
    canvas.begin(size);
    canvas.image(target->texture(), {100, 100}, {80, 80});
    canvas.flush(&r);
  };
  r.draw_frame(tree);
  r.overlay = nullptr;
  Image img = r.read_window();
  EXPECT_EQ(img.pixel(140, 120), glm::u8vec4(255, 0, 0, 255));  // the box, upper half
  EXPECT_EQ(img.pixel(140, 160), glm::u8vec4(0, 0, 255, 255));  // nothing in the lower half
  EXPECT_EQ(img.pixel(103, 103), glm::u8vec4(0, 0, 255, 255));  // the stage's background
  EXPECT_EQ(img.pixel(90, 90), glm::u8vec4(0, 0, 0, 255));      // outside the control
  EXPECT_EQ(target->texture()->width(), 40);
}

}  // namespace
}  // namespace vo::render
