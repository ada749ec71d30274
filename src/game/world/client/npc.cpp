/*
 * Builds a town figure once on entering the tree and then, frame by frame, decides whether it is
 * seen, whether its hint shows and which way it faces. enter() reads the public fields and makes
 * the model, labels, collision box and optional smithy. process() relies on those parts and on the
 * borrowed hero slot, where a null slot simply counts as no hero near. Only the model node turns,
 * so the labels, collision box and smithy, which hang on the Npc itself, keep their direction.
 */
#include "game/world/client/npc.h"

#include <cmath>

#include "game/models/client/floating_label.h"
#include "game/world/interaction_rules.h"
#include "platform/collision/bodies.h"

namespace vo::world {

namespace {
constexpr double kPi = 3.14159265358979323846;

// Takes font and outline before pixel, while models::floating_label takes pixel first; the values
// are reordered here.
render::Label3D* floating(Node3D* parent, const char* name, float y, int font, int outline, float pixel,
                          glm::vec3 color) {
  auto* l = models::floating_label(parent, name, pixel, font, outline);
  l->set_modulate({color, 1.0f});
  l->set_position({0.0f, y, 0.0f});
  return l;
}
}  // namespace

Npc::Npc() : Node3D("Npc") {}

bool Npc::near_player() const { return hero_within(hero, global_position(), NPC_REACH); }

// The label exists only after enter(). An earlier call does nothing and its text is not kept, so
// set the marker once the figure is in the tree.
void Npc::set_marker(const std::string& m) {
  if (!marker) return;
  marker->set_text(m);
  marker->set_modulate({m == "!" ? MARKER_GOLD : MARKER_CYAN, 1.0f});
}

// The fields are read here once: changing role, npc_name or hero_class afterwards does not rebuild
// the figure or its labels. The built_ guard keeps a second call from adding another model, body
// and set of labels.
void Npc::enter() {
  if (built_) return;
  built_ = true;
  set_name("Npc_" + npc_id);
  auto* m = add<Node3D>("Model");
  model = Ref<Node3D>(m);
  // 1. The hero figure of its class in its standing pose, else the merchant's model (the box
  // merchant when that file is missing).
  if (!hero_class.empty()) {
    joints = models::rig_hero(hero_class, hero_app, m, mats_);
    models::poses::apply(joints, hero_class);
  } else {
    joints = models::rig("mercador", m, mats_);
    // Empty joints mean that no model was loaded. They stay empty for the box merchant, which has
    // no joints to pose.
    if (joints.empty()) build_merchant_boxes(m);
  }
  // 2. Name plate, hint (shown only near) and marker.
  plate = floating(this, "Nameplate", 2.15f, 28, 8, 0.0011f, {1.0f, 0.86f, 0.5f});
  plate->set_text(npc_name);
  hint = floating(this, "Hint", 2.45f, 28, 8, 0.0011f, {1.0f, 1.0f, 1.0f});
  hint->set_text(std::string(npc_hint(role)));
  // The hint starts almost transparent and hidden; process() makes it opaque the first time the
  // hero comes near.
  hint->set_alpha(0.01f);
  hint->hide();
  marker = floating(this, "Marker", 3.0f, 64, 14, 0.0024f, MARKER_GOLD);
  // 3. Collision that the hero's step-up does not climb.
  auto* body = add<StaticBody3D>("Body");
  body->add_to_group("no_step");
  // The merchant's box is wider and shifted 0.4 toward -z, the side where the box merchant's
  // counter stands.
  if (!hero_class.empty()) body->add_box({0.0f, 0.95f, 0.0f}, {0.35f, 0.95f, 0.35f});
  else body->add_box({0.0f, 0.95f, -0.4f}, {0.8f, 0.95f, 0.8f});
  // 4. The forge's smithy beside the figure.
  if (role == "forge") build_smithy();
}

// Front is -z: apron, beard, eyes and counter all have negative z. Each box is given by its full
// size and its centre, so the counter, 0.6 high and centred at 0.3, spans 0 to 0.6, and the goods,
// 0.3 high and centred at 0.75, rest on it from 0.6 up.
void Npc::build_merchant_boxes(Node3D* at) {
  using models::vox::box;
  const models::Color shirt{0.62f, 0.22f, 0.2f, 1.0f};
  const models::Color legs{0.3f, 0.25f, 0.2f, 1.0f};
  for (float s : {-1.0f, 1.0f}) box(at, {0.22f, 0.55f, 0.26f}, {0.13f * s, 0.27f, 0.0f}, legs, mats_);
  box(at, {0.6f, 0.6f, 0.38f}, {0.0f, 0.85f, 0.0f}, shirt, mats_);
  box(at, {0.44f, 0.5f, 0.04f}, {0.0f, 0.8f, -0.2f}, {0.55f, 0.42f, 0.28f, 1.0f}, mats_);
  box(at, {0.46f, 0.44f, 0.44f}, {0.0f, 1.38f, 0.0f}, {0.88f, 0.68f, 0.52f, 1.0f}, mats_);
  box(at, {0.48f, 0.16f, 0.1f}, {0.0f, 1.22f, -0.2f}, {0.35f, 0.22f, 0.12f, 1.0f}, mats_);
  box(at, {0.52f, 0.14f, 0.52f}, {0.0f, 1.64f, 0.0f}, {0.3f, 0.2f, 0.12f, 1.0f}, mats_);
  // The head's front face lies at z -0.22. The eyes reach from -0.215 to -0.235, so they stick out
  // a little instead of sharing that face and flickering.
  for (float s : {-1.0f, 1.0f}) box(at, {0.07f, 0.07f, 0.02f}, {0.1f * s, 1.42f, -0.225f}, {0.1f, 0.08f, 0.08f, 1.0f}, mats_);
  for (float s : {-1.0f, 1.0f}) box(at, {0.18f, 0.5f, 0.2f}, {0.4f * s, 0.85f, 0.0f}, shirt, mats_);
  box(at, {1.6f, 0.6f, 0.6f}, {0.0f, 0.3f, -0.9f}, {0.45f, 0.3f, 0.18f, 1.0f}, mats_);
  box(at, {0.4f, 0.3f, 0.4f}, {-0.45f, 0.75f, -0.9f}, {0.35f, 0.6f, 0.3f, 1.0f}, mats_);
  box(at, {0.3f, 0.3f, 0.3f}, {0.4f, 0.75f, -0.9f}, {0.8f, 0.25f, 0.25f, 1.0f}, mats_);
}

void Npc::build_smithy() {
  using models::vox::box;
  const models::Color iron{0.28f, 0.29f, 0.32f, 1.0f};
  smithy = add<Node3D>("Smithy");
  models::vox::MaterialList mats;
  box(smithy, {0.36f, 0.34f, 0.3f}, {0.0f, 0.17f, -0.95f}, {0.4f, 0.27f, 0.16f, 1.0f}, mats);
  box(smithy, {0.26f, 0.12f, 0.2f}, {0.0f, 0.4f, -0.95f}, models::darken(iron, 0.2f), mats);
  box(smithy, {0.62f, 0.14f, 0.26f}, {0.05f, 0.52f, -0.95f}, iron, mats);
  box(smithy, {0.16f, 0.08f, 0.14f}, {0.42f, 0.53f, -0.95f}, models::lighten(iron, 0.15f), mats);
  box(smithy, {0.8f, 0.9f, 0.7f}, {1.1f, 0.45f, 0.3f}, {0.45f, 0.42f, 0.4f, 1.0f}, mats);
  box(smithy, {0.5f, 0.26f, 0.05f}, {1.1f, 0.4f, -0.06f}, {1.0f, 0.5f, 0.15f, 1.0f}, mats);
  // mats.back() is the material of the box added just before, so these two lines must directly
  // follow that call; a box put in between would glow instead.
  mats.back()->emission = {1.0f, 0.45f, 0.1f};
  mats.back()->emission_energy = 2.0f;
  models::vox::bake(smithy);
  auto* light = smithy->add<render::PointLight3D>("ForgeLight");
  light->color = {1.0f, 0.55f, 0.2f};
  light->range = 4.0f;
  light->energy = 1.2f;
  light->set_position({1.1f, 0.6f, -0.5f});
  light->distance_fade = true;
  light->fade_begin = 95.0f;
  light->fade_length = 25.0f;
}

void Npc::process(double dt) {
  // 1. The far test, every half second: shown only with a hero within 70 units.
  far_t -= dt;
  // far_t starts at 0, so the first frame already tests. The countdown stands before the return
  // for hidden figures: a hidden one must keep testing or it would never show again. Squared
  // lengths are compared, which spares a root.
  if (far_t <= 0.0) {
    far_t = NPC_FAR_TEST;
    bool show_it = false;
    if (hero && hero->has_hero()) {
      const glm::vec3 d = hero->position() - global_position();
      show_it = d.x * d.x + d.y * d.y + d.z * d.z < NPC_SHOW_DIST * NPC_SHOW_DIST;
    }
    if (show_it) show();
    else hide();
  }
  if (!visible()) return;
  // 2. The hint shows exactly while the hero is near, fully opaque.
  const bool near = near_player();
  if (hint) {
    if (near) {
      hint->show();
      if (!hint_shown_) hint->set_alpha(1.0f);
      hint_shown_ = true;
    } else {
      hint->hide();
    }
  }
  // 3. While near, the figure turns a tenth of the way toward the hero each frame.
  if (near) {
    if (Node3D* m = model.get()) {
      // Here near is true, and that needs a non-null slot with a hero in it, so hero is used
      // without another test.
      const glm::vec3 d = hero->position() - global_position();
      // Yaw 0 faces -z, hence both minus signs. A hero straight toward -z gives atan2(0, 1) = 0,
      // one toward +x gives atan2(-1, 0), a quarter turn negative.
      const double target = std::atan2(-double(d.x), -double(d.z));
      const double cur = m->rotation().y;
      // The remainder brings the difference into -pi to pi, so the figure takes the short way
      // round. From 3.0 to -3.0 the plain difference is -6.0, but the result is about 0.28, and
      // this frame turns 0.028.
      const double diff = std::remainder(target - cur, 2.0 * kPi);
      m->set_rotation_y(float(cur + diff * 0.1));
    }
  }
}

}  // namespace vo::world
