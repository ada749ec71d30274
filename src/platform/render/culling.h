// Culling geometry of the renderer's front end, free of OpenGL: the planes of a view volume,
// boxes carried by transforms, convex hexahedra and where two of them meet, and the region of
// the sun's map where shadows are seen.
#pragma once
#include <vector>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vector_relational.hpp>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render/resources.h"

namespace vo::render {

// The six planes of a view-projection (normals pointing inward, normalised).
struct Frustum {
  glm::vec4 planes[6];
  explicit Frustum(const glm::mat4& vp);
  bool sphere(glm::vec3 c, float r) const;
  enum Side { Outside, Partly, Inside };
  // Inline: culling tests boxes instance by instance.
  Side box(const Aabb& b) const {
    Side side = Inside;
    for (auto& p : planes) {
      const glm::vec3 n(p);
      const glm::vec3 far_corner = glm::mix(b.lo, b.hi, glm::vec3(glm::greaterThan(n, glm::vec3(0))));
      const glm::vec3 near_corner = glm::mix(b.hi, b.lo, glm::vec3(glm::greaterThan(n, glm::vec3(0))));
      if (glm::dot(n, far_corner) + p.w < 0) return Outside;
      if (glm::dot(n, near_corner) + p.w < 0) side = Partly;
    }
    return side;
  }
};

// Where shadows are seen, in the light's space (x, y across the light, z toward the sun): the
// boxes of the visible parts of the receivers. A caster matters when its light-space box covers
// one of them across the light and reaches toward the sun at least as far as that box's far end
// (the caster then lies on the way from a visible receiver to the sun).
struct ShadowReach {
  std::vector<Aabb> receivers;
  glm::vec2 lo{0}, hi{0};  // the map's square
  Frustum::Side box(const Aabb& b) const;
};

// The bounds of a box carried by an affine transform (the same as transforming its corners).
// Inline: culling carries boxes instance by instance.
inline Aabb box_through(const glm::mat4& m, const Aabb& b) {
  const glm::vec3 c = glm::vec3(m * glm::vec4(b.center(), 1.0f));
  const glm::vec3 h = b.extent();
  const glm::vec3 e =
      glm::abs(glm::vec3(m[0])) * h.x + glm::abs(glm::vec3(m[1])) * h.y + glm::abs(glm::vec3(m[2])) * h.z;
  Aabb r;
  r.lo = c - e;
  r.hi = c + e;
  r.valid = true;
  return r;
}

// A box grown for geometry whose custom vertex code moves vertices a little (swaying blades).
Aabb with_vertex_margin(Aabb b);

// A convex hexahedron by its corners, indexed by bits as an Aabb's (x: 1, y: 2, z: 4), with its
// face planes pointing inward.
struct Hexa {
  glm::vec3 c[8];
  glm::vec4 planes[6];
  explicit Hexa(const glm::vec3 (&corners)[8]);
  // Padded so that flat boxes (a quad) still have a volume.
  static Hexa of(const Aabb& b);
  bool inside(glm::vec3 p, float eps) const;
};

// Appends the corner points of the intersection of two convex hexahedra (none when they do not
// meet): the corners of each inside the other and where the edges of each cross the faces of
// the other.
void intersection_points(const Hexa& a, const Hexa& b, std::vector<glm::vec3>& out);
// The same points as intersection_points(a, Hexa::of(box)), found at once when the padded box
// lies wholly inside `a` (its eight corners) or wholly beyond one face of it (none).
void box_intersection_points(const Hexa& a, const Aabb& box, std::vector<glm::vec3>& out);

}  // namespace vo::render
