/*
 * Names the hero's instance by testing the specific flags before the general fallback.
 */
#include "game/world/place_state.h"

#include "core/log.h"

namespace vo::world {

std::string instance_tag(const InstanceState& s) {
  if (!s.in_dungeon) return {};
  if (s.in_house) return "casa";
  if (s.in_arena) return "arena";
  if (s.in_raid) return "raide";
  if (!s.deep_id.empty()) return format("abismo:%s:%d", s.deep_id.c_str(), s.deep_floor);
  return "masmorra";
}

// Leaves deep_id and deep_floor at their defaults; the "abismo" tag needs them filled in
// separately.
InstanceState PlaceState::instance() const {
  InstanceState s;
  s.in_dungeon = in_dungeon;
  s.in_house = in_house;
  s.in_arena = in_arena;
  s.in_raid = in_raid;
  return s;
}

}  // namespace vo::world
