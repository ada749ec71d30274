/*
 * Runs merge_rects over small text grids and checks that its rectangles tile the filled cells
 * exactly. Each grid becomes a row-major vector of keys, the callback gathers the rectangles, and
 * these are then painted onto a counter per cell. The rectangle count is checked apart from the
 * coverage, so a correct tiling with too many pieces still fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/rect_merge.h"

namespace vo {
namespace {

struct Rect {
  int x, y, w, h;
  uint32_t key;
};

// Rows of a grid as text: '.' is empty, any other character its own key.
std::vector<uint32_t> grid_of(const std::vector<std::string>& rows) {
  std::vector<uint32_t> g;
  // Rows must be equally long, because the width is later taken from the first one; key 0 is
  // reserved for empty cells.
  for (const std::string& r : rows)
    for (char c : r) g.push_back(c == '.' ? 0u : uint32_t(c));
  return g;
}

TEST(RectMerge, CoversEveryCellOnceWithRectanglesOfOneKey) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    size_t rects;  // how many rectangles the greedy cover takes
    // The default is taller than any grid here, so only the last two cases are capped: five rows
    // at most two high give 2 + 2 + 1, three rectangles.
    int max_h = 100;
  };
  const Case cases[] = {
      {"empty", {"...", "..."}, 0},
      {"one cell", {"a"}, 1},
      {"full", {"aaaa", "aaaa", "aaaa"}, 1},
      {"two keys side by side", {"aabb", "aabb"}, 2},
      {"L shape", {"aaa", "a..", "a.."}, 2},
      {"a narrower row below stops the height", {"aaaa", "aa..", "aaaa"}, 3},
      {"checkerboard", {"ab", "ba"}, 4},
      {"hole", {"aaa", "a.a", "aaa"}, 4},
      {"one column", {"a", "a", "a", "b"}, 2},
      {"runs along rows", {"aaa", "aaa", "abb"}, 4, 1},
      {"two rows at most", {"aa", "aa", "aa", "aa", "aa"}, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int w = int(c.rows[0].size()), h = int(c.rows.size());
    const std::vector<uint32_t> want = grid_of(c.rows);
    // merge_rects zeroes the cells it has covered, so it works on a copy and want stays whole for
    // the comparison.
    std::vector<uint32_t> keys = want;
    std::vector<Rect> got;
    merge_rects(keys, w, h, c.max_h, [&](int x, int y, int rw, int rh, uint32_t k) { got.push_back({x, y, rw, rh, k}); });
    EXPECT_EQ(got.size(), c.rects);
    EXPECT_EQ(keys, std::vector<uint32_t>(want.size(), 0u)) << "the grid is left empty";
    std::vector<int> cover(want.size(), 0);
    for (const Rect& r : got) {
      // These stop the test on failure, since the loops below index want and cover with the
      // rectangle's bounds.
      ASSERT_GE(r.x, 0);
      ASSERT_GE(r.y, 0);
      ASSERT_LE(r.x + r.w, w);
      ASSERT_LE(r.y + r.h, h);
      ASSERT_LE(r.h, c.max_h);
      for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
          EXPECT_EQ(want[size_t(y * w + x)], r.key) << "cell " << x << "," << y;
          ++cover[size_t(y * w + x)];
        }
    }
    // A count of 2 would mean overlapping rectangles, 0 on a filled cell a gap.
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(cover[i], want[i] ? 1 : 0) << "cell " << i;
  }
}

}  // namespace
}  // namespace vo
