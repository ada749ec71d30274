// Voxel model costs: a hero figure built and meshed from its appearance, and a 16^3 scenery
// model meshed with merged faces (argument 1) and without (argument 0), with the triangles and
// vertices of its solid surface.
#include <benchmark/benchmark.h>

#include "game/data/game_data.h"
#include "game/models/appearance.h"
#include "game/models/char_builder.h"
#include "game/models/vox_file.h"
#include "game/models/vox_mesh.h"

namespace {

using namespace vo::models;

void BM_HeroBuildAndMesh(benchmark::State& state) {
  const std::string cls(vo::data::classes()[size_t(state.range(0))].id);
  vo::Value app = default_appearance(cls);
  for (auto _ : state) {
    AssembledModel m = assemble(pre_shade(build_hero_cells(cls, app)), 0.0f, 0.05f);
    benchmark::DoNotOptimize(m.parts.data());
  }
  state.SetLabel(cls);
}
BENCHMARK(BM_HeroBuildAndMesh)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_HeroBuildOnly(benchmark::State& state) {
  vo::Value app = default_appearance("guardiao");
  for (auto _ : state) benchmark::DoNotOptimize(build_hero_cells("guardiao", app));
}
BENCHMARK(BM_HeroBuildOnly)->Unit(benchmark::kMillisecond);

// A ragged 16^3 block (a rock or bush): a solid ellipsoid with holes.
PartCells scenery16() {
  PartCells p;
  for (int x = 0; x < 16; ++x)
    for (int y = 0; y < 16; ++y)
      for (int z = 0; z < 16; ++z) {
        float dx = (x - 7.5f) / 8, dy = (y - 7.5f) / 8, dz = (z - 7.5f) / 8;
        if (dx * dx + dy * dy + dz * dz > 1.0f || cell_hash(x, y, z) % 9 == 0) continue;
        p.cells[cell_key(x, y, z)] = {0.5f, 0.5f, 0.55f, 1.0f};
      }
  return p;
}

void mesh_loop(benchmark::State& state, const std::vector<PartCells>& parts) {
  const MeshOptions opt{.merge = state.range(0) != 0};
  size_t triangles = 0, vertices = 0;
  for (auto _ : state) {
    AssembledModel m = assemble(parts, 0.0f, 1.0f / 16.0f, opt);
    triangles = m.parts[0].mesh.solid.triangle_count();
    vertices = m.parts[0].mesh.solid.vertex_count();
    benchmark::DoNotOptimize(m.parts.data());
  }
  state.counters["triangles"] = double(triangles);
  state.counters["vertices"] = double(vertices);
}

void BM_MeshScenery16(benchmark::State& state) { mesh_loop(state, {scenery16()}); }
BENCHMARK(BM_MeshScenery16)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_MeshSceneryFull16(benchmark::State& state) {
  PartCells p;
  for (int x = 0; x < 16; ++x)
    for (int y = 0; y < 16; ++y)
      for (int z = 0; z < 16; ++z) p.cells[cell_key(x, y, z)] = {0.4f, 0.6f, 0.3f, 1.0f};
  mesh_loop(state, {p});
}
BENCHMARK(BM_MeshSceneryFull16)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The largest tree of the start fields, read once and meshed (merged) as the build cache does on
// a miss: the chunk worker's cost for a new scenery model.
void BM_MeshTreeModel(benchmark::State& state) {
  const std::vector<PartCells> parts = to_part_cells(read_vox_file(path_for("carvalho")));
  size_t triangles = 0, vertices = 0;
  for (auto _ : state) {
    PartMesh m = merge_parts(assemble(parts, 0.0f, 1.0f / 16.0f));
    triangles = m.solid.triangle_count();
    vertices = m.solid.vertex_count();
    benchmark::DoNotOptimize(m.solid.positions.data());
  }
  state.counters["triangles"] = double(triangles);
  state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_MeshTreeModel)->Unit(benchmark::kMillisecond);

}  // namespace
