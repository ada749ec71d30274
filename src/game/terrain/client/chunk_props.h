// Per-chunk dressing as CPU data: trees, crystals or lava sparks, flowers, rocks, bushes and
// mushrooms, decoration models, floating notes, and the grass blades. Every draw comes from the
// chunk's own generator, so a rebuilt chunk is dressed exactly as before.
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "core/mesh_data.h"
#include "core/rng.h"
#include "game/terrain/client/chunk_mesh.h"
#include "game/terrain/world.h"

namespace vo::terrain {

// A scenery model as drawn: its lit surface and its glowing surface (either may be empty).
struct PropMesh {
  MeshData solid;
  MeshData glow;
  glm::vec3 lo{0.0f}, hi{0.0f};  // bounds of both surfaces
};
using PropMeshPtr = std::shared_ptr<const PropMesh>;

// Loads a scenery model by id ("arvore", or "ravo/<name>" for a decoration model) and voxel size;
// nullptr when the file is missing or yields nothing. The terrain wires in the voxel model loader
// (voxel_model_loader); tests use stand-ins.
using ModelLoader = std::function<PropMeshPtr(const std::string& id, float voxel_size)>;
ModelLoader voxel_model_loader();

// Each model is loaded once per terrain, the answer "missing" included. Safe from any thread.
class ModelCache {
 public:
  explicit ModelCache(ModelLoader loader) : loader_(std::move(loader)) {}
  // A plain model id (the file assets/vox/<id>.vox) at the loader's default voxel size of 1/16.
  PropMeshPtr model(std::string_view id);
  // A decoration model (assets/vox/ravo/<name>.vox) at its record's voxel size.
  PropMeshPtr decor(std::string_view name, float voxel_size);
  size_t size() const;

 private:
  PropMeshPtr get(const std::string& id, float voxel_size);
  ModelLoader loader_;
  mutable std::mutex mu_;
  std::map<std::string, PropMeshPtr> cache_;
};

// Models that cast shadows as trees.
bool is_tree_id(std::string_view id);

struct PropBatch {
  std::string id;  // model id, or "ravo/<name>" for a decoration model
  PropMeshPtr mesh;
  bool shadows = false;
  std::vector<glm::mat4> xforms;
};

// An upright cylinder on the static layer, centred on `centre`.
struct PropCollider {
  glm::vec3 centre{0.0f};
  float radius = 0.0f;
  float height = 0.0f;
};

struct NoteLabel {
  glm::vec3 pos{0.0f};
  std::string text;
};

// A glowing crystal prism: a box 0.45 x h x 0.45 with its own tilt.
struct CrystalPrism {
  glm::mat4 xform{1.0f};  // centre and tilt; the box is unit-sized before `size`
  glm::vec3 size{0.45f, 1.0f, 0.45f};
};

// Sparks rising from a lava column.
struct LavaGlow {
  glm::vec3 pos{0.0f};
};

struct ChunkProps {
  std::vector<PropBatch> batches;  // one per model id with at least one object, by first use
  std::vector<PropCollider> colliders;
  std::vector<NoteLabel> notes;
  std::vector<CrystalPrism> crystals;
  std::vector<LavaGlow> lava;
  // Object counts by kind, before the missing models are left out (for tests and diagnostics).
  int trees = 0, flowers = 0, rocks = 0, bushes = 0, mushrooms = 0;
};

struct ChunkGrass {
  std::vector<glm::mat4> xforms;  // shuffled
  std::vector<glm::vec3> tints;
  int visible = 0;  // int(count x grass option)
  bool empty() const { return xforms.empty(); }
};

// Dresses the chunk whose first column is (x0, z0). `cb` is its block map.
ChunkProps chunk_props(const World& w, const ChunkBlocks& cb, Pcg32& crng, ModelCache& models);
// The grass on the same generator, after the props; no grass when `grass` is 0.
ChunkGrass chunk_grass(const World& w, const ChunkBlocks& cb, Pcg32& crng, float grass);

// The column is inside the bounds and dry, its top is ground (or grassy with grass_only) and the
// cell above it is free.
bool free_ground(const World& w, const ChunkBlocks& cb, int x, int z, bool grass_only = false);

// The grass blade: one triangle, normals up.
MeshData grass_blade_mesh();

}  // namespace vo::terrain
