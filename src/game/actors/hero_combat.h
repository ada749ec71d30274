// The hero's combat rules on its own state: the basic-attack chains of the four melee classes,
// the combo counter, haste, the delayed-action queue, and the dealer's arithmetic of one hit
// (crit, class and specialisation multipliers, life steal and rage) and of damage taken
// (armour and damage reduction). Graphics-free and world-free; HeroBody applies them to the
// combatants it strikes and shows the effects.
#pragma once
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include <glm/vec3.hpp>

#include "core/rng.h"
#include "game/actors/hero_state.h"

namespace vo::actors {

// One step of a melee chain.
struct ComboStep {
  std::string_view anim;         // one-shot animation kind
  double len = 0.0;              // animation length, s
  double hit = 0.0;              // time from the attack's start to the hit, s
  std::optional<double> tilt;    // slash tilt; none: no slash
  std::optional<double> tilt2;   // a second slash's tilt
  double r = 1.6;                // slash radius
  double arc = 2.2;              // slash arc, radians
  double lunge = 0.0;            // forward speed added while lunging
  double cd = 0.0;               // time until the next attack may start
  double dmg = 1.0;              // factor on the hero's damage
  double reach = 2.1;            // reach from the hero (the target's hit radius is added)
  double cone = 0.35;            // smallest cosine to the target; -1 hits all around
  double force = 4.0;            // knockback
  double stun = 0.0;             // stun on every target hit, s (0: none)
  std::string_view final;        // finisher: "terra", "giro", "luz", "sombra"; empty otherwise
};

// The melee hit used before any chain step was set.
inline constexpr ComboStep kDefaultStep{};

// The chain of a class; empty for the mage and the hunter.
std::span<const ComboStep> combo_chain(std::string_view class_id);
// The step record the hero's `step` number names in its class's chain (the default otherwise).
const ComboStep& current_step(const HeroState& h);
// Slash colour of a melee class (white for any other).
glm::vec3 slash_color(std::string_view class_id);

bool is_melee(std::string_view class_id);
// 1.4 while the war cry runs, else 1.0.
double haste(const HeroState& h);
// The chain's next step number: (combo mod n) + 1 while the window is open, else 1.
void next_combo(HeroState& h, int n);
void play_anim(HeroState& h, std::string_view kind, double len);
// Queues an action `delay` seconds from now.
void later(HeroState& h, double delay, std::function<void()> act);
// Counts the queue down, last entry first; entries that fall due are removed and run while the
// hero is alive (latest-queued first within one step).
void run_pending(HeroState& h, double dt);

// Sets the melee step's timers and lunge for the step number `combo` of a chain:
// hit time, cooldown (shortened by haste for the berserker), the cooldown sweep, the window.
void start_melee_step(HeroState& h, const ComboStep& s);

// ---- one hit of the hero ------------------------------------------------------------------------

// What the dealer's rules read of the target.
struct HitTarget {
  bool frozen = false;
  bool boss = false;
  glm::vec3 facing{0.0f};  // zero: no facing
};

struct HitRoll {
  double dmg = 0.0;    // final damage
  bool crit = false;
  bool ambush = false;  // the stealth opener ("Emboscada!")
  bool stun = false;    // the shield-breaker's stun before the hit
};

// The multiplier M of one hit, without the crit and the random spread, consuming the sombra's
// stealth and `crit_next` (reported through `roll`).
double hit_multiplier(HeroState& h, const HitTarget& t, glm::vec3 d, std::string_view kind, HitRoll& roll);
// The whole roll of one hit: crit, stun chance, multiplier and spread.
HitRoll roll_hit(HeroState& h, const HitTarget& t, double base, glm::vec3 d, std::string_view kind, Pcg32& rng);
// After a hit of `final` damage: life steal, then the berserker's rage and its heals.
void after_hit(HeroState& h, double final);
// Heals by `amount`, capped at max_hp.
void heal(HeroState& h, double amount);

// Incoming damage after armour and damage reduction.
double reduce_damage(const HeroState& h, double amount);

}  // namespace vo::actors
