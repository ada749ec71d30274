// The outline pass on a real off-screen window: silhouettes darken, flat areas and the
// background keep their colours, and the pass on the world picture only ever darkens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/files.h"
#include "game/world/client/world_hub.h"
#include "platform/gfx/gl_env.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

namespace vo::world {
namespace {

glm::vec3 rgb(const render::Image& img, int x, int y) { return glm::vec3(img.pixel(x, y)); }

// A target drawn on demand with its own world over a grey background, seen by a camera at
// (0, 0, 20) looking down -z whose view is 8 units high.
render::Camera3D* add_stage(SceneTree& tree, glm::ivec2 size, render::Projection proj, render::RenderTarget*& t) {
  t = tree.root()->add<render::RenderTarget>("Stage", size);
  t->own_world = true;
  t->update = render::UpdateMode::Disabled;
  auto env = std::make_shared<render::Environment>();
  env->background = render::Background::ClearColor;
  env->clear_color = {0.5f, 0.5f, 0.5f, 1.0f};
  t->environment = env;
  auto* cam = t->add<render::Camera3D>("Cam");
  cam->projection = proj;
  cam->size = 8.0f;
  cam->near = 1.0f;
  cam->far = 60.0f;
  cam->set_position({0, 0, 20});
  cam->make_current(t);
  return cam;
}

// A 4 x 4 x 4 box in front of an orthographic camera looking straight at one face, on a grey
// background: only the box's rim is an edge (the face is flat, the background infinitely far).
TEST(Outline, BothShadersDarkenTheRimOnly) {
  REQUIRE_GL();
  auto& gl = render::testing::GlEnv::get();
  for (bool lite : {false, true}) {
    SceneTree tree;
    render::RenderTarget* t = nullptr;
    // 8 pixels per unit: the box covers pixels 16..47.
    render::Camera3D* cam = add_stage(tree, {64, 64}, render::Projection::Orthographic, t);
    t->add<render::MeshInstance3D>(render::Mesh::from_data(render::mesh_box({4, 4, 4})),
                                   render::make_unshaded({0.8f, 0.6f, 0.2f, 1.0f}));
    auto mat = make_outline_material(lite);
    ASSERT_TRUE(mat) << lite;
    auto* quad = cam->add<render::MeshInstance3D>(render::Mesh::from_data(render::mesh_quad({2, 2})), mat);
    quad->set_position({0, 0, -2});

    gl.renderer->render_target(*t);
    ASSERT_EQ(gl.renderer->failed_shaders(), 0) << lite;
    const render::Image with = gl.renderer->read_back(*t);
    quad->hide();
    gl.renderer->render_target(*t);
    const render::Image without = gl.renderer->read_back(*t);

    const glm::vec3 face = rgb(without, 32, 32), back = rgb(without, 2, 2);
    ASSERT_NE(face, back);
    EXPECT_EQ(rgb(with, 32, 32), face) << lite;  // the flat face
    EXPECT_EQ(rgb(with, 20, 40), face) << lite;
    EXPECT_EQ(rgb(with, 2, 2), back) << lite;    // the background
    EXPECT_EQ(rgb(with, 14, 32), back) << lite;  // just outside the box
    // Along each side of the box, its outermost pixel row or column is darkened.
    int rim = 0, darker = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const glm::vec3 a = rgb(with, x, y), b = rgb(without, x, y);
        if (a == b) continue;
        ++darker;
        EXPECT_LT(a.r + a.g + a.b, b.r + b.g + b.b);
        EXPECT_EQ(b, face) << x << "," << y;  // only box pixels change
      }
    for (int i = 18; i < 46; ++i)
      for (auto [x, y] : {std::pair{i, 16}, {i, 47}, {16, i}, {47, i}})
        rim += rgb(with, x, y) != face;
    EXPECT_EQ(rim, 4 * 28) << lite;
    EXPECT_LE(darker, 4 * 32) << lite;
    tree.root()->remove_child(t);
  }
}

// The outline shaders read the neighbours' depths through the sampler, which clamps to the
// picture's edge: pixel for pixel the picture that fetching each neighbour at coordinates clamped
// to the picture gives, with boxes across the picture's edges and at several depths, under an
// orthographic and a perspective camera.
TEST(Outline, SamplerClampingGivesTheClampedFetchesPicture) {
  REQUIRE_GL();
  auto& gl = render::testing::GlEnv::get();
  const std::string sampled = "#define OUTLINE_RAW(dx, dy) textureLodOffset(DEPTH_TEXTURE, at, 0.0, ivec2(dx, dy)).r";
  const std::string fetched =
      "#define OUTLINE_RAW(dx, dy) texelFetch(DEPTH_TEXTURE, clamp(ivec2(gl_FragCoord.xy) + ivec2(dx, dy), "
      "ivec2(0), textureSize(DEPTH_TEXTURE, 0) - 1), 0).r";
  for (bool lite : {false, true})
    for (auto proj : {render::Projection::Orthographic, render::Projection::Perspective}) {
      SceneTree tree;
      render::RenderTarget* t = nullptr;
      render::Camera3D* cam = add_stage(tree, {64, 48}, proj, t);
      struct Box {
        glm::vec3 size, at;
      } boxes[] = {{{6, 5, 2}, {-3.5f, 2.5f, 0}}, {{5, 4, 3}, {3, -2, -4}}, {{1, 1, 1}, {0.5f, 0.3f, 3}},
                   {{2, 9, 1}, {1.5f, 0, -1}}};
      for (const Box& b : boxes) {
        auto* m = t->add<render::MeshInstance3D>(render::Mesh::from_data(render::mesh_box(b.size)),
                                                 render::make_unshaded({0.8f, 0.6f, 0.2f, 1.0f}));
        m->set_position(b.at);
        m->set_rotation({0.3f, 0.5f, 0.0f});
      }
      auto mat = make_outline_material(lite);
      ASSERT_TRUE(mat) << lite;
      std::string code = mat->shader->code();
      const size_t at = code.find(sampled);
      ASSERT_NE(at, std::string::npos) << lite;
      auto reference = std::make_shared<render::Material>(*mat);
      reference->shader = render::Shader::from_code(code.replace(at, sampled.size(), fetched));
      auto* quad = cam->add<render::MeshInstance3D>(render::Mesh::from_data(render::mesh_quad({2, 2})), mat);
      quad->set_position({0, 0, -2});
      auto picture = [&](const render::MaterialRef& m) {
        quad->set_surface_override(0, m);
        gl.renderer->render_target(*t);
        return gl.renderer->read_back(*t);
      };
      const render::Image with = picture(mat), ref = picture(reference);
      ASSERT_EQ(gl.renderer->failed_shaders(), 0) << lite;
      quad->hide();
      gl.renderer->render_target(*t);
      const render::Image without = gl.renderer->read_back(*t);
      int darker = 0, differ = 0;
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
          darker += rgb(with, x, y) != rgb(without, x, y);
          differ += rgb(with, x, y) != rgb(ref, x, y);
        }
      EXPECT_GT(darker, 40) << lite << " " << int(proj);
      EXPECT_EQ(differ, 0) << lite << " " << int(proj);
      tree.root()->remove_child(t);
    }
}

