// Status effects and the receiving side of hits under the monster, boss and hero-bot rules, and
// the enemy searches over the group "enemy".
#include "game/actors/status.h"

#include <gtest/gtest.h>

#include <string>

#include "game/actors/combatant.h"

#include "target_dummy.h"

namespace vo::actors {
namespace {

// One table row: `before` is the timer state, `kind` and `dur` are applied to it under `rules`,
// and `after` is the full state expected. `took_effect` is kept apart because a status can be
// accepted without moving a timer, as a taunt on a boss is.
struct StatusCase {
  const char* name;
  StatusRules rules;
  StatusTimers before;
  const char* kind;
  double dur;
  StatusTimers after;
  bool took_effect;
};

// These builders set one timer and leave the others at their defaults, so a comparison with the
// result also catches a timer that should not have moved.
StatusTimers with_stun(double t) { StatusTimers s; s.stun_t = t; return s; }
StatusTimers with_freeze(double t) { StatusTimers s; s.freeze_t = t; return s; }
StatusTimers with_slow(double t) { StatusTimers s; s.slow_t = t; return s; }
StatusTimers with_root(double t) { StatusTimers s; s.root_t = t; return s; }
StatusTimers with_taunt(double t) { StatusTimers s; s.taunt_t = t; return s; }
// The freeze comes first, then the stun; both are doubles, so swapped arguments would still
// compile.
StatusTimers freeze_stun(double f, double s) { StatusTimers r; r.freeze_t = f; r.stun_t = s; return r; }

// Compares the five control timers only; the burn fields are not looked at, so burn behaviour
// needs its own checks.
void expect_timers(const StatusTimers& got, const StatusTimers& want, const char* name) {
  EXPECT_DOUBLE_EQ(got.stun_t, want.stun_t) << name;
  EXPECT_DOUBLE_EQ(got.freeze_t, want.freeze_t) << name;
  EXPECT_DOUBLE_EQ(got.slow_t, want.slow_t) << name;
  EXPECT_DOUBLE_EQ(got.root_t, want.root_t) << name;
  EXPECT_DOUBLE_EQ(got.taunt_t, want.taunt_t) << name;
}

TEST(StatusRules, TimersKeepTheLargerValuePerImplementer) {
  using R = StatusRules;
  // A new duration competes with the time left after the rules have scaled it. A bot frozen for 2
  // s gets 1.4 s of freeze and 1.0 s of stun, but a stun already at 3 s stays at 3.
  const StatusCase cases[] = {
      {"monster stun 1 s while stunned 2 s keeps 2", R::monster, with_stun(2), "stun", 1, with_stun(2), true},
      {"monster stun 3 s while stunned 2 s", R::monster, with_stun(2), "stun", 3, with_stun(3), true},
      {"monster freeze", R::monster, {}, "freeze", 4, with_freeze(4), true},
      {"monster slow", R::monster, with_slow(0.5), "slow", 2, with_slow(2), true},
      {"monster root", R::monster, {}, "root", 1.5, with_root(1.5), true},
      {"monster taunt", R::monster, with_taunt(30), "taunt", 5, with_taunt(30), true},
      {"unknown kind ignored", R::monster, with_stun(1), "sleep", 9, with_stun(1), false},
      {"boss freeze 4 s slows 2 s", R::boss, {}, "freeze", 4, with_slow(2), true},
      {"boss slow is halved", R::boss, {}, "slow", 3, with_slow(1.5), true},
      {"boss stun ignored", R::boss, {}, "stun", 3, {}, false},
      {"boss root ignored", R::boss, {}, "root", 3, {}, false},
      {"boss taunt has no timer", R::boss, {}, "taunt", 3, {}, true},
      {"bot stun for 0.7 of it", R::hero_bot, {}, "stun", 2, with_stun(1.4), true},
      {"bot freeze 0.7 and stun 0.5", R::hero_bot, {}, "freeze", 2, freeze_stun(1.4, 1.0), true},
      {"bot freeze keeps a longer stun", R::hero_bot, with_stun(3), "freeze", 2, freeze_stun(1.4, 3.0), true},
      {"bot slow full", R::hero_bot, {}, "slow", 2, with_slow(2), true},
      {"bot root ignored", R::hero_bot, {}, "root", 2, {}, false},
      {"bot taunt ignored", R::hero_bot, {}, "taunt", 2, {}, false},
      {"bot burn ignored", R::hero_bot, {}, "burn", 2, {}, false},
  };
  for (const auto& c : cases) {
    StatusTimers st = c.before;
    // The result is empty when the rules ignore the kind. The strength of 10 has no bearing on the
    // timers compared here.
    bool took = apply_status(c.rules, st, c.kind, c.dur, 10.0).has_value();
    EXPECT_EQ(took, c.took_effect) << c.name;
    expect_timers(st, c.after, c.name);
  }
  StatusTimers st;
  // The returned status is the one that really took hold, not the one asked for: a boss answers a
  // freeze with slow.
  EXPECT_EQ(apply_status(StatusRules::boss, st, "freeze", 4, 0), Status::slow);
}

TEST(StatusRules, TimersRunDownAndStopAtZero) {
  StatusTimers st = freeze_stun(0.05, 1.0);
  st.slow_t = 0.02;
  // The slow would reach -0.01 and is held at 0, while the freeze keeps 0.02.
  st.step(0.03);
  EXPECT_NEAR(st.freeze_t, 0.02, 1e-12);
  EXPECT_DOUBLE_EQ(st.slow_t, 0.0);
  EXPECT_TRUE(st.disabled());
  // This uses up the freeze but leaves about 0.94 s of stun, so the two must run down
  // independently.
  st.step(0.03);
  EXPECT_DOUBLE_EQ(st.freeze_t, 0.0);
  EXPECT_TRUE(st.stunned());
  EXPECT_FALSE(st.frozen());
}

// Steps at 60 Hz until the burn is over; returns the tick losses.
std::vector<double> run_burn(StatusTimers& st) {
  std::vector<double> ticks;
  // The first step runs even with no burn active, and the limit of 600 steps (10 s) keeps a burn
  // that never ends from hanging the test.
  for (int i = 0; i < 600 && (st.burning() || i == 0); ++i)
    if (double loss = st.step(1.0 / 60.0); loss > 0) ticks.push_back(loss);
  return ticks;
}

TEST(StatusRules, BurnStrengthIsKeptAndTicksEveryHalfSecond) {
  // The strength is 0.4 of the hero's damage, and 0.6 for "piromante": 50 gives 20 or 30 per
  // second.
  EXPECT_DOUBLE_EQ(burn_strength(50, ""), 20.0);
  EXPECT_DOUBLE_EQ(burn_strength(50, "piromante"), 30.0);

  StatusTimers st;
  apply_status(StatusRules::monster, st, "burn", 1.2, burn_strength(50, ""));
  // A fresh actor ticks on its first step, then every 0.5 s: three ticks of half the strength.
  EXPECT_DOUBLE_EQ(st.step(1.0 / 60.0), 10.0);
  // Goes on with the same timers, so the tick already taken above is not counted again.
  std::vector<double> rest = run_burn(st);
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_DOUBLE_EQ(rest[0], 10.0);
  EXPECT_FALSE(st.burning());
  EXPECT_DOUBLE_EQ(st.burn_dps, 20.0);  // kept after the burn ran out

  // The hero's damage dropped: the new burn still ticks at the earlier, higher strength.
  double left = st.burn_tick;
  // The new strength would be 10 × 0.4 = 4, below the 20 already held.
  apply_status(StatusRules::boss, st, "burn", 2.0, burn_strength(10, ""));
  EXPECT_DOUBLE_EQ(st.burn_dps, 20.0);
  // The counter goes on from where the earlier burn left it: no tick on the first step.
  EXPECT_GT(left, 0.1);
  // One step takes off about 0.017 s, too little to use up a counter above 0.1.
  EXPECT_DOUBLE_EQ(st.step(1.0 / 60.0), 0.0);
  // A stronger hero raises it; a shorter burn does not shorten the time left.
  apply_status(StatusRules::monster, st, "burn", 0.1, burn_strength(100, "piromante"));
  EXPECT_DOUBLE_EQ(st.burn_dps, 60.0);
  // The earlier 2.0 s less one step leaves about 1.98, which outlasts the new 0.1.
  EXPECT_GT(st.burn_t, 1.9);
  // Burn losses are rounded up, whereas hit numbers are cut down to the whole number (17.9 shows
  // "17").
  EXPECT_EQ(burn_popup_text(10.2), "11");
}

TEST(StatusRules, HitsShatterFrozenMonstersOnlyOnMelee) {
  StatusTimers st = with_freeze(3);
  // The call changes the timers it is given: shattering doubles 25 to 50 and ends the freeze, so
  // the same blow repeated deals plain damage.
  HitOutcome first = resolve_hit(StatusRules::monster, st, 25, hit_kind::melee);
  EXPECT_DOUBLE_EQ(first.lost, 50.0);
  EXPECT_TRUE(first.shatter);
  EXPECT_FALSE(st.frozen());
  HitOutcome second = resolve_hit(StatusRules::monster, st, 25, hit_kind::melee);
  EXPECT_DOUBLE_EQ(second.lost, 25.0);
  EXPECT_FALSE(second.shatter);

  struct Case {
    StatusRules rules;
    std::string_view kind;
    double dmg, lost;
    bool frozen_after;
  };
  const Case cases[] = {
      {StatusRules::monster, hit_kind::area, 25, 25, true},  // the freeze stays
      {StatusRules::monster, hit_kind::proj, 25, 25, true},
      {StatusRules::boss, hit_kind::melee, 25, 25, true},
      {StatusRules::hero_bot, hit_kind::melee, 100, 60, true},  // a hero bot loses 0.6
  };
  for (const auto& c : cases) {
    // Each row needs its own fresh freeze, since a hit may clear it.
    StatusTimers s = with_freeze(3);
    HitOutcome o = resolve_hit(c.rules, s, c.dmg, c.kind);
    EXPECT_DOUBLE_EQ(o.lost, c.lost) << c.kind;
    EXPECT_FALSE(o.shatter) << c.kind;
    EXPECT_EQ(s.frozen(), c.frozen_after) << c.kind;
  }
  EXPECT_EQ(hit_popup_text(17.9, false), "17");
  EXPECT_EQ(hit_popup_text(40.2, true), "40!");
}

TEST(StatusRules, KnockbackAndPushes) {
  Knockback light = monster_knockback({1, 0, 0}, 2);
  EXPECT_FLOAT_EQ(light.vel.x, 2.0f);
  EXPECT_FLOAT_EQ(light.hop, 1.5f);
  Knockback heavy = monster_knockback({0, 0, -1}, 8);
  EXPECT_FLOAT_EQ(heavy.vel.z, -8.0f);
  EXPECT_FLOAT_EQ(heavy.hop, 3.0f);
  glm::vec3 k = fade_knock({8, 0, 0}, 0.25);  // 28 × 0.25 = 7 off
  EXPECT_NEAR(k.x, 1.0f, 1e-5);
  // A fade of 28 would overshoot a speed of 8; it must end at zero, not turn the push around.
  EXPECT_EQ(fade_knock({8, 0, 0}, 1.0), glm::vec3(0.0f));
  // Capped at 6, the push is 0.3 long, split 0.18 and 0.24 along x and z; the vertical part is
  // dropped.
  glm::vec3 p = hero_bot_push({0.6f, 0.5f, 0.8f}, 10);  // force capped at 6
  EXPECT_NEAR(p.x, 0.18f, 1e-6);
  EXPECT_EQ(p.y, 0.0f);
  EXPECT_NEAR(p.z, 0.24f, 1e-6);
}

using test::Target;

TEST(EnemySearch, ReachWidenedByHitRadiusInGroupOrder) {
  SceneTree tree;
  auto add = [&](glm::vec3 at, float r, bool alive = true) {
    // The tree owns the target, so the pointer handed back is good only while `tree` lives.
    auto* d = tree.root()->add<Target>(at, r, 40.0, alive);
    d->add_to_group(kEnemyGroup);
    return d;
  };
  Target* near = add({2.0f, 0, 0}, 0.0f);
  Target* wide = add({0, 0, 3.3f}, 0.4f);      // 3.3 ≤ 3 + 0.4
  add({0, 0, 3.5f}, 0.4f);                    // out of reach
  add({1, 2.6f, 0}, 0.0f);                    // too high
  add({1, 0, 1}, 0.0f, false);                // dead
  Target* under = add({-1, -2.4f, 0}, 0.0f);   // just within the height band
  auto* stray = tree.root()->add<Target>(glm::vec3(0.5f, 0, 0), 0.0f, 40.0);  // not in the group
  (void)stray;

  // Results follow the order of joining the group, not distance: `wide` at 3.3 comes before
  // `under` at 2.6.
  std::vector<Combatant*> got = enemies_in(tree, {0, 0, 0}, 3.0);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], near);
  EXPECT_EQ(got[1], wide);
  EXPECT_EQ(got[2], under);

  // Distance counts height here. On the ground plane `under` is only 1 away, but in space it is
  // 2.6, so `near` at 2 wins.
  EXPECT_EQ(nearest_enemy(tree, {0, 0, 0}, 10), near);
  EXPECT_EQ(nearest_enemy(tree, {0, 0, 0}, 10, {near}), under);  // 2.6 < 3.3
  // The dead target at 1.4 and the stray at 0.5 are both in range, yet neither counts.
  EXPECT_EQ(nearest_enemy(tree, {0, 0, 0}, 1.5), nullptr);
  EXPECT_EQ(as_combatant(tree.root()), nullptr);

  EXPECT_TRUE(from_behind({0, 0, 1}, {0, 0, 1}));
  EXPECT_FALSE(from_behind({1, 0, 0}, {0, 0, 1}));
  // About 50 degrees apart is already too far to count as behind.
  EXPECT_FALSE(from_behind({0.3f, 0, 0.25f}, {0, 0, 1}));
}

}  // namespace
}  // namespace vo::actors
