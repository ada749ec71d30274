// The text that floats over the world (name plates, hints, distances, damage numbers): a label
// that keeps its size on screen, drawn over everything with hard pixel edges.
#pragma once
#include <string>

#include "platform/render/text.h"
#include "platform/scene/node.h"

namespace vo::models {

// A label under `parent`, `pixel` world units a picture pixel (of the view height), set in `font`
// pixels with an `outline` pixels wide.
inline render::Label3D* floating_label(Node* parent, std::string name, float pixel, int font, int outline,
                                       std::string text = {}) {
  auto* l = parent->add<render::Label3D>(std::move(name), std::move(text));
  l->pixel_size = pixel;
  l->fixed_size = true;
  l->no_depth_test = true;
  l->filter = render::Filter::Nearest;
  l->set_font_size(font);
  l->set_outline_size(outline);
  return l;
}

}  // namespace vo::models
