/*
 * Finds targets by walking the enemy group and casting each node, so a group member that does not
 * implement Combatant is passed over like a dead one. The two searches measure differently: the
 * area search works on the ground plane and counts hit radius, while the nearest search runs
 * centre to centre in 3D. Both hand out plain pointers that own nothing.
 */
#include "game/actors/combatant.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace vo::actors {

Combatant* as_combatant(Node* n) { return dynamic_cast<Combatant*>(n); }

bool from_behind(glm::vec3 dir, glm::vec3 facing) { return glm::dot(dir, facing) > 0.3f; }

std::vector<Combatant*> enemies_in(const SceneTree& tree, glm::vec3 center, double r) {
  std::vector<Combatant*> out;
  for (Node* n : tree.group(kEnemyGroup)) {
    Combatant* c = as_combatant(n);
    if (!c || !c->alive()) continue;
    glm::vec3 p = c->world_position();
    double flat = std::hypot(double(p.x) - center.x, double(p.z) - center.z);
    // With r 3 and hit radius 0.5, a centre 3.5 away still counts.
    if (flat <= r + c->hit_radius() && std::abs(double(p.y) - center.y) < 2.5) out.push_back(c);
  }
  return out;
}

Combatant* nearest_enemy(const SceneTree& tree, glm::vec3 from, double max_d,
                         const std::vector<const Combatant*>& skip) {
  Combatant* best = nullptr;
  double best_d = max_d;
  for (Node* n : tree.group(kEnemyGroup)) {
    Combatant* c = as_combatant(n);
    if (!c || !c->alive() || std::find(skip.begin(), skip.end(), c) != skip.end()) continue;
    double d = glm::distance(glm::dvec3(c->world_position()), glm::dvec3(from));
    if (d < best_d) {
      best_d = d;
      best = c;
    }
  }
  return best;
}

}  // namespace vo::actors
