// Draws a small lit, fogged, shadowed voxel scene into a low-resolution target, shows it over the
// window through a picture shader, saves the window as PNG and checks pixels for each feature.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "gl_env.h"
#include "picture_scene.h"
#include "platform/render/nodes.h"
#include "platform/render/renderer.h"

namespace vo::render {
namespace {

using testing::GlEnv;

// A flat floor of unit blocks (one mesh, clockwise faces) from x, z in [-n, n).
MeshData voxel_floor(int n, float y) {
  MeshData all;
  for (int x = -n; x < n; ++x)
    for (int z = -n; z < n; ++z) {
      MeshData b = unindexed(mesh_box({1, 1, 1}));
      const glm::vec3 c{x + 0.5f, y - 0.5f, z + 0.5f};
      const float shade = ((x + z) & 1) ? 1.0f : 0.96f;
      for (size_t i = 0; i < b.positions.size(); ++i) {
        all.positions.push_back(b.positions[i] + c);
        all.normals.push_back(b.normals[i]);
        all.colors.push_back({shade, shade, shade, 1});
      }
    }
  return all;
}

float lum(glm::u8vec4 c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }
float dist(glm::u8vec4 a, glm::vec3 b) {
  return glm::length(glm::vec3(a.r, a.g, a.b) - b * 255.0f);
}

struct Scene {
  SceneTree tree;
  RenderTarget* target = nullptr;
  Camera3D* cam = nullptr;
  DirectionalLight3D* sun = nullptr;
  ScreenPicture* pic = nullptr;
  EnvironmentRef env = std::make_shared<Environment>();

  Scene() {
    Node* root = tree.root();
    target = root->add<RenderTarget>("World", glm::ivec2(160, 90));
    target->msaa = 4;
    env->background = Background::Sky;
    env->ambient_color = {0.35f, 0.35f, 0.4f};
    env->tonemap = Tonemap::Filmic;
    env->exposure = 1.05f;
    env->fog_enabled = true;
    env->fog_mode = FogMode::Depth;
    env->fog_color = {0.9f, 0.2f, 0.9f};  // a colour nothing else has
    env->fog_begin = 45.0f;
    env->fog_end = 80.0f;
    root->add<WorldEnvironment>("Env", env);

    auto floor_mat = std::make_shared<Material>();
    floor_mat->vertex_color = true;
    floor_mat->albedo = {0.55f, 0.75f, 0.45f, 1};
    root->add<MeshInstance3D>(Mesh::from_data(voxel_floor(14, 0.0f)), floor_mat, "Floor");
    // A tall pillar to cast a shadow.
    auto* pillar = root->add<MeshInstance3D>(Mesh::from_data(mesh_box({2, 8, 2})),
                                             make_lit({0.8f, 0.6f, 0.4f, 1}), "Pillar");
    pillar->set_position({0, 4, 0});

    sun = root->add<DirectionalLight3D>("Sun");
    sun->shadow_enabled = true;
    sun->energy = 1.2f;
    sun->color = {1, 0.95f, 0.85f};
    sun->look_at(glm::vec3(1, -1, 0.0f));  // light travels toward +x, downward at 45 degrees

    cam = root->add<Camera3D>("Cam");
    cam->size = 30;
    cam->near = 1;
    cam->far = 120;
    cam->set_position({0, 43, 43});
    cam->look_at({0, 0, 0});
    cam->make_current(target);

    pic = root->add<ScreenPicture>("View");
    pic->source = Ref<RenderTarget>(target);
    pic->filter = Filter::Nearest;
    // A palette-reducing post-process (8 levels a channel), as the pixel style does.
    pic->shader = Shader::from_code(
        "void post(inout vec4 color, vec2 uv) { color.rgb = floor(color.rgb * 8.0 + 0.5) / 8.0; }", "test_post");
  }
  glm::ivec2 at(glm::vec3 p) const { return glm::ivec2(cam->world_to_pixel(p, target->size())); }
};

TEST(RenderScene, LitFoggedShadowedVoxelsThroughPixelPost) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  Scene s;
  r.draw_frame(s.tree);
  ASSERT_TRUE(r.save_window_png(testing::out_path("render_scene.png")));
  Image pic = r.read_back(*s.target);
  Image win = r.read_window();
  ASSERT_EQ(pic.width, 160);
  ASSERT_EQ(win.width, 640);
  pic.save_png(testing::out_path("render_scene_target.png"));

  // Shadow: ground behind the pillar (along +x from it) is darker than open ground beside it.
  const glm::ivec2 shadowed = s.at({4.5f, 0, 0});
  const glm::ivec2 lit = s.at({-5.5f, 0, 6.0f});
  EXPECT_LT(lum(pic.pixel(shadowed.x, shadowed.y)) + 25.0f, lum(pic.pixel(lit.x, lit.y)))
      << "shadowed " << lum(pic.pixel(shadowed.x, shadowed.y)) << " lit " << lum(pic.pixel(lit.x, lit.y));

  // Fog: ground far from the camera is nearer the fog colour than ground close to it.
  const glm::ivec2 nearp = s.at({-6.0f, 0, 12.0f});
  const glm::ivec2 farp = s.at({4.0f, 0, -12.0f});
  ASSERT_TRUE(pic.contains(nearp.x, nearp.y) && pic.contains(farp.x, farp.y));
  const glm::vec3 fog{0.9f, 0.2f, 0.9f};
  EXPECT_LT(dist(pic.pixel(farp.x, farp.y), fog) + 40.0f, dist(pic.pixel(nearp.x, nearp.y), fog));

  // Sky: the top corner of the picture shows the sky (not the clear colour, not the floor).
  const glm::u8vec4 sky = pic.pixel(2, 1);
  EXPECT_GT(int(sky.b), int(sky.r));


  // Nearest upscale: every 4x4 block of the window is one pixel of the target.
  int blocks = 0, uniform = 0;
  for (int by = 0; by < 90; by += 7)
    for (int bx = 0; bx < 160; bx += 7) {
      ++blocks;
      const glm::u8vec4 c = win.pixel(bx * 4, by * 4);
      bool same = true;
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) same = same && win.pixel(bx * 4 + x, by * 4 + y) == c;
      uniform += same;
      // ... through the picture shader: the target's colour reduced to 8 levels.
      const glm::u8vec4 t = pic.pixel(bx, by);
      for (int ch = 0; ch < 3; ++ch) {
        const float q = std::floor(t[ch] / 255.0f * 8.0f + 0.5f) / 8.0f * 255.0f;
        EXPECT_NEAR(float(c[ch]), q, 1.01f) << bx << "," << by;
      }
    }
  EXPECT_EQ(uniform, blocks);
  EXPECT_EQ(r.gl_errors(), 0);
  EXPECT_EQ(r.failed_shaders(), 0);
}


