// The hub's sun shadows through a real off-screen window: while the hero walks and then stands
// still, the kept map takes what it lacks drawn over what it holds, and the picture is the one a
// map drawn anew over the same fit gives, pixel for pixel.
#include <gtest/gtest.h>

#include "game/world/client/world_hub.h"
#include "hub_picture.h"
#include "platform/gfx/gl_env.h"

namespace vo::world {
namespace {

// The start scene with the sun's shadows, every chunk around the start loaded at once on this
// thread, so that nothing streams in between.
struct ShadowedHub : test::HubPicture {
  glm::vec3 start{0.0f};
  ShadowedHub() : HubPicture("volmir_hub_shadow", 16.0f) {
    hub->sky().sun->shadow_enabled = true;
    start = hub->hero().position();
    hub->streaming().load_now(start, 64);
  }
};

TEST(HubShadow, KeptMapTopUpsGiveTheSamePicture) {
  REQUIRE_GL();
  render::Renderer& r = *render::testing::GlEnv::get().renderer;
  ShadowedHub p;
  const glm::vec3 start = p.start;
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

// The start scene while the hero walks, with the kept map drawn anew every 16 frames (as a turn or
// a sun step does): in the frame the casters are drawn straight into the map the world samples,
// and in each frame after it while the kept map is drawn a part a frame, the picture is the one
// that drawing the kept map anew and copying it whole gives at that moment, pixel for pixel.
TEST(HubShadow, DirectRedrawsGiveTheSamePicture) {
  REQUIRE_GL();
  render::Renderer& r = *render::testing::GlEnv::get().renderer;
  ShadowedHub p;
  const glm::vec3 start = p.start;
  int late = 0, compared = 0;
  for (int i = 0; i < 96; ++i) {
    p.hub->place_hero(start + glm::vec3(0.075f * float(i), 0.0f, 0.05f * float(i)));
    p.steps(1);
    const int period = i / 16, at = i % 16;
    if (at == 0) r.drop_shadow_map();
    const render::Image drawn = p.draw();
    if (at == 0) EXPECT_EQ(r.stats().shadow_maps_drawn, 1) << "frame " << i;
    late += r.stats().shadow_maps_drawn_late;
    if (at != period * 3) continue;  // frames further into the kept map's drawing in turn
    r.shadow_direct_redraws = false;
    r.drop_shadow_map();
    const render::Image anew = p.draw();
    r.shadow_direct_redraws = true;
    ASSERT_FALSE(drawn.rgba.empty());
    EXPECT_TRUE(drawn.rgba == anew.rgba) << "frame " << i;
    ++compared;
  }
  EXPECT_GT(late, 0);
  EXPECT_EQ(compared, 6);
  EXPECT_EQ(r.gl_errors(), 0);
}

}  // namespace
}  // namespace vo::world
