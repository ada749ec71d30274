// Render nodes on a real off-screen context: multi-instance visible counts, a target rendered on
// request and read back (transparent, own world), labels on their own layer, particles; and the
// null renderer, where the same nodes run without any graphics.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "gl_env.h"
#include "platform/render/canvas.h"
#include "platform/render/nodes.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "platform/render/text.h"

namespace vo::render {
namespace {

using testing::GlEnv;

// A camera of `t`'s own world at (0, 0, 10) looking down -z, `view` units high.
Camera3D* add_camera(RenderTarget* t, const char* name, float view) {
  auto* cam = t->add<Camera3D>(name);
  cam->size = view;
  cam->near = 0.1f;
  cam->far = 50.0f;
  cam->set_position({0, 0, 10});
  cam->make_current(t);
  return cam;
}

// A target with its own world looking down -z at the origin, like the icon forge's.
struct Stage {
  SceneTree tree;
  RenderTarget* target;
  Camera3D* cam;
  explicit Stage(glm::ivec2 size = {128, 128}, float view = 12.0f) {
    target = tree.root()->add<RenderTarget>("Stage", size);
    target->own_world = true;
    target->transparent_bg = true;
    target->update = UpdateMode::Disabled;
    auto env = std::make_shared<Environment>();
    env->background = Background::ClearColor;
    env->clear_color = {0, 0, 0, 0};
    env->ambient_color = {1, 1, 1};
    target->environment = env;
    cam = add_camera(target, "Cam", view);
  }
};

int count_opaque(const Image& img) {
  int n = 0;
  for (size_t i = 3; i < img.rgba.size(); i += 4) n += img.rgba[i] > 128;
  return n;
}

TEST(RenderNodes, MultiMeshDrawsOnlyItsVisibleCount) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  Stage st({120, 40}, 4.0f);
  auto* mm = st.target->add<MultiMeshInstance3D>("Row");
  mm->mesh = Mesh::from_data(mesh_box({0.8f, 0.8f, 0.8f}));
  mm->material_override = make_unshaded({1, 1, 1, 1});
  mm->use_colors = true;
  mm->set_instance_count(10);
  for (int i = 0; i < 10; ++i) {
    mm->set_instance_transform(i, glm::translate(glm::mat4(1), glm::vec3(-5.4f + i * 1.2f, 0, 0)));
    mm->set_instance_color(i, {1, 0.1f * i, 0, 1});
  }
  st.cam->size = 4.0f;  // 12 x 4 units across 120 x 40 pixels: 10 px per unit
  const struct {
    int visible, drawn;
  } rows[] = {{4, 4}, {-1, 10}, {0, 0}, {25, 10}};
  for (auto& row : rows) {
    mm->set_visible_count(row.visible);
    EXPECT_EQ(mm->drawn_count(), row.drawn);
    st.target->request_frame();
    r.draw_frame(st.tree);
    Image img = r.read_back(*st.target);
    ASSERT_FALSE(img.empty());
    int cubes = 0;
    for (int i = 0; i < 10; ++i) {
      const int x = int((-5.4f + i * 1.2f + 6.0f) * 10.0f);
      cubes += img.pixel(x, 20).a > 128;
    }
    EXPECT_EQ(cubes, row.drawn) << "visible count " << row.visible;
    EXPECT_EQ(r.stats().triangles, 12 * row.drawn);
  }
  // Grass-style density: a quarter of 1000 instances.
  mm->set_instance_count(1000);
  mm->set_visible_count(int(1000 * 0.25));
  EXPECT_EQ(mm->drawn_count(), 250);
}

TEST(RenderNodes, TargetRendersOnceOnRequestAndReadsBack) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  Stage st;
  st.target->msaa = 8;  // more than llvmpipe offers: clamped, never an error
  st.target->environment->ambient_color = {0.2f, 0.2f, 0.2f};
  auto* box = st.target->add<MeshInstance3D>(Mesh::from_data(mesh_box({4, 4, 4})), make_lit({0.9f, 0.7f, 0.6f, 1}));
  box->set_rotation({0.4f, 0.6f, 0});
  auto* key = st.target->add<DirectionalLight3D>("Key");
  key->look_at({-1, -1, -1});
  auto* rim = st.target->add<PointLight3D>("Rim");
  rim->set_position({3, 3, 4});
  rim->range = 8;
  rim->energy = 3;
  rim->color = {0.2f, 0.4f, 1.0f};

  r.draw_frame(st.tree);
  EXPECT_EQ(st.target->frames_rendered(), 0u);  // disabled: nothing drawn
  EXPECT_TRUE(r.read_back(*st.target).empty());
  int signals = 0;
  st.target->frame_rendered.connect([&] { ++signals; });
  st.target->request_frame();
  r.draw_frame(st.tree);
  r.draw_frame(st.tree);
  EXPECT_EQ(st.target->frames_rendered(), 1u);
  EXPECT_EQ(signals, 1);
  Image img = st.target->read_picture();
  ASSERT_EQ(img.width, 128);
  img.save_png(testing::out_path("render_readback.png"));
  EXPECT_EQ(img.pixel(2, 2).a, 0);  // transparent background survives
  const glm::u8vec4 c = img.pixel(64, 64);
  EXPECT_EQ(c.a, 255);
  EXPECT_GT(c.r, c.b);
  const int opaque = count_opaque(img);
  EXPECT_GT(opaque, 1500);
  EXPECT_LT(opaque, 128 * 128 / 2);
  // The rim light tints the faces it reaches: some pixel is bluer than the box's own colour.
  bool tinted = false;
  for (int y = 0; y < 128 && !tinted; ++y)
    for (int x = 0; x < 128 && !tinted; ++x) {
      auto p = img.pixel(x, y);
      tinted = p.a == 255 && p.b > p.g;
    }
  EXPECT_TRUE(tinted);

  // A resize rebuilds the target.
  st.target->set_size({64, 32});
  r.render_target(*st.target);
  EXPECT_EQ(r.read_back(*st.target).width, 64);
}

