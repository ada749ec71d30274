// Where the parts that join the world register themselves: the HUD, and the per-frame steps that
// run at fixed places of the hub's loop. A step added with an owner node runs only while that
// node lives and is dropped once it is freed.
#pragma once
#include <array>
#include <functional>
#include <vector>

#include "platform/scene/node.h"

namespace vo::world {

// The places of the hub's per-frame loop that registered steps take, in loop order. The hub runs
// a place only under its condition.
enum class LoopPhase {
  Quests,     // after the clock and the music, with a hero
  Guides,     // the guide arrows
  Spawning,   // after streaming, in the open world with a hero
  OpenWorld,  // night events and the world-boss timer, in the open world
  Hotkeys,    // with a HUD
  Hud,        // last, with a HUD and a hero
};
inline constexpr int kLoopPhases = 6;

class PartRegistry {
 public:
  using Step = std::function<void(double delta)>;

  // The HUD; empty while none is registered or once it is freed.
  WeakRef hud;

  // Adds a step at `phase`; with an owner it runs only while the owner lives.
  void add_step(LoopPhase phase, Step step, Owner owner = {});
  // Runs the live steps of `phase` in the order they were added; drops those whose owner is gone.
  void run(LoopPhase phase, double delta);

 private:
  struct Entry {
    Step step;
    Owner owner;
  };
  std::array<std::vector<Entry>, kLoopPhases> steps_;
};

}  // namespace vo::world
