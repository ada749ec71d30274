// One generated continent shared by every test of the program (generation runs once).
#pragma once
#include <memory>

#include <glm/vec2.hpp>

#include "game/terrain/world.h"

namespace vo::terrain::test {
const World& shared_world();
// The same world for nodes that keep a handle to theirs (a VoxelTerrain).
std::shared_ptr<World> shared_world_handle();
// The chunk of the shared world that holds its start point (chunk coordinates x, z).
glm::ivec2 start_chunk();
}
