/*
 * Places the label from the canvas width, so it follows window resizes.
 */
#include "game/shell/client/overlay_item.h"

namespace vo::shell {

void FpsLabel::draw(render::Canvas2D& canvas) {
  canvas.outlined_text(text, {float(canvas.size().x / 2 - 30), 4.0f}, 14.0f, {1, 1, 1, 1}, 6, {0, 0, 0, 1});
}

}  // namespace vo::shell
