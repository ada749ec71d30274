// Small pose helpers shared by the looks of monsters and bosses: turning a yaw toward a target
// angle the short way round, setting or easing the pitch of a named joint of a rig, and the
// jointed frame of a box figure.
#pragma once
#include <cmath>

#include "game/models/client/vox_kit.h"
#include "game/models/client/vox_loader.h"

namespace vo::actors {

// `from` moved a share `w` (0..1) of the shorter way toward `to` (radians).
inline float approach_angle(float from, float to, float w) {
  float d = std::remainder(to - from, 6.2831853f);
  return from + d * w;
}

// Eases a joint's pitch toward `target` at rate w; a joint the rig lacks is skipped.
inline void ease_pitch(const models::Joints& j, const char* name, float target, float w) {
  auto it = j.find(name);
  if (it == j.end() || !it->second) return;
  glm::vec3 r = it->second->rotation();
  it->second->set_rotation({r.x + (target - r.x) * w, r.y, r.z});
}

inline void set_pitch(const models::Joints& j, const char* name, float pitch) {
  auto it = j.find(name);
  if (it == j.end() || !it->second) return;
  glm::vec3 r = it->second->rotation();
  it->second->set_rotation({pitch, r.y, r.z});
}

// The pivots of a box figure standing on its model's origin, made in this order: the legs at
// (+-hip_x, hip_y), the torso at hip height, the head at neck_y on the torso (none where neck_y
// is 0) and the arms at (+-shoulder_x, shoulder_y) on the torso.
struct BoxFigure {
  Node3D* leg_l = nullptr;
  Node3D* leg_r = nullptr;
  Node3D* torso = nullptr;
  Node3D* head = nullptr;
  Node3D* arm_l = nullptr;
  Node3D* arm_r = nullptr;

  BoxFigure(Node3D* model, float hip_x, float hip_y, float shoulder_x, float shoulder_y, float neck_y = 0.0f)
      : leg_l(models::vox::pivot(model, {-hip_x, hip_y, 0})),
        leg_r(models::vox::pivot(model, {hip_x, hip_y, 0})),
        torso(models::vox::pivot(model, {0, hip_y, 0})),
        head(neck_y != 0.0f ? models::vox::pivot(torso, {0, neck_y, 0}) : nullptr),
        arm_l(models::vox::pivot(torso, {-shoulder_x, shoulder_y, 0})),
        arm_r(models::vox::pivot(torso, {shoulder_x, shoulder_y, 0})) {}

  // The pivots by the names the pose helpers use.
  models::Joints joints() const {
    models::Joints j{{"leg_l", leg_l}, {"leg_r", leg_r}, {"torso", torso}, {"arm_l", arm_l}, {"arm_r", arm_r}};
    if (head) j["head"] = head;
    return j;
  }
};

}  // namespace vo::actors
