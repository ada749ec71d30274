// The four deep dungeons as the world knows them before anyone enters: id, display name, region
// (its lowest level is the dungeon's level), the preferred entrance cell on the continent, the
// cell far outside the continent where the floors are laid, the titan fought on the last floor,
// and the light and glow colours. Read-only, in the order the world hub creates them.
#pragma once
#include <span>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace vo::activities {

struct DeepDungeonDef {
  std::string_view id;
  std::string_view name;
  std::string_view region;  // region key
  glm::ivec2 entry;         // preferred surface cell (x, z) of the entrance
  glm::ivec3 origin;        // where the floors are placed
  std::string_view boss;    // titan kind of the last floor
  glm::vec3 light;          // the dungeon's point lights
  glm::vec3 glow;           // its portals and status line
};

std::span<const DeepDungeonDef> deep_dungeons();
const DeepDungeonDef* find_deep_dungeon(std::string_view id);

}  // namespace vo::activities
