/*
 * Draws a Boss from its public fields: on each frame process() finds the parent boss, builds the
 * model once, poses the joints and lays out the telegraph meshes. The model comes from the first
 * source that yields joints: a titan's file, the kind's file, then plain boxes. Materials go into
 * body_mats, whose emission is rewritten every frame, or into eye_mats, which keeps its own. Data
 * runs from the boss to the look, with two exceptions: the look sets the boss's colors for a box
 * figure and counts its flash down.
 */
#include "game/actors/client/boss_look.h"

#include <algorithm>
#include <cmath>

#include "game/actors/client/joint_pose.h"
#include "game/models/client/fx.h"

namespace vo::actors {

using models::Color;
using models::darken;
using models::rgb;
namespace vox = models::vox;

namespace {

constexpr glm::vec3 kHeraldTint{0.32f, 0.18f, 0.5f};
constexpr glm::vec3 kHeraldGlow = glm::vec3(0.5f, 0.2f, 1.0f) * 0.45f;

// File models carry their colours in the vertices; the albedo multiplies them, so mixing every
// colour a share toward a tint is a multiplier between white and the tint.
glm::vec4 mix_toward(glm::vec3 tint, float share) { return {glm::mix(glm::vec3(1.0f), tint, share), 1.0f}; }

}  // namespace

BossLook::BossLook(render::MaterialRef tele_mat) : Node3D("Look"), tele_mat_(std::move(tele_mat)) {}

// Null without a parent or under a parent that is not a Boss. build() and process() then do
// nothing and built_ stays false, so the model is still made on a later frame once a boss is
// there.
Boss* BossLook::boss() const { return dynamic_cast<Boss*>(parent()); }

void BossLook::build() {
  Boss* b = boss();
  if (built_ || !b) return;
  built_ = true;
  model = add<Node3D>("Model");
  // Each try sets a scale before it asks for joints, and a later try overwrites it. A titan whose
  // file yields no joints goes through the tries below and ends up without its own scale, tint or
  // glow.
  const TitanDef* td = titan_def(b->kind());
  if (td) {
    model->set_scale(glm::vec3(td->scale));
    joints = models::rig(td->model, model, body_mats);
    from_file_ = !joints.empty();
    if (from_file_) {
      for (auto& m : body_mats) m->albedo = mix_toward(td->tint, 0.35f);
      base_glow = td->glow * 0.25f;
    }
  }
  if (!from_file_) {
    const bool herald = b->kind() == "arauto", golem = b->kind() == "golem";
    model->set_scale(glm::vec3(herald ? 2.7f : golem ? 2.1f : 1.4f));
    joints = models::rig(herald ? std::string_view("golem") : b->kind(), model, body_mats);
    from_file_ = !joints.empty();
    if (from_file_ && herald) {
      // At a share of 0.7 the tint (0.32, 0.18, 0.5) becomes the multiplier (0.524, 0.426, 0.65),
      // dark enough to recolour the golem and light enough to keep its shading.
      for (auto& m : body_mats) m->albedo = mix_toward(kHeraldTint, 0.7f);
      base_glow = kHeraldGlow;
    }
  }
  if (!from_file_) {
    if (b->kind() == "golem") {
      model->set_scale(glm::vec3(2.1f));
      build_box_golem();
      b->colors = {{0.46f, 0.48f, 0.5f}, {0.3f, 0.5f, 0.22f}, {0.35f, 0.36f, 0.38f}};
    } else {
      model->set_scale(glm::vec3(1.65f));
      build_box_king();
      b->colors = {{0.38f, 0.58f, 0.26f}, {0.5f, 0.15f, 0.15f}, {0.9f, 0.7f, 0.25f}};
    }
  }
  if (!tele_mat_) tele_mat_ = fx::telegraph_mat();
}

void BossLook::build_box_golem() {
  const Color stone = rgb(0.46f, 0.48f, 0.5f), moss = rgb(0.3f, 0.5f, 0.22f);
  const BoxFigure fig(model, 0.2f, 0.55f, 0.62f, 0.62f);
  Node3D* torso = fig.torso;
  for (Node3D* leg : {fig.leg_l, fig.leg_r}) vox::box(leg, {0.34f, 0.55f, 0.36f}, {0, -0.27f, 0}, darken(stone, 0.1f), body_mats);
  vox::box(torso, {0.95f, 0.75f, 0.6f}, {0, 0.38f, 0}, stone, body_mats);
  vox::box(torso, {0.97f, 0.18f, 0.62f}, {0, 0.72f, 0}, moss, body_mats);
  vox::box(torso, {0.4f, 0.3f, 0.04f}, {0, 0.4f, -0.31f}, rgb(0.3f, 0.85f, 0.6f), body_mats);
  vox::box(torso, {0.4f, 0.32f, 0.38f}, {0, 0.9f, -0.05f}, darken(stone, 0.05f), body_mats);
  for (float s : {-1.0f, 1.0f}) {
    vox::box(torso, {0.08f, 0.05f, 0.02f}, {s * 0.09f, 0.92f, -0.25f}, rgb(0.4f, 1.0f, 0.7f), eye_mats);
    // animate() overwrites the emission of everything in body_mats, so this glow lasts because the
    // eyes are in a list of their own.
    eye_mats.back()->emission = glm::vec3(0.3f, 1.0f, 0.6f) * 2.0f;
  }
  for (Node3D* arm : {fig.arm_l, fig.arm_r}) {
    vox::box(arm, {0.32f, 0.7f, 0.34f}, {0, -0.32f, 0}, stone, body_mats);
    vox::box(arm, {0.4f, 0.3f, 0.42f}, {0, -0.75f, 0}, darken(stone, 0.15f), body_mats);
    vox::box(arm, {0.34f, 0.1f, 0.36f}, {0, -0.05f, 0}, moss, body_mats);
  }
  joints = fig.joints();
}

void BossLook::build_box_king() {
  const Color skin = rgb(0.38f, 0.58f, 0.26f), robe = rgb(0.5f, 0.15f, 0.15f), gold = rgb(0.9f, 0.7f, 0.25f);
  const BoxFigure fig(model, 0.13f, 0.5f, 0.42f, 0.48f, 0.55f);
  Node3D *torso = fig.torso, *head = fig.head, *arm_r = fig.arm_r;
  for (Node3D* leg : {fig.leg_l, fig.leg_r}) vox::box(leg, {0.22f, 0.5f, 0.24f}, {0, -0.25f, 0}, darken(skin, 0.25f), body_mats);
  vox::box(torso, {0.62f, 0.55f, 0.4f}, {0, 0.28f, 0}, robe, body_mats);
  vox::box(torso, {0.66f, 0.1f, 0.44f}, {0, 0.06f, 0}, gold, body_mats);
  vox::box(torso, {0.7f, 0.5f, 0.06f}, {0, 0.25f, 0.23f}, rgb(0.35f, 0.1f, 0.12f), body_mats);
  vox::box(head, {0.56f, 0.46f, 0.48f}, {0, 0.23f, 0}, skin, body_mats);
  for (float s : {-1.0f, 1.0f}) {
    vox::box(head, {0.22f, 0.1f, 0.06f}, {s * 0.36f, 0.28f, 0}, skin, body_mats);
    vox::box(head, {0.09f, 0.06f, 0.02f}, {s * 0.12f, 0.27f, -0.245f}, rgb(1.0f, 0.3f, 0.1f), eye_mats);
    eye_mats.back()->emission = glm::vec3(1.0f, 0.3f, 0.1f) * 1.5f;
  }
  vox::box(head, {0.6f, 0.12f, 0.52f}, {0, 0.5f, 0}, gold, body_mats);
  // Four crown points at x of about -0.22, -0.07, 0.07 and 0.22, alternating between z -0.2 and
  // -0.1.
  for (int i = 0; i < 4; ++i)
    vox::box(head, {0.1f, 0.14f, 0.1f}, {-0.22f + 0.147f * float(i), 0.62f, -0.2f + 0.1f * float(i % 2)}, gold,
             body_mats);
  for (Node3D* arm : {fig.arm_l, fig.arm_r}) vox::box(arm, {0.2f, 0.5f, 0.22f}, {0, -0.22f, 0}, skin, body_mats);
  // Shaft and head hang from the right arm joint, so the weapon rises with the arm in a windup.
  vox::box(arm_r, {0.08f, 0.9f, 0.08f}, {0, -0.7f, 0}, rgb(0.4f, 0.28f, 0.15f), body_mats);
  vox::box(arm_r, {0.42f, 0.3f, 0.12f}, {0, -1.1f, 0}, rgb(0.62f, 0.64f, 0.68f), body_mats);
  joints = fig.joints();
}

void BossLook::process(double dt) {
  Boss* b = boss();
  if (!b) return;
  if (!built_) build();
  animate(*b, dt);
  sync_teles(*b);
}

void BossLook::animate(Boss& b, double dt) {
  // Easing weights for this frame, capped at 1 so that a long frame lands on the target instead of
  // overshooting: at dt 0.2 the first would be 1.2.
  const float w6 = std::min(1.0f, float(6.0 * dt)), w8 = std::min(1.0f, float(8.0 * dt));
  glm::vec3 f = b.facing();
  // The model faces -z, hence the minus signs: facing (1, 0, 0) gives a yaw of -pi/2. A facing
  // without a horizontal part keeps the last yaw.
  if (f.x != 0.0f || f.z != 0.0f) yaw_ = approach_angle(yaw_, std::atan2(-f.x, -f.z), w6);
  model->set_rotation({0, yaw_, 0});
  const float swing = float(std::sin(b.walk_t) * 0.5);
  set_pitch(joints, "leg_l", swing);
  set_pitch(joints, "leg_r", -swing);
  const bool windup = b.state == BossState::windup, charging = b.state == BossState::charge;
  const float raise = windup ? 2.6f : charging ? 1.4f : 0.0f;
  if (raise > 0.0f) {
    ease_pitch(joints, "arm_r", raise, w8);
    // Slam and shockwave lift both arms; the other windups and the charge lift the right one and
    // ease the left to 0.
    const bool both = windup && (b.ability == BossAttack::slam || b.ability == BossAttack::shockwave);
    ease_pitch(joints, "arm_l", both ? raise : 0.0f, w8);
  } else {
    ease_pitch(joints, "arm_r", -0.5f * swing, w8);
    ease_pitch(joints, "arm_l", 0.5f * swing, w8);
  }
  // The look, not the boss's physics, runs the flash down, at 6 per second: a flash of 0.6 is gone
  // after 0.1 s.
  b.flash = std::max(0.0, b.flash - 6.0 * dt);
  // The larger value per channel wins, so an enraged herald without a flash glows (0.225, 0.15,
  // 0.45): the rage lifts just the green.
  const glm::vec3 glow = glm::max(base_glow, glm::vec3(float(b.flash + (b.enraged ? 0.15 : 0.0))));
  for (auto& m : body_mats) m->emission = glow;
}

void BossLook::sync_teles(const Boss& b) {
  size_t nc = 0, nr = 0, ng = 0;
  // Hands out the next mesh of a pool and makes one when all are in use. Pools grow to the largest
  // number shown at once and are reused; the meshes are children of this node and the vectors
  // merely point to them.
  auto take = [this](std::vector<render::MeshInstance3D*>& pool, size_t& used, auto make) {
    if (used == pool.size()) {
      auto* m = add<render::MeshInstance3D>(render::Mesh::from_data(make()), tele_mat_, "Telegraph");
      m->cast_shadow = false;
      pool.push_back(m);
    }
    render::MeshInstance3D* m = pool[used++];
    m->show();
    return m;
  };
  for (const BossTele& t : b.teles) {
    // Each shape must set m, as it is used right after the switch; a new shape needs its own case
    // and pool.
    render::MeshInstance3D* m = nullptr;
    switch (t.shape) {
      case BossTele::circle:
        m = take(circles_, nc, [] { return render::mesh_cylinder(1.0f, 0.05f, 24); });
        m->set_rotation(glm::vec3(0.0f));
        m->set_scale({t.radius, 1.0f, t.radius});
        break;
      case BossTele::rect:
        m = take(rects_, nr, [] { return render::mesh_box({1.0f, 0.05f, 1.0f}); });
        // Turns the unit box's z side, scaled to the length, onto the charge direction.
        m->set_rotation({0.0f, std::atan2(t.dir.x, t.dir.z), 0.0f});
        m->set_scale({t.width, 1.0f, t.length});
        break;
      case BossTele::ring:
        m = take(rings_, ng, [] { return render::mesh_torus(0.86f, 1.0f, 40, 4); });
        m->set_rotation(glm::vec3(0.0f));
        m->set_scale({t.radius, 0.3f, t.radius});
        break;
    }
    // Placed in world space every frame, so a telegraph keeps its spot while the boss moves. The
    // body's turn is on the model node, which leaves these meshes unturned.
    m->set_global_position(t.at);
  }
  // Meshes beyond this frame's count are left from an earlier attack and are hidden for reuse.
  for (size_t i = nc; i < circles_.size(); ++i) circles_[i]->hide();
  for (size_t i = nr; i < rects_.size(); ++i) rects_[i]->hide();
  for (size_t i = ng; i < rings_.size(); ++i) rings_[i]->hide();
}

int BossLook::shown_teles() const {
  int n = 0;
  for (const auto* pool : {&circles_, &rects_, &rings_})
    for (auto* m : *pool) n += m->visible();
  return n;
}

}  // namespace vo::actors
