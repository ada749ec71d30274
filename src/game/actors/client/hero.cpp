/*
 * The client's side of the hero: it builds the body from a voxel rig or from boxes, poses it each
 * frame, turns device input into the fields the hero's simulation reads, and shows shots, dodges,
 * stealth and death. The joints, model and colours are kept in the HeroState `hero`, and the
 * body's materials in `mats`, which flash and stealth act on. A change of gear throws the whole
 * model away and builds it anew, so whatever hangs on the model must be restored by build_model()
 * or sync_cart(). Input arrives by two paths, sample_input() and animate(), which meet in
 * latch_presses().
 */
#include "game/actors/client/hero.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "core/log.h"
#include "game/data/game_data.h"
#include "game/data/text_format.h"
#include "game/models/appearance.h"
#include "game/models/client/fx.h"
#include "game/models/client/floating_label.h"
#include "game/models/client/vox_kit.h"
#include "platform/render/particles.h"
#include "platform/scene/timers.h"

namespace vo::actors {

namespace {
using models::Color;
namespace vox = models::vox;
Color rgb(glm::vec3 c) { return Color{c.r, c.g, c.b, 1.0f}; }
}  // namespace

// Anything but a dictionary is ignored here; build_model() then puts the class's default
// appearance in its place.
Hero::Hero(std::string_view class_id, Value app) : HeroBody(class_id) {
  if (app.is_dict()) hero.appearance = std::move(app);
}

void Hero::ready() {
  build_model();
  // The nameplate is a child of the hero, not of the model, so it outlasts rebuild_model(). For
  // the same reason it does not vanish with a hidden model, and animate() sets its visibility
  // itself.
  nameplate = models::floating_label(this, "Nameplate", 0.0016f, 28, 8);
  nameplate->set_modulate({0.95f, 0.92f, 0.8f, 1.0f});
  nameplate->set_position({0.0f, 2.25f, 0.0f});
}

// Expects `mats` to be empty, since both the rig and the box figure add to it; rebuild_model()
// clears it first. Everything made here hangs below the "Model" node, so removing that one node
// removes the rig, the aura and the weapon's light together.
void Hero::build_model() {
  HeroState& h = hero;
  auto* model = add<Node3D>("Model");
  // Two pivots that cancel out: the roll joint is 0.75 above the feet and the root 0.75 below it,
  // so the figure stands at the model's origin but tumbles about its middle. animate() later
  // replaces the roll joint's height with pose.roll_y.
  Node3D* roll = vox::pivot(model, {0.0f, 0.75f, 0.0f});
  Node3D* root = vox::pivot(roll, {0.0f, -0.75f, 0.0f});
  h.model = Ref<Node3D>(model);
  h.roll = Ref<Node3D>(roll);
  // An absent or empty appearance is filled in before dressing, because dressed_appearance() works
  // from the hero's state, and the result is read as a dictionary below.
  if (!h.appearance.is_dict() || h.appearance.as_dict().empty()) h.appearance = models::default_appearance(h.class_id);
  const Value dressed = dressed_appearance(h);
  h._gear_sig = gear_signature(h);
  models::Joints j = models::rig_hero(h.class_id, dressed, root, mats);
  if (!j.empty()) {
    h.leg_l = j["leg_l"];
    h.leg_r = j["leg_r"];
    h.torso = j["torso"];
    h.head = j["head"];
    h.arm_l = j["arm_l"];
    h.arm_r = j["arm_r"];
    // A rigged hero has no list of box colours, so on_died() gets these three for its debris.
    h.colors = {{0.45f, 0.5f, 0.6f}, {0.85f, 0.65f, 0.25f}, {0.92f, 0.72f, 0.58f}};
  } else {
    fallback_figure(root);
  }
  const ValueDict& look = dressed.as_dict();
  // A legendary set's lasting aura around the body.
  if (const Value* aura = look.find("legend_aura"); aura && aura->is_vec3()) {
    // Hung on the model above the roll joint, so the aura turns with the hero but stays upright
    // through a dodge roll. Without gravity a particle rises 0.24 to 0.72 in its 1.2 s.
    auto* p = model->add<render::Particles3D>("Aura");
    p->set_position({0.0f, 0.9f, 0.0f});
    p->amount = 22;
    p->lifetime = 1.2f;
    p->emission_sphere = 0.55f;
    p->direction = {0, 1, 0};
    p->velocity_min = 0.2f;
    p->velocity_max = 0.6f;
    p->gravity = glm::vec3(0.0f);
    p->size = 0.07f;
    p->color = {aura->as_vec3(), 1.0f};
    p->scale_curve = {{0.0f, 1.0f}, {1.0f, 0.0f}};
    p->set_blend(render::Blend::Additive);
    p->set_emitting(true);
  }
  // An enchanted weapon's light and sparks on the right arm.
  if (const Value* wl = look.find("weapon_light"); wl && wl->is_vec3() && h.arm_r) {
    // On the arm joint, so light and sparks follow each swing of the weapon.
    auto* light = h.arm_r->add<render::PointLight3D>("WeaponLight");
    light->set_position({0.0f, -0.5f, 0.0f});
    light->color = wl->as_vec3();
    light->energy = 2.4f;
    light->range = 4.5f;
    auto* sparks = h.arm_r->add<render::Particles3D>("Sparks");
    sparks->set_position({0.0f, -0.55f, -0.15f});
    sparks->amount = 20;
    sparks->size = 0.07f;
    sparks->lifetime = 0.55f;
    sparks->velocity_min = 0.0f;
    sparks->velocity_max = 1.4f;
    sparks->spread_deg = 180.0f;
    sparks->gravity = glm::vec3(0.0f);
    sparks->color = {wl->as_vec3(), 1.0f};
    sparks->scale_curve = {{0.0f, 1.0f}, {1.0f, 0.0f}};
    sparks->set_blend(render::Blend::Additive);
    sparks->set_emitting(true);
  }
  // A fresh model starts unturned and opaque. Yaw and stealth are put back at once, or a rebuild
  // could show the hero facing the wrong way, and a stealthed hero would stay solid until the next
  // change of stealth.
  model->set_rotation_y(pose.yaw);
  if (h.was_stealth) on_stealth(true);
}

// Clears the flag first, so a direct call also cancels a rebuild already queued. The cart hangs on
// the old model and goes with it; sync_cart() builds another on a later frame if the cart is still
// on.
void Hero::rebuild_model() {
  rebuild_queued_ = false;
  if (Node3D* m = hero.model.get()) remove_child(m);  // hands the model back; freed here
  mats.clear();
  build_model();
}

// Outside the tree nothing is queued: there is no frame end to wait for, and ready() builds from
// the gear worn by then.
void Hero::gear_changed() {
  // Rebuilt once at the end of the frame, however many items changed in it.
  if (rebuild_queued_ || !tree()) return;
  rebuild_queued_ = true;
  // The lambda holds a bare `this`, hence the hero's life token. The flag is tested again because
  // rebuild_model() may have run in the meantime.
  tree()->call_deferred(life_token(), [this] {
    if (rebuild_queued_) rebuild_model();
  });
}

void Hero::sound(std::string_view name) {
  if (world) world->play(name, 0.0f, 0.08f);
}

// The class's box figure: the same joints at the same heights as the voxel rig.
void Hero::fallback_figure(Node3D* root) {
  using vox::box;
  const glm::vec3 skin{0.92f, 0.72f, 0.58f}, gold{0.85f, 0.65f, 0.25f}, leather{0.4f, 0.26f, 0.15f};
  // `arms` copies the first body colour here and does not follow later changes to `body`, so each
  // class branch sets it too.
  glm::vec3 body{0.45f, 0.5f, 0.6f}, arms = body, legs{0.25f, 0.22f, 0.3f};
  const std::string& c = hero.class_id;
  if (c == "arcanista") {
    body = arms = {0.16f, 0.18f, 0.42f};
    legs = {0.14f, 0.15f, 0.35f};
  } else if (c == "cacador") {
    body = {0.3f, 0.42f, 0.22f};
    arms = {0.42f, 0.3f, 0.18f};
    legs = {0.32f, 0.24f, 0.16f};
  }
  // Names each pivot like the rig's joint.
  auto joint = [&](const char* name, Node3D* parent, glm::vec3 at) {
    Node3D* j = vox::pivot(parent, at);
    j->set_name(name);
    return j;
  };
  for (int side : {-1, 1}) {
    // Side -1 is the left leg, at x -0.13. The hip is at 0.55 and the boot's centre 0.47 below it
    // with a half height of 0.08, so the sole rests at 0.
    Node3D* leg = joint(side < 0 ? "leg_l" : "leg_r", root, {side * 0.13f, 0.55f, 0.0f});
    (side < 0 ? hero.leg_l : hero.leg_r) = Ref<Node3D>(leg);
    box(leg, {0.22f, 0.5f, 0.26f}, {0, -0.25f, 0}, rgb(legs), mats);
    box(leg, {0.24f, 0.16f, 0.3f}, {0, -0.47f, -0.02f}, rgb(leather), mats);
  }
  Node3D* torso = joint("torso", root, {0, 0.55f, 0});
  box(torso, {0.56f, 0.55f, 0.34f}, {0, 0.28f, 0}, rgb(body), mats);
  box(torso, {0.58f, 0.08f, 0.36f}, {0, 0.04f, 0}, rgb(leather), mats);
  // Head and arms are children of the torso and turn with it: the neck is at 0.55 + 0.56 = 1.11
  // above the feet, the shoulders at 1.03.
  Node3D* head = joint("head", torso, {0, 0.56f, 0});
  box(head, {0.46f, 0.44f, 0.44f}, {0, 0.22f, 0}, rgb(skin), mats);
  for (int side : {-1, 1}) box(head, {0.07f, 0.07f, 0.02f}, {side * 0.1f, 0.24f, -0.225f}, rgb({0.1f, 0.08f, 0.08f}), mats);
  Node3D* arm_l = joint("arm_l", torso, {-0.37f, 0.48f, 0});
  Node3D* arm_r = joint("arm_r", torso, {0.37f, 0.48f, 0});
  hero.torso = Ref<Node3D>(torso);
  hero.head = Ref<Node3D>(head);
  hero.arm_l = Ref<Node3D>(arm_l);
  hero.arm_r = Ref<Node3D>(arm_r);
  for (Node3D* a : {arm_l, arm_r}) {
    box(a, {0.18f, 0.48f, 0.2f}, {0, -0.2f, 0}, rgb(arms), mats);
    box(a, {0.16f, 0.12f, 0.18f}, {0, -0.48f, 0}, rgb(skin), mats);
  }
  if (c == "arcanista") {
    box(torso, {0.6f, 0.3f, 0.38f}, {0, -0.1f, 0}, rgb(body), mats);
    box(torso, {0.06f, 0.6f, 0.02f}, {0, 0.15f, -0.19f}, rgb(gold), mats);
    box(head, {0.44f, 0.26f, 0.1f}, {0, 0.05f, -0.2f}, rgb({0.92f, 0.92f, 0.9f}), mats);
    box(head, {0.64f, 0.06f, 0.64f}, {0, 0.46f, 0}, rgb(body), mats);
    box(head, {0.66f, 0.04f, 0.66f}, {0, 0.49f, 0}, rgb(gold), mats);
    box(head, {0.4f, 0.22f, 0.4f}, {0, 0.6f, 0}, rgb(body), mats);
    // box() returns the new mesh, which is turned here to bend the hat's tip.
    box(head, {0.22f, 0.26f, 0.22f}, {0.04f, 0.82f, 0.02f}, rgb(body), mats)->set_rotation({0, 0, -0.25f});
    box(arm_r, {0.07f, 1.3f, 0.07f}, {0, -0.45f, 0}, rgb(leather), mats);
    box(arm_r, {0.18f, 0.22f, 0.18f}, {0, -1.15f, 0}, rgb({0.4f, 0.75f, 1.0f}), mats)->set_rotation({0, 0.78f, 0});
  } else if (c == "cacador") {
    box(head, {0.52f, 0.5f, 0.5f}, {0, 0.27f, 0.03f}, rgb(body), mats);
    box(head, {0.36f, 0.22f, 0.04f}, {0, 0.22f, -0.23f}, rgb({0.15f, 0.12f, 0.1f}), mats);
    box(torso, {0.6f, 0.62f, 0.06f}, {0, 0.22f, 0.2f}, rgb(body * 0.85f), mats);
    box(torso, {0.16f, 0.5f, 0.16f}, {0.15f, 0.4f, 0.26f}, rgb(leather), mats);
    box(arm_l, {0.05f, 0.9f, 0.06f}, {-0.05f, -0.45f, 0}, rgb({0.55f, 0.38f, 0.2f}), mats);
    box(arm_l, {0.02f, 0.85f, 0.02f}, {-0.05f, -0.45f, 0.1f}, rgb({0.9f, 0.9f, 0.85f}), mats);
  } else {
    // The figure for every class id other than the two above, an unknown one included.
    const glm::vec3 steel{0.6f, 0.62f, 0.66f};
    box(torso, {0.3f, 0.42f, 0.02f}, {0, 0.24f, -0.18f}, rgb(gold), mats);
    box(torso, {0.66f, 0.14f, 0.38f}, {0, 0.52f, 0}, rgb(steel), mats);
    box(head, {0.46f, 0.22f, 0.12f}, {0, 0.07f, -0.2f}, rgb({0.85f, 0.35f, 0.15f}), mats);
    box(head, {0.5f, 0.18f, 0.5f}, {0, 0.44f, 0}, rgb(steel), mats);
    box(head, {0.53f, 0.06f, 0.53f}, {0, 0.36f, 0}, rgb(gold), mats);
    // The sign of the turn follows the side, so both horns lean outward.
    for (int side : {-1, 1})
      box(head, {0.08f, 0.24f, 0.08f}, {side * 0.3f, 0.54f, 0}, rgb({0.92f, 0.88f, 0.75f}), mats)
          ->set_rotation({0, 0, -side * 0.5f});
    box(arm_l, {0.08f, 0.5f, 0.44f}, {-0.13f, -0.26f, 0}, rgb({0.5f, 0.33f, 0.18f}), mats);
    box(arm_l, {0.04f, 0.16f, 0.16f}, {-0.19f, -0.26f, 0}, rgb(gold), mats);
    box(arm_r, {0.07f, 0.62f, 0.07f}, {0, -0.76f, 0}, rgb(leather), mats);
    box(arm_r, {0.36f, 0.22f, 0.24f}, {0, -1.08f, 0}, rgb({0.42f, 0.44f, 0.48f}), mats);
    box(arm_r, {0.38f, 0.06f, 0.26f}, {0, -1.08f, 0}, rgb(gold), mats);
  }
  // on_died() bursts the body into these colours.
  hero.colors = {body, arms, legs, skin, gold};
}

void Hero::process(double dt) {
  sync_cart();
  animate(dt);
}

// Brings the cart node in line with cart_on, so callers just set the flag. A cart that already
// stands is left alone; one whose flag is off, or whose model is gone, is queued for freeing and
// its handle cleared, so it is not queued twice.
void Hero::sync_cart() {
  Node3D* cart = hero.cart_node.get();
  Node3D* model = hero.model.get();
  if (!hero.cart_on || !model) {
    if (cart) cart->queue_free();
    hero.cart_node = Ref<Node3D>();
    return;
  }
  if (cart) return;
  // The ether cart behind the hero in the model's frame (the hero faces -z), from coloured boxes
  // with materials of its own: it neither flashes on hits nor fades with stealth.
  using vox::box;
  // Drops the materials of the previous cart, which would otherwise pile up with each one built.
  cart_mats_.clear();
  // Attached to the model and not to the roll joint: the cart turns with the hero and hides with
  // the model, but does not tumble in a dodge.
  Node3D* root = vox::pivot(model, glm::vec3(0.0f));
  root->set_name("Cart");
  const Color wood{0.5f, 0.33f, 0.18f, 1.0f}, brass{0.85f, 0.65f, 0.3f, 1.0f};
  box(root, {1.0f, 0.12f, 1.3f}, {0.0f, 0.38f, 0.1f}, wood, cart_mats_);
  box(root, {1.0f, 0.3f, 0.08f}, {0.0f, 0.55f, 0.72f}, models::darken(wood, 0.15f), cart_mats_);
  for (float side : {-1.0f, 1.0f}) {
    box(root, {0.08f, 0.3f, 1.3f}, {side * 0.495f, 0.55f, 0.1f}, models::darken(wood, 0.1f), cart_mats_);
    for (float z : {-0.35f, 0.55f}) {
      // A box turned by about 45 degrees around the axle, which shows it as a diamond; the small
      // brass box is the hub.
      box(root, {0.08f, 0.42f, 0.42f}, {side * 0.55f, 0.21f, z}, Color{0.3f, 0.2f, 0.12f, 1.0f}, cart_mats_)
          ->set_rotation({0.78f, 0.0f, 0.0f});
      box(root, {0.1f, 0.1f, 0.1f}, {side * 0.55f, 0.21f, z}, brass, cart_mats_);
    }
  }
  box(root, {0.4f, 0.4f, 0.3f}, {0.0f, 0.7f, 0.62f}, models::darken(brass, 0.2f), cart_mats_);
  box(root, {0.18f, 0.18f, 0.1f}, {0.0f, 0.72f, 0.46f}, Color{0.5f, 0.9f, 1.0f, 1.0f}, cart_mats_);
  // back() is the material of the box added just before, so no other box may come between the two
  // lines.
  cart_mats_.back()->emission = glm::vec3(0.4f, 0.85f, 1.0f) * 1.5f;
  hero.cart_node = Ref<Node3D>(root);
}

void Hero::animate(double dt) {
  // A press seen in a frame without a physics step waits for the next step.
  if (hero.alive) latch_presses();
  HeroState& h = hero;
  Node3D* model = h.model.get();
  if (!model) return;
  // Fills `pose` from the hero's state; the rest of the method copies it onto the nodes, skipping
  // joints that do not exist.
  animate_hero(h, models::get_pose(h.class_id), dt, pose);
  model->set_rotation_y(pose.yaw);
  if (nameplate) {
    const Value* n = h.appearance.is_dict() ? h.appearance.as_dict().find("name") : nullptr;
    // A name that is missing, empty or not text falls back to a fixed one.
    std::string name = n && n->is_text() && !n->as_text().empty() ? n->as_text() : "Andarilho";
    nameplate->set_text(name + "  ·  NV " + std::to_string(h.level));
    nameplate->set_visible(h.alive && model->visible());
  }
  auto set = [](Ref<Node3D>& j, glm::vec3 r) {
    if (j) j->set_rotation(r);
  };
  set(h.leg_l, {pose.leg_l_x, 0.0f, pose.leg_l_z});
  set(h.leg_r, {pose.leg_r_x, 0.0f, pose.leg_r_z});
  set(h.arm_l, {pose.arm_l_x, pose.arm_y, pose.arm_l_z});
  set(h.arm_r, {pose.arm_r_x, pose.arm_y, pose.arm_r_z});
  set(h.head, {pose.head_x, 0.0f, 0.0f});
  set(h.torso, {0.0f, pose.torso_y, 0.0f});
  if (Node3D* roll = h.roll.get()) {
    roll->set_position({0.0f, pose.roll_y, 0.0f});
    roll->set_rotation({pose.roll_x, 0.0f, 0.0f});
  }
  vox::set_flash(mats, pose.flash);
}

// Touch and stick values are copied before the test for controls, so they work without a keyboard
// or pad behind them.
void Hero::sample_input() {
  input.blocked = ui_open;
  input.touch = touch_layout;
  input.stick = stick;
  input.touch_attack = touch_attack;
  if (!controls) return;
  input.keys = controls->move_vector();
  // Must run before the attack is read: it decides whether a new press belongs to the HUD, and a
  // click on a button would otherwise count as an attack for one step.
  latch_presses();
  input.attack = controls->held("attack") && !attack_on_ui_;
}

// May run several times in one input frame, from physics steps and from animate(). Presses are
// only raised here, not cleared. If a press falls in frame 120, the first call sets the flag and
// stores 120, and later calls in that frame skip it, so a flag already used up is not raised
// again.
void Hero::latch_presses() {
  if (!controls) return;
  // An attack press that begins over the HUD (a click on a button or the minimap) is the HUD's:
  // it starts no attack until it is let go.
  if (controls->just_pressed("attack")) attack_on_ui_ = pointer_on_ui;
  // Each input frame's press counts once, whichever step or frame sees it first.
  if (controls->just_pressed("jump") && jump_frame_ != controls->frame()) {
    input.jump = true;
    jump_frame_ = controls->frame();
  }
  if (controls->just_pressed("dodge") && dodge_frame_ != controls->frame()) {
    input.dodge = true;
    dodge_frame_ = controls->frame();
  }
  // The potion key drinks at once (not while a window is open).
  if (controls->just_pressed("potion") && potion_frame_ != controls->frame()) {
    // The frame is stored even when a window is open: that press is spent and does not drink if
    // the window closes within the same frame.
    potion_frame_ = controls->frame();
    if (!ui_open) drink_potion();
  }
  // The order is the slot order: an action's index here is its index in input.skill and
  // skill_frame_.
  static constexpr std::array<std::string_view, kSkillSlots> kSkillActions = {"skill1", "skill2", "skill3", "ultimate"};
  for (size_t i = 0; i < kSkillActions.size(); ++i)
    if (controls->just_pressed(kSkillActions[i]) && skill_frame_[i] != controls->frame()) {
      input.skill[i] = true;
      skill_frame_[i] = controls->frame();
    }
}

// `spread` raises the speed, not the angle, which stays at 60: a spread of 0.5 gives a top speed
// of 3, and puff() makes the slowest cube half of that.
void Hero::burst(int count, glm::vec3 color, double height, double spread) {
  puff(global_position() + glm::vec3(0.0f, float(height), 0.0f), color, count, 2.0f + float(spread) * 2.0f, 0.1f,
       0.6f, 60.0f, {0.0f, -9.0f, 0.0f}, true);
}

void Hero::popup(std::string_view text, double height, glm::vec3 color, bool big) {
  if (world) world->fx().popup(text, global_position() + glm::vec3(0.0f, float(height), 0.0f), color, big);
}

void Hero::on_shot(Projectile& p) {
  // A glowing box along the flight direction, with a trail of its colour.
  auto* body = p.add<render::MeshInstance3D>(render::Mesh::from_data(render::mesh_box(p.size)),
                                             render::make_unshaded({p.color * 1.4f, 1.0f}), "ShotBody");
  body->cast_shadow = false;
  const glm::vec3 d = p.dir;
  body->set_rotation_y(std::atan2(-d.x, -d.z));
  // The trail's width grows with the shot but stops at 0.12: a size of 0.1 gives 0.10, while 0.2
  // would give 0.16 and is capped.
  fx::trail(&p, p.color, 16, float(std::min(0.12, double(p.size.x) * 0.6 + 0.04)), 0.3f);
  p.fire_burst = [this](glm::vec3 at, double r) { looks_.kit().fire_burst(at, float(r)); };
}

void Hero::puff(glm::vec3 at, glm::vec3 color, int amount, float speed, float size, float life, float spread,
                glm::vec3 gravity, bool cubes) {
  // Added beside the hero, not below it, so a burst stays where it started while the hero moves
  // on.
  Node* host = parent() ? parent() : this;
  auto* p = host->add<render::Particles3D>("Burst", cubes ? render::ParticleShape::Cube : render::ParticleShape::Quad);
  p->set_position(at);
  p->amount = amount;
  p->lifetime = life;
  p->one_shot = true;
  p->explosiveness = 1.0f;
  p->spread_deg = spread;
  p->velocity_min = speed * 0.5f;
  p->velocity_max = speed;
  p->gravity = gravity;
  p->size = size;
  p->color = {color, 1.0f};
  p->scale_curve = {{0.0f, 1.0f}, {1.0f, 0.0f}};
  p->set_emitting(true);
  // A one-shot burst frees itself when it ends; without this every hit or dodge would leave a node
  // behind.
  p->finished.connect(p->life_token(), [p] { p->queue_free(); });
}

void Hero::on_dodge_started() {
  puff(global_position() + glm::vec3(0, 0.1f, 0), {0.85f, 0.8f, 0.7f}, 12, 3.0f, 0.12f, 0.5f, 70.0f,
        {0, -3.0f, 0}, false);
  // Unlike the dust above, the trail is a child of the hero and follows the dodge.
  auto* trail = add<render::Particles3D>("Trail");
  trail->set_position({0.0f, 0.9f, 0.0f});
  trail->amount = 16;
  trail->lifetime = 0.3f;
  trail->size = 0.09f;
  trail->velocity_min = trail->velocity_max = 0.0f;
  trail->gravity = glm::vec3(0.0f);
  trail->color = {0.6f, 0.85f, 1.0f, 1.0f};
  trail->scale_curve = {{0.0f, 1.0f}, {1.0f, 0.0f}};
  trail->set_emitting(true);
  if (tree()) {
    Ref<render::Particles3D> t(trail);
    // The timers hold a checked handle, since the trail may be gone before they fire. Emission
    // stops 0.05 s after the dodge time read here, and the node is freed 0.5 s later, when the
    // last particles, which live 0.3 s, have faded.
    tree()->timers().after(t, hero.dodge_t + 0.05, [t] {
      if (!t) return;
      t->set_emitting(false);
      t->tree()->timers().after(t, 0.5, [t] {
        if (t) t->queue_free();
      });
    });
  }
}

void Hero::on_died() {
  if (hero.model) hero.model->set_visible(false);
  // Shares 14 cubes among the colours, the remainder going to the first ones: three colours give
  // 5, 5 and 4, five give 3, 3, 3, 3 and 2. With no colours the loop does not run, so nothing is
  // divided by zero.
  const int n = int(hero.colors.size());
  for (int i = 0; i < n; ++i)
    puff(global_position() + glm::vec3(0, 0.8f, 0), hero.colors[size_t(i)], 14 / n + (i < 14 % n), 6.0f,
          0.16f, 1.2f, 80.0f, {0, -18.0f, 0}, true);
}

// Blend mode and alpha change together, as an opaque material would not show the 0.3. Only `mats`
// is touched, so the aura and the weapon's light stay as they are. build_model() calls this again
// for new materials.
void Hero::on_stealth(bool on) {
  for (const render::MaterialRef& m : mats) {
    if (!m) continue;
    m->blend = on ? render::Blend::Alpha : render::Blend::Opaque;
    m->albedo.a = on ? 0.3f : 1.0f;
  }
}

// Undoes the hiding in on_died(); the nameplate follows in animate(), which looks at the model's
// visibility.
void Hero::on_respawned() {
  if (hero.model) hero.model->set_visible(true);
}

}  // namespace vo::actors
