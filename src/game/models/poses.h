// Class idle poses: one record per class, applied to the joint rotations of a hero rig.
#pragma once
#include <map>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

namespace vo::models {

struct Pose {
  float al_x, al_z, ar_x, ar_z;  // arm rotations about x and z (radians)
  float lean, bob;               // body lean and vertical offset (read only by the player)
  float head, leg_z;             // head pitch; legs' spread about z
};

// The class's pose; any id not in the table gets the guardiao pose.
const Pose& get_pose(std::string_view cls);
// Sets the pose on joint rotations (Euler angles about x, y, z, keyed by joint name): both arms
// replaced, legs' z set to -/+leg_z, head's x set; the torso is untouched. An empty map stays
// empty.
void apply_pose(std::map<std::string, glm::vec3>& rotations, std::string_view cls);

}  // namespace vo::models
