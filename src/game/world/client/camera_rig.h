// The camera rig: a yaw node at the camera focus, a pitch node tilted down by 46 degrees and the
// orthographic camera 60 units back, with the outline quad in front of it. Each frame the yaw and
// the view height ease toward their targets, the focus follows the hero, the rig stands on whole
// texels of the low-resolution picture and the shake jitters the view.
#pragma once
#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "core/rng.h"
#include "game/services/services.h"
#include "game/world/start_values.h"
#include "platform/render/nodes.h"

namespace vo::world {

// The outline pass's material (the lighter shader for the lighter renderers); nothing when the
// shader file is missing.
render::MaterialRef make_outline_material(bool lite);

class CameraRig {
 public:
  explicit CameraRig(const StartValues& start);

  // Adds the rig under `parent` at `focus`, makes the camera current on `target`, and adds the
  // outline quad when its shader exists (shown by the "outline" option).
  void build(Node3D& parent, render::RenderTarget* target, glm::vec3 focus, const services::Services& services);
  // One frame: yaw, zoom, focus toward `follow` + (0, 0.8, 0), pixel snap on `target`, shake.
  void step(double delta, glm::vec3 follow, render::RenderTarget* target);
  // The hotkey turns: the yaw target moves by 45 degrees a step (negative: to the left).
  void turn(int steps) { cam_yaw_target += 45.0 * steps; }
  // Puts the focus straight on `pos` + (0, 0.8, 0), without gliding.
  void jump_to(glm::vec3 pos) { cam_focus = pos + glm::vec3(0.0f, 0.8f, 0.0f); }
  // The yaw rig's orientation (yaw only).
  glm::mat3 cam_basis() const;
  // The point on the plane y = `plane_y` under a pixel of `target`; `fallback` when the ray misses.
  glm::vec3 aim_point(glm::vec2 pixel, float plane_y, glm::vec3 fallback, render::RenderTarget* target) const;
  // The same for a pixel of the window (`window` pixels across), scaled to `target`'s picture.
  glm::vec3 aim_point_window(glm::vec2 pixel, glm::ivec2 window, float plane_y, glm::vec3 fallback,
                             render::RenderTarget* target) const;
  // The camera's forward direction (its negative local z axis).
  glm::vec3 forward() const;

  // Children of the hub: they live as long as it.
  Node3D* cam_rig = nullptr;
  Node3D* cam_pitch = nullptr;
  render::Camera3D* camera = nullptr;
  render::MeshInstance3D* outline_quad = nullptr;  // only when the outline shader exists

  glm::vec3 cam_focus{0.0f};
  float shake_amt = 0.0f;
  double cam_yaw = 45.0, cam_yaw_target = 45.0;  // degrees
  double cam_size = 15.0;                         // target view height in world units

 private:
  Pcg32 shake_rng_{0x5eedULL};
};

}  // namespace vo::world
