/*
 * Poses the hero in layers: walk swing and class idle pose give the base targets, a one-shot
 * action overwrites some of them, and a whirlwind overwrites the arms and twist last. The joints
 * then ease toward the targets, while full turns and the body's height are set directly. The pose
 * state carries the eased angles from step to step. The hero's state is changed too: its clocks
 * advance, the flash fades and a finished action is cleared, so the animation must run once per
 * step.
 */
#include "game/actors/hero_anim.h"

#include <algorithm>
#include <cmath>

namespace vo::actors {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kTau = 2.0f * kPi;

float lerp(float a, float b, float t) { return a + (b - a) * t; }
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Into [-pi, pi).
float wrap(float a) {
  // The remainder keeps the sign of its input, so a negative one is lifted by a full turn. For
  // example, 4.0 becomes about -2.28.
  a = std::fmod(a + kPi, kTau);
  if (a < 0.0f) a += kTau;
  return a - kPi;
}

// Where the joints should head in this step, angles in radians. The actions write only the fields
// they care about; the others keep their walk and idle values.
struct Targets {
  float al_x, al_z, ar_x, ar_z, tor_y, lean, bob, head_x, leg_a, leg_z;
};

// The one-shot action's overrides of the targets.
void one_shot(std::string_view kind, float p, float wind, float hit, int combo, Targets& t) {
  if (kind == "overhead") {
    // The nested blend used by many actions: the inner one winds the arm from 0.3 to 3.0 while hit
    // is 0, then the outer one carries it to 0.15 as hit reaches 1.
    t.ar_x = lerp(lerp(0.3f, 3.0f, wind), 0.15f, hit);
    t.al_x = 0.9f;
    t.tor_y = lerp(-0.45f * wind, 0.35f, hit);
    t.lean = lerp(-0.1f * wind, 0.38f, hit);
    t.head_x = 0.12f * hit;
    t.leg_a = 0.4f * hit;
  } else if (kind == "bash") {
    t.al_x = lerp(lerp(0.6f, 0.8f, wind), 1.75f, hit);
    t.al_z = -0.3f * hit;
    t.ar_x = 0.5f;
    t.tor_y = lerp(0.6f * wind, -0.35f, hit);
    t.lean = lerp(-0.05f, 0.42f, hit);
    t.leg_a = 0.5f * hit;
  } else if (kind == "smash_jump") {
    // `ph` is folded into `wind`'s range by the caller; air follows the rise to the hit.
    t.ar_x = lerp(lerp(0.3f, 3.1f, wind), 0.1f, hit);
    t.al_x = lerp(lerp(0.3f, 2.9f, wind), 0.2f, hit);
    t.lean = lerp(-0.15f * wind, 0.5f, hit);
  } else if (kind == "swing_r" || kind == "swing_l") {
    // The left swing is the right one mirrored: the arms change roles, and the sideways angle,
    // twist and legs change sign.
    const float s = kind == "swing_r" ? 1.0f : -1.0f;
    float& main_x = s > 0 ? t.ar_x : t.al_x;
    float& main_z = s > 0 ? t.ar_z : t.al_z;
    main_x = lerp(lerp(0.5f, 2.5f, wind), 0.55f, hit);
    main_z = s * lerp(lerp(0.0f, -0.95f, wind), 0.65f, hit);
    t.tor_y = s * lerp(0.95f * wind, -0.9f, hit);
    (s > 0 ? t.al_x : t.ar_x) = 0.6f;
    t.lean = 0.12f + 0.18f * hit;
    t.leg_a = s * 0.35f * hit;
  } else if (kind == "xcut") {
    t.al_x = t.ar_x = lerp(lerp(0.5f, 2.7f, wind), 0.7f, hit);
    t.al_z = lerp(0.65f * wind, -0.7f, hit);
    t.ar_z = -t.al_z;
    t.lean = lerp(-0.1f * wind, 0.32f, hit);
    t.leg_a = 0.4f * hit;
  } else if (kind == "spin2" || kind == "flipcut") {
    const float g = smoothstep(0.08f, 0.85f, p);
    // One full turn between 8% and 85% of the action. It ends at minus a whole turn, which looks
    // the same as 0, so the torso can go on from there without a visible jump.
    t.tor_y = -kTau * g;
    t.al_x = t.ar_x = 1.45f;
    t.al_z = 0.75f;
    t.ar_z = -0.75f;
    t.lean = kind == "flipcut" ? 0.35f : 0.18f;
    if (kind == "flipcut") t.bob -= 0.1f;
    t.leg_a = 0.3f * std::sin(kPi * g);
  } else if (kind == "backhand") {
    t.ar_x = lerp(1.3f, 1.5f, wind);
    t.ar_z = lerp(lerp(0.0f, 0.75f, wind), -0.65f, hit);
    t.tor_y = lerp(-1.0f * wind, 0.9f, hit);
    t.al_x = 0.7f;
    t.lean = 0.15f + 0.15f * hit;
    t.leg_a = -0.3f * hit;
  } else if (kind == "stab_r" || kind == "stab_l") {
    const float thrust = lerp(lerp(0.5f, 0.15f, wind), 1.75f, hit);
    if (kind == "stab_r") {
      t.ar_x = thrust;
      t.al_x = 0.85f;
      t.tor_y = -0.45f * hit;
      t.leg_a = 0.45f * hit;
    } else {
      t.al_x = thrust;
      t.ar_x = 0.85f;
      t.tor_y = 0.45f * hit;
      t.leg_a = -0.45f * hit;
    }
    t.lean = 0.18f + 0.2f * hit;
  } else if (kind == "cast2") {
    t.al_x = t.ar_x = lerp(lerp(0.3f, 2.5f, wind), 1.6f, hit);
    t.al_z = lerp(0.4f * wind, 0.05f, hit);
    t.ar_z = -t.al_z;
    t.lean = lerp(-0.12f * wind, 0.25f, hit);
    t.leg_a = 0.35f * hit;
  } else if (kind == "bow" || kind == "bow_up") {
    const float up = kind == "bow_up" ? 1.0f : 0.0f;
    t.al_x = 1.55f + up;
    t.al_z = -0.12f;
    if (p < 0.4f) {
      const float d = p / 0.4f;
      t.ar_x = lerp(0.5f, 1.5f + up, d);
      t.ar_z = lerp(0.0f, 0.35f, d);
      t.tor_y = lerp(0.0f, -0.4f, d);
    } else {
      // The release: at 40% the right arm's target jumps from 1.5 to 1.3 and outward from 0.35 to
      // 0.6, then sinks back to rest.
      const float r = (p - 0.4f) / 0.6f;
      t.ar_x = lerp(1.3f + up, 0.6f, r);
      t.ar_z = lerp(0.6f, 0.0f, r);
      t.tor_y = lerp(-0.4f, 0.0f, r);
      t.lean = lerp(-0.08f, 0.0f, r);
    }
  } else if (kind == "staff") {
    t.ar_x = p < 0.3f ? lerp(0.4f, 2.5f, p / 0.3f) : lerp(2.5f, 1.25f, std::min(1.0f, (p - 0.3f) / 0.2f));
    t.al_x = lerp(0.2f, 1.0f, std::min(1.0f, 3.0f * p));
    t.tor_y = lerp(0.25f, -0.15f, p);
    t.lean = p > 0.3f ? 0.12f : -0.05f;
  } else if (kind == "roar") {
    const float u = std::min(1.0f, 5.0f * p);
    t.al_x = t.ar_x = 0.5f;
    t.al_z = 1.2f * u;
    t.ar_z = -1.2f * u;
    t.lean = -0.15f * u;
    t.head_x = -0.3f * u;
  } else if (kind == "slam") {
    if (p < 0.4f) {
      t.al_x = t.ar_x = lerp(0.2f, 3.0f, p / 0.4f);
      t.bob += 0.3f * p / 0.4f;
    } else {
      t.al_x = t.ar_x = lerp(3.0f, 0.5f, std::min(1.0f, (p - 0.4f) / 0.2f));
      t.lean = 0.35f;
    }
  } else if (kind == "dash") {
    t.lean = 0.45f;
    t.al_x = 1.4f;
    t.ar_x = -0.4f;
  } else if (kind == "kneel") {
    t.bob -= 0.22f;
    t.lean = 0.3f;
    t.ar_x = 1.3f;
    t.leg_a = 0.0f;
  } else if (kind == "stab") {
    // Odd combo steps thrust the right arm, even ones the left.
    const bool first = combo % 2 != 0;
    const float s = std::sin(kPi * p);
    t.ar_x = 0.3f + (first ? 1.6f * s : 0.2f);
    t.al_x = 0.3f + (first ? 0.2f : 1.6f * s);
    t.tor_y = (first ? 0.35f : -0.35f) * s;
    t.lean = 0.2f;
  } else if (kind == "throw") {
    t.ar_x = lerp(2.6f, 1.0f, p);
    t.ar_z = -0.3f;
    t.tor_y = lerp(0.5f, -0.4f, p);
    t.lean = 0.15f;
  } else if (kind == "spin") {
    // Snap only; the whirlwind gives the look.
  } else {  // "cast" and every kind without a row of its own
    // Rises to 1 in the first quarter, holds until 80% and falls to 0 at the end; at 90% it is
    // 0.5.
    const float u = std::min(1.0f, 4.0f * p) * (p < 0.8f ? 1.0f : 5.0f * (1.0f - p));
    t.al_x = t.ar_x = lerp(0.2f, 2.8f, u);
    t.al_z = 0.35f * u;
    t.ar_z = -0.35f * u;
    t.lean = -0.12f * u;
    t.head_x = -0.2f * u;
  }
}
}  // namespace

