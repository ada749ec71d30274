/*
 * Moves a shot along its direction and passes its hits to the dealer behind the shooter link. Each
 * step moves first, then tests the enemy group at the new position, then checks the range, so a
 * contact on the last step counts before the shot expires. The hit list lasts for the whole flight
 * and keeps a piercing shot from striking the same combatant again, while gone_ turns away steps
 * that come after removal was queued.
 */
#include "game/actors/projectile.h"

#include <algorithm>
#include <cmath>

namespace vo::actors {

void Projectile::set_shooter(DamageDealer* dealer, WeakRef owner) { shooter_ = ShooterLink(dealer, std::move(owner)); }

DamageDealer* Projectile::shooter() const { return shooter_.dealer(); }

bool Projectile::has_hit(const Combatant& c) const {
  const Node* n = &c.node();
  return std::any_of(hit_list_.begin(), hit_list_.end(), [&](const WeakRef& r) { return r.get() == n; });
}

void Projectile::remove() {
  gone_ = true;
  queue_free();
}

void Projectile::explode() {
  if (DamageDealer* d = shooter()) {
    if (status == "burn" && fire_burst) fire_burst(global_position(), explode_r);
    d->area_hit(global_position(), explode_r, dmg, 5.0, status, status_t, color);
  }
  remove();
}

void Projectile::step(double dt) {
  if (gone_) return;
  set_position(position() + dir * float(speed * dt));
  travelled += speed * dt;
  if (tree()) {
    glm::vec3 at = global_position();
    for (Node* n : tree()->group(kEnemyGroup)) {
      Combatant* c = as_combatant(n);
      if (!c || !c->alive() || has_hit(*c)) continue;
      glm::vec3 off = c->world_position() + glm::vec3(0.0f, 0.7f, 0.0f) - at;
      double r = c->hit_radius();
      // Contact is an upright cylinder around a point 0.7 above the combatant's position: with
      // radius 0.5 and a hit radius of 0, the shot must be within 0.85 sideways and 1.2 in height.
      if (std::hypot(off.x, off.z) >= radius + 0.35 + r || std::abs(off.y) >= 1.2 + r) continue;
      hit_list_.push_back(c->node().weak());
      if (explode_r > 0) {
        explode();
        return;
      }
      DamageDealer* d = shooter();
      if (!d) {
        remove();
        return;
      }
      d->hit_enemy(*c, dmg, dir, force, hit_kind::proj);
      if (!status.empty()) c->apply_status(status, status_t);
      if (!pierce) {
        remove();
        return;
      }
    }
  }
  if (travelled >= max_range) {
    if (explode_r > 0) explode();
    else remove();
  }
}

}  // namespace vo::actors
