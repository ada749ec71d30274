#include "world_fixture.h"

#include <memory>
#include <mutex>

#include "core/log.h"

namespace vo::terrain::test {
const World& shared_world() {
  static std::once_flag once;
  static std::unique_ptr<World> world;
  std::call_once(once, [] { world = generate(WORLD_SEED); });
  return *world;
}
}  // namespace vo::terrain::test
