// The spot records as string-keyed dictionaries (the shape other parts and the wire expect).
#pragma once
#include "core/value.h"
#include "game/terrain/world.h"

namespace vo::terrain {

// {id, pos, region, kind, level, respawn}; the live-monster handle is local and not included.
Value to_value(const EnemySpot& s);
// {pos, kind, respawn}.
Value to_value(const GatherSpot& s);

}  // namespace vo::terrain
