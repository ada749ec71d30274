// A shot of the hero's side (bolts, orbs, arrows, daggers, the companions' and the turret's
// shots): it flies straight at constant speed through terrain, strikes combatants through its
// shooter so the hero or companion who fired it is credited, flies on through them when piercing,
// and with an explosion radius bursts on its first contact or at the end of its range. Its look
// (body, trail, light) is the creator's; the flight and the hits are here.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "game/actors/combatant.h"

namespace vo::actors {

class Projectile : public Node3D {
 public:
  Projectile() : Node3D("Projectile") {}

  glm::vec3 dir{0.0f, 0.0f, -1.0f};  // unit flight direction
  double speed = 18.0;
  double max_range = 14.0;
  double dmg = 10.0;                 // base damage handed to the shooter
  glm::vec3 color{0.6f, 0.8f, 1.0f};
  glm::vec3 size{0.2f};              // body box; z along dir
  double radius = 0.5;               // contact radius
  bool pierce = false;
  double force = 2.0;                // knockback of a direct hit; an explosion always pushes 5
  double explode_r = 0.0;            // 0: no explosion
  std::string status;                // applied on hit ("" for none)
  double status_t = 0.0;
  double travelled = 0.0;
  // The fire-burst effect of a burning explosion (drawn by the client), at the point and radius.
  std::function<void(glm::vec3, double)> fire_burst;

  // The dealer credited with every hit. When `owner` is given (the node behind the dealer) and
  // is freed while the shot flies, the shot strikes nothing more and is removed at its next contact.
  void set_shooter(DamageDealer* dealer, WeakRef owner = {});
  DamageDealer* shooter() const;
  // Combatants struck already (each at most once).
  bool has_hit(const Combatant& c) const;

  // One flight step (also run by the tree's fixed-rate step).
  void step(double dt);

 protected:
  void physics(double dt) override { step(dt); }

 private:
  void explode();
  void remove();

  ShooterLink shooter_;
  bool gone_ = false;
  std::vector<WeakRef> hit_list_;
};

}  // namespace vo::actors
