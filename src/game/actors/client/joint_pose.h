// Small pose helpers shared by the looks of monsters and bosses: turning a yaw toward a target
// angle the short way round, and setting or easing the pitch of a named joint of a rig.
#pragma once
#include <cmath>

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

}  // namespace vo::actors
