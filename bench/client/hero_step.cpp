// The hero's movement: one fixed step of the hero running in a circle over the streamed capital:
// input, timers, lava and water checks, move-and-slide against the chunks' block grids, step-up,
// the un-stick probe.
#include <benchmark/benchmark.h>

#include <cmath>

#include "game/actors/hero_body.h"
#include "game/terrain/client/voxel_terrain.h"

using namespace vo;
using namespace vo::actors;

namespace {
struct BenchWorld : HeroWorld {
  const HeroGround* g = nullptr;
  glm::vec3 spawn{0.0f};
  HeroBody* hero = nullptr;
  const HeroGround* ground() const override { return g; }
  glm::vec3 respawn_point() const override { return spawn; }
  void teleport_player(glm::vec3 p) override { hero->place_at(p); }
  glm::vec3 mouse_point() const override { return hero->position(); }
};
}  // namespace

static void BM_HeroStepOnStreamedTerrain(benchmark::State& state) {
  SceneTree tree;
  auto* vox = tree.root()->add<terrain::VoxelTerrain>();
  vox->generate(terrain::WORLD_SEED);
  const glm::vec3 spawn = vox->world().spawn_point();
  vox->update_stream(spawn, 9, false);
  WorldGround ground(vox->world());
  BenchWorld w;
  w.g = &ground;
  w.spawn = spawn;
  auto* hero = tree.root()->add<HeroBody>();
  w.hero = hero;
  hero->world = &w;
  hero->place_at(spawn);
  double a = 0.0;
  for (auto _ : state) {
    a += 0.02;
    hero->input.keys = {float(std::cos(a)), float(std::sin(a))};
    hero->physics_step(1.0 / 60.0);
    benchmark::DoNotOptimize(hero->position());
  }
}
BENCHMARK(BM_HeroStepOnStreamedTerrain)->Unit(benchmark::kMicrosecond);
