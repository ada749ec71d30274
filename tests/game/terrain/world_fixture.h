// One generated continent shared by every test of the program (generation runs once).
#pragma once
#include "game/terrain/world.h"

namespace vo::terrain::test {
const World& shared_world();
}
