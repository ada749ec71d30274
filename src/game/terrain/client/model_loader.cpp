/*
 * Supplies the loader that turns a model id and voxel size into a shared PropMesh, or null when
 * the merged mesh is missing or empty.
 */
#include <algorithm>

#include "game/models/vox_file.h"
#include "game/models/vox_mesh.h"
#include "game/terrain/client/chunk_props.h"

namespace vo::terrain {

ModelLoader voxel_model_loader() {
  return [](const std::string& id, float voxel_size) -> PropMeshPtr {
    std::optional<models::PartMesh> merged = models::merged_mesh_data(id, voxel_size);
    if (!merged || merged->empty()) return nullptr;
    auto mesh = std::make_shared<PropMesh>();
    mesh->solid = std::move(merged->solid);
    mesh->glow = std::move(merged->glow);
    bool any = false;
    for (const MeshData* m : {&mesh->solid, &mesh->glow}) {
      if (m->empty()) continue;
      auto [lo, hi] = models::mesh_bounds(*m);
      // The first non-empty surface sets the bounds outright; merging with the default zeros would
      // stretch them to the origin.
      mesh->lo = any ? glm::min(mesh->lo, lo) : lo;
      mesh->hi = any ? glm::max(mesh->hi, hi) : hi;
      any = true;
    }
    return mesh;
  };
}

}  // namespace vo::terrain
