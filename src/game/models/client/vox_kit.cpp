/*
 * Builds models from single boxes and joints, and can flatten a finished one into a single mesh.
 * box() gives each box its own material and also appends it to the caller's list, which
 * set_flash() later walks. bake() gathers the mesh instances below a root, copies those it accepts
 * into vertex-coloured buffers in root space, then removes the originals. Pointers to merged boxes
 * must not be used after that, and a flash no longer reaches them, so boxes that still move or
 * flash belong in its keep list.
 */
#include "game/models/client/vox_kit.h"

#include <algorithm>

#include <glm/gtc/matrix_inverse.hpp>

namespace vo::models::vox {

namespace {
constexpr const char* kPrimitiveMeta = "vox_primitive";

// Strips scale and shear by Gram-Schmidt: x keeps its direction, y loses its part along x, and z
// is their cross product, flipped when it opposes the old z so that mirrored placements stay
// mirrored. x and y must be non-zero and not parallel.
glm::mat3 orthonormal(const glm::mat3& m) {
  glm::vec3 x = glm::normalize(m[0]);
  glm::vec3 y = m[1] - x * glm::dot(x, m[1]);
  y = glm::normalize(y);
  glm::vec3 z = glm::cross(x, y);
  if (glm::dot(z, m[2]) < 0) z = -z;
  return glm::mat3(x, y, z);
}

void collect(Node* n, Node* root, const std::vector<Node*>& keep,
             std::vector<render::MeshInstance3D*>& out) {
  for (const auto& c : n->children()) {
    if (auto* mi = dynamic_cast<render::MeshInstance3D*>(c.get())) {
      if (std::find(keep.begin(), keep.end(), mi) == keep.end()) out.push_back(mi);
    }
    // The search goes on below a kept node too, so keep protects just the nodes it lists, not
    // their children.
    collect(c.get(), root, keep, out);
  }
}
}  // namespace

render::MeshInstance3D* box(Node* parent, glm::vec3 size, glm::vec3 pos, Color color,
                            MaterialList& mats) {
  auto mat = std::make_shared<render::Material>();
  mat->albedo = color;
  mat->albedo.a = 1.0f;
  mat->roughness = 0.85f;
  mat->emission = glm::vec3(0.0f);
  // set_flash() writes the emission colour alone, which would not show at energy 0.
  mat->emission_energy = 1.0f;  // switched on, black
  mats.push_back(mat);
  auto mesh = render::Mesh::from_data(render::mesh_box(size));
  auto* mi = parent->add<render::MeshInstance3D>(mesh, mat, "Box");
  mi->set_meta(kPrimitiveMeta, true);
  mi->set_position(pos);
  return mi;
}

Node3D* pivot(Node* parent, glm::vec3 pos) {
  auto* j = parent->add<Node3D>("Pivot");
  j->set_position(pos);
  return j;
}

void set_flash(const MaterialList& mats, float amount) {
  for (const auto& m : mats)
    if (m) m->emission = glm::vec3(amount);
}

// Each lambda has its own type, so this material and the glow one live in separate statics.
render::MaterialRef bake_solid_material() {
  return shared_material([] {
    auto mat = std::make_shared<render::Material>();
    mat->vertex_color = true;  // linear vertex colours
    mat->roughness = 0.85f;
    mat->emission_energy = 0.0f;
    return mat;
  });
}

render::MaterialRef bake_glow_material() {
  return shared_material([] {
    auto mat = std::make_shared<render::Material>();
    mat->vertex_color = true;
    mat->unshaded = true;
    return mat;
  });
}

render::MeshInstance3D* bake(Node* root, const std::vector<Node*>& keep) {
  std::vector<render::MeshInstance3D*> found;
  collect(root, root, keep, found);
  MeshData solid, glow;
  std::vector<render::MeshInstance3D*> merged;
  for (auto* mi : found) {
    // Kit boxes, and any single plain triangle surface (the renderer's primitive shapes) that
    // takes its look from a standard material override.
    if (!mi->mesh || mi->mesh->surface_count() != 1) continue;
    const auto& surf = mi->mesh->surface(0);
    bool primitive = mi->get_meta(kPrimitiveMeta).as_bool() ||
                     (!surf.material && surf.primitive == render::Primitive::Triangles);
    if (!primitive) continue;
    const render::MaterialRef& m = mi->material_override;
    // These looks stay separate instances because neither bake material can reproduce them.
    if (!m || m->shader || m->transparent() || m->unshaded) continue;
    glm::vec3 e = m->emission;
    // Energy just has to be above 0; the luminance decides. Green 0.1 gives 0.072 and glows, while
    // blue 0.6 gives 0.043 and stays solid.
    bool glowing = m->emission_energy > 0.0f && (0.2126f * e.r + 0.7152f * e.g + 0.0722f * e.b) > 0.05f;
    glm::vec4 col = m->albedo;
    // Baked vertices carry one colour, so albedo and emission meet halfway: 0.2 and 1.0 give 0.6.
    if (glowing) col = glm::vec4(glm::vec3(col) + (e - glm::vec3(col)) * 0.5f, col.a);
    // Placement relative to the root: the instance and its ancestors below the root.
    glm::mat4 place(1.0f);
    // Parents multiply on the left as the walk climbs. The root's own transform stays out, because
    // the baked mesh hangs under the root and gets it there.
    for (Node* n = mi; n && n != root; n = n->parent())
      if (auto* n3 = dynamic_cast<Node3D*>(n)) place = n3->local_transform() * place;
    glm::mat3 rot = orthonormal(glm::mat3(place));
    MeshData& dst = glowing ? glow : solid;
    const MeshData& src = mi->mesh->surface(0).data;
    // Source indices count from zero and must shift past the vertices already merged: with 24
    // present, index 3 becomes 27.
    uint32_t base = uint32_t(dst.positions.size());
    for (size_t i = 0; i < src.positions.size(); ++i) {
      dst.positions.push_back(glm::vec3(place * glm::vec4(src.positions[i], 1.0f)));
      dst.normals.push_back(src.normals.empty() ? glm::vec3(0, 1, 0) : rot * src.normals[i]);
      dst.colors.push_back(col);
    }
    if (src.indices.empty())
      for (size_t i = 0; i < src.positions.size(); ++i) dst.indices.push_back(base + uint32_t(i));
    else
      for (uint32_t ix : src.indices) dst.indices.push_back(base + ix);
    merged.push_back(mi);
  }
  if (merged.empty()) return nullptr;
  auto mesh = std::make_shared<render::Mesh>();
  if (!solid.empty()) mesh->add_surface(std::move(solid), bake_solid_material());
  if (!glow.empty()) mesh->add_surface(std::move(glow), bake_glow_material());
  // Removal waits until the copying is done, since the loop above reads through plain pointers
  // into the tree.
  for (auto* mi : merged) mi->parent()->remove_child(mi);
  auto* baked = root->add<render::MeshInstance3D>(mesh, nullptr, "Baked");
  return baked;
}

}  // namespace vo::models::vox
