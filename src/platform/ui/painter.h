// Painter: what a widget draws with. It wraps the window's Canvas2D, works in interface units
// (window pixels divided by the UI scale) and adds the kit's own pieces: flat panel styles with
// rounded corners, and text from the glyph atlas with outline and drop shadow.
#pragma once
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/render/canvas.h"
#include "platform/ui/text_face.h"

namespace vo::ui {

// A flat panel style: background, border colour, border width and corner radius.
struct Style {
  glm::vec4 bg{0, 0, 0, 0};
  glm::vec4 border{0, 0, 0, 0};
  float border_width = 0.0f;
  float radius = 0.0f;
};

// How a text is drawn.
struct TextStyle {
  int size = 14;  // font size in interface units
  glm::vec4 color{1, 1, 1, 1};
  glm::vec4 outline_color{0, 0, 0, 1};
  int outline = 0;  // outline width in interface units; 0: none
  glm::vec4 shadow_color{0, 0, 0, 0};  // alpha 0: no shadow
  glm::vec2 shadow_offset{1, 1};
  bool bold = false;
};

// Colour helpers: darkened by f scales red, green and blue by 1 - f; lightened moves each toward
// 1 by f; alpha stays.
glm::vec4 darkened(glm::vec4 c, float f);
glm::vec4 lightened(glm::vec4 c, float f);
glm::vec4 with_alpha(glm::vec4 c, float a);

class Painter {
 public:
  Painter(render::Canvas2D& canvas, GlyphAtlas& atlas, float scale);

  render::Canvas2D& canvas() { return canvas_; }
  GlyphAtlas& atlas() { return atlas_; }
  float scale() const { return scale_; }
  // Pixels per interface unit; scaled widgets change it while their subtree draws.
  void set_scale(float s) { scale_ = s > 0.0f ? s : scale_; }
  // Multiplies the alpha of everything drawn (fading widgets).
  float opacity = 1.0f;
  // Origin of the widget being drawn, in interface units.
  glm::vec2 origin{0};

  void rect(glm::vec2 pos, glm::vec2 size, glm::vec4 color);
  void rect_outline(glm::vec2 pos, glm::vec2 size, glm::vec4 color, float width = 1.0f);
  void gradient(glm::vec2 pos, glm::vec2 size, glm::vec4 top, glm::vec4 bottom);
  void triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec4 color);
  void polygon(const std::vector<glm::vec2>& points, glm::vec4 color);
  void line(glm::vec2 a, glm::vec2 b, glm::vec4 color, float width = 1.0f);
  void circle(glm::vec2 center, float radius, glm::vec4 color, int segments = 24);
  void ring(glm::vec2 center, float radius, glm::vec4 color, float width = 1.0f, int segments = 24);
  void arc(glm::vec2 center, float radius, float a0, float a1, glm::vec4 color, float width = 1.0f, int segments = 24);
  void image(const render::TextureRef& tex, glm::vec2 pos, glm::vec2 size, glm::vec4 modulate = {1, 1, 1, 1},
             glm::vec4 uv = {0, 0, 1, 1});
  // A rounded box in a flat style.
  void panel(glm::vec2 pos, glm::vec2 size, const Style& style);

  // Text laid out by layout_text, its top-left at `pos`; `align` 0 left, 0.5 centre, 1 right
  // for each line within `box_width` (0: the layout's own width).
  void text(const TextLayout& lay, const std::vector<Span>& spans, glm::vec2 pos, const TextStyle& st,
            float align = 0.0f, float box_width = 0.0f);
  // One plain line; returns its size.
  glm::vec2 text_line(std::string_view text, glm::vec2 pos, const TextStyle& st);
  // Size of a plain line at `size` interface units.
  glm::vec2 measure(std::string_view text, int size, bool bold = false);
  // Font pixel size used for `size` interface units at this scale.
  int device_px(int size) const;

  void push_clip(glm::vec2 pos, glm::vec2 size);
  void pop_clip();

 private:
  glm::vec4 fade(glm::vec4 c) const { return {c.r, c.g, c.b, c.a * opacity}; }
  void glyph_pass(const TextLayout& lay, const std::vector<Span>* spans, glm::vec2 pos, float align, float box_w,
                  glm::vec4 color, bool use_span_color, int outline, bool bold_default);
  render::Canvas2D& canvas_;
  GlyphAtlas& atlas_;
  float scale_;
};

}  // namespace vo::ui
