// Input direction, target choice, aim and tap-to-walk of the hero.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "game/actors/hero_aim.h"
#include "game/actors/hero_body.h"

namespace vo::actors {
namespace {

glm::mat3 yaw_basis(float deg) {
  return glm::mat3(glm::rotate(glm::mat4(1.0f), glm::radians(deg), glm::vec3(0, 1, 0)));
}

void expect_vec(glm::vec3 a, glm::vec3 b, const char* what) {
  EXPECT_NEAR(glm::length(a - b), 0.0f, 1e-4f) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ")";
}

TEST(HeroInput, CameraRelativeDirections) {
  struct Case {
    const char* name;
    float yaw;
    glm::vec2 input;
    glm::vec3 want;
  };
  const float h = 0.70710678f;
  const Case cases[] = {
      {"up, camera unturned", 0.0f, {0, -1}, {0, 0, -1}},
      {"up, camera turned 90 degrees", 90.0f, {0, -1}, {-1, 0, 0}},
      {"right, camera turned 90 degrees", 90.0f, {1, 0}, {0, 0, -1}},
      {"half joystick walks at half speed", 0.0f, {0.5f, 0}, {0.5f, 0, 0}},
      {"diagonal keys have unit length", 0.0f, {h, -h}, {h, 0, -h}},
      {"a long swipe is cut to 1", 0.0f, {0, 3}, {0, 0, 1}},
  };
  for (const Case& c : cases) expect_vec(cam_dir(yaw_basis(c.yaw), c.input), c.want, c.name);
  // The pitch of a basis does not shorten the ground direction.
  const glm::mat3 tilted = yaw_basis(0.0f) * glm::mat3(glm::rotate(glm::mat4(1.0f), glm::radians(-46.0f), glm::vec3(1, 0, 0)));
  expect_vec(cam_dir(tilted, {0, -1}), {0, 0, -1}, "tilted basis");
}

TEST(HeroInput, TargetsAndAim) {
  const glm::vec3 at{0, 0, 0}, facing{0, 0, -1};
  // A monster 5 ahead beats one 2 behind (scores -1 and -6).
  const Foe ahead_behind[] = {{{0, 0, 2}, 0.5f, true}, {{0, 0, -5}, 0.5f, true}};
  EXPECT_NEAR(target_score(at, facing, ahead_behind[0]), -6.0f, 1e-5f);
  EXPECT_NEAR(target_score(at, facing, ahead_behind[1]), -1.0f, 1e-5f);
  EXPECT_EQ(auto_target(at, facing, ahead_behind, 14.0f), 1);
  struct Case {
    const char* name;
    std::vector<Foe> foes;
    float max_d;
    int want;
  };
  const Case cases[] = {
      {"edge within range counts", {{{0, 0, -6.2f}, 0.5f, true}}, 6.0f, 0},
      {"edge beyond range", {{{0, 0, -6.6f}, 0.5f, true}}, 6.0f, -1},
      {"dead foes are skipped", {{{0, 0, -2}, 0.5f, false}, {{3, 0, 0}, 0.5f, true}}, 14.0f, 1},
      {"first wins a tie", {{{2, 0, 0}, 0.5f, true}, {{-2, 0, 0}, 0.5f, true}}, 14.0f, 0},
      {"none", {}, 14.0f, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(auto_target(at, facing, c.foes, c.max_d), c.want) << c.name;

  // Desktop: the mouse point 30 away is pulled in to max_d along the same line, at hero height.
  AimView v;
  v.pos = {1, 2, 1};
  v.mouse_point = {1 + 18, 2.5f, 1 + 24};  // 30 away
  const glm::vec3 t = aim_target(v, 14.0f);
  expect_vec(t, {1 + 18 * 14.0f / 30.0f, 2, 1 + 24 * 14.0f / 30.0f}, "desktop clamp");
  expect_vec(aim_dir(v), glm::normalize(glm::vec3(18, 0, 24)), "desktop direction");
  v.mouse_point = v.pos + glm::vec3(0.05f, 0.5f, 0.0f);  // under the hero: keep facing
  expect_vec(aim_dir(v), v.facing, "desktop point under the hero");
  // Touch: the auto target, at the hero's height; none: min(6, max_d) ahead.
  v.mode = AimMode::Touch;
  v.foes = ahead_behind;
  v.pos = at;
  expect_vec(aim_target(v, 14.0f), {0, 0, -5}, "touch target");
  v.foes = {};
  expect_vec(aim_target(v, 4.0f), {0, 0, -4}, "touch without target");
  // Demo: facing, and the nearest foe within 14 at its own height.
  v.mode = AimMode::Demo;
  const Foe high[] = {{{3, 1.5f, 0}, 0.5f, true}, {{0, 0, -9}, 0.5f, true}};
  v.foes = high;
  expect_vec(aim_dir(v), facing, "demo direction");
  expect_vec(aim_target(v, 14.0f), {3, 1.5f, 0}, "demo target");
}

// A target that counts the hero near within 1.5 units and records its use.
struct Door : Node3D, Interactable {
  HeroBody* hero = nullptr;
  bool near_player() const override { return glm::length(hero->position() - position()) < 1.5f; }
};

struct Walk : HeroWorld {
  SceneTree tree;
  HeroBody* hero;
  Door* door;
  bool ui = false;
  int used = 0;
  Walk() {
    BlockGrid g({-30, -1, -30}, {60, 1, 60});
    for (int x = -30; x < 30; ++x)
      for (int z = -30; z < 30; ++z) g.set({x, -1, z}, true);
    tree.root()->add<StaticBody3D>()->add_grid(std::move(g));
    hero = tree.root()->add<HeroBody>();
    hero->world = this;
    door = tree.root()->add<Door>();
    door->hero = hero;
    door->set_position({8.5f, 0.0f, 0.5f});
    hero->set_position({0.5f, 0.0f, 0.5f});
  }
  const HeroGround* ground() const override { return nullptr; }
  glm::vec3 respawn_point() const override { return {0, 0, 0}; }
  glm::vec3 mouse_point() const override { return hero->position(); }
  void teleport_player(glm::vec3 p) override { hero->place_at(p); }
  void interact_with(Node* n) override { used += n == door; }
  void steps(int n) {
    for (int i = 0; i < n; ++i) {
      hero->input.blocked = ui;
      tree.step(1.0 / 60.0);
    }
  }
};

TEST(HeroInput, TapToWalkEnds) {
  {  // Arrival: used once through the hub, then the walk ends.
    Walk w;
    w.hero->walk_to(w.door);
    w.steps(150);
    EXPECT_EQ(w.used, 1);
    EXPECT_FALSE(w.hero->hero.walk_target);
    EXPECT_GT(w.hero->position().x, 6.0f);
  }
  struct Case {
    const char* name;
    std::function<void(Walk&)> act;
    bool keeps_target;
  };
  const Case cases[] = {
      {"a movement key", [](Walk& w) { w.hero->input.keys = {0, 1}; }, false},
      {"a hit", [](Walk& w) { w.hero->take_damage(5.0); }, false},
      {"a window only pauses", [](Walk& w) { w.ui = true; }, true},
      {"the door is gone", [](Walk& w) { w.door->queue_free(); }, false},
  };
  for (const Case& c : cases) {
    Walk w;
    w.hero->walk_to(w.door);
    w.steps(10);
    const float x = w.hero->position().x;
    c.act(w);
    w.steps(2);
    w.hero->input.keys = {0, 0};
    EXPECT_EQ(bool(w.hero->hero.walk_target), c.keeps_target) << c.name;
    if (c.name == cases[2].name) {
      w.steps(60);
      EXPECT_NEAR(w.hero->position().x, x, 0.45f) << c.name;  // slides to a stop, no walking
      w.ui = false;
      w.steps(120);
      EXPECT_EQ(w.used, 1) << c.name;
    }
  }
  {  // After 15 s of walking toward an unreachable target it gives up.
    Walk w;
    w.door->set_position({8.5f, 0.0f, 0.5f});
    auto* wall = w.tree.root()->add<StaticBody3D>();
    wall->add_box({4.5f, 2.0f, 0.5f}, {0.5f, 3.0f, 20.0f});
    w.hero->walk_to(w.door);
    w.steps(60 * 15 - 5);
    EXPECT_TRUE(w.hero->hero.walk_target);
    w.steps(10);
    EXPECT_FALSE(w.hero->hero.walk_target);
    EXPECT_EQ(w.used, 0);
  }
  {  // A swipe with no charge left does nothing; with one it rolls along the screen direction.
    Walk w;
    w.hero->hero.dodge_charges = 0;
    EXPECT_FALSE(w.hero->dodge_swipe({1, 0}));
    w.hero->hero.dodge_charges = 1;
    EXPECT_TRUE(w.hero->dodge_swipe({200, 0}));
    EXPECT_NEAR(glm::length(w.hero->hero.dodge_dir - glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
  }
}

}  // namespace
}  // namespace vo::actors
