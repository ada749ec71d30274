// What the shell draws over the window with the 2D canvas: the frame-rate label and the message
// boxes. The main scene draws the visible ones among its children, in tree order, after the
// window's pictures.
#pragma once
#include <string>

#include <glm/vec2.hpp>

#include "platform/render/canvas.h"
#include "platform/scene/node.h"

namespace vo::shell {

class OverlayItem : public Node {
 public:
  using Node::Node;
  bool visible = false;
  // Draws the item into a canvas of the window's size.
  virtual void draw(render::Canvas2D& canvas) = 0;
};

// The frame-rate label: its text at font size 14 over a black outline of 6 pixels, 4 pixels from
// the top with its left edge 30 pixels left of the window's centre.
class FpsLabel : public OverlayItem {
 public:
  explicit FpsLabel(std::string name = "FpsLabel") : OverlayItem(std::move(name)) {}
  std::string text;
  void draw(render::Canvas2D& canvas) override;
};

}  // namespace vo::shell
