/*
 * Translates drawing calls in interface units into canvas calls in device pixels. Shapes add
 * origin to their positions, multiply positions and lengths by scale_ and pass their colour
 * through fade(). Text is laid out at a device pixel size, so a TextLayout is already in pixels:
 * text() scales only its position and box, and glyph_pass() works in pixels throughout. Sizes
 * handed back to the caller are divided by scale_ again.
 */
#include "platform/ui/painter.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "core/utf8.h"

namespace vo::ui {

// f runs from 0 (unchanged) to 1 (black) and is not clamped; alpha is kept. A channel of 0.8 with
// f = 0.25 becomes 0.6.
glm::vec4 darkened(glm::vec4 c, float f) { return {c.r * (1 - f), c.g * (1 - f), c.b * (1 - f), c.a}; }
// The same towards white: a channel of 0.6 with f = 0.25 becomes 0.7.
glm::vec4 lightened(glm::vec4 c, float f) { return {c.r + (1 - c.r) * f, c.g + (1 - c.g) * f, c.b + (1 - c.b) * f, c.a}; }
glm::vec4 with_alpha(glm::vec4 c, float a) { return {c.r, c.g, c.b, a}; }

// A scale of zero or less becomes 1, since text_line() and measure() divide by it.
Painter::Painter(render::Canvas2D& canvas, GlyphAtlas& atlas, float scale)
    : canvas_(canvas), atlas_(atlas), scale_(scale > 0.0f ? scale : 1.0f) {}

// Rounded to a whole pixel size, at least 1: size 13 at scale 1.25 is 16.25, so 16.
int Painter::device_px(int size) const { return std::max(1, int(std::lround(float(size) * scale_))); }

void Painter::rect(glm::vec2 p, glm::vec2 s, glm::vec4 c) {
  if (s.x <= 0 || s.y <= 0) return;
  canvas_.rect((origin + p) * scale_, s * scale_, fade(c));
}

// The outline never gets thinner than one device pixel, so it stays visible at small scales.
void Painter::rect_outline(glm::vec2 p, glm::vec2 s, glm::vec4 c, float w) {
  if (s.x <= 0 || s.y <= 0) return;
  canvas_.rect_outline((origin + p) * scale_, s * scale_, fade(c), std::max(1.0f, w * scale_));
}

void Painter::gradient(glm::vec2 p, glm::vec2 s, glm::vec4 top, glm::vec4 bottom) {
  // Eight bands: enough for the small plates the HUD draws.
  constexpr int kBands = 8;
  for (int i = 0; i < kBands; ++i) {
    // Each band takes the colour at its middle, so t runs from 0.0625 to 0.9375 and the end
    // colours themselves are not reached.
    const float t = (float(i) + 0.5f) / kBands;
    // The extra 0.01 makes neighbouring bands overlap slightly, so that rounding leaves no gap
    // between them.
    rect({p.x, p.y + s.y * float(i) / kBands}, {s.x, s.y / kBands + 0.01f}, top + (bottom - top) * t);
  }
}

void Painter::triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec4 col) {
  canvas_.triangle((origin + a) * scale_, (origin + b) * scale_, (origin + c) * scale_, fade(col));
}

void Painter::polygon(const std::vector<glm::vec2>& pts, glm::vec4 col) {
  std::vector<glm::vec2> p(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) p[i] = (origin + pts[i]) * scale_;
  canvas_.polygon(p, fade(col));
}

void Painter::line(glm::vec2 a, glm::vec2 b, glm::vec4 c, float w) {
  canvas_.line((origin + a) * scale_, (origin + b) * scale_, fade(c), w * scale_);
}

void Painter::circle(glm::vec2 c, float r, glm::vec4 col, int seg) {
  canvas_.circle((origin + c) * scale_, r * scale_, fade(col), seg);
}

void Painter::ring(glm::vec2 c, float r, glm::vec4 col, float w, int seg) {
  arc(c, r, 0.0f, glm::two_pi<float>(), col, w, seg);
}

