// The hero's side of combat: combo chains and their timers for all six classes, melee steps
// against combatants in the group "enemy" (reach, cone, push, stun, heals, finishers), the
// ranged shots, the delayed-action queue, the dealer's multipliers, and damage taken through
// armour, damage reduction and the shield.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "combat_arena.h"
#include "game/actors/hero_body.h"
#include "hero_fixture.h"

namespace vo::actors {
namespace {

using test::Arena;
using test::Target;

// Checks hero combat at two depths. The combo, melee and ranged tests drive a whole hero:
// basic_attack() starts a swing or shot, run() lets time pass until its effect falls due, and the
// test then reads HeroState, the hits logged by Targets or the projectiles under the root. The
// queue, multiplier and after-hit checks call the rule functions directly on a HeroState, without
// a scene. The damage-taken test calls take_damage() on a body whose events go to a recorder.
// Effects lag behind the attack call, so the length of each run() matters as much as the order of
// calls.
TEST(HeroCombat, ComboStepsAndTimers) {
  struct Case {
    std::string cls;
    bool warcry;
    // A gap longer than the combo window restarts the chain: the guardian's 0.9 s exceeds 0.85, so
    // step 2 is followed by 1, and the mage's 1.1 s exceeds 1.0. A wrap after the last step
    // happens inside the window, as with the guardian's 0.8 s.
    std::vector<double> gaps;  // seconds before each attack
    std::vector<int> steps;
    // The berserker's war cry cases divide the plain cooldown by 1.4, so 0.28 becomes 0.2. His
    // fourth attack comes 0.3 s into a 0.34 s cooldown and is still expected to count as step 4.
    std::vector<double> cds;
  };
  const std::vector<Case> cases = {
      {"guardiao", false, {0, 0.5, 0.5, 0.8}, {1, 2, 3, 1}, {0.44, 0.42, 0.72, 0.44}},
      {"guardiao", false, {0, 0.5, 0.9}, {1, 2, 1}, {0.44, 0.42, 0.44}},
      {"berserker", false, {0, 0.3, 0.3, 0.3, 0.6}, {1, 2, 3, 4, 1}, {0.28, 0.28, 0.34, 0.55, 0.28}},
      {"berserker", true, {0, 0.3, 0.3, 0.3}, {1, 2, 3, 4}, {0.2, 0.2, 0.34 / 1.4, 0.55 / 1.4}},
      {"clerigo", false, {0, 0.5, 0.5}, {1, 2, 3}, {0.46, 0.46, 0.66}},
      {"sombra", false, {0, 0.25, 0.25, 0.5}, {1, 2, 3, 1}, {0.22, 0.22, 0.42, 0.22}},
      {"arcanista", false, {0, 0.5, 0.5, 0.9}, {1, 2, 3, 1}, {0.45, 0.45, 0.7, 0.45}},
      {"arcanista", false, {0, 1.1}, {1, 1}, {0.45, 0.45}},
      {"cacador", false, {0, 0.4, 0.4, 0.6}, {1, 2, 3, 1}, {0.38, 0.38, 0.55, 0.38}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls + (c.warcry ? " war cry" : ""));
    Arena a(c.cls);
    HeroState& h = a.hero->hero;
    for (size_t i = 0; i < c.gaps.size(); ++i) {
      a.run(c.gaps[i]);
      // Set after the gap has run, so the full 5 s are left at the moment of the attack.
      if (c.warcry) h.warcry_t = 5.0;
      a.hero->basic_attack();
      EXPECT_EQ(h.combo, c.steps[i]) << "attack " << i;
      EXPECT_NEAR(h.attack_cd, c.cds[i], 1e-9) << "attack " << i;
      EXPECT_DOUBLE_EQ(h.attack_max, h.attack_cd);
      // The window is measured from the attack itself and starts afresh at each step, the last one
      // included.
      EXPECT_DOUBLE_EQ(h.combo_timer, is_melee(c.cls) ? 0.85 : 1.0);
    }
  }
  // The war cry shortens only the berserker's cooldown, not its hit time.
  Arena g("guardiao");
  g.hero->hero.warcry_t = 5.0;
  g.hero->basic_attack();
  EXPECT_DOUBLE_EQ(g.hero->hero.attack_cd, 0.44);
  EXPECT_DOUBLE_EQ(g.hero->hero.hit_at, 0.17);
  EXPECT_EQ(g.hero->hero.anim, "overhead");
  EXPECT_NEAR(g.hero->hero.lunge_t, 0.23, 1e-9);
}

TEST(HeroCombat, MeleeReachConePushStunAndHeals) {
  // Guardian step 1 (cone 0.35, reach 2.2): ahead is hit, 0.4 behind is hit, 1.5 behind is not.
  {
    // The hero stands at the origin facing -z. The target 3.0 ahead is inside the cone but out of
    // reach; the one 1.5 behind is in reach but outside the cone. At 0.4 the cone no longer
    // matters.
    Arena a("guardiao");
    Target* ahead = a.add({0.0f, 0.0f, -2.0f});
    Target* close_behind = a.add({0.0f, 0.0f, 0.4f});
    Target* behind = a.add({0.0f, 0.0f, 1.5f});
    Target* far = a.add({0.0f, 0.0f, -3.0f});
    a.hero->basic_attack();
    // Just past the guardian's hit time of 0.17 s; checked any earlier, the swing would not have
    // landed.
    a.run(0.2);
    ASSERT_EQ(ahead->hits.size(), 1u);
    EXPECT_EQ(close_behind->hits.size(), 1u);
    EXPECT_TRUE(behind->hits.empty());
    EXPECT_TRUE(far->hits.empty());
    EXPECT_EQ(ahead->hits[0].kind, "melee");
    // Base damage 10 with the spread of 0.9 to 1.1.
    EXPECT_GE(ahead->hits[0].dmg, 9.0);
    EXPECT_LE(ahead->hits[0].dmg, 11.0);
    EXPECT_FLOAT_EQ(close_behind->hits[0].dir.z, -1.0f);  // pushed along facing
    // 0.7 s have now passed since the swing: long enough to expose a second hit, yet inside the
    // 0.85 s window, so the next attack is step 2.
    a.run(0.5);
    EXPECT_EQ(ahead->hits.size(), 1u);  // one hit per attack
    // Step 2 stuns; step 3 hits all around and pushes away from the hero, with 1.9 x damage.
    a.hero->basic_attack();
    a.run(0.3);
    // Compared before the third attack, so the single stun can come only from the first two steps.
    EXPECT_EQ(ahead->status_log, std::vector<std::string>{"stun"});
    a.hero->basic_attack();
    EXPECT_EQ(a.hero->hero.combo, 3);
    a.run(0.4);
    // A count of one also shows that steps 1 and 2 both missed this target.
    ASSERT_EQ(behind->hits.size(), 1u);
    // It stands on the +z side, so a push away from the hero is +1, where a push along his facing
    // would give -1.
    EXPECT_FLOAT_EQ(behind->hits[0].dir.z, 1.0f);
    EXPECT_GE(behind->hits[0].dmg, 19.0 * 0.9);
  }
  // The cleric heals 2.5 % per swing with nothing in reach, and 5 % more on its finisher.
  {
    Arena a("clerigo");
    HeroState& h = a.hero->hero;
    // With 200 maximum health one swing heals 5. Starting at 100 keeps the total clear of the
    // maximum, and zero regeneration leaves the swings as the only source.
    h.max_hp = 200.0;
    h.hp = 100.0;
    h.heal_mult = 1.0;
    h.regen = 0.0;
    a.hero->basic_attack();
    a.run(0.5);
    EXPECT_DOUBLE_EQ(h.hp, 105.0);
    a.hero->basic_attack();
    a.run(0.5);
    a.hero->basic_attack();
    a.run(0.5);
    // Three swings of 5 and the finisher's extra 10 on top of 100.
    EXPECT_DOUBLE_EQ(h.hp, 125.0);
  }
}

TEST(HeroCombat, RangedShotsAndTheQueue) {
  // Looks only at direct children of the root, in child order, so back() is the projectile added
  // last.
  auto shots = [](SceneTree& t) {
    std::vector<Projectile*> out;
    for (const auto& n : t.root()->children())
      if (auto* p = dynamic_cast<Projectile*>(n.get())) out.push_back(p);
    return out;
  };
  // The mage: two bolts, then an exploding orb 0.34 s after the third attack.
  {
    Arena a("arcanista");
    a.hero->basic_attack();
    // The two short runs bracket the release: nothing has left at 0.1 s, one bolt has at 0.15 s.
    a.run(0.1);
    EXPECT_TRUE(shots(a.tree).empty());
    a.run(0.05);
    ASSERT_EQ(shots(a.tree).size(), 1u);
    EXPECT_DOUBLE_EQ(shots(a.tree)[0]->explode_r, 0.0);
    a.run(0.5);
    a.hero->basic_attack();
    a.run(0.5);
    a.hero->basic_attack();
    a.run(0.3);
    // Counted relative to this moment because earlier bolts may or may not still be in flight. The
    // runs of 0.3 and 0.06 s straddle the orb's 0.34 s delay.
    const size_t before = shots(a.tree).size();
    a.run(0.06);
    std::vector<Projectile*> s = shots(a.tree);
    ASSERT_EQ(s.size(), before + 1);
    EXPECT_DOUBLE_EQ(s.back()->explode_r, 2.2);
    EXPECT_DOUBLE_EQ(s.back()->dmg, 19.0);
    EXPECT_EQ(s.back()->shooter(), a.hero);
  }
  // The hunter's third attack looses two arrows 0.16 s apart, the second turned by 0.06 rad;
  // the marksman's arrows pierce.
  {
    Arena a("cacador");
    a.hero->hero.spec = "atirador";
    // Two steps done and a live timer make the next attack the third without playing the first
    // two.
    a.hero->hero.combo = 2;
    a.hero->hero.combo_timer = 1.0;
    a.hero->basic_attack();
    a.run(0.15);
    ASSERT_EQ(shots(a.tree).size(), 1u);
    // At 0.15 s only the first arrow is out; another 0.16 s covers the distance between the two.
    a.run(0.16);
    std::vector<Projectile*> s = shots(a.tree);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_TRUE(s[0]->pierce && s[1]->pierce);
    // The arc cosine gives the angle only for unit directions, and its size only, not the side the
    // arrow turns to.
    EXPECT_NEAR(std::acos(glm::dot(s[0]->dir, s[1]->dir)), 0.06, 1e-4);
    EXPECT_DOUBLE_EQ(s[1]->dmg, 8.0);
  }
  // The queue: entries falling due together run latest-queued first; a dead hero's queue waits.
  HeroState h;
  std::string order;
  later(h, 0.1, [&] { order += "a"; });
  later(h, 0.1, [&] { order += "b"; });
  later(h, 0.3, [&] { order += "c"; });
  // The step passes both 0.1 s entries at once, while "c" still has 0.15 s to go and stays queued.
  run_pending(h, 0.15);
  EXPECT_EQ(order, "ba");
  h.alive = false;
  run_pending(h, 0.0);
  EXPECT_EQ(h.pending.size(), 1u);
}

TEST(HeroCombat, DamageMultipliers) {
  struct Case {
    std::string name, cls, spec;
    double hp_frac;
    int rage;
    double fury, massacre, stealth;
    bool crit_next, frozen, boss;
    // The direction d points from the hero to the target. A target facing the same way as d has
    // its back to him, so equal vectors mean a hit from behind.
    glm::vec3 target_facing, d;
    std::string kind;
    double m;
    bool crit;
  };
  const glm::vec3 away{0, 0, -1}, toward{0, 0, 1};
  const std::vector<Case> cases = {
      {"plain", "guardiao", "", 1, 0, 0, 0, 0, false, false, false, away, away, "melee", 1.0, false},
      {"fury", "guardiao", "", 1, 0, 5, 0, 0, false, false, false, away, toward, "melee", 1.5, false},
      {"cryomancer on frozen", "arcanista", "criomante", 1, 0, 0, 0, 0, false, true, false, away, toward, "proj", 1.25, false},
      {"cryomancer, not frozen", "arcanista", "criomante", 1, 0, 0, 0, 0, false, false, false, away, toward, "proj", 1.0, false},
      {"shield breaker on boss", "guardiao", "quebra_escudo", 1, 0, 0, 0, 0, false, false, true, away, toward, "area", 1.2, false},
      {"berserker at 10 %", "berserker", "", 0.1, 0, 0, 0, 0, false, false, false, away, toward, "melee", 1.45, false},
      {"berserker at 10 %, 10 rage", "berserker", "", 0.1, 10, 0, 0, 0, false, false, false, away, toward, "melee", 1.45 * 1.3, false},
      {"fury spec, 10 rage", "berserker", "furia", 1, 10, 0, 0, 0, false, false, false, away, toward, "melee", 1.4, false},
      {"massacre", "berserker", "", 1, 0, 0, 3, 0, false, false, false, away, toward, "melee", 1.6, false},
      {"ambush with crit_next", "sombra", "", 1, 0, 0, 0, 2, true, false, false, toward, toward, "proj", 2.5, true},
      {"from behind", "sombra", "", 1, 0, 0, 0, 0, false, false, false, away, away, "melee", 1.5, true},
      {"assassin from behind", "sombra", "assassino", 1, 0, 0, 0, 0, false, false, false, away, away, "melee", 2.0, true},
      {"shot from behind", "sombra", "", 1, 0, 0, 0, 0, false, false, false, away, away, "proj", 1.0, false},
      {"from the front", "sombra", "", 1, 0, 0, 0, 0, false, false, false, toward, away, "melee", 1.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, since the roll uses up stealth and crit_next. Having no equipment
    // keeps gear bonuses out of the expected factor.
    HeroState h = test::bare_hero(c.cls);
    h.spec = c.spec;
    h.hp = h.max_hp * c.hp_frac;
    h.rage = c.rage;
    h.fury_t = c.fury;
    h.massacre_t = c.massacre;
    h.stealth_t = c.stealth;
    h.crit_next = c.crit_next;
    HitRoll roll;
    const double m = hit_multiplier(h, {c.frozen, c.boss, c.target_facing}, c.d, c.kind, roll);
    EXPECT_NEAR(m, c.m, 1e-9);
    EXPECT_EQ(roll.crit, c.crit);
    // Compared with the case's own value because the call has already cleared the hero's stealth
    // timer.
    EXPECT_EQ(roll.ambush, c.stealth > 0);
    EXPECT_LE(h.stealth_t, 0.0);
    EXPECT_FALSE(h.crit_next);
  }
  // The whole roll: crit 1.6 and the spread of 0.9..1.1.
  HeroState h = test::bare_hero("guardiao");
  // A chance of 1 makes each roll critical: 10 x 1.6 = 16, spread over 14.4 to 17.6.
  h.crit = 1.0;
  Pcg32 rng(3);
  for (int i = 0; i < 50; ++i) {
    HitRoll r = roll_hit(h, {}, 10.0, {0, 0, -1}, "melee", rng);
    EXPECT_TRUE(r.crit);
    EXPECT_GE(r.dmg, 16.0 * 0.9 - 1e-9);
    EXPECT_LE(r.dmg, 16.0 * 1.1 + 1e-9);
  }
  // Rage: one stack a hit up to the cap, which still renews the timer; life steal heals.
  HeroState b = test::bare_hero("berserker");
  b.rage = 10;
  b.rage_t = 1.0;
  b.lifesteal = 0.1;
  b.hp = 50.0;
  // A tenth of 20 is stolen, taking health from 50 to 52.
  after_hit(b, 20.0);
  EXPECT_EQ(b.rage, 10);
  EXPECT_DOUBLE_EQ(b.rage_t, 4.0);
  EXPECT_DOUBLE_EQ(b.hp, 52.0);
  b.spec = "furia";
  b.warcry_t = 2.0;
  // With this spec the cap lies above 10, so the stack grows. Under the war cry the same 20 damage
  // now heals 5 instead of 2.
  after_hit(b, 20.0);
  EXPECT_EQ(b.rage, 11);
  EXPECT_DOUBLE_EQ(b.hp, 57.0);
}

// Sends the body's events to a recorder it owns, so popups can be read without a world.
struct Popups : HeroBody {
  test::Recorder rec;
  HeroEvents& events() override { return rec; }
};

TEST(HeroCombat, DamageTakenArmourReductionAndShield) {
  struct Case {
    std::string name;
    // Armour and reduction come before the shield: 100 armour halves the 100 damage, dr 0.4 leaves
    // 30, and a shield of 25 lets 5 through while one of 40 keeps 10.
    double armor, dr, shield, amount;
    double invuln, dash;
    double lost, shield_left;
    // The text is rounded up, but health loses the exact amount: 7.2 shows as "8".
    std::string popup;  // "" for none
    bool paused;        // regeneration paused (since_hurt reset)
  };
  const std::vector<Case> cases = {
      {"bare", 0, 0, 0, 20, 0, 0, 20, 0, "20", true},
      {"armour and dr", 100, 0.4, 0, 100, 0, 0, 30, 0, "30", true},
      {"shield takes part", 100, 0.4, 25, 100, 0, 0, 5, 0, "5", true},
      {"shield takes all", 100, 0.4, 40, 100, 0, 0, 0, 10, "Absorvido", false},
      {"rounded up", 0, 0, 0, 7.2, 0, 0, 7.2, 0, "8", true},
      {"invulnerable", 0, 0, 0, 50, 1, 0, 0, 0, "", false},
      {"charging", 0, 0, 10, 50, 0, 1, 0, 10, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneTree tree;
    auto* p = tree.root()->add<Popups>();
    HeroState& h = p->hero;
    h.max_hp = h.hp = 100.0;
    h.armor = c.armor;
    h.dr = c.dr;
    h.shield = c.shield;
    h.invuln = c.invuln;
    h.dash_t = c.dash;
    // Any value other than zero would do; it makes a reset visible. The tree is not stepped after
    // the damage, so a reset timer still reads exactly 0.
    h.since_hurt = 9.0;
    p->take_damage(c.amount);
    EXPECT_NEAR(100.0 - h.hp, c.lost, 1e-9);
    EXPECT_NEAR(h.shield, c.shield_left, 1e-9);
    // Comparing whole lists also catches a second popup, or one where none is due.
    EXPECT_EQ(p->rec.popups, c.popup.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.popup});
    EXPECT_EQ(h.since_hurt == 0.0, c.paused);
  }
}

}  // namespace
}  // namespace vo::actors
