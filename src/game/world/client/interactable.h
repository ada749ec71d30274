// What the world's usable things offer the interact key, the interact button and taps: the
// portals, teleport stones and gather nodes join the group "interactable" when they enter the
// tree; the characters are kept in the hub's own list instead.
#pragma once
#include <string_view>

#include <glm/vec3.hpp>

#include "game/actors/hero_body.h"
#include "game/world/hero_slot.h"

namespace vo::world {

inline constexpr std::string_view kInteractableGroup = "interactable";

class WorldInteractable : public actors::Interactable {
 public:
  // Uses it.
  virtual void interact() = 0;
  // Its hint caption ("[F] Entrar", "[F] Sair da masmorra").
  virtual std::string_view label() const = 0;
  // The interact button's verb, or empty ("Minerar", "Viajar").
  virtual std::string_view action_name() const { return {}; }
};

// Whether the hero exists and stands within `reach` (straight-line) of `at`.
inline bool hero_within(const HeroSlot* hero, glm::vec3 at, float reach) {
  if (!hero || !hero->has_hero()) return false;
  const glm::vec3 d = hero->position() - at;
  return d.x * d.x + d.y * d.y + d.z * d.z <= reach * reach;
}

}  // namespace vo::world