TEST(RenderNodes, LabelsOnTheirLayerAndParticles) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  constexpr uint32_t kLabelLayer = 2;
  Label3D::defaults().layers = kLabelLayer;
  Stage world({160, 90}, 9.0f);
  auto* label = world.target->add<Label3D>("Name", "Ação!");
  Label3D::defaults().layers = 1;
  label->set_font_size(32);
  label->set_outline_size(6);
  label->set_modulate({1, 1, 0, 1});
  label->set_outline_modulate({0, 0, 0, 1});
  label->pixel_size = 0.01f;
  label->fixed_size = true;
  EXPECT_EQ(label->layers, kLabelLayer);

  struct Case {
    uint32_t mask;
    bool sees_label;
  } cases[] = {{kAllLayers & ~kLabelLayer, false}, {kLabelLayer, true}};
  for (auto& c : cases) {
    world.cam->cull_mask = c.mask;
    r.render_target(*world.target);
    Image img = r.read_back(*world.target);
    const int opaque = count_opaque(img);
    if (c.sees_label) {
      img.save_png(testing::out_path("render_label.png"));
      EXPECT_GT(opaque, 200);
      // Yellow text inside a black outline.
      int yellow = 0, black = 0;
      for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
          auto p = img.pixel(x, y);
          if (p.a < 250) continue;
          yellow += p.r > 200 && p.g > 200 && p.b < 60;
          black += p.r < 30 && p.g < 30 && p.b < 30;
        }
      EXPECT_GT(yellow, 50);
      EXPECT_GT(black, 50);
    } else {
      EXPECT_EQ(opaque, 0);
    }
  }
  // Fixed size: zooming the camera out keeps the label's size on screen.
  world.cam->cull_mask = kAllLayers;
  world.cam->size = 18.0f;
  r.render_target(*world.target);
  const int zoomed = count_opaque(r.read_back(*world.target));
  world.cam->size = 9.0f;
  r.render_target(*world.target);
  const int normal = count_opaque(r.read_back(*world.target));
  EXPECT_NEAR(double(zoomed), double(normal), normal * 0.15);

  // A one-shot burst of cubes: drawn while alive, then finished.
  label->hide();
  auto* burst = world.target->add<Particles3D>("Burst", ParticleShape::Cube);
  burst->amount = 12;
  burst->lifetime = 0.5f;
  burst->one_shot = true;
  burst->explosiveness = 1.0f;
  burst->size = 0.6f;
  burst->velocity_min = burst->velocity_max = 4.0f;
  burst->spread_deg = 180.0f;
  burst->gravity = {0, 0, 0};
  burst->color_ramp = {{0.0f, {1, 0, 0, 1}}, {1.0f, {1, 0, 0, 0}}};
  int finished = 0;
  burst->finished.connect([&] { ++finished; });
  burst->advance(0.1f);
  EXPECT_EQ(burst->alive_count(), 12);
  r.render_target(*world.target);
  EXPECT_GT(count_opaque(r.read_back(*world.target)), 20);
  EXPECT_EQ(r.stats().draw_calls, 2 + 0);  // one instanced draw and the finishing pass
  for (int i = 0; i < 6; ++i) burst->advance(0.1f);
  EXPECT_EQ(burst->alive_count(), 0);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(burst->emitting());
}

TEST(RenderNodes, OneCurrentCameraPerTree) {
  SceneTree tree;
  auto* a = tree.root()->add<Camera3D>("A");
  auto* b = tree.root()->add<Camera3D>("B");
  a->make_current();
  b->make_current();
  EXPECT_FALSE(a->current);
  EXPECT_TRUE(b->current);
  auto* t = tree.root()->add<RenderTarget>("T");
  a->make_current(t);  // a target's own camera leaves the tree's mark alone
  EXPECT_EQ(t->camera(), a);
  EXPECT_FALSE(a->current);
  EXPECT_TRUE(b->current);
}

TEST(RenderNull, NodesRunWithoutGraphics) {
  WindowOptions o;
  o.mode = GraphicsMode::Null;
  auto win = Window::open(o);
  ASSERT_TRUE(win->is_null());
  {
    Renderer null(win.get());
    EXPECT_TRUE(null.is_null());
    EXPECT_EQ(Renderer::current(), &null);
    Stage st;
    st.target->request_frame();
    auto* label = st.target->add<Label3D>("L", "Olá");
    auto* sparks = st.target->add<Particles3D>("Sparks");
    sparks->amount = 5;
    sparks->lifetime = 1.0f;
    st.tree.step(0.25);  // process runs the particles
    EXPECT_GT(sparks->alive_count(), 0);
    null.draw_frame(st.tree);
    EXPECT_EQ(st.target->frames_rendered(), 1u);  // waits on frames still finish
    EXPECT_TRUE(st.target->read_picture().empty());
    EXPECT_FALSE(null.save_window_png(testing::out_path("null.png")));
    label->refresh();
    EXPECT_GT(label->picture_size().x, 0);  // pictures are CPU work and still made
  }
  // The renderer made before it is current again.
  EXPECT_EQ(Renderer::current(), GlEnv::get().renderer.get());
}


// Every switch of the standard material, alone, instanced and through a custom shader, compiles.
TEST(RenderShaders, EveryMaterialVariantCompiles) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  Stage st({32, 32}, 4.0f);
  auto custom = Shader::from_code(R"(
uniform float wave;
uniform vec3 tint;
uniform sampler2D atlas;
#ifdef VO_VERTEX
void vertex(inout Vertex v) { v.position.y += sin(VO_TIME + v.position.x) * wave; }
#endif
#ifdef VO_FRAGMENT
void fragment(inout Surface s) { s.albedo *= tint * texture(atlas, s.uv).rgb; s.ao = s.color.r; }
#endif
)", "variants");
  EXPECT_TRUE(custom->has_vertex());
  EXPECT_TRUE(custom->has_fragment());
  auto tex = Texture::from_image(Image(2, 2, {255, 255, 255, 255}));
  std::vector<MaterialRef> mats;
  // Each switch alone, and all together (llvmpipe compiles slowly: not every combination).
  for (int bits : {0, 1, 2, 4 | 2, 8, 16, 32, 64, 62, 127}) {
    auto m = std::make_shared<Material>();
    m->unshaded = bits & 1;
    m->vertex_color = bits & 2;
    m->vertex_color_srgb = bits & 4;
    m->texture = (bits & 8) ? tex : nullptr;
    m->blend = (bits & 16) ? Blend::Additive : Blend::Opaque;
    m->billboard = bits & 32;
    m->alpha_scissor = bits & 64;
    mats.push_back(m);
  }
  auto c = make_shader_material(custom);
  c->set_param("wave", 0.2f);
  c->set_param("tint", glm::vec3(1, 0.5f, 0.5f));
  c->set_param("atlas", tex);
  mats.push_back(c);
  auto screen = make_shader_material(Shader::from_code(
      "#ifdef VO_FRAGMENT\nvoid fragment(inout Surface s) { s.albedo = texture(SCREEN_TEXTURE, s.screen_uv).rgb"
      " * texture(DEPTH_TEXTURE, s.screen_uv).r; }\n#endif\n", "screen"));
  screen->reads_screen = true;
  mats.push_back(screen);
  auto mesh = Mesh::from_data(mesh_box({1, 1, 1}));
  for (auto& m : mats) {
    st.target->add<MeshInstance3D>(mesh, m);
    auto* mm = st.target->add<MultiMeshInstance3D>();
    mm->mesh = mesh;
    mm->material_override = m;
    mm->use_colors = true;
    mm->set_instance_count(2);
  }
  auto* sun = st.target->add<DirectionalLight3D>();
  sun->shadow_enabled = true;
  st.target->add<PointLight3D>()->range = 3.0f;
  r.render_target(*st.target);
  EXPECT_EQ(r.failed_shaders(), 0);
  EXPECT_EQ(r.stats().draw_calls, int(mats.size()) * 2 + 1);
}