// The world at the start point: outlines change only a part of the picture and never brighten it.
TEST(Outline, TheWorldPictureWithAndWithoutOutlines) {
  files::set_data_dir(std::filesystem::temp_directory_path() / "volmir_outline_test");
  REQUIRE_GL();
  auto& gl = render::testing::GlEnv::get();
  SceneTree tree;
  auto* vp = tree.root()->add<render::RenderTarget>("World3D", glm::ivec2(320, 180));
  StartValues sv;
  sv.hour = 12.0;
  auto* hub = vp->add<WorldHub>(sv);
  ASSERT_TRUE(hub->rig().outline_quad);
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      tree.step(1.0 / 60.0);
      gl.renderer->draw_frame(tree);
    }
  };
  // The hero lands from its start height and the camera settles on it first.
  for (int i = 0; i < 120; ++i) tree.step(1.0 / 60.0);
  hub->rig().outline_quad->show();
  frames(3);
  EXPECT_EQ(gl.renderer->failed_shaders(), 0);
  const render::Image with = vp->read_picture();
  hub->rig().outline_quad->hide();
  frames(1);
  const render::Image without = vp->read_picture();
  if (const char* dir = std::getenv("VOLMIR_SHOT_DIR")) {
    with.save_png(std::string(dir) + "/outline_on.png");
    without.save_png(std::string(dir) + "/outline_off.png");
  }
  // Tone mapping, glow and the pixel palette move many colours by a step or two: only clear
  // changes count.
  int darker = 0, brighter = 0;
  for (int y = 0; y < with.height; ++y)
    for (int x = 0; x < with.width; ++x) {
      const glm::vec3 a = rgb(with, x, y), b = rgb(without, x, y);
      const float d = (a.r + a.g + a.b) - (b.r + b.g + b.b);
      darker += d < -30.0f;
      brighter += d > 30.0f;
    }
  const double share = double(darker) / (with.width * with.height);
  EXPECT_GT(share, 0.01);
  EXPECT_LT(share, 0.3);
  EXPECT_LT(brighter, darker / 50 + 1);
  tree.root()->remove_child(vp);
}

}  // namespace
}  // namespace vo::world
