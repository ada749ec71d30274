/*
 * Sets up a small off-screen scene, a stone plinth with a key light and a violet point light, and
 * stands a hero model on it. The constructor builds backdrop, plinth, lights and camera once;
 * show_hero later swaps only the model under hero_root_. Movement comes from PreviewStage::step,
 * fed with the numbers in doll_motion, and a view has to step the stage and request its frames.
 */
#include "game/frontend/client/doll_stage.h"

#include <glm/trigonometric.hpp>

#include "game/models/client/vox_kit.h"

namespace vo::frontend {

namespace {

// The two steps end at 0.2 and 0.34, and the plate, 0.04 thick and centred at 0.36, ends at 0.38.
// The hero's feet go here, so new step sizes need a new value.
constexpr float kPlateTop = 0.38f;
const glm::vec3 kViolet{0.62f, 0.38f, 1.0f};

// The hero sways 0.35 radians either side of 0.3, from -0.05 to 0.65. A head_turn of exactly 0
// makes step leave the head joint in its rigged pose.
PreviewStage::Motion doll_motion() {
  PreviewStage::Motion m;
  m.yaw = 0.3;
  m.sway = 0.35;
  m.follow = 1.2;
  m.bob = 0.015;
  m.drag_rate = 0.013;
  m.arm_swing = 0.07;
  m.arm_bias = 0.1;
  m.arm_roll_wave = 0.0;
  m.head_turn = 0.0;
  return m;
}

}  // namespace

DollStage::DollStage(bool mobile) : PreviewStage("DollStage", doll_motion()) {
  msaa = mobile ? 0 : 4;
  transparent_bg = true;
  shadows = false;
  // The stage renders only when its view asks for a frame.
  update = render::UpdateMode::Disabled;
  auto env = std::make_shared<render::Environment>();
  env->background = render::Background::ClearColor;
  env->clear_color = {0.0f, 0.0f, 0.0f, 0.0f};
  env->ambient_color = {0.55f, 0.6f, 0.8f};
  env->ambient_energy = 0.45f;
  env->tonemap = render::Tonemap::Filmic;
  env->glow_enabled = true;
  env->glow_intensity = 0.5f;
  env->glow_threshold = 0.9f;
  environment = env;

  auto* scene = add<Node3D>("Doll");
  auto* set = scene->add<Node3D>("Plinth");
  using models::vox::box;
  box(set, {1.5f, 0.2f, 1.5f}, {0.0f, 0.1f, 0.0f}, {0.3f, 0.29f, 0.35f, 1.0f}, mats_);
  box(set, {1.1f, 0.14f, 1.1f}, {0.0f, 0.27f, 0.0f}, {0.36f, 0.34f, 0.4f, 1.0f}, mats_);
  auto* plate = models::vox::pivot(set, {0.0f, kPlateTop - 0.02f, 0.0f});
  plate->set_rotation_y(glm::radians(45.0f));
  stage_glow_box(plate, {0.8f, 0.04f, 0.8f}, {0, 0, 0}, kViolet, 1.6f, mats_);
  hero_root_ = scene->add<Node3D>("Holder");
  hero_root_->set_position({0.0f, kPlateTop, 0.0f});

  auto* key = scene->add<render::DirectionalLight3D>("Key");
  key->set_rotation({glm::radians(-35.0f), glm::radians(-25.0f), 0.0f});
  key->color = {1.0f, 0.9f, 0.74f};
  key->energy = 1.1f;
  key->shadow_enabled = false;
  stage_light(scene, {0.0f, 1.8f, 1.2f}, kViolet, 3.0f, 4.0f);

  auto* cam = scene->add<render::Camera3D>("Camera");
  cam->projection = render::Projection::Perspective;
  cam->fov_deg = 30.0f;
  cam->near = 0.1f;
  cam->far = 40.0f;
  cam->set_position({0.0f, 1.45f, -6.6f});
  cam->look_at({0.0f, 1.2f, 0.0f});
  set_camera(cam);
}

void DollStage::show_hero(const std::string& cls, const Value& app) {
  // The appearance's whole text is part of the key, so a change to one field is enough to rebuild
  // the model.
  std::string sig = cls + app.to_text();
  if (sig == last_sig_) return;
  last_sig_ = std::move(sig);
  build_hero(cls, app);
  ++builds_;
}

}  // namespace vo::frontend
