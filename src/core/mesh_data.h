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
  size_t triangle_count() const { return (indices.empty() ? positions.size() : indices.size()) / 3; }
  bool empty() const { return positions.empty(); }
  void clear() { *this = MeshData(); }
};

}  // namespace vo
