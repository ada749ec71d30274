// Terrain meshes cut back into one quad a block: what the chunk mesher writes for a face of its
// own, corner for corner (the same cells, normals and tiles; the shade and uv at each corner
// those of the merged quad's vertex there, or else interpolated over the triangle that covers
// the block; the uv from 0 to 1).
#pragma once
#include <cmath>
#include <cstddef>
#include <map>
#include <numeric>
#include <tuple>
#include <vector>

#include <glm/common.hpp>

#include "core/mesh_data.h"
#include "game/terrain/client/chunk_mesh.h"

namespace vo::terrain::test {

inline MeshData one_quad_a_block(const MeshData& m) {
  // The vertices of one merged quad: those its triangles join.
  std::vector<uint32_t> root(m.positions.size());
  std::iota(root.begin(), root.end(), 0u);
  auto find = [&](uint32_t v) {
    while (root[v] != v) v = root[v] = root[root[v]];
    return v;
  };
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
    for (size_t k = 1; k < 3; ++k) root[find(m.indices[t + k])] = find(m.indices[t]);
  std::map<std::tuple<uint32_t, float, float, float>, uint32_t> at;
  for (uint32_t v = 0; v < m.positions.size(); ++v)
    at[{find(v), m.positions[v].x, m.positions[v].y, m.positions[v].z}] = v;
  MeshData out;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const uint32_t i[3] = {m.indices[t], m.indices[t + 1], m.indices[t + 2]};
    const glm::vec3 n = m.normals[i[0]];
    int f = 0;
    while (f < 6 && glm::vec3(face_normal(f)) != n) ++f;
    if (f == 6) continue;
    const int an = n.x != 0.0f ? 0 : n.y != 0.0f ? 1 : 2, a1 = (an + 1) % 3, a2 = (an + 2) % 3;
    glm::vec2 p[3];
    for (int k = 0; k < 3; ++k) p[k] = {m.positions[i[k]][a1], m.positions[i[k]][a2]};
    const float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
    if (area == 0.0f) continue;
    // The barycentric weights of a point of the plane (affine: also outside the triangle).
    auto weights = [&](glm::vec2 q) {
      const float w1 = ((q.x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (q.y - p[0].y)) / area;
      const float w2 = ((p[1].x - p[0].x) * (q.y - p[0].y) - (q.x - p[0].x) * (p[1].y - p[0].y)) / area;
      return glm::vec3(1.0f - w1 - w2, w1, w2);
    };
    const glm::vec2 lo = glm::floor(glm::min(p[0], glm::min(p[1], p[2])));
    const glm::vec2 hi = glm::ceil(glm::max(p[0], glm::max(p[1], p[2])));
    for (float y = lo.y; y < hi.y; ++y)
      for (float x = lo.x; x < hi.x; ++x) {
        // A point of the block off every line through lattice and half-lattice points.
        const glm::vec3 w = weights({x + 0.5f + 0.0131f, y + 0.5f + 0.0071f});
        if (w.x < 0.0f || w.y < 0.0f || w.z < 0.0f) continue;
        glm::ivec3 cell;
        cell[an] = int(std::lround(m.positions[i[0]][an])) - (n[an] > 0.0f ? 1 : 0);
        cell[a1] = int(x);
        cell[a2] = int(y);
        const glm::vec3 wc = weights({x + 0.5f, y + 0.5f});
        const glm::vec2 uv_mid = wc.x * m.uvs[i[0]] + wc.y * m.uvs[i[1]] + wc.z * m.uvs[i[2]];
        out.add_quad_indices(uint32_t(out.positions.size()), face_order(f).data());
        for (const glm::ivec3& c : face_corners(f)) {
          const glm::vec3 pos = glm::vec3(cell + c);
          const glm::vec3 wk = weights({pos[a1], pos[a2]});
          glm::vec4 col = wk.x * m.colors[i[0]] + wk.y * m.colors[i[1]] + wk.z * m.colors[i[2]];
          glm::vec2 uv = wk.x * m.uvs[i[0]] + wk.y * m.uvs[i[1]] + wk.z * m.uvs[i[2]];
          const auto same = at.find({find(i[0]), pos.x, pos.y, pos.z});
          if (same != at.end()) {
            col = m.colors[same->second];
            uv = m.uvs[same->second];
          }
          out.positions.push_back(pos);
          out.normals.push_back(n);
          out.colors.emplace_back(col.r, m.colors[i[0]].g, col.b, col.a);
          out.uvs.push_back(glm::round(uv - glm::floor(uv_mid)));
        }
      }
  }
  return out;
}

}  // namespace vo::terrain::test
