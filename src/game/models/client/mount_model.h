// Mount models on the box kit, and the rider's pose.
#pragma once
#include <array>
#include <string_view>

#include "game/models/client/vox_kit.h"
#include "game/models/mounts.h"
#include "platform/scene/ref.h"

namespace vo::models::mounts {

// Builds the mount's boxes under `root` at scale 1; returns the leg joints (front left, front
// right, back left, back right). Materials go to `mats` when given.
std::array<Ref<Node3D>, 4> build(std::string_view id, Node* root, vox::MaterialList* mats = nullptr);
// Legs astride and arms on the reins; an absent arm (nullptr) is skipped.
void rider_pose(Node3D* leg_l, Node3D* leg_r, Node3D* arm_l, Node3D* arm_r);

}  // namespace vo::models::mounts
