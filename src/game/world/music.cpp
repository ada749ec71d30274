/*
 * Fixed priority: an instance outranks a living boss, which outranks night.
 */
#include "game/world/music.h"

namespace vo::world {

std::string_view music_choice(bool in_dungeon, bool boss_alive, bool night) {
  if (in_dungeon) return "dungeon";
  if (boss_alive) return "boss";
  if (night) return "night";
  return "explore";
}

}  // namespace vo::world
