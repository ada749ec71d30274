/*
 * Aims and fires from a fixed spot while its life lasts and its owner exists. Each step checks for
 * the end first, then turns the head to the nearest enemy, and builds a shot only when the
 * cooldown has run out. The owner's damage is read anew for each shot.
 */
#include "game/actors/turret.h"

#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

namespace vo::actors {

Turret::Turret() : Node3D("Turret") {
  head = add<Node3D>("Head");
  head->set_position({0.0f, 0.8f, 0.0f});
}

void Turret::set_owner(DamageDealer* dealer, WeakRef owner, std::function<double()> damage) {
  owner_ = dealer;
  owner_node_ = std::move(owner);
  damage_ = std::move(damage);
}

void Turret::break_down() {
  gone_ = true;
  if (fx) fx->burst(global_position() + glm::vec3(0.0f, 0.6f, 0.0f), {0.6f, 0.6f, 0.65f}, 10, 0.8);
  queue_free();
}

void Turret::step(double dt) {
  if (gone_) return;
  life -= dt;
  if (life <= 0.0 || !owner_ || !owner_node_) {
    break_down();
    return;
  }
  // Runs on without a target, so a turret that has waited fires as soon as one comes near. The
  // cooldown is later set to 0.7, not added to, so waiting stores up no extra shots.
  cd -= dt;
  if (!tree()) return;
  const glm::vec3 base = global_position();
  Combatant* target = nearest_enemy(*tree(), base, 11.0);
  if (!target) {
    head->set_rotation_y(head->rotation().y + float(dt));
    return;
  }
  glm::vec3 off = target->world_position() - base;
  // The signs make -z the head's front: a target straight along -z gives angle 0.
  head->set_rotation_y(std::atan2(-off.x, -off.z));
  if (cd > 0.0) return;
  cd = 0.7;
  off.y = 0.0f;
  const float l = glm::length(off);
  auto p = std::make_unique<Projectile>();
  // With the height dropped the shot flies level; a target exactly above or below has no
  // horizontal direction and gets -z instead of a division by zero.
  p->dir = l > 0.0f ? off / l : glm::vec3(0.0f, 0.0f, -1.0f);
  p->dmg = (damage_ ? damage_() : 0.0) * 0.6 + 6.0;
  p->color = {0.5f, 0.9f, 1.0f};
  p->max_range = 12.0;
  p->set_shooter(owner_, owner_node_);
  if (dress_shot) dress_shot(*p);
  Node* host = parent() ? parent() : static_cast<Node*>(this);
  Projectile* shot = host->add_child(std::move(p));
  shot->set_global_position(base + glm::vec3(0.0f, 0.8f, 0.0f));
  ++shots_;
}

}  // namespace vo::actors
