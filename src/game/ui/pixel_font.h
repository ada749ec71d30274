// The blocky 5 x 7 title font, defined in code: 51 glyphs of capitals, digits and signs, the 12
// accented capitals of Portuguese drawn as a base glyph and a mark, and a question mark for any
// other character. Each glyph cell is a filled square of the scale's side, so the text scales by
// any real factor; the only drawing primitive needed is a filled rectangle.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace vo::gameui::pixel_font {

// Seven rows, row 1 first; bit 16 is the leftmost column, bit 1 the rightmost.
using Rows = std::array<uint8_t, 7>;

enum class Mark : uint8_t { None, Acute, Grave, Circ, Tilde, Cedil };

// The glyph of a character of the table, or nothing.
std::optional<Rows> glyph(char32_t c);
// The base letter and mark of an accented capital, or nothing.
struct Accented {
  char32_t base;
  Mark mark;
};
std::optional<Accented> accented(char32_t c);
// The two rows of a mark above the glyph (the cedilla has none: it is two cells below).
std::array<uint8_t, 2> mark_rows(Mark m);

inline constexpr glm::vec4 kOutline{0.03f, 0.03f, 0.06f, 1.0f};

// Drawn width of a text of n characters (counted before upper-casing): (6 n - 1) s.
float width(std::string_view text, float s);

using RectFn = std::function<void(glm::vec2 pos, glm::vec2 size, glm::vec4 color)>;

// Draws the upper-cased text with its first glyph's row 1 at `pos`: shadow, four outline passes
// (an outline alpha of 0 turns them off), the main pass and a highlight over rows 1 to 3.
void draw(const RectFn& rect, glm::vec2 pos, std::string_view text, float s, glm::vec4 color,
          glm::vec4 outline = kOutline, bool shadow = true);
// The same passes with each glyph's cells joined into fewer rectangles that cover each cell once
// (a run along a row, grown down the rows below): the same pixels for fewer shapes to send and
// set up, which is how the screens and labels paint the font.
void draw_blocks(const RectFn& rect, glm::vec2 pos, std::string_view text, float s, glm::vec4 color,
                 glm::vec4 outline = kOutline, bool shadow = true);

}  // namespace vo::gameui::pixel_font
