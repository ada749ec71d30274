// Bosses and titans on a flat floor with a fake world: their set-up per kind, the damage of their
// attacks, adds per phase and the enrage (each once), the hero's death calming them, the
// shockwave that a hero in the air escapes, statuses under the boss rules, the freeze over
// unloaded ground and the removal of a boss that falls out of the world.
#include "game/actors/boss.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "fake_hero.h"

namespace vo::actors {
namespace {

using test::FakeHero;

// One recorded spawn_add call.
struct Add {
  std::string kind;
  glm::vec3 pos;
  int level;
  bool deep;
};

// Stands in for the game around a boss: it answers the boss's questions from plain fields a test
// can set and records what the boss asks for. The fixed seed makes the boss's random choices
// repeat between runs.
struct FakeWorld : BossWorld {
  FakeHero player;
  Pcg32 random{11};
  int level = 1;
  bool loaded = true;
  // Replaceable, so a test can tie the hero's landing to the state of the boss.
  std::function<bool()> on_floor = [] { return true; };
  std::vector<Add> adds;
  std::vector<std::string> banners, logs;
  int died = 0, left = 0;
  // The hero is present throughout; tests express its death through is_alive.
  HeroTarget* hero() override { return &player; }
  bool hero_on_floor() const override { return on_floor(); }
  int hero_level() const override { return level; }
  bool ground_loaded(glm::vec3) const override { return loaded; }
  void spawn_add(std::string_view kind, glm::vec3 pos, int lv, bool deep) override {
    // The kind is copied into a string because the view need not outlive the call.
    adds.push_back({std::string(kind), pos, lv, deep});
  }
  void boss_died(Boss&) override { ++died; }
  void boss_left(Boss&) override { ++left; }
  void banner(std::string_view text, double) override { banners.emplace_back(text); }
  void log(std::string_view text, glm::vec3) override { logs.emplace_back(text); }
  Pcg32& rng() override { return random; }
  int banners_with(std::string_view part) const {
    return int(std::count_if(banners.begin(), banners.end(),
                             [&](const std::string& b) { return b.find(part) != std::string::npos; }));
  }
};

constexpr double kStep = 1.0 / 60.0;

// A scene with a floor and the fake world. Set the world's level and hero position before calling
// spawn, because set-up reads the level and the first steps may already wake the boss.
struct Arena {
  SceneTree tree;
  FakeWorld world;
  Arena() {
    auto* floor = tree.root()->add<StaticBody3D>("Floor");
    floor->add_box({0, -0.5f, 0}, {60, 0.5f, 60});
  }
  Boss* spawn(std::string kind, glm::vec3 at = {0, 0.05f, 0}, int titan_level = 0) {
    // World, home and titan level are filled in before the boss joins the tree, since its health
    // and damage depend on them. The tree takes ownership, and the returned pointer is good only
    // until the boss is removed.
    auto b = std::make_unique<Boss>(std::move(kind));
    b->world = &world;
    b->home = at;
    b->titan_level = titan_level;
    b->set_position(at);
    Boss* boss = tree.root()->add_child(std::move(b));
    // A step of zero length lets the set-up finish without any time passing.
    tree.step(0);
    return boss;
  }
  void run(double seconds) {
    // Adding 0.5 rounds to the nearest step count: 1.4 s gives 84 steps even if the product lands
    // just below 84.
    for (int i = 0; i < int(seconds * 60.0 + 0.5); ++i) tree.step(kStep);
  }
};

TEST(Boss, SetUpPerKind) {
  struct Case {
    const char* kind;
    int titan_level, hero_level;
    const char* name;
    double max_hp;
    int64_t xp;
    double dmg_scale;
    float hit_radius;
    // Damage of slam, shockwave, charge and swing before the hero's armour.
    double slam, wave, charge, swing;
  };
  // Titans multiply all four attacks by dmg_scale, while "arauto" scales only its shockwave and
  // charge: 20 * 5.2 = 104 and 24 * 5.2 = 124.8, with slam and swing left at 38 and 22. The 38 in
  // the slam of "titan_lich" is that same base damage, not its titan level.
  const Case cases[] = {
      {"titan_lich", 38, 1, "Malachar, o Rei Lich", 18450, 21780, 7.616, 2.2f, 7.616 * 38, 7.616 * 20, 7.616 * 24,
       7.616 * 22},
      {"titan_gelo", 0, 50, "Ymir, o Colosso Gélido", 1800, 1800, 1.4, 2.2f, 1.4 * 38, 1.4 * 20, 1.4 * 24, 1.4 * 22},
      {"golem", 0, 10, "Golem de Musgo", 1800 * 2.35, 500, 1.0, 1.4f, 38, 20, 24, 22},
      {"arauto", 0, 70, "Arauto do Vazio", 102150, 4000, 5.2, 1.6f, 38, 104, 124.8, 22},
      {"rei_goblin", 0, 1, "Rei Goblin Musgoso", 650, 300, 1.0, 0.9f, 28, 20, 24, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Arena a;
    a.world.level = c.hero_level;
    // About 56 units away, far outside the waking range, so the boss stays idle while its values
    // are read.
    a.world.player.pos = {40, 0, 40};
    Boss* b = a.spawn(c.kind, {0, 0.05f, 0}, c.titan_level);
    EXPECT_EQ(b->boss_name, c.name);
    EXPECT_NEAR(b->max_hp(), c.max_hp, 1e-6);
    EXPECT_EQ(b->hp(), b->max_hp());
    EXPECT_EQ(b->xp, c.xp);
    EXPECT_NEAR(b->dmg_scale, c.dmg_scale, 1e-9);
    EXPECT_EQ(b->hit_radius(), c.hit_radius);
    EXPECT_TRUE(b->is_in_group("enemy") && b->is_in_group("boss"));
    EXPECT_TRUE(b->temporary());
    EXPECT_EQ(b->is_titan(), std::string_view(c.kind).starts_with("titan"));
    EXPECT_NEAR(boss_attack_damage(c.kind, BossAttack::slam, b->dmg_scale), c.slam, 1e-9);
    EXPECT_NEAR(boss_attack_damage(c.kind, BossAttack::shockwave, b->dmg_scale), c.wave, 1e-9);
    EXPECT_NEAR(boss_attack_damage(c.kind, BossAttack::charge, b->dmg_scale), c.charge, 1e-9);
    EXPECT_NEAR(boss_attack_damage(c.kind, BossAttack::swing, b->dmg_scale), c.swing, 1e-9);
  }
  // The golem at hero level 10 holds just under 4230: the boss bar shows 4229.
  Arena a;
  a.world.level = 10;
  // The cast truncates, so it notices a tiny difference in the health formula that the 1e-6
  // tolerance above lets through.
  EXPECT_EQ(int64_t(a.spawn("golem")->max_hp()), 4229);
}

TEST(Boss, AddsPerPhaseAndEnrageOnce) {
  struct Case {
    const char* kind;
    std::vector<std::string> adds;
    // Adds after the first blow's step, after the next step, and after the second blow.
    std::vector<size_t> counts;
    const char* add_kind;
    int add_level;
    bool deep;
  };
  // "arauto" calls 4 adds and then 5 more, "titan_brasa" 3 and then 4, while "rei_goblin" has a
  // single group of 3. Titan adds are two levels below the titan, 20 - 2 = 18; the others take the
  // hero's level of 70. An empty list leaves the kind its own add.
  const Case cases[] = {
      {"arauto", {}, {4, 9, 9}, "espectro", 70, false},
      {"titan_brasa", {"golem_brasa", "salamandra"}, {3, 7, 7}, "golem_brasa", 18, true},
      {"rei_goblin", {}, {3, 3, 3}, "goblin", 70, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Arena a;
    a.world.level = 70;
    a.world.player.pos = {30, 0, 0};
    Boss* b = a.spawn(c.kind, {0, 0.05f, 0}, 20);
    // Set after spawn and before waking, so the list is in place when the first phase calls for
    // adds.
    b->adds = c.adds;
    b->wake();
    // One blow from 100 % to 20 %: at most one phase a step.
    b->take_hit(b->max_hp() * 0.8, {}, 0, false);
    a.tree.step(kStep);
    EXPECT_EQ(a.world.adds.size(), c.counts[0]);
    EXPECT_TRUE(b->enraged);
    // The blow passed both thresholds at once, and the second phase is served only now.
    a.tree.step(kStep);
    EXPECT_EQ(a.world.adds.size(), c.counts[1]);
    b->take_hit(b->max_hp() * 0.1, {}, 0, false);
    a.run(0.5);
    EXPECT_EQ(a.world.adds.size(), c.counts[2]);
    EXPECT_EQ(a.world.banners_with("está enfurecido!"), 1);
    EXPECT_EQ(a.world.adds.front().kind, c.add_kind);
    EXPECT_EQ(a.world.adds.front().level, c.add_level);
    EXPECT_EQ(a.world.adds.front().deep, c.deep);
    if (c.adds.size() == 2) {
      EXPECT_EQ(a.world.adds[1].kind, c.adds[1]);  // kinds in turn
    }

    // The hero's death calms it and heals a quarter; waking again brings no adds for phases done.
    const double hp = b->hp();
    a.world.player.is_alive = false;
    a.tree.step(kStep);
    EXPECT_FALSE(b->aggro);
    EXPECT_TRUE(b->teles.empty());
    EXPECT_NEAR(b->hp(), hp + 0.25 * b->max_hp(), 1e-6);
    a.world.player.is_alive = true;
    // Six units away is inside the waking range of 13, so the boss wakes by itself.
    a.world.player.pos = b->global_position() + glm::vec3(6, 0, 0);
    a.run(0.5);
    EXPECT_TRUE(b->aggro);
    EXPECT_EQ(a.world.banners.back(), b->boss_name + " desperta!");
    EXPECT_EQ(a.world.adds.size(), c.counts[2]);
    EXPECT_EQ(a.world.banners_with("está enfurecido!"), 1);
  }
}

TEST(Boss, ShockwaveMissesAnAirborneHero) {
  struct Case {
    const char* name;
    double land_at;  // the ring radius at which the hero is back on the floor (0: always on it)
    int hits;
  };
  // The hero stands 5 units from the boss and is reached while the ring radius is within 0.7 of
  // that, from 4.3 to 5.7. Landing at 5.2 falls inside the band and at 5.9 outside it, and 99 is
  // never reached. The ring stays in the band for several steps, yet a standing hero is hit once.
  const Case cases[] = {
      {"standing hero is hit once", 0.0, 1},
      {"jumping while the ring passes", 99.0, 0},
      {"landing while the ring is within 0.7", 5.2, 1},
      {"landing once the ring is past", 5.9, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Arena a;
    a.world.level = 10;
    a.world.player.pos = {5, 0.05f, 0};
    Boss* b = a.spawn("golem");
    // Evaluated whenever the boss asks, so the answer follows the ring as it grows.
    a.world.on_floor = [b, &c] { return b->wave_r >= c.land_at; };
    b->wake();
    // Long cooldowns keep other attacks out of the 1.4 seconds, so every hit counted comes from
    // the ring.
    b->ability_cd = 100;
    b->swing_cd = 100;
    // The golem's wound-up shockwave: resolved on the next step.
    b->state = BossState::windup;
    b->ability = BossAttack::shockwave;
    // Less than one step of wind-up is left.
    b->t = 0.001;
    a.tree.step(kStep);
    EXPECT_EQ(b->state, BossState::wave);
    ASSERT_EQ(b->teles.size(), 1u);
    EXPECT_EQ(b->teles[0].shape, BossTele::ring);
    a.run(1.4);
    EXPECT_GT(b->wave_r, 11.0);
    EXPECT_TRUE(b->teles.empty());
    EXPECT_EQ(a.world.player.hits, c.hits);
    // The golem's damage scale is 1 at this level, so a hit deals the base 20.
    EXPECT_NEAR(a.world.player.taken, 20.0 * c.hits, 1e-9);
  }
}

TEST(Boss, FightsTheHeroWithItsRepertoire) {
  Arena a;
  a.world.level = 10;
  a.world.player.pos = {8, 0.05f, 0};
  Boss* b = a.spawn("golem");
  a.run(0.1);
  EXPECT_TRUE(b->aggro);  // within 13 units
  EXPECT_EQ(a.world.banners.front(), "Golem de Musgo desperta!");
  bool telegraphed = false;
  for (int i = 0; i < 60 * 12; ++i) {
    a.tree.step(kStep);
    // Telegraphs come and go, so a sighting in any step is remembered.
    telegraphed = telegraphed || !b->teles.empty();
  }
  EXPECT_TRUE(telegraphed);
  EXPECT_GT(a.world.player.hits, 0);
  glm::vec3 p = b->global_position();
  // The distance was 8 at the start and leaves height out.
  EXPECT_LT(std::hypot(p.x - 8.0f, p.z), 8.0f);  // walked up to the hero
}

TEST(Boss, StatusesUnderTheBossRules) {
  struct Case {
    const char* status;
    double dur, slow_t;
    bool wakes;
  };
  // Freeze turns into a slow, and both last half the time asked for: 4 becomes 2 and 3 becomes
  // 1.5. Stun and root have no effect, and a taunt only wakes the boss.
  const Case cases[] = {
      {"freeze", 4.0, 2.0, false}, {"slow", 3.0, 1.5, false}, {"stun", 2.0, 0.0, false},
      {"root", 2.0, 0.0, false},   {"taunt", 1.0, 0.0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    Arena a;
    // Out of waking range, so aggro can come from the status alone.
    a.world.player.pos = {40, 0, 40};
    Boss* b = a.spawn("rei_goblin");
    b->apply_status(c.status, c.dur);
    // No step has run since the status was applied, so the timer still has its full value.
    EXPECT_DOUBLE_EQ(b->status.slow_t, c.slow_t);
    EXPECT_EQ(b->status.stun_t + b->status.root_t + b->status.freeze_t, 0.0);
    EXPECT_EQ(b->aggro, c.wakes);
  }
}

TEST(Boss, FreezesOverUnloadedGroundAndLeavesWhenItFallsOut) {
  Arena a;
  a.world.player.pos = {40, 0, 40};
  Boss* b = a.spawn("golem", {0, 5.0f, 0});
  a.world.loaded = false;
  // Over loaded ground the boss would drop from its height of 5 during this second.
  a.run(1.0);
  EXPECT_NEAR(b->global_position().y, 5.0f, 1e-4);  // held in the air

  a.world.loaded = true;
  // The reference turns false once the boss is freed; the raw pointer must not be used after the
  // run below.
  Ref<Boss> ref(b);
  // The floor's box reaches no further than 60 from the centre.
  b->set_global_position({100, 0, 100});  // over the void
  a.run(3.0);
  EXPECT_FALSE(ref);
  // Falling out is reported as leaving, and a death must not be reported with it.
  EXPECT_EQ(a.world.left, 1);
  EXPECT_EQ(a.world.died, 0);
}

TEST(Boss, DiesOnce) {
  Arena a;
  a.world.player.pos = {40, 0, 40};
  Boss* b = a.spawn("rei_goblin");
  int callbacks = 0;
  b->on_death = [&](Boss&) { ++callbacks; };
  b->take_hit(10000, {}, 0, true);
  // The first hit already exceeds the 650 health. This one strikes a dead boss before any step has
  // removed it, and neither the world nor on_death may be told again.
  b->take_hit(10000, {}, 0, true);
  EXPECT_FALSE(b->alive());
  EXPECT_EQ(a.world.died, 1);
  EXPECT_EQ(callbacks, 1);
  // Removal from the tree comes with the step, so b is not touched afterwards and the group is
  // asked instead.
  a.tree.step(kStep);
  EXPECT_TRUE(a.tree.group("boss").empty());
}

}  // namespace
}  // namespace vo::actors
