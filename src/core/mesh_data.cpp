/*
 * Joins meshes and expands indexed ones into plain triangle lists. Appending settles the index
 * list while the old vertex count still applies, then adds the positions and pads the attributes
 * to match them.
 */
#include "core/mesh_data.h"

namespace vo {
namespace {

// Makes `v` hold one entry per vertex for `n` vertices when `want`, padding with `fill`.
template <class T>
void fit(std::vector<T>& v, size_t n, bool want, T fill) {
  if (want && v.size() < n) v.resize(n, fill);
}

}  // namespace

void MeshData::append(const MeshData& o, glm::vec3 shift) {
  if (o.positions.empty()) return;
  const size_t base = positions.size();
  const size_t total = base + o.positions.size();
  // A plain list is numbered before indexed triangles join it: three plain vertices followed by
  // indices 0, 2, 1 become 0, 1, 2, 3, 5, 4.
  if (base > 0 && indices.empty() != o.indices.empty() && indices.empty()) {
    indices.reserve(base + o.element_count());
    for (size_t k = 0; k < base; ++k) indices.push_back(uint32_t(k));
  }
  const bool indexed = !indices.empty() || !o.indices.empty();
  if (indexed) {
    indices.reserve(indices.size() + o.element_count());
    for (size_t k = 0; k < o.element_count(); ++k) indices.push_back(uint32_t(base) + o.vertex_of(k));
  }
  positions.reserve(total);
  for (const glm::vec3& p : o.positions) positions.push_back(p + shift);
  auto join = [&](auto& dst, const auto& src, auto fill) {
    // Padding up to base first makes the entries of src line up with the vertices just added; the
    // second call covers an attribute that o lacks.
    fit(dst, base, !src.empty(), fill);
    dst.insert(dst.end(), src.begin(), src.end());
    fit(dst, total, !dst.empty(), fill);
  };
  join(normals, o.normals, glm::vec3(0.0f, 1.0f, 0.0f));
  join(colors, o.colors, glm::vec4(1.0f));
  join(uvs, o.uvs, glm::vec2(0.0f));
  join(custom, o.custom, glm::vec4(0.0f));
}

MeshData unindexed(const MeshData& m) {
  if (m.indices.empty()) return m;
  MeshData out;
  const size_t n = m.indices.size();
  auto take = [&](auto& dst, const auto& src) {
    if (src.empty()) return;
    dst.reserve(n);
    // An index past the end of src yields a value-initialised element, so out keeps one entry per
    // index.
    for (uint32_t i : m.indices) dst.push_back(i < src.size() ? src[i] : typename std::decay_t<decltype(src)>::value_type{});
  };
  take(out.positions, m.positions);
  take(out.normals, m.normals);
  take(out.colors, m.colors);
  take(out.uvs, m.uvs);
  take(out.custom, m.custom);
  return out;
}

}  // namespace vo
