// The six class outfits of the hero builder: legs, torso and arms in the class colours, the
// armour variant, the headgear and the weapons. Each creates the parts in the order leg_l, leg_r,
// torso, head, arm_l, arm_r.
#include <algorithm>
#include <cmath>

#include "game/models/char_builder.h"

namespace vo::models {

namespace {
// Any value but 1 or 2 becomes 0, so a setting of 5 or -1 gives variant 0. Callers rely on this:
// guardiao switches without a default case, and several outfits let a plain else stand for variant
// 2.
int variant(int armor) { return armor == 1 || armor == 2 ? armor : 0; }
}  // namespace

// Here a, b and c of the outfit are steel, cloth and gold. The drawing calls name no part, so they
// go to the current one: armour is drawn between torso and head, headgear between head and arms,
// weapons after select_part. Moving a block past one of those calls would attach its voxels to
// another body part.
void CharBuilder::guardiao(const Outfit& o) {
  Color steel = o.a, cloth = o.b, gold = o.c;
  Color light = lighten(steel, 0.25f), dark = darken(steel, 0.3f);
  Color leather = rgb(0.45f, 0.28f, 0.15f);
  int hw = hw_;
  legs(darken(dark, 0.2f), leather, light);
  torso(dark, leather, gold);
  switch (variant(app_int("armor", 0))) {
    case 0:
      // The torso runs from x -hw to hw - 1, an even width with no middle column, so the mirror of
      // x is -1 - x; the paired boxes below follow that rule. Cells with an even x + y make a
      // chequer: columns -2, 0 and 2 at y 12, columns -1, 1 and 3 at y 13.
      for (int x = -hw; x <= hw - 1; ++x)
        for (int y = 12; y <= 19; ++y)
          if ((x + y) % 2 == 0) paint({x, y, -3}, {x, y, 2}, steel);
      box({-hw + 1, 12, -4}, {hw - 2, 19, -4}, light, 0.03f);
      box({-2, 11, -5}, {1, 18, -5}, cloth, 0.03f);
      box({-1, 14, -6}, {0, 16, -6}, gold);
      box({-hw - 5, 17, -4}, {-hw - 1, 21, 3}, light, 0.04f);
      box({hw, 17, -4}, {hw + 4, 21, 3}, light, 0.04f);
      box({-hw - 5, 17, -4}, {-hw - 1, 17, 3}, gold);
      box({hw, 17, -4}, {hw + 4, 17, 3}, gold);
      box({-hw, 4, 3}, {hw - 1, 19, 3}, cloth, 0.05f);
      box({-hw, 19, 3}, {hw - 1, 19, 4}, gold);
      break;
    case 1:
      // Cells where x + 2 * y is a multiple of 3 are painted, so the pattern moves one column to
      // the right for each row up: column 1 at y 10 (sum 21), column 2 at y 11 (sum 24). That
      // gives diagonal bands.
      for (int x = -hw; x <= hw - 1; ++x)
        for (int y = 10; y <= 19; ++y)
          if (((x + 2 * y) % 3 + 3) % 3 == 0) paint({x, y, -3}, {x, y, 2}, light);
      box({-3, 3, -4}, {2, 18, -4}, cloth, 0.04f);
      box({-3, 3, -4}, {2, 3, -4}, gold);
      box({-1, 13, -5}, {0, 15, -5}, gold);
      box({-hw - 4, 18, -3}, {-hw - 1, 20, 2}, steel, 0.04f);
      box({hw, 18, -3}, {hw + 3, 20, 2}, steel, 0.04f);
      break;
    case 2:
      box({-hw + 1, 11, -4}, {hw - 2, 19, -4}, light, 0.02f);
      box({-hw + 1, 19, -4}, {hw - 2, 19, -4}, gold);
      box({-1, 12, -5}, {0, 17, -5}, gold);
      box({-3, 15, -5}, {2, 15, -5}, gold);
      for (int y = 6; y <= 9; ++y) box({-hw - 1, y, -4}, {hw, y, 3}, y % 2 == 0 ? steel : dark, 0.03f);
      box({-hw - 6, 16, -5}, {-hw - 1, 22, 4}, light, 0.03f);
      box({hw, 16, -5}, {hw + 5, 22, 4}, light, 0.03f);
      for (int y : {16, 22}) {
        box({-hw - 6, y, -5}, {-hw - 1, y, 4}, gold);
        box({hw, y, -5}, {hw + 5, y, 4}, gold);
      }
      box({-hw, 1, 3}, {hw - 1, 19, 3}, cloth, 0.05f);
      box({-hw, 1, 3}, {hw - 1, 1, 3}, gold);
      break;
  }
  int hat = app_int("hat", 0);
  head(hat != 3);
  switch (hat) {
    case 0:
      helm_open(steel, light, gold);
      horns(rgb(0.94f, 0.9f, 0.78f), true);
      break;
    case 1:
      box({-8, 20, -8}, {7, 34, 6}, steel, 0.04f);
      box({-7, 35, -7}, {6, 35, 5}, light, 0.03f);
      box({-6, 25, -9}, {5, 25, -9}, rgb(0.06f, 0.06f, 0.08f));
      box({-1, 20, -9}, {0, 24, -9}, light);
      for (int y : {21, 23}) {
        box({-5, y, -9}, {-3, y, -9}, rgb(0.1f, 0.1f, 0.12f));
        box({2, y, -9}, {4, y, -9}, rgb(0.1f, 0.1f, 0.12f));
      }
      box({-8, 34, -8}, {7, 34, 6}, gold);
      break;
    case 2: {
      helm_open(steel, light, gold);
      // The crest is two voxels wide and changes height along z: y 36 to 38 up to z 3, tapering to
      // y 36 alone at z 5, then drooping to y 34 to 36 at z 7.
      for (int z = -6; z <= 7; ++z) {
        int y0 = 36, y1 = 38;
        if (z == 4) y1 = 37;
        else if (z == 5) y1 = 36;
        else if (z == 6) y0 = 35, y1 = 36;
        else if (z == 7) y0 = 34, y1 = 36;
        box({-1, y0, z}, {0, y1, z}, cloth, 0.06f);
      }
      break;
    }
    default: break;
  }
  arms(dark, light);
  select_part("arm_l");
  // arm_x(-1) is the lowest x of the left arm. The shield takes the columns 3 and 2 below it and
  // the gold boss the column 4 below, which leaves one column free between shield and arm.
  int xs = arm_x(-1) - 3;
  Color wood = rgb(0.55f, 0.36f, 0.19f);
  for (int y = 4; y <= 20; ++y)
    for (int z = -7; z <= 6; ++z) {
      // Drops a 2 by 2 block at each corner, for example y 4 and 5 with z -7 and -6, which rounds
      // the outline in both layers.
      if ((y <= 5 || y >= 19) && (z <= -6 || z >= 5)) continue;
      bool border = y == 4 || y == 20 || z == -7 || z == 6;
      // Inside the border, z -4, -1, 2 and 5 are darkened as plank seams; adding 7 keeps the sum
      // from going below 0. The layer at xs + 1 is a flat backing without the pattern.
      Color c = border ? light : ((z + 7) % 3 == 0 ? darken(wood, 0.15f) : wood);
      v({xs, y, z}, tone(c, {xs, y, z}, 0.04f));
      v({xs + 1, y, z}, darken(wood, 0.25f));
    }
  box({xs - 1, 11, -2}, {xs - 1, 14, 1}, gold);
  box({xs - 1, 12, -6}, {xs - 1, 13, -5}, cloth);
  select_part("arm_r");
  int xh = arm_x(1) + 1;
  box({xh, -1, -1}, {xh + 1, 7, 0}, leather);
  box({xh - 4, -6, -3}, {xh + 5, -1, 2}, dark, 0.04f);
  box({xh - 4, -6, -3}, {xh - 4, -1, 2}, light, 0);
  box({xh + 5, -6, -3}, {xh + 5, -1, 2}, light, 0);
  box({xh - 1, -6, -4}, {xh + 2, -1, -4}, gold);
}

void CharBuilder::arcanista(const Outfit& o) {
  Color robe = o.a, gold = o.b, star = o.c;
  Color dark = darken(robe, 0.3f), brown = rgb(0.42f, 0.26f, 0.14f);
  int hw = hw_;
  legs(dark, rgb(0.32f, 0.2f, 0.12f), gold);
  torso(robe, brown, gold);
  int var = variant(app_int("armor", 0));
  if (var == 0 || var == 2) {
    for (int y = 2; y <= 9; ++y) {
      // Integer division widens the robe in steps on its way down: rows 9 to 7 give hw + 1, rows 6
      // to 4 hw + 2, rows 3 and 2 hw + 3. The gold hem spans -hw - 3 to hw + 2 to match that last
      // width, so the two change together.
      int w = hw + 1 + (9 - y) / 3;
      box({-w, y, y >= 6 ? -4 : -5}, {w - 1, y, 3}, robe, 0.04f);
    }
    box({-hw - 3, 2, -6}, {hw + 2, 2, 3}, gold);
    box({-1, 2, -6}, {0, 19, -4}, gold);
    // The stars follow the surface of their row. At y 6 the robe's front is z -4, so a star at z
    // -5 stands out by one; at y 4 the front is already z -5 and the star takes the place of a
    // robe voxel.
    for (glm::ivec3 p : {glm::ivec3(-5, 6, -5), glm::ivec3(4, 4, -5), glm::ivec3(-3, 15, -4),
                         glm::ivec3(3, 13, -4)})
      v(p, star);
  }
  if (var == 1) {
    for (int y = 7; y <= 9; ++y) box({-hw - 1, y, -4}, {hw, y, 3}, robe, 0.04f);
    box({-hw - 1, 7, -4}, {hw, 7, 3}, gold);
    line({float(-hw), 19, -4}, {float(hw - 1), 11, -4}, 1, gold, 0);
    box({-hw + 1, 8, -5}, {-hw + 3, 10, -5}, brown);
    box({hw - 4, 8, -5}, {hw - 2, 10, -5}, brown);
    v({-3, 15, -4}, star);
    v({3, 13, -4}, star);
  }
  if (var == 2) {
    box({-hw, 19, -1}, {-hw, 23, 3}, dark, 0.03f);
    box({hw - 1, 19, -1}, {hw - 1, 23, 3}, dark, 0.03f);
    box({-hw, 19, 3}, {hw - 1, 23, 3}, dark, 0.03f);
    box({-hw - 1, 2, 4}, {hw, 20, 4}, dark, 0.05f);
    box({-hw - 1, 2, 4}, {-hw - 1, 20, 4}, gold);
    box({hw, 2, 4}, {hw, 20, 4}, gold);
    for (glm::ivec3 p : {glm::ivec3(-3, 8, 5), glm::ivec3(2, 13, 5), glm::ivec3(-1, 17, 5),
                         glm::ivec3(3, 5, 5)})
      glow(p, star);
  }
  int hat = app_int("hat", 0);
  // The flag is true for the hats that close over the top of the head. It has to be settled before
  // the headgear is drawn, since head creates the part the hat goes into.
  head(hat == 0 || hat == 1 || hat == 2);
  switch (hat) {
    case 0:
      box({-11, 31, -11}, {10, 32, 9}, robe, 0.04f);
      box({-8, 33, -8}, {7, 34, 6}, gold);
      for (int i = 0; i <= 6; ++i) {
        // Each tier is two rows high and one voxel narrower per side, and s shifts it along z: 0,
        // 0, 1, 2, 2, 3, 4 for i from 0 to 6. The last tier ends at y 48 around z 3 and 4, where
        // the line for the bent tip carries on.
        int r = 7 - i, s = int(std::floor(0.7 * i + 1e-9));
        box({-r, 35 + 2 * i, -r + s}, {r - 1, 36 + 2 * i, r - 1 + s}, robe, 0.05f);
      }
      line({0, 49, 5}, {0, 50, 9}, 2, robe);
      glow({0, 50, 11}, star);
      break;
    case 1:
      box({-12, 31, -12}, {11, 31, 10}, dark, 0.04f);
      box({-7, 32, -7}, {6, 37, 5}, robe, 0.04f);
      box({-7, 32, -7}, {6, 33, 5}, gold, 0);
      box({-6, 38, -6}, {5, 38, 4}, robe, 0.03f);
      glow({5, 33, -8}, star);
      break;
    case 2:
      hood(robe, false);
      box({-8, 33, -8}, {7, 33, -8}, gold);
      box({-8, 21, -8}, {-8, 32, -8}, gold);
      box({7, 21, -8}, {7, 32, -8}, gold);
      break;
    case 3: circlet(gold, rgb(0.45f, 0.82f, 1.0f)); break;
    default: break;
  }
  arms(robe, skin_c());
  select_part("arm_r");
  int xs = arm_x(1) + 1;
  Color wood = rgb(0.48f, 0.31f, 0.16f);
  box({xs, -8, -1}, {xs + 1, 30, 0}, wood, 0.06f);
  for (int y : {0, 12, 26}) box({xs - 1, y, -2}, {xs + 2, y, 1}, gold, 0);
  line({float(xs), 30, -1}, {float(xs - 3), 34, -1}, 2, wood);
  glm::vec3 centre{float(xs) + 0.5f, 33.5f, -0.5f};
  for (int x = xs - 2; x <= xs + 3; ++x)
    for (int y = 31; y <= 36; ++y)
      for (int z = -3; z <= 2; ++z) {
        float d = glm::distance(glm::vec3(x, y, z), centre);
        // The centre lies between voxels, so distances come in steps. The 8 nearest cells are
        // about 0.87 away and form the pale core; cells at 1.66 to 2.6 are blue. The limit of 2.7
        // keeps offsets such as (2.5, 0.5, 0.5) but drops (2.5, 1.5, 0.5) at 2.96, which rounds
        // the orb.
        if (d <= 2.7f) glow({x, y, z}, d > 1.2f ? rgb(0.45f, 0.82f, 1.0f) : rgb(0.85f, 0.97f, 1.0f));
      }
}

void CharBuilder::cacador(const Outfit& o) {
  Color green = o.a, leather = o.b, feather = o.c;
  Color dg = darken(green, 0.3f);
  int hw = hw_;
  legs(darken(leather, 0.15f), darken(leather, 0.35f), leather);
  torso(leather, darken(leather, 0.35f), rgb(0.75f, 0.75f, 0.7f));
  // The strap is drawn before the armour variants on purpose: variants 0 and 1 leave it showing,
  // while the front panels of variant 2 share its z -4 layer and cover it from y 12 up.
  line({float(-hw), 19, -4}, {float(hw - 1), 11, -4}, 1, darken(leather, 0.35f), 0);
  int var = variant(app_int("armor", 0));
  if (var == 0 || var == 1) {
    paint({-hw, 12, -3}, {-hw + 1, 19, 2}, green);
    paint({hw - 2, 12, -3}, {hw - 1, 19, 2}, green);
  }
  if (var == 0) {
    box({-hw - 1, 3, 3}, {hw, 20, 3}, dg, 0.06f);
    // Cuts a ragged hem. The lowest voxel goes in every column, plus up to three more: a remainder
    // of 2 clears y 3 to 5. The hash is fed with x alone, so the cut needs no random state.
    for (int x = -hw - 1; x <= hw; ++x) clear({x, 3, 3}, {x, 3 + int(int_hash(13 * x) % 4), 3});
  } else if (var == 1) {
    box({-hw - 1, 1, 3}, {hw, 20, 3}, dg, 0.08f);
    for (int x = -hw - 1; x <= hw; ++x) {
      // k is the new lowest row of the column, and 0 leaves it whole. With k 2 the voxel at y 1 is
      // cleared and the one at y 2 gets a leaf colour, light or dark by the parity of x.
      int k = int(int_hash(7 * x) % 3);
      if (k == 0) continue;
      clear({x, 1, 3}, {x, k - 1, 3});
      v({x, k, 3}, x % 2 == 0 ? lighten(green, 0.1f) : dg);
    }
    box({-hw - 2, 18, -4}, {hw + 1, 21, 4}, green, 0.1f);
    for (int x = -hw - 2; x <= hw; x += 2) v({x, 17, -4}, lighten(green, 0.15f));
  } else {
    box({-hw, 12, -4}, {-2, 19, -4}, green, 0.05f);
    box({1, 12, -4}, {hw - 1, 19, -4}, green, 0.05f);
    paint({-hw, 12, -3}, {hw - 1, 19, 2}, green);
    box({-1, 12, -4}, {0, 19, -4}, darken(leather, 0.2f));
  }
  // Variants 0 and 1 have a cape at z 3, so their quiver starts one layer further out. Variant 2
  // has none, and its quiver sits straight on the back.
  int q = var == 2 ? 3 : 4;
  box({1, 10, q}, {4, 22, q + 2}, darken(leather, 0.15f), 0.05f);
  for (int x = 1; x <= 4; ++x) {
    box({x, 23, q + 1}, {x, 24, q + 1}, rgb(0.85f, 0.82f, 0.75f), 0);
    v({x, 25, q + 1}, feather);
  }
  int hat = app_int("hat", 0);
  head(hat == 0 || hat == 1);
  switch (hat) {
    case 0: hood(green, true); break;
    case 1:
      box({-8, 31, -7}, {7, 34, 6}, green, 0.05f);
      box({-8, 31, -10}, {7, 31, -8}, dg, 0.03f);
      box({-8, 31, -7}, {7, 31, 6}, leather, 0);
      line({6, 32, 2}, {9, 40, 6}, 1, feather);
      line({7, 33, 2}, {10, 41, 6}, 1, lighten(feather, 0.3f));
      break;
    case 2: band(green); break;
    default: break;
  }
  arms(green, leather);
  // Bracers need the arm parts, so they wait until arms has run. The box spans the arm's full
  // width, from arm_x(side) to arm_x(side) + arm_w_ - 1.
  if (var == 2)
    for (int side : {-1, 1}) {
      select_part(side < 0 ? "arm_l" : "arm_r");
      box({arm_x(side), 10, -3}, {arm_x(side) + arm_w_ - 1, 13, 2}, darken(leather, 0.25f), 0.03f);
    }
  select_part("arm_l");
  float xb = float(arm_x(-1) + 1);
  Color bow = rgb(0.58f, 0.38f, 0.2f);
  // The bow lies flat along z, and s mirrors one limb into the other. The second segment of each
  // limb ends at y 11, z 12 * s, which is where the string below is tied; move those points and
  // the string has to follow.
  for (float s : {-1.0f, 1.0f}) {
    line({xb, 7, 0}, {xb, 9, 6 * s}, 1, bow);
    line({xb, 9, 6 * s}, {xb, 11, 12 * s}, 1, bow);
    line({xb, 11, 12 * s}, {xb, 10, 14 * s}, 1, darken(bow, 0.2f));
  }
  int xi = int(xb);
  box({xi, 6, -1}, {xi, 8, 1}, darken(leather, 0.35f), 0);
  box({xi, 11, -12}, {xi, 11, 12}, rgb(0.92f, 0.92f, 0.88f), 0);
}

// Draws a two-column axe hanging from the hand into whichever part is current, so the caller
// selects the arm first. x is the lower of the two columns.
void CharBuilder::axe(int x, Color handle, Color blade) {
  box({x, 0, -1}, {x + 1, 7, 0}, handle, 0);
  for (int y = -5; y <= 1; ++y) {
    // The blade is deepest at y -2 and shrinks by one per row either way. At y -2, w is 4: the
    // blade fills z -6 to -2 with its light edge at z -7. At y 1, w is 1: z -3 to -2, edge at z
    // -4.
    int w = 4 - std::abs(y + 2);
    box({x, y, -2 - w}, {x + 1, y, -2}, blade, 0.03f);
    v({x, y, -3 - w}, lighten(blade, 0.35f));
  }
}

void CharBuilder::berserker(const Outfit& o) {
  Color fur = o.a, leather = o.b, paint_c = o.c;
  Color lf = lighten(fur, 0.25f), skin = skin_c(), buckle = rgb(0.8f, 0.75f, 0.6f);
  int hw = hw_;
  legs(darken(leather, 0.1f), lf, fur);
  int var = variant(app_int("armor", 0));
  // Used by the two variants with a bare skin torso, and it has to follow torso. In variant 0 it
  // also precedes the fur mantle, which covers its top row at y 18.
  auto wrap = [&] {
    if (female_) box({-hw + 3, 15, -4}, {hw - 4, 18, -4}, leather, 0);
  };
  if (var == 0) {
    torso(skin, leather, buckle);
    box({-hw, 12, -4}, {-hw + 3, 19, 3}, fur, 0.08f);
    box({hw - 4, 12, -4}, {hw - 1, 19, 3}, fur, 0.08f);
    box({-hw, 12, 3}, {hw - 1, 19, 3}, fur, 0.08f);
    wrap();
    box({-hw - 2, 18, -4}, {hw + 1, 21, 4}, lf, 0.1f);
  } else if (var == 1) {
    torso(leather, darken(leather, 0.3f), buckle);
    Color strap = darken(leather, 0.4f);
    line({float(-hw), 19, -4}, {float(hw - 1), 11, -4}, 1, strap, 0);
    line({float(hw - 1), 19, -4}, {float(-hw), 11, -4}, 1, strap, 0);
    for (glm::ivec3 p : {glm::ivec3(-hw + 1, 18, -4), glm::ivec3(hw - 2, 18, -4),
                         glm::ivec3(-1, 15, -5), glm::ivec3(-hw + 1, 12, -4),
                         glm::ivec3(hw - 2, 12, -4)})
      v(p, rgb(0.75f, 0.75f, 0.78f));
    box({-hw - 2, 18, -3}, {-hw + 1, 21, 3}, lf, 0.1f);
    box({hw - 2, 18, -3}, {hw + 1, 21, 3}, lf, 0.1f);
  } else {
    torso(skin, leather, buckle);
    wrap();
    for (int y = 4; y <= 9; ++y) box({-hw - 1, y, -4}, {hw, y, 3}, y % 2 == 0 ? fur : lf, 0.1f);
    box({-hw - 3, 17, -4}, {-hw + 2, 22, 4}, lf, 0.1f);
    line({float(-hw + 2), 19, -4}, {float(hw - 1), 11, -4}, 1, leather, 0);
    box({-3, 14, -4}, {-2, 17, -4}, paint_c);
  }
  int hat = app_int("hat", 0);
  head(hat == 1 || hat == 2);
  // The war paint belongs to each hat choice, so it stands outside the switch. It comes before the
  // headgear so that the helmet, which shares the z -8 layer at y 29, can cover its upper end.
  box({-6, 25, -8}, {-2, 25, -8}, paint_c, 0);
  box({1, 25, -8}, {5, 25, -8}, paint_c, 0);
  box({-1, 26, -8}, {0, 29, -8}, paint_c, 0);
  switch (hat) {
    case 1: {
      Color iron = rgb(0.5f, 0.5f, 0.54f);
      box({-8, 29, -8}, {7, 34, 6}, iron, 0.05f);
      box({-7, 35, -7}, {6, 35, 5}, lighten(iron, 0.15f), 0.03f);
      box({-8, 29, -8}, {7, 29, 6}, leather, 0);
      box({-1, 23, -9}, {0, 29, -9}, iron, 0);
      horns(rgb(0.92f, 0.88f, 0.75f), false);
      break;
    }
    case 2:
      hood(fur, false);
      box({-4, 34, -11}, {3, 36, -8}, fur, 0.08f);
      box({-3, 33, -12}, {2, 34, -12}, lf, 0);
      v({-1, 35, -12}, rgb(0.1f, 0.08f, 0.08f));
      v({0, 35, -12}, rgb(0.1f, 0.08f, 0.08f));
      box({-6, 36, -3}, {-5, 39, -2}, fur, 0.06f);
      box({4, 36, -3}, {5, 39, -2}, fur, 0.06f);
      // The pelt hangs down the back to y 6 but is drawn with the headgear, before arms, and so
      // belongs to the head and not to the torso.
      box({-8, 6, 7}, {7, 20, 7}, fur, 0.1f);
      break;
    case 3: band(paint_c); break;
    default: break;
  }
  arms(skin, darken(skin, 0.08f));
  for (int side : {-1, 1}) {
    select_part(side < 0 ? "arm_l" : "arm_r");
    int ax = arm_x(side);
    box({ax, 10, -2}, {ax + arm_w_ - 1, 12, 1}, leather, 0);
    box({ax, 16, -3}, {ax + arm_w_ - 1, 16, -3}, paint_c, 0);
    // An axe is two columns wide, so the sides need different offsets to mirror. With an arm width
    // of 5 the left axe takes the arm's columns 1 and 2, the right one columns 2 and 3.
    int hx = side < 0 ? ax + arm_w_ / 2 - 1 : ax + arm_w_ / 2;
    axe(hx, rgb(0.4f, 0.26f, 0.14f), rgb(0.62f, 0.64f, 0.68f));
  }
}

void CharBuilder::sombra(const Outfit& o) {
  Color dark = o.a, accent = o.b, gleam = o.c;
  Color black = darken(dark, 0.35f);
  int hw = hw_;
  legs(dark, black, darken(accent, 0.3f));
  torso(dark, black, rgb(0.7f, 0.7f, 0.75f));
  int var = variant(app_int("armor", 0));
  if (var == 0) {
    box({-hw, 12, -4}, {hw - 1, 19, -4}, black, 0.04f);
    line({float(-hw), 19, -5}, {float(hw - 1), 12, -5}, 1, darken(accent, 0.2f), 0);
    box({-hw, 18, -4}, {hw - 1, 20, 3}, accent, 0.06f);
    box({1, 6, 3}, {3, 18, 4}, accent, 0.06f);
  } else if (var == 1) {
    // The two halves leave columns -1 and 0 open down the front, and the third box closes that gap
    // at the back. The accent lines run one layer further out, along both edges of the opening.
    box({-hw - 1, 2, -4}, {-2, 19, 3}, black, 0.05f);
    box({1, 2, -4}, {hw, 19, 3}, black, 0.05f);
    box({-hw - 1, 2, 3}, {hw, 19, 3}, black, 0.05f);
    for (int y = 2; y <= 19; ++y) {
      v({-2, y, -5}, accent);
      v({1, y, -5}, accent);
    }
    box({-hw - 1, 19, -4}, {hw, 21, 4}, lighten(black, 0.05f), 0.04f);
    box({-hw - 1, 21, -4}, {hw, 21, 4}, accent);
  } else {
    box({-hw - 1, 10, -4}, {hw, 12, 3}, accent, 0.05f);
    box({hw - 2, 3, -5}, {hw - 1, 10, -5}, accent, 0);
    box({-hw, 13, -4}, {hw - 1, 19, -4}, black, 0.04f);
    line({float(-hw), 19, -5}, {float(hw - 1), 13, -5}, 1, darken(accent, 0.3f), 0);
  }
  int hat = app_int("hat", 0);
  head(hat == 0 || hat == 2);
  // This shell of sides, top and back leaves the face open. It is built for the same hats that
  // pass true to head, so both tests have to stay alike.
  if (hat == 0 || hat == 2) {
    box({-8, 21, -7}, {-8, 34, 6}, black, 0.05f);
    box({7, 21, -7}, {7, 34, 6}, black, 0.05f);
    box({-8, 33, -8}, {7, 35, 6}, black, 0.05f);
    box({-8, 21, 6}, {7, 34, 7}, black, 0.05f);
  }
  switch (hat) {
    case 0:
      box({-7, 19, -8}, {6, 23, -8}, dark, 0.04f);
      // The two cloths stop at y 23 and start again at y 27. The rows between stay open as an eye
      // slit, with the glowing eyes at y 25.
      box({-7, 27, -8}, {6, 32, -8}, black, 0.04f);
      glow_box({-5, 25, -8}, {-3, 25, -8}, gleam);
      glow_box({2, 25, -8}, {4, 25, -8}, gleam);
      break;
    case 1:
      box({-7, 19, -8}, {6, 23, -8}, dark, 0.04f);
      box({-7, 23, -8}, {6, 23, -8}, accent, 0);
      break;
    case 2: paint({-7, 29, -7}, {6, 32, -7}, darken(skin_c(), 0.3f)); break;
    default: break;
  }
  arms(dark, black);
  for (int side : {-1, 1}) {
    select_part(side < 0 ? "arm_l" : "arm_r");
    int ax = arm_x(side);
    if (var == 2)
      for (int y = 10; y <= 18; y += 2) box({ax, y, -3}, {ax + arm_w_ - 1, y, 2}, darken(accent, 0.2f), 0);
    int xd = ax + 1;
    box({xd, 4, -2}, {xd, 7, -1}, rgb(0.3f, 0.2f, 0.12f), 0);
    box({xd - 1, 7, -3}, {xd + 1, 7, 0}, rgb(0.5f, 0.5f, 0.55f), 0);
    box({xd, -4, -2}, {xd, 3, -2}, rgb(0.72f, 0.74f, 0.8f), 0);
    // The gleam runs one layer in front of the blade and stops at y 2, one voxel short of its
    // upper end.
    glow_box({xd, -4, -3}, {xd, 2, -3}, gleam);
  }
}

void CharBuilder::clerigo(const Outfit& o) {
  Color white = o.a, sash = o.b, gold = o.c;
  int hw = hw_;
  legs(darken(white, 0.15f), rgb(0.6f, 0.45f, 0.28f), gold);
  torso(white, sash, gold);
  int var = variant(app_int("armor", 0));
  if (var == 0) {
    for (int y = 3; y <= 9; ++y) {
      // The same stepped flare as arcanista's robe, starting at y 3: that row is hw + 3 wide per
      // side, which the gold hem matches.
      int w = hw + 1 + (9 - y) / 3;
      box({-w, y, -4}, {w - 1, y, 3}, white, 0.04f);
    }
    box({-hw - 3, 3, -5}, {hw + 2, 3, 3}, gold);
    box({-1, 3, -6}, {0, 9, -5}, sash);
    box({-2, 13, -4}, {1, 16, -4}, gold);
    box({-hw - 2, 17, -4}, {hw + 1, 20, 4}, white, 0.04f);
    box({-hw - 2, 17, -4}, {hw + 1, 17, 4}, gold);
    box({-hw + 1, 4, 4}, {hw - 2, 19, 4}, darken(sash, 0.1f), 0.05f);
  } else if (var == 1) {
    Color plate = mix(white, rgb(0.62f, 0.64f, 0.7f), 0.6f);
    box({-hw + 1, 11, -4}, {hw - 2, 19, -4}, plate, 0.03f);
    box({-1, 12, -5}, {0, 18, -5}, gold);
    box({-3, 16, -5}, {2, 16, -5}, gold);
    for (int y = 5; y <= 9; ++y) box({-hw - 1, y, -4}, {hw, y, 3}, white, 0.04f);
    box({-hw - 1, 5, -4}, {hw, 5, 3}, gold);
    box({-hw - 5, 17, -4}, {-hw - 1, 21, 3}, plate, 0.03f);
    box({hw, 17, -4}, {hw + 4, 21, 3}, plate, 0.03f);
    box({-hw - 5, 17, -4}, {-hw - 1, 17, 3}, gold);
    box({hw, 17, -4}, {hw + 4, 17, 3}, gold);
  } else {
    Color robe = mix(white, rgb(0.55f, 0.45f, 0.32f), 0.45f);
    paint({-hw, 10, -3}, {hw - 1, 19, 2}, robe);
    for (int y = 2; y <= 9; ++y) box({-hw - 1, y, -4}, {hw, y, 3}, robe, 0.05f);
    Color rope = rgb(0.85f, 0.78f, 0.6f);
    box({-hw - 1, 10, -4}, {hw, 10, 3}, rope, 0);
    // The loose end of the rope hangs one layer in front of the skirt, off centre, from the belt
    // row down to y 4.
    box({-3, 4, -5}, {-3, 10, -5}, rope, 0);
    box({-hw, 15, 3}, {hw - 1, 20, 5}, darken(robe, 0.1f), 0.05f);
  }
  int hat = app_int("hat", 0);
  head(hat == 0 || hat == 1);
  switch (hat) {
    case 0:
      box({-8, 21, -6}, {-8, 33, 6}, white, 0.04f);
      box({7, 21, -6}, {7, 33, 6}, white, 0.04f);
      box({-8, 32, -7}, {7, 34, 6}, white, 0.04f);
      box({-8, 21, 6}, {7, 33, 7}, white, 0.04f);
      box({-5, 35, -5}, {4, 39, 4}, white, 0.04f);
      box({-8, 32, -8}, {7, 32, -8}, gold);
      box({-1, 35, -6}, {0, 40, -6}, gold);
      box({-3, 37, -6}, {2, 38, -6}, gold);
      break;
    case 1:
      hood(darken(white, 0.08f), false);
      box({-8, 33, -8}, {7, 33, -8}, gold);
      break;
    case 2: circlet(gold, rgb(1.0f, 0.95f, 0.7f)); break;
    default: break;
  }
  arms(white, skin_c());
  select_part("arm_r");
  int xm = arm_x(1) + 1;
  box({xm, -1, -1}, {xm + 1, 7, 0}, rgb(0.45f, 0.3f, 0.16f), 0);
  blob({float(xm + 1), -4, -0.5f}, {3, 3, 3}, gold, 0.06f, 0);
  select_part("arm_l");
  int xt = arm_x(-1) - 2;
  box({xt, 6, -4}, {xt + 2, 12, 2}, rgb(0.45f, 0.2f, 0.15f), 0);
  // The pages are inset by one voxel from the cover in y and z and lie in its outermost column, so
  // a rim of cover frames the glow.
  glow_box({xt, 7, -3}, {xt, 11, 1}, rgb(1.0f, 0.95f, 0.7f));
}

}  // namespace vo::models