// A glossy material, and a matte one whose fragment code sets a low roughness, shine where the
// sun reflects toward the camera; a matte one does not.
TEST(RenderShaders, SpecularWhereTheSurfaceIsGlossy) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  Stage st({48, 16}, 4.0f);
  st.target->environment->ambient_color = {0, 0, 0};
  st.target->add<DirectionalLight3D>();  // travels along -z, from the camera onto the quads
  auto glossy = make_lit({0.5f, 0.5f, 0.5f, 1});
  glossy->roughness = 0.2f;
  auto by_shader = make_shader_material(Shader::from_code(
      "#ifdef VO_FRAGMENT\nvoid fragment(inout Surface s) { s.roughness = 0.2; }\n#endif\n", "glossy_by_code"));
  by_shader->albedo = {0.5f, 0.5f, 0.5f, 1};
  const struct {
    const char* what;
    MaterialRef mat;
    bool shines;
  } cases[] = {{"matte", make_lit({0.5f, 0.5f, 0.5f, 1}), false},
               {"glossy", glossy, true},
               {"roughness set by the shader", by_shader, true}};
  for (int i = 0; i < 3; ++i)
    st.target->add<MeshInstance3D>(Mesh::from_data(mesh_quad({2, 2})), cases[i].mat)->set_position(
        {float(i - 1) * 4.0f, 0, 0});  // centred on the pixels (8 + 16 i, 8)
  r.render_target(*st.target);
  const Image img = r.read_back(*st.target);
  const int matte = img.pixel(8, 8).r;
  for (int i = 0; i < 3; ++i) {
    const int v = img.pixel(8 + 16 * i, 8).r;
    EXPECT_GT(v, 100) << cases[i].what;
    EXPECT_EQ(v > matte + 30, cases[i].shines) << cases[i].what << ": " << v << " against " << matte;
  }
}

// Objects outside the camera's view are skipped; hidden branches and other layers too.
// A small quad in front of the camera whose shader places it over the whole picture (the
// outline pass), reading the picture drawn so far.
TEST(RenderNodes, ScreenPassOnAQuadCoversThePicture) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  Stage st({48, 32}, 10.0f);
  st.target->add<MeshInstance3D>(Mesh::from_data(mesh_box({2, 2, 2})), make_unshaded({0, 1, 0, 1}));
  auto pass = make_shader_material(Shader::from_code(R"(
#ifdef VO_VERTEX
void vertex(inout Vertex v) { v.clip = vec4(v.position.xy, 1.0, 1.0); }
#endif
#ifdef VO_FRAGMENT
void fragment(inout Surface s) {
  vec3 under = texture(SCREEN_TEXTURE, s.screen_uv).rgb;
  s.albedo = under.g > 0.5 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 0.0, 1.0);
}
#endif
)", "screen_pass"));
  pass->unshaded = true;
  pass->reads_screen = true;
  pass->render_priority = -100;
  pass->no_depth_test = true;
  pass->fog = false;
  auto* quad = st.cam->add<MeshInstance3D>(Mesh::from_data(mesh_quad({2, 2})), pass);
  quad->set_position({0, 0, -2});
  r.render_target(*st.target);
  Image img = r.read_back(*st.target);
  EXPECT_EQ(img.pixel(24, 16), glm::u8vec4(255, 0, 0, 255));  // over the green box
  EXPECT_EQ(img.pixel(1, 1), glm::u8vec4(0, 0, 255, 255));    // the corners too
  EXPECT_EQ(img.pixel(46, 30), glm::u8vec4(0, 0, 255, 255));
}

// A screen pass that reads the depth alone and multiplies the picture by its shade draws the same
// picture as one that reads a copy of the colour and writes the shaded colour: depth edges
// darkened, and the blended item drawn after it still hidden behind the nearer box.
TEST(RenderNodes, DepthReadingScreenPassMatchesTheCopyReadingOne) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  Stage st({96, 64}, 10.0f);
  st.target->transparent_bg = false;
  st.target->environment->clear_color = {0.3f, 0.4f, 0.5f, 1.0f};
  st.target->environment->ambient_color = {0.3f, 0.3f, 0.3f};
  auto* sun = st.target->add<DirectionalLight3D>("Sun");
  sun->look_at(glm::vec3(-1, -2, -1.5f));
  st.target->add<MeshInstance3D>(Mesh::from_data(mesh_box({3, 3, 3})), make_lit({0.8f, 0.5f, 0.3f, 1}))
      ->set_position({-1.5f, 0, 0});
  st.target->add<MeshInstance3D>(Mesh::from_data(mesh_box({2, 2, 2})), make_lit({0.3f, 0.7f, 0.4f, 1}))
      ->set_position({1.5f, 0.5f, 2});
  auto* glass = st.target->add<MeshInstance3D>(Mesh::from_data(mesh_quad({4, 4})),
                                               make_unshaded({0.9f, 0.9f, 1.0f, 0.5f}, Blend::Alpha));
  glass->set_position({1.5f, 0.5f, 0.5f});  // behind the small box, in front of the large one
  const std::string edge = R"(
