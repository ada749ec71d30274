/*
 * Generates the test world once, on first request, even with several threads asking, and lends it
 * out; the static handle keeps references to it valid between tests.
 */
#include "world_fixture.h"

#include <cmath>
#include <memory>
#include <mutex>

#include "core/log.h"

namespace vo::terrain::test {
std::shared_ptr<World> shared_world_handle() {
  static std::once_flag once;
  static std::shared_ptr<World> world;
  std::call_once(once, [] { world = generate(WORLD_SEED); });
  return world;
}
const World& shared_world() { return *shared_world_handle(); }
glm::ivec2 start_chunk() {
  const glm::vec3 spawn = shared_world().spawn_point();
  return {chunk_of(int(std::floor(spawn.x))), chunk_of(int(std::floor(spawn.z)))};
}
}  // namespace vo::terrain::test