void Painter::arc(glm::vec2 c, float r, float a0, float a1, glm::vec4 col, float w, int seg) {
  canvas_.arc((origin + c) * scale_, r * scale_, a0, a1, fade(col), w * scale_, seg);
}

void Painter::image(const render::TextureRef& tex, glm::vec2 p, glm::vec2 s, glm::vec4 m, glm::vec4 uv) {
  canvas_.image(tex, (origin + p) * scale_, s * scale_, fade(m), uv);
}

namespace {
// Corner fan points of a rounded box in device pixels, clockwise from the top-left corner.
// `seg` segments per corner (0: square corners).
void rounded_points(glm::vec2 p, glm::vec2 s, float r, int seg, std::vector<glm::vec2>& out) {
  out.clear();
  // The corners may not overlap: a 20 x 10 box asked for radius 8 gets 5. A negative radius
  // becomes 0.
  r = std::max(0.0f, std::min({r, s.x * 0.5f, s.y * 0.5f}));
  const glm::vec2 centres[4] = {{p.x + r, p.y + r}, {p.x + s.x - r, p.y + r}, {p.x + s.x - r, p.y + s.y - r},
                                {p.x + r, p.y + s.y - r}};
  for (int k = 0; k < 4; ++k) {
    // With y growing downwards, the angle pi points left and 1.5 pi up, so corner 0 sweeps the top
    // left and each next corner starts a quarter turn on.
    const float a0 = glm::pi<float>() * (1.0f + 0.5f * float(k));
    if (seg == 0) {
      out.push_back(centres[k]);
      continue;
    }
    // Both ends of the arc are included, so a box has 4 * (seg + 1) points whatever its radius;
    // panel() relies on that to pair two outlines.
    for (int i = 0; i <= seg; ++i) {
      const float a = a0 + glm::half_pi<float>() * float(i) / float(seg);
      out.push_back(centres[k] + glm::vec2(std::cos(a), std::sin(a)) * r);
    }
  }
}
}  // namespace

void Painter::panel(glm::vec2 p, glm::vec2 s, const Style& st) {
  if (s.x <= 0 || s.y <= 0) return;
  const glm::vec2 dp = (origin + p) * scale_, ds = s * scale_;
  const float r = st.radius * scale_, bw = st.border_width > 0 ? std::max(1.0f, st.border_width * scale_) : 0.0f;
  // Corners this small would not show, so plain rectangles do. The background is inset by the
  // border, which keeps a translucent border from blending over it.
  if (r <= 0.5f) {
    if (st.bg.a > 0) canvas_.rect(dp + bw, ds - 2.0f * bw, fade(st.bg));
    if (bw > 0 && st.border.a > 0) canvas_.rect_outline(dp, ds, fade(st.border), bw);
    return;
  }
  std::vector<glm::vec2> outer, inner;
  // More segments for larger corners: radius 1 gives 2, 3.7 gives 3, 40 gives 6.
  const int seg = std::clamp(int(r), 2, 6);
  rounded_points(dp, ds, r, seg, outer);
  const glm::vec2 c = dp + ds * 0.5f;
  if (bw > 0 && st.border.a > 0) {
    // Taking the border width off the radius too keeps both arcs around the same centres, so the
    // border is equally wide along the curve.
    rounded_points(dp + bw, ds - 2.0f * bw, r - bw, seg, inner);
    const glm::vec4 bc = fade(st.border);
    // Each outline edge and its inner partner form a four-sided piece, drawn as two triangles; the
    // modulo closes the loop.
    for (size_t i = 0; i < outer.size(); ++i) {
      const size_t j = (i + 1) % outer.size();
      canvas_.triangle(outer[i], outer[j], inner[j], bc);
      canvas_.triangle(outer[i], inner[j], inner[i], bc);
    }
    // A fan from the centre fills the box because its outline is convex.
    if (st.bg.a > 0)
      for (size_t i = 0; i < inner.size(); ++i) canvas_.triangle(c, inner[i], inner[(i + 1) % inner.size()], fade(st.bg));
  } else if (st.bg.a > 0) {
    for (size_t i = 0; i < outer.size(); ++i) canvas_.triangle(c, outer[i], outer[(i + 1) % outer.size()], fade(st.bg));
  }
}