int anim_code(const HeroState& h, float horizontal_speed) {
  // The order is the priority: a hero that dodges during an attack reports 3, and an action from
  // the list below counts only when no basic attack is running.
  if (!h.alive) return 5;
  if (h.dodge_t > 0.0) return 3;
  if (h.attack_t >= 0.0) return 2;
  for (std::string_view k : {"cast", "staff", "bow", "roar", "slam"})
    if (h.anim == k) return 4;
  return horizontal_speed > 0.6f ? 1 : 0;
}

float smoothstep(float a, float b, float x) {
  // Clamping first makes the result exactly 0 before a and 1 after b. The edges must differ, or
  // this divides by zero.
  const float t = clamp01((x - a) / (b - a));
  return t * t * (3.0f - 2.0f * t);
}

void animate_hero(HeroState& h, const models::Pose& pose, double dt_d, HeroPoseState& s) {
  const float dt = float(dt_d);
  // 1. Yaw toward facing, the shorter way round.
  const float want_yaw = std::atan2(-h.facing.x, -h.facing.z);
  // Wrapping the difference turns a hero at 3.0 toward -3.0 by +0.28 instead of back through 0.
  // The cap at 1 prevents overshoot on long steps.
  s.yaw += wrap(want_yaw - s.yaw) * std::min(1.0f, 18.0f * dt);
  s.yaw = wrap(s.yaw);
  // 3. Phases.
  h.idle_t += dt_d;
  const float mv = clamp01(float(h.move_amt));
  // The stride quickens up to a move amount of 1.2, but the swing's width stops growing at 1.
  // Standing still freezes the phase, and the width of 0 brings the legs to rest.
  h.walk_t += dt_d * 11.0 * std::clamp(h.move_amt, 0.0, 1.2);
  const float sw = std::sin(float(h.walk_t)) * 0.7f * mv;
  // 4. Walk targets.
  Targets t{};
  t.al_x = -0.6f * sw + 0.15f;
  t.ar_x = 0.6f * sw + 0.15f;
  t.lean = 0.1f * mv;
  t.bob = std::sin(float(h.idle_t) * 2.2f) * 0.012f * (1.0f - mv) + std::abs(std::sin(float(h.walk_t))) * 0.035f * mv;
  t.leg_a = sw;
  // 5. The class's idle pose, weighted by stillness.
  const float still = 1.0f - 0.6f * mv;
  // At full walk the class's arm pose keeps a weight of 0.4, while its lean, bob and head tilt
  // fade out completely.
  t.al_x = lerp(t.al_x, pose.al_x, still);
  t.ar_x = lerp(t.ar_x, pose.ar_x, still);
  t.al_z = pose.al_z * still;
  t.ar_z = pose.ar_z * still;
  t.lean += pose.lean * (1.0f - mv);
  t.bob += pose.bob * (1.0f - mv);
  t.head_x = pose.head * (1.0f - mv);
  t.leg_z = pose.leg_z * (1.0f - mv);
  // 6. One-shot action.
  bool snap = false;
  bool spinning_action = false;
  if (!h.anim.empty()) {
    h.anim_t += dt_d;
    snap = true;
    const float len = std::max(float(h.anim_len), 0.01f);
    const float p = clamp01(float(h.anim_t) / len);
    // Limited so that the blow's window below always fits inside the action. With a length of 0.6
    // s and the hit at 0.3 s this is 0.5, and the blow sweeps from 44% to 57%.
    const float ph = std::clamp(float(h.hit_at) / len, 0.15f, 0.8f);
    const float wind = smoothstep(0.0f, ph, p);
    const float hit = smoothstep(ph - 0.06f, ph + 0.07f, p);
    one_shot(h.anim, p, wind, hit, h.combo, t);
    if (h.anim == "smash_jump") {
      const float air = clamp01((p - 0.12f) / std::max(ph - 0.12f, 0.01f));
      // Starts 0.12 low as a crouch, leaves the ground at 12% and comes down exactly at the hit,
      // 0.75 up at the midpoint.
      t.bob += std::sin(kPi * air) * 0.75f - 0.12f * (1.0f - smoothstep(0.0f, 0.12f, p));
      t.leg_a = 0.7f * std::sin(kPi * air);
    }
    // Read before the name is cleared below, so that the last step of a spin still sets the twist
    // directly.
    spinning_action = h.anim == "spin2" || h.anim == "flipcut";
    if (h.anim_t >= h.anim_len) h.anim.clear();
  }
  // 7. Whirlwind.
  const bool whirl = h.spin_t > 0.0;
  if (whirl) {
    snap = true;
    t.al_x = t.ar_x = 1.5f;
    t.al_z = 0.6f;
    t.ar_z = -0.6f;
    // 18 radians per second, nearly three turns, kept within one turn.
    t.tor_y = std::fmod(float(h.idle_t) * 18.0f, kTau);
  }
  // 8. Easing.
  const float k = 1.0f - std::exp(-(snap ? 28.0f : 12.0f) * dt);
  auto ease = [k](float& v, float to) { v += (to - v) * k; };
  ease(s.leg_l_x, t.leg_a);
  ease(s.leg_r_x, -t.leg_a);
  ease(s.leg_l_z, -t.leg_z);
  ease(s.leg_r_z, t.leg_z);
  ease(s.arm_l_x, t.al_x);
  ease(s.arm_l_z, t.al_z);
  ease(s.arm_r_x, t.ar_x);
  ease(s.arm_r_z, t.ar_z);
  ease(s.head_x, t.head_x);
  // 9. Torso twist.
  if (whirl || spinning_action) {
    // Set without easing, since the whirlwind's angle drops from a full turn to 0 on every round
    // and an eased torso would swing backwards there.
    s.torso_y = s.arm_y = t.tor_y;
  } else {
    // After a spin the angle may be almost a full turn from rest; taking the equal angle nearest 0
    // keeps the torso from unwinding.
    s.torso_y = wrap(s.torso_y);
    ease(s.torso_y, t.tor_y);
    s.arm_y = 0.0f;
  }
  // 10. Body: height, and the roll of a dodge, the lean of a dash, else the eased lean.
  s.roll_y = 0.75f + float(h.seat_y) + t.bob;
  if (h.dodge_t > 0.0) {
    // Goes from 0 at the start of the dodge to one full turn at its end, with half a turn at half
    // time. The wrap below then treats the finished roll as upright.
    s.roll_x = -kTau * (1.0f - float(h.dodge_t / DODGE_TIME));
  } else if (h.dash_t > 0.0) {
    s.roll_x = -0.45f;
  } else {
    s.roll_x = wrap(s.roll_x);
    ease(s.roll_x, -t.lean);
  }
  // 11. Flash: hit flash fading, blinking while invulnerable (not rolling), the fury's glow.
  h.flash = std::max(0.0, h.flash - 6.0 * dt_d);
  // Lit and unlit for 0.05 s each: 0.12 s left gives 2, which is even and lit, and 0.08 s gives 1,
  // unlit.
  const bool blink = h.invuln > 0.0 && h.dodge_t <= 0.0 && int(std::floor(h.invuln * 20.0)) % 2 == 0;
  const float glow = h.fury_t > 0.0 ? 0.25f : 0.0f;
  s.flash = float(h.flash) + glow + (blink ? 0.4f : 0.0f);
}

}  // namespace vo::actors
