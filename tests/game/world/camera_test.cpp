/*
 * Checks the camera's easing factor, which is rate times frame time capped at 1, and the snapping
 * of a point to whole texels along the view's axes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "game/world/camera_math.h"

namespace vo::world {
namespace {

TEST(CameraMath, EaseFactorReachesOneBelowTheRate) {
  EXPECT_DOUBLE_EQ(ease_factor(10.0, 1.0 / 60.0), 10.0 / 60.0);
  EXPECT_DOUBLE_EQ(ease_factor(10.0, 0.1), 1.0);   // below 10 frames per second: jump
  EXPECT_DOUBLE_EQ(ease_factor(8.0, 0.2), 1.0);
  EXPECT_DOUBLE_EQ(ease_factor(8.0, 0.1), 0.8);
}

TEST(CameraMath, PixelSnapRoundsScreenAxesAndKeepsDepth) {
  // Yaw 45, pitch -46: the rig's view basis.
  glm::mat4 m = glm::rotate(glm::mat4(1.0f), glm::radians(45.0f), glm::vec3(0, 1, 0));
  m = glm::rotate(m, glm::radians(-46.0f), glm::vec3(1, 0, 0));
  const glm::mat3 B(m);
  const float texel = 15.0f / 180.0f;
  for (glm::vec3 f : {glm::vec3(0.31f, 1.7f, -2.2f), glm::vec3(100.123f, 3.0f, 57.9f), glm::vec3(-5.5f, 0.0f, 0.01f)}) {
    glm::vec3 s = pixel_snap(B, f, texel);
    // B is a pure rotation, so its transpose is its inverse and takes world points to view axes.
    glm::vec3 l = glm::transpose(B) * s, l0 = glm::transpose(B) * f;
    // remainder measures from the nearest multiple, so a value just below one also gives nearly 0.
    EXPECT_NEAR(std::remainder(l.x, texel), 0.0f, 1e-3f);
    EXPECT_NEAR(std::remainder(l.y, texel), 0.0f, 1e-3f);
    EXPECT_NEAR(l.z, l0.z, 1e-4f);
    EXPECT_LE(std::abs(l.x - l0.x), texel / 2 + 1e-4f);
    EXPECT_LE(std::abs(l.y - l0.y), texel / 2 + 1e-4f);
  }
  // A texel size of 0 turns snapping off.
  EXPECT_EQ(pixel_snap(B, {1.234f, 2, 3}, 0.0f), glm::vec3(1.234f, 2, 3));
  // 0.26 is 2.6 texels, which rounds to 3.
  EXPECT_FLOAT_EQ(snap_to_texel(0.26f, 0.1f), 0.3f);
}

}  // namespace
}  // namespace vo::world
