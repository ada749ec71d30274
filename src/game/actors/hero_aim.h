// The hero's input rules that need no window: the camera-relative ground direction of a 2D input
// vector, the automatic target choice of the touch layout, the aim direction and the placed-skill
// point of each input mode, and the nearest living foe.
#pragma once
#include <optional>
#include <span>

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace vo::actors {

// A monster as the hero's aim sees it.
struct Foe {
  glm::vec3 pos{0.0f};
  float hit_radius = 0.5f;
  bool alive = true;
};

// How the aim is chosen: the touch layout picks targets itself, the demo faces its target, the
// desktop follows the mouse.
enum class AimMode { Desktop, Touch, Demo };

// A 2D input vector (x to the right, y downward on the screen) as a direction on the ground
// relative to the camera's yaw basis; longer than 1 is cut to 1, shorter keeps its length.
glm::vec3 cam_dir(const glm::mat3& cam_basis, glm::vec2 input);

// The best living foe for the touch layout, or -1: skipped beyond max_d plus its hit radius;
// score = -d + 4 * (facing . offset / max(d, 0.01)); the first wins a tie.
int auto_target(glm::vec3 from, glm::vec3 facing, std::span<const Foe> foes, float max_d);
// The score auto_target gives one foe.
float target_score(glm::vec3 from, glm::vec3 facing, const Foe& foe);

// The living foe with the smallest 3D distance below max_d, or -1 (the first on equal distances).
int nearest_foe(glm::vec3 from, std::span<const Foe> foes, float max_d);

// The horizontal direction from `from` to `to`, normalised when longer than 0.1, else `fallback`.
glm::vec3 flat_dir_or(glm::vec3 from, glm::vec3 to, glm::vec3 fallback);

// What the aim reads: the hero's feet and facing, the foes, and on the desktop the mouse's point
// on the plane 0.5 above the hero's feet.
struct AimView {
  AimMode mode = AimMode::Desktop;
  glm::vec3 pos{0.0f};
  glm::vec3 facing{0, 0, -1};
  std::span<const Foe> foes;
  glm::vec3 mouse_point{0.0f};
};

// Horizontal unit direction for a shot or skill.
glm::vec3 aim_dir(const AimView& v);
// Ground point for a placed skill, at most max_d away on the desktop and in the touch layout.
glm::vec3 aim_target(const AimView& v, float max_d);

}  // namespace vo::actors