// The shadow pass keeps every caster whose shadow can land in view, even one the camera does not
// see, and leaves out what cannot shadow anything in view: whole meshes and single instances.
TEST(RenderScene, ShadowCastersCulledByWhatTheyCanShadow) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  {
    // The pillar is left of the view; its shadow (toward +x) is in it.
    Scene s;
    s.cam->set_position({28, 43, 43});
    s.cam->look_at({28, 0, 0});
    ASSERT_LT(s.at({1.0f, 8.0f, 0}).x, 0) << "the pillar must be outside the picture";
    r.render_target(*s.target);
    const Image pic = r.read_back(*s.target);
    const glm::ivec2 shadowed = s.at({4.5f, 0, 0}), lit = s.at({4.5f, 0, 6.0f});
    EXPECT_LT(lum(pic.pixel(shadowed.x, shadowed.y)) + 25.0f, lum(pic.pixel(lit.x, lit.y)));
  }

  Scene s;
  auto* batch = s.tree.root()->add<MultiMeshInstance3D>("Boxes");
  batch->mesh = Mesh::from_data(mesh_box({1, 1, 1}), make_lit({0.7f, 0.7f, 0.7f, 1}));
  struct Case {
    const char* what;
    glm::vec3 at;
    bool in_view, casts_into_view;
  };
  const Case cases[] = {
      {"on the floor in view", {4, 0.5f, 4}, true, true},
      {"far away", {500, 0.5f, 0}, false, false},
      {"high toward the sun, out of view, shadow on the floor in view", {-20, 20, -10}, false, true},
  };
  batch->set_instance_count(int(std::size(cases)));
  for (int i = 0; i < int(std::size(cases)); ++i)
    batch->set_instance_transform(i, glm::translate(glm::mat4(1.0f), cases[i].at));
  ASSERT_TRUE(s.cam->world_to_pixel({-20, 20, -10}, s.target->size()).y < 0);

  auto frame = [&] {
    r.render_target(*s.target);
    return r.stats();
  };
  const FrameStats with = frame();
  int seen = 0, casting = 0;
  for (const Case& c : cases) {
    seen += c.in_view;
    casting += c.casts_into_view;
  }
  EXPECT_EQ(with.instances_culled, int64_t(std::size(cases)) - seen);
  EXPECT_EQ(with.shadow_instances_culled, int64_t(std::size(cases)) - casting);
  const Image pic = r.read_back(*s.target);
  const glm::ivec2 shadowed = s.at({0, 0, -10}), lit = s.at({2.5f, 0, -10});
  EXPECT_LT(lum(pic.pixel(shadowed.x, shadowed.y)) + 20.0f, lum(pic.pixel(lit.x, lit.y)))
      << "shadowed " << lum(pic.pixel(shadowed.x, shadowed.y)) << " lit " << lum(pic.pixel(lit.x, lit.y));

  // Culled instances cost nothing: without them the passes draw the same triangles.
  const int64_t box_tris = int64_t(batch->mesh->triangle_count());
  batch->cast_shadow = false;
  const FrameStats without = frame();
  EXPECT_EQ(with.shadow_triangles - without.shadow_triangles, box_tris * casting);
  EXPECT_EQ(with.triangles, without.triangles);
  EXPECT_EQ(without.shadow_instances_culled, 0);
  // A batch that casts no shadow leaves the shadows of the rest where they were.
  const Image pic2 = r.read_back(*s.target);
  const glm::ivec2 pillar_shadow = s.at({4.5f, 0, 0});
  EXPECT_NEAR(lum(pic2.pixel(pillar_shadow.x, pillar_shadow.y)), lum(pic.pixel(pillar_shadow.x, pillar_shadow.y)),
              2.0f);
  EXPECT_EQ(r.gl_errors(), 0);
}


// The top faces of unit cells (x, top height, z), cell by cell in the given order.
MeshData floor_tops(const std::vector<glm::ivec3>& cells) {
  const MeshData box = unindexed(mesh_box({1, 1, 1}));
  MeshData all;
  for (const glm::ivec3& c : cells)
    for (size_t i = 0; i < box.positions.size(); ++i) {
      if (box.normals[i].y < 0.5f) continue;
      all.positions.push_back(box.positions[i] + glm::vec3(c.x + 0.5f, c.y - 0.5f, c.z + 0.5f));
      all.normals.push_back(box.normals[i]);
    }
  return all;
}

// The cells sorted column by column of the mesh grid (kPieceSize across x and z), in order within
// each column: a mesh of them draws in runs.
// The cells of a square floor, x and z in [-n, n), row by row.
std::vector<glm::ivec3> square_cells(int n) {
  std::vector<glm::ivec3> cells;
  for (int x = -n; x < n; ++x)
    for (int z = -n; z < n; ++z) cells.push_back({x, 0, z});
  return cells;
}

std::vector<glm::ivec3> by_columns(std::vector<glm::ivec3> cells) {
  auto column_of = [](glm::ivec3 c) {
    return glm::ivec2(int(std::floor(float(c.x) / Mesh::kPieceSize)), int(std::floor(float(c.z) / Mesh::kPieceSize)));
  };
  std::stable_sort(cells.begin(), cells.end(), [&](glm::ivec3 a, glm::ivec3 b) {
    const glm::ivec2 ca = column_of(a), cb = column_of(b);
    return ca.y != cb.y ? ca.y < cb.y : ca.x < cb.x;
  });
  return cells;
}

int pixels_differing(const Image& a, const Image& b) {
  int differ = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) differ += a.pixel(x, y) != b.pixel(x, y);
  return differ;
}

