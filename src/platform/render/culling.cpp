#include "platform/render/culling.h"

#include <algorithm>
#include <iterator>

#include <glm/geometric.hpp>

namespace vo::render {

Frustum::Frustum(const glm::mat4& vp) {
  const glm::mat4 m = glm::transpose(vp);
  planes[0] = m[3] + m[0];
  planes[1] = m[3] - m[0];
  planes[2] = m[3] + m[1];
  planes[3] = m[3] - m[1];
  planes[4] = m[3] + m[2];
  planes[5] = m[3] - m[2];
  for (auto& p : planes) p /= std::max(1e-12f, glm::length(glm::vec3(p)));
}

bool Frustum::sphere(glm::vec3 c, float r) const {
  for (auto& p : planes)
    if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
  return true;
}

Frustum::Side ShadowReach::box(const Aabb& b) const {
  if (b.hi.x < lo.x || b.lo.x > hi.x || b.hi.y < lo.y || b.lo.y > hi.y) return Frustum::Outside;
  for (const Aabb& r : receivers)
    if (b.hi.x >= r.lo.x && b.lo.x <= r.hi.x && b.hi.y >= r.lo.y && b.lo.y <= r.hi.y && b.hi.z >= r.lo.z)
      return Frustum::Partly;
  return Frustum::Outside;
}

Aabb with_vertex_margin(Aabb b) {
  const glm::vec3 e = b.extent();
  const float margin = 0.5f + 0.5f * std::max({e.x, e.y, e.z});
  b.lo -= margin;
  b.hi += margin;
  return b;
}

Hexa::Hexa(const glm::vec3 (&corners)[8]) {
  glm::vec3 mid(0);
  for (int i = 0; i < 8; ++i) {
    c[i] = corners[i];
    mid += corners[i] / 8.0f;
  }
  int k = 0;
  for (int axis = 0; axis < 3; ++axis) {
    const int bit = 1 << axis, b1 = 1 << ((axis + 1) % 3), b2 = 1 << ((axis + 2) % 3);
    for (int side = 0; side < 2; ++side) {
      const int base = side ? bit : 0;
      const glm::vec3 p0 = c[base];
      glm::vec3 n = glm::cross(c[base | b1] - p0, c[base | b2] - p0);
      const float len = glm::length(n);
      n = len > 1e-12f ? n / len : glm::vec3(0);
      if (glm::dot(n, mid - p0) < 0) n = -n;
      planes[k++] = glm::vec4(n, -glm::dot(n, p0));
    }
  }
}

Hexa Hexa::of(const Aabb& b) {
  const glm::vec3 lo = b.lo - 0.01f, hi = b.hi + 0.01f;
  glm::vec3 k[8];
  for (int i = 0; i < 8; ++i) k[i] = {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
  return Hexa(k);
}

bool Hexa::inside(glm::vec3 p, float eps) const {
  for (auto& pl : planes)
    if (glm::dot(glm::vec3(pl), p) + pl.w < -eps) return false;
  return true;
}

namespace {
constexpr float kEps = 0.01f;  // how far outside a hexahedron a point still counts as inside
}  // namespace

void intersection_points(const Hexa& a, const Hexa& b, std::vector<glm::vec3>& out) {
  const Hexa* pair[2][2] = {{&a, &b}, {&b, &a}};
  for (auto& ab : pair) {
    const Hexa& x = *ab[0];
    const Hexa& y = *ab[1];
    for (const glm::vec3& p : x.c)
      if (y.inside(p, kEps)) out.push_back(p);
    for (int i = 0; i < 8; ++i)
      for (int bit = 1; bit <= 4; bit <<= 1) {
        if (i & bit) continue;
        const glm::vec3 p = x.c[i], q = x.c[i | bit];
        for (const glm::vec4& pl : y.planes) {
          const float d0 = glm::dot(glm::vec3(pl), p) + pl.w, d1 = glm::dot(glm::vec3(pl), q) + pl.w;
          if ((d0 < 0) == (d1 < 0)) continue;
          const glm::vec3 hit = p + (q - p) * (d0 / (d0 - d1));
          if (y.inside(hit, kEps)) out.push_back(hit);
        }
      }
  }
}

void box_intersection_points(const Hexa& a, const Aabb& box, std::vector<glm::vec3>& out) {
  const Hexa b = Hexa::of(box);
  // A point inside the box within kEps is at most kEps * sqrt(3) from it: with every corner of the
  // box 2 kEps inside each face of `a`, no point of a's faces is inside the box and no edge of the
  // box crosses a face (the general search finds the corners alone); with every corner 2 kEps
  // beyond one face, nothing is inside both.
  bool inside = true;
  for (const glm::vec4& pl : a.planes) {
    const glm::vec3 n(pl);
    float lo = 1e30f, hi = -1e30f;
    for (const glm::vec3& p : b.c) {
      const float d = glm::dot(n, p) + pl.w;
      lo = std::min(lo, d);
      hi = std::max(hi, d);
    }
    if (hi < -2.0f * kEps) return;
    if (lo < 2.0f * kEps) inside = false;
  }
  if (inside) {
    out.insert(out.end(), std::begin(b.c), std::end(b.c));
    return;
  }
  intersection_points(a, b, out);
}

}  // namespace vo::render