// Draws the whole layout once in one role (shadow, outline or fill); pos and box_w are device
// pixels.
void Painter::glyph_pass(const TextLayout& lay, const std::vector<Span>* spans, glm::vec2 pos, float align,
                         float box_w, glm::vec4 color, bool use_span_color, int outline, bool bold_default) {
  const render::TextureRef& tex = atlas_.texture();
  int line = -1;
  float dx = 0.0f;
  for (const PlacedGlyph& pg : lay.glyphs) {
    const int l = lay.line_height > 0 ? int(std::floor(pg.pen.y / lay.line_height)) : 0;
    if (l != line) {
      line = l;
      const float lw = l >= 0 && size_t(l) < lay.line_widths.size() ? lay.line_widths[size_t(l)] : 0.0f;
      const float bw = box_w > 0 ? box_w : lay.size.x;
      // align 0 is left, 0.5 centred, 1 right: a line of 120 in a box of 200 at 0.5 moves by 40.
      // Without a box the layout's own width counts.
      dx = std::round((bw - lw) * align);
    }
    const bool bold = spans && pg.span < spans->size() ? (*spans)[pg.span].bold : bold_default;
    const Glyph& g = atlas_.glyph(pg.cp, lay.px, bold, outline);
    // Skipping one shifts nothing, since every glyph carries its own pen position.
    if (!g.has_picture) continue;
    glm::vec4 c = color;
    // Only the fill pass takes span colours; shadow and outline keep one colour for the whole
    // text.
    if (use_span_color && spans && pg.span < spans->size() && (*spans)[pg.span].colored) c = (*spans)[pg.span].color;
    // Whole pixels keep the glyph pictures from being smeared across neighbouring ones.
    const glm::vec2 at = glm::round(pos + glm::vec2(pg.pen.x + dx, pg.pen.y) + g.offset);
    canvas_.image(tex, at, g.size, fade(c), g.uv);
  }
}

void Painter::text(const TextLayout& lay, const std::vector<Span>& spans, glm::vec2 pos, const TextStyle& st,
                   float align, float box_width) {
  if (lay.glyphs.empty()) return;
  const glm::vec2 dp = glm::round((origin + pos) * scale_);
  const float bw = box_width * scale_;
  // The passes lie over each other in this order: shadow, outline, then the fill on top.
  if (st.shadow_color.a > 0)
    glyph_pass(lay, &spans, dp + glm::round(st.shadow_offset * scale_), align, bw, st.shadow_color, false, 0, st.bold);
  // Half the scaled outline is the width asked of the atlas, at least one pixel: 4 at scale 1.5
  // gives 3.
  if (st.outline > 0)
    glyph_pass(lay, &spans, dp, align, bw, st.outline_color, false, std::max(1, int(std::lround(st.outline * scale_ * 0.5f))),
               st.bold);
  glyph_pass(lay, &spans, dp, align, bw, st.color, true, 0, st.bold);
}

glm::vec2 Painter::text_line(std::string_view t, glm::vec2 pos, const TextStyle& st) {
  auto spans = plain_spans(t, st.color);
  // Needs plain_spans() to return at least one span, for an empty text too.
  spans[0].bold = st.bold;
  const TextLayout lay = layout_text(atlas_, spans, device_px(st.size));
  text(lay, spans, pos, st);
  return lay.size / scale_;
}

// Goes through the same pixel size and layout as text_line(), so both give the same size for the
// same text. As that pixel size is rounded, the result does not grow evenly with size.
glm::vec2 Painter::measure(std::string_view t, int size, bool bold) {
  auto spans = plain_spans(t);
  spans[0].bold = bold;
  return layout_text(atlas_, spans, device_px(size)).size / scale_;
}

// Takes the same origin and scale as the shapes, so the clip covers the pixels that rect() would
// fill with the same arguments.
void Painter::push_clip(glm::vec2 p, glm::vec2 s) { canvas_.push_clip((origin + p) * scale_, s * scale_); }
void Painter::pop_clip() { canvas_.pop_clip(); }

}  // namespace vo::ui
