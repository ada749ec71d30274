// The 2D canvas drawn over the window: shapes, a concave polygon, clipping and text.
#include <gtest/gtest.h>

#include <memory>

#include "gl_env.h"
#include "platform/render/canvas.h"
#include "picture_scene.h"
#include "platform/ui/painter.h"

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

// Vertices named again by index give the window pixel for pixel what vertices sent as pushed
// give, over blended, overlapping and clipped shapes of every kind, with fewer vertices sent and
// as many triangles.
TEST(Canvas, ReusedVerticesDrawTheSameWindow) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  SceneTree tree;
  Canvas2D canvas;
  Image dots(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) dots.set_pixel(x, y, {uint8_t(60 * x), uint8_t(60 * y), 200, uint8_t(80 + 40 * x)});
  TextureRef tex = Texture::from_image(std::move(dots));
  tex->filter = Filter::Nearest;
  size_t verts = 0, indices = 0;
  auto draw = [&](bool reuse) {
    r.overlay = [&, reuse](glm::ivec2 size) {
      canvas.begin(size);
      canvas.reuse_vertices = reuse;
      for (int i = 0; i < 6; ++i) canvas.rect({10.0f + 17.5f * i, 10.0f + 3.0f * i}, {40, 25}, {1, 0.2f * i, 0, 0.45f});
      canvas.rect_outline({20, 60}, {90, 40}, {0, 1, 1, 0.7f}, 3);
      canvas.polygon({{150, 10}, {210, 10}, {210, 30}, {170, 30}, {170, 70}, {150, 70}}, {0, 1, 0, 0.6f});
      canvas.push_clip({230, 10}, {35, 28});
      canvas.circle({245, 25}, 26, {0, 0, 1, 0.8f});
      canvas.image(tex, {225, 5}, {50, 50}, {1, 1, 1, 0.9f});
      canvas.pop_clip();
      canvas.polyline({{20, 130}, {90, 110}, {150, 160}, {220, 120}}, {1, 1, 1, 0.75f}, 5, true);
      canvas.arc({320, 120}, 40, 0.3f, 4.0f, {1, 0.5f, 0, 1}, 2.5f);
      canvas.line({300, 40}, {420, 70}, {0.8f, 0.8f, 0.2f, 1}, 0.6f);
      canvas.text("Olá, Volmir", {20, 180}, 22, {1, 1, 1, 0.8f});
      canvas.outlined_text("Capitã Elara", {300, 180}, 20, {1, 0.9f, 0.3f, 1}, 2, {0, 0, 0, 0.8f}, 0.5f);
      canvas.set_transform(glm::mat3(0.9f, 0.2f, 0, -0.2f, 0.9f, 0, 420, 220, 1));
      canvas.circle({0, 0}, 30, {0.5f, 0, 1, 0.5f}, 20);
      canvas.image(tex, {-20, -20}, {60, 30}, {1, 1, 1, 1}, {0.25f, 0, 0.75f, 1});
      verts = canvas.vertex_count();
      indices = canvas.index_count();
      canvas.flush(&r);
    };
    r.draw_frame(tree);
    r.overlay = nullptr;
    return r.read_window();
  };
  const Image sent = draw(false);
  const size_t sent_verts = verts;
  EXPECT_EQ(indices, sent_verts);
  const Image reused = draw(true);
  EXPECT_EQ(indices, sent_verts);
  EXPECT_LT(verts * 3, sent_verts * 2) << "a third of the vertices or more named again";
  EXPECT_TRUE(reused.rgba == sent.rgba);
  reused.save_png(testing::out_path("canvas_reused.png"));
  EXPECT_EQ(r.gl_errors(), 0);
}

// A picture drawn one texel a pixel shows its bytes as they are, whether its texture decodes sRGB
// when sampled (encoded back by the canvas) or not, both in one flush.
TEST(Canvas, PicturesShowTheirBytesWithAndWithoutSrgb) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  SceneTree tree;
  Canvas2D canvas;
  Image ramp(64, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 64; ++x) ramp.set_pixel(x, y, {uint8_t(4 * x), uint8_t(255 - 4 * x), uint8_t(60 * y + x), 255});
  struct Case {
    bool srgb;
    glm::vec2 at;
  } cases[] = {{true, {10, 10}}, {false, {10, 30}}, {true, {10, 50}}};
  std::vector<TextureRef> texs;
  for (const Case& c : cases) {
    texs.push_back(Texture::from_image(ramp, c.srgb));
    texs.back()->filter = Filter::Nearest;
  }
  r.overlay = [&](glm::ivec2 size) {
    canvas.begin(size);
    for (size_t i = 0; i < texs.size(); ++i) canvas.image(texs[i], cases[i].at, {64, 4});
    canvas.flush(&r);
  };
  r.draw_frame(tree);
  r.overlay = nullptr;
  const Image img = r.read_window();
  for (const Case& c : cases)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 64; ++x)
        ASSERT_EQ(img.pixel(int(c.at.x) + x, int(c.at.y) + y), ramp.pixel(x, y)) << "srgb " << c.srgb << " at " << x << "," << y;
  EXPECT_EQ(r.gl_errors(), 0);
}

