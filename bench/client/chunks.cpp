// Chunk building: the block map with its mesh and collision grid, the whole build with props
// and grass, the atlas, and the frame time of the default view off-screen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/log.h"
#include "game/terrain/client/atlas.h"
#include "game/terrain/client/chunk_build.h"
#include "game/world/client/world_hub.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

namespace {

using namespace vo;
using namespace vo::terrain;

const World& world() {
  static std::unique_ptr<World> w = [] {
    log::set_quiet(true);
    auto p = std::make_unique<World>();
    p->generate(WORLD_SEED);
    return p;
  }();
  return *w;
}

// The capital's chunk, a forest chunk with a river, and a peak chunk.
const ChunkCoord CHUNKS[] = {{0, 0}, {0, -5}, {4, -5}};

void BM_ChunkMeshAndCollision(benchmark::State& state) {
  const ChunkCoord c = CHUNKS[state.range(0)];
  const WorldGround g(world());
  size_t tris = 0, vertices = 0;
  for (auto _ : state) {
    ChunkBlocks cb = chunk_blocks(g, c.x, c.z);
    MeshData m = mesh_chunk(cb, g);
    BlockGrid grid = collision_grid(cb);
    tris = m.triangle_count();
    vertices = m.vertex_count();
    benchmark::DoNotOptimize(grid);
  }
  state.counters["triangles"] = double(tris);
  state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_ChunkMeshAndCollision)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_ChunkBuildWhole(benchmark::State& state) {
  const ChunkCoord c = CHUNKS[state.range(0)];
  static ModelCache models(voxel_model_loader());
  build_chunk(world(), c, {}, models);  // models load once per terrain, as in play
  for (auto _ : state) {
    ChunkBuild b = build_chunk(world(), c, {}, models);
    benchmark::DoNotOptimize(b);
  }
}
BENCHMARK(BM_ChunkBuildWhole)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// What the renderer works out for a chunk's terrain mesh at its first draw, besides the upload:
// the facing order of its triangles, its column runs and its pieces.
void BM_ChunkMeshCaches(benchmark::State& state) {
  const ChunkCoord c = CHUNKS[state.range(0)];
  const WorldGround g(world());
  const MeshData m = mesh_chunk(chunk_blocks(g, c.x, c.z), g);
  for (auto _ : state) {
    auto mesh = render::Mesh::from_data(m);
    benchmark::DoNotOptimize(mesh->face_order(0));
    benchmark::DoNotOptimize(mesh->runs(0));
    benchmark::DoNotOptimize(mesh->pieces());
  }
  state.counters["upload_kb"] = double(render::upload_bytes(m)) / 1024.0;
}
BENCHMARK(BM_ChunkMeshCaches)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_Atlas(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(atlas::make_pixels());
}
BENCHMARK(BM_Atlas)->Unit(benchmark::kMicrosecond);

// The default view (capital, hour 17, yaw 45, zoom 15) in a 1280 x 720 window with the world
// picture at half resolution, over 300 frames on this machine's renderer.
void BM_DefaultViewFrame(benchmark::State& state) {
  render::WindowOptions o;
  o.mode = render::GraphicsMode::Gl;
  o.hidden = true;
  o.vsync = false;
  auto window = render::Window::open(o);
  if (window->is_null()) {
    state.SkipWithError("no GL context");
    return;
  }
  render::Renderer renderer(window.get());
  SceneTree tree;
  auto* vp = tree.root()->add<render::RenderTarget>("World3D", glm::ivec2(640, 360));
  auto* pic = tree.root()->add<render::ScreenPicture>("View");
  pic->source = vp;
  auto* hub = vp->add<world::WorldHub>(world::StartValues{});
  // Variants to see where the time goes: 1 without ambient occlusion, 2 without glow either,
  // 3 without the sun's shadows either.
  const int variant = int(state.range(0));
  if (variant >= 1) hub->sky().env->ssao_enabled = false;
  if (variant >= 2) hub->sky().env->glow_enabled = false;
  if (variant == 3) vp->shadows = false;
  for (int i = 0; i < 30; ++i) {  // warm-up: shaders, uploads
    tree.step(1.0 / 60.0);
    renderer.draw_frame(tree);
    window->swap();
  }
  std::vector<double> ms;
  for (auto _ : state) {
    ms.clear();
    for (int i = 0; i < 300; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      tree.step(1.0 / 60.0);
      renderer.draw_frame(tree);
      window->swap();
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[size_t(double(ms.size()) * 0.99)];
  state.counters["draw_calls"] = renderer.stats().draw_calls;
  state.counters["triangles"] = double(renderer.stats().triangles);
  state.counters["shadow_draws"] = double(renderer.stats().shadow_draws);
  state.counters["shadow_triangles"] = double(renderer.stats().shadow_triangles);
  tree.root()->remove_child(pic);
  tree.root()->remove_child(vp);
}
BENCHMARK(BM_DefaultViewFrame)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
