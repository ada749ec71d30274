// The monster's set-up values and its state machine against a fake hero: noticing, chasing,
// giving up, the windup and its telegraph, the strike's reach, and what hits and statuses break.
#include "game/actors/monster_brain.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "fake_hero.h"

namespace vo::actors {
namespace {

using test::FakeHero;

constexpr double kDt = 1.0 / 60.0;

struct Fixture {
  MonsterBrain b;
  FakeHero hero;
  Pcg32 rng{11};
  glm::vec3 self{0.0f}, home{0.0f};
  // One physics step as the monster node runs it: status timers first, then the decisions.
  MonsterStep step() {
    b.tick_status(kDt);
    return b.think(kDt, self, home, hero, rng);
  }
  // Steps until the state changes or `seconds` pass; returns the last step.
  MonsterStep run(double seconds) {
    MonsterStep last;
    for (int i = 0; i < int(seconds * 60.0 + 0.5); ++i) last = step();
    return last;
  }
};

TEST(MonsterSetup, LevelEliteAndNightScaling) {
  struct Case {
    const char* kind;
    int level;
    bool elite, night;
    double hp;
    int64_t xp;
    double dmg;
    float radius, scale;
    const char* plate;
  };
  const Case cases[] = {
      {"goblin", 1, false, false, 40, 25, 1.0, 0.0f, 0.82f, "Goblin  Nv 1"},
      {"goblin", 10, true, true, 845, 478, 3.744, 0.4f, 1.23f, "Goblin Elite Noturno  Nv 10"},
      {"lobo", 3, true, false, 375, 204, 1.426 * 1.5, 0.6f, 1.5f, "Alfa da Matilha  Nv 3"},
      {"lobo", 1, false, true, 65, 42, 1.38, 0.2f, 1.0f, "Lobo Cinzento Noturno  Nv 1"},
      {"bruto", 1, false, false, 90, 45, 1.4, 0.2f, 0.92f, "Goblin Bruto  Nv 1"},
      {"mamute", 1, false, false, 260, 80, 2.0, 0.6f, 0.984f, "Mamute Lanoso  Nv 1"},
      {"nao_existe", 1, false, false, 40, 25, 1.0, 0.0f, 0.82f, "Goblin  Nv 1"},
  };
  for (const auto& c : cases) {
    MonsterSetup s = monster_setup(c.kind, c.level, c.elite, c.night);
    EXPECT_NEAR(s.max_hp, c.hp, 1e-9) << c.kind;
    EXPECT_EQ(s.xp, c.xp) << c.kind;
    EXPECT_NEAR(s.dmg_mult, c.dmg, 1e-9) << c.kind;
    EXPECT_NEAR(s.hit_radius, c.radius, 1e-6) << c.kind;
    EXPECT_NEAR(s.model_scale, c.scale, 1e-5) << c.kind;
    EXPECT_EQ(s.night, c.night) << c.kind;
    EXPECT_EQ(monster_nameplate(c.kind, c.level, c.elite, c.night), c.plate);
  }
  // A wolf has no height factor: bar 1.55, nameplate 1.8 (2.6 for an elite, its bar × 1.5).
  MonsterSetup wolf = monster_setup("lobo", 1, false, false), alpha = monster_setup("lobo", 1, true, false);
  EXPECT_FLOAT_EQ(wolf.bar_height, 1.55f);
  EXPECT_FLOAT_EQ(wolf.plate_height, 1.8f);
  EXPECT_FLOAT_EQ(alpha.plate_height, 2.6f);
  EXPECT_FLOAT_EQ(alpha.bar_height, 1.55f * 1.5f);
  EXPECT_EQ(monster_nameplate_color(15, 10, false), glm::vec3(1.0f, 0.45f, 0.4f));
  EXPECT_EQ(monster_nameplate_color(11, 10, false), glm::vec3(1.0f, 0.85f, 0.5f));
  EXPECT_EQ(monster_nameplate_color(10, 10, false), glm::vec3(0.9f, 0.9f, 0.85f));
  EXPECT_EQ(monster_nameplate_color(1, 10, true), glm::vec3(1.0f, 0.55f, 0.2f));
}

TEST(MonsterBrain, NoticesChasesAndGivesUp) {
  struct Case {
    const char* name;
    glm::vec3 hero;
    bool alive, stealth;
    bool chases;
  };
  const Case notice[] = {
      {"within 11", {10.5f, 0, 0}, true, false, true},
      {"beyond 11", {11.5f, 0, 0}, true, false, false},
      {"dead hero", {3, 0, 0}, false, false, false},
      {"stealthy hero", {3, 0, 0}, true, true, false},
  };
  for (const auto& c : notice) {
    Fixture f;
    f.hero.pos = c.hero;
    f.hero.is_alive = c.alive;
    f.hero.stealth = c.stealth;
    MonsterStep s = f.step();
    EXPECT_EQ(f.b.state == MonsterState::chase, c.chases) << c.name;
    EXPECT_EQ(s.cry_db.has_value(), c.chases) << c.name;
    if (c.chases) EXPECT_EQ(*s.cry_db, -9.0) << c.name;
  }

  Fixture f;
  f.b.speed = 4.0;
  f.hero.pos = {0, 0, 6};
  f.step();
  MonsterStep s = f.step();
  EXPECT_NEAR(s.move.z, 4.0f, 1e-5);  // straight at the hero at full speed
  f.b.status.slow_t = 1;
  EXPECT_NEAR(f.step().move.z, 2.0f, 1e-5);
  f.b.status.root_t = 1;
  EXPECT_EQ(f.step().move, glm::vec3(0.0f));
  f.b.status = {};
  f.hero.pos = {0, 0, 15};
  f.step();
  EXPECT_EQ(f.b.state, MonsterState::chase);  // still within the leash
  f.hero.pos = {0, 0, 17};
  f.step();
  EXPECT_EQ(f.b.state, MonsterState::idle);

  // The hero turning stealthy sends a chasing monster back to idle.
  Fixture g;
  g.hero.pos = {4, 0, 0};
  g.step();
  g.hero.stealth = true;
  g.step();
  EXPECT_EQ(g.b.state, MonsterState::idle);

  // Spawned with aggro: chases from any distance for 30 s, then gives up beyond 16.
  Fixture a;
  a.b.start_aggro(30);
  a.hero.pos = {0, 0, 40};
  a.run(29.9);
  EXPECT_EQ(a.b.state, MonsterState::chase);
  a.run(0.2);
  EXPECT_EQ(a.b.state, MonsterState::idle);
}

TEST(MonsterBrain, WindupTelegraphAndStrikeReach) {
  struct Case {
    const char* name;
    glm::vec3 hero_at_strike;  // where the hero stands when the windup ends
    bool hit;
  };
  // The monster at the origin winds up toward +x: the strike centre is (0.9, 0, 0).
  const Case cases[] = {
      {"1.3 from the centre", {0.9f, 0, 1.3f}, true},
      {"1.5 from the centre", {0.9f, 0, 1.5f}, false},
      {"on the centre", {0.9f, 0, 0}, true},
      {"too high", {0.9f, 1.6f, 0}, false},
      {"slightly higher", {0.9f, 1.4f, 0}, true},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.b.dmg_mult = 2.0;
    f.hero.pos = {1.2f, 0, 0};
    f.step();  // notices
    f.step();  // within 1.6: winds up
    ASSERT_EQ(f.b.state, MonsterState::windup) << c.name;
    EXPECT_TRUE(f.b.tele_shown);
    EXPECT_NEAR(f.b.tele_radius, 0.275, 1e-9);
    EXPECT_EQ(f.b.facing, glm::vec3(1, 0, 0));
    f.hero.pos = c.hero_at_strike;
    MonsterStep last;
    int steps = 0;
    while (f.b.state == MonsterState::windup && steps < 100) {
      last = f.step();
      ++steps;
      if (f.b.state == MonsterState::windup) EXPECT_LE(f.b.tele_radius, kAttackR + 1e-9);
    }
    EXPECT_NEAR(steps / 60.0, kWindup, 1.5 / 60.0) << c.name;
    EXPECT_TRUE(last.struck) << c.name;
    EXPECT_EQ(last.strike_at, glm::vec3(0.9f, 0, 0));
    EXPECT_EQ(f.hero.hits, c.hit ? 1 : 0) << c.name;
    if (c.hit) {
      EXPECT_GE(f.hero.taken, 18.0) << c.name;  // 9..13 × 2
      EXPECT_LT(f.hero.taken, 26.0) << c.name;
    }
    EXPECT_EQ(f.b.state, MonsterState::recover);
    EXPECT_NEAR(f.b.t, 0.7, 1e-9);
    EXPECT_FALSE(f.b.tele_shown);
    // Recovered, it winds up again when the hero stands within 1.6, else it chases.
    f.run(0.71);
    bool close = glm::length(glm::vec2(c.hero_at_strike.x, c.hero_at_strike.z)) < kStrikeRange;
    EXPECT_EQ(f.b.state, close ? MonsterState::windup : MonsterState::chase) << c.name;
  }
  EXPECT_NEAR(MonsterBrain::tele_radius_at(0.0), 1.1, 1e-12);
}

TEST(MonsterBrain, HitsAndStatusesBreakTheWindup) {
  enum What { light_hit, heavy_hit, stun, freeze, taunt, root };
  struct Case {
    const char* name;
    What what;
    bool strikes;
    MonsterState after;
    double t_after;
  };
  const Case cases[] = {
      {"light hit (force 2) does not stop the strike", light_hit, true, MonsterState::recover, 0.7},
      {"heavy hit (force 8): 0.6 s of recovery, one step run", heavy_hit, false, MonsterState::recover, 0.6 - kDt},
      {"stun: 0.4 s of recovery", stun, false, MonsterState::recover, 0.4},
      {"freeze: 0.4 s of recovery", freeze, false, MonsterState::recover, 0.4},
      {"taunt: back to chasing, the strike begins anew", taunt, false, MonsterState::chase, 0.0},
      {"root: attacks go on", root, true, MonsterState::recover, 0.7},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.hero.pos = {1.0f, 0, 0};
    f.step();
    f.step();
    ASSERT_EQ(f.b.state, MonsterState::windup) << c.name;
    f.run(0.2);
    switch (c.what) {
      case light_hit: f.b.on_hit(2); break;
      case heavy_hit: f.b.on_hit(8); break;
      case stun: apply_status(StatusRules::monster, f.b.status, "stun", 1.0, 0); break;
      case freeze: apply_status(StatusRules::monster, f.b.status, "freeze", 1.0, 0); break;
      case taunt:
        apply_status(StatusRules::monster, f.b.status, "taunt", 5.0, 0);
        f.b.on_status(Status::taunt);
        EXPECT_EQ(f.b.state, MonsterState::chase) << c.name;
        EXPECT_FALSE(f.b.tele_shown) << c.name;
        break;
      case root: apply_status(StatusRules::monster, f.b.status, "root", 2.0, 0); break;
    }
    bool struck = false;
    MonsterStep s = f.step();
    if (c.what == stun || c.what == freeze || c.what == heavy_hit) {
      EXPECT_EQ(f.b.state, c.after) << c.name;
      if (c.after == MonsterState::recover) EXPECT_NEAR(f.b.t, c.t_after, 1e-9) << c.name;
      EXPECT_FALSE(f.b.tele_shown) << c.name;
    }
    // The unbroken strike falls 0.45 s later; a windup begun anew would need 0.65 s.
    struck |= s.struck;
    for (int i = 0; i < 32 && !struck; ++i) struck |= f.step().struck;
    EXPECT_EQ(struck, c.strikes) << c.name;
    EXPECT_EQ(f.hero.hits, c.strikes ? 1 : 0) << c.name;
  }

  // Disabled, a chasing monster stands in recovery with at least 0.1 s left, and does not move.
  Fixture f;
  f.hero.pos = {5, 0, 0};
  f.step();
  f.b.status.stun_t = 1;
  MonsterStep s = f.step();
  EXPECT_EQ(f.b.state, MonsterState::recover);
  EXPECT_NEAR(f.b.t, 0.1, 1e-9);
  EXPECT_EQ(s.move, glm::vec3(0.0f));
  // A hit on an idle monster starts the chase; on a chasing one it changes nothing.
  Fixture g;
  g.hero.pos = {30, 0, 0};
  g.b.on_hit(0);
  EXPECT_EQ(g.b.state, MonsterState::chase);
  g.b.on_hit(9);
  EXPECT_EQ(g.b.state, MonsterState::chase);
}

TEST(MonsterBrain, WandersNearHome) {
  Fixture f;
  f.hero.pos = {100, 0, 0};
  f.b.speed = 5.0;
  f.self = {8, 0, 6};  // 10 from home: heads straight back at 0.4 of its speed
  MonsterStep s = f.step();
  EXPECT_NEAR(glm::length(s.move), 2.0f, 1e-5);
  EXPECT_GT(glm::dot(s.move, -f.self), 0.0f);
  EXPECT_GE(f.b.wander_t, 1.5);
  EXPECT_LE(f.b.wander_t, 3.5);
  // Near home it stands or strolls, never faster than the wander speed.
  f.self = {1, 0, 1};
  for (int i = 0; i < 600; ++i) EXPECT_LE(glm::length(f.step().move), 2.0f + 1e-5);
  EXPECT_EQ(f.b.state, MonsterState::idle);
  f.b.moved({0, 0, -3});
  EXPECT_EQ(f.b.facing, glm::vec3(0, 0, -1));
  f.b.moved({0.01f, 0, 0});
  EXPECT_EQ(f.b.facing, glm::vec3(0, 0, -1));  // too small to turn
}

}  // namespace
}  // namespace vo::actors