// A mesh whose triangles come column by column casts shadows by the columns that can shadow
// something in view, and is drawn in view without the columns wholly outside it, with the same
// picture as drawing it whole.
TEST(RenderScene, ShadowCastersCulledColumnByColumn) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  constexpr int n = 16;
  std::vector<glm::ivec3> rows = square_cells(n), columns;
  // A floating tile out of view whose shadow falls on the floor in view.
  for (int x = -4; x < -2; ++x)
    for (int z = 4; z < 6; ++z) rows.push_back({x, 6, z});
  columns = by_columns(rows);
  const MeshRef whole = Mesh::from_data(floor_tops(rows)), grouped = Mesh::from_data(floor_tops(columns));
  // Row by row the triangles change column too often to be cut: the surface draws whole.
  EXPECT_TRUE(whole->runs(0).empty());
  const auto& runs = grouped->runs(0);
  ASSERT_EQ(runs.size(), size_t(4 * 4));
  uint32_t next = 0;
  for (const MeshRun& run : runs) {
    EXPECT_EQ(run.first, next);
    next = run.first + run.count;
    EXPECT_FLOAT_EQ(run.box.hi.x - run.box.lo.x, Mesh::kPieceSize);
    EXPECT_FLOAT_EQ(run.box.hi.z - run.box.lo.z, Mesh::kPieceSize);
  }
  EXPECT_EQ(next, uint32_t(grouped->surface(0).data.vertex_count()));

  struct Shot {
    Image pic;
    FrameStats stats;
    glm::ivec2 shadowed, lit;
  };
  auto shoot = [&](const MeshRef& ground) {
    Scene s;
    s.tree.root()->find_child_as<MeshInstance3D>("Floor")->hide();
    auto mat = std::make_shared<Material>();
    mat->albedo = {0.55f, 0.75f, 0.45f, 1};
    s.tree.root()->add<MeshInstance3D>(ground, mat, "Columns");
    // Only the right part of the floor is in view; the pillar's shadow falls into it.
    s.cam->set_position({28, 43, 43});
    s.cam->look_at({28, 0, 0});
    EXPECT_LT(s.at({-2.0f, 6.0f, 5.0f}).x, 0) << "the tile must be outside the picture";
    r.render_target(*s.target);
    return Shot{r.read_back(*s.target), r.stats(), s.at({3.0f, 0, 5.0f}), s.at({3.0f, 0, 10.0f})};
  };
  const Shot a = shoot(whole), b = shoot(grouped);
  EXPECT_LT(lum(a.pic.pixel(a.shadowed.x, a.shadowed.y)) + 20.0f, lum(a.pic.pixel(a.lit.x, a.lit.y)));
  EXPECT_LT(b.stats.shadow_triangles, a.stats.shadow_triangles);
  EXPECT_GT(b.stats.shadow_triangles, int64_t(mesh_box({2, 8, 2}).triangle_count()));
  EXPECT_LT(b.stats.triangles, a.stats.triangles);
  ASSERT_EQ(a.pic.width, b.pic.width);
  ASSERT_EQ(a.pic.height, b.pic.height);
  EXPECT_EQ(pixels_differing(a.pic, b.pic), 0);
  EXPECT_EQ(r.gl_errors(), 0);
}

// A mesh drawn in column runs takes, run by run, the point lights that reach the run: the same
// picture as drawing it whole with every light, in more draws.
TEST(RenderScene, PointLightsColumnByColumn) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  const std::vector<glm::ivec3> rows = square_cells(16);
  const MeshRef whole = Mesh::from_data(floor_tops(rows)), grouped = Mesh::from_data(floor_tops(by_columns(rows)));
  ASSERT_FALSE(grouped->runs(0).empty());
  const struct {
    glm::vec3 pos, color;
  } lights[] = {{{-9, 1.5f, -3}, {1, 0.3f, 0.1f}}, {{6, 1.5f, 5}, {0.2f, 0.4f, 1}}, {{7.5f, 1.5f, 6}, {0.1f, 1, 0.2f}}};
  struct Shot {
    Image pic;
    FrameStats stats;
    glm::ivec2 near[3], far;
  };
  auto shoot = [&](const MeshRef& ground) {
    Scene s;
    s.tree.root()->find_child_as<MeshInstance3D>("Floor")->hide();
    s.tree.root()->find_child_as<MeshInstance3D>("Pillar")->hide();
    s.sun->energy = 0.2f;
    s.tree.root()->add<MeshInstance3D>(ground, make_lit({0.6f, 0.6f, 0.6f, 1}), "Columns");
    for (const auto& l : lights) {
      auto* p = s.tree.root()->add<PointLight3D>();
      p->set_position(l.pos);
      p->color = l.color;
      p->energy = 3.0f;
      p->range = 4.0f;
    }
    r.render_target(*s.target);
    Shot shot{r.read_back(*s.target), r.stats(), {}, s.at({-12.0f, 0, 12.0f})};
    for (int i = 0; i < 3; ++i) shot.near[i] = s.at({lights[i].pos.x, 0, lights[i].pos.z});
    return shot;
  };
  const Shot a = shoot(whole), b = shoot(grouped);
  for (int i = 0; i < 3; ++i)
    EXPECT_GT(lum(b.pic.pixel(b.near[i].x, b.near[i].y)), lum(b.pic.pixel(b.far.x, b.far.y)) + 20.0f) << i;
  EXPECT_GT(b.stats.draw_calls, a.stats.draw_calls);
  EXPECT_EQ(b.stats.triangles, a.stats.triangles);
  ASSERT_EQ(a.pic.width, b.pic.width);
  EXPECT_EQ(pixels_differing(a.pic, b.pic), 0);
  EXPECT_EQ(r.gl_errors(), 0);
}