// A target with its own world over `clear`, seen by a camera at (0, 0, 5) looking down -z.
RenderTarget* add_stage(SceneTree& tree, glm::ivec2 size, glm::vec4 clear) {
  auto* target = tree.root()->add<RenderTarget>("Stage", size);
  target->own_world = true;
  auto env = std::make_shared<Environment>();
  env->background = Background::ClearColor;
  env->clear_color = clear;
  target->environment = env;
  auto* cam = target->add<Camera3D>();
  cam->size = 4;
  cam->set_position({0, 0, 5});
  cam->make_current(target);
  return target;
}

// A target's picture shown inside a 2D control (a 3D stage in a window), without a read-back.
TEST(Canvas, ShowsARenderTargetPicture) {
  REQUIRE_GL();
  Renderer& r = *testing::GlEnv::get().renderer;
  SceneTree tree;
  RenderTarget* target = add_stage(tree, {40, 40}, {0, 0, 1, 1});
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

namespace vo::render {
namespace {

// Shapes drawn in their vertex colours and pictures sampled nearest where that is what their
// filter gives (glyphs, one-texel-a-pixel pictures, nearest textures) draw the window pixel for
// pixel as sampling everything through its filter does, over pictures that do need their filter
// (between pixels, scaled, turned, repeating, mipmapped) in the same frame.
TEST(Canvas, CheapFillsDrawTheSameWindow) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  SceneTree tree;
  RenderTarget* target = add_stage(tree, {24, 16}, {0.1f, 0.3f, 0.8f, 1});
  target->add<MeshInstance3D>(Mesh::from_data(mesh_box({1.5f, 1, 1})), make_unshaded({1, 0.5f, 0, 1}));
  Image dots(8, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x)
      dots.set_pixel(x, y, {uint8_t(30 * x), uint8_t(255 - 40 * y), uint8_t((x * y * 37) & 255), uint8_t(60 + 25 * x)});
  auto texture = [&](Filter f, bool repeat) {
    TextureRef t = Texture::from_image(dots, false);
    t->filter = f;
    t->repeat = repeat;
    return t;
  };
  const TextureRef linear = texture(Filter::Linear, false), nearest = texture(Filter::Nearest, false),
                   repeating = texture(Filter::Linear, true), mipmapped = texture(Filter::LinearMipmap, false);
  const glm::mat3 shifted(1, 0, 0, 0, 1, 0, 300, 200, 1), turned(0.8f, 0.6f, 0, -0.6f, 0.8f, 0, 420, 300, 1);
  struct Pic {
    const TextureRef* tex;
    glm::vec2 at, size;
    glm::vec4 uv;
    const glm::mat3* xf;
    bool centres;  // nearest sampling draws it as its filter does
  } pics[] = {
      {&linear, {10, 10}, {8, 6}, {0, 0, 1, 1}, nullptr, true},
      {&linear, {30, 10}, {4, 3}, {0.5f, 0.5f, 1, 1}, nullptr, true},    // a corner, one texel a pixel
      {&linear, {40, 10}, {8, 6}, {1, 1, 0, 0}, nullptr, true},          // mirrored both ways
      {&linear, {10.5f, 30}, {8, 6}, {0, 0, 1, 1}, nullptr, false},      // between pixels
      {&linear, {30, 30}, {24, 18}, {0, 0, 1, 1}, nullptr, false},       // scaled
      {&linear, {60, 30}, {8, 6}, {0.1f, 0, 1.1f, 1}, nullptr, false},   // between texels
      {&linear, {0, 0}, {8, 6}, {0, 0, 1, 1}, &shifted, true},
      {&linear, {0, 0}, {16, 12}, {0, 0, 1, 1}, &turned, false},
      {&nearest, {80.25f, 30.5f}, {19, 13}, {0, 0, 1, 1}, nullptr, true},
      {&nearest, {0, 30}, {8, 6}, {0, 0, 1, 1}, &turned, true},
      {&repeating, {110, 30}, {16, 12}, {0, 0, 2, 2}, nullptr, false},
      {&repeating, {140, 30}, {8, 6}, {0, 0, 1, 1}, nullptr, true},
      {&mipmapped, {160, 30}, {8, 6}, {0, 0, 1, 1}, nullptr, false},
  };
  ui::GlyphAtlas& atlas = ui::GlyphAtlas::shared();
  Canvas2D canvas;
  auto draw = [&](bool cheap) {
    r.overlay = [&, cheap](glm::ivec2 size) {
      canvas.begin(size);
      canvas.cheap_fills = cheap;
      canvas.rect({5, 5}, {200, 120}, {0.2f, 0.2f, 0.25f, 0.86f});
      canvas.rect({150, 60}, {80, 40}, {0.9f, 0.7f, 0.3f, 1});
      canvas.circle({180, 150}, 25, {0.3f, 1, 0.4f, 0.7f});
      canvas.polyline({{20, 160}, {90, 130}, {150, 190}}, {1, 1, 1, 0.75f}, 3.5f);
      for (const Pic& p : pics) {
        canvas.set_transform(p.xf ? *p.xf : glm::mat3(1.0f));
        EXPECT_EQ(canvas.texel_centres(**p.tex, p.at, p.size, p.uv), p.centres) << p.at.x << "," << p.at.y;
        canvas.image(*p.tex, p.at, p.size, {1, 0.9f, 0.8f, 0.9f}, p.uv);
      }
      canvas.set_transform(glm::mat3(1.0f));
      canvas.image(target->texture(), {220, 10}, {24, 16});
      canvas.image(target->texture(), {250, 10}, {36, 24});
      ui::Painter painter(canvas, atlas, 1.0f);
      const ui::TextStyle st{15, {1, 0.9f, 0.4f, 1}, {0, 0, 0, 0.9f}, 2, {0, 0, 0, 0.6f}, {1, 1}, true};
      painter.text_line("Mochila · Missões · Opções", {12, 90}, st);
      canvas.rect({100, 95}, {30, 10}, {0.1f, 0.1f, 0.9f, 0.5f});
      canvas.outlined_text("Capitã Elara", {300, 60}, 20, {1, 0.9f, 0.3f, 1}, 2, {0, 0, 0, 0.8f}, 0.5f);
      canvas.flush(&r);
    };
    r.draw_frame(tree);
    r.overlay = nullptr;
    return r.read_window();
  };
  const Image filtered = draw(false), cheap = draw(true);
  const auto [drawn, differ] = testing::compare_pictures(filtered, cheap, {0, 0, 0}, 0);
  EXPECT_GT(drawn, 15000);
  EXPECT_EQ(differ, 0);
  if (differ) {
    filtered.save_png(testing::out_path("canvas_filtered.png"));
    cheap.save_png(testing::out_path("canvas_cheap.png"));
  }
  EXPECT_EQ(r.gl_errors(), 0);
}

}  // namespace
}  // namespace vo::render

