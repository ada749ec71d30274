// The hero's fixed 60 Hz step on small voxel fixtures: jump, dodge and its charges, step-up,
// lava, regeneration, sliding to a stop, water, world bounds, falling out, the physics gate.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <tuple>

#include <glm/geometric.hpp>

#include "game/actors/hero_body.h"

namespace vo::actors {
namespace {

using Cell = std::tuple<int, int, int>;

// A block floor with the top of its cells at y = 0, extra blocks, water and lava columns.
struct Fixture : HeroWorld, HeroGround {
  SceneTree tree;
  HeroBody* hero = nullptr;
  std::set<Cell> water_cells;
  std::map<std::pair<int, int>, int> lava_columns;
  bool instance = false;
  glm::vec3 respawn{0.5f, 0.0f, 0.5f};
  int teleports = 0, teleport_notes = 0;

  // Floor cells x in [x0, x1), z in [z0, z1) at y = -1, plus `blocks`.
  Fixture(glm::ivec2 lo, glm::ivec2 hi, std::vector<glm::ivec3> blocks = {}) {
    glm::ivec3 o{lo.x, -1, lo.y};
    BlockGrid grid(o, {hi.x - lo.x, 4, hi.y - lo.y});
    for (int x = lo.x; x < hi.x; ++x)
      for (int z = lo.y; z < hi.y; ++z) grid.set({x, -1, z}, true);
    for (glm::ivec3 b : blocks) grid.set(b, true);
    tree.root()->add<StaticBody3D>("Ground")->add_grid(std::move(grid));
    hero = tree.root()->add<HeroBody>();
    hero->world = this;
    // Round numbers for the checks: 100 health, no armour, 6 regeneration a second.
    hero->hero.max_hp = hero->hero.hp = 100.0;
    hero->hero.armor = 0.0;
    hero->hero.regen = 6.0;
  }
  const HeroGround* ground() const override { return this; }
  bool in_instance() const override { return instance; }
  glm::vec3 respawn_point() const override { return respawn; }
  glm::vec3 mouse_point() const override { return hero->position(); }
  void teleport_player(glm::vec3 p) override {
    ++teleports;
    hero->place_at(p);
  }
  void note_teleport() override { ++teleport_notes; }
  std::optional<int> lava_height(int x, int z) const override {
    auto it = lava_columns.find({x, z});
    return it == lava_columns.end() ? std::nullopt : std::optional<int>(it->second);
  }
  bool water(int x, int y, int z) const override { return water_cells.count({x, y, z}) > 0; }
  bool ocean(double, double) const override { return false; }

