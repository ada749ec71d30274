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
