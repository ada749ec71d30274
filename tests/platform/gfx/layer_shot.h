// Pictures of a UI layer drawn over the window, and the pixel count tests take of them.
#pragma once
#include <string>

#include "gl_env.h"
#include "platform/render/canvas.h"
#include "platform/render/image.h"
#include "platform/render/renderer.h"
#include "platform/scene/node.h"
#include "platform/ui/layer.h"

namespace vo::render::testing {

// Draws `layer` at `scale` over an empty frame of `r`'s window and returns the window's picture,
// saved as `file` in the build folder.
inline Image shoot_layer(Renderer& r, ui::Layer& layer, const std::string& file, float scale = 1.0f) {
  SceneTree tree;
  Canvas2D canvas;
  r.overlay = [&](glm::ivec2 size) {
    canvas.begin(size);
    layer.set_view(size, scale);
    layer.draw(canvas);
    canvas.flush(&r);
  };
  r.draw_frame(tree);
  r.overlay = nullptr;
  Image img = r.read_window();
  img.save_png(out_path(file.c_str()).string());
  return img;
}

// Pixels of `img` in [x0, x1) x [y0, y1) whose colour passes `pred`.
template <class Pred>
int count_in(const Image& img, int x0, int y0, int x1, int y1, Pred pred) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += pred(img.pixel(x, y));
  return n;
}

}  // namespace vo::render::testing
