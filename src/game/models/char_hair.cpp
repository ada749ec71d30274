// Hair styles, two-tone tips, beards and the shared headgear shapes of the hero builder.
#include <algorithm>
#include <cstdlib>

#include "game/models/char_builder.h"

namespace vo::models {

// Two-tone tips work by comparison: the head is copied, the hair drawn, and each cell that is new
// or has changed colour counts as hair. head() calls this before beard(), so the beard isn't
// tinted.
void CharBuilder::hair(bool covered) {
  int tips = app_int("hair_tips", 0);
  if (tips <= 0) {
    hair_shape(covered);
    return;
  }
  CellMap before = cur();
  hair_shape(covered);
  Color tip = kHairColors[std::clamp(tips - 1, 0, 19)].color;
  std::vector<uint64_t> changed;
  int ymin = kCellLimit, ymax = -kCellLimit;
  for (const auto& [k, c] : cur()) {
    auto it = before.find(k);
    if (it != before.end() && it->second == c) continue;
    changed.push_back(k);
    int y = cell_of(k).y;
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
  if (changed.empty()) return;
  // The base shape reaches down to y 24, so anything lower is a hanging style, whose lowest five
  // rows take the tip colour: 12 to 16 for style 4. Otherwise the top two rows do, 33 and 34 for
  // style 0 uncovered.
  bool long_hair = ymin < 24;
  for (uint64_t k : changed) {
    glm::ivec3 g = cell_of(k);
    if (long_hair ? g.y <= ymin + 4 : g.y >= ymax - 1) cur()[k] = tone(tip, g, 0.05f);
  }
}

void CharBuilder::hair_shape(bool covered) {
  Color h = hair_c();
  int style = app_int("hair_style", 0);
  if (style != 1 && style != 15) {
    box({-7, 24, 5}, {6, 32, 6}, h, 0.06f);
    box({-8, 26, -5}, {-8, 32, 5}, h, 0.06f);
    box({7, 26, -5}, {7, 32, 5}, h, 0.06f);
    // The crown and fringe are left out when covered, so they don't stick out through headgear.
    if (!covered) {
      box({-7, 33, -7}, {6, 34, 6}, h, 0.06f);
      box({-7, 30, -8}, {1, 32, -8}, h, 0.06f);
      box({2, 31, -8}, {6, 32, -8}, h, 0.06f);
    }
  }
  switch (style) {
    case 1:
      // Styles 1 and 15 skip the base, so this shades the skull's own top layer, y 32.
      if (!covered) paint({-7, 32, -6}, {6, 32, 5}, darken(h, 0.15f));
      break;
    case 2:
      if (!covered) box({-1, 35, -7}, {0, 38, 6}, h, 0.06f);
      break;
    case 3:
      box({-1, 28, 7}, {0, 30, 8}, darken(h, 0.1f), 0);
      box({-1, 16, 7}, {0, 28, 8}, h, 0.06f);
      break;
    case 4:
      box({-7, 12, 6}, {6, 32, 7}, h, 0.06f);
      box({-8, 16, -4}, {-8, 26, 5}, h, 0.06f);
      box({7, 16, -4}, {7, 26, 5}, h, 0.06f);
      break;
    case 5:
      for (int x : {-9, 8}) {
        for (int y = 12; y <= 26; ++y)
          for (int z = 0; z <= 1; ++z) {
            // The dark cell steps from z 0 to z 1 on the next row, then skips one, which reads as
            // a plait: y 12 is dark at z 0, 13 at z 1, 14 nowhere.
            bool dark = (z == 0 && y % 3 == 0) || (z == 1 && y % 3 == 1);
            v({x, y, z}, dark ? darken(h, 0.25f) : h);
          }
        box({x, 11, 0}, {x, 11, 1}, rgb(0.6f, 0.45f, 0.25f), 0);
      }
      break;
    case 6: blob({-0.5f, 34, 5}, {3.2f, 2.8f, 2.8f}, h, 0.06f, 0); break;
    case 7:
      box({-7, 28, -8}, {6, 32, -8}, h, 0.06f);
      for (int x = -7; x <= 5; x += 2) v({x, 27, -8}, darken(h, 0.1f));
      break;
    case 8:
      if (!covered) {
        static const int spikes[9][2] = {{-5, -4}, {-2, -5}, {1, -3}, {4, -4}, {-4, 0},
                                         {0, 1},   {3, 0},   {-2, 3}, {2, 4}};
        for (const auto& s : spikes) {
          // Spikes are 3 or 4 cells high by parity; abs comes first because -9 % 2 is -1. {-5, -4}
          // gives 9 % 2 = 1, so it fills rows 35 to 38.
          int height = 3 + std::abs(s[0] + s[1]) % 2;
          box({s[0], 35, s[1]}, {s[0] + 1, 34 + height, s[1] + 1}, h, 0.06f);
        }
      }
      break;
    case 9:
      if (!covered) {
        // The blob would cover the face, so the face cells are copied first, the region is emptied
        // after drawing, and the copies go back with their exact colours, glow included.
        std::vector<std::pair<uint64_t, Color>> face;
        for (const auto& [k, c] : cur()) {
          glm::ivec3 g = cell_of(k);
          if (g.z <= -7 && g.y <= 29) face.emplace_back(k, c);
        }
        blob({-0.5f, 32.5f, 0}, {10, 6.5f, 8.5f}, h, 0.08f, 0.15f);
        for (auto it = cur().begin(); it != cur().end();) {
          glm::ivec3 g = cell_of(it->first);
          if (g.z <= -7 && g.y <= 29) it = cur().erase(it);
          else ++it;
        }
        for (const auto& [k, c] : face) cur()[k] = c;
      }
      break;
    case 10:
      for (int y = 17; y <= 31; ++y) {
        // The hair waves in bands of three rows: y 18 to 20 stands one cell out and is darker, 21
        // to 23 lies back.
        int o = (y / 3) % 2 == 0 ? 1 : 0;
        box({-7, y, 6 + o}, {6, y, 7 + o}, o == 0 ? h : darken(h, 0.08f), 0);
        if (y < 27) {
          v({-8 - o, y, 2}, h);
          v({7 + o, y, 2}, h);
          v({-8 - o, y, 4}, h);
          v({7 + o, y, 4}, h);
        }
      }
      break;
    case 11:
      // Takes the base hair off the left side so that the darkened skull column at x -7 shows.
      clear({-8, 26, -5}, {-8, 32, 5});
      paint({-7, 27, -6}, {-7, 31, 4}, darken(h, 0.35f));
      if (!covered) box({-4, 35, -7}, {6, 35, 4}, h, 0.06f);
      box({7, 21, -5}, {8, 32, 5}, h, 0.06f);
      break;
    case 12:
      for (int x : {-10, 9}) {
        blob({float(x), 30, 2}, {1.8f, 1.8f, 1.8f}, h, 0.06f, 0);
        int t0 = x < 0 ? -11 : 8;
        box({t0, 18, 1}, {t0 + 1, 29, 2}, h, 0.06f);
        box({t0, 30, 1}, {t0 + 1, 30, 2}, rgb(0.85f, 0.2f, 0.3f), 0);
      }
      break;
    case 13:
      if (!covered) {
        blob({-0.5f, 36.5f, 1.5f}, {2.0f, 1.6f, 2.4f}, h, 0.05f, 0);
        box({-1, 35, 1}, {0, 35, 2}, rgb(0.7f, 0.15f, 0.15f), 0);
      }
      break;
    case 14:
      for (int x = -8; x <= 6; x += 2)
        for (int y = 14; y <= 29; ++y)
          v({x, y, 7}, ((x + y) % 4 + 4) % 4 == 0 ? darken(h, 0.2f) : h);
      for (int x : {-9, 8})
        for (int z : {-3, -1, 1, 3, 5})
          for (int y = 16; y <= 27; ++y) v({x, y, z}, y % 4 == 0 ? darken(h, 0.2f) : h);
      break;
    default: break;  // 0, 15 and unknown styles: the base (or nothing) alone
  }
}

void CharBuilder::beard() {
  Color h = hair_c();
  Color skin = skin_c();
  // A beard at z -8 hides the mouth that head() drew at z -7, so the fuller styles draw it again
  // in front, at z -9.
  auto mouth = [&] { box({-2, 20, -9}, {1, 21, -9}, darken(skin, 0.3f), 0); };
  auto z8 = [](int x, int y) { return glm::ivec3(x, y, -8); };
  switch (app_int("beard", 0)) {
    case 1:
      box(z8(-6, 19), z8(5, 22), h, 0.06f);
      mouth();
      break;
    case 2:
    case 3:
      box(z8(-6, 16), z8(5, 22), h, 0.06f);
      box(z8(-5, 14), z8(4, 15), h, 0.06f);
      box(z8(-3, 12), z8(2, 13), h, 0.06f);
      box(z8(-4, 23), z8(3, 23), darken(h, 0.1f), 0);
      mouth();
      if (app_int("beard", 0) == 3) {
        box(z8(-1, 7), z8(0, 11), darken(h, 0.1f), 0);
        v(z8(-1, 6), rgb(0.85f, 0.8f, 0.6f));
      }
      break;
    case 4:
      box(z8(-4, 22), z8(3, 22), h, 0.04f);
      v(z8(-5, 21), h);
      v(z8(4, 21), h);
      break;
    case 5:
      // Row 21 stays free between the two boxes, so the mouth from head() still shows and needs no
      // redrawing.
      box(z8(-3, 22), z8(2, 22), h, 0.04f);
      box(z8(-2, 17), z8(1, 20), h, 0.06f);
      break;
    case 6:
      box({-7, 20, -6}, {-7, 27, -3}, h, 0.05f);
      box({6, 20, -6}, {6, 27, -3}, h, 0.05f);
      break;
    case 7:
      box(z8(-7, 18), z8(6, 23), h, 0.07f);
      box(z8(-6, 15), z8(5, 17), h, 0.07f);
      box(z8(-5, 12), z8(4, 14), h, 0.07f);
      box(z8(-3, 10), z8(2, 11), h, 0.07f);
      box(z8(-1, 9), z8(0, 9), darken(h, 0.1f), 0);
      clear(z8(-2, 21), z8(1, 21));
      box({-7, 16, -7}, {-7, 23, -3}, h, 0.07f);
      box({6, 16, -7}, {6, 23, -3}, h, 0.07f);
      mouth();
      break;
    default: break;
  }
}

void CharBuilder::helm_open(Color steel, Color steel_l, Color rim) {
  select_part("head");
  box({-8, 28, -8}, {7, 33, 6}, steel, 0.04f);
  box({-7, 34, -7}, {6, 35, 5}, steel_l, 0.03f);
  // Has to follow the shell, whose lowest row it overwrites. The shell is a solid box, so skull
  // and hair inside it turn to steel too.
  box({-8, 28, -8}, {7, 28, 6}, rim, 0);
  box({-1, 22, -9}, {0, 28, -9}, steel_l, 0);
}

void CharBuilder::horns(Color c, bool wide) {
  select_part("head");
  float a = wide ? 12.0f : 8.5f;
  // line() thickens toward +x, so the - 1 on both sides mirrors the horns: by default the bends
  // fill columns -13 and -12 on the left, 11 and 12 on the right.
  line({-9.5f, 31, 0}, {-(a + 3.5f) - 1, 34, 0}, 2, c);
  line({-(a + 3.5f) - 1, 34, 0}, {-(a + 4.5f) - 1, 39, -1}, 2, c);
  line({7.5f, 31, 0}, {(a + 3.5f) - 1, 34, 0}, 2, c);
  line({(a + 3.5f) - 1, 34, 0}, {(a + 4.5f) - 1, 39, -1}, 2, c);
}

void CharBuilder::hood(Color c, bool point) {
  select_part("head");
  box({-8, 21, -7}, {-8, 34, 6}, c);
  box({7, 21, -7}, {7, 34, 6}, c);
  box({-8, 33, -8}, {7, 35, 6}, c);
  box({-8, 21, 6}, {7, 34, 7}, c);
  if (point) box({-1, 36, 6}, {0, 37, 9}, c, 0);
  // Shades the forehead under the hood; the rows start at y 29, above the brows at y 27.
  paint({-7, 29, -7}, {6, 31, -7}, darken(skin_c(), 0.25f));
}

void CharBuilder::circlet(Color metal, Color gem) {
  select_part("head");
  box({-8, 29, -8}, {7, 29, -8}, metal, 0);
  box({-8, 29, 6}, {7, 29, 6}, metal, 0);
  box({-8, 29, -7}, {-8, 29, 6}, metal, 0);
  box({7, 29, -7}, {7, 29, 6}, metal, 0);
  box({-2, 30, -9}, {1, 31, -9}, metal, 0);
  // Placed one cell in front of the metal plate at z -9, so the gem isn't buried in it.
  glow_box({-1, 30, -10}, {0, 31, -10}, gem);
}

void CharBuilder::band(Color c) {
  select_part("head");
  box({-8, 28, -8}, {7, 30, -8}, c, 0.03f);
  box({-8, 28, -7}, {-8, 30, 6}, c, 0.03f);
  box({7, 28, -7}, {7, 30, 6}, c, 0.03f);
  box({-8, 28, 7}, {7, 30, 7}, c, 0.03f);
  // The two tails hang behind the band at z 8 and end unevenly, at y 22 and 23.
  box({-2, 22, 8}, {-1, 29, 8}, darken(c, 0.15f), 0);
  box({1, 23, 8}, {2, 29, 8}, darken(c, 0.15f), 0);
}

}  // namespace vo::models
