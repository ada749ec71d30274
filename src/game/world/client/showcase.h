// The showcase: a still line-up of models on the ground near the spawn point, for looking at the
// figures side by side. Row 1 holds the six hero classes (even places in the class's default
// look, odd ones in a random female look without beard), each in its standing pose, and a goblin;
// row 2 the goblin king and the moss golem; behind them six pieces of scenery. Every figure turns
// to yaw pi, and 0.5 rad further when `side` is set.
#pragma once
#include <vector>

#include <glm/vec3.hpp>

#include "core/rng.h"
#include "platform/scene/node.h"

namespace vo::world {

struct Showcase {
  std::vector<Node3D*> figures;  // row 1, row 2, then the scenery, in that order
  glm::vec3 hero_at{0.0f};       // where the hidden hero and the camera focus go
};

// Builds the line-up under `parent` on ground height `ground_y` (the column at (0, 0) plus 1.0).
Showcase build_showcase(Node3D& parent, float ground_y, bool side, Pcg32& rng);

}  // namespace vo::world
