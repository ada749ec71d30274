/*
 * Looks up a class in a fixed table and writes its angles into the caller's joint map, changing
 * just the arms, the leg spread and the head pitch.
 */
#include "game/models/poses.h"

namespace vo::models {

namespace {
struct Entry {
  const char* cls;
  Pose pose;
};
const Entry kPoses[] = {
    {"guardiao", {0.95f, 0.25f, 2.55f, -0.35f, 0.05f, 0.0f, 0.0f, 0.06f}},
    {"berserker", {0.55f, -0.5f, 0.55f, 0.5f, 0.18f, -0.05f, -0.1f, 0.16f}},
    {"clerigo", {1.15f, 0.35f, 0.25f, -0.1f, -0.04f, 0.0f, -0.08f, 0.04f}},
    {"arcanista", {0.85f, 0.45f, 0.35f, -0.05f, 0.0f, 0.0f, 0.0f, 0.05f}},
    {"cacador", {0.75f, 0.15f, -0.55f, -0.25f, 0.1f, -0.02f, 0.0f, 0.1f}},
    {"sombra", {1.1f, 0.35f, 1.1f, -0.35f, 0.28f, -0.09f, -0.15f, 0.18f}},
};
}  // namespace

const Pose& get_pose(std::string_view cls) {
  for (const auto& e : kPoses)
    if (cls == e.cls) return e.pose;
  // Row 0 doubles as the fallback, so moving another class to the top changes the pose of unknown
  // ids.
  return kPoses[0].pose;
}

void apply_pose(std::map<std::string, glm::vec3>& rot, std::string_view cls) {
  if (rot.empty()) return;
  const Pose& p = get_pose(cls);
  rot["arm_l"] = {p.al_x, 0.0f, p.al_z};
  rot["arm_r"] = {p.ar_x, 0.0f, p.ar_z};
  rot["leg_l"].z = -p.leg_z;
  rot["leg_r"].z = p.leg_z;
  rot["head"].x = p.head;
}

}  // namespace vo::models