// Pixels lit from what their triangle's vertices hand over (one normal for the triangle, the
// shadow map coordinate, point lights fading with the exponent 1) look as pixels that work it all
// out themselves: the scene drawn through custom vertex code (which may move the normals, so the
// pixels take nothing from the vertices), with a light fading by a power that lights nothing
// (inside a block) put among the torches' candidates, gives the same picture, pixel for pixel.
// A double-sided sheet across the pillar's shadow edge shows its back face, whose pixels push
// the shadow lookup along their turned normal; a wide bias makes a wrong push show.
TEST(RenderScene, LightingFromTheVerticesLooksAsFromThePixels) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  const ShaderRef per_pixel = Shader::from_code("#ifdef VO_VERTEX\nvoid vertex(inout Vertex v) {}\n#endif\n", "per_pixel");
  auto shoot = [&](bool from_vertices) {
    Scene s;
    s.env->fog_enabled = false;
    s.sun->shadow_bias = 0.4f;
    auto sheet_mat = make_lit({0.9f, 0.9f, 0.9f, 1});
    sheet_mat->double_sided = true;
    auto* sheet = s.tree.root()->add<MeshInstance3D>(Mesh::from_data(mesh_quad({4, 4})), sheet_mat, "Sheet");
    sheet->set_position({4.5f, 2.0f, 0.0f});
    sheet->set_rotation({glm::radians(135.0f), 0.0f, 0.0f});  // its back turned up to the camera
    for (const char* name : {"Floor", "Pillar", "Sheet"}) {
      auto* mi = s.tree.root()->find_child_as<MeshInstance3D>(name);
      if (!from_vertices) {
        auto m = std::make_shared<Material>(*mi->material_override);
        m->shader = per_pixel;
        mi->material_override = m;
      }
    }
    const struct {
      glm::vec3 pos;
      float range, attenuation;
    } lights[] = {{{-3.0f, 1.5f, 3.0f}, 6.0f, 1.0f}, {{3.0f, 1.5f, -2.5f}, 5.0f, 1.0f},
                  {{-3.5f, -0.5f, 3.5f}, 0.4f, 2.0f}, {{0.0f, 4.0f, 0.0f}, 0.5f, 2.0f}};
    for (const auto& l : lights) {
      if (from_vertices && l.attenuation != 1.0f) continue;
      auto* p = s.tree.root()->add<PointLight3D>();
      p->set_position(l.pos);
      p->color = {1.0f, 0.6f, 0.3f};
      p->energy = 2.0f;
      p->range = l.range;
      p->attenuation = l.attenuation;
    }
    r.render_target(*s.target);
    const MeshRef floor = s.tree.root()->find_child_as<MeshInstance3D>("Floor")->mesh;
    EXPECT_TRUE(floor->surface(0).gpu_flat_normals);
    return r.read_back(*s.target);
  };
  const Image a = shoot(true), b = shoot(false);
  a.save_png(testing::out_path("lighting_from_vertices.png"));
  ASSERT_EQ(a.width, b.width);
  EXPECT_EQ(pixels_differing(a, b), 0);
  if (pixels_differing(a, b)) testing::save_picture_pair("lighting_from_vertices", a, "vertices", b, "pixels");
  // A surface whose triangles' corners turn their normals is not taken as flat.
  auto smooth = Mesh::from_data(mesh_sphere(1.0f, 6, 8));
  Scene round;
  round.tree.root()->add<MeshInstance3D>(smooth, make_lit({1, 1, 1, 1}))->set_position({0, 10, 0});
  r.render_target(*round.target);
  EXPECT_FALSE(smooth->surface(0).gpu_flat_normals);
  EXPECT_EQ(r.gl_errors(), 0);
  EXPECT_EQ(r.failed_shaders(), 0);
}

// The lean surface programs (nothing of back faces where GL culls them; a grey, opaque vertex
// colour carried as one value) draw the picture of the full ones, pixel for pixel: a sheet of
// upward faces with grey corner shades, lit, fogged, shadowed by the pillar and a point light.
TEST(RenderScene, LeanSurfaceProgramsDrawTheFullPicture) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  MeshData sheet;
  {
    const MeshData blocks = voxel_floor(14, 0.0f);
    for (size_t i = 0; i + 2 < blocks.positions.size(); i += 3) {
      if (blocks.normals[i].y < 0.5f) continue;  // the top faces alone: no back face is ever seen
      for (size_t k = i; k < i + 3; ++k) {
        const glm::vec3 p = blocks.positions[k];
        const float shade = 0.55f + 0.45f * std::fabs(std::sin(p.x * 1.7f + p.z * 0.9f));
        sheet.positions.push_back(p);
        sheet.normals.push_back(blocks.normals[k]);
        sheet.colors.push_back({shade, shade, shade, 1.0f});
      }
    }
  }
  const ShaderRef full_colour =
      Shader::from_code("#ifdef VO_FRAGMENT\nvoid fragment(inout Surface s) {}\n#endif\n", "full_colour");
  const struct {
    const char* name;
    std::function<void(Material&)> full;  // what makes the sheet's program the full one
  } cases[] = {
      {"both_faces", [](Material& m) { m.double_sided = true; }},
      {"full_colour", [&](Material& m) { m.shader = full_colour; }},
  };
  auto shoot = [&](const std::function<void(Material&)>& change) {
    Scene s;
    auto* floor = s.tree.root()->find_child_as<MeshInstance3D>("Floor");
    floor->mesh = Mesh::from_data(sheet);
    auto m = std::make_shared<Material>(*floor->material_override);
    m->cast_shadow = false;  // the shadow map holds the pillar alone, however the sheet is drawn
    m->roughness = 0.6f;
    if (change) change(*m);
    floor->material_override = m;
    auto* lamp = s.tree.root()->add<PointLight3D>();
    lamp->set_position({-3.0f, 1.5f, 3.0f});
    lamp->color = {1.0f, 0.6f, 0.3f};
    lamp->energy = 2.0f;
    lamp->range = 6.0f;
    r.render_target(*s.target);
    EXPECT_TRUE(floor->mesh->surface(0).gpu_grey_colors);
    return r.read_back(*s.target);
  };
  const Image lean = shoot(nullptr);
  for (const auto& c : cases) {
    const Image full = shoot(c.full);
    ASSERT_EQ(lean.width, full.width);
    EXPECT_EQ(pixels_differing(lean, full), 0) << c.name;
    if (pixels_differing(lean, full)) testing::save_picture_pair(std::string("lean_") + c.name, lean, "lean", full, "full");
  }
  EXPECT_EQ(r.gl_errors(), 0);
  EXPECT_EQ(r.failed_shaders(), 0);
}

