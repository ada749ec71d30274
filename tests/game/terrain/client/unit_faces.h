// Terrain meshes cut back into one quad a block: what the chunk mesher writes for a face of its
// own, corner for corner (the same cells, normals, tiles and shades; each uv from 0 to 1).
#pragma once
#include <cstddef>

#include "core/mesh_data.h"

namespace vo::terrain::test {

inline MeshData one_quad_a_block(const MeshData& m) {
  MeshData out;
  for (size_t q = 0; q + 3 < m.positions.size() && q / 4 * 6 + 5 < m.indices.size(); q += 4) {
    int order[6];
    for (int k = 0; k < 6; ++k) order[k] = int(m.indices[q / 4 * 6 + size_t(k)]) - int(q);
    glm::vec2 size(0.0f);
    for (size_t k = 0; k < 4; ++k) size = glm::max(size, m.uvs[q + k]);
    // The position is affine in the uv: from the corner at uv 0 along the two uv directions.
    glm::vec3 origin(0.0f), du(0.0f), dv(0.0f);
    for (size_t k = 0; k < 4; ++k) {
      const glm::vec2 uv = m.uvs[q + k];
      if (uv == glm::vec2(0.0f)) origin = m.positions[q + k];
    }
    for (size_t k = 0; k < 4; ++k) {
      const glm::vec2 uv = m.uvs[q + k];
      if (uv.x > 0.0f && uv.y == 0.0f) du = (m.positions[q + k] - origin) / uv.x;
      if (uv.x == 0.0f && uv.y > 0.0f) dv = (m.positions[q + k] - origin) / uv.y;
    }
    for (int j = 0; j < int(size.y); ++j)
      for (int i = 0; i < int(size.x); ++i) {
        out.add_quad_indices(uint32_t(out.positions.size()), order);
        for (size_t k = 0; k < 4; ++k) {
          const glm::vec2 unit(m.uvs[q + k].x > 0.0f ? 1.0f : 0.0f, m.uvs[q + k].y > 0.0f ? 1.0f : 0.0f);
          out.positions.push_back(origin + (float(i) + unit.x) * du + (float(j) + unit.y) * dv);
          out.normals.push_back(m.normals[q + k]);
          out.colors.push_back(m.colors[q + k]);
          out.uvs.push_back(unit);
        }
      }
  }
  return out;
}

}  // namespace vo::terrain::test
