/*
 * Hangs voxel models into the scene as one joint node per part with a mesh below it. rig() takes
 * cached file models, whose parts share meshes through a table, while rig_hero() assembles a model
 * for one call and makes its meshes anew. Both end in rig_built(), which gives each part its own
 * material and lists it for the caller. merged_mesh() makes no nodes and returns a single mesh
 * instead.
 */
#include "game/models/client/vox_loader.h"

#include <mutex>

#include "game/models/char_builder.h"
#include "game/models/poses.h"
#include "game/models/vox_file.h"

namespace vo::models {

namespace {
// Renderer meshes of cached file models, one per assembled part: every instance of a model
// shares them. Cached models are never freed, so their part addresses stay valid.
std::mutex g_mesh_mu;
// The key is an address, so parts of a model that gets freed must not enter: a later part at the
// same address would receive the wrong mesh.
std::map<const AssembledPart*, render::MeshRef> g_part_meshes;
}  // namespace

// Made anew on each call because flashes and tints write into it.
render::MaterialRef model_material() {
  auto m = std::make_shared<render::Material>();
  m->vertex_color = true;
  m->vertex_color_srgb = true;
  m->flat_tint = true;
  m->roughness = 0.85f;
  m->emission = glm::vec3(0.0f);
  m->emission_energy = 1.0f;
  return m;
}

render::MaterialRef glow_material() {
  return vox::shared_material([] {
    auto mat = std::make_shared<render::Material>();
    mat->unshaded = true;
    mat->vertex_color = true;
    mat->vertex_color_srgb = true;
    mat->albedo = {1.9f, 1.9f, 1.9f, 1.0f};  // tints the glowing cells overbright
    return mat;
  });
}

// The solid surface's missing material is the sign by which rig_built() knows where to put the
// instance's own, so one mesh can serve many instances.
render::MeshRef part_render_mesh(const PartMesh& pm) {
  auto mesh = std::make_shared<render::Mesh>();
  if (!pm.solid.empty()) mesh->add_surface(pm.solid, nullptr);
  if (!pm.glow.empty()) mesh->add_surface(pm.glow, glow_material());
  return mesh;
}

Joints rig_built(const AssembledModel& model, Node* parent, vox::MaterialList& mats,
                 bool share_meshes) {
  Joints joints;
  if (model.empty()) return joints;
  for (const AssembledPart& p : model.parts) {
    auto* joint = parent->add<Node3D>(p.name.empty() ? std::string("Part") : p.name);
    joint->set_position(p.pivot);
    render::MeshRef mesh;
    if (share_meshes) {
      // Held while the mesh is built as well, so overlapping calls can't build a part twice.
      std::lock_guard<std::mutex> g(g_mesh_mu);
      auto& slot = g_part_meshes[&p];
      if (!slot) slot = part_render_mesh(p.mesh);
      mesh = slot;
    } else {
      mesh = part_render_mesh(p.mesh);
    }
    auto* mi = joint->add<render::MeshInstance3D>(mesh, nullptr, "Mesh");
    auto mat = model_material();
    // The glow surface keeps its shared material, which never enters mats, so a flash leaves
    // glowing cells as they are.
    for (size_t s = 0; s < mesh->surface_count(); ++s)
      if (!mesh->surface(s).material) mi->set_surface_override(s, mat);
    mats.push_back(mat);
    for (const char* limb : kLimbs)
      if (p.name == limb) joints[limb] = Ref<Node3D>(joint);
  }
  // Limbs the model lacks become empty nodes, so a non-empty result has an entry for each name in
  // kLimbs.
  for (const char* limb : kLimbs)
    if (!joints.count(limb)) joints[limb] = Ref<Node3D>(parent->add<Node3D>(limb));
  return joints;
}

Joints rig(std::string_view id, Node* parent, vox::MaterialList& mats, float voxel_size) {
  if (!has_model(id)) return {};
  ModelPtr m = build_cached(path_for(id), 0.0f, voxel_size);
  if (!m || m->empty()) return {};
  return rig_built(*m, parent, mats, true);
}

Joints rig_hero(std::string_view cls, const Value& app, Node* parent, vox::MaterialList& mats) {
  // This model dies on return, so its part addresses must stay out of the mesh table; hence the
  // false below.
  AssembledModel m = assemble(pre_shade(build_hero_cells(cls, app)), 0.0f, 0.05f);
  return rig_built(m, parent, mats, false);
}

render::MeshRef merged_mesh(std::string_view id, float voxel_size) {
  std::optional<PartMesh> pm = merged_mesh_data(id, voxel_size);
  if (!pm || pm->empty()) return nullptr;
  auto mesh = std::make_shared<render::Mesh>();
  if (!pm->solid.empty()) mesh->add_surface(std::move(pm->solid), model_material());
  if (!pm->glow.empty()) mesh->add_surface(std::move(pm->glow), glow_material());
  return mesh;
}

void apply_pose(Joints& joints, std::string_view cls) {
  if (joints.empty()) return;
  // The pose table works on angles by name: current rotations go in, so joints the pose doesn't
  // touch keep theirs, and names without a live node are skipped on the way back.
  std::map<std::string, glm::vec3> rot;
  for (auto& [name, node] : joints)
    if (node) rot[name] = node->rotation();
  models::apply_pose(rot, cls);
  for (auto& [name, r] : rot) {
    auto it = joints.find(name);
    if (it != joints.end() && it->second) it->second->set_rotation(r);
  }
}

}  // namespace vo::models
