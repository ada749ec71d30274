// The engineering turret ("torreta"): placed in front of the hero, for 25 s it turns its head to
// the nearest living combatant within 11 and shoots it every 0.7 s (the first shot 0.4 s after
// placement at the earliest) with projectiles credited to its owner, worth the owner's damage
// x 0.6 + 6. Without a target it sweeps its head at 1 rad/s. It breaks down with a grey burst
// when its time is over or its owner is gone. Its look and its shots' looks are the creator's.
#pragma once
#include <functional>

#include "game/actors/combatant.h"
#include "game/actors/effects.h"
#include "game/actors/projectile.h"

namespace vo::actors {

class Turret : public Node3D {
 public:
  Turret();

  double life = 25.0;  // seconds until it breaks down
  double cd = 0.4;     // seconds until the next shot
  Node3D* head = nullptr;  // the turning top, 0.8 above the base
  Effects* fx = nullptr;
  // Gives a new shot its look before it enters the tree.
  std::function<void(Projectile&)> dress_shot;

  // The owner: credited with every shot; `damage` reads the owner's damage when a shot is made.
  void set_owner(DamageDealer* dealer, WeakRef owner, std::function<double()> damage);
  // Shots fired so far.
  int shots() const { return shots_; }

  void step(double dt);

 protected:
  void physics(double dt) override { step(dt); }

 private:
  void break_down();
  DamageDealer* owner_ = nullptr;
  WeakRef owner_node_;
  std::function<double()> damage_;
  bool gone_ = false;
  int shots_ = 0;
};

}  // namespace vo::actors
