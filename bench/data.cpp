// Costs of the data rules that run per kill, per stat calculation and per tooltip.
#include <benchmark/benchmark.h>

#include "game/data/forge.h"
#include "game/data/items.h"
#include "game/data/talents.h"

using namespace vo;
using namespace vo::data;

static void BM_RandomDrop(benchmark::State& state) {
  // The generator lives across iterations, so successive drops draw different numbers, while the
  // fixed seed repeats the same sequence in each run.
  Pcg32 rng(1);
  for (auto _ : state) benchmark::DoNotOptimize(random_drop(rng, 60, "clerigo", 0.05));
}
BENCHMARK(BM_RandomDrop);

static void BM_Describe(benchmark::State& state) {
  Pcg32 rng(2);
  ItemRecord it = make_set(rng, "ymir", "peitoral", 90, "guardiao");
  it.plus = 6;
  // Both enchant calls draw on this one variable.
  int64_t ether = 1000;
  enchant(it, 0, ether, rng);
  enchant(it, 1, ether, rng);
  Equipment eq = starting_equipment(rng, "guardiao");
  // Equipped only after the plus and the enchants are set, so the item goes in with the same state
  // as the one described.
  eq.put("peitoral", it);
  for (auto _ : state) benchmark::DoNotOptimize(describe(it, eq));
}
BENCHMARK(BM_Describe);

// The hero resolves every spent node on each stat calculation.
static void BM_FindTalentsOfFullTree(benchmark::State& state) {
  // The ids are gathered before timing starts. An iteration looks up the whole tree, so its time
  // is the sum over all nodes, not the cost of one lookup.
  std::vector<std::string> ids;
  for (const TalentBranch& b : branches("sombra"))
    for (const TalentNode& n : b.talents) ids.push_back(n.id);
  for (auto _ : state)
    for (const std::string& id : ids) benchmark::DoNotOptimize(find_talent("sombra", id));
}
BENCHMARK(BM_FindTalentsOfFullTree);

static void BM_ItemRecordRoundTrip(benchmark::State& state) {
  Pcg32 rng(3);
  ItemRecord it = make(rng, "arma", 3, 50, "arcanista");
  for (auto _ : state) benchmark::DoNotOptimize(ItemRecord::from_value(decode(encode(it.to_value())).value()));
}
BENCHMARK(BM_ItemRecordRoundTrip);
