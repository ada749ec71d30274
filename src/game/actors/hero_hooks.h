// The developer start hooks that put the hero into a chosen state after the world's build order:
// gold, loot, gear, spec, ether, forgedemo, profdemo, outfit (in that order), the set line of `open=sets`,
// and the start level. The shell reads them from the command line into `HeroHooks`, which travel
// with the world's start values to the hero node; each hook prints what the game prints for it,
// and none changes anything when its option is absent.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vo {
class Pcg32;
}

namespace vo::actors {

struct HeroState;
class HeroEvents;

// The hero's start hooks as given on the command line (numbers as the options read them).
struct HeroHooks {
  std::optional<int64_t> gold;
  std::optional<int> loot;    // random drops into the bag
  std::optional<int> gear;    // full gear of this rarity
  std::optional<std::string> spec;
  std::optional<int64_t> ether;
  bool forgedemo = false;
  bool profdemo = false;      // professions at 60, two learned, materials, crafts and uses
  std::optional<int> outfit;  // outfit palette to unlock and wear
  bool open_sets = false;     // `open=sets`: the test set
};

// Sets the level (held to 1..140, experience kept inside it), recomputes and fills health: the
// hub's step for the chosen character's level or `--level`.
void set_level(HeroState& h, int level, HeroEvents& ev);

// Runs the hooks in the order gold, loot, gear, spec, ether, forgedemo, profdemo, outfit. Returns the
// console lines printed. (`open_sets` runs with the window hooks: wear_test_set.)
std::vector<std::string> run_start_hooks(HeroState& h, const HeroHooks& hooks, Pcg32& rng, HeroEvents& ev);

// `open=sets`: the set "malachar" worn in "elmo", "ombreiras", "peitoral" and "luvas" at the
// hero's level, its "botas" into the bag, stats recomputed; returns the printed "SETTEST" line.
std::string wear_test_set(HeroState& h, Pcg32& rng, HeroEvents& ev);

}  // namespace vo::actors
