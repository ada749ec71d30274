// The combat feedback in the world picture, drawn through a real off-screen window: a
// monster's telegraph disc on the ground during its windup, and the floating number of a hit.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "core/files.h"
#include "game/actors/client/monster_look.h"
#include "game/world/client/world_hub.h"
#include "hub_picture.h"
#include "platform/gfx/gl_env.h"

namespace vo::world {
namespace {

struct FightStage : test::HubPicture {
  FightStage() : HubPicture("volmir_effects_picture_test", 7.0f) {}
};

// Pixels of `a` that differ from `b` and pass `keep`.
template <class F>
int changed(const render::Image& a, const render::Image& b, F keep) {
  int n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const glm::vec4 p = a.pixelf(x, y), q = b.pixelf(x, y);
      if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 0.1f && keep(p)) ++n;
    }
  return n;
}

void keep_shot(const render::Image& img, const char* name) {
  const std::filesystem::path dir = std::filesystem::path(VOLMIR_BUILD_DIR) / "shots";
  std::filesystem::create_directories(dir);
  img.save_png(dir / name);
}

TEST(EffectsPicture, TelegraphDiscAndHitNumberShow) {
  REQUIRE_GL();
  FightStage s;
  s.steps(60);  // the hero lands, the camera settles
  const glm::vec3 h = s.hub->hero().position();
  actors::Monster* m = s.hub->monsters()->spawn_enemy(h + glm::vec3(1.2f, 0.3f, 0.0f), true, "goblin", false, 1);
  ASSERT_NE(m, nullptr);
  // It notices the hero at once and winds up; most of the way through, the disc is near full.
  for (int i = 0; i < 120 && m->brain.state != actors::MonsterState::windup; ++i) s.steps(1);
  ASSERT_EQ(m->brain.state, actors::MonsterState::windup);
  s.steps(25);
  ASSERT_EQ(m->brain.state, actors::MonsterState::windup);
  auto* look = m->find_child_as<actors::MonsterLook>("Look");
  ASSERT_NE(look, nullptr);
  ASSERT_NE(look->tele, nullptr);
  ASSERT_TRUE(look->tele->visible());
  const render::Image with_disc = s.draw();
  look->tele->hide();
  const render::Image without_disc = s.draw();
  look->tele->show();
  keep_shot(with_disc, "effects_telegraph.png");
  // The disc: translucent red over the ground, a good patch of the picture.
  const int red = changed(with_disc, without_disc, [](glm::vec4 p) { return p.r > p.g + 0.12f && p.r > p.b + 0.12f; });
  EXPECT_GT(red, 300) << red;

  // A hit: its number floats above the monster in the hit colour (a warm light yellow).
  const render::Image before = s.draw();
  m->take_hit(37.0, glm::vec3(0.0f), 0.0, false, "melee");
  const render::Image after = s.draw();
  keep_shot(after, "effects_number.png");
  const int yellow = changed(after, before, [](glm::vec4 p) {
    return p.r > 0.8f && p.g > 0.75f && p.b > 0.35f && p.b < 0.75f;
  });
  EXPECT_GT(yellow, 8) << yellow;  // a small label at this picture size
}

}  // namespace
}  // namespace vo::world
