// The pen of the flat icon glyphs: shapes placed in fractions of the icon's side, each drawn over
// a dark under-stroke (none in ghost mode, the faint outline of an empty slot).
#pragma once
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "platform/ui/painter.h"

namespace vo::gameui {

struct GlyphPen {
  ui::Painter& p;
  glm::vec2 o;
  float s;
  glm::vec4 ink{0.08f, 0.06f, 0.1f, 1.0f};
  float outline = 0.05f;   // the polygons' outline width, a share of the side (2 pixels at least)
  float dot_pad = 0.025f;  // how far a dot's dark disc reaches past it
  bool ghost = false;

  glm::vec2 at(glm::vec2 f) const { return o + f * s; }
  void poly(std::initializer_list<glm::vec2> pts, glm::vec4 col) const {
    std::vector<glm::vec2> q;
    for (glm::vec2 f : pts) q.push_back(at(f));
    if (!ghost) {
      const float w = std::max(2.0f, outline * s);
      for (size_t i = 0; i < q.size(); ++i) p.line(q[i], q[(i + 1) % q.size()], ink, w);
    }
    p.polygon(q, col);
  }
  void tri(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec4 col) const { poly({a, b, c}, col); }
  void line(glm::vec2 a, glm::vec2 b, glm::vec4 col, float w) const {
    if (!ghost) p.line(at(a), at(b), ink, (w + 0.04f) * s);
    p.line(at(a), at(b), col, w * s);
  }
  void dot(glm::vec2 c, float r, glm::vec4 col) const {
    if (!ghost) p.circle(at(c), (r + dot_pad) * s, ink, 16);
    p.circle(at(c), r * s, col, 16);
  }
  void arc(glm::vec2 c, float r, float a0, float a1, glm::vec4 col, float w, int seg) const {
    p.arc(at(c), r * s, a0, a1, col, w * s, seg);
  }
};

}  // namespace vo::gameui
