/*
 * Turns text into filled rectangles sent to the caller's function. Both public draw calls go
 * through `passes`, which decodes and upper-cases the text once and then paints it in layers from
 * back to front; `pass` walks the characters for one layer and looks up each glyph and mark. The
 * two calls differ only in how a glyph's cells become rectangles: one per cell, or merged by
 * `glyph_blocks`. Nothing is kept between calls.
 */
#include "game/ui/pixel_font.h"

#include <algorithm>

#include "core/utf8.h"

namespace vo::gameui::pixel_font {

namespace {

struct Entry {
  char32_t c;
  Rows rows;
};

constexpr Entry kGlyphs[] = {
    {U'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {U'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {U'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {U'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {U'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {U'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {U'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {U'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {U'I', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x1F}}, {U'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {U'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {U'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {U'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {U'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
    {U'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {U'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {U'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {U'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {U'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {U'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {U'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {U'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {U'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {U'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {U'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}}, {U'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {U'0', {0x0E, 0x13, 0x15, 0x15, 0x15, 0x19, 0x0E}}, {U'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {U'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {U'3', {0x1E, 0x01, 0x01, 0x0E, 0x01, 0x01, 0x1E}},
    {U'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {U'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {U'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {U'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {U'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {U'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {U' ', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}, {U'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {U',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}}, {U':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {U'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}}, {U'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},
    {U'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {U'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
    {U'/', {0x01, 0x02, 0x02, 0x04, 0x08, 0x08, 0x10}}, {U'%', {0x19, 0x1A, 0x02, 0x04, 0x08, 0x0B, 0x13}},
    {U'·', {0x00, 0x00, 0x00, 0x0C, 0x0C, 0x00, 0x00}}, {U'◆', {0x04, 0x0E, 0x1F, 0x1F, 0x1F, 0x0E, 0x04}},
    {U'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}}, {U')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
    {U'\'', {0x04, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00}},
};
// Adding or removing a glyph must change this number too, or the build stops.
static_assert(std::size(kGlyphs) == 51);

// Each base letter here must also be in the glyph table, because `pass` dereferences the looked-up
// base without testing it.
constexpr struct {
  char32_t c;
  Accented acc;
} kAccents[] = {
    {U'Á', {U'A', Mark::Acute}}, {U'À', {U'A', Mark::Grave}}, {U'Â', {U'A', Mark::Circ}}, {U'Ã', {U'A', Mark::Tilde}},
    {U'É', {U'E', Mark::Acute}}, {U'Ê', {U'E', Mark::Circ}},  {U'Í', {U'I', Mark::Acute}}, {U'Ó', {U'O', Mark::Acute}},
    {U'Ô', {U'O', Mark::Circ}},  {U'Õ', {U'O', Mark::Tilde}}, {U'Ú', {U'U', Mark::Acute}}, {U'Ç', {U'C', Mark::Cedil}},
};

}  // namespace

std::optional<Rows> glyph(char32_t c) {
  for (const Entry& e : kGlyphs)
    if (e.c == c) return e.rows;
  return std::nullopt;
}

std::optional<Accented> accented(char32_t c) {
  for (const auto& a : kAccents)
    if (a.c == c) return a.acc;
  return std::nullopt;
}

std::array<uint8_t, 2> mark_rows(Mark m) {
  switch (m) {
    case Mark::Acute: return {0x02, 0x04};
    case Mark::Grave: return {0x08, 0x04};
    case Mark::Circ: return {0x04, 0x0A};
    case Mark::Tilde: return {0x0D, 0x16};
    default: return {0, 0};
  }
}

// Each character takes five cells and a one-cell gap, and the last gap is dropped: three
// characters at scale 2 give (18 - 1) * 2 = 34. An empty text gives -s, not 0.
float width(std::string_view text, float s) { return (6.0f * float(utf8::length(text)) - 1.0f) * s; }

namespace {

// The set cells of a glyph's first `rows` rows as rectangles that cover each of them once: from
// the top left, a cell not yet covered starts a run to the right, which grows down while every
// cell of it is set in the next row and not yet covered.
void glyph_blocks(const RectFn& rect, const Rows& g, int rows, glm::vec2 at, float s, glm::vec4 col) {
  // Holds the set cells not yet covered by a rectangle, one bit per cell; the glyph itself stays
  // unchanged.
  uint8_t left[7];
  for (int r = 0; r < rows; ++r) left[r] = g[size_t(r)] & 0x1F;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 5; ++c) {
      if (!(left[r] & (16 >> c))) continue;
      int w = 1;
      while (c + w < 5 && (left[r] & (16 >> (c + w)))) ++w;
      // A mask of w bits placed at column c: with c = 1 and w = 3 it is 7 << 1 = 14, the three
      // middle columns.
      const uint8_t run = uint8_t(((1 << w) - 1) << (5 - c - w));
      int h = 1;
      while (r + h < rows && (left[r + h] & run) == run) ++h;
      // Clearing the covered cells keeps rectangles from overlapping. With a translucent colour
      // such as the shadow or the highlight, an overlap would blend twice and show as a darker or
      // lighter patch.
      for (int k = 0; k < h; ++k) left[r + k] &= uint8_t(~run);
      rect({at.x + float(c) * s, at.y + float(r) * s}, {float(w) * s, float(h) * s}, col);
    }
}

// Paints one layer of the whole text. `rows` limits how much of each glyph is drawn from the top,
// and `marks` tells whether accents are drawn with it.
void pass(const RectFn& rect, glm::vec2 pos, const std::vector<char32_t>& chars, float s, glm::vec4 col, int rows,
          bool marks, bool blocks) {
  float pen = pos.x;
  const float y = pos.y;
  for (char32_t c : chars) {
    std::optional<Rows> g = glyph(c);
    Mark mark = Mark::None;
    if (!g) {
      if (auto a = accented(c)) {
        g = glyph(a->base);
        mark = a->mark;
      } else {
        // The question mark is in the table, so `g` holds a glyph from here on whatever the
        // character was.
        g = glyph(U'?');
      }
    }
    if (blocks) {
      glyph_blocks(rect, *g, rows, {pen, y}, s, col);
    } else {
      for (int r = 0; r < rows; ++r)
        for (int col_i = 0; col_i < 5; ++col_i)
          if ((*g)[size_t(r)] & (16 >> col_i)) rect({pen + float(col_i) * s, y + float(r) * s}, {s, s}, col);
    }
    // The cedilla hangs below the seven glyph rows, so it is placed here by hand, its second cell
    // one column to the left of the first.
    if (marks && mark == Mark::Cedil) {
      rect({pen + 2.0f * s, y + 7.0f * s}, {s, s}, col);
      rect({pen + s, y + 8.0f * s}, {s, s}, col);
    } else if (marks && mark != Mark::None) {
      const auto mr = mark_rows(mark);
      // The lower mark row ends at y - 1.6 s + s, which leaves a gap of 0.6 s between the accent
      // and the letter.
      const float tops[2] = {y - 2.6f * s, y - 1.6f * s};
      for (int r = 0; r < 2; ++r)
        for (int col_i = 0; col_i < 5; ++col_i)
          if (mr[size_t(r)] & (16 >> col_i)) rect({pen + float(col_i) * s, tops[r]}, {s, s}, col);
    }
    // The advance is the same for every character, accented or unknown ones included, and has to
    // agree with `width`, or centred text would shift.
    pen += 6.0f * s;
  }
}

void passes(const RectFn& rect, glm::vec2 pos, std::string_view text, float s, glm::vec4 color, glm::vec4 outline,
            bool shadow, bool blocks) {
  std::vector<char32_t> chars = utf8::decode(text);
  if (chars.empty()) return;
  // The tables hold only capitals, so a lower-case letter left as it is would come out as a
  // question mark. Working on decoded characters maps one to one and keeps the count.
  for (char32_t& c : chars) c = utf8::upper(c);
  if (shadow) pass(rect, pos + glm::vec2(s, 1.5f * s), chars, s, {0.0f, 0.0f, 0.0f, 0.55f}, 7, true, blocks);
  if (outline.a > 0.0f) {
    // Small text still gets an outline of one full unit: scale 1 gives 1 rather than 0.6, while
    // scale 3.2 gives 1.92.
    const float d = std::max(1.0f, 0.6f * s);
    for (glm::vec2 off : {glm::vec2(-d, 0), glm::vec2(d, 0), glm::vec2(0, -d), glm::vec2(0, d)})
      pass(rect, pos + off, chars, s, outline, 7, true, blocks);
  }
  pass(rect, pos, chars, s, color, 7, true, blocks);
  // The highlight goes last, as a faint white over the colour already painted, and skips the marks
  // so that only the top of the letters brightens.
  pass(rect, pos, chars, s, {1.0f, 1.0f, 1.0f, 0.16f}, 3, false, blocks);
}

}  // namespace

void draw(const RectFn& rect, glm::vec2 pos, std::string_view text, float s, glm::vec4 color, glm::vec4 outline,
          bool shadow) {
  passes(rect, pos, text, s, color, outline, shadow, false);
}

void draw_blocks(const RectFn& rect, glm::vec2 pos, std::string_view text, float s, glm::vec4 color,
                 glm::vec4 outline, bool shadow) {
  passes(rect, pos, text, s, color, outline, shadow, true);
}

}  // namespace vo::gameui::pixel_font