// Ambient occlusion darkens the ground in the corner at the pillar's foot, not open ground; glow
// brightens the dark ground around an over-bright block.
TEST(RenderScene, OcclusionAndGlowOptions) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  Scene s;
  s.env->fog_enabled = false;
  auto* hot = s.tree.root()->add<MeshInstance3D>(Mesh::from_data(mesh_box({1, 1, 1})),
                                                 make_unshaded({1, 1, 1, 1}), "Hot");
  hot->material_override->emission = {1, 0.8f, 0.3f};
  hot->material_override->emission_energy = 6.0f;
  hot->set_position({5, 0.5f, 2.2f});  // beside the pillar's shadow
  auto shot = [&](bool ssao, bool glow) {
    s.env->ssao_enabled = ssao;
    s.env->ssao_radius = 1.2f;
    s.env->ssao_intensity = 3.0f;
    s.env->glow_enabled = glow;
    s.env->glow_intensity = 0.8f;
    s.env->glow_threshold = 0.95f;
    r.render_target(*s.target);
    return r.read_back(*s.target);
  };
  const Image plain = shot(false, false), ao = shot(true, false), glow = shot(false, true);
  ao.save_png(testing::out_path("render_ssao.png"));

  // The ground along the foot of the pillar's front face, against open ground.
  auto band = [&](const Image& img, glm::ivec2 at) {
    float sum = 0;
    for (int dy = 0; dy <= 1; ++dy)
      for (int dx = -3; dx <= 3; ++dx) sum += lum(img.pixel(at.x + dx, at.y + dy));
    return sum / 14.0f;
  };
  const glm::ivec2 edge = s.at({0.0f, 0.0f, 1.2f});
  const glm::ivec2 open = s.at({-6.0f, 0, 6.0f});
  EXPECT_LT(band(ao, edge) + 4.0f, band(plain, edge));
  EXPECT_NEAR(band(ao, open), band(plain, open), 1.0f);  // flat ground does not occlude itself
  const glm::ivec2 near_hot = s.at({5.0f, 0, 0.4f});
  EXPECT_GT(lum(glow.pixel(near_hot.x, near_hot.y)), lum(plain.pixel(near_hot.x, near_hot.y)) + 8.0f);
  EXPECT_NEAR(lum(glow.pixel(open.x, open.y)), lum(plain.pixel(open.x, open.y)), 6.0f);
  // The same under a perspective camera of about the same view (the occlusion's program for it).
  s.cam->projection = Projection::Perspective;
  s.cam->fov_deg = 28.0f;
  const Image plain_p = shot(false, false), ao_p = shot(true, false);
  const glm::ivec2 edge_p = s.at({0.0f, 0.0f, 1.2f}), open_p = s.at({-6.0f, 0, 6.0f});
  EXPECT_LT(band(ao_p, edge_p) + 4.0f, band(plain_p, edge_p));
  EXPECT_NEAR(band(ao_p, open_p), band(plain_p, open_p), 1.0f);
  EXPECT_EQ(r.failed_shaders(), 0);
}

}  // namespace
}  // namespace vo::render

namespace vo::render {
namespace {

// The glow in two passes (the rows, taking the bright value straight from the picture, then the
// columns, each direction's two rounds of blurs in one kernel) gives the picture of the bright
// pass and its four blurs within a level a channel (the textures between the passes round
// differently): over bright blocks in the open, at the picture's edges and corners, and on dark
// ground, for the world's glow at the game's picture size and at sizes whose glow is not a
// quarter exactly; and the glow is there to compare.
TEST(RenderScene, GlowInTwoPassesLooksAsInFive) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  Scene s;
  s.target->msaa = 0;
  s.env->fog_enabled = false;
  s.env->glow_enabled = true;
  s.env->glow_intensity = 0.55f;
  s.env->glow_bloom = 0.06f;
  s.env->glow_threshold = 0.95f;
  s.env->ssao_enabled = false;
  // Hot blocks in a grid over the floor and beyond it: some fall on the picture's edges.
  for (int x = -5; x <= 5; ++x)
    for (int z = -4; z <= 4; ++z) {
      auto* hot = s.tree.root()->add<MeshInstance3D>(Mesh::from_data(mesh_box({1, 1, 1})),
                                                     make_unshaded({1, 1, 1, 1}), "Hot");
      hot->material_override->emission = {1.0f, 0.3f + 0.05f * float(x + 5), 0.2f + 0.08f * float(z + 4)};
      hot->material_override->emission_energy = 2.0f + float((x * 7 + z * 3) & 7);
      hot->set_position({float(x) * 4.1f, 0.5f, float(z) * 4.3f});
    }
  struct Case {
    glm::ivec2 size;
    float cam_size;
  };
  const Case cases[] = {{{640, 360}, 30.0f}, {{640, 360}, 52.0f}, {{302, 171}, 40.0f}, {{97, 75}, 36.0f}};
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.size.x) + "x" + std::to_string(c.size.y) + " seen " +
                             std::to_string(int(c.cam_size));
    s.target->set_size(c.size);
    s.cam->size = c.cam_size;
    auto shot = [&](bool glow, bool two) {
      s.env->glow_enabled = glow;
      r.glow_two_passes = two;
      r.render_target(*s.target);
      return r.read_back(*s.target);
    };
    const Image plain = shot(false, true), five = shot(true, false), two = shot(true, true);
    ASSERT_EQ(two.width, c.size.x) << what;
    int glowing = 0, worst = 0, differ = 0;
    for (int y = 0; y < two.height; ++y)
      for (int x = 0; x < two.width; ++x) {
        const glm::ivec4 a(five.pixel(x, y)), b(two.pixel(x, y)), p(plain.pixel(x, y));
        const glm::ivec4 d = glm::abs(a - b), lift = a - p;
        const int most = std::max(std::max(d.r, d.g), std::max(d.b, d.a));
        worst = std::max(worst, most);
        differ += most > 0;
        glowing += std::max(lift.r, std::max(lift.g, lift.b)) >= 6;
      }
    EXPECT_LE(worst, 1) << what << ": " << differ << " pixels differ";
    EXPECT_GT(glowing, two.width * two.height / 20) << what;
    if (worst > 1) testing::save_picture_pair("glow_" + std::to_string(c.size.x), five, "five", two, "two");
  }
  r.glow_two_passes = true;
  EXPECT_EQ(r.gl_errors(), 0);
  EXPECT_EQ(r.failed_shaders(), 0);
}

