/*
 * Converts enemy and gather spots to dictionaries through two overloads; an enemy's region goes
 * out as its text id, looked up with region_id, not its number.
 */
#include "game/terrain/spot_records.h"

namespace vo::terrain {

Value to_value(const EnemySpot& s) {
  return Value(ValueDict{{"id", s.id},
                         {"pos", s.pos},
                         {"region", region_id(s.region)},
                         {"kind", s.kind},
                         {"level", s.level},
                         {"respawn", s.respawn}});
}

Value to_value(const GatherSpot& s) {
  return Value(ValueDict{{"pos", s.pos}, {"kind", s.kind}, {"respawn", s.respawn}});
}

}  // namespace vo::terrain
