#include "world_fixture.h"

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
}  // namespace vo::terrain::test
