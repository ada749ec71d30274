// The hub's sun shadows through a real off-screen window: while the hero walks and then stands
// still, the kept map takes what it lacks drawn over what it holds, and the picture is the one a
// map drawn anew over the same fit gives, pixel for pixel.
#include <gtest/gtest.h>

#include "game/world/client/world_hub.h"
#include "hub_picture.h"
#include "platform/gfx/gl_env.h"

namespace vo::world {
namespace {

TEST(HubShadow, KeptMapTopUpsGiveTheSamePicture) {
  REQUIRE_GL();
  render::Renderer& r = *render::testing::GlEnv::get().renderer;
  test::HubPicture p("volmir_hub_shadow", 16.0f);
  p.hub->sky().sun->shadow_enabled = true;
  const glm::vec3 start = p.hub->hero().position();
  // Every chunk around the start at once on this thread, so that nothing streams in between.
  p.hub->streaming().load_now(start, 64);
  int topped_up = 0;
  for (int i = 0; i < 80; ++i) {
    if (i < 40) p.hub->place_hero(start + glm::vec3(0.075f * float(i), 0.0f, 0.0f));
    p.steps(1);
    const render::Image kept = p.draw();
    topped_up += r.stats().shadow_maps_topped_up;
    if (i % 20 != 19) continue;
    r.drop_shadow_map();
    const render::Image anew = p.draw();
    EXPECT_EQ(r.stats().shadow_maps_drawn, 1);
    ASSERT_FALSE(kept.rgba.empty());
    EXPECT_TRUE(kept.rgba == anew.rgba) << "frame " << i;
  }
  EXPECT_GT(topped_up, 0);
  EXPECT_EQ(r.gl_errors(), 0);
}

}  // namespace
}  // namespace vo::world
