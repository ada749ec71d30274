// Graphics-free mesh arrays: what the meshers produce (on any thread) and the renderer uploads.
#pragma once
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace vo {

struct MeshData {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;   // empty or one per position
  std::vector<glm::vec4> colors;    // empty or one per position (rgba, 0..1, may exceed 1 for glow)
  std::vector<glm::vec2> uvs;       // empty or one per position
  std::vector<glm::vec4> custom;    // empty or one per position (shader-defined)
  std::vector<uint32_t> indices;    // empty: positions are a plain triangle list

  size_t vertex_count() const { return positions.size(); }
  // Elements drawn: indices, or vertices of a plain list.
  size_t element_count() const { return indices.empty() ? positions.size() : indices.size(); }
  size_t triangle_count() const { return element_count() / 3; }
  // The vertex that element k draws.
  uint32_t vertex_of(size_t k) const { return indices.empty() ? uint32_t(k) : indices[k]; }
  bool empty() const { return positions.empty(); }
  void clear() { *this = MeshData(); }

  // The two triangles of a quad whose four corners are the vertices first .. first + 3, as the
  // corner numbers `order` (six of 0..3) give them. The voxel meshers write each face this way:
  // four vertices shaded once, the same triangles as six vertices would draw.
  void add_quad_indices(uint32_t first, const int* order) {
    for (int k = 0; k < 6; ++k) indices.push_back(first + uint32_t(order[k]));
  }
  // Appends `o` after this mesh: its vertices moved by `shift` and its triangles after these, in
  // their order. An attribute only one side has is filled with what the renderer assumes for a
  // missing one (normal up, white, zero), and a plain list meeting an indexed one is numbered.
  void append(const MeshData& o, glm::vec3 shift = glm::vec3(0.0f));
};

// The same triangles, in the same order, as a plain triangle list (each element its own vertex).
MeshData unindexed(const MeshData& m);

}  // namespace vo
