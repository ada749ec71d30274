// Which music track the open world asks for.
#pragma once
#include <string_view>

namespace vo::world {

// "dungeon" inside any instance (house and arena too), "boss" while a boss is alive, "night" at
// night, else "explore".
std::string_view music_choice(bool in_dungeon, bool boss_alive, bool night);

}  // namespace vo::world
