#include "game/world/part_registry.h"

#include <algorithm>

namespace vo::world {

void PartRegistry::add_step(LoopPhase phase, Step step, Owner owner) {
  if (step) steps_[size_t(phase)].push_back({std::move(step), std::move(owner)});
}

void PartRegistry::run(LoopPhase phase, double delta) {
  std::vector<Entry>& list = steps_[size_t(phase)];
  std::erase_if(list, [](const Entry& e) { return !e.owner.alive(); });
  // A step may add steps; those first run on the next frame.
  const size_t n = list.size();
  for (size_t i = 0; i < n && i < list.size(); ++i)
    if (list[i].owner.alive()) {
      Step s = list[i].step;  // the list may grow while it runs
      s(delta);
    }
}

}  // namespace vo::world