  void at(glm::vec3 p) { hero->set_position(p); }
  // `n` frames of one physics step each.
  void steps(int n, const std::function<void(int)>& each = nullptr) {
    for (int i = 0; i < n; ++i) {
      tree.step(1.0 / 60.0);
      if (each) each(i);
    }
  }
  glm::vec3 pos() const { return hero->position(); }
  float flat_speed() const { return std::hypot(hero->velocity.x, hero->velocity.z); }
};

TEST(HeroMotion, JumpDodgeStepUpAndSlide) {
  {  // Jump apex: 8 up against 24 down in 1/60 s steps peaks near 1.4, then lands.
    Fixture f({-8, -8}, {8, 8});
    f.at({0.5f, 0.0f, 0.5f});
    f.steps(5);
    ASSERT_TRUE(f.hero->is_on_floor());
    f.hero->input.jump = true;
    float apex = 0.0f;
    f.steps(60, [&](int) { apex = std::max(apex, f.pos().y); });
    EXPECT_NEAR(apex, 1.4f, 0.03f);
    EXPECT_TRUE(f.hero->is_on_floor());
    EXPECT_NEAR(f.pos().y, 0.0f, 0.02f);
    // A jump asked while airborne is dropped, not kept for the landing.
    f.hero->input.jump = true;
    f.steps(1);
    const float up = f.pos().y;
    f.hero->hero.jump_req = true;
    f.steps(1);  // airborne now: the touch request is cleared unused
    EXPECT_FALSE(f.hero->hero.jump_req);
    EXPECT_GT(up, 0.05f);
  }
  {  // Dodge: 14 steps of 14 units/s toward facing with no input; charges come back 3 s apart.
    Fixture f({-30, -30}, {30, 30});
    f.at({0.5f, 0.0f, 20.5f});
    f.steps(3);
    const glm::vec3 start = f.pos();
    f.hero->input.dodge = true;
    f.steps(14);
    EXPECT_NEAR(start.z - f.pos().z, 14.0f * 14.0f / 60.0f, 0.05f);
    EXPECT_NEAR(f.pos().x, start.x, 1e-4f);
    EXPECT_GT(f.hero->hero.invuln, 0.0);
    EXPECT_EQ(f.hero->hero.dodge_charges, 1);
    f.steps(1);
    EXPECT_LE(f.hero->hero.dodge_t, 0.0);
    f.hero->input.dodge = true;
    f.steps(1);
    EXPECT_EQ(f.hero->hero.dodge_charges, 0);
    f.steps(20);
    f.hero->input.dodge = true;  // no charge: nothing
    f.steps(1);
    EXPECT_LE(f.hero->hero.dodge_t, 0.0);
    EXPECT_EQ(f.hero->hero.dodge_charges, 0);
    f.steps(180 - 37 - 3);  // just before 3 s after the first dodge
    EXPECT_EQ(f.hero->hero.dodge_charges, 0);
    f.steps(6);
    EXPECT_EQ(f.hero->hero.dodge_charges, 1);
    f.steps(174);
    EXPECT_EQ(f.hero->hero.dodge_charges, 1);
    f.steps(6);
    EXPECT_EQ(f.hero->hero.dodge_charges, 2);
    EXPECT_DOUBLE_EQ(f.hero->hero.dodge_recharge, 0.0);
  }
  // Step-up: pushing into a one-block ledge hops onto it; a two-block wall stops the hero.
  struct Ledge {
    const char* name;
    int height;
    float want_y;
    bool passes;
  };
  for (const Ledge& c : {Ledge{"one block", 1, 1.0f, true}, Ledge{"two blocks", 2, 0.0f, false}}) {
    std::vector<glm::ivec3> wall;
    for (int z = -8; z < 8; ++z)
      for (int x = 2; x < 5; ++x)
        for (int y = 0; y < c.height; ++y) wall.push_back({x, y, z});
    Fixture f({-8, -8}, {8, 8}, wall);
    f.at({0.5f, 0.0f, 0.5f});
    float max_x = 0.0f, max_y = 0.0f, y_over = -1.0f;
    for (int i = 0; i < 60; ++i) {
      f.hero->input.keys = {1.0f, 0.0f};
      f.steps(1);
      max_x = std::max(max_x, f.pos().x);
      max_y = std::max(max_y, f.pos().y);
      if (f.pos().x > 2.6f && f.hero->is_on_floor() && y_over < 0.0f) y_over = f.pos().y;
    }
    EXPECT_EQ(max_x > 2.6f, c.passes) << c.name;
    if (c.passes) EXPECT_NEAR(y_over, c.want_y, 0.05f) << c.name;
    else EXPECT_LT(max_y, 1.3f) << c.name;  // the hop reaches about 1.2
  }
  {  // Sliding to a stop: the run speed eases toward zero within about 0.3 units.
    Fixture f({-20, -20}, {20, 20});
    f.at({0.5f, 0.0f, 0.5f});
    for (int i = 0; i < 60; ++i) {
      f.hero->input.keys = {0.0f, -1.0f};  // "up": world -z with an unturned camera
      f.steps(1);
    }
    EXPECT_NEAR(f.flat_speed(), float(f.hero->hero.speed), 0.05f);
    f.hero->input.keys = {0.0f, 0.0f};
    const glm::vec3 released = f.pos();
    f.steps(60);
    EXPECT_LT(f.flat_speed(), 0.01f);
    EXPECT_NEAR(released.z - f.pos().z, 0.30f, 0.05f);
    EXPECT_NEAR(f.hero->hero.facing.z, -1.0f, 1e-5f);
  }
}

TEST(HeroMotion, LavaRegenerationWaterBoundsAndFalling) {
  {  // Lava burns 7 % of the maximum health at once, then every 0.5 s.
    Fixture f({-8, -8}, {8, 8});
    f.lava_columns[{0, 0}] = -1;
    f.at({0.5f, 0.0f, 0.5f});
    f.steps(2);  // on the floor from the first move
    EXPECT_NEAR(f.hero->hero.hp, 93.0, 1e-9);
    f.steps(27);
    EXPECT_NEAR(f.hero->hero.hp, 93.0, 1e-9);
    f.steps(4);
    EXPECT_NEAR(f.hero->hero.hp, 86.0, 1e-9);
    // Inside an instance lava does nothing.
    f.instance = true;
    f.steps(60);
    EXPECT_NEAR(f.hero->hero.hp, 86.0, 1e-9);
  }
  {  // Regeneration starts only once more than 5 s have passed since the last damage.
    Fixture f({-8, -8}, {8, 8});
    f.at({0.5f, 0.0f, 0.5f});
    f.hero->hero.armor = 0.0;
    f.hero->take_damage(50.0);
    EXPECT_NEAR(f.hero->hero.hp, 50.0, 1e-9);
    f.steps(299);
    EXPECT_NEAR(f.hero->hero.hp, 50.0, 1e-9);
    f.steps(61);
    EXPECT_NEAR(f.hero->hero.hp, 50.0 + 6.0 * 60.0 / 60.0, 0.15);
    // A hit fully absorbed by the shield does not reset the wait.
    f.hero->hero.shield = 100.0;
    f.hero->hero.shield_t = 5.0;
    const double hp = f.hero->hero.hp;
    f.hero->take_damage(20.0);
    EXPECT_NEAR(f.hero->hero.hp, hp, 1e-9);
    EXPECT_GT(f.hero->hero.since_hurt, 5.0);
  }
  {  // Water: 60 % of the run speed; a bank of two blocks is climbed out of.
    std::vector<glm::ivec3> bank;
    for (int z = -8; z < 8; ++z)
      for (int x = 3; x < 8; ++x)
        for (int y = 0; y < 2; ++y) bank.push_back({x, y, z});
    Fixture f({-8, -8}, {8, 8}, bank);
    for (int x = -8; x < 3; ++x)
      for (int z = -8; z < 8; ++z) f.water_cells.insert({x, 0, z});
    f.at({-6.5f, 0.0f, 0.5f});
    float swim = 0.0f;
    for (int i = 0; i < 240; ++i) {
      f.hero->input.keys = {1.0f, 0.0f};
      f.steps(1);
      if (i == 40) swim = f.flat_speed();
    }
    EXPECT_NEAR(swim, float(f.hero->hero.speed) * 0.6f, 0.05f);
    EXPECT_NEAR(f.pos().y, 2.0f, 0.05f);
    EXPECT_GT(f.pos().x, 3.3f);
    EXPECT_FALSE(f.hero->in_water());
  }
  {  // World bounds: 1 unit inside the square's edge outside instances, none inside.
    for (bool inst : {false, true}) {
      Fixture f({590, -5}, {606, 5});
      f.instance = inst;
      f.at({597.5f, 0.0f, 0.5f});
      for (int i = 0; i < 120; ++i) {
        f.hero->input.keys = {1.0f, 0.0f};
        f.steps(1);
      }
      if (inst) EXPECT_GT(f.pos().x, 600.0f);
      else EXPECT_FLOAT_EQ(f.pos().x, 599.0f);
    }
  }
  {  // Falling below y = -20 returns the hero to the respawn point, at rest.
    Fixture f({-4, -4}, {4, 4});
    f.at({40.5f, 0.0f, 40.5f});
    f.steps(100);
    EXPECT_EQ(f.teleports, 1);
    EXPECT_LT(glm::length(f.pos() - f.respawn), 0.3f);
    EXPECT_GT(f.pos().y, -0.5f);
  }
  {  // The physics gate: while the ground is not loaded the hero neither moves nor falls.
    Fixture f({-4, -4}, {4, 4});
    f.at({0.5f, 3.0f, 0.5f});
    f.hero->set_physics_process(false);
    f.hero->input.keys = {1.0f, 0.0f};
    f.steps(30);
    EXPECT_EQ(f.pos(), glm::vec3(0.5f, 3.0f, 0.5f));
    f.hero->input.keys = {0.0f, 0.0f};
    f.hero->set_physics_process(true);
    f.steps(60);
    EXPECT_NEAR(f.pos().y, 0.0f, 0.02f);
  }
}

TEST(HeroMotion, StealthRunsFasterUntilItEnds) {
  Fixture f({-30, -30}, {30, 30});
  f.at({0.5f, 0.0f, 0.5f});
  f.hero->hero.stealth_t = 2.0;
  for (int i = 0; i < 60; ++i) {
    f.hero->input.keys = {1.0f, 0.0f};
    f.steps(1);
  }
  EXPECT_TRUE(f.hero->hero.was_stealth);
  EXPECT_NEAR(f.flat_speed(), float(f.hero->hero.speed) * 1.3f, 0.05f);
  for (int i = 0; i < 120; ++i) {
    f.hero->input.keys = {-1.0f, 0.0f};
    f.steps(1);
  }
  EXPECT_FALSE(f.hero->hero.was_stealth);
  EXPECT_NEAR(f.flat_speed(), float(f.hero->hero.speed), 0.05f);
}

TEST(HeroMotion, DeathRespawnAndFreeSpots) {
  Fixture f({-8, -8}, {8, 8}, {{2, 0, 0}, {2, 1, 0}});
  f.respawn = {-3.5f, 0.0f, -3.5f};
  f.at({0.5f, 0.0f, 0.5f});
  f.steps(2);
  f.hero->take_damage(1000.0);
  EXPECT_FALSE(f.hero->hero.alive);
  f.steps(170);  // the countdown alone runs; timers stand still
  EXPECT_FALSE(f.hero->hero.alive);
  f.steps(12);
  ASSERT_TRUE(f.hero->hero.alive);
  EXPECT_DOUBLE_EQ(f.hero->hero.hp, f.hero->hero.max_hp);
  EXPECT_LT(glm::length(f.pos() - f.respawn), 1e-4f);
  EXPECT_NEAR(f.hero->hero.invuln, 1.5, 0.02);
  f.hero->take_damage(30.0);  // ignored while invulnerable
  EXPECT_DOUBLE_EQ(f.hero->hero.hp, f.hero->hero.max_hp);
  // A spot inside a block is moved to the first free ring point; a free spot stays.
  const glm::vec3 in_block{2.5f, 0.0f, 0.5f};
  EXPECT_TRUE(f.hero->overlaps_at(in_block));
  const glm::vec3 out = f.hero->free_spot(in_block);
  EXPECT_FALSE(f.hero->overlaps_at(out));
  // Rings before lifts: the first ring is free only two blocks up.
  EXPECT_NEAR(glm::length(out - glm::vec3(3.1f, 2.0f, 0.5f)), 0.0f, 1e-4f);
  EXPECT_EQ(f.hero->free_spot({0.5f, 0.0f, 0.5f}), glm::vec3(0.5f, 0.0f, 0.5f));
  // Placing into a wall lands on the free spot, never inside.
  f.teleport_player(in_block);
  EXPECT_FALSE(f.hero->overlaps_at(f.pos()));
  // A leap or blink is swept: it stops at a wall two blocks high and passes over open ground.
  f.hero->place_at({0.5f, 0.0f, 0.5f});
  const glm::vec3 stop = f.hero->move_swept({5.5f, 0.0f, 0.5f});
  EXPECT_LT(stop.x, 2.0f - 0.3f);
  EXPECT_FALSE(f.hero->overlaps_at(stop));
  EXPECT_NEAR(glm::length(f.hero->move_swept({0.5f, 0.0f, -4.5f}) - glm::vec3(0.5f, 0.0f, -4.5f)), 0.0f, 0.02f);
  // Caught inside a block (moved there without the search), the hero is freed after about
  // 0.35 s of overlap, and the server is told of the jump.
  f.hero->set_position(in_block);
  f.steps(8);
  EXPECT_EQ(f.pos(), in_block);
  f.steps(30);
  EXPECT_FALSE(f.hero->overlaps_at(f.pos()));
  EXPECT_EQ(f.teleport_notes, 1);
}

}  // namespace
}  // namespace vo::actors
