// The hub's glow through a real off-screen window: the start scene at the game's world picture
// size (a 1280 x 720 window at `res` 0.5), with the sky's glow, ambient occlusion and the sun's
// shadows, looks the same with the glow drawn in two passes as with its bright pass and four
// blurs, within a level a channel.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/world/client/world_hub.h"
#include "hub_picture.h"
#include "platform/gfx/gl_env.h"

namespace vo::world {
namespace {

TEST(HubGlow, TwoPassesGiveTheStartSceneOfFive) {
  REQUIRE_GL();
  render::Renderer& r = *render::testing::GlEnv::get().renderer;
  test::HubPicture p("volmir_hub_glow", 16.0f);
  p.vp->set_size({640, 360});
  p.hub->sky().sun->shadow_enabled = true;
  p.hub->sky().env->ssao_enabled = true;
  p.hub->streaming().load_now(p.hub->hero().position(), 64);
  p.steps(2);
  p.hub->sky().env->glow_enabled = false;
  const render::Image plain = p.draw();
  p.hub->sky().env->glow_enabled = true;
  r.glow_two_passes = false;
  const render::Image five = p.draw();
  r.glow_two_passes = true;
  const render::Image two = p.draw();
  ASSERT_EQ(two.width, 640);
  ASSERT_EQ(five.width, 640);
  int worst = 0, glowing = 0;
  for (size_t i = 0; i < two.rgba.size(); ++i) {
    worst = std::max(worst, std::abs(int(two.rgba[i]) - int(five.rgba[i])));
    glowing += i % 4 != 3 && int(five.rgba[i]) > int(plain.rgba[i]);
  }
  EXPECT_LE(worst, 1);
  EXPECT_GT(glowing, 640 * 360 / 2) << "the glow lifts the picture";
  EXPECT_EQ(r.gl_errors(), 0);
  EXPECT_EQ(r.failed_shaders(), 0);
}

}  // namespace
}  // namespace vo::world
