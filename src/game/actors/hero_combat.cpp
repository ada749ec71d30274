/*
 * Works out melee attacks as plain arithmetic on the hero's state. Fixed tables hold each melee
 * class's chain; next_combo chooses the step number, start_melee_step copies that step's timings
 * into the state, and current_step finds the same record again from the stored number. next_combo
 * has to run before start_melee_step, which takes over the number and reopens the combo window.
 * For the blow itself, roll_hit asks hit_multiplier for the class factors, and after_hit turns the
 * dealt damage into health and rage.
 */
#include "game/actors/hero_combat.h"

#include <algorithm>
#include <array>

#include <glm/geometric.hpp>

namespace vo::actors {

namespace {
constexpr std::optional<double> none = std::nullopt;

// The parameters stand in ComboStep's field order because the return fills the struct by position.
// Reordering the struct alone could swap two doubles without a compile error.
ComboStep step(std::string_view anim, double len, double hit, std::optional<double> tilt, std::optional<double> tilt2,
               double r, double arc, double lunge, double cd, double dmg, double reach, double cone, double force,
               double stun, std::string_view final) {
  return ComboStep{anim, len, hit, tilt, tilt2, r, arc, lunge, cd, dmg, reach, cone, force, stun, final};
}

const std::array<ComboStep, 3> kGuardiao = {
    step("overhead", 0.4, 0.17, 1.25, none, 1.8, 2.2, 3.5, 0.44, 1.0, 2.2, 0.35, 5.0, 0.0, ""),
    step("bash", 0.34, 0.13, none, none, 1.4, 2.2, 6.0, 0.42, 0.9, 2.0, 0.3, 9.0, 0.4, ""),
    step("smash_jump", 0.62, 0.36, 1.5, none, 2.2, 2.2, 2.5, 0.72, 1.9, 2.8, -1.0, 10.0, 0.0, "terra"),
};
// In each row hit < len < cd, so a swing normally finishes before the next may start. Haste
// changes that for this class: 0.28 / 1.4 = 0.2 s, shorter than the 0.27 s swing.
const std::array<ComboStep, 4> kBerserker = {
    step("swing_r", 0.27, 0.1, -0.75, none, 1.7, 2.2, 4.0, 0.28, 0.85, 2.2, 0.2, 2.5, 0.0, ""),
    step("swing_l", 0.27, 0.1, 0.75, none, 1.7, 2.2, 4.0, 0.28, 0.85, 2.2, 0.2, 2.5, 0.0, ""),
    step("xcut", 0.32, 0.14, -0.75, 0.75, 1.9, 2.2, 5.0, 0.34, 1.15, 2.3, 0.25, 4.0, 0.0, ""),
    step("spin2", 0.5, 0.26, 0.0, none, 2.5, 6.28, 2.0, 0.55, 1.6, 2.7, -1.0, 8.0, 0.0, "giro"),
};
const std::array<ComboStep, 3> kClerigo = {
    step("swing_r", 0.36, 0.15, -0.35, none, 1.7, 2.2, 3.0, 0.46, 0.95, 2.1, 0.3, 4.0, 0.0, ""),
    step("backhand", 0.36, 0.15, 0.35, none, 1.7, 2.2, 3.0, 0.46, 0.95, 2.1, 0.3, 4.0, 0.0, ""),
    step("overhead", 0.52, 0.27, 1.45, none, 2.0, 2.2, 2.5, 0.66, 1.5, 2.6, 0.0, 8.0, 0.0, "luz"),
};
const std::array<ComboStep, 3> kSombra = {
    step("stab_r", 0.2, 0.07, 0.1, none, 1.2, 0.9, 7.0, 0.22, 0.7, 1.9, 0.4, 1.0, 0.0, ""),
    step("stab_l", 0.2, 0.07, -0.1, none, 1.2, 0.9, 7.0, 0.22, 0.7, 1.9, 0.4, 1.0, 0.0, ""),
    step("flipcut", 0.4, 0.17, 0.0, none, 1.9, 6.28, 9.0, 0.42, 1.25, 2.2, -1.0, 4.0, 0.0, "sombra"),
};
}  // namespace

// The spans view static tables, so they stay valid for the whole run. An empty span is what
// is_melee reads as "not a melee class".
std::span<const ComboStep> combo_chain(std::string_view class_id) {
  if (class_id == "guardiao") return kGuardiao;
  if (class_id == "berserker") return kBerserker;
  if (class_id == "clerigo") return kClerigo;
  if (class_id == "sombra") return kSombra;
  return {};
}

// Steps count from 1, so 0 (no step yet) and numbers past the chain's end give the default. The
// returned reference outlives the local span.
const ComboStep& current_step(const HeroState& h) {
  std::span<const ComboStep> c = combo_chain(h.class_id);
  if (h.step < 1 || size_t(h.step) > c.size()) return kDefaultStep;
  return c[size_t(h.step - 1)];
}

glm::vec3 slash_color(std::string_view class_id) {
  if (class_id == "guardiao") return {1.0f, 0.85f, 0.5f};
  if (class_id == "berserker") return {1.0f, 0.45f, 0.3f};
  if (class_id == "clerigo") return {1.0f, 0.95f, 0.6f};
  if (class_id == "sombra") return {0.75f, 0.5f, 1.0f};
  return {1.0f, 1.0f, 1.0f};
}

bool is_melee(std::string_view class_id) { return !combo_chain(class_id).empty(); }

double haste(const HeroState& h) { return h.warcry_t > 0.0 ? 1.4 : 1.0; }

// With n = 3 and the window open, 1 goes to 2, 2 to 3, and 3 back to 1. Testing n > 0 first keeps
// the modulo from dividing by zero.
void next_combo(HeroState& h, int n) { h.combo = h.combo_timer > 0.0 && n > 0 ? (h.combo % n) + 1 : 1; }

void play_anim(HeroState& h, std::string_view kind, double len) {
  h.anim = std::string(kind);
  h.anim_t = 0.0;
  h.anim_len = len;
}

void later(HeroState& h, double delay, std::function<void()> act) { h.pending.push_back({delay, std::move(act)}); }

void run_pending(HeroState& h, double dt) {
  // An action may queue more actions: index from the back and re-read the size each time.
  for (size_t i = h.pending.size(); i-- > 0;) {
    // An action may also have shortened the queue, which would leave i past its end.
    if (i >= h.pending.size()) continue;
    h.pending[i].t -= dt;
    if (h.pending[i].t > 0.0) continue;
    // Moved out and erased before the call: the action may push to the queue and reallocate the
    // storage it would otherwise be running from. What it queues lands at index i or later, so
    // this pass does not count it down.
    std::function<void()> act = std::move(h.pending[i].act);
    h.pending.erase(h.pending.begin() + std::ptrdiff_t(i));
    if (h.alive && act) act();
  }
}

void start_melee_step(HeroState& h, const ComboStep& s) {
  h.step = h.combo;
  h.hit_at = s.hit;
  h.attack_cd = h.class_id == "berserker" ? s.cd / haste(h) : s.cd;
  h.attack_max = h.attack_cd;
  // Longer than the longest cooldown in the tables (0.72 s); otherwise the window would close
  // before the next attack and the chain would restart at 1.
  h.combo_timer = 0.85;
  play_anim(h, s.anim, s.len);
  h.lunge_dir = h.facing;
  h.lunge_spd = s.lunge;
  h.lunge_t = h.hit_at + 0.06;
}

// ---- one hit ------------------------------------------------------------------------------------

double hit_multiplier(HeroState& h, const HitTarget& t, glm::vec3 d, std::string_view kind, HitRoll& roll) {
  double m = h.fury_t > 0.0 ? 1.5 : 1.0;
  if (h.spec == "criomante" && t.frozen) m *= 1.25;
  if (h.spec == "quebra_escudo" && t.boss) m *= 1.2;
  if (h.class_id == "berserker") {
    // A max_hp of 0 counts as full health, which avoids the division and gives no low-health
    // bonus.
    const double hp_frac = h.max_hp > 0.0 ? std::clamp(h.hp / h.max_hp, 0.0, 1.0) : 1.0;
    // Rage 10 at a quarter of full health, without "furia": 1.3 * 1.375 = 1.7875.
    m *= (1.0 + h.rage * (h.spec == "furia" ? 0.04 : 0.03)) * (1.0 + 0.5 * (1.0 - hp_frac));
    if (h.massacre_t > 0.0) m *= 1.6;
  }
  if (h.class_id == "sombra") {
    // The flag is used up even when this hit had already rolled a crit.
    if (h.crit_next) {
      roll.crit = true;
      h.crit_next = false;
    }
    if (h.stealth_t > 0.0) {
      m *= 2.5;
      h.stealth_t = 0.0;
      roll.ambush = true;
    }
    const bool has_facing = glm::dot(t.facing, t.facing) > 0.0f;
    if (kind == "melee" && has_facing && glm::dot(d, t.facing) > 0.3f) {
      m *= h.spec == "assassino" ? 2.0 : 1.5;
      roll.crit = true;
    }
  }
  return m;
}

// The crit factor is applied last because hit_multiplier can still force a crit. A base of 100
// that crits gives 144 to 176 before m.
HitRoll roll_hit(HeroState& h, const HitTarget& t, double base, glm::vec3 d, std::string_view kind, Pcg32& rng) {
  HitRoll roll;
  roll.crit = rng.randf() < h.crit + (h.class_id == "sombra" ? 0.1 : 0.0);
  if (h.spec == "quebra_escudo" && kind == "melee") roll.stun = rng.chance(0.1);
  const double m = hit_multiplier(h, t, d, kind, roll);
  roll.dmg = base * (roll.crit ? 1.6 : 1.0) * rng.randf_range(0.9, 1.1) * m;
  return roll;
}

void heal(HeroState& h, double amount) { h.hp = std::min(h.max_hp, h.hp + amount); }

void after_hit(HeroState& h, double final) {
  if (h.lifesteal > 0.0) heal(h, final * h.lifesteal);
  if (h.class_id != "berserker") return;
  h.rage = std::min(h.spec == "furia" ? 15 : 10, h.rage + 1);
  h.rage_t = 4.0;
  // Massacre takes precedence over the war cry, so the two heals never add up: 40 damage returns
  // 10 or 6, on top of life steal.
  if (h.massacre_t > 0.0) heal(h, final * 0.25);
  else if (h.warcry_t > 0.0) heal(h, final * 0.15);
}

double reduce_damage(const HeroState& h, double amount) {
  // 100 armour halves the damage; with dr 0.2 as well, 100 becomes 40. More armour brings the
  // first factor nearer to 0 without reaching it.
  return amount * (1.0 - h.armor / (h.armor + 100.0)) * (1.0 - h.dr);
}

}  // namespace vo::actors