#ifdef VO_VERTEX
void vertex(inout Vertex v) { v.clip = vec4(v.position.xy, 1.0, 1.0); }
#endif
#ifdef VO_FRAGMENT
float shade_at(ivec2 p) {
  ivec2 size = textureSize(DEPTH_TEXTURE, 0);
  float c = texelFetch(DEPTH_TEXTURE, p, 0).r;
  float n = max(max(texelFetch(DEPTH_TEXTURE, clamp(p + ivec2(1, 0), ivec2(0), size - 1), 0).r,
                    texelFetch(DEPTH_TEXTURE, clamp(p - ivec2(1, 0), ivec2(0), size - 1), 0).r),
                max(texelFetch(DEPTH_TEXTURE, clamp(p + ivec2(0, 1), ivec2(0), size - 1), 0).r,
                    texelFetch(DEPTH_TEXTURE, clamp(p - ivec2(0, 1), ivec2(0), size - 1), 0).r));
  return n - c > 0.002 ? 0.37 : 1.0;
}
void fragment(inout Surface s) {
  ivec2 p = ivec2(gl_FragCoord.xy);
#ifdef VO_READS_SCREEN
  vec4 under = texelFetch(SCREEN_TEXTURE, p, 0);
  s.albedo = under.rgb * shade_at(p);
  s.alpha = under.a;
#else
  s.albedo = vec3(shade_at(p));
#endif
}
#endif
)";
  auto pass = [&](bool copy) {
    auto m = make_shader_material(Shader::from_code(edge, copy ? "edge_copy" : "edge_in_place"));
    m->unshaded = true;
    m->fog = false;
    m->no_depth_test = true;
    m->depth_write = false;
    m->render_priority = -100;
    if (copy) {
      m->reads_screen = true;
    } else {
      m->reads_depth = true;
      m->blend = Blend::Multiply;
    }
    return m;
  };
  auto* quad = st.cam->add<MeshInstance3D>(Mesh::from_data(mesh_quad({2, 2})), pass(true));
  quad->set_position({0, 0, -2});
  for (int msaa : {0, 4}) {
    st.target->msaa = msaa;
    quad->hide();
    r.render_target(*st.target);
    const Image plain = r.read_back(*st.target);
    quad->show();
    quad->set_surface_override(0, pass(true));
    r.render_target(*st.target);
    const Image copied = r.read_back(*st.target);
    quad->set_surface_override(0, pass(false));
    r.render_target(*st.target);
    const Image in_place = r.read_back(*st.target);
    EXPECT_EQ(r.failed_shaders(), 0);
    int darker = 0, differ = 0;
    for (int y = 0; y < plain.height; ++y)
      for (int x = 0; x < plain.width; ++x) {
        const glm::ivec4 a(copied.pixel(x, y)), b(in_place.pixel(x, y)), c(plain.pixel(x, y));
        darker += a.r + a.g + a.b + 30 < c.r + c.g + c.b;
        const glm::ivec4 d = glm::abs(a - b);
        // Multisampled, the copy shades the resolved colour and the pass each sample: the last bit
        // may round the other way.
        differ += std::max({d.x, d.y, d.z, d.w}) > (msaa ? 1 : 0);
      }
    EXPECT_GT(darker, 40) << msaa;
    EXPECT_EQ(differ, 0) << msaa;
    // Amid the small box's face, in front of the glass, the box alone shows as without the pass.
    const glm::ivec2 px = glm::ivec2(st.cam->world_to_pixel({1.5f, 0.5f, 3.0f}, st.target->size()));
    EXPECT_EQ(in_place.pixel(px.x, px.y), plain.pixel(px.x, px.y)) << msaa;
  }
  EXPECT_EQ(r.gl_errors(), 0);
}

// Each draw takes the nearest point lights up to the limit; lights fade out with the distance to
// the camera.
TEST(RenderNodes, PointLightsNearestFirstAndFaded) {
  const struct {
    float dist, fade;
  } fades[] = {{0, 1}, {95, 1}, {107.5f, 0.5f}, {120, 0}, {300, 0}};
  for (auto& f : fades) {
    PointLight3D l;
    l.distance_fade = true;
    l.fade_begin = 95;
    l.fade_length = 25;
    EXPECT_NEAR(l.fade_factor({f.dist, 0, 0}), f.fade, 1e-5f) << f.dist;
  }
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  Stage st({32, 32}, 4.0f);
  st.target->environment->ambient_color = {0, 0, 0};
  st.target->add<MeshInstance3D>(Mesh::from_data(mesh_box({2, 2, 2})), make_lit({1, 1, 1, 1}));
  const struct {
    glm::vec3 color, pos;
  } lights[] = {{{1, 0, 0}, {0, 0, 2.5f}}, {{0, 1, 0}, {0, 0, 3.0f}}, {{0, 0, 1}, {0, 0, 3.5f}}};
  for (auto& l : lights) {
    auto* p = st.target->add<PointLight3D>();
    p->color = l.color;
    p->set_position(l.pos);
    p->range = 6;
  }
  const struct {
    int limit;
    bool r, g, b;
  } rows[] = {{1, true, false, false}, {2, true, true, false}, {8, true, true, true}};
  for (auto& row : rows) {
    r.max_point_lights_per_draw = row.limit;
    r.render_target(*st.target);
    const glm::u8vec4 c = r.read_back(*st.target).pixel(16, 16);
    EXPECT_EQ(c.r > 20, row.r) << row.limit;
    EXPECT_EQ(c.g > 20, row.g) << row.limit;
    EXPECT_EQ(c.b > 20, row.b) << row.limit;
  }
  r.max_point_lights_per_draw = 8;
}

TEST(RenderNodes, CullsWhatTheCameraCannotSee) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  Stage st({64, 64}, 10.0f);
  auto mesh = Mesh::from_data(mesh_box({1, 1, 1}));
  auto mat = make_unshaded({1, 1, 1, 1});
  st.target->add<MeshInstance3D>(mesh, mat)->set_position({0, 0, 0});
  st.target->add<MeshInstance3D>(mesh, mat)->set_position({100, 0, 0});  // far right
  st.target->add<MeshInstance3D>(mesh, mat)->set_position({0, 0, 30});   // behind the camera
  auto* hidden = st.target->add<Node3D>("Hidden");
  hidden->add<MeshInstance3D>(mesh, mat);
  hidden->hide();
  st.target->add<MeshInstance3D>(mesh, mat)->layers = 4;
  // A mesh whose indices point past its vertices is refused, not drawn out of bounds.
  MeshData bad = mesh_box({1, 1, 1});
  bad.indices = {0, 1, 2, 0, 2, 9999};
  auto bad_mesh = Mesh::from_data(bad);
  st.target->add<MeshInstance3D>(bad_mesh, mat);
  st.cam->cull_mask = 1 | 2;
  r.render_target(*st.target);
  EXPECT_EQ(r.stats().draw_calls, 1 + 1);  // the visible cube and the finishing pass
  EXPECT_EQ(r.stats().triangles, 12);
  // Mended, it draws.
  bad_mesh->surface(0).data.indices.back() = 3;
  bad_mesh->changed();
  r.render_target(*st.target);
  EXPECT_EQ(r.stats().draw_calls, 2 + 1);
  EXPECT_EQ(r.stats().triangles, 12 + 2);
}


