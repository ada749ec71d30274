// Whole-continent generation and the map image, single thread.
#include <benchmark/benchmark.h>

#include "core/log.h"
#include "game/terrain/map_image.h"
#include "game/terrain/world.h"

using namespace vo::terrain;

// Times work on a world made from one fixed seed: generating it, drawing its map image, and asking
// it about single columns. Generation builds a new world in every pass, while the other two build
// theirs once into a static before the timed loop, so that cost stays out of their figures.
static void BM_Generate(benchmark::State& state) {
  vo::log::set_quiet(true);
  for (auto _ : state) {
    auto w = generate(WORLD_SEED);
    benchmark::DoNotOptimize(w->enemy_spots().size());
  }
  state.SetLabel("goal <= 1000 ms");
}
BENCHMARK(BM_Generate)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_MapImage(benchmark::State& state) {
  vo::log::set_quiet(true);
  static auto w = generate(WORLD_SEED);
  for (auto _ : state) {
    auto img = build_map_image(*w);
    benchmark::DoNotOptimize(img.data());
  }
  state.SetLabel("goal <= 150 ms");
}
BENCHMARK(BM_MapImage)->Unit(benchmark::kMillisecond);

// Queries in bulk, as the chunk builder and the spot placement call them.
static void BM_ColumnQueries(benchmark::State& state) {
  vo::log::set_quiet(true);
  static auto w = generate(WORLD_SEED);
  int x = 0;
  for (auto _ : state) {
    int sum = 0;
    for (int z = -300; z < -268; ++z)
      for (int i = 0; i < 32; ++i) sum += w->height_at(x + i, z) + w->top_at(x + i, z) + w->solid_at(x + i, 2, z);
    // Moves on by the 32 columns just read and wraps at 512, so sixteen neighbouring 32 by 32
    // patches take turns; each patch is the 1024 items counted below.
    x = (x + 32) % 512;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_ColumnQueries);
