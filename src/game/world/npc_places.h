// The seventeen characters of the capital and the towns, in the order the world hub builds them:
// id, role, the class whose hero figure they wear (none for the merchant, who wears his stall
// model), the keys written over that class's default look, the display name and where they
// stand. Graphics-free.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <glm/vec3.hpp>

#include "core/value.h"
#include "game/terrain/world.h"

namespace vo::world {

// Where a character's position is measured from.
enum class NpcAnchor {
  MerchantStall,  // (3.5, column height at (3, -3) + 1.0, -2.5)
  Capital,        // world coordinates as given
  Outpost,        // the forest outpost's site + offset
  Post,           // the town site of `region` + offset
};

struct NpcLookKey {
  std::string_view key;
  int value;  // ignored for "sex"
  std::string_view text;  // the value of "sex"
};

struct NpcPlace {
  std::string_view id;
  std::string_view role;   // "shop", "forge", "auction", "arena" or "quest"
  std::string_view cls;    // empty: the merchant's own model
  std::span<const NpcLookKey> look;
  NpcAnchor anchor;
  glm::vec3 offset;        // position, or offset from the anchor's site (y is the height)
  terrain::RegionId region = terrain::RegionId::Campos;  // the town of a Post anchor
};

// The table in build order.
std::span<const NpcPlace> npc_places();
// The name on the character's plate: the quest giver's name for "quest" characters, the keepers'
// titles for the others.
std::string npc_display_name(const NpcPlace& p);
// The class's default look with the place's keys written over it (empty for the merchant).
Value npc_appearance(const NpcPlace& p);
// Where the character stands in the generated world.
glm::vec3 npc_world_position(const NpcPlace& p, const terrain::World& w);

}  // namespace vo::world
