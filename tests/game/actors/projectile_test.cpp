// Projectiles against combatants in the group "enemy": direct hits credited to the shooter,
// piercing shots striking each target once, explosions crediting the touched one once through
// the area hit, dead targets ignored, the end of the range, and a shooter that is gone (also a snare's).
#include "game/actors/projectile.h"
#include "game/actors/trap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "target_dummy.h"

namespace vo::actors {
namespace {

using test::Target;

struct Dealer : DamageDealer {
  struct Hit {
    Combatant* e;
    double base, force;
    std::string kind;
  };
  std::vector<Hit> hits;
  struct Area {
    glm::vec3 at;
    double r, dmg, force;
    std::string status;
  };
  std::vector<Area> areas;
  void hit_enemy(Combatant& e, double base, glm::vec3, double force, std::string_view kind) override {
    hits.push_back({&e, base, force, std::string(kind)});
  }
  void area_hit(glm::vec3 c, double r, double dmg, double force, std::string_view status, double, glm::vec3) override {
    areas.push_back({c, r, dmg, force, std::string(status)});
  }
  std::vector<Combatant*> enemies_in(glm::vec3, double) override { return {}; }
};

struct Range {
  SceneTree tree;
  Dealer dealer;
  std::vector<Target*> targets;
  Target* add(glm::vec3 at, bool alive = true) {
    auto* t = tree.root()->add<Target>(at, 0.2f, 40.0, alive);
    t->add_to_group(kEnemyGroup);
    targets.push_back(t);
    return t;
  }
  Ref<Projectile> fire(void (*tweak)(Projectile&)) {
    auto* p = tree.root()->add<Projectile>();
    p->set_position({0, 1, 0});
    p->dir = {1, 0, 0};
    p->set_shooter(&dealer);
    tweak(*p);
    return Ref<Projectile>(p);
  }
  void run(double seconds) {
    for (int i = 0; i < int(seconds * 60.0 + 0.5); ++i) tree.step(1.0 / 60.0);
  }
};

TEST(Projectile, DirectHitsPierceAndExplosions) {
  // A piercing arrow through a line of three: each struck once, on to its full range.
  Range a;
  for (float x : {3.0f, 5.0f, 7.0f}) a.add({x, 0, 0});
  a.add({4, 0, 0}, false);  // dead: ignored though it overlaps
  auto arrow = a.fire([](Projectile& p) {
    p.pierce = true;
    p.force = 5;
  });
  a.run(0.5);
  ASSERT_EQ(a.dealer.hits.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(a.dealer.hits[i].e, a.targets[i]);
    EXPECT_EQ(a.dealer.hits[i].kind, "proj");
    EXPECT_DOUBLE_EQ(a.dealer.hits[i].force, 5.0);
  }
  EXPECT_TRUE(arrow);
  a.run(0.5);
  EXPECT_FALSE(arrow);  // past its 14 units
  EXPECT_EQ(a.dealer.hits.size(), 3u);

  // A plain bolt stops at the first, with its status and its own force.
  Range b;
  b.add({3, 0, 0});
  b.add({5, 0, 0});
  auto bolt = b.fire([](Projectile& p) {
    p.status = "slow";
    p.status_t = 2;
  });
  b.run(1.0);
  ASSERT_EQ(b.dealer.hits.size(), 1u);
  EXPECT_EQ(b.dealer.hits[0].e, b.targets[0]);
  EXPECT_DOUBLE_EQ(b.dealer.hits[0].force, 2.0);
  EXPECT_EQ(b.targets[0]->status_log, std::vector<std::string>{"slow"});
  EXPECT_FALSE(bolt);

  // An exploding shot that touches a monster deals its damage once, through the area hit.
  Range c;
  c.add({3, 0, 0});
  glm::vec3 burst_at(0.0f);
  auto orb = c.fire([](Projectile& p) {
    p.explode_r = 2.5;
    p.dmg = 30;
    p.status = "burn";
    p.status_t = 3;
  });
  orb->fire_burst = [&](glm::vec3 at, double r) { burst_at = at; };
  c.run(1.0);
  EXPECT_TRUE(c.dealer.hits.empty());
  ASSERT_EQ(c.dealer.areas.size(), 1u);
  EXPECT_DOUBLE_EQ(c.dealer.areas[0].dmg, 30.0);
  EXPECT_DOUBLE_EQ(c.dealer.areas[0].force, 5.0);
  EXPECT_DOUBLE_EQ(c.dealer.areas[0].r, 2.5);
  EXPECT_EQ(c.dealer.areas[0].status, "burn");
  EXPECT_NEAR(c.dealer.areas[0].at.x, 3.0f - 0.55f - 0.3f, 0.31f);  // bursts on contact
  EXPECT_EQ(burst_at, c.dealer.areas[0].at);
  EXPECT_FALSE(orb);

  // With nothing in its way it bursts at the end of its range.
  Range d;
  auto far = d.fire([](Projectile& p) {
    p.explode_r = 2;
    p.max_range = 6;
  });
  d.run(1.0);
  ASSERT_EQ(d.dealer.areas.size(), 1u);
  EXPECT_NEAR(d.dealer.areas[0].at.x, 6.0f, 0.31f);
}

TEST(Projectile, ContactBandsAndAShooterThatIsGone) {
  struct Case {
    const char* name;
    glm::vec3 at;
    bool hit;
  };
  // Contact: horizontally within 0.5 + 0.35 + 0.2, and within 1.4 vertically of 0.7 above the feet.
  const Case cases[] = {
      {"beside the line, within reach", {4, 0, 1.0f}, true},
      {"beside the line, out of reach", {4, 0, 1.1f}, false},
      {"feet below the shot", {4, -0.6f, 0}, true},
      {"far below the shot", {4, -1.2f, 0}, false},
      {"above the shot", {4, 1.6f, 0}, true},
  };
  for (const auto& c : cases) {
    Range r;
    r.add(c.at);
    r.fire([](Projectile&) {});
    r.run(1.0);
    EXPECT_EQ(r.dealer.hits.size(), c.hit ? 1u : 0u) << c.name;
  }
  // The shooter left while its shot flew: the shot credits nobody and is removed at its contact.
  Range g;
  g.add({3, 0, 0});
  auto* owner = g.tree.root()->add<Node3D>("Companion");
  auto* p = g.tree.root()->add<Projectile>();
  p->set_position({0, 1, 0});
  p->dir = {1, 0, 0};
  p->set_shooter(&g.dealer, owner->weak());
  Ref<Projectile> shot(p);
  owner->queue_free();
  g.run(1.0);
  EXPECT_TRUE(g.dealer.hits.empty());
  EXPECT_FALSE(shot);
  // A snare set by a shooter that left goes at its next step, armed or not, catching nobody;
  // with its shooter still there it catches.
  for (bool left : {false, true}) {
    Range r;
    Target* foe = r.add({0, 0, 0});
    auto* setter = r.tree.root()->add<Node3D>("Companion");
    auto* trap = r.tree.root()->add<Trap>();
    trap->set_shooter(&r.dealer, setter->weak());
    Ref<Trap> held(trap);
    if (left) setter->queue_free();
    r.run(1.0);
    EXPECT_EQ(r.dealer.hits.size(), left ? 0u : 1u) << left;
    EXPECT_EQ(foe->statuses["root"], left ? 0.0 : 2.5) << left;
    EXPECT_FALSE(held) << left;
  }
}

}  // namespace
}  // namespace vo::actors
