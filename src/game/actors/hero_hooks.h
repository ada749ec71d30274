// The developer start hooks that put the hero into a chosen state once the world is built:
// gold, loot, gear, spec, ether, forgedemo, outfit (in that order), the set line of `open=sets`,
// and the start level. Each prints what the game prints for it; none changes anything when its
// option is absent.
#pragma once
#include <string>
#include <vector>

#include "core/rng.h"
#include "game/actors/hero_rules.h"

namespace vo::shell {
class CommandLine;
}

namespace vo::actors {

// Sets the level (held to 1..140, experience kept inside it), recomputes and fills health: the
// hub's step for the chosen character's level or `--level`.
void set_level(HeroState& h, int level, HeroEvents& ev);

// Runs the hero's hooks given on the command line, in the order gold, loot, gear, spec, ether,
// forgedemo, outfit. Returns the console lines printed.
std::vector<std::string> run_start_hooks(HeroState& h, const shell::CommandLine& cli, Pcg32& rng,
                                         HeroEvents& ev);

// `open=sets`: the set "malachar" worn in "elmo", "ombreiras", "peitoral" and "luvas" at the
// hero's level, its "botas" into the bag, stats recomputed; returns the printed "SETTEST" line.
std::string wear_test_set(HeroState& h, Pcg32& rng, HeroEvents& ev);

}  // namespace vo::actors
