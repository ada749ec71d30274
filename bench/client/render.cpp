// Frame time of an off-screen scene of N chunk-sized voxel meshes (32 x 32 columns each) with a
// shadowing sun, fog and a point light, drawn into a low-resolution target and shown through a
// nearest-neighbour picture. Reports draw calls and triangles per frame. BM_PostPass: the
// post-processing pass of the world's picture alone, without its glow and with it drawn two ways.
#include <algorithm>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include "core/log.h"
#include "core/noise.h"
#include "core/rng.h"
#include "platform/render/nodes.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

namespace {

using namespace vo;
using namespace vo::render;

GraphicsContext& gl_context() {
  log::set_quiet(true);
  static GraphicsContext g(WindowOptions::offscreen(1280, 720));
  return g;
}

// The exposed faces of a random height field of 32 x 32 columns (like a streamed chunk).
MeshData chunk_mesh(uint64_t seed) {
  Pcg32 rng(seed);
  int h[34][34];
  for (auto& row : h)
    for (int& v : row) v = int(rng.randi_range(2, 6));
  MeshData m;
  auto quad = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n, float shade) {
    for (glm::vec3 p : {a, c, b, a, d, c}) {
      m.positions.push_back(p);
      m.normals.push_back(n);
      m.colors.push_back({shade, shade, shade, 1});
      m.uvs.push_back({0, 0});
    }
  };
  for (int x = 1; x <= 32; ++x)
    for (int z = 1; z <= 32; ++z) {
      const float y = float(h[x][z]);
      const float fx = float(x - 1), fz = float(z - 1);
      quad({fx, y, fz + 1}, {fx + 1, y, fz + 1}, {fx + 1, y, fz}, {fx, y, fz}, {0, 1, 0}, 1.0f);
      for (int k = h[x + 1][z]; k < h[x][z]; ++k)
        quad({fx + 1, k + 0.f, fz + 1}, {fx + 1, k + 0.f, fz}, {fx + 1, k + 1.f, fz}, {fx + 1, k + 1.f, fz + 1},
             {1, 0, 0}, 0.84f);
      for (int k = h[x][z + 1]; k < h[x][z]; ++k)
        quad({fx, k + 0.f, fz + 1}, {fx + 1, k + 0.f, fz + 1}, {fx + 1, k + 1.f, fz + 1}, {fx, k + 1.f, fz + 1},
             {0, 0, 1}, 0.9f);
    }
  return m;
}

// The benchmarks' camera, the current camera of `target`: orthographic, a view 40 units high,
// looking down at the middle chunk from above its +z side.
void add_bench_camera(Node& root, RenderTarget& target) {
  auto* cam = root.add<Camera3D>("Cam");
  cam->size = 40;
  cam->near = 1;
  cam->far = 170;
  cam->set_position({0, 43, 43});
  cam->look_at({0, 0, 0});
  cam->make_current(&target);
}

void BM_RenderChunks(benchmark::State& state) {
  GraphicsContext& gl = gl_context();
  if (!gl.gl()) {
    state.SkipWithError("no OpenGL 3.3 window");
    return;
  }
  const int n = int(state.range(0));
  SceneTree tree;
  Node* root = tree.root();
  auto* target = root->add<RenderTarget>("World", glm::ivec2(448, 252));
  auto env = std::make_shared<Environment>();
  env->fog_enabled = true;
  env->tonemap = Tonemap::Filmic;
  root->add<WorldEnvironment>("Env", env);
  auto mat = std::make_shared<Material>();
  mat->vertex_color = true;
  mat->albedo = {0.5f, 0.7f, 0.4f, 1};
  const int side = std::max(1, int(std::ceil(std::sqrt(double(n)))));
  // Optional props: a batch of heavy round "trees" (about 5k triangles each) scattered on
  // every chunk, as the terrain's prop batches are.
  const int props = int(state.range(1));
  MeshRef tree_mesh = Mesh::from_data(mesh_sphere(1.5f, 40, 64), make_lit({0.3f, 0.6f, 0.25f, 1}));
  for (int i = 0; i < n; ++i) {
    auto* c = root->add<MeshInstance3D>(Mesh::from_data(chunk_mesh(uint64_t(i) + 1)), mat);
    c->set_position({float(i % side) * 32.0f - side * 16.0f, 0, float(i / side) * 32.0f - side * 16.0f});
    if (props <= 0) continue;
    auto* batch = c->add<MultiMeshInstance3D>("trees");
    batch->mesh = tree_mesh;
    batch->set_instance_count(props);
    Pcg32 rng(uint64_t(i) * 7 + 3);
    for (int k = 0; k < props; ++k)
      batch->set_instance_transform(
          k, glm::translate(glm::mat4(1.0f), {float(rng.randf_range(1.0, 31.0)), 7.5f, float(rng.randf_range(1.0, 31.0))}));
  }
  auto* sun = root->add<DirectionalLight3D>("Sun");
  sun->shadow_enabled = true;
  sun->look_at({1, -1.2f, -0.5f});
  root->add<PointLight3D>("Fire")->set_position({0, 8, 0});
  add_bench_camera(*root, *target);
  auto* pic = root->add<ScreenPicture>("View");
  pic->source = Ref<RenderTarget>(target);

  Renderer& r = *gl.renderer;
  r.draw_frame(tree);  // uploads and shader compiles stay out of the timing
  for (auto _ : state) {
    r.draw_frame(tree);
    gl.window->swap();
  }
  state.counters["draw_calls"] = r.stats().draw_calls;
  state.counters["triangles"] = double(r.stats().triangles);
  state.counters["shadow_draws"] = r.stats().shadow_draws;
  state.counters["shadow_triangles"] = double(r.stats().shadow_triangles);
  state.counters["instances_culled"] = double(r.stats().instances_culled);
  state.counters["shadow_instances_culled"] = double(r.stats().shadow_instances_culled);
}
// Chunks, props per chunk.
BENCHMARK(BM_RenderChunks)
    ->Args({9, 0})
    ->Args({25, 0})
    ->Args({49, 0})
    ->Args({25, 24})
    ->Unit(benchmark::kMillisecond);

