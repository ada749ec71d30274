#include "game/world/client/camera_rig.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "game/world/camera_math.h"

namespace vo::world {

render::MaterialRef make_outline_material(bool lite) {
  auto shader = render::Shader::load(lite ? "shaders/outline_lite" : "shaders/outline");
  if (!shader || !shader->loaded()) return nullptr;
  // The shader stretches the quad over the whole picture and darkens the edges it finds in the
  // depth drawn so far (multiplying the picture by its shade); it runs after the opaque world and
  // the sky, before the transparent pass.
  auto mat = render::make_shader_material(shader);
  mat->reads_depth = true;
  mat->blend = render::Blend::Multiply;
  mat->unshaded = true;
  mat->no_depth_test = true;
  mat->depth_write = false;  // the transparent pass after it still tests against the scene
  mat->fog = false;
  mat->cast_shadow = false;
  mat->receive_shadow = false;
  mat->render_priority = -100;
  return mat;
}

CameraRig::CameraRig(const StartValues& s) {
  cam_yaw = cam_yaw_target = usable(s.cam_yaw, 45.0);
  cam_size = usable(s.cam_size, 15.0, true);
}

void CameraRig::build(Node3D& parent, render::RenderTarget* target, glm::vec3 focus,
                      const services::Services& services) {
  cam_rig = parent.add<Node3D>("CamRig");
  cam_rig->set_rotation_y(glm::radians(float(cam_yaw)));
  cam_pitch = cam_rig->add<Node3D>("Pitch");
  cam_pitch->set_rotation({glm::radians(-46.0f), 0.0f, 0.0f});
  camera = cam_pitch->add<render::Camera3D>("Camera");
  camera->projection = render::Projection::Orthographic;
  camera->set_position({0.0f, 0.0f, 60.0f});
  camera->size = float(cam_size);
  camera->near = 1.0f;
  camera->far = 170.0f;
  camera->make_current(target);
  // The outline pass, on a small quad just in front of the camera (phones take the lighter shader).
  if (auto mat = make_outline_material(services.is_mobile())) {
    outline_quad = camera->add<render::MeshInstance3D>(
        render::Mesh::from_data(render::mesh_quad({2.0f, 2.0f}), mat), nullptr, "Outline");
    outline_quad->set_position({0.0f, 0.0f, -2.0f});
    outline_quad->cast_shadow = false;
    outline_quad->set_visible(services.option("outline").as_bool(true));
  }
  cam_rig->set_position(focus);
}

glm::mat3 CameraRig::cam_basis() const { return cam_rig ? cam_rig->basis() : glm::mat3(1.0f); }

glm::vec3 CameraRig::forward() const { return camera ? camera->forward() : glm::vec3(0.0f, 0.0f, -1.0f); }

glm::vec3 CameraRig::aim_point(glm::vec2 pixel, float plane_y, glm::vec3 fallback,
                               render::RenderTarget* target) const {
  if (!camera || !target) return fallback;
  glm::vec3 o, d;
  camera->pixel_ray(pixel, target->size(), &o, &d);
  if (std::abs(d.y) < 1e-6f) return fallback;
  const float k = (plane_y - o.y) / d.y;
  if (k < 0.0f) return fallback;
  return o + d * k;
}

glm::vec3 CameraRig::aim_point_window(glm::vec2 pixel, glm::ivec2 window, float plane_y, glm::vec3 fallback,
                                      render::RenderTarget* target) const {
  if (target && window.x > 0 && window.y > 0) pixel *= glm::vec2(target->size()) / glm::vec2(window);
  return aim_point(pixel, plane_y, fallback, target);
}

void CameraRig::step(double delta, glm::vec3 follow, render::RenderTarget* target) {
  if (!camera || !cam_rig) return;
  // Yaw, zoom and focus ease toward their targets.
  cam_yaw += (cam_yaw_target - cam_yaw) * ease_factor(10.0, delta);
  cam_rig->set_rotation_y(glm::radians(float(cam_yaw)));
  camera->size += float((cam_size - camera->size) * ease_factor(10.0, delta));
  cam_focus += (follow + glm::vec3(0.0f, 0.8f, 0.0f) - cam_focus) * float(ease_factor(8.0, delta));
  // Pixel snap: the rig stands on whole texels of the low-resolution picture.
  const float texel = target && target->size().y > 0 ? camera->size / float(target->size().y) : 0.0f;
  const glm::mat3 B = glm::mat3(camera->global_transform());
  glm::mat3 Bn(glm::normalize(B[0]), glm::normalize(B[1]), glm::normalize(B[2]));
  cam_rig->set_position(pixel_snap(Bn, cam_focus, texel));
  // Shake.
  shake_amt = std::max(0.0f, shake_amt - float(1.6 * delta));
  camera->h_offset = snap_to_texel(float(shake_rng_.randf_range(-1.0, 1.0)) * shake_amt * 0.35f, texel);
  camera->v_offset = snap_to_texel(float(shake_rng_.randf_range(-1.0, 1.0)) * shake_amt * 0.35f, texel);
}

}  // namespace vo::world
