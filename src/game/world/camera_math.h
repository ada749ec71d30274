// Camera rig arithmetic of the world hub: the eased follow factor and the snap of the rig to
// whole pixels of the low-resolution picture. Graphics-free.
#pragma once
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

namespace vo::world {

// The share of the remaining distance covered this frame: min(1, rate x delta).
double ease_factor(double rate, double delta);

// Expresses `focus` in the camera axes B (columns: right, up, back), rounds the screen x and y to
// whole multiples of `texel` (world units per pixel), keeps the depth, and returns the point
// back in world space. A texel of 0 or below returns the focus unchanged.
glm::vec3 pixel_snap(const glm::mat3& basis, const glm::vec3& focus, float texel);

// Rounds a view offset to whole texels.
float snap_to_texel(float v, float texel);

}  // namespace vo::world
