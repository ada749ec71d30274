// Part cells to drawable meshes: model assembly (frame, pivots, scale), the per-part mesher with
// hidden-face removal, corner occlusion and face shading, the pre-shading of hero cells, the
// file-model build cache shared by the chunk worker and the main thread, and merged scenery
// meshes. Graphics-free: the client turns the mesh arrays into renderer meshes.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/mesh_data.h"
#include "game/models/cells.h"

namespace vo::models {

// Face directions and their corners (offsets from the cell's minimum corner), counter-clockwise
// as seen from outside; faces are emitted as four vertices in this corner order and the triangles
// (0, 2, 1) and (0, 3, 2) of them.
extern const glm::ivec3 kDirs[6];        // +x, -x, +y, -y, +z, -z
extern const glm::ivec3 kFaces[6][4];
extern const float kAo[4];                // 0.55, 0.72, 0.86, 1.0

// One part's mesh: the solid surface (drawn with the rig's model material) and the glow surface
// (drawn with the shared unlit glow material); either may be empty. Six indices per quad. The
// glow surface gives each quad four vertices of its own. The solid surface's colour is the
// vertex colour times the tint (`custom`) of each triangle's last vertex, taken flat: merged
// quads share their corner vertices where the occlusion there is the same (see the .cpp), and
// one-quad-per-side meshes give every quad four vertices and the neutral tint.
struct PartMesh {
  MeshData solid;
  MeshData glow;
  bool empty() const { return solid.empty() && glow.empty(); }
};

struct AssembledPart {
  std::string name;
  PartMesh mesh;     // vertices relative to the pivot, in world units
  glm::vec3 pivot;   // relative to the model origin, in world units
};

struct AssembledModel {
  std::vector<AssembledPart> parts;
  float height = 0.0f;
  bool empty() const { return parts.empty(); }
};
using ModelPtr = std::shared_ptr<const AssembledModel>;

// How part cells become faces. With `merge`, neighbouring faces in one plane that would be drawn
// alike (same surface, and the same colour at all four corners of each: colour, shade, rim,
// emission and occlusion) become one larger quad, which draws the same picture with fewer
// triangles; without it every visible cell side is its own quad, in cell order.
// shape_only merges every coplanar neighbour whatever it looks like, into the solid surface only
// (glowing cells included), with one neutral colour: the same covered surface for passes that
// draw depth alone, such as shadow maps.
struct MeshOptions {
  bool merge = true;
  bool shape_only = false;
};

// Corner occlusion of corner `corner` (0/1 offsets) of the face with normal `n` of cell `g`.
float corner_ao(const PartCells& part, glm::ivec3 g, glm::ivec3 n, glm::ivec3 corner);
// Meshes the drawable cells of one part relative to `pivot` (cell units) at voxel size `vs`.
PartMesh mesh_part(const PartCells& part, glm::vec3 pivot, float vs, MeshOptions opt = {});
// Fits parts into one model (see the .cpp for the rules). target_height > 0 scales the model to
// exactly that height.
AssembledModel assemble(const std::vector<PartCells>& parts, float target_height = 0.0f,
                        float voxel_size = 0.05f, MeshOptions opt = {});
// Hero pre-shading: ordinary cells lighten 0.07 with no cell above, else darken 0.1 with no cell
// below; markers and glowing cells are kept.
std::vector<PartCells> pre_shade(std::vector<PartCells> parts);

// Builds a file model (with merged faces) through the cache keyed "<path>|<target height>|<voxel
// size>". The same key gives the same object; a missing or unreadable file gives nullptr and is
// not cached, an empty model is cached as an empty one. Safe to call from any thread.
ModelPtr build_cached(const std::string& path, float target_height = 0.0f,
                      float voxel_size = 0.1f);
std::string cache_key(const std::string& path, float target_height, float voxel_size);
size_t cache_size();

// A whole model at rest as one solid and one glow surface: each part's vertices shifted by its
// pivot, so the feet row is at height 0 and the model centred across and in depth.
PartMesh merge_parts(const AssembledModel& m);
// merge_parts of the model file of `id` (through the cache); nullopt when the file is missing or
// yields nothing.
std::optional<PartMesh> merged_mesh_data(std::string_view id, float voxel_size = 1.0f / 16.0f);

// Axis-aligned bounds of a mesh's positions (min, max); zero when empty.
std::pair<glm::vec3, glm::vec3> mesh_bounds(const MeshData& m);

}  // namespace vo::models
