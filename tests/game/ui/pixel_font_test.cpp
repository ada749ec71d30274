// The pixel font: widths, glyph cells (accented capitals, the cedilla, unknown characters) and
// the passes a text is drawn in.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "game/ui/pixel_font.h"

namespace vo::gameui {
namespace {

struct Rect {
  glm::vec2 pos, size;
  glm::vec4 color;
};

std::vector<Rect> draw_rects(std::string_view text, float s, glm::vec4 outline = {0, 0, 0, 0}, bool shadow = false,
                             glm::vec2 at = {0, 0}) {
  std::vector<Rect> out;
  pixel_font::draw([&](glm::vec2 p, glm::vec2 sz, glm::vec4 c) { out.push_back({p, sz, c}); }, at, text, s,
                   {1, 1, 1, 1}, outline, shadow);
  return out;
}

// Squares of the main pass (opaque white) as cell coordinates relative to `at`.
std::set<std::pair<float, float>> main_cells(const std::vector<Rect>& rects, float s) {
  std::set<std::pair<float, float>> cells;
  for (const Rect& r : rects)
    if (r.color == glm::vec4(1, 1, 1, 1)) cells.insert({r.pos.x / s, r.pos.y / s});
  return cells;
}

int bits(uint8_t v) { return __builtin_popcount(v); }

TEST(PixelFont, Widths) {
  struct Case {
    std::string_view text;
    float s, w;
  } cases[] = {
      {"AB", 2.0f, 22.0f}, {"A", 3.0f, 15.0f}, {"A", 2.4f, 12.0f}, {"ção", 1.0f, 17.0f},
      {"INVENTÁRIO", 1.0f, 59.0f}, {"&&", 1.0f, 11.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(pixel_font::width(c.text, c.s), c.w) << c.text;
}

TEST(PixelFont, TablesAndGlyphCells) {
  // 51 glyphs: 26 capitals, 10 digits and 15 signs.
  int found = 0;
  for (char32_t c : std::u32string(U"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,:!?-+/%·◆()'")) found += bool(pixel_font::glyph(c));
  EXPECT_EQ(found, 51);
  EXPECT_FALSE(pixel_font::glyph(U'a'));
  struct Acc {
    char32_t c, base;
    pixel_font::Mark mark;
  } accs[] = {{U'Á', U'A', pixel_font::Mark::Acute}, {U'À', U'A', pixel_font::Mark::Grave},
              {U'Â', U'A', pixel_font::Mark::Circ},  {U'Ã', U'A', pixel_font::Mark::Tilde},
              {U'Ê', U'E', pixel_font::Mark::Circ},  {U'Õ', U'O', pixel_font::Mark::Tilde},
              {U'Ç', U'C', pixel_font::Mark::Cedil}, {U'Ú', U'U', pixel_font::Mark::Acute}};
  for (const Acc& a : accs) {
    auto got = pixel_font::accented(a.c);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->base, a.base);
    EXPECT_EQ(got->mark, a.mark);
  }
  EXPECT_FALSE(pixel_font::accented(U'Ü'));

  // "A" alone: its 18 set cells in the main pass, rows 1-3 (7 cells) in the highlight.
  const auto a = draw_rects("A", 1.0f);
  EXPECT_EQ(a.size(), 18u + 7u);
  // Lower case draws the capitals.
  const auto upper = draw_rects("ÇÃO", 2.0f), lower = draw_rects("ção", 2.0f);
  ASSERT_EQ(upper.size(), lower.size());
  for (size_t i = 0; i < upper.size(); ++i) EXPECT_EQ(upper[i].pos, lower[i].pos);

  // Ç: the C glyph and two cells at column 3 of row 8 and column 2 of row 9.
  const auto c_cells = main_cells(draw_rects("ç", 1.0f), 1.0f);
  EXPECT_TRUE(c_cells.count({2.0f, 7.0f}));
  EXPECT_TRUE(c_cells.count({1.0f, 8.0f}));
  // Ã: the tilde rows 0D 16 at -2.6 and -1.6 cells, above the A.
  const auto at_cells = main_cells(draw_rects("ã", 1.0f), 1.0f);
  int tilde = 0;
  for (auto [x, y] : at_cells) tilde += y < 0.0f;
  EXPECT_EQ(tilde, bits(0x0D) + bits(0x16));
  EXPECT_TRUE(at_cells.count({1.0f, -2.6f}));  // 0D: columns 2, 3 and 5 of the first mark row
  EXPECT_TRUE(at_cells.count({0.0f, -1.6f}));  // 16: columns 1, 3 and 4 of the second
  // The highlight pass draws no marks.
  int hl_marks = 0;
  for (const Rect& r : draw_rects("ã", 1.0f)) hl_marks += r.color.a < 0.2f && r.pos.y < 0.0f;
  EXPECT_EQ(hl_marks, 0);
}

TEST(PixelFont, UnknownCharactersDrawTheQuestionMark) {
  const auto q = draw_rects("?", 2.0f);
  for (std::string_view unknown : {"✕", "&", "Ü", "["}) {
    const auto r = draw_rects(unknown, 2.0f);
    ASSERT_EQ(r.size(), q.size()) << unknown;
    for (size_t i = 0; i < r.size(); ++i) EXPECT_EQ(r[i].pos, q[i].pos) << unknown;
    // The pen still advances by 6 cells: a following A lands where it follows "?".
    EXPECT_EQ(main_cells(draw_rects(std::string(unknown) + "A", 2.0f), 2.0f), main_cells(draw_rects("?A", 2.0f), 2.0f))
        << unknown;
  }
  EXPECT_TRUE(draw_rects("", 3.0f, pixel_font::kOutline, true).empty());
}

TEST(PixelFont, PassesShadowOutlineMainHighlight) {
  struct Case {
    glm::vec4 outline;
    bool shadow;
    size_t passes_of_all_rows;  // shadow + outlines + main
  } cases[] = {
      {{0, 0, 0, 0}, false, 1},
      {{0, 0, 0, 0}, true, 2},
      {pixel_font::kOutline, false, 5},
      {pixel_font::kOutline, true, 6},
  };
  for (const Case& c : cases) {
    const auto r = draw_rects("H", 2.0f, c.outline, c.shadow, {10, 10});
    EXPECT_EQ(r.size(), c.passes_of_all_rows * 17u + 6u);
  }
  // Shadow first, moved by (s, 1.5 s) in black at 0.55; outlines by max(1, 0.6 s); highlight last.
  const auto r = draw_rects("I", 2.0f, pixel_font::kOutline, true, {10, 10});
  EXPECT_EQ(r.front().pos, glm::vec2(12.0f, 13.0f));
  EXPECT_EQ(r.front().color, glm::vec4(0, 0, 0, 0.55f));
  EXPECT_EQ(r[15].pos, glm::vec2(10.0f - 1.2f, 10.0f));  // first outline pass, left by 1.2
  EXPECT_EQ(r.back().color, glm::vec4(1, 1, 1, 0.16f));
  const auto small = draw_rects("I", 1.0f, pixel_font::kOutline, false);
  EXPECT_EQ(small.front().pos, glm::vec2(-1.0f, 0.0f)) << "at least one pixel";
}

// Blocks cover every cell of every pass once and nothing else, with fewer shapes: each block's
// cells, counted per colour, are the cells drawn one by one, for every glyph, accented capitals
// and unknown characters, with and without the shadow and outlines.
TEST(PixelFont, BlocksCoverTheCellsOnce) {
  using Cell = std::tuple<float, float, float, float>;  // x, y, colour's red and alpha
  auto cells_of = [](auto&& draw_fn, std::string_view text, glm::vec4 outline, bool shadow) {
    std::multiset<Cell> cells;
    size_t shapes = 0;
    draw_fn([&](glm::vec2 p, glm::vec2 sz, glm::vec4 c) {
      ++shapes;
      for (float y = 0; y < sz.y; y += 1.0f)
        for (float x = 0; x < sz.x; x += 1.0f) cells.insert({p.x + x, p.y + y, c.r, c.a});
    }, glm::vec2(3, 4), text, 1.0f, glm::vec4(1, 1, 1, 1), outline, shadow);
    return std::pair{cells, shapes};
  };
  const std::string all = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,:!?-+/%·◆()'ÁÀÂÃÊÕÇÚÉÍÓ&✕";
  struct Case {
    glm::vec4 outline;
    bool shadow;
  } cases[] = {{{0, 0, 0, 0}, false}, {pixel_font::kOutline, true}};
  for (const Case& c : cases) {
    const auto [cells, n_cells] = cells_of(pixel_font::draw, all, c.outline, c.shadow);
    const auto [blocks, n_blocks] = cells_of(pixel_font::draw_blocks, all, c.outline, c.shadow);
    EXPECT_EQ(blocks, cells) << c.shadow;
    EXPECT_LT(n_blocks * 2, n_cells) << c.shadow;
  }
}

}  // namespace
}  // namespace vo::gameui
