// Box-model kit: coloured boxes with their own lit materials, joints, the hit flash over a
// material list, and the bake that merges a finished static box model into one mesh.
#pragma once
#include <vector>

#include "game/models/cells.h"
#include "platform/render/nodes.h"

namespace vo::models::vox {

// Every material a model makes goes into the list its owner keeps (flash and tints act on it).
using MaterialList = std::vector<render::MaterialRef>;

render::MeshInstance3D* box(Node* parent, glm::vec3 size, glm::vec3 pos, Color color,
                            MaterialList& mats);
Node3D* pivot(Node* parent, glm::vec3 pos);
// Emission of every listed material becomes (amount, amount, amount); 0 is the plain look.
void set_flash(const MaterialList& mats, float amount);
// Merges the opaque, per-pixel lit boxes below `root` (not those in `keep`) into one mesh named
// "Baked": a solid surface and a glow surface (emission luminance above 0.05), each only when it
// received boxes. The merged boxes are freed; nullptr (tree unchanged) when nothing qualified.
render::MeshInstance3D* bake(Node* root, const std::vector<Node*>& keep = {});

// A material made once, on first use from any thread (one per call site's `make`).
template <class Make>
render::MaterialRef shared_material(Make make) {
  static const render::MaterialRef mat = make();
  return mat;
}

// The shared bake materials (created on first use).
render::MaterialRef bake_solid_material();
render::MaterialRef bake_glow_material();

}  // namespace vo::models::vox
