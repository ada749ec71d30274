// What a start mode of the world does after the hub has set itself up: normal play, the world boss beside
// the hero, the showcase line-up, or an instance mode, which this world cannot enter and which
// then starts normal play.
#pragma once
#include <string_view>

namespace vo::world {

enum class StartEffect { normal, worldboss, showcase, instance };

// "worldboss", "showcase"; the instance modes "dungeon", "raid", "arena", "house", "mythic",
// "boss", "deep", "titan", "rift" and "event"; "" or any other text is normal play.
StartEffect start_effect(std::string_view mode);

}  // namespace vo::world
