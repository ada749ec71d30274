// The monster node in a scene tree with ground to stand on and a fake world: it chases and
// strikes the hero, stops at cliffs, takes hits and statuses, holds a networked monster at 1
// health, and dies once.
#include "game/actors/monster.h"

#include <gtest/gtest.h>

#include <string>

#include <glm/geometric.hpp>

#include "fake_hero.h"

namespace vo::actors {
namespace {

using test::FakeHero;

struct FakeWorld : MonsterWorld {
  FakeHero player;
  Pcg32 random{5};
  bool on = false, night_now = false, loaded = true;
  std::vector<std::string> popups;
  std::vector<std::pair<int, double>> sent;
  std::vector<bool> deaths;
  HeroTarget* hero() override { return &player; }
  double hero_damage() const override { return 20.0; }
  bool is_night() const override { return night_now; }
  bool online() const override { return on; }
  bool ground_loaded(glm::vec3) const override { return loaded; }
  void send_hit(int id, double amount) override { sent.emplace_back(id, amount); }
  void enemy_died(Monster&, bool reward) override { deaths.push_back(reward); }
  void popup(std::string_view text, glm::vec3, glm::vec3, bool) override { popups.emplace_back(text); }
  Pcg32& rng() override { return random; }
};

constexpr double kStep = 1.0 / 60.0;

// A flat floor whose top is y = 0 over x, z in [-20, 20), or only up to `edge` in x.
struct Arena {
  SceneTree tree;
  FakeWorld world;
  explicit Arena(float edge = 20.0f) {
    auto* floor = tree.root()->add<StaticBody3D>("Floor");
    floor->add_box({(edge - 20.0f) / 2.0f, -0.5f, 0}, {(edge + 20.0f) / 2.0f, 0.5f, 20});
  }
  Monster* spawn(glm::vec3 at, std::string kind = "goblin") {
    auto m = std::make_unique<Monster>();
    m->world = &world;
    m->home = at;
    m->kind_id = std::move(kind);
    m->set_position(at);
    return tree.root()->add_child(std::move(m));
  }
  void run(double seconds) {
    for (int i = 0; i < int(seconds * 60.0 + 0.5); ++i) tree.step(kStep);
  }
};

TEST(Monster, SetUpChaseAndStrike) {
  Arena a;
  a.world.night_now = true;
  a.world.player.pos = {6, 0, 0};
  Monster* m = a.spawn({0, 0.2f, 0});
  a.tree.step(0);
  EXPECT_TRUE(m->is_in_group("enemy"));
  EXPECT_TRUE(m->night);
  EXPECT_NEAR(m->max_hp(), 52.0, 1e-9);  // 40 × 1.3 at night
  EXPECT_EQ(m->xp, 33);                  // 32.5, halves upward
  a.run(3.0);
  // It ran up to the hero and struck at least once.
  glm::vec3 p = m->global_position();
  EXPECT_LT(glm::length(glm::vec3(p.x, 0, p.z) - a.world.player.pos), 1.7f);
  EXPECT_NEAR(p.y, 0.0f, 0.05f);
  EXPECT_GT(a.world.player.taken, 0.0);
  EXPECT_GT(m->facing().x, 0.9f);
}

TEST(Monster, StopsAtACliff) {
  Arena a(3.0f);  // the floor ends at x = 3; beyond it a drop to the void
  a.world.player.pos = {8, -5, 0};
  Monster* m = a.spawn({0, 0.1f, 0});
  m->aggro();
  a.run(3.0);
  EXPECT_TRUE(m->alive());
  EXPECT_LT(m->global_position().x, 3.0f);
  EXPECT_GT(m->global_position().x, 1.5f);
  EXPECT_NEAR(m->global_position().y, 0.0f, 0.05f);
}

TEST(Monster, HitsNetworkHoldAndDeath) {
  struct Case {
    const char* name;
    bool online;
    double hp, dmg;
    std::string_view kind;
    bool frozen;
    double left;  // health after the hit; 0 or less: dead
    const char* shown;
    bool shatter;
  };
  const Case cases[] = {
      {"networked at 5 hit for 20 stays at 1", true, 5, 20, hit_kind::melee, false, 1, "20", false},
      {"local at 5 hit for 20 dies", false, 5, 20, hit_kind::melee, false, -15, "20", false},
      {"melee on frozen shatters for double", false, 50, 10, hit_kind::melee, true, 30, "20", true},
      {"area on frozen deals normal damage", false, 50, 10, hit_kind::area, true, 40, "10", false},
  };
  for (const auto& c : cases) {
    Arena a;
    a.world.on = c.online;
    a.world.player.pos = {30, 0, 0};
    Monster* m = a.spawn({0, 0, 0});
    m->net_id = 7;
    a.tree.step(0);
    m->set_hp(c.hp);
    if (c.frozen) m->apply_status("freeze", 3);
    m->take_hit(c.dmg, {1, 0, 0}, 2, false, c.kind);
    bool dead = c.left <= 0;
    EXPECT_EQ(m->alive(), !dead) << c.name;
    if (!dead) EXPECT_DOUBLE_EQ(m->hp(), c.left) << c.name;
    ASSERT_FALSE(a.world.popups.empty());
    EXPECT_TRUE(std::find(a.world.popups.begin(), a.world.popups.end(), c.shown) != a.world.popups.end()) << c.name;
    bool shattered = std::find(a.world.popups.begin(), a.world.popups.end(), "ESTILHAÇAR!") != a.world.popups.end();
    EXPECT_EQ(shattered, c.shatter) << c.name;
    if (c.frozen) EXPECT_EQ(m->freeze_t() > 0, !c.shatter) << c.name;
    if (c.online) {
      ASSERT_EQ(a.world.sent.size(), 1u);
      EXPECT_EQ(a.world.sent[0], std::make_pair(7, c.dmg));
    } else {
      EXPECT_TRUE(a.world.sent.empty()) << c.name;
    }
    EXPECT_EQ(a.world.deaths, dead ? std::vector<bool>{true} : std::vector<bool>{}) << c.name;
    EXPECT_EQ(m->brain.state, MonsterState::chase) << c.name;  // a hit wakes it
    if (dead) {
      m->take_hit(100, {}, 0, false);  // nothing once dead
      m->die(true);
      EXPECT_EQ(a.world.deaths.size(), 1u) << c.name;
      a.tree.step(0);
      EXPECT_EQ(a.tree.group_size("enemy"), 0u) << c.name;
    }
  }
}

TEST(Monster, KnockbackBurnFallAndUnloadedGround) {
  Arena a;
  a.world.player.pos = {30, 0, 0};
  Monster* m = a.spawn({0, 0, 0});
  a.run(0.5);
  m->take_hit(1, {0, 0, 1}, 8, false);  // heavy: pushed along +z and hopping
  EXPECT_FLOAT_EQ(m->velocity.y, 3.0f);
  a.run(0.4);
  EXPECT_GT(m->global_position().z, 1.0f);
  EXPECT_NEAR(glm::length(m->knock), 0.0f, 1e-5);

  // A burn that takes the last health kills a local monster with reward.
  m->set_hp(9);
  m->apply_status("burn", 2);  // strength 20 × 0.4 = 8 per second: 4 a tick
  Ref<Monster> burning(m);
  a.run(1.1);
  EXPECT_FALSE(burning);  // died and left the scene
  EXPECT_EQ(a.world.deaths, std::vector<bool>{true});

  // Networked, the burn reports each tick and holds it at 1.
  Arena n;
  n.world.on = true;
  n.world.player.pos = {30, 0, 0};
  Monster* w = n.spawn({0, 0, 0});
  w->net_id = 3;
  n.tree.step(0);
  w->set_hp(5);
  w->apply_status("burn", 1.2);
  n.run(1.5);
  EXPECT_TRUE(w->alive());
  EXPECT_DOUBLE_EQ(w->hp(), 1.0);
  EXPECT_EQ(n.world.sent.size(), 3u);

  // On ground that is not loaded it neither falls nor moves; off the world it dies unrewarded.
  Arena f;
  f.world.loaded = false;
  f.world.player.pos = {30, 0, 0};
  Monster* u = f.spawn({50, 5, 0});
  f.run(1.0);
  EXPECT_EQ(u->global_position(), glm::vec3(50, 5, 0));
  f.world.loaded = true;
  Ref<Monster> falling(u);
  f.run(3.0);
  EXPECT_FALSE(falling);
  EXPECT_EQ(f.world.deaths, std::vector<bool>{false});
  EXPECT_EQ(f.world.popups.back(), "Caiu!");
}

TEST(Monster, ServerHealthAndVanishing) {
  struct Case {
    double local, server_hp, server_max, want;
  };
  const Case cases[] = {
      {20, 40, 40, 40},  // full health on the server heals a wounded local monster
      {20, 30, 40, 20},  // wounded on the server: a higher value leaves it
      {20, 10, 40, 10},  // and a lower one replaces it
      {40, 55, 60, 40},  // a new maximum is taken
  };
  for (const auto& c : cases) {
    Arena a;
    Monster* m = a.spawn({0, 0, 0});
    a.tree.step(0);
    m->set_hp(c.local);
    m->take_server_health(c.server_hp, c.server_max);
    EXPECT_DOUBLE_EQ(m->hp(), c.want) << c.local << " " << c.server_hp;
    EXPECT_DOUBLE_EQ(m->max_hp(), c.server_max);
  }
  Arena a;
  Monster* m = a.spawn({0, 0, 0});
  m->is_temporary = true;
  a.tree.step(0);
  Ref<Monster> gone(m);
  m->vanish();
  EXPECT_FALSE(m->alive());
  a.tree.step(0);
  EXPECT_FALSE(gone);
  EXPECT_TRUE(a.world.deaths.empty());  // no death handling, no reward
}

}  // namespace
}  // namespace vo::actors
