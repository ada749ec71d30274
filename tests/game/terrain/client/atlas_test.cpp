/*
 * Checks the block texture atlas drawn in code, both as one finished pixel buffer and pixel by
 * pixel. A pinned digest catches any change at all, while the pattern tests recompute what single
 * tiles should show and so point to the rule that moved. Colours are compared exactly, without a
 * tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/hash.h"
#include "game/terrain/client/atlas.h"

namespace vo::terrain {
namespace {

uint64_t digest(const std::vector<uint8_t>& px) {
  Fnv64 f;
  f.bytes(px.data(), px.size());
  return f.h;
}

TEST(Atlas, SameEveryTimeWithPinnedDigest) {
  auto a = atlas::make_pixels();
  auto b = atlas::make_pixels();
  ASSERT_EQ(a.size(), size_t(512 * 16 * 4));
  EXPECT_EQ(a, b);
  // Bytes come in fours with alpha last, so starting at 3 and stepping by 4 visits each pixel's
  // alpha.
  for (size_t i = 3; i < a.size(); i += 4) ASSERT_EQ(a[i], 255) << "alpha at byte " << i;
  // Pins the drawn atlas: a change to a tile rule or to the hash moves this on purpose.
  EXPECT_EQ(digest(a), 0x59b43145a99c5d41ull) << std::hex << digest(a);
}

TEST(Atlas, HashedValueRangeAndSalt) {
  double lo = 1, hi = 0;
  int differ = 0;
  for (int i = 0; i < 4000; ++i) {
    double v = atlas::rnd(i % 32, i % 16, i / 16 % 16, i / 256);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    // The 256 positions repeat 15 or 16 times over the loop, so the bound of 3900 lets at most six
    // of them match under both salts.
    if (atlas::rnd(3, i % 16, i / 16 % 16, 0) != atlas::rnd(3, i % 16, i / 16 % 16, 1)) ++differ;
  }
  EXPECT_GE(lo, 0.0);
  EXPECT_LE(hi, 1.0);
  EXPECT_LT(lo, 0.01);
  EXPECT_GT(hi, 0.99);
  EXPECT_GT(differ, 3900);
}

TEST(Atlas, LogTopIsSymmetricRingsWithBark) {
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      glm::vec3 c = atlas::px(TX_LOG_TOP, x, y);
      EXPECT_EQ(c, atlas::px(TX_LOG_TOP, 15 - x, y));
      EXPECT_EQ(c, atlas::px(TX_LOG_TOP, x, 15 - y));
      EXPECT_EQ(c, atlas::px(TX_LOG_TOP, y, x));
    }
  EXPECT_EQ(atlas::px(TX_LOG_TOP, 0, 0), glm::vec3(0.4f, 0.27f, 0.15f));
  // (2, 5) lies 6.04 from the centre, just inside the bark: ring 6 is even. (1, 7) is bark.
  EXPECT_EQ(atlas::px(TX_LOG_TOP, 2, 5), glm::vec3(0.66f, 0.5f, 0.3f));
  EXPECT_EQ(atlas::px(TX_LOG_TOP, 1, 7), glm::vec3(0.4f, 0.27f, 0.15f));
  // (7, 7) lies 0.71 from the centre, in ring 0, which is even like ring 6 and has the same
  // colour.
  EXPECT_EQ(atlas::px(TX_LOG_TOP, 7, 7), glm::vec3(0.66f, 0.5f, 0.3f));
}

TEST(Atlas, PatternTilesFollowTheirGrids) {
  const glm::vec3 mortar(0.4f, 0.39f, 0.37f);
  const glm::vec3 grout(0.25f, 0.24f, 0.24f);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Every second course shifts by half a brick: upright joints fall at x = 7 and 15 for y = 0,
      // but at 3 and 11 for y = 4.
      int shift = (y / 4) % 2 ? 4 : 0;
      bool is_mortar = y % 4 == 3 || (x + shift) % 8 == 7;
      EXPECT_EQ(atlas::px(TX_BRICK, x, y) == mortar, is_mortar) << x << "," << y;
      int cshift = 2 * ((y / 5) % 2);
      bool is_grout = (x + cshift) % 5 == 4 || y % 5 == 4;
      EXPECT_EQ(atlas::px(TX_COBBLE, x, y) == grout, is_grout) << x << "," << y;
    }
  // The grass side shows 3..5 rows of grass over dirt in every pixel column.
  for (int x = 0; x < 16; ++x) {
    auto green = [&](int y) {
      glm::vec3 c = atlas::px(TX_GRASS_SIDE, x, y);
      return c.g > c.r + 0.15f;
    };
    EXPECT_TRUE(green(0) && green(1) && green(2)) << x;
    // Rows 3 to 5 go unchecked because the grass edge may differ by column there.
    EXPECT_FALSE(green(6) || green(15)) << x;
  }
}

TEST(Atlas, EveryTileDrawsInRange) {
  for (int t = 0; t < atlas::NT; ++t)
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        glm::vec3 c = atlas::px(t, x, y);
        // A NaN channel fails these comparisons too.
        for (int k = 0; k < 3; ++k) {
          ASSERT_GE(c[k], 0.0f) << t;
          ASSERT_LE(c[k], 1.0f) << t;
        }
      }
}

}  // namespace
}  // namespace vo::terrain
