/*
 * Turns named statuses and incoming hits into timer changes and amounts under three sets of rules.
 * apply_status parses the name and sets or refuses a timer, and StatusTimers::step later drains
 * the timers and pays out the burn. resolve_hit reads and clears the same freeze timer, so a
 * freeze applied earlier changes the next melee hit on a monster. The popup and push functions
 * keep no state.
 */
#include "game/actors/status.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/geometric.hpp>

namespace vo::actors {

std::optional<Status> parse_status(std::string_view kind) {
  if (kind == "stun") return Status::stun;
  if (kind == "freeze") return Status::freeze;
  if (kind == "slow") return Status::slow;
  if (kind == "root") return Status::root;
  if (kind == "taunt") return Status::taunt;
  if (kind == "burn") return Status::burn;
  return std::nullopt;
}

double StatusTimers::step(double dt) {
  // Read before the timers drop, so the step in which the burn runs out can still tick.
  bool was_burning = burning();
  for (double* t : {&stun_t, &freeze_t, &slow_t, &root_t, &taunt_t, &burn_t}) *t = std::max(0.0, *t - dt);
  if (!was_burning) return 0.0;
  // The countdown pauses while nothing burns and is not restarted by a new burn. It begins at 0,
  // so a first burn of strength 12 takes 6 on its first step and 6 more about every half second. A
  // step pays one tick at most, however long it is.
  burn_tick -= dt;
  if (burn_tick > 0) return 0.0;
  burn_tick = kBurnTick;
  return burn_dps * kBurnTick;
}

double burn_strength(double hero_damage, std::string_view spec) {
  return hero_damage * 0.4 * (spec == "piromante" ? 1.5 : 1.0);
}

std::optional<Status> apply_status(StatusRules rules, StatusTimers& st, std::string_view kind, double dur,
                                   double burn) {
  std::optional<Status> s = parse_status(kind);
  if (!s) return std::nullopt;
  switch (rules) {
    case StatusRules::monster:
      switch (*s) {
        case Status::stun: extend(st.stun_t, dur); break;
        case Status::freeze: extend(st.freeze_t, dur); break;
        case Status::slow: extend(st.slow_t, dur); break;
        case Status::root: extend(st.root_t, dur); break;
        case Status::taunt: extend(st.taunt_t, dur); break;
        case Status::burn: break;
      }
      break;
    case StatusRules::boss:
      switch (*s) {
        case Status::stun:
        case Status::root: return std::nullopt;
        case Status::freeze:
        // A boss's freeze_t is left alone: a 4 s freeze becomes a 2 s slow, and the caller is told
        // slow, not freeze.
        case Status::slow: extend(st.slow_t, 0.5 * dur); return Status::slow;
        case Status::taunt: return Status::taunt;
        case Status::burn: break;
      }
      break;
    case StatusRules::hero_bot:
      switch (*s) {
        case Status::stun: extend(st.stun_t, 0.7 * dur); break;
        case Status::freeze:
          // A hero bot's freeze also stuns, for a shorter time: 2 s gives 1.4 s of freeze and 1 s
          // of stun.
          extend(st.freeze_t, 0.7 * dur);
          extend(st.stun_t, 0.5 * dur);
          break;
        case Status::slow: extend(st.slow_t, dur); break;
        case Status::root:
        case Status::taunt:
        case Status::burn: return std::nullopt;
      }
      break;
  }
  // Only monsters and bosses get here with a burn, as the hero bot's case has returned. Time and
  // strength keep their maxima separately: 20 per second for 2 s, followed at once by 10 for 5 s,
  // burns at 20 for 5 s.
  if (*s == Status::burn) {
    extend(st.burn_t, dur);
    st.burn_dps = std::max(st.burn_dps, burn);
  }
  return s;
}

HitOutcome resolve_hit(StatusRules rules, StatusTimers& st, double dmg, std::string_view kind) {
  HitOutcome out{dmg, false};
  if (rules == StatusRules::hero_bot) out.lost = 0.6 * dmg;
  if (rules == StatusRules::monster && kind == "melee" && st.frozen()) {
    out.lost = 2.0 * dmg;
    out.shatter = true;
    st.freeze_t = 0;
  }
  return out;
}

std::string hit_popup_text(double lost, bool crit) {
  return std::to_string(int64_t(std::trunc(lost))) + (crit ? "!" : "");
}

std::string burn_popup_text(double loss) { return std::to_string(int64_t(std::ceil(loss))); }

Knockback monster_knockback(glm::vec3 dir, double force) {
  return {dir * float(force), force > 6.0 ? 3.0f : 1.5f};
}

glm::vec3 fade_knock(glm::vec3 knock, double dt) {
  float len = glm::length(knock), step = float(kKnockFade * dt);
  // Stops exactly at zero instead of reversing, and keeps a zero vector out of the division below.
  // With dt 0.05 the step is 1.4, so a length of 7 becomes 5.6.
  if (len <= step) return glm::vec3(0.0f);
  return knock * ((len - step) / len);
}

glm::vec3 hero_bot_push(glm::vec3 dir, double force) {
  glm::vec3 p = dir * float(std::min(force, 6.0) * 0.05);
  return {p.x, 0.0f, p.z};
}

}  // namespace vo::actors
