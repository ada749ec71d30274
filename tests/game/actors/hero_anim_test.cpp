// The hero's procedural animation: the idle pose and breathing, the walk's weights, one roll per
// dodge, the blink after a respawn, the fury's glow, one-shot actions ending and easing back.
#include <gtest/gtest.h>

#include <cmath>

#include "game/actors/hero_anim.h"

namespace vo::actors {
namespace {

constexpr double kFrame = 1.0 / 60.0;

TEST(HeroAnim, PoseWalkRollBlinkAndActions) {
  const models::Pose& pose = models::get_pose("guardiao");
  {  // Standing still: the class pose, a breathing bob of 0.012 around the pose's own.
    HeroState h;
    HeroPoseState p;
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 600; ++i) {
      animate_hero(h, pose, kFrame, p);
      if (i > 300) {
        lo = std::min(lo, p.roll_y);
        hi = std::max(hi, p.roll_y);
      }
    }
    EXPECT_NEAR(p.arm_r_x, pose.ar_x, 1e-3f);
    EXPECT_NEAR(p.arm_l_z, pose.al_z, 1e-3f);
    EXPECT_NEAR(p.head_x, pose.head, 1e-3f);
    EXPECT_NEAR(p.leg_r_z, pose.leg_z, 1e-3f);
    EXPECT_NEAR(hi - lo, 0.024f, 0.002f);
    EXPECT_NEAR(p.roll_x, -pose.lean, 1e-3f);
    // Facing +x turns the model the shorter way to -pi/2.
    h.facing = {1, 0, 0};
    for (int i = 0; i < 120; ++i) animate_hero(h, pose, kFrame, p);
    EXPECT_NEAR(p.yaw, -1.5707963f, 1e-3f);
  }
  {  // A dodge rolls the body once round over its 0.22 s.
    HeroState h;
    HeroPoseState p;
    h.dodge_t = DODGE_TIME;
    animate_hero(h, pose, kFrame, p);
    EXPECT_NEAR(p.roll_x, 0.0f, 1e-5f);
    h.dodge_t = DODGE_TIME / 2;
    animate_hero(h, pose, kFrame, p);
    EXPECT_NEAR(p.roll_x, -3.14159265f, 1e-4f);
    h.dodge_t = 1e-6;
    animate_hero(h, pose, kFrame, p);
    EXPECT_NEAR(p.roll_x, -6.2831853f, 1e-3f);
    // The hunter's 0.3 s leap starts past one turn.
    h.dodge_t = 0.3;
    animate_hero(h, pose, kFrame, p);
    EXPECT_NEAR(p.roll_x, 6.2831853f * float(0.3 / DODGE_TIME - 1.0), 1e-4f);
  }
  {  // Blinking at 10 Hz while invulnerable, not while rolling; the fury glows under it.
    struct Case {
      double invuln, dodge_t, fury_t;
      float flash;
    };
    const Case cases[] = {
        {1.5, 0.0, 0.0, 0.4f},    // int(30) even: on
        {1.47, 0.0, 0.0, 0.0f},   // int(29.4) odd: off
        {1.5, 0.1, 0.0, 0.0f},    // rolling: no blink
        {0.0, 0.0, 3.0, 0.25f},   // fury
        {1.5, 0.0, 3.0, 0.65f},
    };
    for (const Case& c : cases) {
      HeroState h;
      HeroPoseState p;
      h.invuln = c.invuln;
      h.dodge_t = c.dodge_t;
      h.fury_t = c.fury_t;
      animate_hero(h, pose, kFrame, p);
      EXPECT_NEAR(p.flash, c.flash, 1e-5f) << c.invuln << " " << c.dodge_t << " " << c.fury_t;
    }
  }
  {  // Running: the pose weight on the arms falls to 0.4, the walk swings the legs.
    HeroState h;
    HeroPoseState p;
    h.move_amt = 1.0;
    float leg_max = 0.0f;
    for (int i = 0; i < 240; ++i) {
      animate_hero(h, pose, kFrame, p);
      leg_max = std::max(leg_max, p.leg_l_x);
      if (i > 200) EXPECT_NEAR(p.leg_l_z, 0.0f, 1e-3f);
    }
    EXPECT_GT(leg_max, 0.5f);
  }
  {  // A one-shot action ends on the frame its time is used up; the limbs ease back.
    HeroState h;
    HeroPoseState p;
    h.anim = "roar";
    h.anim_len = 0.45;
    int frames = 0;
    while (!h.anim.empty() && frames < 100) {
      animate_hero(h, pose, kFrame, p);
      ++frames;
    }
    EXPECT_NEAR(frames, 27, 1);  // 0.45 s of 1/60 s frames, summed in floating point
    EXPECT_GT(p.arm_l_z, 1.0f);
    for (int i = 0; i < 60; ++i) animate_hero(h, pose, kFrame, p);
    EXPECT_NEAR(p.arm_l_z, pose.al_z, 0.01f);
    // A kind without a row of its own plays "cast".
    h.anim = "nada";
    h.anim_len = 0.45;
    h.anim_t = 0.0;
    for (int i = 0; i < 8; ++i) animate_hero(h, pose, kFrame, p);
    EXPECT_GT(p.arm_r_x, 2.0f);
  }
}

TEST(HeroAnim, StateRelayCodes) {
  struct Case {
    const char* name;
    void (*set)(HeroState&);
    float speed;
    int code;
  };
  const Case cases[] = {
      {"standing", [](HeroState&) {}, 0.0f, 0},
      {"walking", [](HeroState&) {}, 3.0f, 1},
      {"slow drift", [](HeroState&) {}, 0.5f, 0},
      {"attacking", [](HeroState& h) { h.attack_t = 0.1; }, 3.0f, 2},
      {"casting", [](HeroState& h) { h.anim = "staff"; }, 3.0f, 4},
      {"other action", [](HeroState& h) { h.anim = "kneel"; }, 0.0f, 0},
      {"dodging while attacking", [](HeroState& h) { h.dodge_t = 0.1; h.attack_t = 0.0; }, 14.0f, 3},
      {"dead", [](HeroState& h) { h.alive = false; h.dodge_t = 0.1; }, 0.0f, 5},
  };
  for (const Case& c : cases) {
    HeroState h;
    c.set(h);
    EXPECT_EQ(anim_code(h, c.speed), c.code) << c.name;
  }
}

}  // namespace
}  // namespace vo::actors
