// The hero's place in the world: the hero node once it registers (held weakly), else a stand-in
// position, and the hero's fields that the character save carries (the stand-in's while there is
// no hero node).
#pragma once
#include <glm/vec3.hpp>

#include "core/value.h"
#include "game/actors/hero_rules.h"
#include "game/world/start_values.h"
#include "platform/scene/node.h"

namespace vo::actors {
class HeroBody;
}

namespace vo::world {

class HeroSlot {
 public:
  explicit HeroSlot(const StartValues& start);

  // The hero; empty while none is registered or once it is freed.
  Ref<Node3D> player;
  // The hero's state and the events its rules report through, owned by the hero node, which sets
  // them when it registers in `player`; they count only while `player` lives.
  actors::HeroState* state = nullptr;
  actors::HeroEvents* events = nullptr;
  // The fields carried in saves while no hero node holds them ("level" from the start level).
  ValueDict hero_fields;
  // Set once the hub has put the hero (or the stand-in) at its start point.
  bool in_world = false;

  bool has_hero() const { return player.valid(); }
  // The hero's state while the hero node lives, else nullptr.
  actors::HeroState* hero_state() const { return player.valid() ? state : nullptr; }
  // The hero's events while the hero node lives, else the quiet ones.
  actors::HeroEvents& hero_events() const { return player.valid() && events ? *events : actors::quiet_events(); }
  // The hero's body and state, or nullptr without one.
  actors::HeroBody* body() const;
  // The hero's position; without a hero, the stand-in's.
  glm::vec3 position() const;
  // Puts the hero (at the free spot nearest `pos`) or the stand-in there; a position that is not
  // finite is refused (false).
  bool put(glm::vec3 pos);
  // Switches the hero's physics step (nothing without a hero).
  void set_physics(bool on);

 private:
  glm::vec3 stand_in_{0.0f};
};

}  // namespace vo::world