// The ambient occlusion drawn in the glow rows' scene, into the picture it shares with them, gives
// the picture of the occlusion in its own scene and picture within a level a channel (the finish's
// filtered read rounds differently), with the glow the same: at the game's picture size, at sizes
// that are no multiple of four (the occlusion rounded up, the glow down), with a glow of an odd
// number of rows (the occlusion's rows then start one row above the glow's), with multisampling;
// and the occlusion and the glow are there to compare.
TEST(RenderScene, OcclusionInTheGlowsSceneLooksAsInItsOwn) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  Scene s;
  s.env->fog_enabled = false;
  s.env->ssao_radius = 1.2f;
  s.env->ssao_intensity = 3.0f;
  s.env->glow_intensity = 0.8f;
  s.env->glow_threshold = 0.95f;
  for (int x = -2; x <= 2; ++x) {
    auto* hot = s.tree.root()->add<MeshInstance3D>(Mesh::from_data(mesh_box({1, 1, 1})),
                                                   make_unshaded({1, 1, 1, 1}), "Hot");
    hot->material_override->emission = {1, 0.8f, 0.3f};
    hot->material_override->emission_energy = 6.0f;
    hot->set_position({float(x) * 5.0f, 0.5f, 2.2f});
  }
  struct Case {
    glm::ivec2 size;
    int msaa;
  };
  const Case cases[] = {{{640, 360}, 0}, {{302, 171}, 0}, {{97, 75}, 0}, {{320, 180}, 0}, {{640, 360}, 4}};
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.size.x) + "x" + std::to_string(c.size.y) + " msaa " +
                             std::to_string(c.msaa);
    s.target->set_size(c.size);
    s.target->msaa = c.msaa;
    auto shot = [&](bool ao, bool glow, bool joined) {
      s.env->ssao_enabled = ao;
      s.env->glow_enabled = glow;
      r.occlusion_with_glow = joined;
      r.render_target(*s.target);
      return r.read_back(*s.target);
    };
    const Image glow_only = shot(false, true, true), ao_only = shot(true, false, true), plain = shot(false, false, true);
    const Image own = shot(true, true, false), joined = shot(true, true, true);
    ASSERT_EQ(joined.width, c.size.x) << what;
    int worst = 0, differ = 0, occluded = 0, glowing = 0;
    for (int y = 0; y < joined.height; ++y)
      for (int x = 0; x < joined.width; ++x) {
        const glm::ivec4 a(own.pixel(x, y)), b(joined.pixel(x, y));
        const glm::ivec4 d = glm::abs(a - b);
        const int most = std::max(std::max(d.r, d.g), std::max(d.b, d.a));
        worst = std::max(worst, most);
        differ += most > 0;
        const glm::ivec4 p(plain.pixel(x, y)), dark = p - glm::ivec4(ao_only.pixel(x, y)),
            lift = glm::ivec4(glow_only.pixel(x, y)) - p;
        occluded += std::max(dark.r, std::max(dark.g, dark.b)) >= 6;
        glowing += std::max(lift.r, std::max(lift.g, lift.b)) >= 6;
      }
    EXPECT_LE(worst, 1) << what << ": " << differ << " pixels differ";
    EXPECT_GT(occluded, joined.width * joined.height / 200) << what;
    EXPECT_GT(glowing, joined.width * joined.height / 200) << what;
    if (worst > 1) testing::save_picture_pair("ao_glow_" + std::to_string(c.size.x), own, "own", joined, "joined");
  }
  r.occlusion_with_glow = true;
  EXPECT_EQ(r.gl_errors(), 0);
  EXPECT_EQ(r.failed_shaders(), 0);
}


// The shadow pass drops a caster's pixels whose alpha falls below one half. Where nothing can
// make it fall (the albedo's alpha, opaque vertex colours, custom code that names no alpha) the
// program without that test draws the map of the one with it texel for texel; a pillar whose
// vertex colours are see-through on every other triangle keeps the test and casts the rest alone.
TEST(RenderScene, ShadowProgramWithoutTheAlphaTestDrawsTheSameMap) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  // Names the alpha: the shadow program keeps its alpha test.
  const ShaderRef with_test =
      Shader::from_code("#ifdef VO_FRAGMENT\nvoid fragment(inout Surface s) {}  // alpha\n#endif\n", "alpha_test");
  auto map_of = [&](float every_other_alpha, bool keep_test) {
    Scene s;
    auto* pillar = s.tree.root()->find_child_as<MeshInstance3D>("Pillar");
    MeshData d = unindexed(mesh_box({2, 8, 2}));
    d.colors.assign(d.positions.size(), glm::vec4(1.0f));
    for (size_t i = 0; i < d.colors.size(); ++i)
      if ((i / 3) % 2) d.colors[i].a = every_other_alpha;
    pillar->mesh = Mesh::from_data(d);
    auto m = make_lit({0.8f, 0.6f, 0.4f, 1});
    m->vertex_color = true;
    if (keep_test) m->shader = with_test;
    pillar->material_override = m;
    r.render_target(*s.target);
    return r.read_shadow_map();
  };
  auto texels_differ = [](const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
    size_t n = 0;
    for (size_t k = 0; k < a.size() && k < b.size(); ++k) n += a[k] != b[k];
    return n + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
  };
  const std::vector<uint16_t> opaque = map_of(1.0f, false), cut = map_of(0.0f, false);
  ASSERT_FALSE(opaque.empty());
  EXPECT_EQ(texels_differ(opaque, map_of(1.0f, true)), 0u);
  EXPECT_EQ(texels_differ(cut, map_of(0.0f, true)), 0u);
  EXPECT_GT(texels_differ(cut, opaque), 0u);
  EXPECT_EQ(r.gl_errors(), 0);
  EXPECT_EQ(r.failed_shaders(), 0);
}

// The sun's kept map is drawn again only when what it holds would change: the same view, a small
// camera move and a sun turned by a hair keep it (with the same shadows); a caster that moves
// leaves it for the moving casters drawn over a copy of it each frame, and goes back into it once
// it has stood still for a while, with the very same picture; a sun turned further and a new map
// size draw it anew.
TEST(RenderScene, ShadowMapRedrawnOnlyWhenItChanges) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  Scene s;
  auto frame = [&] {
    r.render_target(*s.target);
    return r.stats();
  };
  auto shadow_depth = [&] {
    const Image pic = r.read_back(*s.target);
    const glm::ivec2 shadowed = s.at({4.5f, 0, 0}), lit = s.at({-5.5f, 0, 6.0f});
    return lum(pic.pixel(lit.x, lit.y)) - lum(pic.pixel(shadowed.x, shadowed.y));
  };
  ASSERT_EQ(frame().shadow_maps_drawn, 1);
  const Image first = r.read_back(*s.target);
  Node3D* pillar = s.tree.root()->find_child_as<MeshInstance3D>("Pillar");
  const glm::vec3 sun_dir = s.sun->direction();
  Image moving_picture;
  struct Step {
    const char* what;
    std::function<void()> change;
    bool redrawn;
    bool moving;  // the pillar is drawn over the kept map
  } steps[] = {
      {"nothing", [] {}, false, false},
      {"camera moved a little", [&] { s.cam->set_position(s.cam->position() + glm::vec3(0.4f, 0, 0)); }, false,
       false},
      {"sun turned by a hair", [&] { s.sun->look_at(s.sun->global_position() + sun_dir + glm::vec3(0, 0, 0.0005f)); },
       false, false},
      {"pillar moved", [&] { pillar->set_position({0, 4, 1}); }, true, true},
      {"same again", [] {}, false, true},
      {"pillar hidden", [&] { pillar->hide(); }, false, false},
      {"pillar back", [&] {
         pillar->set_position({0, 4, 0});
         pillar->show();
       },
       false, true},
      {"sun turned", [&] { s.sun->look_at(s.sun->global_position() + glm::vec3(1, -1.2f, 0.1f)); }, true, true},
      {"pillar settled", [&] {
         moving_picture = r.read_back(*s.target);
         for (int i = 0; i < 40; ++i) frame();
       },
       false, false},
      {"map size", [&] { r.set_shadow_map_size(1024); }, true, false},
  };
  for (const Step& st : steps) {
    st.change();
    const FrameStats f = frame();
    EXPECT_EQ(f.shadow_maps_drawn, st.redrawn ? 1 : 0) << st.what;
    EXPECT_EQ(f.shadow_maps_kept, st.redrawn ? 0 : 1) << st.what;
    EXPECT_EQ(f.shadow_moving_casters, st.moving ? 1 : 0) << st.what;
    EXPECT_EQ(f.shadow_draws > 0, st.redrawn || st.moving) << st.what;
    if (std::string(st.what) == "nothing") {
      const Image again = r.read_back(*s.target);
      EXPECT_TRUE(again.rgba == first.rgba) << "a kept map gives the same picture";
    }
    if (std::string(st.what) == "pillar settled")
      EXPECT_TRUE(r.read_back(*s.target).rgba == moving_picture.rgba) << "moving and kept casters shadow alike";
    if (pillar->visible()) EXPECT_GT(shadow_depth(), 25.0f) << st.what;
  }
  r.set_shadow_map_size(2048);
  EXPECT_EQ(r.gl_errors(), 0);
}

}  // namespace
}  // namespace vo::render

