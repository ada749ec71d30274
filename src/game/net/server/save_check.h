// The server's checks on a character save sent by a client.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace vo::net {

// Largest count of one material the server keeps in a save.
constexpr int64_t SAVE_COUNT_MAX = 99999;

// The server's cut of a save sent by a client of class `cls`, given the stored one (empty when
// none): level 1..140 and at most the stored level + 5 (3 without a stored save), xp at least
// 0, ether_level within the stored one + 20; gold, ether, potions, inventory and equipment
// removed; a position that is not finite removed. The fields the client keeps are checked
// against the game's tables: materials (known ids, counts 1..SAVE_COUNT_MAX), professions
// (known ids, skill 0..100), chosen production professions (at most two), talents (nodes of
// the class's tree within their points and level, hanging from a learned node, all within the
// points the level grants), the specialisation (one of the class's, from its level), the cart
// flag, owned mounts (catalogue ids) and the active mount (an owned one). What fails is
// removed and named in `dropped`.
Value validate_save(const Value& data, const Value& stored, std::string_view cls,
                    std::vector<std::string>* dropped = nullptr);

}  // namespace vo::net