// A transparent target laid over another picture blends as premultiplied colour: a half
// transparent red over white gives pink, not a darkened red.
TEST(RenderNodes, TransparentTargetOverAnotherPicture) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  Stage st({32, 32}, 4.0f);
  st.target->update = UpdateMode::Always;
  auto* quad = st.target->add<MeshInstance3D>(Mesh::from_data(mesh_quad({10, 10})),
                                              make_unshaded({1, 0, 0, 0.5f}, Blend::Alpha));
  quad->material_override->fog = false;
  auto* under = st.tree.root()->add<ScreenPicture>("Under");
  under->texture = Texture::from_image(Image(4, 4, {255, 255, 255, 255}));
  auto* over = st.tree.root()->add<ScreenPicture>("Over");
  over->source = Ref<RenderTarget>(st.target);
  r.draw_frame(st.tree);
  glm::u8vec4 c = r.read_window().pixel(320, 180);
  EXPECT_NEAR(int(c.r), 255, 3);
  EXPECT_NEAR(int(c.g), 128, 4);
  EXPECT_NEAR(int(c.b), 128, 4);
  // Fading the picture out leaves what is under it.
  over->modulate.a = 0.0f;
  r.draw_frame(st.tree);
  c = r.read_window().pixel(320, 180);
  EXPECT_EQ(c, glm::u8vec4(255, 255, 255, 255));
  // Nothing in view: a fully transparent picture, the window shows what is under it; the quad
  // back in view draws again.
  over->modulate.a = 1.0f;
  quad->hide();
  r.draw_frame(st.tree);
  EXPECT_EQ(r.read_window().pixel(320, 180), glm::u8vec4(255, 255, 255, 255));
  EXPECT_EQ(st.target->last_drawn.objects, 0);
  const Image empty = r.read_back(*st.target);
  ASSERT_FALSE(empty.empty());
  EXPECT_TRUE(std::all_of(empty.rgba.begin(), empty.rgba.end(), [](uint8_t v) { return v == 0; }));
  quad->show();
  r.draw_frame(st.tree);
  c = r.read_window().pixel(320, 180);
  EXPECT_NEAR(int(c.g), 128, 4);
  EXPECT_EQ(st.target->last_drawn.objects, 1);
}

// Each target's scene is drawn before the finishes run, except a target whose picture something
// else holds: a later target whose material samples it shows the picture of this frame, frame
// after frame, as the source's colour changes.
TEST(RenderNodes, TargetSampledByALaterTargetShowsThisFramesPicture) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  Stage st({32, 32}, 4.0f);
  st.target->update = UpdateMode::Always;
  auto colour = make_unshaded({1, 0, 0, 1});
  colour->fog = false;
  st.target->add<MeshInstance3D>(Mesh::from_data(mesh_quad({10, 10})), colour);
  auto* reader = st.tree.root()->add<RenderTarget>("Reader", glm::ivec2(32, 32));
  reader->own_world = true;
  reader->environment = st.target->environment;
  add_camera(reader, "ReaderCam", 4.0f);
  auto shown = make_unshaded({1, 1, 1, 1});
  shown->fog = false;
  shown->texture = st.target->texture();
  reader->add<MeshInstance3D>(Mesh::from_data(mesh_quad({10, 10})), shown);
  const glm::vec4 colours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
  for (const glm::vec4& c : colours) {
    colour->albedo = c;
    r.draw_frame(st.tree);
    const glm::u8vec4 want(glm::round(c * 255.0f));
    EXPECT_EQ(r.read_back(*st.target).pixel(16, 16), want);
    EXPECT_EQ(r.read_back(*reader).pixel(16, 16), want);
  }
  EXPECT_EQ(r.gl_errors(), 0);
}

// A picture shader that reads each source pixel alone gives the same window when it runs once per
// source pixel and is stretched, for an opaque picture and one blended over another.
TEST(RenderNodes, PictureShaderPerSourcePixelStretchesTheSameWindow) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  Stage st({80, 45}, 9.0f);
  st.target->update = UpdateMode::Always;
  st.target->add<MeshInstance3D>(Mesh::from_data(mesh_quad({6, 4})), make_unshaded({0.9f, 0.5f, 0.2f, 0.7f}));
  Image pattern(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pattern.set_pixel(x, y, {uint8_t(30 * x), 90, uint8_t(25 * y), 255});
  auto* under = st.tree.root()->add<ScreenPicture>("Under");
  under->texture = Texture::from_image(std::move(pattern));
  auto* view = st.tree.root()->add<ScreenPicture>("View");
  view->source = Ref<RenderTarget>(st.target);
  view->shader = Shader::from_code(
      "void post(inout vec4 color, vec2 uv) {\n"
      "  vec2 px = floor(uv * SCREEN_SIZE);\n"
      "  color.rgb = floor(color.rgb * 6.0 + fract((px.x + px.y) * 0.5)) / 6.0;\n"
      "}",
      "test_per_pixel");
  for (bool blend : {false, true}) {
    view->blend = blend;
    view->per_source_pixel = false;
    r.draw_frame(st.tree);
    const Image whole = r.read_window();
    view->per_source_pixel = true;
    r.draw_frame(st.tree);
    EXPECT_TRUE(whole.rgba == r.read_window().rgba) << "blend " << blend;
  }
  EXPECT_EQ(r.gl_errors(), 0);
}

// Nothing of an earlier frame shows through the window's pictures: the window is cleared under a
// blended picture and a picture drawn in parts, and left uncleared under an opaque whole one
// (a texture's or a staged target picture's stretch), which writes every pixel.
TEST(RenderNodes, EarlierFramesNeverShowThroughTheWindowPictures) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  Stage st({80, 45}, 9.0f);
  st.target->update = UpdateMode::Always;
  st.target->add<MeshInstance3D>(Mesh::from_data(mesh_quad({6, 4})), make_unshaded({0.9f, 0.5f, 0.2f, 0.7f}));
  auto* red = st.tree.root()->add<ScreenPicture>("Red");
  red->texture = Texture::from_image(Image(4, 4, {255, 0, 0, 255}));
  red->blend = false;
  auto* half = st.tree.root()->add<ScreenPicture>("Half");
  half->texture = Texture::from_image(Image(4, 4, {20, 200, 60, 128}));
  auto* view = st.tree.root()->add<ScreenPicture>("View");
  view->source = Ref<RenderTarget>(st.target);
  view->shader = Shader::load("shaders/pix_post");
  const struct {
    const char* what;
    ScreenPicture* pic;
    bool blend;
    bool staged;
  } cases[] = {
      {"blended texture", half, true, false},
      {"opaque texture", half, false, false},
      {"blended target picture", view, true, false},
      {"blended staged target picture", view, true, true},
      {"opaque staged target picture", view, false, true},
  };
  for (const auto& c : cases) {
    half->visible = view->visible = false;
    c.pic->visible = true;
    c.pic->blend = c.blend;
    view->per_source_pixel = c.staged;
    red->visible = false;
    r.draw_frame(st.tree);
    r.draw_frame(st.tree);
    const Image alone = r.read_window();
    red->visible = true;
    r.draw_frame(st.tree);
    red->visible = false;
    r.draw_frame(st.tree);
    EXPECT_TRUE(r.read_window().rgba == alone.rgba) << c.what;
  }
  EXPECT_EQ(r.gl_errors(), 0);
}

