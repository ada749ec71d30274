// The hero's procedural animation, per display frame: targets for the six joints from the walk
// cycle, the class's idle pose and the current one-shot action, eased toward; the model's yaw
// toward facing, the body's roll during dodges and its lean, and the hit flash. Graphics-free:
// the client copies the angles onto the model's joints.
#pragma once
#include <string_view>

#include <glm/vec3.hpp>

#include "game/actors/hero_state.h"
#include "game/models/poses.h"

namespace vo::actors {

// The model's joint angles (radians) and body pivot, as the animation leaves them.
struct HeroPoseState {
  float yaw = 0.0f;  // the model's turn about y
  float leg_l_x = 0, leg_r_x = 0, leg_l_z = 0, leg_r_z = 0;
  float arm_l_x = 0, arm_l_z = 0, arm_r_x = 0, arm_r_z = 0, arm_y = 0;
  float head_x = 0, torso_y = 0;
  float roll_y = 0.75f;  // height of the roll pivot above the feet
  float roll_x = 0.0f;   // pitch of the roll pivot
  float flash = 0.0f;    // white emission on every material
};

// Advances `h`'s phases and one-shot action by `dt` and moves `p` toward this frame's targets.
void animate_hero(HeroState& h, const models::Pose& pose, double dt, HeroPoseState& p);

// The animation code the state relay sends: 5 dead, 3 dodging, 2 a basic attack running, 4 a
// casting action ("cast", "staff", "bow", "roar", "slam"), 1 moving faster than 0.6, else 0.
int anim_code(const HeroState& h, float horizontal_speed);

// t^2 (3 - 2t) with t = (x - a) / (b - a) clamped to [0, 1].
float smoothstep(float a, float b, float x);

}  // namespace vo::actors
