// The hunter's snare: set on the ground by the skill "armadilha", it arms after 0.5 s and springs
// on the first living combatant (group order) within 1.1: the hit goes through its shooter (kind
// "trap"), the combatant is rooted for 2.5 s, and the trap goes. Unsprung, it goes after 20 s.
// It is in the group "trap", through which the skill keeps at most two in the world. Its look
// is the creator's.
#pragma once
#include "game/actors/combatant.h"
#include "game/actors/effects.h"

namespace vo::actors {

class Trap : public Node3D {
 public:
  Trap();

  double dmg = 15.0;    // damage of the snap, handed to the shooter
  double life = 20.0;   // seconds until it goes
  double armed = 0.5;   // seconds until it can spring
  Effects* fx = nullptr;  // the snap's burst and text

  // The dealer credited with the snap; with `owner` given, a freed owner makes the trap go.
  void set_shooter(DamageDealer* dealer, WeakRef owner = {});
  // Takes the trap out of the group "trap" and frees it at the end of the frame.
  void remove();
  bool removed() const { return gone_; }

  // One physics step.
  void step(double dt);

 protected:
  void physics(double dt) override { step(dt); }

 private:
  ShooterLink shooter_;
  bool gone_ = false;
};

}  // namespace vo::actors