// A staged picture shader run inside its source's finish, on the value the 8-bit picture stores,
// gives the window pixel for pixel what its own pass over the finished picture gives (and what
// the shader run at the window's size gives), over a picture of many tone-mapped colours, for
// the game's pixel look, opaque and blended; one draw fewer. A shader that reads the source
// picture itself keeps its own pass.
TEST(RenderNodes, FinishRunsTheStagedPictureShaderOnTheStoredValues) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  Stage st({160, 90}, 9.0f);
  st.target->update = UpdateMode::Always;
  st.target->transparent_bg = false;
  auto env = std::make_shared<Environment>(*st.target->environment);
  env->clear_color = {0.2f, 0.3f, 0.4f, 1};
  env->tonemap = Tonemap::Filmic;
  env->exposure = 1.05f;
  env->adjust_enabled = true;
  env->saturation = 1.1f;
  st.target->environment = env;
  Image noise(160, 90);
  uint32_t seed = 12345;
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 160; ++x) {
      uint8_t c[3];
      for (uint8_t& v : c) {
        seed = seed * 1664525u + 1013904223u;
        v = uint8_t(seed >> 24);
      }
      noise.set_pixel(x, y, {c[0], c[1], c[2], 255});
    }
  auto mat = make_unshaded({1.6f, 1.6f, 1.6f, 1});
  mat->texture = Texture::from_image(std::move(noise));
  mat->texture->filter = Filter::Nearest;
  st.target->add<MeshInstance3D>(Mesh::from_data(mesh_quad({16, 9})), mat);
  auto* under = st.tree.root()->add<ScreenPicture>("Under");
  under->texture = Texture::from_image(Image(4, 4, {40, 160, 90, 255}));
  auto* view = st.tree.root()->add<ScreenPicture>("View");
  view->source = Ref<RenderTarget>(st.target);
  struct Case {
    const char* what;
    ShaderRef shader;
    bool blend;
    bool merged;
  } cases[] = {
      {"pixel look", Shader::load("shaders/pix_post"), false, true},
      {"pixel look blended", Shader::load("shaders/pix_post"), true, true},
      {"reads the source", Shader::from_code("void post(inout vec4 color, vec2 uv) {\n"
                                             "  color.rgb = floor(texture(SCREEN_TEXTURE, uv).bgr * 9.0) / 9.0;\n"
                                             "}",
                                             "test_reads_source"),
       false, false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.shader->has_post()) << c.what;
    view->shader = c.shader;
    view->blend = c.blend;
    view->per_source_pixel = false;
    r.draw_frame(st.tree);
    const Image whole = r.read_window();
    view->per_source_pixel = true;
    r.finish_pictures = false;
    r.draw_frame(st.tree);
    const Image own_pass = r.read_window(), finished = r.read_back(*st.target);
    const int draws = r.stats().draw_calls;
    r.finish_pictures = true;
    r.draw_frame(st.tree);
    const Image in_finish = r.read_window();
    EXPECT_EQ(r.stats().draw_calls, draws - (c.merged ? 1 : 0)) << c.what;
    EXPECT_TRUE(own_pass.rgba == whole.rgba) << c.what;
    EXPECT_TRUE(in_finish.rgba == own_pass.rgba) << c.what;
    EXPECT_TRUE(r.read_back(*st.target).rgba == finished.rgba) << c.what;  // the target's own picture
  }
  EXPECT_EQ(r.failed_shaders(), 0);
  EXPECT_EQ(r.gl_errors(), 0);
}

// Labels over a patterned picture, in steps that make them appear, move, overlap, grow and go.
struct LabelScene {
  Stage st;
  ScreenPicture* under;
  Label3D* a;
  Label3D* b;
  struct Step {
    const char* what;
    std::function<void()> change;
    bool in_parts;
  };
  std::vector<Step> steps;
  explicit LabelScene(glm::ivec2 size) : st(size, 9.0f) {
    st.target->update = UpdateMode::Always;
    Image pattern(8, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) pattern.set_pixel(x, y, {uint8_t(40 * x), uint8_t(30 * y), 200, 255});
    under = st.tree.root()->add<ScreenPicture>("Under");
    under->texture = Texture::from_image(std::move(pattern));
    auto* over = st.tree.root()->add<ScreenPicture>("Over");
    over->source = Ref<RenderTarget>(st.target);
    over->filter = Filter::Linear;
    a = label("Andarilho", {-3, 2, 0});
    b = label("Goblin NV 3", {3, -2, 0});
    steps = {
        {"two labels apart", [] {}, true},
        {"one moved", [this] { a->set_position({-2, 1, 0}); }, true},
        {"one hidden", [this] { b->hide(); }, true},
        {"overlapping", [this] {
           b->show();
           b->set_position({-1.5f, 1.2f, 0});
         },
         true},
        {"longer text", [this] { a->set_text("Andarilho · NV 12"); }, true},
        {"none in view", [this] {
           a->hide();
           b->hide();
         },
         false},
        {"back", [this] { a->show(); }, true},
    };
  }
  Label3D* label(const char* text, glm::vec3 at) {
    auto* l = st.target->add<Label3D>(text, text);
    l->set_font_size(24);
    l->set_outline_size(4);
    l->set_modulate({1, 0.9f, 0.2f, 0.8f});
    l->pixel_size = 0.01f;
    l->fixed_size = true;
    l->set_position(at);
    return l;
  }
};

// Labels over a transparent target are drawn, finished and shown in the parts of the picture
// they cover; the window and the target's picture come out as when every picture is drawn whole,
// as labels appear, move, overlap, grow and go, over a patterned picture that would show a part
// blended twice.
TEST(RenderNodes, LabelsDrawnInPartsShowAsWholePictures) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  LabelScene ls({320, 180});
  for (const LabelScene::Step& s : ls.steps) {
    s.change();
    r.draw_in_parts = true;
    r.draw_frame(ls.st.tree);
    EXPECT_EQ(r.stats().picture_parts > 0, s.in_parts) << s.what;
    const Image window = r.read_window(), picture = r.read_back(*ls.st.target);
    r.draw_in_parts = false;
    r.draw_frame(ls.st.tree);
    EXPECT_EQ(r.stats().picture_parts, 0) << s.what;
    EXPECT_TRUE(window.rgba == r.read_window().rgba) << s.what;
    EXPECT_TRUE(picture.rgba == r.read_back(*ls.st.target).rgba) << s.what;
    if (std::string(s.what) == "overlapping") window.save_png(testing::out_path("render_label_parts.png"));
  }
  r.draw_in_parts = true;
  EXPECT_EQ(r.gl_errors(), 0);
}

