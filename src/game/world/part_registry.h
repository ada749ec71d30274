// Where the parts that join the world register themselves: the HUD, and the per-frame steps that
// run at fixed places of the hub's loop. A step added with an owner node runs only while that
// node lives and is dropped once it is freed.
#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "game/world/hud_rules.h"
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

  // The world's interaction as the HUD's talk button and tap gesture use it, set by the part
  // that holds the usable things: the caption of what is near to talk to or use (empty: nothing),
  // using it, and a tap at a window pixel (talk to or walk to what lies nearest it on screen).
  struct Interaction {
    std::function<std::string()> label;
    std::function<void()> use;
    std::function<void(glm::vec2)> tap;
  } interaction;
  // The quest part's tracker record and the tracked quest's target; without a quest part the
  // tracker shows the hint to open the journal and the minimap no target.
  std::function<QuestTracker()> quest_info;
  std::function<std::optional<glm::vec3>()> quest_target;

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
