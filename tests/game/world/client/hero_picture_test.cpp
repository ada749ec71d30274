// The hero in the world picture: standing, mid-jump and mid-roll, drawn through a real
// off-screen window; and the mouse's aim point scaled from the window to the world picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/files.h"
#include "game/world/client/world_hero.h"
#include "game/world/client/world_hub.h"
#include "hub_picture.h"
#include "platform/gfx/gl_env.h"

namespace vo::world {
namespace {

struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, n = 0;
  double rows = 0.0;  // sum of the rows, for the centre of mass
  float centre_row() const { return n ? float(rows / n) : 0.0f; }
};

// A mouse that the test moves, over a window four times the world picture.
struct FakeControls : services::Controls {
  glm::vec2 mouse{0.0f};
  bool just_pressed(std::string_view) const override { return false; }
  glm::vec2 move_vector() const override { return glm::vec2(0.0f); }
  uint64_t frame() const override { return 1; }
  glm::vec2 pointer() const override { return mouse; }
  glm::ivec2 window_size() const override { return {1280, 720}; }
};

// The mouse comes first, so that it is there when the hub is handed it.
struct HeldControls {
  FakeControls controls;
};

struct HeroStage : HeldControls, test::HubPicture {
  WorldHero* hero;
  HeroStage()
      : HubPicture("volmir_hero_picture_test", 6.0f, services::Services{nullptr, nullptr, &controls}),
        hero(dynamic_cast<WorldHero*>(hub->hero().player.get())) {}
  // Where the hero is drawn: the pixels that change when its model is hidden.
  Box hero_box() {
    const render::Image with = draw();
    hero->hero.model->hide();
    const render::Image without = draw();
    hero->hero.model->show();
    Box b;
    for (int y = 0; y < with.height; ++y)
      for (int x = 0; x < with.width; ++x) {
        const glm::vec4 a = with.pixelf(x, y), c = without.pixelf(x, y);
        if (std::abs(a.r - c.r) + std::abs(a.g - c.g) + std::abs(a.b - c.b) < 0.08f) continue;
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x);
        b.y1 = std::max(b.y1, y);
        ++b.n;
        b.rows += y;
      }
    if (std::getenv("VOLMIR_SHOT_DIR")) shots.push_back(with);
    return b;
  }
  // The screen row of a world point.
  float row(glm::vec3 p) { return hub->rig().camera->world_to_pixel(p, vp->size()).y; }
  std::vector<render::Image> shots;
};

TEST(HeroPicture, StandingJumpingAndRolling) {
  REQUIRE_GL();
  HeroStage s;
  ASSERT_TRUE(s.hero);
  actors::Hero& h = *s.hero;
  s.steps(120);  // lands from the start height; the camera settles
  ASSERT_TRUE(h.is_on_floor());
  const glm::vec3 rest = h.position();
  const Box stand = s.hero_box();
  ASSERT_GT(stand.n, 150);
  // The feet stand on the ground point under them (the boots' depth and the snap to texels
  // allow a few pixels); the head and the raised weapon put the mass above the roll pivot.
  EXPECT_NEAR(float(stand.y1), s.row(rest), 8.0f);
  EXPECT_GT(stand.y1 - stand.y0, stand.x1 - stand.x0);
  EXPECT_LT(stand.centre_row(), s.row(rest + glm::vec3(0, 0.75f, 0)));

  // Mid-jump: about 1.3 units up, drawn well above the spot it left.
  h.input.jump = true;
  s.steps(16);
  ASSERT_GT(h.position().y, rest.y + 1.2f);
  const Box jump = s.hero_box();
  EXPECT_LT(float(jump.y1), s.row(rest) - 20.0f);
  EXPECT_GT(jump.n, stand.n / 2);
  s.steps(60);
  ASSERT_TRUE(h.is_on_floor());

  // Mid-roll: the body pitches half round about the pivot, head and weapon below it.
  h.input.dodge = true;
  s.steps(7);
  ASSERT_GT(h.hero.dodge_t, 0.0);
  for (int i = 0; i < 2; ++i) s.tree.step(1.0 / 60.0);
  EXPECT_LT(h.pose.roll_x, -2.0f);
  EXPECT_GT(h.pose.roll_x, -4.3f);
  const Box roll = s.hero_box();
  EXPECT_GT(roll.n, 60);
  EXPECT_GT(roll.centre_row(), s.row(h.position() + glm::vec3(0, 0.75f, 0)));
  if (const char* dir = std::getenv("VOLMIR_SHOT_DIR")) {
    const char* names[] = {"/hero_standing.png", "/hero_jump.png", "/hero_dodge.png"};
    for (size_t i = 0; i < s.shots.size() && i < 3; ++i) s.shots[i].save_png(std::string(dir) + names[i]);
  }
}

TEST(HeroPicture, MouseAimScalesTheWindowPixelToTheWorldPicture) {
  REQUIRE_GL();
  HeroStage s;
  ASSERT_TRUE(s.hero);
  s.steps(120);
  s.controls.mouse = {1280 * 0.75f, 720 * 0.25f};
  const glm::vec3 a = s.hub->aim_point();
  const glm::vec3 b = s.hub->aim_point_at({320 * 0.75f, 180 * 0.25f});
  EXPECT_LT(glm::length(a - b), 1e-4f);
  EXPECT_NEAR(a.y, s.hero->position().y + 0.5f, 1e-3f);
  // The picture's centre looks at the focus, just above the hero.
  const glm::vec3 c = s.hub->aim_point_at({160, 90});
  EXPECT_LT(glm::length(glm::vec2(c.x, c.z) - glm::vec2(s.hero->position().x, s.hero->position().z)), 1.2f);
  // The hero's own aim follows it on the desktop.
  const glm::vec3 d = s.hero->aim_dir();
  EXPECT_NEAR(glm::length(d), 1.0f, 1e-4f);
  EXPECT_LT(glm::length(d - glm::normalize(glm::vec3(a.x, 0, a.z) - glm::vec3(s.hero->position().x, 0, s.hero->position().z))), 1e-3f);
}

}  // namespace
}  // namespace vo::world
