/*
 * Shows another player's figure from states that arrive now and then. set_state() only notes the
 * goal position, yaw, animation number and mount, and process() eases the figure toward them and
 * poses its joints. States may come before enter() has built the body: the mount id then waits in
 * `mount`, and the figure stays hidden until its first state. The mount hangs on the model node
 * and the rider on the roll pivot inside it, so lifting or tilting the rider leaves the mount
 * alone.
 */
#include "game/world/client/remote_avatar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/geometric.hpp>

#include "core/utf8.h"
#include "game/models/client/floating_label.h"
#include "game/models/client/mount_model.h"
#include "game/models/mounts.h"

namespace vo::world {

// Also serves as the list of known class ids: enter() falls back to "guardiao" for an id that is
// not a key here.
const std::map<std::string, std::string, std::less<>> CLASS_NAMES = {
    {"guardiao", "Guardião"}, {"arcanista", "Arcanista"}, {"cacador", "Caçador"},
    {"berserker", "Berserker"}, {"sombra", "Sombra"},     {"clerigo", "Clérigo"},
};

namespace {

constexpr float kRollHeight = 0.75f;
constexpr size_t kNameChars = 24;
constexpr double kPi = 3.14159265358979323846;

// A missing key and a value that is not text both give an empty string, so callers need only one
// fallback.
std::string info_text(const ValueDict& info, std::string_view key) {
  const Value* v = info.find(key);
  return v && v->is_text() ? v->as_text() : std::string();
}

}  // namespace

// Each field has its own fallback, as the info may lack it or hold another type. Name "Ana", level
// 12 and class "sombra" give "Ana · NV 12" above "Sombra"; an empty dictionary gives "? · NV 1"
// above an empty line.
std::string plate_text(const ValueDict& info) {
  // Control characters go first, so they neither use up the 24 characters nor break the plate's
  // two lines.
  std::string name = utf8::cut(utf8::strip_control(info_text(info, "name")), kNameChars);
  if (name.empty()) name = "?";
  int64_t level = 1;
  // The range also makes the later cast to int lossless; a level of 0 or 10000 shows as 1.
  if (const Value* v = info.find("level"); v && v->is_int() && v->as_int() >= 1 && v->as_int() <= 9999)
    level = v->as_int();
  auto cls = CLASS_NAMES.find(info_text(info, "cls"));
  const std::string cls_name = cls == CLASS_NAMES.end() ? std::string() : cls->second;
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s · NV %d\n%s", name.c_str(), int(level), cls_name.c_str());
  return buf;
}

RemoteAvatar::RemoteAvatar(ValueDict i) : info(std::move(i)) { set_name("RemoteAvatar"); }

Node3D* RemoteAvatar::joint(std::string_view name) const {
  auto it = j.find(std::string(name));
  return it == j.end() ? nullptr : it->second.get();
}

void RemoteAvatar::enter() {
  if (built_) return;
  built_ = true;
  auto* m = add<Node3D>("Model");
  Node3D* r = models::vox::pivot(m, {0.0f, kRollHeight, 0.0f});
  // Two opposite offsets put the turning point 0.75 above the ground while the figure's feet stay
  // at height 0. Without the second one the figure would float.
  Node3D* root = models::vox::pivot(r, {0.0f, -kRollHeight, 0.0f});
  model = Ref<Node3D>(m);
  roll = Ref<Node3D>(r);
  std::string cls = info_text(info, "cls");
  if (!CLASS_NAMES.count(cls)) cls = "guardiao";
  const Value* app = info.find("app");
  j = models::rig_hero(cls, app && app->is_dict() ? *app : Value(ValueDict{}), root, mats_);

  plate = models::floating_label(this, "Nameplate", 0.0011f, 26, 8);
  plate->set_modulate({0.55f, 0.9f, 1.0f, 1.0f});
  plate->set_position({0.0f, 2.6f, 0.0f});
  plate->set_text(plate_text(info));
  if (!has_state) hide();
  // A mount that arrived before the body was built.
  if (!mount.empty()) {
    // change_mount() takes a reference and assigns it to `mount`, so it gets a copy here rather
    // than the member itself.
    const std::string m_id = mount;
    mount.clear();
    change_mount(m_id);
  }
}

void RemoteAvatar::set_state(glm::vec3 pos, double y, int a, const std::string& m) {
  target = pos;
  yaw = y;
  anim = a;
  // The first state places the figure directly; otherwise it would glide in from wherever the node
  // happened to stand.
  if (!has_state) {
    has_state = true;
    set_position(pos);
    show();
  }
  if (m != mount) {
    if (built_) change_mount(m);
    else mount = m;
  }
}

// The id is stored even when no such mount is found: the figure then stands on foot, and
// set_state() does not try the same id again with each state.
void RemoteAvatar::change_mount(const std::string& m) {
  mount = m;
  if (Node3D* old = mount_node.get())
    if (Node* p = old->parent()) p->remove_child(old);
  mount_node.reset();
  mount_legs.clear();
  Node3D* r = roll.get();
  Node3D* body = model.get();
  if (!r || !body) return;
  // Back to standing height before the hip is measured below, else the lift for the previous mount
  // would be counted in.
  r->set_position({0.0f, kRollHeight, 0.0f});
  if (m.empty() || !models::mounts::find(m)) return;
  auto* node = body->add<Node3D>("Mount");
  float hip = 0.5f;
  // Global positions need the tree; outside it, or without that joint, the hip height stays at
  // 0.5.
  if (Node3D* leg = joint("leg_l"); leg && is_inside_tree())
    hip = leg->global_position().y - body->global_position().y;
  for (const Ref<Node3D>& leg : models::mounts::build(m, node, &mats_)) mount_legs.push_back(leg);
  node->set_scale(glm::vec3(models::mounts::kScale));
  mount_node = Ref<Node3D>(node);
  // Lifts the rider until the hip meets the saddle: with a saddle top of 1.2 and a hip at 0.5, the
  // pivot rises by 0.7 to 1.45.
  r->set_position({0.0f, kRollHeight + models::mounts::saddle_top(m) - hip, 0.0f});
}

void RemoteAvatar::process(double dt) {
  if (!has_state) return;
  t += dt;
  // Taken before the move, so the walking test further down sees the gap as it was at the start of
  // the frame.
  const glm::vec3 d = target - position();
  // Gaps above 12 units are jumped, not slid through. Smaller ones close by a tenfold share of dt,
  // 16% at 0.016; the cap at 1 keeps a long frame from overshooting the target.
  if (glm::length(d) > 12.0f) set_position(target);
  else set_position(position() + d * float(std::min(1.0, 10.0 * dt)));

  if (Node3D* m = model.get()) {
    const double cur = m->rotation().y;
    const double diff = std::remainder(yaw - cur, 2.0 * kPi);
    m->set_rotation_y(float(cur + diff * std::min(1.0, 12.0 * dt)));
  }
  // The legs also swing while the figure is still catching up by more than 0.15 on the ground
  // plane, so it does not slide with stiff legs. Height is left out, so a purely vertical move
  // does not count as walking.
  const bool moving = anim == 1 || std::hypot(d.x, d.z) > 0.15f;
  const double swing = moving ? std::sin(11.0 * t) * 0.7 : 0.0;
  if (j.empty()) return;

  Node3D* leg_l = joint("leg_l");
  Node3D* leg_r = joint("leg_r");
  Node3D* arm_l = joint("arm_l");
  Node3D* arm_r = joint("arm_r");
  // Replaces only the pitch and keeps the joint's other two angles; a joint the rig lacks is
  // skipped.
  auto set_pitch = [](Node3D* n, double p) {
    if (!n) return;
    glm::vec3 rot = n->rotation();
    rot.x = float(p);
    n->set_rotation(rot);
  };
  if (mount_node) {
    models::mounts::rider_pose(leg_l, leg_r, arm_l, arm_r);
    for (size_t i = 0; i < mount_legs.size(); ++i) {
      // Legs 1 and 2 run half a cycle behind 0 and 3, so the two pairs swing in opposition.
      const double phase = (i == 1 || i == 2) ? kPi : 0.0;
      set_pitch(mount_legs[i].get(), moving ? std::sin(9.0 * t + phase) * 0.6 : 0.0);
    }
  } else {
    set_pitch(leg_l, swing);
    set_pitch(leg_r, -swing);
  }
  Node3D* r = roll.get();
  glm::vec3 tilt = r ? r->rotation() : glm::vec3(0.0f);
  const float ease = float(std::min(1.0, 6.0 * dt));
  switch (anim) {
    case 2: set_pitch(arm_r, -1.6 + std::sin(18.0 * t) * 0.9); break;
    case 4:
      set_pitch(arm_l, -2.2);
      set_pitch(arm_r, -2.2);
      break;
    // Tips the figure sideways toward 1.5 radians, nearly a right angle. Any other animation eases
    // the same angle back to 0 below, so it rises gradually.
    case 5: tilt.z += (1.5f - tilt.z) * ease; break;
    default:
      set_pitch(arm_r, -0.8 * swing);
      set_pitch(arm_l, 0.8 * swing);
      break;
  }
  if (anim != 5) tilt.z += (0.0f - tilt.z) * ease;
  // Unlike the sideways tilt, this forward angle is set at once and drops to 0 as soon as the
  // animation is no longer 3.
  tilt.x = anim == 3 ? 0.35f : 0.0f;
  if (r) r->set_rotation(tilt);
}

}  // namespace vo::world