// The post-processing pass of a 640 x 360 world target (the game's world picture at `res` 0.5 of
// a 1280 x 720 window) with the world environment's glow and, as the argument says, its ambient
// occlusion, each frame's pass finished before and after (the pass timers' serial mode): its
// whole cost alone. Each iteration draws three frames in turn: without the glow, with the glow in
// five passes and in two (Renderer::glow_two_passes), so that other load on the machine moves the
// three alike; reports the median of each (and the tenth fastest of the two passes) and the
// medians of the paired differences: what the glow costs in two passes, what five cost more.
void BM_PostPass(benchmark::State& state) {
  GraphicsContext& gl = gl_context();
  if (!gl.gl()) {
    state.SkipWithError("no OpenGL 3.3 window");
    return;
  }
  SceneTree tree;
  Node* root = tree.root();
  auto* target = root->add<RenderTarget>("World", glm::ivec2(640, 360));
  auto env = std::make_shared<Environment>();
  env->tonemap = Tonemap::Filmic;
  env->exposure = 1.05f;
  env->glow_intensity = 0.55f;
  env->glow_bloom = 0.06f;
  env->glow_threshold = 0.95f;
  env->ssao_enabled = state.range(0) != 0;
  env->ssao_radius = 1.2f;
  env->ssao_intensity = 1.6f;
  root->add<WorldEnvironment>("Env", env);
  auto mat = std::make_shared<Material>();
  mat->vertex_color = true;
  mat->albedo = {0.9f, 1.2f, 0.8f, 1};
  for (int i = 0; i < 9; ++i)
    root->add<MeshInstance3D>(Mesh::from_data(chunk_mesh(uint64_t(i) + 1)), mat)
        ->set_position({float(i % 3) * 32.0f - 48.0f, 0, float(i / 3) * 32.0f - 48.0f});
  root->add<DirectionalLight3D>("Sun")->look_at({1, -1.2f, -0.5f});
  add_bench_camera(*root, *target);
  root->add<ScreenPicture>("View")->source = Ref<RenderTarget>(target);

  Renderer& r = *gl.renderer;
  auto post = [&](bool glow, bool two) {
    env->glow_enabled = glow;
    r.glow_two_passes = two;
    r.draw_frame(tree);
    gl.window->swap();
    return r.stats().cpu_ms[int(RenderPass::Post)];
  };
  r.pass_timers = true;
  r.pass_timers_serial = true;
  post(false, true);  // uploads and shader compiles stay out of the timing
  post(true, false);
  post(true, true);
  std::vector<double> off, five, two, cost, more;
  for (auto _ : state) {
    off.push_back(post(false, true));
    five.push_back(post(true, false));
    two.push_back(post(true, true));
    cost.push_back(two.back() - off.back());
    more.push_back(five.back() - two.back());
  }
  r.pass_timers_serial = false;
  r.pass_timers = false;
  r.glow_two_passes = true;
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  state.counters["serial_post_ms"] = median(two);
  state.counters["serial_post_five_ms"] = median(five);
  state.counters["serial_post_no_glow_ms"] = median(off);
  std::sort(two.begin(), two.end());
  state.counters["serial_post_p10_ms"] = two[two.size() / 10];
  state.counters["glow_ms"] = median(cost);
  state.counters["five_more_ms"] = median(more);
  state.counters["failed_shaders"] = r.failed_shaders();
}
// Ambient occlusion off, on.
BENCHMARK(BM_PostPass)->Arg(0)->Arg(1)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