namespace vo::render {
namespace {

// A kept map that lacks casters needed now takes just those, drawn over what it holds: the map
// comes out texel for texel as the one drawn anew, and so does the picture.
TEST(RenderScene, KeptShadowMapTakesWhatItLacks) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  const MeshRef ground = Mesh::from_data(floor_tops(by_columns(square_cells(32))));
  struct Case {
    const char* what;
    std::function<void(Scene&)> change;
  } cases[] = {
      {"a caster shown", [](Scene& s) { s.tree.root()->find_child_as<MeshInstance3D>("Crate")->show(); }},
      {"the view widened", [](Scene& s) { s.cam->size = 34; }},
  };
  struct Result {
    FrameStats stats;
    std::vector<uint16_t> map;
    Image pic;
  };
  auto run = [&](const Case& c, bool top_ups) {
    r.shadow_top_ups = top_ups;
    Scene s;
    s.tree.root()->find_child_as<MeshInstance3D>("Floor")->hide();
    auto mat = std::make_shared<Material>();
    mat->albedo = {0.55f, 0.75f, 0.45f, 1};
    s.tree.root()->add<MeshInstance3D>(ground, mat, "Columns");
    auto* crate = s.tree.root()->add<MeshInstance3D>(Mesh::from_data(mesh_box({2, 2, 2})),
                                                     make_lit({0.6f, 0.5f, 0.3f, 1}), "Crate");
    crate->set_position({-6, 1, -4});
    crate->hide();
    auto* batch = s.tree.root()->add<MultiMeshInstance3D>("Posts");
    batch->mesh = Mesh::from_data(mesh_box({1, 3, 1}), make_lit({0.7f, 0.7f, 0.7f, 1}));
    batch->set_instance_count(12);
    for (int i = 0; i < 12; ++i)
      batch->set_instance_transform(i, glm::translate(glm::mat4(1.0f), glm::vec3(-30 + 5 * i, 1.5f, 16)));
    r.render_target(*s.target);
    c.change(s);
    r.render_target(*s.target);
    return Result{r.stats(), r.read_shadow_map(), r.read_back(*s.target)};
  };
  for (const Case& c : cases) {
    const Result topped = run(c, true), anew = run(c, false);
    EXPECT_EQ(topped.stats.shadow_maps_topped_up, 1) << c.what;
    EXPECT_EQ(topped.stats.shadow_maps_drawn, 0) << c.what;
    EXPECT_EQ(anew.stats.shadow_maps_drawn, 1) << c.what;
    EXPECT_LT(topped.stats.shadow_draws, anew.stats.shadow_draws) << c.what;
    ASSERT_FALSE(topped.map.empty()) << c.what;
    size_t differ = 0;
    for (size_t i = 0; i < topped.map.size() && i < anew.map.size(); ++i) differ += topped.map[i] != anew.map[i];
    EXPECT_EQ(topped.map.size(), anew.map.size()) << c.what;
    EXPECT_EQ(differ, 0u) << c.what;
    EXPECT_TRUE(topped.pic.rgba == anew.pic.rgba) << c.what;
  }
  r.shadow_top_ups = true;
  EXPECT_EQ(r.gl_errors(), 0);
}

}  // namespace
}  // namespace vo::render

