// One generated continent shared by every test of the program (generation runs once).
#pragma once
#include <memory>

#include "game/terrain/world.h"

namespace vo::terrain::test {
const World& shared_world();
// The same world for nodes that keep a handle to theirs (a VoxelTerrain).
std::shared_ptr<World> shared_world_handle();
}
