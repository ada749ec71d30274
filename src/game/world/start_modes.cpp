/*
 * Compares the mode exactly and case-sensitively, first with two single names, then with a table
 * of ten instance names; whatever matches none of them falls through to normal.
 */
#include "game/world/start_modes.h"

#include <array>

namespace vo::world {

StartEffect start_effect(std::string_view mode) {
  static constexpr std::array<std::string_view, 10> kInstance = {"dungeon", "raid", "arena", "house", "mythic",
                                                                 "boss",    "deep", "titan", "rift",  "event"};
  if (mode == "worldboss") return StartEffect::worldboss;
  if (mode == "showcase") return StartEffect::showcase;
  for (std::string_view m : kInstance)
    if (mode == m) return StartEffect::instance;
  return StartEffect::normal;
}

}  // namespace vo::world