// A label target at the window's size has its finish run in the window by the picture that shows
// it: the window is the same pixel for pixel as when the finish draws the target's picture first,
// with one draw fewer a part, and the target's picture read back is the same too, also after
// frames in which nothing read it.
TEST(RenderNodes, LabelsFinishedInTheWindowShowTheSameWindow) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  LabelScene ls(GlEnv::get().window->size());
  for (const LabelScene::Step& s : ls.steps) {
    s.change();
    r.finish_in_window = false;
    r.draw_frame(ls.st.tree);
    const Image window = r.read_window(), picture = r.read_back(*ls.st.target);
    const int draws = r.stats().draw_calls, parts = r.stats().picture_parts;
    r.finish_in_window = true;
    r.draw_frame(ls.st.tree);
    EXPECT_EQ(r.stats().draw_calls, draws - parts) << s.what;
    EXPECT_TRUE(window.rgba == r.read_window().rgba) << s.what;
    if (s.in_parts) r.draw_frame(ls.st.tree);  // a frame more before the picture is read
    EXPECT_TRUE(picture.rgba == r.read_back(*ls.st.target).rgba) << s.what;
  }
  EXPECT_EQ(r.gl_errors(), 0);
}

// Labels over an opaque whole picture, drawn first with the opaque picture under them, give the
// window bit for bit, as the labels appear, move, overlap and go: over a texture's picture and
// over a target's picture through the pixel look stretched by a whole factor (the game's world),
// with the labels finished in the window and by their own finish.
TEST(RenderNodes, LabelsDrawnBeforeTheOpaquePictureUnderThemShowTheSameWindow) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  const glm::ivec2 ws = GlEnv::get().window->size();
  LabelScene ls(ws);
  ls.under->blend = false;
  auto* world_in_tree = ls.st.tree.root()->add<RenderTarget>("World", ws / 2);
  world_in_tree->own_world = true;
  auto env = std::make_shared<Environment>();
  env->background = Background::ClearColor;
  env->clear_color = {0.2f, 0.3f, 0.4f, 1};
  env->tonemap = Tonemap::Filmic;
  world_in_tree->environment = env;
  add_camera(world_in_tree, "WorldCam", 9.0f);
  Image noise(32, 18);
  uint32_t seed = 99;
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 32; ++x) {
      seed = seed * 1664525u + 1013904223u;
      noise.set_pixel(x, y, {uint8_t(seed >> 24), uint8_t(seed >> 16), uint8_t(seed >> 8), 255});
    }
  auto mat = make_unshaded({1.3f, 1.3f, 1.3f, 1});
  mat->texture = Texture::from_image(std::move(noise));
  mat->texture->filter = Filter::Nearest;
  world_in_tree->add<MeshInstance3D>(Mesh::from_data(mesh_quad({16, 9})), mat);
  auto* view = ls.st.tree.root()->add<ScreenPicture>("View");
  view->source = Ref<RenderTarget>(world_in_tree);
  view->blend = false;
  view->shader = Shader::load("shaders/pix_post");
  view->per_source_pixel = true;
  view->filter = Filter::Nearest;
  ls.st.tree.root()->move_child(view, 0);  // the first picture, under the labels
  r.settle_window_reads = false;  // with it the opaque picture goes first either way
  for (const bool staged_world : {false, true})
    for (const bool in_window : {true, false}) {
      view->visible = staged_world;
      ls.under->visible = !staged_world;
      r.finish_in_window = in_window;
      for (const LabelScene::Step& s : ls.steps) {
        s.change();
        const std::string what = std::string(s.what) + (staged_world ? ", world" : ", texture") +
                                 (in_window ? ", finished in the window" : "");
        r.premultiplied_first = false;
        r.draw_frame(ls.st.tree);
        EXPECT_FALSE(r.stats().opaque_picture_under) << what;
        const Image window = r.read_window();
        const int draws = r.stats().draw_calls;
        r.premultiplied_first = true;
        r.draw_frame(ls.st.tree);
        EXPECT_EQ(r.stats().opaque_picture_under, std::string(s.what) != "none in view") << what;
        EXPECT_EQ(r.stats().draw_calls, draws) << what;
        EXPECT_TRUE(window.rgba == r.read_window().rgba) << what;
      }
    }
  r.finish_in_window = true;
  r.settle_window_reads = true;
  EXPECT_EQ(r.failed_shaders(), 0);
  EXPECT_EQ(r.gl_errors(), 0);
}

// The window's pictures and its 2D layer read pictures drawn in the frame: the labels' target
// (finished in the window or by its own finish), the world's picture through the pixel look, and
// a small target whose texture the 2D layer draws. With those reads made before the window's
// clear by a draw of no pixels (and so the world's opaque picture drawn first, the labels over
// it), the window is the same bit for bit as without (the labels first, the world under them),
// as the labels appear, move, overlap and go.
TEST(RenderNodes, WindowReadsMadeBeforeItsClearShowTheSameWindow) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  const glm::ivec2 ws = GlEnv::get().window->size();
  LabelScene ls(ws);
  ls.under->visible = false;
  auto* world = ls.st.tree.root()->add<RenderTarget>("World", ws / 2);
  world->own_world = true;
  auto env = std::make_shared<Environment>();
  env->background = Background::ClearColor;
  env->clear_color = {0.2f, 0.3f, 0.4f, 1};
  env->tonemap = Tonemap::Filmic;
  world->environment = env;
  add_camera(world, "WorldCam", 9.0f);
  world->add<MeshInstance3D>(Mesh::from_data(mesh_quad({6, 4})), make_unshaded({0.9f, 0.5f, 0.2f, 1}));
  auto* view = ls.st.tree.root()->add<ScreenPicture>("View");
  view->source = Ref<RenderTarget>(world);
  view->blend = false;
  view->shader = Shader::load("shaders/pix_post");
  view->per_source_pixel = true;
  view->filter = Filter::Nearest;
  ls.st.tree.root()->move_child(view, 0);
  // A portrait the 2D layer shows: its texture held, so it is drawn and finished first.
  auto* portrait = ls.st.tree.root()->add<RenderTarget>("Portrait", glm::ivec2(32, 32));
  portrait->own_world = true;
  portrait->update = UpdateMode::Always;
  auto penv = std::make_shared<Environment>();
  penv->background = Background::ClearColor;
  penv->clear_color = {0.1f, 0.8f, 0.3f, 1};
  portrait->environment = penv;
  add_camera(portrait, "PortraitCam", 4.0f);
  const TextureRef held = portrait->texture();
  Canvas2D canvas;
  r.overlay = [&](glm::ivec2 size) {
    canvas.begin(size);
    canvas.image(held, {8, 8}, {64, 64});
    canvas.flush(&r);
  };
  for (const bool in_window : {true, false}) {
    r.finish_in_window = in_window;
    for (const LabelScene::Step& s : ls.steps) {
      s.change();
      const std::string what = std::string(s.what) + (in_window ? ", finished in the window" : "");
      r.settle_window_reads = false;
      r.draw_frame(ls.st.tree);
      EXPECT_EQ(r.stats().opaque_picture_under, std::string(s.what) != "none in view") << what;
      const Image window = r.read_window();
      r.settle_window_reads = true;
      r.draw_frame(ls.st.tree);
      EXPECT_FALSE(r.stats().opaque_picture_under) << what;
      const Image settled = r.read_window();
      EXPECT_TRUE(window.rgba == settled.rgba) << what;
      // The 2D layer's portrait, the world's picture and its quad are in the window.
      EXPECT_GT(settled.pixel(40, 40).g, 150) << what;
      EXPECT_GT(settled.pixel(ws.x / 2, ws.y / 2).r, settled.pixel(ws.x / 2, ws.y / 2).b) << what;
      EXPECT_GT(settled.pixel(ws.x - 4, 4).b, settled.pixel(ws.x - 4, 4).r) << what;
    }
  }
  r.overlay = nullptr;
  r.finish_in_window = true;
  EXPECT_EQ(r.failed_shaders(), 0);
  EXPECT_EQ(r.gl_errors(), 0);
}

}  // namespace
}  // namespace vo::render

