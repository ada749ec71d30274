/*
 * Dresses an ordinary monster and poses it every frame from the state of its parent Monster.
 * build() runs once, takes the rig from the model file or falls back to boxes, and either way
 * leaves named joints, so animate() can pose both alike. Only the model node is turned to the
 * facing; the nameplate, bars and strike disc hang on the look itself. The hit flash is faded
 * here, so the look also writes to the monster.
 */
#include "game/actors/client/monster_look.h"

#include <algorithm>
#include <cmath>

#include "core/clock.h"  // mono_time: the stunned wobble follows the engine clock
#include "game/actors/client/joint_pose.h"
#include "game/models/client/fx.h"
#include "game/models/client/floating_label.h"
#include "game/data/monster_kinds.h"

namespace vo::actors {

using models::Color;
using models::darken;
using models::rgb;
namespace vox = models::vox;

namespace {

constexpr glm::vec3 kEliteGlow{0.4f, 0.1f, 0.05f};
constexpr glm::vec3 kFrozenGlow = glm::vec3(0.3f, 0.6f, 1.0f) * 0.9f;
constexpr glm::vec4 kNightTint{0.72f, 0.6f, 0.95f, 1.0f};

render::MaterialRef flat_material(glm::vec4 color, int priority) {
  auto m = render::make_unshaded(color, color.a < 1.0f ? render::Blend::Alpha : render::Blend::Opaque);
  m->billboard = true;
  m->no_depth_test = true;
  m->cast_shadow = false;
  m->receive_shadow = false;
  m->render_priority = priority;
  return m;
}

}  // namespace

MonsterLook::MonsterLook(int hero_level, render::MaterialRef tele_mat)
    : Node3D("Look"), hero_level_(hero_level), tele_mat_(std::move(tele_mat)) {}

Monster* MonsterLook::monster() const { return dynamic_cast<Monster*>(parent()); }

void MonsterLook::build() {
  Monster* m = monster();
  if (built_ || !m) return;
  built_ = true;
  const MonsterSetup& s = m->setup;
  model = add<Node3D>("Model");
  model->set_scale(glm::vec3(s.model_scale));
  joints = models::rig(data::monster_kind(m->kind_id).model, model, body_mats);
  // Must be read before the fallback runs, because the box goblin fills the joints too.
  from_file_ = !joints.empty();
  if (!from_file_) build_box_goblin();
  bool bruto = m->kind_id == "bruto";
  if (from_file_) {
    // File models carry their colours in the vertices: the material's albedo multiplies them.
    glm::vec4 tint(1.0f);
    if (bruto) tint = glm::vec4(0.75f, 0.75f, 0.75f, 1.0f);
    // The tints multiply: a bruto at night ends at about (0.54, 0.45, 0.71).
    if (m->night) tint *= kNightTint;
    for (auto& mat : body_mats) mat->albedo = tint;
  } else if (bruto) {
    // Box parts have colours of their own, so each is darkened in place instead of being
    // overwritten by one tint.
    for (auto& mat : body_mats) mat->albedo = darken(mat->albedo, 0.25f);
  }
  if (m->night && !from_file_)
    for (auto& mat : eye_mats) {
      mat->albedo = rgb(1.0f, 0.15f, 0.1f);
      mat->emission = glm::vec3(1.0f, 0.1f, 0.05f) * 2.0f;
    }

  nameplate = models::floating_label(this, "Nameplate", 0.0013f, 24, 7,
                                     monster_nameplate(m->kind_id, m->level, m->elite, m->night));
  nameplate->set_modulate(glm::vec4(monster_nameplate_color(m->level, hero_level_, m->elite), 1.0f));
  nameplate->set_position({0, s.plate_height, 0});

  auto quad = [](glm::vec2 size) { return render::Mesh::from_data(render::mesh_quad(size)); };
  // Both bars skip the depth test and share one position, so the priorities 10 and 11 decide which
  // is drawn over the other.
  bar_back = add<render::MeshInstance3D>(quad({0.84f, 0.12f}), flat_material({0.08f, 0.08f, 0.08f, 0.85f}, 10), "BarBack");
  bar_front = add<render::MeshInstance3D>(quad({0.8f, 0.08f}), flat_material({0.85f, 0.12f, 0.1f, 1.0f}, 11), "BarFront");
  for (auto* b : {bar_back, bar_front}) {
    b->cast_shadow = false;
    b->set_position({0, s.bar_height, 0});
    b->hide();
  }

  if (!tele_mat_) tele_mat_ = fx::telegraph_mat();
  // The radius is 1 so that animate() can use the strike radius directly as the scale in x and z.
  tele = add<render::MeshInstance3D>(render::Mesh::from_data(render::mesh_cylinder(1.0f, 0.05f, 24)), tele_mat_, "Tele");
  tele->cast_shadow = false;
  tele->hide();
}

void MonsterLook::build_box_goblin() {
  const Color skin = rgb(0.45f, 0.65f, 0.3f), tunic = rgb(0.45f, 0.3f, 0.18f);
  const BoxFigure fig(model, 0.12f, 0.5f, 0.32f, 0.45f, 0.5f);
  Node3D *torso = fig.torso, *head = fig.head, *arm_r = fig.arm_r;
  // The hip pivot is 0.5 up and the leg is 0.5 long, centred 0.25 below it, so the feet reach
  // height 0 and the leg swings from its top.
  for (Node3D* leg : {fig.leg_l, fig.leg_r}) vox::box(leg, {0.18f, 0.5f, 0.2f}, {0, -0.25f, 0}, darken(skin, 0.2f), body_mats);
  vox::box(torso, {0.48f, 0.5f, 0.3f}, {0, 0.25f, 0}, tunic, body_mats);
  vox::box(torso, {0.5f, 0.07f, 0.32f}, {0, 0.05f, 0}, rgb(0.25f, 0.17f, 0.1f), body_mats);
  vox::box(head, {0.5f, 0.42f, 0.44f}, {0, 0.21f, 0}, skin, body_mats);
  for (float s : {-1.0f, 1.0f}) {
    vox::box(head, {0.2f, 0.1f, 0.06f}, {s * 0.33f, 0.26f, 0}, skin, body_mats);
    vox::box(head, {0.08f, 0.06f, 0.02f}, {s * 0.11f, 0.25f, -0.225f}, rgb(1.0f, 0.85f, 0.2f), eye_mats);
  }
  vox::box(head, {0.1f, 0.1f, 0.1f}, {0, 0.16f, -0.25f}, darken(skin, 0.15f), body_mats);
  vox::box(head, {0.54f, 0.1f, 0.48f}, {0, 0.44f, 0}, rgb(0.35f, 0.22f, 0.12f), body_mats);
  for (Node3D* arm : {fig.arm_l, fig.arm_r}) vox::box(arm, {0.15f, 0.45f, 0.16f}, {0, -0.2f, 0}, skin, body_mats);
  vox::box(arm_r, {0.05f, 0.4f, 0.05f}, {0, -0.6f, 0}, rgb(0.65f, 0.66f, 0.7f), body_mats);
  vox::box(arm_r, {0.12f, 0.06f, 0.06f}, {0, -0.42f, 0}, rgb(0.3f, 0.2f, 0.1f), body_mats);
  joints = fig.joints();
}

void MonsterLook::process(double dt) {
  Monster* m = monster();
  if (!m) return;
  if (!built_) build();
  animate(*m, dt);
}

void MonsterLook::animate(Monster& m, double dt) {
  // Easing shares, capped at 1: a 0.05 s frame turns the yaw 0.6 of the way, and a frame longer
  // than 1/12 s lands on the target instead of passing it.
  float w12 = std::min(1.0f, float(12.0 * dt)), w10 = std::min(1.0f, float(10.0 * dt));
  float w20 = std::min(1.0f, float(20.0 * dt));
  glm::vec3 f = m.facing();
  // Yaw 0 looks along -z, so a facing of (1, 0, 0) gives -pi/2. A zero facing has no direction and
  // keeps the last yaw.
  if (f.x != 0.0f || f.z != 0.0f) yaw_ = approach_angle(yaw_, std::atan2(-f.x, -f.z), w12);
  float roll = m.brain.status.stunned() ? float(std::sin(mono_time() * 1000.0 * 0.02) * 0.12) : 0.0f;
  model->set_rotation({0, yaw_, roll});

  // Pace and stride both follow move_amt: at 0.25 the phase runs at 3 rad/s and the swing peaks at
  // 0.35 rad, and from 0.5 up it peaks at 0.7. At 0 the swing is 0, so the legs stand straight.
  walk_t_ += dt * 12.0 * m.move_amt;
  float swing = float(std::sin(walk_t_) * 0.7 * std::clamp(2.0 * m.move_amt, 0.0, 1.0));
  set_pitch(joints, "leg_l", swing);
  set_pitch(joints, "leg_r", -swing);
  set_pitch(joints, "arm_l", -0.6f * swing);
  if (m.brain.state == MonsterState::windup) ease_pitch(joints, "arm_r", 2.7f, w10);
  else if (m.brain.state == MonsterState::recover) ease_pitch(joints, "arm_r", 0.6f, w20);
  else ease_pitch(joints, "arm_r", 0.6f * swing, w10);

  // A flash of 1 fades out in 1/6 s.
  m.flash = std::max(0.0, m.flash - 6.0 * dt);
  glm::vec3 glow = m.brain.status.frozen() ? kFrozenGlow : glm::vec3(float(m.flash));
  // The elite glow is a floor for each channel: a flash of 0.3 gives (0.4, 0.3, 0.3). Frozen
  // replaces both.
  if (m.elite && !m.brain.status.frozen()) glow = glm::max(glow, kEliteGlow);
  for (auto& mat : body_mats) mat->emission = glow;

  bar_back->set_visible(m.bar_shown);
  bar_front->set_visible(m.bar_shown);
  // The floor of 0.001 keeps the bar's scale above zero when hp is 0, and a max_hp of 0 is not
  // divided by.
  float frac = m.max_hp() > 0 ? float(std::max(0.001, m.hp() / m.max_hp())) : 0.001f;
  bar_front->set_scale({frac, 1, 1});

  tele->set_visible(m.brain.tele_shown);
  if (m.brain.tele_shown) {
    float r = float(m.brain.tele_radius);
    tele->set_position(m.brain.atk_dir * float(kStrikeAhead) + glm::vec3(0, 0.04f, 0));
    tele->set_scale({r, 1, r});
  }
}

}  // namespace vo::actors