namespace vo::render {
namespace {

// The shadow map the world samples comes out texel for texel, and the picture pixel for pixel,
// the same whichever way the live map (the kept map's texels with the moving casters over them)
// is made: taking the kept map's texels through copy draws (the casters drawn into the kept map
// in that frame drawn into it too) or through frame-buffer blits, and, where the kept map is
// drawn anew while casters move, with the casters drawn straight into the live map and the kept
// map drawn over the next frames, or drawn and copied whole. While a caster walks, over a kept map
// drawn anew, kept or topped up in the same frame (also in the frames the kept map is owed), with
// the sun turning in two frames running, and with a swaying caster shown over a map topped up or
// drawn anew while nothing else moved. The kept map, where there is one, is the same too. A
// frame that copies by draws draws only into the corner of the live map that holds what it
// copies and draws, also when the caster leaps away and back. The same over a floor drawn in
// column runs, of which the live map takes back only the runs that reach the last moving
// casters' box while the kept map is owed.
TEST(RenderScene, LiveShadowMapAsCopied) {
  REQUIRE_GL();
  Renderer& r = *GlEnv::get().renderer;
  auto node = [](Scene& s, const char* name) { return s.tree.root()->find_child_as<MeshInstance3D>(name); };
  auto walk = [&](Scene& s) {
    MeshInstance3D* p = node(s, "Pillar");
    p->set_position(p->position() + glm::vec3(0.37f, 0, 0.21f));
  };
  auto leap = [&](Scene& s, glm::vec3 by) {
    MeshInstance3D* p = node(s, "Pillar");
    p->set_position(p->position() + by);
  };
  auto turn_sun = [](Scene& s, float z) {
    s.sun->look_at(s.sun->global_position() + glm::vec3(1, -1.2f, z));
  };
  struct Step {
    const char* what;
    std::function<void(Scene&)> change;
    bool drawn, topped, moving;  // the kept map drawn anew, topped up; casters drawn over it
  } steps[] = {
      {"first frame", [](Scene&) {}, true, false, false},
      {"pillar moved", walk, true, false, true},
      {"pillar walks", walk, false, false, true},
      {"pillar walks on", walk, false, false, true},
      {"pillar leaps", [&](Scene& s) { leap(s, {2.5f, 0, 1.8f}); }, false, false, true},
      {"pillar leaps back", [&](Scene& s) { leap(s, {-2.5f, 0, -1.8f}); }, false, false, true},
      {"crate shown", [&](Scene& s) { node(s, "Crate")->show(), walk(s); }, false, true, true},
      {"pillar walks after the top-up", walk, false, false, true},
      {"sun turned", [&](Scene& s) { turn_sun(s, 0.1f), walk(s); }, true, false, true},
      {"pillar walks after the redraw", walk, false, false, true},
      {"sun turned while the pillar walks", [&](Scene& s) { turn_sun(s, 0.05f), walk(s); }, true, false, true},
      {"sun turned in the next frame", [&](Scene& s) { turn_sun(s, 0.15f), walk(s); }, true, false, true},
      {"bin shown after the redraw", [&](Scene& s) { node(s, "Bin")->show(), walk(s); }, false, true, true},
      {"pillar walks after that", walk, false, false, true},
      {"pillar walks again", walk, false, false, true},
      {"pillar walks once more", walk, false, false, true},
      {"pillar walks on and on", walk, false, false, true},
      {"pillar settled", [&](Scene& s) { for (int i = 0; i < 40; ++i) r.render_target(*s.target); }, false, false,
       false},
      {"post shown", [&](Scene& s) { node(s, "Post")->show(); }, false, true, false},
      {"swaying caster shown", [&](Scene& s) { node(s, "Sway")->show(); }, false, false, true},
      {"swaying caster sways", [](Scene&) {}, false, false, true},
      {"sun turned while it sways", [&](Scene& s) { turn_sun(s, 0.1f); }, true, false, true},
      {"swaying caster hidden", [&](Scene& s) { node(s, "Sway")->hide(); }, false, false, false},
      {"sun turned back", [&](Scene& s) { turn_sun(s, -0.1f); }, true, false, false},
      {"swaying caster shown again", [&](Scene& s) { node(s, "Sway")->show(); }, false, false, true},
  };
  struct Frame {
    FrameStats stats;
    std::vector<uint16_t> sampled, kept;
    Image pic;
  };
  struct Way {
    bool copy_draws, direct_redraws;
  };
  auto run = [&](Way way, bool columns) {
    r.shadow_copy_draws = way.copy_draws;
    r.shadow_direct_redraws = way.direct_redraws;
    Scene s;
    if (columns) {
      node(s, "Floor")->hide();
      auto mat = std::make_shared<Material>();
      mat->albedo = {0.55f, 0.75f, 0.45f, 1};
      s.tree.root()->add<MeshInstance3D>(Mesh::from_data(floor_tops(by_columns(square_cells(24)))), mat, "Columns");
    }
    auto add_box = [&](const char* name, glm::vec3 size, glm::vec3 at, MaterialRef m) {
      auto* b = s.tree.root()->add<MeshInstance3D>(Mesh::from_data(mesh_box(size)), m, name);
      b->set_position(at);
      b->hide();
    };
    add_box("Crate", {2, 2, 2}, {-6, 1, -4}, make_lit({0.6f, 0.5f, 0.3f, 1}));
    add_box("Bin", {1, 2, 1}, {3, 1, 6}, make_lit({0.3f, 0.5f, 0.6f, 1}));
    add_box("Post", {1, 4, 1}, {5, 2, -7}, make_lit({0.7f, 0.7f, 0.7f, 1}));
    // Reads the time (so it is drawn over the kept map each frame) and stands still.
    add_box("Sway", {1, 3, 1}, {-4, 1.5f, 5},
            make_shader_material(Shader::from_code(
                "#ifdef VO_VERTEX\nvoid vertex(inout Vertex v) { v.position.y += step(1.0e30, VO_TIME); }\n#endif\n",
                "sway")));
    std::vector<Frame> out;
    for (const Step& st : steps) {
      st.change(s);
      r.render_target(*s.target);
      out.push_back({r.stats(), r.read_sampled_shadow_map(), r.read_shadow_map(), r.read_back(*s.target)});
    }
    return out;
  };
  auto texels_differ = [](const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
    size_t n = 0;
    for (size_t k = 0; k < a.size() && k < b.size(); ++k) n += a[k] != b[k];
    return n + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
  };
  for (bool columns : {false, true}) {
    const std::vector<Frame> reference = run({false, false}, columns);
    for (Way way : {Way{true, false}, Way{false, true}, Way{true, true}}) {
      const std::vector<Frame> frames = run(way, columns);
      const std::string name = std::string(way.copy_draws ? "copy draws" : "blits") +
                               (way.direct_redraws ? ", casters straight into the live map" : "") +
                               (columns ? ", a floor of column runs" : "");
      int late = 0, kept_compared = 0;
      for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& st = steps[i];
        const FrameStats& f = frames[i].stats;
        EXPECT_EQ(f.shadow_maps_drawn, st.drawn ? 1 : 0) << st.what << ", " << name;
        EXPECT_EQ(f.shadow_maps_topped_up, st.topped ? 1 : 0) << st.what << ", " << name;
        EXPECT_EQ(f.shadow_moving_casters > 0, st.moving) << st.what << ", " << name;
        EXPECT_TRUE(frames[i].pic.rgba == reference[i].pic.rgba) << st.what << ", " << name;
        late += f.shadow_maps_drawn_late;
        ASSERT_FALSE(frames[i].sampled.empty()) << st.what << ", " << name;
        EXPECT_EQ(texels_differ(frames[i].sampled, reference[i].sampled), 0u) << st.what << ", " << name;
        if (frames[i].kept.empty()) continue;
        ++kept_compared;
        EXPECT_EQ(texels_differ(frames[i].kept, reference[i].kept), 0u) << st.what << ", " << name;
      }
      EXPECT_GT(kept_compared, 0) << name;
      EXPECT_EQ(late > 0, way.direct_redraws) << name;
    }
  }
  r.shadow_copy_draws = true;
  r.shadow_direct_redraws = true;
  EXPECT_EQ(r.gl_errors(), 0);
}

}  // namespace
}  // namespace vo::render