namespace vo::render {
namespace {

// The four sky colours: top, horizon, ground horizon, bottom, as the view looks at the horizon.
TEST(RenderNodes, FourColourSky) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  Stage st({64, 64}, 4.0f);
  st.target->transparent_bg = false;
  auto& env = *st.target->environment;
  env.background = Background::Sky;
  env.sky_top = {1, 0, 0};
  env.sky_horizon = {0, 1, 0};
  env.ground_horizon = {0, 0, 1};
  env.ground_bottom = {1, 1, 0};
  env.sun_disk_size = 0;
  env.sky_curve = env.ground_curve = 0.1f;  // linear blends
  env.ambient_color = {0, 0, 0};
  const struct {
    Projection projection;
  } cams[] = {{Projection::Perspective}, {Projection::Orthographic}};
  for (auto& c : cams) {
    st.cam->projection = c.projection;
    st.cam->fov_deg = 150.0f;
    r.render_target(*st.target);
    Image img = r.read_back(*st.target);
    const glm::u8vec4 top = img.pixel(32, 0), above = img.pixel(32, 30), below = img.pixel(32, 33),
                      bottom = img.pixel(32, 63);
    // Towards the top colour going up, the ground colours going down, split at the horizon.
    EXPECT_GT(int(top.r), int(above.r) + 40) << int(c.projection);
    EXPECT_GT(int(above.g), int(above.r) + 60) << int(c.projection);
    EXPECT_GT(int(below.b), int(below.r) + 60) << int(c.projection);
    EXPECT_GT(int(bottom.r), int(below.r) + 40) << int(c.projection);
    EXPECT_LT(int(bottom.b) + 40, int(below.b)) << int(c.projection);
  }
}

// The finish runs the steps the target and its environment name, frame by frame: each tone
// curve on a flat colour (its value worked out here from the linear one), and the anti-aliasing
// blending the pixels beside a hard edge only when it is on.
TEST(RenderNodes, FinishRunsTheStepsOfItsFrame) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  Stage st({64, 64}, 12.0f);
  st.target->transparent_bg = false;
  auto& env = *st.target->environment;
  env.clear_color = {0, 0, 0, 1};
  // A flat quad over the right half of the picture, its edge down the middle.
  st.target->add<MeshInstance3D>(Mesh::from_data(mesh_quad({6, 20})), make_unshaded({0.6f, 0.35f, 0.1f, 1}))
      ->set_position({3, 0, 0});
  auto srgb = [](float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c < 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
  };
  auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  auto filmic = [](float x) {
    const float A = 0.22f, B = 0.30f, C = 0.10f, D = 0.20f, E = 0.01f, F = 0.30f;
    return ((x * (A * x + C * B) + D * E) / (x * (A * x + B) + D * F)) - E / F;
  };
  auto aces = [](float x) { return std::clamp((x * (2.51f * x + 0.03f)) / (x * (2.43f * x + 0.59f) + 0.14f), 0.0f, 1.0f); };
  env.tonemap = Tonemap::Linear;
  r.render_target(*st.target);
  const glm::u8vec4 flat = r.read_back(*st.target).pixel(48, 32);
  ASSERT_GT(int(flat.r), 100);
  const struct {
    Tonemap curve;
    std::function<float(float)> value;  // of a linear channel
  } curves[] = {
      {Tonemap::Linear, [&](float c) { return srgb(c); }},
      {Tonemap::Filmic, [&](float c) { return srgb(filmic(c * 2.0f) / filmic(env.white * 2.0f)); }},
      {Tonemap::Aces, [&](float c) { return srgb(aces(c)); }},
  };
  for (const auto& c : curves) {
    env.tonemap = c.curve;
    r.render_target(*st.target);
    const glm::u8vec4 got = r.read_back(*st.target).pixel(48, 32);
    for (int ch = 0; ch < 3; ++ch)
      EXPECT_NEAR(float(got[ch]), 255.0f * c.value(linear(float(flat[ch]) / 255.0f)), 2.5f)
          << "curve " << int(c.curve) << " channel " << ch;
  }
  env.tonemap = Tonemap::Linear;
  // Along the edge: each pixel the background or the quad without anti-aliasing, some in between
  // with it.
  auto between = [&](bool fxaa) {
    st.target->fxaa = fxaa;
    r.render_target(*st.target);
    const Image img = r.read_back(*st.target);
    int n = 0;
    for (int y = 8; y < 56; ++y)
      for (int x = 24; x < 40; ++x) {
        const int v = img.pixel(x, y).r;
        n += v > 8 && v < int(flat.r) - 8;
      }
    return n;
  };
  EXPECT_EQ(between(false), 0);
  EXPECT_GT(between(true), 20);
  EXPECT_EQ(r.failed_shaders(), 0);
}

TEST(RenderWindow, SizeChangesAndDeviceFacts) {
  REQUIRE_GL();
  Window& w = *GlEnv::get().window;
  const glm::ivec2 before = w.size();
  const uint64_t serial = w.size_serial();
  w.set_size({320, 200});
  EXPECT_EQ(w.size(), glm::ivec2(320, 200));
  EXPECT_GT(w.size_serial(), serial);
  EXPECT_EQ(w.pixels_per_point(), glm::vec2(1, 1));
  w.set_size(before);
  EXPECT_EQ(w.size(), before);

  const DeviceInfo d = device_info(&w);
  EXPECT_GE(d.cpu_count, 1);
  EXPECT_GT(d.memory_mb, 0);
  EXPECT_FALSE(d.is_mobile);
  EXPECT_FALSE(d.gl_renderer.empty());
  EXPECT_EQ(d.gl_renderer, GlEnv::get().renderer->gl_renderer());
}

}  // namespace
}  // namespace vo::render
