// A full-screen flash of one colour over the HUD layer that fades to transparent and then goes.
#pragma once
#include <glm/vec3.hpp>

#include "platform/ui/layer.h"

namespace vo::world {

// Lays a flash of `color` at `alpha` over the whole layer, fading out over `dur` seconds.
void screen_flash(ui::Layer& layer, glm::vec3 color, double alpha, double dur);

}  // namespace vo::world
