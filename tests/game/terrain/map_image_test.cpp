// The map image: the colour rules on known columns, and a PNG of the whole continent for people.
// Static, so that it never clashes with another copy linked into the same program.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "game/terrain/map_image.h"
#include "world_fixture.h"

using namespace vo::terrain;

TEST(MapImage, WritesTheContinentAsPng) {
  const World& w = test::shared_world();
  std::vector<uint8_t> img = build_map_image(w);
  ASSERT_EQ(img.size(), size_t(MAP_SIZE) * MAP_SIZE * 4);
  std::filesystem::path out = std::filesystem::path(VOLMIR_BUILD_DIR) / "terrain_map.png";
  ASSERT_NE(stbi_write_png(out.c_str(), MAP_SIZE, MAP_SIZE, 4, img.data(), MAP_SIZE * 4), 0);
  EXPECT_TRUE(std::filesystem::exists(out));
}

TEST(MapImage, ColourRulesOnKnownColumns) {
  const World& w = test::shared_world();
  auto near3 = [](glm::vec3 a, glm::vec3 b) { return std::fabs(a.r - b.r) < 1e-5f && std::fabs(a.g - b.g) < 1e-5f && std::fabs(a.b - b.b) < 1e-5f; };
  // Deep sea far from the coast; shallow sea just beyond it.
  EXPECT_TRUE(near3(map_colour(w, -599, -599), {0.08f, 0.22f, 0.45f}));
  // A two-block-high wall shows its top block, a one-block wall or a log palisade the building grey.
  const glm::vec3 building{0.7f, 0.66f, 0.6f};
  glm::vec3 brick;
  ASSERT_TRUE(block_map_colour(BRICK, brick));
  int checked_wall = 0, checked_one = 0, checked_log = 0, checked_wet = 0;
  for (const auto& e : w.extra_blocks()) {
    const int x = e.cell.x, z = e.cell.z, h = w.height_at(x, z);
    if (w.is_ocean(x, z) || e.cell.y != h + 1) continue;
    int top = 0;
    for (int y = 14; y >= 1; --y)
      if (w.has_extra(x, h + y, z)) {
        top = y;
        break;
      }
    glm::vec3 expect = building;
    if (top >= 2) {
      glm::vec3 c;
      if (block_map_colour(w.block_at(x, h + top, z), c)) expect = c;
    }
    ASSERT_TRUE(near3(map_colour(w, x, z), expect)) << x << "," << z;
    checked_wall += top >= 2 && expect != building;
    checked_one += top == 1;
    checked_log += w.block_at(x, h + top, z) == LOG;
  }
  EXPECT_GT(checked_wall, 100);
  EXPECT_GT(checked_one, 10);
  EXPECT_GT(checked_log, 10);
  // Blocks that do not stand on the ground (gate lintels, door heads, eaves, spires) leave the
  // column's ground colour: top block, water, then shaded by height.
  auto ground = [&](int x, int z) {
    glm::vec3 c{0.2f, 0.35f, 0.2f};
    block_map_colour(w.top_at(x, z), c);
    if (w.is_wet(x, z)) c = {0.25f, 0.5f, 0.78f};
    const int h = w.height_at(x, z);
    return h < 3 ? c * (1.0f - 0.06f * float(h)) : c + 0.08f * (glm::vec3(1.0f) - c);
  };
  glm::vec3 cobble;
  ASSERT_TRUE(block_map_colour(COBBLE, cobble));
  EXPECT_TRUE(near3(map_colour(w, 0, -34), cobble));  // the capital's north gate: street under the lintel
  int checked_floating = 0;
  for (const auto& e : w.extra_blocks()) {
    const int x = e.cell.x, z = e.cell.z, h = w.height_at(x, z);
    if (w.is_ocean(x, z) || w.has_extra(x, h + 1, z)) continue;
    ASSERT_TRUE(near3(map_colour(w, x, z), ground(x, z))) << x << "," << e.cell.y << "," << z;
    ++checked_floating;
  }
  EXPECT_GT(checked_floating, 100);
  // A wet column at height -1 shows the water colour brightened by 6 %.
  for (int z = -600; z < 600 && !checked_wet; ++z)
    for (int x = -600; x < 600; ++x)
      if (w.is_wet(x, z) && w.height_at(x, z) == -1 && !w.column_has_extra(x, z)) {
        EXPECT_TRUE(near3(map_colour(w, x, z), glm::vec3(0.25f, 0.5f, 0.78f) * 1.06f));
        ++checked_wet;
        break;
      }
  EXPECT_EQ(checked_wet, 1);
  // Flat grass in the meadow: the grass colour unchanged; a peak lightened.
  glm::vec3 grass;
  ASSERT_TRUE(block_map_colour(GRASS, grass));
  glm::vec3 none;
  EXPECT_FALSE(block_map_colour(LOG, none) || block_map_colour(LEAVES, none));
  for (int x = 50; x < 70; ++x)
    if (w.top_at(x, -50) == GRASS && w.height_at(x, -50) == 0 && !w.column_has_extra(x, -50) && !w.is_wet(x, -50)) {
      EXPECT_TRUE(near3(map_colour(w, x, -50), grass));
      break;
    }
  // Pixels are the columns (-600 + 3 px, -600 + 3 pz), row by row along z.
  const std::vector<uint8_t> img = build_map_image(w);
  for (auto [px, pz] : {std::pair{0, 0}, std::pair{200, 200}, std::pair{133, 77}, std::pair{399, 12}}) {
    const glm::vec3 c = map_colour(w, -600 + 3 * px, -600 + 3 * pz);
    const uint8_t* p = &img[(size_t(pz) * MAP_SIZE + size_t(px)) * 4];
    EXPECT_EQ(p[0], uint8_t(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255)));
    EXPECT_EQ(p[2], uint8_t(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255)));
    EXPECT_EQ(p[3], 255);
  }
}
