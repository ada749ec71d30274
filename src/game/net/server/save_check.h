// The server's checks on a character save sent by a client.
#pragma once
#include "core/value.h"

namespace vo::net {

// The server's cut of a save sent by a client, given the stored one (empty when none): level
// 1..140 and at most the stored level + 5 (3 without a stored save), xp at least 0,
// ether_level within the stored one + 20; gold, ether, potions, inventory and equipment
// removed; a position that is not finite removed.
Value validate_save(const Value& data, const Value& stored);

}  // namespace vo::net
