// The hero's rules: recomputing the derived stats of a fully geared hero (every slot filled with
// top-rarity items carrying stats, three enchantments, socketed runes and a four-piece set, with
// talents, a specialisation, both buffs and an ether level).
#include <benchmark/benchmark.h>

#include "game/actors/hero_rules.h"
#include "game/data/forge.h"
#include "game/data/talents.h"

using namespace vo;
using namespace vo::actors;

namespace {
HeroState geared_hero() {
  Pcg32 rng(42);
  HeroState h = fresh_hero("guardiao", rng);
  h.level = MAX_LEVEL;
  h.ether_level = 12;
  for (auto slot : data::slots()) {
    const std::string kind = slot.starts_with("anel") ? "anel" : std::string(slot);
    data::ItemRecord it = data::make(rng, kind, 5, MAX_LEVEL, h.class_id);
    it.plus = 10;
    for (int e = 0; e < data::kMaxEnchants; ++e) it.ench.push_back(data::roll_enchant(rng, it));
    it.socket = true;
    it.rune = std::make_shared<const data::ItemRecord>(data::make_rune(rng, 3));
    h.equipment.put(slot, std::move(it));
  }
  for (auto kind : {"elmo", "ombreiras", "peitoral", "luvas"})
    h.equipment.put(kind, data::make_set(rng, "malachar", kind, MAX_LEVEL, h.class_id));
  for (const auto& branch : data::branches(h.class_id))
    for (const auto& node : branch.talents) h.talents.emplace_back(node.id, node.max);
  h.spec = "bastiao";
  h.buffs.push_back({"elixir", "dmg_pct", 15.0, 300.0, "Elixir de Força"});
  h.buffs.push_back({"comida", "hp_pct", 12.0, 600.0, "Ensopado"});
  h.mounted = true;
  return h;
}
}  // namespace

static void BM_RecalcFullyGeared(benchmark::State& state) {
  HeroState h = geared_hero();
  for (auto _ : state) {
    recalc(h);
    benchmark::DoNotOptimize(h.damage);
  }
}
BENCHMARK(BM_RecalcFullyGeared)->Unit(benchmark::kMicrosecond);

// ---- movement --------------------------------------------------------------------------------
// One fixed step of the hero running in a circle over the streamed capital: input, timers, lava
// and water checks, move-and-slide against the chunks' block grids, step-up, the un-stick probe.

#include <cmath>

#include "game/actors/hero_body.h"
#include "game/terrain/client/voxel_terrain.h"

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