namespace vo::render {
namespace {

// The HUD painted and uploaded at the frame's start (only the bytes that changed since the last
// upload) and drawn at its end gives the window a fresh canvas flushed at the end gives, frame
// after frame while what it shows changes, grows and shrinks.
TEST(Canvas, UploadedAtTheFrameStartDrawsTheSameWindowAsAFreshFlush) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  SceneTree tree;
  RenderTarget* stage = add_stage(tree, {64, 36}, {0.1f, 0.3f, 0.8f, 1});
  stage->add<MeshInstance3D>(Mesh::from_data(mesh_box({1.5f, 1, 1})), make_unshaded({1, 0.5f, 0, 1}));
  Image ramp(32, 18);
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 32; ++x) ramp.set_pixel(x, y, {uint8_t(8 * x), uint8_t(14 * y), uint8_t(255 - 7 * x), 255});
  auto* under = tree.root()->add<ScreenPicture>("Ramp");
  under->texture = Texture::from_image(std::move(ramp));
  under->filter = Filter::Linear;
  auto* view = tree.root()->add<ScreenPicture>("View");
  view->source = Ref<RenderTarget>(stage);
  view->modulate = {1, 1, 1, 0.6f};
  Image dots(8, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) dots.set_pixel(x, y, {uint8_t(30 * x), uint8_t(255 - 40 * y), 90, uint8_t(60 + 25 * x)});
  TextureRef pic = Texture::from_image(std::move(dots));
  ui::GlyphAtlas& atlas = ui::GlyphAtlas::shared();
  Canvas2D kept_canvas;
  bool show_stage = false;
  float shift = 0, fade = 0.72f;
  auto paint = [&](Canvas2D& canvas, glm::ivec2 size) {
    canvas.begin(size);
    canvas.rect({20, 20}, {300, 160}, {0.05f, 0.04f, 0.08f, fade});
    canvas.rect({40 + shift, 40}, {200, 60}, {0.9f, 0.7f, 0.3f, 0.35f});
    canvas.rect_outline({20, 20}, {300, 160}, {0.8f, 0.65f, 0.3f, 0.9f}, 2);
    for (int i = 0; i < 5; ++i) canvas.circle({400.0f + 37.3f * i, 90}, 30, {0.2f * i, 1, 0.4f, 0.3f + 0.12f * i});
    canvas.polyline({{30, 250}, {120, 210}, {220, 290}, {330, 230}}, {1, 1, 1, 0.7f}, 3.5f, true);
    canvas.arc({520, 260}, 45, 0.2f, 5.0f, {1, 0.4f, 0.1f, 0.85f}, 6);
    canvas.push_clip({560, 20}, {50, 40});
    canvas.circle({590, 40}, 35, {0.4f, 0.2f, 1, 0.65f});
    canvas.image(pic, {555, 15}, {64, 48}, {1, 1, 1, 0.8f});
    canvas.pop_clip();
    canvas.set_transform(glm::mat3(0.8f, 0.6f, 0, -0.6f, 0.8f, 0, 300, 300, 1));
    canvas.rect({-40, -20}, {80, 40}, {0.3f, 0.9f, 1, 0.5f});
    canvas.set_transform(glm::mat3(1.0f));
    ui::Painter painter(canvas, atlas, 1.0f);
    const ui::TextStyle st{15, {1, 0.9f, 0.4f, 1}, {0, 0, 0, 0.9f}, 2, {0, 0, 0, 0.6f}, {1, 1}, true};
    painter.text_line("Mochila · Missões · Opções", {40, 120}, st);
    canvas.text("Olá, Volmir", {40, 150}, 22, {1, 1, 1, 0.8f});
    canvas.outlined_text("Capitã Elara", {480 + shift, 320}, 20, {1, 0.9f, 0.3f, 1}, 2, {0, 0, 0, 0.8f}, 0.5f);
    if (show_stage) canvas.image(stage->texture(), {600, 200}, {32, 18});
  };
  auto kept_path = [&] {
    r.overlay_prepare = [&](glm::ivec2 size) {
      paint(kept_canvas, size);
      kept_canvas.upload(&r);
    };
    r.overlay = [&](glm::ivec2) { kept_canvas.draw(&r); };
  };
  struct Step {
    bool shows;
    float shift, fade;
  };
  // The same frame twice (nothing to send), a moved panel and name (a span over nearly every
  // vertex, sent in pieces), a panel fading (a short span), the stage's picture added and taken
  // away (more and fewer vertices).
  for (const Step& st : {Step{false, 0, 0.72f}, Step{false, 0, 0.72f}, Step{false, 7.5f, 0.72f},
                         Step{false, 7.5f, 0.5f}, Step{true, 7.5f, 0.5f}, Step{false, 3, 0.5f}}) {
    show_stage = st.shows;
    shift = st.shift;
    fade = st.fade;
    kept_path();
    r.draw_frame(tree);
    const Image kept = r.read_window();
    r.overlay_prepare = nullptr;
    // A new canvas: everything it draws is sent whole.
    auto fresh_canvas = std::make_unique<Canvas2D>();
    r.overlay = [&](glm::ivec2 size) {
      paint(*fresh_canvas, size);
      fresh_canvas->flush(&r);
    };
    r.draw_frame(tree);
    const Image fresh = r.read_window();
    int differ = 0;
    for (int y = 0; y < kept.height; ++y)
      for (int x = 0; x < kept.width; ++x) differ += kept.pixel(x, y) != fresh.pixel(x, y);
    EXPECT_EQ(differ, 0) << "shows the stage " << st.shows << ", shift " << st.shift << ", fade " << st.fade;
    if (differ) testing::save_picture_pair("canvas_upload", kept, "kept", fresh, "fresh");
  }
  r.overlay_prepare = nullptr;
  r.overlay = nullptr;
  EXPECT_EQ(r.gl_errors(), 0);
}

}  // namespace
}  // namespace vo::render
