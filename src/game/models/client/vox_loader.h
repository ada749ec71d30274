// Rigs and meshes of voxel models on the renderer: jointed models from model files and from the
// hero builder, merged static meshes for scenery, the model material and the shared glow
// material. Rigs and node making run on the main thread; merged_mesh may run on any thread.
#pragma once
#include <map>
#include <string>
#include <string_view>

#include "core/value.h"
#include "game/models/client/vox_kit.h"
#include "game/models/poses.h"
#include "game/models/vox_mesh.h"
#include "platform/render/nodes.h"
#include "platform/scene/ref.h"

namespace vo::models {

// Joint name ("head", "torso", "arm_l", "arm_r", "leg_l", "leg_r") -> node (a handle that reads
// empty once the model is freed); an empty map when there is no model.
using Joints = std::map<std::string, Ref<Node3D>>;

// A new model material: vertex colours (sRGB) as albedo, roughness 0.85, emission on and black.
render::MaterialRef model_material();
// The shared unlit, overbright material of glowing cells.
render::MaterialRef glow_material();
// A renderer mesh from a part mesh: the solid surface without material, then the glow surface.
render::MeshRef part_render_mesh(const PartMesh& pm);

Joints rig(std::string_view id, Node* parent, vox::MaterialList& mats, float voxel_size = 0.05f);
Joints rig_hero(std::string_view cls, const Value& app, Node* parent, vox::MaterialList& mats);
// Scene nodes of an assembled model (exposed for tests and previews).
Joints rig_built(const AssembledModel& model, Node* parent, vox::MaterialList& mats,
                 bool share_meshes);
// One mesh of the whole model at rest (solid surface with a model material, then glow), or
// nullptr when the file is missing or yields nothing.
render::MeshRef merged_mesh(std::string_view id, float voxel_size = 1.0f / 16.0f);

// Idle pose of the class on a rig's joints (nothing for an empty map).
void apply_pose(Joints& joints, std::string_view cls);

// The pose table under the names its callers use: poses::apply(joints, cls), poses::get_pose(cls).
namespace poses {
inline void apply(Joints& joints, std::string_view cls) { apply_pose(joints, cls); }
using models::get_pose;
}  // namespace poses

}  // namespace vo::models
