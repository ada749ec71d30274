/*
 * Turns a generated world into an RGBA picture by sampling one column per pixel. Each sample takes
 * the first case that fits: ocean, then a column with a block standing on its ground, then open
 * ground. Block colours come from one table, and colours stay floats until the image loop packs
 * them into bytes.
 */
#include "game/terrain/map_image.h"

#include <algorithm>
#include <cmath>

namespace vo::terrain {

namespace {
struct Row {
  BlockId block;
  glm::vec3 colour;
};
constexpr Row COLOURS[] = {
    {GRASS, {0.22f, 0.44f, 0.18f}},  {DIRT, {0.36f, 0.27f, 0.2f}},    {STONE, {0.5f, 0.5f, 0.52f}},
    {BRICK, {0.64f, 0.62f, 0.58f}},  {SAND, {0.74f, 0.66f, 0.48f}},   {MOSS, {0.38f, 0.48f, 0.32f}},
    {PATH, {0.56f, 0.37f, 0.24f}},   {FOREST, {0.1f, 0.28f, 0.13f}},  {HEATH, {0.36f, 0.36f, 0.3f}},
    {PLANK, {0.6f, 0.45f, 0.28f}},   {BASALT, {0.17f, 0.16f, 0.17f}}, {ASH, {0.33f, 0.3f, 0.29f}},
    {LAVA, {1.0f, 0.4f, 0.08f}},     {RIFT, {0.28f, 0.2f, 0.36f}},    {CRYSTAL, {0.75f, 0.55f, 1.0f}},
    {ROOF, {0.62f, 0.28f, 0.2f}},    {COBBLE, {0.52f, 0.52f, 0.54f}}, {PLASTER, {0.82f, 0.78f, 0.68f}},
    {SNOW, {0.88f, 0.91f, 0.95f}},   {MUD, {0.24f, 0.27f, 0.16f}},    {REDSAND, {0.72f, 0.4f, 0.24f}},
    {ICE, {0.66f, 0.84f, 0.96f}},    {JUNGLE, {0.12f, 0.38f, 0.14f}}, {CANYON, {0.68f, 0.42f, 0.24f}},
    {NECRO, {0.32f, 0.29f, 0.34f}},  {VOID, {0.12f, 0.08f, 0.18f}},   {SAVANA, {0.66f, 0.6f, 0.3f}},
};
constexpr glm::vec3 NO_COLOUR{0.2f, 0.35f, 0.2f};
constexpr glm::vec3 WET{0.25f, 0.5f, 0.78f};
constexpr glm::vec3 BUILDING{0.7f, 0.66f, 0.6f};
constexpr glm::vec3 SHALLOW{0.2f, 0.45f, 0.72f}, DEEP{0.08f, 0.22f, 0.45f};

uint8_t to_byte(float c) { return uint8_t(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

bool block_map_colour(BlockId b, glm::vec3& out) {
  for (const auto& r : COLOURS)
    if (r.block == b) {
      out = r.colour;
      return true;
    }
  // A miss leaves out untouched, so callers supply their own fallback.
  return false;
}

glm::vec3 map_colour(const World& w, int x, int z) {
  if (w.is_ocean(x, z)) {
    double dist = std::sqrt(double(x) * x + double(z) * z);
    // Depth is judged by distance past the coast, not by the sea floor: 30 beyond it gives 0.5,
    // and from 60 on the colour is fully DEEP.
    float deep = float(std::clamp((dist - w.coast_r(x, z)) / 60.0, 0.0, 1.0));
    return SHALLOW + (DEEP - SHALLOW) * deep;
  }
  const int h = w.height_at(x, z);
  // A building is a column with a block standing on its ground; its colour is that of its
  // highest block up to 14 above the ground. Blocks that float over open ground (gate lintels,
  // door heads, roof eaves, spires) leave the ground's colour.
  if (w.column_has_extra(x, z) && w.block_at(x, h + 1, z) != AIR) {
    glm::vec3 c = BUILDING;
    // Scans from the top down, so the first block found is the highest. Offset 1 is already known
    // to be filled; if nothing stands above it in range, BUILDING stays.
    for (int y = 14; y >= 2; --y) {
      BlockId b = w.block_at(x, h + y, z);
      if (b != AIR) {
        if (!block_map_colour(b, c)) c = BUILDING;
        break;
      }
    }
    return c;
  }
  glm::vec3 c;
  if (!block_map_colour(w.top_at(x, z), c)) c = NO_COLOUR;
  // Water replaces the ground colour before the height shading, so wet columns are shaded too.
  if (w.is_wet(x, z)) c = WET;
  // Height 2 scales the colour by 0.88; from 3 up it moves 8% towards white instead.
  if (h < 3)
    c *= 1.0f - 0.06f * float(h);
  else
    c += 0.08f * (glm::vec3(1.0f) - c);
  return c;
}

std::vector<uint8_t> build_map_image(const World& w) {
  std::vector<uint8_t> img(size_t(MAP_SIZE) * MAP_SIZE * 4);
  size_t i = 0;
  for (int pz = 0; pz < MAP_SIZE; ++pz)
    for (int px = 0; px < MAP_SIZE; ++px) {
      glm::vec3 c = map_colour(w, X_MIN + MAP_STEP * px, Z_MIN + MAP_STEP * pz);
      img[i++] = to_byte(c.r);
      img[i++] = to_byte(c.g);
      img[i++] = to_byte(c.b);
      img[i++] = 255;
    }
  return img;
}

}  // namespace vo::terrain
