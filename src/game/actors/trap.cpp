/*
 * Runs a snare from arming to its single snap. Each step counts both timers down, removes the trap
 * if its life is over or its owner was freed, and only then searches the enemy group. The first
 * match ends the search and the trap, so one trap catches one combatant.
 */
#include "game/actors/trap.h"

#include <glm/geometric.hpp>

#include "game/actors/hero_skills.h"

namespace vo::actors {

Trap::Trap() : Node3D("Trap") { add_to_group(kTrapGroup); }

void Trap::set_shooter(DamageDealer* dealer, WeakRef owner) { shooter_ = ShooterLink(dealer, std::move(owner)); }

void Trap::remove() {
  if (gone_) return;
  gone_ = true;
  // Leaves the group at once, because the node lives on until the queued free and a spent trap
  // must not be counted among the set ones.
  remove_from_group(kTrapGroup);
  queue_free();
}

void Trap::step(double dt) {
  if (gone_) return;
  life -= dt;
  armed -= dt;
  if (life <= 0.0 || shooter_.orphaned()) {
    remove();
    return;
  }
  DamageDealer* shooter = shooter_.dealer();
  if (armed > 0.0 || !tree() || !shooter) return;
  const glm::vec3 at = global_position();
  for (Node* n : tree()->group(kEnemyGroup)) {
    Combatant* c = as_combatant(n);
    if (!c || !c->alive() || glm::distance(c->world_position(), at) >= 1.1f) continue;
    shooter->hit_enemy(*c, dmg, glm::vec3(0.0f), 0.0, hit_kind::trap);
    c->apply_status("root", 2.5);
    if (fx) {
      fx->burst(at + glm::vec3(0.0f, 0.3f, 0.0f), {0.9f, 0.85f, 0.7f}, 8, 0.6);
      fx->popup("Preso!", c->world_position() + glm::vec3(0.0f, 2.0f, 0.0f), {0.9f, 0.9f, 0.9f});
    }
    remove();
    return;
  }
}

}  // namespace vo::actors
