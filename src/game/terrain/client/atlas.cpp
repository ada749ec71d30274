/*
 * Computes the colour of each atlas pixel from its tile, column and row alone, with no image file.
 * make_pixels walks the tiles and asks px for each colour; px picks the tile's rule, which blends
 * fixed colours by values from rnd. The same inputs give the same hash, so repeated builds give
 * the same atlas. Dividing x or y before hashing makes a block of pixels share one value, and
 * another salt k gives a pixel a further value for a separate feature.
 */
#include "game/terrain/client/atlas.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "core/hash.h"

namespace vo::terrain::atlas {
namespace {

using C = glm::vec3;

C mix(C a, C b, double s) { return a + (b - a) * float(s); }
C darken(C c, double a) { return c * float(1.0 - a); }
C lighten(C c, double a) { return c + (C(1.0f) - c) * float(a); }

C grass(double s) { return mix({0.37f, 0.62f, 0.22f}, {0.43f, 0.68f, 0.26f}, s); }
C dirt(double s, double q) {
  C c = mix({0.45f, 0.31f, 0.19f}, {0.55f, 0.39f, 0.25f}, s);
  return q > 0.9 ? darken(c, 0.25) : c;
}

// Courses are four rows high, the last row mortar, and odd courses shift by half a brick: upright
// joints fall at x = 7 and 15 for y = 0, at 3 and 11 for y = 4.
C brick(int t, int x, int y) {
  int shift = ((y / 4) % 2 == 1) ? 4 : 0;
  if (y % 4 == 3 || (x + shift) % 8 == 7) return {0.4f, 0.39f, 0.37f};
  return mix({0.6f, 0.58f, 0.54f}, {0.7f, 0.68f, 0.63f}, rnd(t, x, y));
}

// A two-way pick by a salted value: hi above `above`, lo below `below`, else the base colour.
C speck(C base, double s, double above, C hi, double below, C lo) {
  if (s > above) return hi;
  if (s < below) return lo;
  return base;
}

}  // namespace

// Each input is folded into the running hash in turn, so swapping two of them gives another value.
// The unsigned casts make negative input wrap in a defined way, which the calls with y - 1 need at
// y = 0.
double rnd(int t, int x, int y, int k) {
  uint32_t h = 0x9e3779b9U;
  h = mix32(h ^ uint32_t(t) * 0x85ebca6bU);
  h = mix32(h ^ uint32_t(x) * 0xc2b2ae35U);
  h = mix32(h ^ uint32_t(y) * 0x27d4eb2fU);
  h = mix32(h ^ uint32_t(k) * 0x165667b1U);
  return double(h & 0xffffU) / 65535.0;
}

glm::vec3 px(int t, int x, int y) {
  const double r = rnd(t, x, y);
  auto rk = [&](int k) { return rnd(t, x, y, k); };
  switch (t) {
    case TX_GRASS_TOP: {
      C c = grass(r);
      // Halving y pairs the rows into blades two pixels tall, light above and dark below.
      if (rnd(t, x, y / 2, 1) > 0.86) {
        c = (y % 2 == 0) ? C{0.54f, 0.78f, 0.32f} : C{0.28f, 0.5f, 0.17f};
      } else if (rnd(t, x / 4, y / 4, 22) > 0.8) {
        c = darken(c, 0.06);
      }
      if (rk(23) > 0.985) {
        static const C flowers[3] = {{0.95f, 0.9f, 0.4f}, {0.95f, 0.95f, 0.95f}, {0.85f, 0.5f, 0.85f}};
        // rnd can return exactly 1, which would index 3; min holds it at 2.
        c = flowers[std::min(2, int(std::floor(3.0 * rk(24))))];
      }
      return c;
    }
    case TX_GRASS_SIDE: {
      // Row 0 is hashed for the whole column, so the grass has one depth per column: 3 to 5
      // pixels, or 6 when the value is exactly 1.
      int e = 3 + int(std::floor(3.0 * rnd(t, x, 0, 2)));
      return y < e ? grass(r) : dirt(r, rk(3));
    }
    case TX_DIRT: {
      C c = dirt(r, rk(3));
      if (rk(26) > 0.95) return {0.62f, 0.55f, 0.47f};
      // Same salt as the pebble test but one row up, so the pixel under a pebble is darkened as
      // its shadow.
      if (rnd(t, x, y - 1, 26) > 0.95) c = darken(c, 0.2);
      return c;
    }
    case TX_STONE: {
      // Stones are 8 by 6 pixels, each course shifted 3 more; s / 8 and y / 6 identify the stone,
      // which gives it one base tone. At x = 7, y = 8, s is 10: column 2 of stone 1.
      int s = x + 3 * (y / 6);
      int bx = s % 8, by = y % 6;
      C base = mix({0.5f, 0.51f, 0.53f}, {0.6f, 0.61f, 0.62f}, rnd(t, s / 8, y / 6, 25));
      C c = mix(base, lighten(base, 0.06), 0.6 * r);
      if (bx == 0 || by == 0) c = lighten(base, 0.12);
      else if (bx == 7 || by == 5) c = darken(base, 0.28);
      if (rk(3) > 0.94) c = darken(c, 0.2);
      return c;
    }
    case TX_LOG_SIDE: {
      C c = mix({0.38f, 0.25f, 0.14f}, {0.48f, 0.32f, 0.18f}, r);
      return x % 4 == 1 ? darken(c, 0.25) : c;
    }
    case TX_LOG_TOP: {
      // The centre lies between pixels 7 and 8. The whole part of the distance gives the rings,
      // even ones light, and beyond 6.5 is bark.
      double d = std::hypot(x - 7.5, y - 7.5);
      if (d > 6.5) return {0.4f, 0.27f, 0.15f};
      return (int(std::floor(d)) % 2 == 0) ? C{0.66f, 0.5f, 0.3f} : C{0.56f, 0.41f, 0.24f};
    }
    case TX_LEAVES: {
      double s = rk(4);
      if (s > 0.85) return {0.14f, 0.32f, 0.1f};
      if (s < 0.08) return {0.42f, 0.68f, 0.3f};
      return mix({0.2f, 0.46f, 0.16f}, {0.3f, 0.58f, 0.22f}, r);
    }
    case TX_BRICK:
      return brick(t, x, y);
    case TX_SAND: {
      C c = mix({0.8f, 0.72f, 0.52f}, {0.87f, 0.79f, 0.59f}, r);
      // The sine moves each row by -1, 0 or 1 to bend the slanted ripples; at y = 2, w is x + 5,
      // so x = 2 and 9 darken.
      int w = x + int(std::trunc(2.0 * std::sin(0.7 * y))) + 2 * y;
      if (w % 7 == 0) c = darken(c, 0.06);
      if (rk(27) > 0.96) c = lighten(c, 0.15);
      return c;
    }
    case TX_MOSS: {
      C c = brick(t, x, y);
      if (rnd(t, x / 2, y / 2, 5) > 0.5) c = mix({0.3f, 0.52f, 0.2f}, {0.4f, 0.62f, 0.26f}, r);
      return c;
    }
    case TX_PATH: {
      C c = mix({0.44f, 0.29f, 0.21f}, {0.52f, 0.35f, 0.25f}, r);
      if (x == 4 || x == 11) c = darken(c, 0.1);
      if (rk(6) > 0.92) return {0.62f, 0.55f, 0.5f};
      if (rnd(t, x, y - 1, 6) > 0.92) c = darken(c, 0.18);
      return c;
    }
    case TX_GROUND: {
      C c = mix({0.3f, 0.22f, 0.17f}, {0.37f, 0.27f, 0.2f}, r);
      if (y % 4 == 0) c = darken(c, 0.2);
      // Row 0 is darkened twice, to 0.8 * 0.85 = 0.68 of its colour.
      if (y == 0 || x == 0) c = darken(c, 0.15);
      return c;
    }
    case TX_FOREST:
      return speck(mix({0.16f, 0.34f, 0.15f}, {0.21f, 0.4f, 0.18f}, r), rk(7), 0.88,
                   {0.42f, 0.3f, 0.17f}, 0.06, {0.3f, 0.5f, 0.24f});
    case TX_HEATH:
      return speck(mix({0.36f, 0.37f, 0.3f}, {0.44f, 0.44f, 0.35f}, r), rk(8), 0.9,
                   {0.5f, 0.42f, 0.3f}, 0.07, {0.26f, 0.28f, 0.24f});
    case TX_PLANK: {
      C c = mix({0.55f, 0.38f, 0.22f}, {0.63f, 0.45f, 0.27f}, r);
      if (y % 4 == 3) c = darken(c, 0.3);
      // One joint per board, at x = 0, 11, 6 and 1 from the top board down.
      if ((x + 5 * (y / 4)) % 16 == 0) c = darken(c, 0.2);
      return c;
    }
    case TX_BASALT: {
      C c = mix({0.16f, 0.15f, 0.16f}, {0.24f, 0.22f, 0.23f}, r);
      if (rk(9) > 0.93) c = {0.45f, 0.16f, 0.08f};
      if ((x + 3 * y) % 7 == 0) c = darken(c, 0.25);
      return c;
    }
    case TX_ASH:
      return speck(mix({0.3f, 0.28f, 0.27f}, {0.38f, 0.35f, 0.33f}, r), rk(10), 0.96,
                   {1.0f, 0.45f, 0.12f}, 0.08, {0.2f, 0.19f, 0.19f});
    case TX_LAVA: {
      double w = 0.5 + 0.5 * std::sin(0.8 * x + 0.5 * y);
      if (rnd(t, x / 2, y / 2, 11) > 0.85) return {0.35f, 0.1f, 0.05f};
      return mix({1.0f, 0.32f, 0.05f}, {1.0f, 0.72f, 0.2f}, 0.7 * w + 0.3 * r);
    }
    case TX_RIFT:
      return speck(mix({0.24f, 0.17f, 0.32f}, {0.31f, 0.22f, 0.4f}, r), rk(12), 0.94,
                   {0.75f, 0.45f, 1.0f}, 0.08, {0.16f, 0.11f, 0.22f});
    case TX_CRYSTAL: {
      C c = mix({0.62f, 0.42f, 1.0f}, {0.85f, 0.7f, 1.0f}, r);
      return (x + y) % 5 == 0 ? lighten(c, 0.25) : c;
    }
    case TX_ROOF: {
      C c = mix({0.6f, 0.25f, 0.17f}, {0.72f, 0.34f, 0.22f}, r);
      if (y % 4 == 3) return darken(c, 0.35);
      if ((x + 2 * ((y / 4) % 2)) % 4 == 0) return darken(c, 0.15);
      if (y % 4 == 0) return lighten(c, 0.12);
      return c;
    }
    case TX_COBBLE: {
      int shift = 2 * ((y / 5) % 2);
      int cx = (x + shift) % 5, cy = y % 5;
      if (cx == 4 || cy == 4) return {0.25f, 0.24f, 0.24f};
      C c = mix({0.48f, 0.48f, 0.5f}, {0.62f, 0.61f, 0.6f}, rnd(t, (x + shift) / 5, y / 5, 13));
      if ((cx == 0 && cy == 0) || (cx == 3 && cy == 3)) c = darken(c, 0.15);
      return c;
    }
    case TX_PLASTER: {
      C c = mix({0.85f, 0.8f, 0.7f}, {0.92f, 0.88f, 0.8f}, r);
      return rk(14) > 0.95 ? darken(c, 0.18) : c;
    }
    case TX_SNOW: {
      C c = mix({0.76f, 0.81f, 0.89f}, {0.85f, 0.89f, 0.95f}, r);
      if (rk(15) > 0.94) return {1.0f, 1.0f, 1.0f};
      if ((x + 2 * y) % 9 == 0) c = darken(c, 0.06);
      return c;
    }
    case TX_MUD: {
      C c = mix({0.22f, 0.25f, 0.14f}, {0.3f, 0.33f, 0.18f}, r);
      double s = rnd(t, x / 2, y / 2, 16);
      if (s > 0.86) return mix({0.2f, 0.26f, 0.24f}, {0.35f, 0.45f, 0.42f}, rk(17));
      if (s < 0.1) return {0.32f, 0.42f, 0.18f};
      return c;
    }
    case TX_REDSAND: {
      C c = mix({0.74f, 0.42f, 0.25f}, {0.82f, 0.5f, 0.3f}, r);
      return (x + 3 * y) % 8 == 0 ? darken(c, 0.1) : c;
    }
    case TX_ICE: {
      // x - y may be negative, but the remainder is still 0 at multiples of 7, so the diagonals
      // carry on.
      if ((x - y) % 7 == 0 || rk(18) > 0.96) return {0.92f, 0.98f, 1.0f};
      return mix({0.62f, 0.82f, 0.95f}, {0.75f, 0.9f, 1.0f}, r);
    }
    case TX_JUNGLE:
      return speck(mix({0.15f, 0.42f, 0.14f}, {0.22f, 0.52f, 0.18f}, r), rk(19), 0.93,
                   {0.85f, 0.25f, 0.35f}, 0.08, {0.3f, 0.6f, 0.22f});
    case TX_CANYON: {
      static const C bands[3] = {{0.72f, 0.42f, 0.24f}, {0.8f, 0.55f, 0.32f}, {0.62f, 0.34f, 0.2f}};
      C band = bands[(y / 3) % 3];
      return mix(band, lighten(band, 0.1), r);
    }
    case TX_NECRO:
      if (rnd(t, x / 2, y / 2, 20) > 0.92) return {0.85f, 0.83f, 0.75f};
      return mix({0.3f, 0.28f, 0.32f}, {0.38f, 0.35f, 0.4f}, r);
    case TX_VOID:
      if (rk(21) > 0.95) return {0.7f, 0.35f, 1.0f};
      return mix({0.08f, 0.05f, 0.12f}, {0.14f, 0.08f, 0.2f}, r);
    case TX_SAVANA:
      return speck(mix({0.72f, 0.62f, 0.3f}, {0.82f, 0.72f, 0.38f}, r), rk(22), 0.9,
                   {0.55f, 0.42f, 0.22f}, 0.08, {0.6f, 0.62f, 0.3f});
    default:
      // A tile number without a rule shows as magenta.
      return {1.0f, 0.0f, 1.0f};
  }
}

std::vector<uint8_t> make_pixels() {
  std::vector<uint8_t> out(size_t(WIDTH) * HEIGHT * 4);
  // Clamped first, so the result fits a byte; 0.5 becomes 127.5 and rounds to 128.
  auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  for (int t = 0; t < NT; ++t) {
    for (int y = 0; y < TILE; ++y) {
      for (int x = 0; x < TILE; ++x) {
        glm::vec3 c = px(t, x, y);
        // A pixel row spans the whole atlas, so one tile's rows are not adjacent in memory: tile
        // 2, x = 3, y = 1 gives (512 + 35) * 4 = 2188.
        size_t i = (size_t(y) * WIDTH + size_t(t * TILE + x)) * 4;
        out[i] = byte(c.r);
        out[i + 1] = byte(c.g);
        out[i + 2] = byte(c.b);
        out[i + 3] = 255;
      }
    }
  }
  return out;
}

}  // namespace vo::terrain::atlas
