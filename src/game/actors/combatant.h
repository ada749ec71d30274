// The contract between everything the hero's side can strike and everything that strikes for it.
// Hostile actors are nodes in the scene group "enemy" that implement `Combatant`; attackers never
// ask for a type: they walk the group, skip members that are not alive, measure from the node's
// position widened by its hit radius, and call take_hit and apply_status. Hits of the hero's side
// are credited through a `DamageDealer` (the hero, companions), whose own rules decide the damage.
#pragma once
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/scene/node.h"

namespace vo::actors {

// Kinds of hit, passed on unchanged from the dealer to take_hit; only "melee" changes what a
// receiver does (the shatter of a frozen monster, the hit from behind).
namespace hit_kind {
inline constexpr std::string_view melee = "melee";
inline constexpr std::string_view area = "area";
inline constexpr std::string_view proj = "proj";
inline constexpr std::string_view spell = "spell";
inline constexpr std::string_view trap = "trap";
inline constexpr std::string_view pet = "pet";
}  // namespace hit_kind

// A push above this force is a heavy hit (it breaks a monster's windup and hops it higher).
inline constexpr double kHeavyForce = 6.0;
// Scene group of every Combatant.
inline constexpr std::string_view kEnemyGroup = "enemy";

class Combatant {
 public:
  virtual ~Combatant() = default;

  // The node that stands for the combatant; every distance is measured from its position.
  virtual Node3D& node() = 0;
  const Node3D& node() const { return const_cast<Combatant*>(this)->node(); }
  // Where the combatant stands in the world (its node's global position).
  glm::vec3 world_position() const { return node().global_position(); }

  // True until the actor's death begins.
  virtual bool alive() const = 0;
  // Body size beyond the centre, added by attackers to their reach (measured horizontally).
  virtual float hit_radius() const = 0;
  // Horizontal unit direction the actor looks along.
  virtual glm::vec3 facing() const = 0;
  // Kind id: a monster kind, a boss kind, "rival" or "fenda".
  virtual std::string_view kind() const = 0;
  virtual double hp() const = 0;
  virtual double max_hp() const = 0;

  // One incoming hit: `dmg` is final (the attacker applied crit and multipliers), `dir` the push
  // direction (may be zero), `force` the knockback strength (0: none; above kHeavyForce: heavy),
  // `crit` marks a critical hit, `kind` names its source. Does nothing once not alive.
  virtual void take_hit(double dmg, glm::vec3 dir, double force, bool crit, std::string_view kind = "") = 0;
  // An incoming status: "stun", "freeze", "slow", "root", "taunt" or "burn" for `dur` seconds;
  // any other kind is ignored.
  virtual void apply_status(std::string_view kind, double dur) = 0;

  // Members that only some implementers offer; a combatant without them is not frozen, not
  // temporary and has no telegraph.
  virtual double freeze_t() const { return 0.0; }
  virtual bool temporary() const { return false; }
  virtual Node3D* tele() const { return nullptr; }
};

// The combatant behind a node of the group "enemy", or nullptr.
Combatant* as_combatant(Node* n);

// True when a "melee" hit pushing along `dir` strikes a target looking along `facing` from
// behind (dot product above 0.3).
bool from_behind(glm::vec3 dir, glm::vec3 facing);

// Living members of the group "enemy", in group order, whose horizontal distance from `center`
// is at most `r` plus their hit radius and whose height differs from it by less than 2.5.
std::vector<Combatant*> enemies_in(const SceneTree& tree, glm::vec3 center, double r);
// The living member of the group "enemy" not in `skip` nearest to `from` (full 3D distance,
// below `max_d`); the first in group order on equal distances; nullptr when there is none.
Combatant* nearest_enemy(const SceneTree& tree, glm::vec3 from, double max_d,
                         const std::vector<const Combatant*>& skip = {});

// The members through which hits of the hero's side are credited. Projectiles, traps, turrets,
// the pet and the damaging zones hold their dealer (`shooter`) and call it; each dealer applies
// its own crit and multiplier rules.
class DamageDealer {
 public:
  virtual ~DamageDealer() = default;
  // One hit on `e`: `base` is the damage before crit, spread and situational multipliers, `d`
  // the push direction (may be zero), `force` the knockback.
  virtual void hit_enemy(Combatant& e, double base, glm::vec3 d, double force, std::string_view kind = "") = 0;
  // Hits every combatant in reach of `center` (kind "area"), then applies `status` (empty for
  // none) for `status_t` seconds; `col` colours the impact effect.
  virtual void area_hit(glm::vec3 center, double r, double dmg, double force, std::string_view status,
                        double status_t, glm::vec3 col) = 0;
  // The combatants in reach of `center` (see the free function of the same name).
  virtual std::vector<Combatant*> enemies_in(glm::vec3 center, double r) = 0;
};

// The dealer a shot or a snare credits its hits to and, when one was given, the node behind it:
// once that node is freed the dealer is no longer reached.
class ShooterLink {
 public:
  ShooterLink() = default;
  ShooterLink(DamageDealer* dealer, WeakRef owner)
      : dealer_(dealer), owner_(std::move(owner)), owned_(owner_.unsafe_ptr() != nullptr) {}
  // Whether the node behind the dealer was given and is gone.
  bool orphaned() const { return owned_ && !owner_; }
  // The dealer; null without one or once orphaned.
  DamageDealer* dealer() const { return orphaned() ? nullptr : dealer_; }

 private:
  DamageDealer* dealer_ = nullptr;
  WeakRef owner_;
  bool owned_ = false;
};

}  // namespace vo::actors
