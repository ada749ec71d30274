/*
 * Passes each ground query to the world model; only lava needs two reads, the column's top block
 * and then its height.
 */
#include "game/actors/hero_ground.h"

#include "game/terrain/world.h"

namespace vo::actors {

std::optional<int> WorldGround::lava_height(int x, int z) const {
  if (w_.top_at(x, z) != terrain::LAVA) return std::nullopt;
  return w_.height_at(x, z);
}

bool WorldGround::water(int x, int y, int z) const { return w_.is_water(x, y, z); }

bool WorldGround::ocean(double x, double z) const { return w_.is_ocean(x, z); }

}  // namespace vo::actors
