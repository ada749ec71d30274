/*
 * These tests drive the day clock and read back the lighting it yields. Each update moves the hour
 * on, blends the two sky keys around it and then applies the region's tint, or gives a fixed dark
 * light inside instances. The hour, the day and the tint's fade live in the DayNight object
 * between calls, so the order of updates matters. A step of 0 seconds samples the light without
 * moving the clock.
 */
#include <gtest/gtest.h>

#include "game/world/sky.h"

namespace vo::world {
namespace {

// Night runs from 18.5 inclusive through midnight to 5.5 exclusive, so it is two ranges of the
// hour, not one.
TEST(Sky, NightBoundaries) {
  struct Case {
    double hour;
    bool night;
  };
  for (Case c : {Case{18.5, true}, Case{18.49, false}, Case{5.5, false}, Case{5.49, true},
                 Case{0.0, true}, Case{12.0, false}, Case{23.99, true}}) {
    EXPECT_EQ(is_night(c.hour), c.night) << c.hour;
  }
}

TEST(Sky, KeyPairsAndNoon) {
  KeyPair p = key_pair(12.0);
  EXPECT_EQ(p.a, 4);
  EXPECT_EQ(p.b, 5);
  EXPECT_NEAR(p.t, 3.0 / 7.0, 1e-9);
  // An hour exactly on a key belongs to the pair that ends there, with t = 1, not to the next pair
  // with t = 0.
  KeyPair five = key_pair(5.0);
  EXPECT_EQ(five.a, 0);
  EXPECT_DOUBLE_EQ(five.t, 1.0);
  KeyPair dusk = key_pair(17.75);
  EXPECT_EQ(dusk.a, 6);
  EXPECT_NEAR(dusk.t, 0.5, 1e-9);

  DayNight dn;
  dn.hour = 12.0;
  Lighting L = dn.update(0.0, false, "campos");
  EXPECT_FLOAT_EQ(L.sun_energy, 1.1f);
  EXPECT_NEAR(L.sun_euler_deg.x, -62.0f, 1e-4);  // the sun at its highest
  EXPECT_NEAR(L.sun_euler_deg.y, -35.0f, 1e-4);
  EXPECT_EQ(L.ground_horizon, L.sky_horizon);
  EXPECT_EQ(L.ground_bottom, L.sky_top);
  // Halfway 17.5 -> 18.0 the colours are the midpoints.
  dn.hour = 17.75;
  L = dn.update(0.0, false, "campos");
  // (0.95 + 0.08) / 2 = 0.515.
  EXPECT_NEAR(L.sun_energy, (0.95f + 0.08f) / 2, 1e-6);
  EXPECT_NEAR(L.sky_horizon.g, (0.6f + 0.35f) / 2, 1e-6);
  // Night is darker than noon.
  dn.hour = 23.0;
  Lighting night = dn.update(0.0, false, "campos");
  EXPECT_LT(night.sun_energy, 0.5f);
  EXPECT_LT(night.sky_top.b, 0.1f);
}

TEST(Sky, ClockWrapsAtMidnightAndCountsDays) {
  DayNight dn;
  dn.hour = 23.9;
  dn.update(120.0, false, "campos");  // one game hour at the default day length
  // 23.9 + 1.0 = 24.9 wraps to 0.9, and the wrap moves the day from 1 to 2.
  EXPECT_NEAR(dn.hour, 0.9, 1e-9);
  EXPECT_EQ(dn.day, 2);
  // A day length of zero or below does not stop or reverse the clock.
  dn.day_length = 0.0;
  double h = dn.hour;
  dn.update(0.01, false, "campos");
  EXPECT_GT(dn.hour, h);
}

TEST(Sky, DarkInstancesIgnoreTheHour) {
  DayNight dn;
  for (double hour : {12.0, 0.0}) {
    dn.hour = hour;
    Lighting L = dn.update(0.0, true, "campos");
    EXPECT_TRUE(L.dark);
    EXPECT_EQ(L.sun_energy, 0.0f);
    EXPECT_EQ(L.ambient, glm::vec3(0.22f, 0.2f, 0.28f));
    EXPECT_EQ(L.sky_top, glm::vec3(0.0f));
  }
}

TEST(Sky, RegionTintFadesColoursButSwitchesFogAndSaturationAtOnce) {
  DayNight dn;
  dn.hour = 12.0;
  Lighting L;
  // The fade moves 0.05 per 0.1 s step and is full after 20 steps; the other ten show that it
  // stops at 1.
  for (int i = 0; i < 30; ++i) L = dn.update(0.1, false, "necropole");
  EXPECT_FLOAT_EQ(dn.region_fx, 1.0f);
  EXPECT_NEAR(L.saturation, 1.1f - 0.4f, 1e-5);
  EXPECT_NEAR(L.fog_density, 0.0015f + 0.004f, 1e-6);
  EXPECT_NEAR(L.sun_energy, 1.1f * 0.75f, 1e-5);
  L = dn.update(0.1, false, "campos");
  EXPECT_NEAR(dn.region_fx, 0.95f, 1e-5);
  EXPECT_FLOAT_EQ(L.saturation, 1.1f);  // campos cuts nothing
  EXPECT_FLOAT_EQ(L.fog_density, 0.0015f);
  EXPECT_NE(L.fog_light, glm::vec3(0.45f, 0.58f, 0.7f));  // still tinted grey
  // From 0.95 the fade needs 19 more steps; 25 leave room for rounding and show that it stops at
  // 0, where the colours are exactly the untinted ones.
  for (int i = 0; i < 25; ++i) L = dn.update(0.1, false, "campos");
  EXPECT_FLOAT_EQ(dn.region_fx, 0.0f);
  EXPECT_EQ(L.fog_light, glm::vec3(0.45f, 0.58f, 0.7f));
  EXPECT_EQ(region_fx_of("mar").weight, 0.0f);
}

}  // namespace
}  // namespace vo::world
