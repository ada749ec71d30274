// Forty live monsters fighting the hero on block ground: every monster's physics step (gravity,
// status timers, decisions, the ledge ray, slide-move against the ground and each other) per
// 60 Hz step of the scene tree.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "game/actors/monster.h"
#include "game/data/monster_kinds.h"

using namespace vo;
using namespace vo::actors;

namespace {

struct StandingHero : HeroTarget {
  glm::vec3 position() const override { return {0, 0, 0}; }
  bool alive() const override { return true; }
  bool in_stealth() const override { return false; }
  void take_damage(double) override {}
};

struct BenchWorld : MonsterWorld {
  StandingHero hero_;
  Pcg32 random{9};
  HeroTarget* hero() override { return &hero_; }
  Pcg32& rng() override { return random; }
};

}  // namespace

static void BM_FortyMonstersFightingTheHero(benchmark::State& state) {
  SceneTree tree;
  BenchWorld world;
  BlockGrid ground({-48, -2, -48}, {96, 2, 96});
  for (int x = -48; x < 48; ++x)
    for (int z = -48; z < 48; ++z) ground.set({x, -1, z}, true);
  tree.root()->add<StaticBody3D>("Ground")->add_grid(std::move(ground));
  auto kinds = data::monster_kinds();
  for (int i = 0; i < 40; ++i) {
    auto m = std::make_unique<Monster>();
    m->world = &world;
    m->kind_id = std::string(kinds[size_t(i) % kinds.size()].id);
    float a = 6.2831853f * float(i) / 40.0f, r = 3.0f + float(i % 5) * 2.0f;
    m->home = {std::cos(a) * r, 0.0f, std::sin(a) * r};
    m->set_position(m->home + glm::vec3(0, 0.1f, 0));
    tree.root()->add_child(std::move(m))->aggro(1e9);
  }
  for (int i = 0; i < 120; ++i) tree.step(SceneTree::kPhysicsStep);  // crowd around the hero
  for (auto _ : state) tree.step(SceneTree::kPhysicsStep);
  state.counters["monsters"] = double(tree.group_size("enemy"));
}
BENCHMARK(BM_FortyMonstersFightingTheHero)->Unit(benchmark::kMicrosecond);
