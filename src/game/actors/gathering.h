// The hero's gathering at a mining vein or herb patch: the start (refused below the node's
// skill), the time it takes by skill, and the per-step progress that kneels, fills the cast bar
// and, when done, credits the materials and skill and has the node harvested. Graphics-free:
// the node is any scene node that is also a GatherSource.
#pragma once
#include <string_view>

#include "core/rng.h"
#include "game/actors/hero_rules.h"
#include "game/data/professions.h"
#include "platform/scene/node.h"

namespace vo::actors {

// What the hero's gathering asks of the node it works at.
class GatherSource {
 public:
  virtual ~GatherSource() = default;
  // The node kind's row (name, profession, material, skill needed, action word).
  virtual const data::NodeDef& info() const = 0;
  // The gathering completed: the node goes and its spot waits for a fresh one.
  virtual void harvest() = 0;
};

// Gathering takes 1.8 s at skill 0 and 0.006 s less per skill point (1.2 s at 100).
inline constexpr double kGatherBase = 1.8, kGatherPerSkill = 0.006;

// Starts gathering at `node` (a GatherSource): below the node's skill the banner "Requer %s %d"
// (with a HUD) and nothing else; otherwise the node replaces any gathering under way, progress
// restarts at 0 and riding the cart ends. False when refused.
bool start_gather(HeroState& h, Node* node, HeroEvents& ev);
// The time of the gathering under way by the node's profession skill; 1.8 s when none runs.
double gather_time(const HeroState& h);

// What one completed gathering gives, by skill s and the node's need.
struct GatherYield {
  int64_t mat = 0;    // of the node's material: 1, +1 from need + 25, +1 more with chance 0.15
  int64_t scrap = 0;  // mining only: 1 "sucata" with chance 0.12
  int skill = 0;      // 2 below need + 20, 1 below need + 50, else 0
};
GatherYield roll_gather_yield(int s, int need, bool mining, Pcg32& rng);

// One physics step of the gathering under way: cancelled (cast bar hidden) when the node is
// gone, the hero moves, a hit was taken since the last step or a basic attack runs; else the
// kneel plays, progress grows by dt and the cast bar shows "%s…"; at the total the yield is
// credited, "mine" or "herb" plays and the node is harvested.
void tick_gathering(HeroState& h, double dt, bool moving, Pcg32& rng, HeroEvents& ev);

}  // namespace vo::actors
