/*
 * Clamps an easing step to 0..1 and rounds a point to the texel grid along the basis's first two
 * axes, leaving the third unrounded.
 */
#include "game/world/camera_math.h"

#include <algorithm>
#include <cmath>

#include <glm/matrix.hpp>

namespace vo::world {

double ease_factor(double rate, double delta) { return std::clamp(rate * delta, 0.0, 1.0); }

float snap_to_texel(float v, float texel) {
  // Written negated so that a NaN texel also returns v unchanged.
  if (!(texel > 0.0f)) return v;
  return std::round(v / texel) * texel;
}

glm::vec3 pixel_snap(const glm::mat3& basis, const glm::vec3& focus, float texel) {
  if (!(texel > 0.0f)) return focus;
  glm::vec3 local = glm::transpose(basis) * focus;  // the basis is orthonormal
  local.x = snap_to_texel(local.x, texel);
  local.y = snap_to_texel(local.y, texel);
  return basis * local;
}

}  // namespace vo::world
