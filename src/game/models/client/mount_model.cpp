/*
 * Turns the box data of a mount layout into scene nodes: the four joint pivots come first, since a
 * box with a joint index needs its pivot as parent, while one with a negative index hangs under
 * the root.
 */
#include "game/models/client/mount_model.h"

namespace vo::models::mounts {

std::array<Ref<Node3D>, 4> build(std::string_view id, Node* root, vox::MaterialList* mats) {
  Model m = layout(id);
  // Without a caller's list the materials collect here; the boxes hold references of their own.
  vox::MaterialList local;
  vox::MaterialList& list = mats ? *mats : local;
  std::array<Node3D*, 4> joints{};
  for (int j = 0; j < 4; ++j) joints[size_t(j)] = vox::pivot(root, m.joints[size_t(j)]);
  for (const Box& b : m.boxes) {
    Node* parent = b.joint < 0 ? root : joints[size_t(b.joint)];
    auto* mi = vox::box(parent, b.size, b.pos, b.color, list);
    mi->set_rotation(b.turn);
    // box() made this material for this one box, so changes here reach no other.
    render::Material& mat = *mi->material_override;
    mat.emission = b.emission;
    if (b.alpha < 1.0f) {
      mat.blend = render::Blend::Alpha;
      mat.albedo.a = b.alpha;
    }
  }
  return {Ref<Node3D>(joints[0]), Ref<Node3D>(joints[1]), Ref<Node3D>(joints[2]), Ref<Node3D>(joints[3])};
}

void rider_pose(Node3D* leg_l, Node3D* leg_r, Node3D* arm_l, Node3D* arm_r) {
  Node3D* nodes[4] = {leg_l, leg_r, arm_l, arm_r};
  for (int i = 0; i < 4; ++i)
    if (nodes[i]) nodes[i]->set_rotation(kRiderPose[i]);
}

}  // namespace vo::models::mounts
