// Status effects and the receiving side of hits, as rules shared by every Combatant: timers that
// never add up (the larger of the remaining and the new time is kept), the burn with its stored
// strength and half-second ticks, the shatter of a frozen monster, and how monsters, bosses and
// hero bots each scale or ignore a status and a hit.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

namespace vo::actors {

enum class Status { stun, freeze, slow, root, taunt, burn };
// "stun", "freeze", "slow", "root", "taunt", "burn"; anything else: none.
std::optional<Status> parse_status(std::string_view kind);

// Which column of the rules an actor follows.
enum class StatusRules { monster, boss, hero_bot };

// Seconds between burn ticks; each tick takes half the stored strength (damage per second).
inline constexpr double kBurnTick = 0.5;

struct StatusTimers {
  double stun_t = 0, freeze_t = 0, slow_t = 0, root_t = 0, taunt_t = 0, burn_t = 0;
  double burn_tick = 0;  // counts down while burning; a fresh actor ticks on its first step
  double burn_dps = 0;   // stored burn strength, never lowered

  bool stunned() const { return stun_t > 0; }
  bool frozen() const { return freeze_t > 0; }
  bool disabled() const { return stunned() || frozen(); }
  bool slowed() const { return slow_t > 0; }
  bool rooted() const { return root_t > 0; }
  bool taunted() const { return taunt_t > 0; }
  bool burning() const { return burn_t > 0; }

  // Runs every timer down by dt (stopping at zero) and returns the burn loss of this step: half
  // the stored strength when a tick falls in it, else 0.
  double step(double dt);
};

// Sets a timer to the larger of its remaining time and `dur`.
inline void extend(double& timer, double dur) {
  if (dur > timer) timer = dur;
}

// Burn strength that the local hero lends to every burn: its damage × 0.4, × 1.5 more for the
// "piromante" specialisation.
double burn_strength(double hero_damage, std::string_view spec);

// Applies a status under an actor's rules, `burn` being the strength from burn_strength. Returns
// the status that took effect (a boss's freeze becomes a slow), or none when the actor ignores
// it; a boss's taunt returns Status::taunt without a timer (the boss turns aggressive).
std::optional<Status> apply_status(StatusRules rules, StatusTimers& st, std::string_view kind, double dur,
                                   double burn);

struct HitOutcome {
  double lost = 0;       // health to subtract, show and report
  bool shatter = false;  // a frozen monster's freeze was ended by a "melee" hit
};
// The health an incoming hit of final damage `dmg` takes under an actor's rules: a "melee" hit on
// a frozen monster deals double and ends the freeze; a hero bot loses 0.6 of it.
HitOutcome resolve_hit(StatusRules rules, StatusTimers& st, double dmg, std::string_view kind);

// Damage popups: the amount cut toward zero, "!" after it when critical.
std::string hit_popup_text(double lost, bool crit);
inline constexpr glm::vec3 kPopupHit{1.0f, 0.95f, 0.6f};
inline constexpr glm::vec3 kPopupCrit{1.0f, 0.6f, 0.15f};
inline constexpr glm::vec3 kPopupBurn{1.0f, 0.55f, 0.15f};
inline constexpr glm::vec3 kIceBlue{0.6f, 0.9f, 1.0f};
inline constexpr std::string_view kShatterText = "ESTILHAÇAR!";
inline constexpr std::string_view kFrozenText = "Congelado";
// Burn popups show the loss rounded up to a whole number.
std::string burn_popup_text(double loss);

// A monster's knockback: the push velocity, fading at 28 units/s per second, and the hop upward.
inline constexpr double kKnockFade = 28.0;
struct Knockback {
  glm::vec3 vel{0.0f};
  float hop = 0.0f;
};
Knockback monster_knockback(glm::vec3 dir, double force);
// Moves a knockback velocity toward zero by kKnockFade × dt.
glm::vec3 fade_knock(glm::vec3 knock, double dt);
// A hero bot is moved at once by the horizontal part of dir × min(force, 6) × 0.05.
glm::vec3 hero_bot_push(glm::vec3 dir, double force);

}  // namespace vo::actors
