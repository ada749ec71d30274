// The jointed monster, boss and titan models. Every figure faces -z with its left toward -x and
// stands on its lowest leg row; the parts named leg_l, leg_r, arm_l and arm_r are the joints the
// monster animates (the legs swing, the left arm swings, the right arm is raised for the strike),
// head and torso carry the rest. Four-legged kinds walk on their hind legs (leg_l, leg_r) and
// their fore legs (arm_l, arm_r); a joint's pivot is a marker just above the limb's top.
#include <cmath>

#include "shapes.h"

#include "game/models/char_builder.h"

namespace voxgen {

using vo::models::cell_hash;
using vo::models::darken;
using vo::models::lighten;
using vo::models::mix;

namespace {

using iv = glm::ivec3;
using fv = glm::vec3;

// A limb: a box in its own part with its pivot marker centred above its top.
void limb(Canvas& cv, const char* part, iv lo, iv hi, Color c) {
  // The part stays selected after the call, so what a caller draws next joins the same limb: biped
  // adds the toes this way and elemental_gelo the tips of its leg shards.
  cv.part(part);
  cv.box(lo, hi, c);
  // Integer division cuts toward zero, which keeps the two sides mirrored. The goblin's left leg
  // spans columns -4 to -2 and gets -3, its right leg spans 1 to 3 and gets 2; with rows 0 to 7
  // both markers sit on row 8.
  cv.marker({(lo.x + hi.x) / 2, std::max(lo.y, hi.y) + 1, (lo.z + hi.z) / 2});
}

// Glowing cells (eyes, cores, runes).
void glow_box(Canvas& cv, iv lo, iv hi, Color c, float strength = 1.0f) {
  // The glow is a setting of the canvas, not of the box, and it ends at zero rather than at its
  // earlier value. A call made inside a stretch that sets cv.glow itself would therefore switch
  // that stretch off early; cervo draws its eyes first and its glowing antlers after.
  cv.glow = strength;
  cv.box(lo, hi, c);
  cv.glow = 0.0f;
}

// A pair of eyes mirrored about x = 0 on the front face z, `x` cells from the middle.
void eyes(Canvas& cv, int x, int y, int z, Color c, int w = 1, int h = 1, float strength = 1.0f) {
  // The mirror line is the border between columns -1 and 0, so the left side needs the extra -1.
  // With x = 2 and w = 2 the eyes cover columns -4 to -3 and 2 to 3.
  glow_box(cv, {-x - w, y, z}, {-x - 1, y + h - 1, z}, c, strength);
  glow_box(cv, {x, y, z}, {x + w - 1, y + h - 1, z}, c, strength);
}

// ---- upright figures ---------------------------------------------------------------------------

struct Biped {
  // The kinds fill a Biped by position, so the member order here is part of each figure: legs are
  // {height, width, depth, hip}, while body, head and arms start with the width. Reordering the
  // members would still compile and reshape the figures.
  struct Legs {
    // Hip 1 leaves columns -1 and 0 free between the legs; hip 0, used for the robed figures,
    // makes the legs touch.
    int h, w, d, hip;  // hip: cells between the middle and each leg
  } leg;
  struct Box {
    // Only the head's z is read by biped; the body stays centred on z = 0 whatever it holds.
    int w, h, d, z = 0;  // z shifts the head forward (< 0)
  } body, head;
  struct Arms {
    int w, h, d;
  } arm;
  // In the initialisers the colours come in this order too: legs, body, head, arms.
  Color legs, body_color, head_color, arms;
};
// Where the extras of a figure go.
struct BipedFrame {
  // Rows are inclusive at both ends, so the first free row above the head is head_y1 + 1, and what
  // should show on the face goes to head_z0 - 1, one cell in front of it.
  int body_y0, body_y1, head_y0, head_y1;
  int head_x, head_z0, head_z1;  // head half-width, front and back rows
  int arm_x;                     // first column of the right arm (the left mirrors it)
  int hand_y;                    // lowest row of the arms
  int body_z0;                   // front row of the body
};

// Stacks the figure from the ground up: legs from row 0, the body on the legs, the head on the
// body, and the arms hanging from the body's top row at its sides. The frame it returns is what
// the kinds use to place their extras, so these follow when a size changes. It ends with arm_r
// selected, so a caller must pick a part before drawing more.
BipedFrame biped(Canvas& cv, const Biped& b) {
  BipedFrame f{};
  // Truncating the half and then adding the full depth keeps the exact size for odd and even
  // values: depth 3 gives rows -1 to 1, depth 4 gives -2 to 1.
  int dz0 = -b.leg.d / 2, dz1 = dz0 + b.leg.d - 1;
  limb(cv, "leg_l", {-b.leg.hip - b.leg.w, 0, dz0}, {-b.leg.hip - 1, b.leg.h - 1, dz1}, b.legs);
  // The toes: two rows high and one cell ahead of the leg. They go into the part limb left
  // selected, so they swing with the leg.
  cv.box({-b.leg.hip - b.leg.w, 0, dz0 - 1}, {-b.leg.hip - 1, 1, dz0 - 1}, darken(b.legs, 0.25f));
  limb(cv, "leg_r", {b.leg.hip, 0, dz0}, {b.leg.hip + b.leg.w - 1, b.leg.h - 1, dz1}, b.legs);
  cv.box({b.leg.hip, 0, dz0 - 1}, {b.leg.hip + b.leg.w - 1, 1, dz0 - 1}, darken(b.legs, 0.25f));
  f.body_y0 = b.leg.h;
  f.body_y1 = b.leg.h + b.body.h - 1;
  f.body_z0 = -b.body.d / 2;
  cv.part("torso");
  // The right edge is the width minus the truncated half, so no column is lost: width 9 spans -4
  // to 4, width 10 spans -5 to 4.
  cv.box({-b.body.w / 2, f.body_y0, f.body_z0}, {b.body.w - b.body.w / 2 - 1, f.body_y1, f.body_z0 + b.body.d - 1}, b.body_color);
  // Torso and head have their marker below their lowest row, unlike the limbs, which have it above
  // their top.
  cv.marker({0, f.body_y0 - 1, 0});
  cv.part("head");
  f.head_y0 = f.body_y1 + 1;
  f.head_y1 = f.head_y0 + b.head.h - 1;
  f.head_x = b.head.w / 2;
  f.head_z0 = -b.head.d / 2 + b.head.z;
  f.head_z1 = f.head_z0 + b.head.d - 1;
  cv.box({-b.head.w / 2, f.head_y0, f.head_z0}, {b.head.w - b.head.w / 2 - 1, f.head_y1, f.head_z1}, b.head_color);
  cv.marker({0, f.head_y0 - 1, 0});
  // First column past the body's right side, so the arm touches the body without sharing cells: 5
  // for the goblin, whose body ends at column 4.
  f.arm_x = b.body.w - b.body.w / 2;
  int az0 = -b.arm.d / 2, az1 = az0 + b.arm.d - 1;
  // The arm's top row is the body's top row, so a longer arm reaches lower. The goblin's body ends
  // at row 15 and its arm has 9 rows, which puts the hand on row 7, one below the body's first
  // row.
  f.hand_y = f.body_y1 - b.arm.h + 1;
  limb(cv, "arm_l", {-b.body.w / 2 - b.arm.w, f.hand_y, az0}, {-b.body.w / 2 - 1, f.body_y1, az1}, b.arms);
  limb(cv, "arm_r", {f.arm_x, f.hand_y, az0}, {f.arm_x + b.arm.w - 1, f.body_y1, az1}, b.arms);
  return f;
}

// A blade or staff held in the right hand, pointing down and forward from the fist.
void right_hand(Canvas& cv, const BipedFrame& f, int arm_w, int len, Color shaft, Color head, int head_len,
                int head_w = 1) {
  cv.part("arm_r");
  // Middle column of the arm. The frame does not keep the arm's width, so arm_w has to repeat the
  // width given in the Biped: for the goblin 5 + 3 / 2 = 6, the middle of columns 5 to 7.
  int x = f.arm_x + arm_w / 2;
  cv.box({x, f.hand_y - len, -1}, {x, f.hand_y - 1, -1}, shaft);
  // The head continues below the shaft, which takes the len rows right under the fist. It is 2 *
  // head_w + 1 columns wide but only about half as deep: head_w 1 gives a flat blade of 3 by 1
  // cells, head_w 3 an axe head of 7 by 3.
  cv.box({x - head_w, f.hand_y - len - head_len, -1 - head_w / 2}, {x + head_w, f.hand_y - len - 1, -1 + head_w / 2}, head);
}

// Pointed ears on both sides of the head.
void ears(Canvas& cv, const BipedFrame& f, int y, int len, Color c) {
  cv.part("head");
  // Each step goes one column further out, and the ear climbs a row every second step. On the
  // goblin's ten-wide head (columns -5 to 4) a length of 4 covers columns -9 to -6 on the left and
  // 5 to 8 on the right.
  for (int i = 0; i < len; ++i) {
    cv.box({-f.head_x - 1 - i, y + i / 2, -1}, {-f.head_x - 1 - i, y + i / 2 + 1, 0}, c);
    cv.box({f.head_x + i, y + i / 2, -1}, {f.head_x + i, y + i / 2 + 1, 0}, c);
  }
}

// Horns rising from the head's top corners.
void horns(Canvas& cv, const BipedFrame& f, int len, Color c, int spread = 1) {
  cv.part("head");
  for (int s : {-1, 1}) {
    float x0 = s < 0 ? float(-f.head_x) + 1.5f : float(f.head_x) - 0.5f;
    // Starts in the head's top row, so no gap shows at the root. The tip is len rows higher, two
    // cells further back and spread * len / 2 columns further out: 2.5 for the gargoyle's length
    // 5, and 5 for the yeti, which passes spread 2.
    cv.line({x0, float(f.head_y1), float(f.head_z0 + 2)},
            {x0 + float(s * spread * len) * 0.5f, float(f.head_y1 + len), float(f.head_z0 + 4)}, 0.6f, c);
  }
}

// Flat wings spread behind the shoulders (static, on the torso).
void back_wings(Canvas& cv, const BipedFrame& f, int span, int h, Color c, Color edge) {
  cv.part("torso");
  int z = f.body_z0 + 6;
  for (int s : {-1, 1})
    for (int i = 0; i < span; ++i) {
      // The lower edge climbs a row per column and the upper edge a row every two columns, so the
      // wing narrows outward. With h = 12 it is 13 rows high at the shoulder and 7 rows at the
      // twelfth column.
      int top = f.body_y1 + 3 + i / 2, bottom = f.body_y1 + 3 - h + i;
      int x = s < 0 ? -3 - i : 2 + i;
      // Past this point the edges have crossed and there is nothing left to draw. That takes a
      // span of more than twice h: with h = 8 it would start at i = 17.
      if (bottom > top) continue;
      cv.box({x, bottom, z}, {x, top, z}, i % 4 == 3 ? edge : c);
    }
}

// ---- four-legged figures -----------------------------------------------------------------------

struct Quad {
  // The kinds set the fields they need by name before calling quadruped; the rest keep these
  // defaults. A negative head_up drops the head's top below the back, and snout_len 0 leaves the
  // snout out.
  int leg_h = 7, leg_w = 3;
  int body_w = 10, body_h = 8, body_len = 18;
  int head_w = 7, head_h = 7, head_len = 6, head_up = 2;  // head_up: rows above the body's top
  int snout_w = 4, snout_h = 3, snout_len = 3;
  // Chooses between an ellipsoid and a plain box for the body; the frame is the same for both.
  bool round = true;
  Color fur, belly, legs, head, snout;
};
struct QuadFrame {
  // Inclusive ranges as in BipedFrame, with z0 the front end and z1 the back end of the body and
  // the head.
  int body_y0, body_y1, body_z0, body_z1;
  int head_y0, head_y1, head_z0, head_z1, head_x;  // head_z0: front of the head (snout excluded)
  int snout_z0;
};

// Builds the body first, hangs the four legs under it, then pushes the head into its front end,
// each placed from the body's rows and columns. It ends with the head selected. The boar gives a
// full example: body rows 5 to 15, columns -6 to 5, z -11 to 10.
QuadFrame quadruped(Canvas& cv, const Quad& q) {
  QuadFrame f{};
  // The body starts one row below leg_h and the legs end one row above the body's start, so the
  // two share two rows. A round belly curves away from its box, and without this overlap the legs
  // could hang loose beneath it.
  f.body_y0 = q.leg_h - 1;
  f.body_y1 = f.body_y0 + q.body_h - 1;
  f.body_z0 = -q.body_len / 2;
  f.body_z1 = f.body_z0 + q.body_len - 1;
  int bx0 = -q.body_w / 2, bx1 = bx0 + q.body_w - 1;
  cv.part("torso");
  if (q.round) {
    // The centre is in fractional cells, half the size from the body's low corner: for the boar y
    // = 5 + 5.5 = 10.5 and z = -11 + 11 = 0.
    fv c{0.0f, float(f.body_y0) + float(q.body_h) / 2.0f, float(f.body_z0) + float(q.body_len) / 2.0f};
    cv.ellipsoid(c, {float(q.body_w) / 2.0f + 0.3f, float(q.body_h) / 2.0f + 0.3f, float(q.body_len) / 2.0f + 0.3f}, q.fur);
    // The lambda picks cells by position within the selected part, so this has to follow the
    // ellipsoid and come before anything else is added to the torso. It takes the body's two
    // lowest rows.
    cv.recolor([&](iv p) { return p.y <= f.body_y0 + 1; }, q.belly);
  } else {
    cv.box({bx0, f.body_y0, f.body_z0}, {bx1, f.body_y1, f.body_z1}, q.fur);
    cv.box({bx0 + 1, f.body_y0, f.body_z0 + 1}, {bx1 - 1, f.body_y0, f.body_z1 - 1}, q.belly);
  }
  cv.marker({0, f.body_y0 - 1, 0});
  // The legs stand one column inside the body's sides, and two rows in from its front and back.
  // For the boar that gives columns -5 to -3 and 2 to 4, fore legs at z -9 to -7 and hind legs at
  // z 6 to 8.
  int lx0 = bx0 + 1, rx1 = bx1 - 1;
  int fz0 = f.body_z0 + 2, hz1 = f.body_z1 - 2;
  int top = f.body_y0 + 1;
  limb(cv, "arm_l", {lx0, 0, fz0}, {lx0 + q.leg_w - 1, top, fz0 + q.leg_w - 1}, q.legs);
  limb(cv, "arm_r", {rx1 - q.leg_w + 1, 0, fz0}, {rx1, top, fz0 + q.leg_w - 1}, q.legs);
  limb(cv, "leg_l", {lx0, 0, hz1 - q.leg_w + 1}, {lx0 + q.leg_w - 1, top, hz1}, q.legs);
  limb(cv, "leg_r", {rx1 - q.leg_w + 1, 0, hz1 - q.leg_w + 1}, {rx1, top, hz1}, q.legs);
  Color hoof = darken(q.legs, 0.35f);
  // Row 0 of each leg becomes a hoof. This recolours existing cells, so it needs the four limbs in
  // place; a kind may repaint the row later, as urso does for its front claws.
  for (const char* p : {"arm_l", "arm_r", "leg_l", "leg_r"}) {
    cv.part(p);
    cv.recolor([](iv c) { return c.y == 0; }, hoof);
  }
  cv.part("head");
  f.head_x = q.head_w / 2;
  f.head_y1 = f.body_y1 + q.head_up;
  f.head_y0 = f.head_y1 - q.head_h + 1;
  // The head's last three rows lie inside the body's front end, which joins the two without a
  // neck. The boar's head is 6 long and spans z -14 to -9, so three rows stick out ahead of the
  // body at -11.
  f.head_z1 = f.body_z0 + 2;
  f.head_z0 = f.head_z1 - q.head_len + 1;
  cv.box({-q.head_w / 2, f.head_y0, f.head_z0}, {q.head_w - q.head_w / 2 - 1, f.head_y1, f.head_z1}, q.head);
  f.snout_z0 = f.head_z0 - q.snout_len;
  // With no snout, snout_z0 equals head_z0 and the box below would have its ends swapped, so it is
  // skipped.
  if (q.snout_len > 0)
    cv.box({-q.snout_w / 2, f.head_y0, f.snout_z0}, {q.snout_w - q.snout_w / 2 - 1, f.head_y0 + q.snout_h - 1, f.head_z0 - 1},
           q.snout);
  // At the head's lowest row and just behind its back, so the marker lies inside the body, where a
  // neck would start.
  cv.marker({0, f.head_y0, f.head_z1 + 1});
  return f;
}

// Draws from just under the body's top at its rear end to `to`, which is a position on the canvas
// and not an offset from the body; callers build it from the frame. The tail belongs to the torso,
// and the torso stays selected, which leao uses for its tuft.
void tail(Canvas& cv, const QuadFrame& f, fv to, float r, Color c) {
  cv.part("torso");
  cv.line({0.0f, float(f.body_y1) - 1.0f, float(f.body_z1)}, to, r, c);
}

// Pointed ears on a four-legged head.
void quad_ears(Canvas& cv, const QuadFrame& f, int h, Color c) {
  cv.part("head");
  for (int s : {-1, 1}) {
    // Each ear is two columns wide at the base and keeps only its inner column once i > h / 2.
    // With h = 4 the first three rows are wide and the last is narrow; with h = 2 both rows stay
    // wide and the ear ends blunt.
    int x = s < 0 ? -f.head_x : f.head_x - 2;
    for (int i = 0; i < h; ++i) cv.box({x + (i > h / 2 ? (s < 0 ? 1 : 0) : 0), f.head_y1 + 1 + i, f.head_z1 - 1},
                                       {x + 1 - (i > h / 2 ? (s < 0 ? 0 : 1) : 0), f.head_y1 + 1 + i, f.head_z1}, c);
  }
}

// ---- the kinds ---------------------------------------------------------------------------------

const Color kGoblinSkin = rgb(0.45f, 0.65f, 0.3f);
const Color kTunic = rgb(0.45f, 0.3f, 0.18f);
const Color kSteel = rgb(0.65f, 0.66f, 0.7f);
const Color kHilt = rgb(0.3f, 0.2f, 0.1f);
// Serves for mouths, noses, pupils and eyes that do not glow.
const Color kDark = rgb(0.08f, 0.07f, 0.07f);
const Color kGold = rgb(0.92f, 0.72f, 0.25f);
const Color kEyeYellow = rgb(1.0f, 0.85f, 0.2f);
const Color kEyeRed = rgb(1.0f, 0.2f, 0.1f);

void goblin(Canvas& cv) {
  // Legs of 8 rows, a body of 8 and a head of 9 give body rows 8 to 15 and head rows 16 to 24. The
  // head is 9 deep and moved by -1, so it spans z -5 to 3.
  Biped b{{8, 3, 3, 1}, {9, 8, 6}, {10, 9, 9, -1}, {3, 9, 3},
          darken(kGoblinSkin, 0.2f), kTunic, kGoblinSkin, kGoblinSkin};
  BipedFrame f = biped(cv, b);
  cv.part("torso");
  cv.box({-5, f.body_y0, -4}, {4, f.body_y0 + 1, 3}, rgb(0.25f, 0.17f, 0.1f));  // belt
  ears(cv, f, f.head_y0 + 4, 4, kGoblinSkin);
  cv.part("head");
  // Drawn one cell in front of the face rather than in it, so the eyes stand out from the head.
  // The nose below reaches one cell further.
  eyes(cv, 2, f.head_y0 + 4, f.head_z0 - 1, kEyeYellow, 2, 2);
  cv.box({-1, f.head_y0 + 2, f.head_z0 - 2}, {0, f.head_y0 + 3, f.head_z0 - 1}, darken(kGoblinSkin, 0.15f));  // nose
  cv.box({-3, f.head_y0 + 1, f.head_z0 - 1}, {2, f.head_y0 + 1, f.head_z0 - 1}, kDark);                  // mouth
  cv.box({-5, f.head_y1 + 1, f.head_z0}, {4, f.head_y1 + 2, f.head_z1}, rgb(0.35f, 0.22f, 0.12f));  // hair
  right_hand(cv, f, 3, 2, kHilt, kSteel, 7);
}

void rei_goblin(Canvas& cv) {
  const Color skin = rgb(0.38f, 0.58f, 0.26f), robe = rgb(0.5f, 0.15f, 0.15f), gold = rgb(0.9f, 0.7f, 0.25f);
  Biped b{{9, 4, 4, 1}, {12, 11, 8}, {11, 10, 10, -1}, {4, 10, 4},
          darken(skin, 0.25f), robe, skin, skin};
  BipedFrame f = biped(cv, b);
  cv.part("torso");
  cv.box({-6, f.body_y0, -5}, {5, f.body_y0 + 1, 4}, gold);                          // belt
  // The body ends at z = 3, so the cape lies right behind it and hangs four rows lower. As part of
  // the torso it stays still while the legs swing.
  cv.box({-7, f.body_y0 - 4, 4}, {6, f.body_y1, 4}, rgb(0.35f, 0.1f, 0.12f));         // cape
  cv.box({-1, f.body_y0 + 4, -5}, {0, f.body_y0 + 6, -5}, gold);                     // clasp
  ears(cv, f, f.head_y0 + 5, 5, skin);
  cv.part("head");
  eyes(cv, 2, f.head_y0 + 5, f.head_z0 - 1, rgb(1.0f, 0.3f, 0.1f), 2, 1, 1.5f);
  cv.box({-1, f.head_y0 + 3, f.head_z0 - 2}, {0, f.head_y0 + 4, f.head_z0 - 1}, darken(skin, 0.15f));
  cv.box({-3, f.head_y0 + 1, f.head_z0 - 1}, {2, f.head_y0 + 1, f.head_z0 - 1}, kDark);
  cv.box({-6, f.head_y1 + 1, f.head_z0}, {5, f.head_y1 + 2, f.head_z1}, gold);  // crown band
  // Four points, each two columns wide, starting at columns -5, -2, 1 and 4. The odd ones stand
  // two cells further back, so the crown has some depth.
  for (int i = 0; i < 4; ++i) {
    int x = -5 + 3 * i;
    cv.box({x, f.head_y1 + 3, f.head_z0 + (i % 2) * 2}, {x + 1, f.head_y1 + 5, f.head_z0 + (i % 2) * 2 + 1}, gold);
  }
  glow_box(cv, {-1, f.head_y1 + 1, f.head_z0 - 1}, {0, f.head_y1 + 2, f.head_z0 - 1}, rgb(0.9f, 0.2f, 0.3f));
  // The axe.
  right_hand(cv, f, 4, 10, rgb(0.4f, 0.28f, 0.15f), rgb(0.62f, 0.64f, 0.68f), 6, 3);
}

void javali(Canvas& cv) {
  Quad q;
  q.leg_h = 6; q.leg_w = 3; q.body_w = 12; q.body_h = 11; q.body_len = 22;
  q.head_w = 8; q.head_h = 8; q.head_len = 6; q.head_up = -1; q.snout_w = 5; q.snout_h = 4; q.snout_len = 3;
  q.fur = rgb(0.42f, 0.32f, 0.24f); q.belly = rgb(0.5f, 0.4f, 0.3f); q.legs = rgb(0.32f, 0.24f, 0.18f);
  q.head = rgb(0.4f, 0.3f, 0.22f); q.snout = rgb(0.7f, 0.5f, 0.45f);
  QuadFrame f = quadruped(cv, q);
  cv.part("torso");
  // Starts a row below the body's top so the ridge sinks into the rounded back instead of floating
  // where the back curves down.
  cv.box({-1, f.body_y1 - 1, f.body_z0}, {0, f.body_y1 + 2, f.body_z0 + 14}, rgb(0.2f, 0.15f, 0.12f));  // bristly ridge
  cv.part("head");
  cv.box({-3, f.head_y0 + 1, f.snout_z0 - 1}, {-3, f.head_y0 + 5, f.snout_z0}, kBone);  // tusks
  cv.box({2, f.head_y0 + 1, f.snout_z0 - 1}, {2, f.head_y0 + 5, f.snout_z0}, kBone);
  cv.box({-1, f.head_y0 + 1, f.snout_z0 - 1}, {0, f.head_y0 + 2, f.snout_z0 - 1}, rgb(0.3f, 0.18f, 0.16f));
  eyes(cv, 2, f.head_y0 + 5, f.head_z0 - 1, kDark);
  quad_ears(cv, f, 3, q.fur);
  tail(cv, f, {0, float(f.body_y1 - 4), float(f.body_z1 + 3)}, 0.4f, q.legs);
}

// Shared by the slime and the larger mud creature. It has no leg parts: the blob is the torso, the
// face alone makes up the head, and two stubs serve as arms. Everything is worked out from w and
// h, so one shape suits both sizes.
void slime(Canvas& cv, Color c, float w, float h, bool mud) {
  cv.part("torso");
  cv.ellipsoid({0, h * 0.5f, 0}, {w, h * 0.55f, w * 0.9f}, c, 0.12f);
  // Light flecks on about one cell in five, limited to the top 30 percent: for h = 13 the limit is
  // 9.1, so they begin at row 10. The hash depends on the cell's position.
  cv.recolor([&](iv p) { return float(p.y) > h * 0.7f && cell_hash(p.x, p.y, p.z) % 5 == 0; }, lighten(c, 0.25f));
  // Halving the coordinates gives neighbouring cells the same hash, so the mud shows patches
  // instead of single specks. Division cuts toward zero, so the patches across the middle are
  // three cells wide, from -1 to 1.
  if (mud) cv.recolor([&](iv p) { return cell_hash(p.x / 2, p.y / 2, p.z / 2) % 7 == 0; }, darken(c, 0.25f));
  cv.marker({0, 0, 0});
  cv.part("head");
  // The blob reaches w * 0.9 toward the front, and the eyes are placed by that. For w = 7 and h =
  // 13, ey is 7 and ez is -7: the whites lie at z = -6 and the pupils one cell ahead of them.
  int ey = int(h * 0.6f), ez = -int(w * 0.9f) - 1;
  for (int s : {-1, 1}) {
    int x = s < 0 ? -int(w * 0.45f) - 1 : int(w * 0.45f) - 1;
    cv.box({x, ey, ez + 1}, {x + 1, ey + 2, ez + 1}, rgb(0.95f, 0.97f, 0.92f));
    // The pupil takes the inner column of each eye: with w = 7 the whites cover -4 to -3 and 2 to
    // 3, and the pupils go to -3 and 2.
    cv.box({x + (s < 0 ? 1 : 0), ey, ez}, {x + (s < 0 ? 1 : 0), ey + 1, ez}, kDark);
  }
  cv.box({-2, ey - 3, ez + 1}, {1, ey - 3, ez + 1}, darken(c, 0.5f));
  for (int s : {-1, 1}) {
    const char* part = s < 0 ? "arm_l" : "arm_r";
    int x = s < 0 ? -int(w) - 2 : int(w) - 1;
    limb(cv, part, {x, 1, -2}, {x + 2, int(h * 0.45f), 1}, darken(c, 0.08f));
  }
}

void urso(Canvas& cv) {
  Quad q;
  q.leg_h = 10; q.leg_w = 5; q.body_w = 16; q.body_h = 15; q.body_len = 26;
  q.head_w = 11; q.head_h = 10; q.head_len = 8; q.head_up = 1; q.snout_w = 6; q.snout_h = 5; q.snout_len = 4;
  q.fur = rgb(0.45f, 0.3f, 0.18f); q.belly = rgb(0.52f, 0.38f, 0.25f); q.legs = rgb(0.38f, 0.25f, 0.15f);
  q.head = rgb(0.47f, 0.32f, 0.2f); q.snout = rgb(0.62f, 0.48f, 0.34f);
  QuadFrame f = quadruped(cv, q);
  cv.part("torso");
  cv.ellipsoid({0, float(f.body_y1) - 1.0f, float(f.body_z0) + 7.0f}, {7, 4, 6}, darken(q.fur, 0.08f));  // hump
  cv.part("head");
  for (int s : {-1, 1}) cv.box({s < 0 ? -5 : 3, f.head_y1 + 1, f.head_z1 - 2}, {s < 0 ? -4 : 4, f.head_y1 + 2, f.head_z1 - 1}, q.legs);
  cv.box({-1, f.head_y0 + 3, f.snout_z0 - 1}, {0, f.head_y0 + 4, f.snout_z0 - 1}, kDark);  // nose
  eyes(cv, 3, f.head_y0 + 6, f.head_z0 - 1, kDark);
  // Paints over the hooves quadruped gave the fore legs; the hind feet keep theirs.
  for (const char* p : {"arm_l", "arm_r"}) {
    cv.part(p);
    cv.recolor([](iv c) { return c.y == 0; }, kBone);  // claws
  }
}

void vespa(Canvas& cv) {
  const Color yellow = rgb(0.95f, 0.75f, 0.15f), black = rgb(0.12f, 0.1f, 0.08f);
  cv.part("torso");
  cv.ellipsoid({0, 12, 0}, {4, 4, 4}, black);                      // thorax
  cv.ellipsoid({0, 10, 8.5f}, {5, 5, 7}, yellow);                  // abdomen
  // Pairs of rows alternate: z 4 and 5 turn black, 6 and 7 stay yellow, 8 and 9 turn black. The
  // wings are drawn later because they reach back to about z = 5 and would get a stripe here.
  cv.recolor([](iv c) { return c.z > 3 && (c.z / 2) % 2 == 0; }, black);
  cv.line({0, 8, 15}, {0, 6, 18}, 0.5f, black);                    // stinger
  Color wing = rgb(0.72f, 0.8f, 0.88f);
  cv.ellipsoid({-7, 17, 2}, {6, 1, 3}, wing);
  cv.ellipsoid({7, 17, 2}, {6, 1, 3}, wing);
  cv.marker({0, 8, 0});
  cv.part("head");
  cv.ellipsoid({0, 13, -6}, {3.5f, 3.5f, 3}, yellow);
  eyes(cv, 2, 13, -9, rgb(0.3f, 0.05f, 0.05f), 2, 3, 0.3f);
  cv.line({-1, 16, -7}, {-3, 20, -10}, 0.3f, black);  // feelers
  cv.line({1, 16, -7}, {3, 20, -10}, 0.3f, black);
  cv.marker({0, 11, -4});
  // Two pairs of thin legs hanging under the thorax.
  limb(cv, "leg_l", {-3, 0, 1}, {-3, 8, 1}, black);
  // These are the rear pair, standing on row 0; the front pair below ends two rows higher.
  limb(cv, "leg_r", {2, 0, 1}, {2, 8, 1}, black);
  limb(cv, "arm_l", {-3, 2, -3}, {-3, 9, -3}, black);
  limb(cv, "arm_r", {2, 2, -3}, {2, 9, -3}, black);
}

// The belly colour is reused for the snout and the fur colour for the head, so the caller passes
// just two coat colours and the eye. With eye_glow 0 the eyes would be plain.
void lobo(Canvas& cv, Color fur, Color belly, Color eye, float eye_glow) {
  Quad q;
  q.leg_h = 9; q.leg_w = 3; q.body_w = 9; q.body_h = 9; q.body_len = 22;
  q.head_w = 7; q.head_h = 7; q.head_len = 6; q.head_up = 3; q.snout_w = 4; q.snout_h = 3; q.snout_len = 5;
  q.fur = fur; q.belly = belly; q.legs = darken(fur, 0.1f); q.head = fur; q.snout = belly;
  QuadFrame f = quadruped(cv, q);
  quad_ears(cv, f, 4, darken(fur, 0.15f));
  cv.part("head");
  cv.box({-1, f.head_y0 + 2, f.snout_z0 - 1}, {0, f.head_y0 + 2, f.snout_z0 - 1}, kDark);  // nose
  eyes(cv, 2, f.head_y0 + 4, f.head_z0 - 1, eye, 1, 1, eye_glow);
  // These lie in the front end of the snout itself, in its lowest row, so they must be drawn after
  // quadruped.
  cv.box({-2, f.head_y0, f.snout_z0}, {1, f.head_y0, f.snout_z0}, kBone);  // fangs
  cv.part("torso");
  cv.ellipsoid({0, float(f.body_y1) - 1, float(f.body_z0) + 4}, {5, 5, 4}, lighten(fur, 0.1f));  // ruff
  tail(cv, f, {0, float(f.body_y1) - 5, float(f.body_z1) + 8}, 1.4f, fur);
}

void aranha(Canvas& cv) {
  const Color body = rgb(0.28f, 0.22f, 0.14f), mark = rgb(0.4f, 0.6f, 0.22f), leg = rgb(0.22f, 0.17f, 0.1f);
  cv.part("torso");
  cv.ellipsoid({0, 9, 7}, {7, 6, 8}, body);        // abdomen
  // The comparison counts as 0 or 1, so the mark is three columns wide and grows to five on every
  // third row of z, which gives it a jagged edge. It runs before the front body is added, so that
  // keeps its plain top.
  cv.recolor([](iv c) { return c.y >= 12 && std::abs(c.x) <= 1 + (c.z % 3 == 0); }, mark);
  cv.ellipsoid({0, 8, -3}, {5, 4, 5}, darken(body, 0.1f));  // cephalothorax
  cv.marker({0, 4, 0});
  // Two static leg pairs on the torso; the front and rear pairs are the animated joints.
  for (int s : {-1, 1})
    for (int i = 0; i < 2; ++i) {
      float z = -3.0f + 3.0f * float(i);
      cv.line({float(s) * 4.0f, 8, z}, {float(s) * 11.0f, 12, z}, 0.6f, leg);
      cv.line({float(s) * 11.0f, 12, z}, {float(s) * 14.0f, 0, z + float(i) * 1.0f}, 0.6f, leg);
    }
  // One leg in two pieces: up from the body to a knee on row 12, then down to row 0. The foot
  // leans twice as far as the knee, so the front pair goes from z = -6 over -9 to -12 and the rear
  // pair from 3 over 6 to 9. The marker is at the body end.
  auto bent = [&](const char* part, int s, float z, float dz) {
    cv.part(part);
    cv.line({float(s) * 4.0f, 8, z}, {float(s) * 10.0f, 12, z + dz}, 0.6f, leg);
    cv.line({float(s) * 10.0f, 12, z + dz}, {float(s) * 13.0f, 0, z + dz * 2.0f}, 0.6f, leg);
    cv.marker({s * 4, 9, int(z)});
  };
  bent("arm_l", -1, -6, -3);
  bent("arm_r", 1, -6, -3);
  bent("leg_l", -1, 3, 3);
  bent("leg_r", 1, 3, 3);
  cv.part("head");
  cv.ellipsoid({0, 8, -8}, {3, 3, 2.5f}, darken(body, 0.15f));
  // Four single cells in a shallow arc. Adding (i > 1) skips column 0 and gives -2, -1, 1 and 2; i
  // % 3 == 0 holds for the outer two, which sit on row 10 while the inner two sit on row 9.
  for (int i = 0; i < 4; ++i) glow_box(cv, {-2 + i + (i > 1), 9 + (i % 3 == 0), -11}, {-2 + i + (i > 1), 9 + (i % 3 == 0), -11}, kEyeRed);
  cv.box({-2, 5, -11}, {-2, 7, -10}, kBone);  // fangs
  cv.box({1, 5, -11}, {1, 7, -10}, kBone);
  cv.marker({0, 6, -6});
}

void ent(Canvas& cv) {
  const Color bark = rgb(0.4f, 0.28f, 0.16f), leaf = rgb(0.3f, 0.55f, 0.22f);
  Biped b{{14, 5, 5, 1}, {14, 16, 9}, {10, 9, 9, 0}, {4, 18, 4},
          darken(bark, 0.1f), bark, bark, bark};
  BipedFrame f = biped(cv, b);
  for (const char* p : {"leg_l", "leg_r", "torso", "arm_l", "arm_r", "head"}) {
    cv.part(p);
    // The rule leaves out y, so a chosen column is dark over its whole height and reads as a
    // vertical furrow. The loop runs before moss, eyes and leaves are added, so those keep their
    // colours.
    cv.recolor([](iv c) { return (c.x * 3 + c.z) % 4 == 0; }, darken(bark, 0.25f));  // furrows
  }
  cv.part("torso");
  cv.ellipsoid({-5, float(f.body_y1) - 2, 2}, {3, 3, 3}, rgb(0.35f, 0.5f, 0.25f));  // moss
  cv.part("head");
  eyes(cv, 2, f.head_y0 + 4, f.head_z0 - 1, rgb(0.5f, 1.0f, 0.4f), 2, 1, 1.2f);
  cv.box({-2, f.head_y0 + 1, f.head_z0 - 1}, {1, f.head_y0 + 1, f.head_z0 - 1}, kDark);
  // Centred four rows above the head with a vertical radius of 5, so its underside closes over the
  // head's top.
  cv.ellipsoid({0, float(f.head_y1) + 4, 0}, {9, 5, 8}, leaf, 0.25f);  // crown of leaves
  cv.ellipsoid({4, float(f.head_y1) + 7, 2}, {5, 3, 5}, lighten(leaf, 0.1f), 0.2f);
  // Twig fingers.
  for (const char* p : {"arm_l", "arm_r"}) {
    cv.part(p);
    // Character 4 of "arm_l" or "arm_r" tells the sides apart; a renamed part would break this
    // test. The twigs start near the arm's middle: column -9 on the left and 8 on the right.
    int x = p[4] == 'l' ? -b.body.w / 2 - 2 : f.arm_x + 1;
    cv.line({float(x), float(f.hand_y), 0}, {float(x) - 1, float(f.hand_y) - 4, -2}, 0.5f, bark);
    cv.line({float(x), float(f.hand_y), 0}, {float(x) + 1, float(f.hand_y) - 4, 1}, 0.5f, bark);
  }
}

void carnical(Canvas& cv) {
  const Color skin = rgb(0.62f, 0.66f, 0.55f), rags = rgb(0.32f, 0.3f, 0.28f);
  Biped b{{9, 3, 3, 1}, {10, 9, 6}, {8, 8, 8, -3}, {3, 14, 3},  // hunched forward
          rags, rags, skin, skin};
  BipedFrame f = biped(cv, b);
  cv.part("torso");
  // The top three rows of the torso show skin above the rags: rows 15 to 17 of a body spanning 9
  // to 17. The stains come next and fall on both, while the hump is added afterwards and stays
  // plain.
  cv.recolor([&](iv c) { return c.y > f.body_y1 - 3; }, skin);
  cv.recolor([](iv c) { return cell_hash(c.x, c.y, c.z) % 5 == 0; }, darken(rags, 0.3f));
  cv.ellipsoid({0, float(f.body_y1), 3}, {5, 3, 3}, skin);  // hunched back
  cv.part("head");
  eyes(cv, 2, f.head_y0 + 4, f.head_z0 - 1, rgb(0.7f, 1.0f, 0.4f), 1, 1, 1.2f);
  cv.box({-3, f.head_y0 + 1, f.head_z0 - 1}, {2, f.head_y0 + 2, f.head_z0 - 1}, kDark);
  // The teeth replace cells of the mouth's lower row, so they come after the dark box.
  for (int x : {-2, 0, 1}) cv.set({x, f.head_y0 + 1, f.head_z0 - 1}, kBone);
  for (const char* p : {"arm_l", "arm_r"}) {
    cv.part(p);
    cv.recolor([&](iv c) { return c.y <= f.hand_y + 1; }, darken(skin, 0.3f));  // claws
  }
}

void esqueleto(Canvas& cv) {
  Biped b{{11, 2, 2, 1}, {8, 10, 4}, {8, 8, 8, 0}, {2, 11, 2},
          kBone, kBone, kBone, kBone};
  BipedFrame f = biped(cv, b);
  // The loop below removes cells straight from the torso's map, in the front layer z = -2 alone.
  // Counted from the body's first row, rows 1, 3, 5 and 7 are opened; columns -1 and 0 stay as a
  // breastbone, and so do the outer columns -4 and 3.
  cv.part("torso");
  // Ribs: gaps between the bars; the spine behind them.
  for (int y = f.body_y0; y <= f.body_y1; ++y)
    if ((y - f.body_y0) % 2 == 1 && y < f.body_y1 - 1)
      for (int x = -3; x <= 2; ++x)
        if (x != -1 && x != 0) cv.parts["torso"].erase(vo::models::cell_key(x, y, -2));
  cv.box({-1, f.body_y0, 0}, {0, f.body_y1, 1}, darken(kBone, 0.15f));
  cv.part("head");
  for (int s : {-1, 1}) {
    int x = s < 0 ? -3 : 1;
    cv.box({x, f.head_y0 + 3, f.head_z0}, {x + 1, f.head_y0 + 4, f.head_z0}, kDark);
    // A single lit cell in front of the socket's inner column: -2 on the left, 1 on the right.
    glow_box(cv, {x + (s < 0 ? 1 : 0), f.head_y0 + 3, f.head_z0 - 1}, {x + (s < 0 ? 1 : 0), f.head_y0 + 3, f.head_z0 - 1},
             rgb(0.4f, 0.8f, 1.0f));
  }
  cv.box({-2, f.head_y0, f.head_z0}, {1, f.head_y0, f.head_z0}, darken(kBone, 0.4f));
  right_hand(cv, f, 2, 2, kHilt, rgb(0.55f, 0.45f, 0.35f), 9);  // rusty sword
  cv.part("arm_l");
  cv.box({-8, f.hand_y + 1, -4}, {-8, f.hand_y + 7, 3}, rgb(0.45f, 0.32f, 0.2f));  // round shield
}

void gargula(Canvas& cv) {
  const Color stone = rgb(0.5f, 0.52f, 0.55f);
  Biped b{{9, 4, 5, 1}, {12, 10, 8}, {9, 8, 9, -2}, {3, 12, 4},
          darken(stone, 0.1f), stone, stone, stone};
  BipedFrame f = biped(cv, b);
  for (const char* p : {"leg_l", "leg_r", "torso", "arm_l", "arm_r", "head"}) {
    cv.part(p);
    cv.recolor([](iv c) { return cell_hash(c.x, c.y, c.z) % 9 == 0; }, darken(stone, 0.25f));  // cracks
  }
  // Called after the cracks are painted, so wings and horns keep their even shades. Both helpers
  // change the selected part, hence the return to the head below.
  back_wings(cv, f, 12, 12, darken(stone, 0.15f), darken(stone, 0.35f));
  horns(cv, f, 5, darken(stone, 0.3f));
  cv.part("head");
  eyes(cv, 2, f.head_y0 + 4, f.head_z0 - 1, rgb(1.0f, 0.55f, 0.15f), 2, 1, 1.2f);
  cv.box({-2, f.head_y0 + 1, f.head_z0 - 1}, {1, f.head_y0 + 1, f.head_z0 - 1}, kDark);
  for (const char* p : {"arm_l", "arm_r"}) {
    cv.part(p);
    cv.recolor([&](iv c) { return c.y == f.hand_y; }, darken(stone, 0.4f));
  }
}

void sapo(Canvas& cv) {
  Quad q;
  q.leg_h = 4; q.leg_w = 4; q.body_w = 16; q.body_h = 9; q.body_len = 16;
  q.head_w = 14; q.head_h = 6; q.head_len = 6; q.head_up = 1; q.snout_len = 0;
  q.fur = rgb(0.35f, 0.55f, 0.25f); q.belly = rgb(0.85f, 0.8f, 0.45f); q.legs = rgb(0.3f, 0.5f, 0.22f);
  q.head = rgb(0.38f, 0.58f, 0.27f); q.snout = q.head;
  QuadFrame f = quadruped(cv, q);
  cv.part("torso");
  // Blotches on the back. x and z are halved but y is not, so each is two cells wide and deep and
  // one row high; the limit y > 8 keeps them to the upper rows of a body that spans 3 to 11.
  cv.recolor([](iv c) { return c.y > 8 && cell_hash(c.x / 2, c.y, c.z / 2) % 4 == 0; }, rgb(0.25f, 0.4f, 0.18f));
  cv.part("head");
  for (int s : {-1, 1}) {
    float x = float(s) * 4.5f;
    cv.ellipsoid({x, float(f.head_y1) + 1.5f, float(f.head_z0) + 2.5f}, {2.5f, 2.5f, 2.5f}, rgb(0.9f, 0.85f, 0.4f));
    // int() cuts toward zero, so -4.5 becomes -4 and the extra 1 is needed to mirror the right
    // pupil: columns -5 and 4.
    cv.box({int(x) - (s < 0 ? 1 : 0), f.head_y1 + 1, f.head_z0}, {int(x) - (s < 0 ? 1 : 0), f.head_y1 + 2, f.head_z0}, kDark);
  }
  cv.box({-6, f.head_y0 + 1, f.head_z0 - 1}, {5, f.head_y0 + 1, f.head_z0 - 1}, rgb(0.45f, 0.15f, 0.15f));  // mouth
  for (const char* p : {"leg_l", "leg_r"}) {  // big folded hind legs
    cv.part(p);
    int x = p[4] == 'l' ? -9 : 7;
    // Added to the leg parts that already exist, so the thick thighs move with the legs.
    cv.box({x, 0, 2}, {x + 2, 5, 8}, q.legs);
  }
}

void troll(Canvas& cv) {
  const Color skin = rgb(0.42f, 0.5f, 0.32f), cloth = rgb(0.4f, 0.3f, 0.2f);
  Biped b{{12, 5, 5, 1}, {16, 14, 10}, {10, 9, 9, -3}, {5, 19, 5},
          skin, skin, skin, skin};
  BipedFrame f = biped(cv, b);
  cv.part("torso");
  cv.box({-8, f.body_y0, -5}, {7, f.body_y0 + 4, 4}, cloth);  // loincloth
  cv.ellipsoid({0, float(f.body_y1) - 1, 4}, {7, 4, 3}, darken(skin, 0.1f));
  cv.part("head");
  cv.box({-2, f.head_y0 + 2, f.head_z0 - 3}, {1, f.head_y0 + 5, f.head_z0 - 1}, darken(skin, 0.1f));  // big nose
  eyes(cv, 3, f.head_y0 + 6, f.head_z0 - 1, kEyeYellow, 1, 1, 0.8f);
  cv.box({-4, f.head_y0 - 1, f.head_z0 - 1}, {-4, f.head_y0 + 2, f.head_z0 - 1}, kBone);  // tusks
  cv.box({3, f.head_y0 - 1, f.head_z0 - 1}, {3, f.head_y0 + 2, f.head_z0 - 1}, kBone);
  cv.box({-5, f.head_y1 + 1, f.head_z0 + 2}, {4, f.head_y1 + 1, f.head_z1}, rgb(0.25f, 0.3f, 0.15f));  // mossy hair
  // A log club.
  cv.part("arm_r");
  // Middle of the five-column arm. The club is drawn into arm_r, so it follows the raised arm.
  int x = f.arm_x + 2;
  cv.line({float(x), float(f.hand_y), -1}, {float(x), float(f.hand_y) - 12, -4}, 1.8f, rgb(0.45f, 0.32f, 0.18f));
}

void yeti(Canvas& cv, Color fur, Color face, int scale_pct) {
  // Scales a size in whole cells and drops the fraction: 100 changes nothing, while at 130 a 5
  // becomes 6 and a 15 becomes 19. The gap between the legs and the head's forward shift are not
  // scaled.
  auto s = [&](int v) { return v * scale_pct / 100; };
  Biped b{{s(12), s(5), s(5), 1}, {s(16), s(15), s(10)}, {s(10), s(10), s(9), -1}, {s(5), s(17), s(5)},
          fur, fur, fur, fur};
  BipedFrame f = biped(cv, b);
  for (const char* p : {"leg_l", "leg_r", "torso", "arm_l", "arm_r", "head"}) {
    cv.part(p);
    cv.recolor([](iv c) { return cell_hash(c.x, c.y, c.z) % 6 == 0; }, darken(fur, 0.08f));
  }
  cv.part("head");
  cv.box({-s(4), f.head_y0 + 1, f.head_z0 - 1}, {s(4) - 1, f.head_y0 + s(7), f.head_z0 - 1}, face);
  // The face plate lies one cell in front of the head, so eyes and mouth go two cells in front to
  // stay visible.
  eyes(cv, 2, f.head_y0 + s(5), f.head_z0 - 2, rgb(0.3f, 0.7f, 1.0f), 1, 1, 1.0f);
  cv.box({-2, f.head_y0 + 1, f.head_z0 - 2}, {1, f.head_y0 + 2, f.head_z0 - 2}, kDark);
  horns(cv, f, s(5), rgb(0.75f, 0.72f, 0.65f), 2);
  cv.part("torso");
  cv.box({-s(5), f.body_y0 + 2, f.body_z0 - 1}, {s(5) - 1, f.body_y1 - 2, f.body_z0 - 1}, face);
}

void elemental_gelo(Canvas& cv) {
  const Color ice = rgb(0.6f, 0.82f, 0.98f), deep = rgb(0.35f, 0.55f, 0.85f);
  cv.part("torso");
  cv.cylinder(0.5f, 0.5f, 2.0f, 7.0f, 8, 24, ice);  // crystal body widening upward
  // Adding up the three coordinates gives slanted bands through the body. It precedes the core and
  // the shoulder spikes, which therefore keep their own colours.
  cv.recolor([](iv c) { return (c.x + c.y + c.z) % 5 == 0; }, deep);
  glow_box(cv, {-2, 17, -7}, {1, 20, -6}, rgb(0.6f, 0.95f, 1.0f), 1.5f);  // core
  for (int s : {-1, 1}) cv.line({float(s) * 5.0f, 22, 0}, {float(s) * 8.0f, 30, 2}, 1.0f, lighten(ice, 0.2f));  // shoulder spikes
  cv.marker({0, 7, 0});
  // Ice legs: tapering shards.
  limb(cv, "leg_l", {-4, 2, -2}, {-2, 8, 1}, deep);
  // The foot narrows to one column on rows 0 and 1, under a shard that starts at row 2. It joins
  // leg_l because limb left that part selected.
  cv.box({-3, 0, -1}, {-3, 1, 0}, deep);
  limb(cv, "leg_r", {1, 2, -2}, {3, 8, 1}, deep);
  cv.box({2, 0, -1}, {2, 1, 0}, deep);
  cv.part("head");
  cv.ellipsoid({0, 28, 0}, {4, 4, 4}, ice);
  cv.line({0, 30, 0}, {0, 36, 1}, 1.2f, lighten(ice, 0.25f));
  eyes(cv, 1, 28, -4, rgb(0.8f, 1.0f, 1.0f), 2, 1, 2.0f);
  cv.marker({0, 24, 0});
  limb(cv, "arm_l", {-11, 12, -2}, {-8, 22, 1}, ice);
  cv.part("arm_l");
  // Six columns wide around a four-column arm and sharing row 12 with it, so the fist looks like a
  // solid block on the arm's end. The limb's marker above the shoulder is already set.
  cv.box({-12, 9, -3}, {-7, 12, 2}, deep);  // ice fists
  limb(cv, "arm_r", {7, 12, -2}, {10, 22, 1}, ice);
  cv.part("arm_r");
  cv.box({6, 9, -3}, {11, 12, 2}, deep);
  cv.line({8.5f, 9, -1}, {8.5f, 3, -4}, 0.8f, lighten(ice, 0.3f));  // icicle blade
}

// Draws two golems, chosen by moss. With moss, accent is a dull colour for a band and the
// shoulders; without it, accent glows in cracks on the chest and in the knuckles. The glow colour
// goes to eyes and chest mark in both.
void golem(Canvas& cv, Color stone, Color accent, Color glow, bool moss) {
  Biped b{{12, 6, 7, 2}, {20, 15, 12}, {8, 7, 8, -2}, {6, 16, 7},
          darken(stone, 0.1f), stone, darken(stone, 0.05f), stone};
  BipedFrame f = biped(cv, b);
  for (const char* p : {"leg_l", "leg_r", "torso", "arm_l", "arm_r", "head"}) {
    cv.part(p);
    cv.recolor([](iv c) { return cell_hash(c.x / 2, c.y / 2, c.z / 2) % 6 == 0; }, darken(stone, 0.18f));
  }
  cv.part("torso");
  if (moss) cv.box({-10, f.body_y1 - 3, -6}, {9, f.body_y1, 5}, accent);  // moss band
  glow_box(cv, {-4, f.body_y0 + 6, f.body_z0 - 1}, {3, f.body_y0 + 10, f.body_z0 - 1}, glow, 1.0f);  // chest mark
  if (!moss) {  // ember cracks
    // The glow is switched on around recolor so that the painted cracks shine, and set back to
    // zero before anything else is drawn.
    cv.glow = 1.2f;
    // Just the body's front layer is cracked. The chest mark sits one cell ahead of that layer and
    // is not touched.
    cv.recolor([&](iv c) { return c.z == f.body_z0 && cell_hash(c.x, c.y, 3) % 7 == 0; }, accent);
    cv.glow = 0.0f;
  }
  cv.part("head");
  eyes(cv, 1, f.head_y0 + 3, f.head_z0 - 1, glow, 2, 1, 2.0f);
  for (const char* p : {"arm_l", "arm_r"}) {
    cv.part(p);
    // The fist is one column wider than the arm on either side: arm columns -16 to -11 get a fist
    // from -17 to -10, and 10 to 15 one from 9 to 16. The -10 is half the body width of 20 and
    // must change with it.
    int x0 = p[4] == 'l' ? -10 - 7 : f.arm_x - 1;
    cv.box({x0, f.hand_y - 5, -4}, {x0 + 7, f.hand_y, 4}, darken(stone, 0.15f));  // fists
    if (moss) cv.box({x0 + 1, f.body_y1 - 1, -4}, {x0 + 6, f.body_y1 + 1, 4}, accent);  // mossy shoulders
    else {
      cv.glow = 1.2f;
      cv.box({x0 + 2, f.hand_y - 3, -5}, {x0 + 5, f.hand_y - 2, -5}, accent);
      cv.glow = 0.0f;
    }
  }
}

void salamandra(Canvas& cv) {
  Quad q;
  q.leg_h = 6; q.leg_w = 3; q.body_w = 10; q.body_h = 8; q.body_len = 24;
  q.head_w = 8; q.head_h = 6; q.head_len = 6; q.head_up = 2; q.snout_w = 5; q.snout_h = 3; q.snout_len = 3;
  q.fur = rgb(0.78f, 0.28f, 0.12f); q.belly = rgb(0.95f, 0.6f, 0.2f); q.legs = rgb(0.65f, 0.22f, 0.1f);
  q.head = q.fur; q.snout = darken(q.fur, 0.05f);
  QuadFrame f = quadruped(cv, q);
  cv.part("torso");
  cv.glow = 1.0f;
  // Glowing specks on the two top rows of the back. The tail is drawn after the glow is back at
  // zero, so it stays dull.
  cv.recolor([&](iv c) { return c.y >= f.body_y1 - 1 && cell_hash(c.x, c.y, c.z) % 5 == 0; }, rgb(1.0f, 0.8f, 0.2f));
  cv.glow = 0.0f;
  tail(cv, f, {3, 2, float(f.body_z1) + 14}, 1.4f, q.fur);
  cv.part("head");
  // Unlike most faces here, these eyes replace cells of the head's own top front edge instead of
  // standing in front of it.
  eyes(cv, 2, f.head_y1, f.head_z0, rgb(1.0f, 0.9f, 0.3f), 1, 1, 1.5f);
  cv.box({-2, f.head_y0, f.snout_z0 - 1}, {1, f.head_y0, f.snout_z0 - 1}, rgb(0.3f, 0.08f, 0.05f));
}

void diabrete(Canvas& cv) {
  const Color skin = rgb(0.72f, 0.18f, 0.12f);
  Biped b{{7, 2, 3, 1}, {8, 7, 5}, {8, 7, 7, 0}, {2, 8, 2},
          darken(skin, 0.25f), skin, skin, skin};
  BipedFrame f = biped(cv, b);
  horns(cv, f, 4, rgb(0.2f, 0.15f, 0.12f));
  cv.part("head");
  eyes(cv, 1, f.head_y0 + 3, f.head_z0 - 1, rgb(1.0f, 0.85f, 0.2f), 2, 1, 1.5f);
  cv.box({-2, f.head_y0 + 1, f.head_z0 - 1}, {1, f.head_y0 + 1, f.head_z0 - 1}, kDark);
  back_wings(cv, f, 9, 8, rgb(0.35f, 0.1f, 0.1f), rgb(0.2f, 0.05f, 0.05f));
  cv.part("torso");
  cv.line({0, float(f.body_y0), 2}, {0, 2, 9}, 0.5f, darken(skin, 0.2f));  // tail
  cv.box({-1, 1, 9}, {1, 3, 10}, kDark);
  // Ember in the claw.
  cv.part("arm_r");
  glow_box(cv, {f.arm_x, f.hand_y - 2, -1}, {f.arm_x + 1, f.hand_y - 1, 0}, rgb(1.0f, 0.55f, 0.1f), 1.5f);
}

// A hovering figure with no leg parts; its lowest cells are on row 2. The robe gives way to a dark
// hem below, and the hood holds a dark face with the eyes one cell in front.
void espectro(Canvas& cv, Color robe, Color glow) {
  cv.part("torso");
  cv.cylinder(0.5f, 0.5f, 7.0f, 4.0f, 6, 22, robe);  // wide at the hem, narrowing up
  // The hem, one ring per row below the robe. Lower rows are darker: row 2 by 0.4, row 5 by 0.1.
  // The radius goes from 6 on row 2 down to 4.5 on row 5.
  for (int y = 2; y < 6; ++y)
    cv.cylinder(0.5f, 0.5f, 7.0f - float(y) * 0.5f, 7.0f - float(y) * 0.5f, y, y, darken(robe, 0.1f * float(6 - y)));
  // The hash is given 0 for y, so rows 2 and 3 of a column change together and the tatters look
  // like short vertical strips.
  cv.recolor([](iv c) { return c.y < 4 && cell_hash(c.x, 0, c.z) % 3 == 0; }, mix(robe, glow, 0.4f));  // tattered hem
  cv.marker({0, 1, 0});
  cv.part("head");
  cv.ellipsoid({0.5f, 26, 0.5f}, {5, 5, 5}, darken(robe, 0.1f));  // hood
  cv.box({-3, 23, -5}, {3, 27, -4}, kDark);
  eyes(cv, 1, 25, -6, glow, 1, 1, 2.0f);
  cv.marker({0, 22, 0});
  limb(cv, "arm_l", {-7, 10, -2}, {-5, 20, 1}, robe);
  limb(cv, "arm_r", {6, 10, -2}, {8, 20, 1}, robe);
  for (const char* p : {"arm_l", "arm_r"}) {
    cv.part(p);
    int x = p[4] == 'l' ? -7 : 6;
    // The hands hang directly below the arms, which end at row 10, and use the glow colour at half
    // strength.
    glow_box(cv, {x, 7, -2}, {x + 2, 9, 0}, rgb(glow.r * 0.5f, glow.g * 0.5f, glow.b * 0.5f), 0.8f);  // wisp hands
  }
}

void olho_vazio(Canvas& cv) {
  const Color flesh = rgb(0.38f, 0.2f, 0.5f), tent = rgb(0.3f, 0.15f, 0.4f);
  cv.part("torso");
  cv.ellipsoid({0.5f, 18, 0.5f}, {9, 9, 9}, flesh);
  cv.recolor([](iv c) { return cell_hash(c.x, c.y, c.z) % 8 == 0; }, darken(flesh, 0.25f));
  cv.marker({0, 9, 0});
  for (int i = 0; i < 4; ++i) {  // static tentacles behind
    // The four angles run from 0.6 to 2.55 radians, so their cosines go evenly from about 0.83 to
    // -0.83: the ends spread from x = 7.4 to -7.4, and i % 2 puts every other one two cells
    // further back.
    float a = 0.6f + 0.65f * float(i);
    cv.line({std::cos(a) * 5.0f, 11, 3}, {std::cos(a) * 9.0f, 2, 6.0f + float(i % 2) * 2.0f}, 0.8f, tent);
  }
  cv.part("head");
  cv.ellipsoid({0.5f, 18, -7}, {6, 6, 2.5f}, rgb(0.95f, 0.92f, 0.9f));  // the eye
  // White, iris and pupil each reach further forward than the one before: to about z = -9, then
  // -10, then -11. That is what keeps the inner ones visible.
  glow_box(cv, {-2, 16, -10}, {2, 20, -9}, rgb(0.7f, 0.25f, 1.0f), 1.5f);
  cv.box({-1, 17, -11}, {1, 19, -11}, kDark);
  cv.marker({0, 10, 0});
  // Tentacles it strikes and drifts with (the lowest rows: it floats on them).
  auto tentacle = [&](const char* part, float x, float z) {
    // Two lines that meet at row 5. The first swings outward and the second comes back in: for x =
    // -6 the bend is at -8.4 and the tip at -7.2, on row 0.
    cv.part(part);
    cv.line({x, 11, z}, {x * 1.4f, 5, z - 1}, 1.0f, tent);
    cv.line({x * 1.4f, 5, z - 1}, {x * 1.2f, 0, z - 3}, 0.7f, lighten(tent, 0.1f));
    cv.marker({int(x), 12, int(z)});
  };
  tentacle("leg_l", -3, 2);
  tentacle("leg_r", 3, 2);
  tentacle("arm_l", -6, -3);
  tentacle("arm_r", 6, -3);
}

// Draws the lion and the panther. The mane flag also decides on the ears and the tail's tuft: a
// maned animal gets the tuft and no ears, the other one ears and a bare tail.
void leao(Canvas& cv, Color fur, Color mane, Color eye, float eye_glow, bool has_mane) {
  Quad q;
  q.leg_h = 10; q.leg_w = 4; q.body_w = 11; q.body_h = 10; q.body_len = 24;
  q.head_w = 9; q.head_h = 8; q.head_len = 7; q.head_up = 3; q.snout_w = 5; q.snout_h = 4; q.snout_len = 3;
  q.fur = fur; q.belly = lighten(fur, 0.15f); q.legs = fur; q.head = fur; q.snout = lighten(fur, 0.2f);
  QuadFrame f = quadruped(cv, q);
  cv.part("head");
  if (has_mane) {
    cv.ellipsoid({0, float(f.head_y0) + 4.0f, float(f.head_z1) - 1.0f}, {8, 8, 4}, mane, 0.2f);
    // The mane reaches forward to about head_z0 + 1 and would cover the face, so the head's two
    // front rows are painted in fur again. The order of the two calls matters.
    cv.box({-4, f.head_y0, f.head_z0}, {4, f.head_y1, f.head_z0 + 1}, fur);
  } else {
    quad_ears(cv, f, 2, darken(fur, 0.2f));
  }
  eyes(cv, 2, f.head_y0 + 5, f.head_z0 - 1, eye, 1, 1, eye_glow);
  cv.box({-1, f.head_y0 + 2, f.snout_z0 - 1}, {0, f.head_y0 + 3, f.snout_z0 - 1}, kDark);
  cv.box({-2, f.head_y0, f.snout_z0}, {1, f.head_y0, f.snout_z0}, kBone);
  tail(cv, f, {0, float(f.body_y1), float(f.body_z1) + 10}, 0.6f, fur);
  // Sits on the tail's end point and relies on tail having selected the torso.
  if (has_mane) cv.ellipsoid({0, float(f.body_y1), float(f.body_z1) + 10}, {1.5f, 1.5f, 1.5f}, mane);
}

void rinoceronte(Canvas& cv) {
  const Color stone = rgb(0.55f, 0.53f, 0.5f);
  Quad q;
  q.leg_h = 9; q.leg_w = 5; q.body_w = 16; q.body_h = 14; q.body_len = 30;
  q.head_w = 9; q.head_h = 9; q.head_len = 9; q.head_up = -3; q.snout_w = 7; q.snout_h = 6; q.snout_len = 5;
  q.fur = stone; q.belly = darken(stone, 0.1f); q.legs = darken(stone, 0.12f); q.head = darken(stone, 0.15f);
  q.snout = darken(stone, 0.08f);
  QuadFrame f = quadruped(cv, q);
  cv.part("torso");
  // A dark ring every seventh row, counted from the body's front end; the limit on y leaves the
  // lower rows unmarked.
  cv.recolor([&](iv c) { return (c.z - f.body_z0) % 7 == 0 && c.y > f.body_y0 + 3; }, darken(stone, 0.3f));  // plate seams
  cv.part("head");
  cv.line({0, float(f.head_y0) + 5, float(f.snout_z0)}, {0, float(f.head_y0) + 13, float(f.snout_z0) - 2}, 1.5f, kBone);  // horn
  cv.line({0, float(f.head_y1), float(f.head_z0)}, {0, float(f.head_y1) + 4, float(f.head_z0)}, 0.9f, kBone);
  eyes(cv, 3, f.head_y0 + 5, f.head_z0 - 1, rgb(1.0f, 0.6f, 0.2f), 1, 1, 0.8f);
  quad_ears(cv, f, 2, darken(stone, 0.2f));
}

void escorpiao(Canvas& cv) {
  const Color shell = rgb(0.7f, 0.18f, 0.14f), dark = rgb(0.4f, 0.1f, 0.08f);
  cv.part("torso");
  cv.ellipsoid({0, 6, 0}, {6, 3.5f, 8}, shell);
  cv.recolor([](iv c) { return (c.z + 20) % 4 == 0; }, dark);
  // Segmented tail curling over the back, ending in a glowing sting.
  fv prev{0, 7, 7};
  // Each piece starts where the last one ended, so the tail has no gaps. It climbs to about row 19
  // at i = 3, then comes down and forward over the back to about row 8.7 and z = -3, thinning from
  // a radius of 1.28 to 0.68.
  for (int i = 1; i <= 6; ++i) {
    float a = 0.5f * float(i);
    fv p{0, 7.0f + std::sin(a) * 12.0f, 7.0f + std::cos(a) * 6.0f + 3.0f - float(i) * 1.2f};
    cv.line(prev, p, 1.4f - float(i) * 0.12f, i % 2 ? shell : dark);
    prev = p;
  }
  // prev now holds the tail's last point, cut to whole cells: (0, 8, -3). The sting fills rows 7
  // and 8 at z -5 to -4, just ahead of the tip.
  glow_box(cv, iv(prev) + iv(0, -1, -2), iv(prev) + iv(0, 0, -1), rgb(1.0f, 0.7f, 0.2f), 1.2f);
  for (int s : {-1, 1})
    for (int i = 0; i < 2; ++i) {
      float z = -1.0f + 3.0f * float(i);
      cv.line({float(s) * 5.0f, 5, z}, {float(s) * 10.0f, 6, z + 1.0f}, 0.5f, dark);
      cv.line({float(s) * 10.0f, 6, z + 1.0f}, {float(s) * 12.0f, 0, z + 2.0f}, 0.5f, dark);
    }
  cv.marker({0, 2, 0});
  cv.part("head");
  cv.box({-3, 4, -10}, {2, 7, -7}, shell);
  eyes(cv, 1, 7, -11, rgb(1.0f, 0.9f, 0.3f), 1, 1, 1.0f);
  cv.marker({0, 4, -6});
  // The marker goes to the shoulder end of the arm, so the arm and its pincer turn as one piece.
  auto claw = [&](const char* part, int s) {
    cv.part(part);
    float x = float(s) * 5.0f;
    cv.line({x, 6, -6}, {x + float(s) * 3.0f, 7, -12}, 1.0f, shell);
    cv.ellipsoid({x + float(s) * 3.0f, 7, -15}, {2.5f, 2, 3}, shell);
    cv.box({int(x) + s * 2 - 1, 6, -20}, {int(x) + s * 2, 8, -18}, dark);
    cv.box({int(x) + s * 4 - 1, 6, -20}, {int(x) + s * 4, 8, -18}, dark);
    cv.marker({int(x), 8, -6});
  };
  claw("arm_l", -1);
  claw("arm_r", 1);
  // The rear pair of legs, shaped like the two still pairs on the torso but placed in its own
  // parts so it can move.
  auto leg = [&](const char* part, int s) {
    cv.part(part);
    cv.line({float(s) * 5.0f, 5, 5}, {float(s) * 10.0f, 6, 7}, 0.5f, dark);
    cv.line({float(s) * 10.0f, 6, 7}, {float(s) * 12.0f, 0, 8}, 0.5f, dark);
    cv.marker({s * 5, 7, 5});
  };
  leg("leg_l", -1);
  leg("leg_r", 1);
}

void mumia(Canvas& cv) {
  const Color wrap = rgb(0.82f, 0.76f, 0.6f);
  Biped b{{11, 3, 4, 1}, {10, 11, 6}, {8, 8, 8, 0}, {3, 11, 3},
          wrap, wrap, wrap, wrap};
  BipedFrame f = biped(cv, b);
  for (const char* p : {"leg_l", "leg_r", "torso", "arm_l", "arm_r", "head"}) {
    cv.part(p);
    // The (x + z) / 3 term shifts the band by a row every three cells, so the bandages wind at a
    // slant instead of lying in level rings.
    cv.recolor([](iv c) { return (c.y + (c.x + c.z) / 3) % 3 == 0; }, darken(wrap, 0.2f));  // bandage bands
  }
  cv.part("head");
  cv.box({-3, f.head_y0 + 3, f.head_z0 - 1}, {2, f.head_y0 + 4, f.head_z0 - 1}, kDark);
  // Two cells in front of the head, because the dark slit already fills the layer one cell in
  // front.
  eyes(cv, 1, f.head_y0 + 3, f.head_z0 - 2, rgb(0.4f, 1.0f, 0.6f), 1, 1, 1.5f);
  cv.part("torso");
  cv.line({-4, float(f.body_y0) + 2, 3}, {-3, float(f.body_y0) - 5, 5}, 0.5f, darken(wrap, 0.1f));  // loose strip
  glow_box(cv, {-1, f.body_y0 + 5, f.body_z0 - 1}, {0, f.body_y0 + 6, f.body_z0 - 1}, kGold, 0.6f);  // amulet
}

void mamute(Canvas& cv) {
  const Color wool = rgb(0.45f, 0.3f, 0.2f);
  Quad q;
  q.leg_h = 14; q.leg_w = 6; q.body_w = 20; q.body_h = 20; q.body_len = 32;
  q.head_w = 13; q.head_h = 13; q.head_len = 9; q.head_up = 3; q.snout_len = 0;
  q.fur = wool; q.belly = darken(wool, 0.15f); q.legs = darken(wool, 0.1f); q.head = wool; q.snout = wool;
  QuadFrame f = quadruped(cv, q);
  cv.part("torso");
  cv.ellipsoid({0, float(f.body_y1), float(f.body_z0) + 8}, {9, 5, 7}, lighten(wool, 0.06f), 0.2f);  // hump
  // Comes after the hump, so the darker tufts cover body and hump alike; the tail is added later
  // and stays even.
  cv.recolor([](iv c) { return cell_hash(c.x, c.y, c.z) % 4 == 0; }, darken(wool, 0.12f));
  tail(cv, f, {0, float(f.body_y0) + 6, float(f.body_z1) + 3}, 0.8f, wool);
  cv.part("head");
  cv.line({0, float(f.head_y0) + 4, float(f.head_z0) - 1}, {0, float(f.head_y0) - 4, float(f.head_z0) - 4}, 2.0f, wool);  // trunk
  // Starts at the first piece's end point, so the trunk bends there without a gap. The tusks below
  // are joined from two pieces in the same way: down and forward, then up again.
  cv.line({0, float(f.head_y0) - 4, float(f.head_z0) - 4}, {0, float(f.head_y0) - 9, float(f.head_z0) - 3}, 1.4f, wool);
  for (int s : {-1, 1}) {  // curved tusks
    float x = float(s) * 4.0f;
    cv.line({x, float(f.head_y0) + 2, float(f.head_z0)}, {x * 1.3f, float(f.head_y0) - 4, float(f.head_z0) - 7}, 1.0f, kBone);
    cv.line({x * 1.3f, float(f.head_y0) - 4, float(f.head_z0) - 7}, {x * 1.1f, float(f.head_y0) + 1, float(f.head_z0) - 11}, 0.8f, kBone);
    cv.box({s < 0 ? -f.head_x - 2 : f.head_x, f.head_y0 + 5, f.head_z1 - 3}, {s < 0 ? -f.head_x - 1 : f.head_x + 1, f.head_y1 - 2, f.head_z1 - 1},
           darken(wool, 0.2f));  // ears
  }
  eyes(cv, 4, f.head_y0 + 8, f.head_z0 - 1, kDark);
}

void cervo(Canvas& cv) {
  const Color fur = rgb(0.55f, 0.38f, 0.22f), glow = rgb(0.4f, 1.0f, 0.75f);
  Quad q;
  q.leg_h = 14; q.leg_w = 3; q.body_w = 10; q.body_h = 10; q.body_len = 24;
  q.head_w = 6; q.head_h = 7; q.head_len = 6; q.head_up = 8; q.snout_w = 4; q.snout_h = 3; q.snout_len = 3;
  q.fur = fur; q.belly = rgb(0.85f, 0.78f, 0.65f); q.legs = darken(fur, 0.1f); q.head = fur; q.snout = lighten(fur, 0.15f);
  QuadFrame f = quadruped(cv, q);
  cv.part("head");
  // The head is raised by 8 and starts at row 24 while the body ends at row 22. The neck fills
  // rows 20 to 23 and overlaps the body by three rows; a change to head_up needs a look here.
  cv.box({-2, f.body_y1 - 2, f.head_z0 + 1}, {1, f.head_y0 - 1, f.head_z1}, fur);  // neck
  eyes(cv, 2, f.head_y0 + 4, f.head_z0 - 1, glow, 1, 1, 1.5f);
  cv.box({-1, f.head_y0 + 1, f.snout_z0 - 1}, {0, f.head_y0 + 1, f.snout_z0 - 1}, kDark);
  // Applies to all antler lines until it is set back to zero after the loop; without that reset
  // the ears drawn next would glow too.
  cv.glow = 0.8f;
  for (int s : {-1, 1}) {  // glowing antlers
    float x = float(s) * 2.0f;
    fv base{x, float(f.head_y1), float(f.head_z1) - 1};
    fv mid = base + fv(float(s) * 4.0f, 7, 1);
    fv top = mid + fv(float(s) * 3.0f, 6, 2);
    cv.line(base, mid, 0.6f, glow);
    cv.line(mid, top, 0.5f, glow);
    cv.line(mid, mid + fv(float(s) * -1.0f, 5, -2), 0.5f, glow);
    cv.line(base + fv(float(s), 3, 0), base + fv(float(s) * 5.0f, 4, -2), 0.5f, glow);
  }
  cv.glow = 0.0f;
  quad_ears(cv, f, 2, darken(fur, 0.15f));
  cv.part("torso");
  cv.recolor([&](iv c) { return c.y >= f.body_y1 - 1 && cell_hash(c.x, c.y, c.z) % 6 == 0; }, q.belly);  // spots
  tail(cv, f, {0, float(f.body_y1) + 1, float(f.body_z1) + 2}, 0.8f, q.belly);
}

// Common base of the druid, the lich and the herald. tall is added to the legs, the body and the
// arms alike, so the figure grows by twice that while the hand row becomes 9 + tall. The frame is
// handed back through out, which must not be null, because the callers add staffs, crowns and
// shoulders to it.
void robed(Canvas& cv, Color robe, Color trim, Color skin, Color eye, BipedFrame* out, int tall) {
  Biped b{{10 + tall, 4, 5, 0}, {10, 11 + tall, 7}, {8, 8, 8, 0}, {3, 12 + tall, 4},
          robe, robe, skin, robe};
  BipedFrame f = biped(cv, b);
  cv.part("torso");
  cv.box({-6, f.body_y0, -4}, {5, f.body_y0 + 1, 3}, trim);  // sash
  cv.box({-1, f.body_y0 + 2, f.body_z0 - 1}, {0, f.body_y1, f.body_z0 - 1}, trim);
  cv.part("head");
  // Starts one row behind the face and covers the rest of the head, so the face shows as a single
  // layer framed by the hood. The second box carries the hood's top forward over the face as a
  // brim.
  cv.box({-5, f.head_y0, f.head_z0 + 1}, {4, f.head_y1 + 1, f.head_z1 + 1}, darken(robe, 0.15f));  // hood
  cv.box({-5, f.head_y1 + 1, f.head_z0}, {4, f.head_y1 + 1, f.head_z1}, darken(robe, 0.15f));
  eyes(cv, 1, f.head_y0 + 4, f.head_z0 - 1, eye, 2, 1, 1.6f);
  for (const char* p : {"arm_l", "arm_r"}) {
    cv.part(p);
    cv.recolor([&](iv c) { return c.y == f.hand_y; }, skin);
  }
  *out = f;
}

void druida(Canvas& cv) {
  const Color robe = rgb(0.2f, 0.35f, 0.2f), corrupt = rgb(0.6f, 0.25f, 0.85f);
  BipedFrame f;
  robed(cv, robe, rgb(0.4f, 0.28f, 0.15f), rgb(0.55f, 0.5f, 0.45f), corrupt, &f, 1);
  cv.part("torso");
  // With tall = 1 the torso starts at row 11, so the rot touches rows 11 to 13 and takes in the
  // sash. The legs are parts of their own and keep the robe's colour.
  cv.recolor([](iv c) { return c.y < 14 && cell_hash(c.x, c.y, c.z) % 4 == 0; }, rgb(0.35f, 0.2f, 0.4f));  // rot
  cv.part("head");
  for (int s : {-1, 1}) {  // antler headdress
    cv.line({float(s) * 3.0f, float(f.head_y1), 1}, {float(s) * 7.0f, float(f.head_y1) + 6, 2}, 0.5f, rgb(0.45f, 0.35f, 0.25f));
    // The side branch starts halfway along the main antler, which runs from 3 to 7 columns out and
    // 0 to 6 rows up, so at column 5 and row 3.
    cv.line({float(s) * 5.0f, float(f.head_y1) + 3, 1}, {float(s) * 4.0f, float(f.head_y1) + 8, 0}, 0.5f, rgb(0.45f, 0.35f, 0.25f));
  }
  // A gnarled staff with a corrupted gem.
  cv.part("arm_r");
  int x = f.arm_x + 1;
  cv.line({float(x), float(f.hand_y) - 6, -2}, {float(x), float(f.hand_y) + 16, -2}, 0.6f, rgb(0.4f, 0.28f, 0.15f));
  // The gem sits around the staff's top end, 16 rows above the hand, and being in arm_r it moves
  // with the staff.
  glow_box(cv, {x - 1, f.hand_y + 16, -3}, {x + 1, f.hand_y + 18, -1}, corrupt, 1.5f);
}

void serpente(Canvas& cv) {
  const Color scale_c = rgb(0.25f, 0.5f, 0.2f), belly = rgb(0.85f, 0.8f, 0.45f);
  cv.part("torso");
  // Forty overlapping balls, 0.3 radians apart, make almost two turns. Meanwhile the radius
  // shrinks from 9 to 4.3 and the height climbs from 2.5 to 5.6, so the inner coil lies higher
  // than the outer one.
  for (int i = 0; i < 40; ++i) {  // coils on the ground
    float a = 0.3f * float(i), r = 9.0f - float(i) * 0.12f;
    cv.ellipsoid({std::cos(a) * r, 2.5f + float(i) * 0.08f, 3.0f + std::sin(a) * r}, {2.6f, 2.6f, 2.6f}, scale_c);
  }
  // Thirteen flattened balls from row 4 to row 26. They are 1.83 rows apart with a vertical radius
  // of 1.4, so they overlap into one column that leans forward from z = -2 to -5.
  for (int i = 0; i <= 12; ++i) {  // rising neck
    float t = float(i) / 12.0f;
    cv.ellipsoid({0, 4.0f + t * 22.0f, -2.0f - t * 3.0f}, {2.6f, 1.4f, 2.4f}, scale_c);
  }
  cv.recolor([](iv c) { return c.z < -2 && std::abs(c.x) <= 1 && c.y > 6; }, belly);
  // Runs after the belly stripe, so the scale patches cross it as well; head and crown belong to
  // another part and are not affected.
  cv.recolor([](iv c) { return cell_hash(c.x / 2, c.y / 2, c.z / 2) % 5 == 0; }, darken(scale_c, 0.25f));
  cv.marker({0, 1, 0});
  cv.part("head");
  cv.ellipsoid({0, 24, 0}, {6, 4, 1.2f}, darken(scale_c, 0.05f));  // hood
  cv.box({-2, 26, -9}, {1, 29, -4}, scale_c);
  eyes(cv, 1, 28, -10, kEyeYellow, 1, 1, 1.5f);
  cv.box({0, 26, -11}, {0, 26, -10}, rgb(0.8f, 0.1f, 0.15f));  // tongue
  cv.box({-3, 30, -8}, {2, 31, -5}, kGold);  // crown
  for (int x : {-3, 0, 2}) cv.box({x, 32, -8}, {x, 33, -8}, kGold);
  cv.marker({0, 25, -4});
}

void harpia(Canvas& cv) {
  const Color feather = rgb(0.5f, 0.38f, 0.28f), skin = rgb(0.85f, 0.68f, 0.55f);
  Biped b{{9, 2, 3, 1}, {8, 10, 6}, {7, 7, 7, 0}, {2, 11, 3},
          rgb(0.8f, 0.65f, 0.2f), feather, skin, feather};
  BipedFrame f = biped(cv, b);
  for (const char* p : {"leg_l", "leg_r"}) {
    cv.part(p);
    // The legs were built in talon yellow, so only the rows above 5 are repainted; the feet and
    // toes keep the first colour.
    cv.recolor([](iv c) { return c.y > 5; }, feather);  // feathered thighs, yellow talons
  }
  // Wings on the arms, spread wide behind them.
  for (int s : {-1, 1}) {
    cv.part(s < 0 ? "arm_l" : "arm_r");
    int x0 = s < 0 ? -6 : 5;
    // The wing starts at the arm's outermost column and goes outward, rising below and dropping
    // above, so it narrows. The hand is on row 8 and the body's top on row 18: the first column
    // spans rows 8 to 20, the twelfth rows 11 to 18.
    for (int i = 0; i < 12; ++i) {
      int x = x0 + s * i;
      cv.box({x, f.hand_y + i / 3, 1}, {x, f.body_y1 + 2 - i / 4, 2}, i % 3 == 2 ? darken(feather, 0.3f) : lighten(feather, 0.08f));
    }
    cv.marker({x0, f.body_y1 + 1, 0});
  }
  cv.part("head");
  cv.box({-4, f.head_y0 + 2, f.head_z1 - 2}, {3, f.head_y1 + 1, f.head_z1 + 1}, rgb(0.2f, 0.15f, 0.12f));  // hair
  eyes(cv, 1, f.head_y0 + 4, f.head_z0 - 1, rgb(1.0f, 0.75f, 0.2f), 1, 1, 1.2f);
  cv.box({-1, f.head_y0 + 1, f.head_z0 - 1}, {0, f.head_y0 + 2, f.head_z0 - 2}, rgb(0.8f, 0.65f, 0.2f));  // beak-like nose
}

void basilisco(Canvas& cv) {
  const Color scale_c = rgb(0.35f, 0.45f, 0.32f);
  Quad q;
  q.leg_h = 7; q.leg_w = 4; q.body_w = 12; q.body_h = 9; q.body_len = 28;
  q.head_w = 8; q.head_h = 7; q.head_len = 7; q.head_up = 1; q.snout_w = 6; q.snout_h = 3; q.snout_len = 4;
  q.fur = scale_c; q.belly = rgb(0.7f, 0.65f, 0.45f); q.legs = darken(scale_c, 0.1f); q.head = scale_c;
  q.snout = darken(scale_c, 0.05f);
  QuadFrame f = quadruped(cv, q);
  cv.part("torso");
  // A spike every third row. z / 3 cuts toward zero and % 2 keeps the sign, so odd steps give -1
  // in front of the middle and +1 behind it: the spikes alternate between 3 and 2 rows high in
  // front, and between 3 and 4 behind.
  for (int z = f.body_z0; z <= f.body_z1; z += 3)
    cv.box({0, f.body_y1 + 1, z}, {0, f.body_y1 + 3 + (z / 3) % 2, z}, rgb(0.7f, 0.25f, 0.15f));  // crest spikes
  cv.recolor([](iv c) { return cell_hash(c.x, c.y, c.z) % 5 == 0; }, darken(scale_c, 0.2f));
  tail(cv, f, {-4, 2, float(f.body_z1) + 14}, 1.6f, scale_c);
  cv.part("head");
  eyes(cv, 2, f.head_y0 + 4, f.head_z0 - 1, rgb(1.0f, 0.9f, 0.2f), 2, 2, 2.0f);
  cv.box({-3, f.head_y0, f.snout_z0 - 1}, {2, f.head_y0, f.snout_z0 - 1}, kBone);
  for (int s : {-1, 1}) cv.box({s < 0 ? -4 : 3, f.head_y1 + 1, f.head_z1 - 2}, {s < 0 ? -4 : 3, f.head_y1 + 3, f.head_z1}, rgb(0.7f, 0.25f, 0.15f));
}

void cavaleiro(Canvas& cv) {
  const Color armor = rgb(0.28f, 0.3f, 0.34f), rust = rgb(0.4f, 0.28f, 0.2f), cape = rgb(0.3f, 0.1f, 0.12f);
  Biped b{{12, 4, 4, 1}, {12, 12, 7}, {8, 9, 8, 0}, {4, 12, 4},
          armor, armor, armor, armor};
  BipedFrame f = biped(cv, b);
  for (const char* p : {"leg_l", "leg_r", "torso", "arm_l", "arm_r", "head"}) {
    cv.part(p);
    cv.recolor([](iv c) { return cell_hash(c.x, c.y, c.z) % 7 == 0; }, rust);
  }
  cv.part("torso");
  cv.box({-7, f.body_y0 - 6, 4}, {6, f.body_y1, 4}, cape);
  // Holes of a darker shade near the cape's lower edge. The body starts at row 12 and the cape at
  // row 6, so rows 6 to 9 qualify, and z == 4 singles out the cape's layer.
  cv.recolor([&](iv c) { return c.z == 4 && c.y < f.body_y0 - 2 && cell_hash(c.x, c.y, 1) % 3 == 0; }, darken(cape, 0.4f));
  for (int s : {-1, 1}) cv.box({s < 0 ? -8 : 6, f.body_y1 - 1, -3}, {s < 0 ? -6 : 8, f.body_y1 + 1, 2}, lighten(armor, 0.1f));  // pauldrons
  cv.part("head");
  cv.box({-4, f.head_y0 + 4, f.head_z0 - 1}, {3, f.head_y0 + 4, f.head_z0 - 1}, kDark);
  // The lit eyes use cells of the dark visor slit, so they must be drawn after it.
  glow_box(cv, {-3, f.head_y0 + 4, f.head_z0 - 1}, {-2, f.head_y0 + 4, f.head_z0 - 1}, rgb(0.4f, 0.9f, 1.0f), 2.0f);
  glow_box(cv, {1, f.head_y0 + 4, f.head_z0 - 1}, {2, f.head_y0 + 4, f.head_z0 - 1}, rgb(0.4f, 0.9f, 1.0f), 2.0f);
  cv.box({0, f.head_y1 + 1, -2}, {0, f.head_y1 + 3, 4}, rgb(0.5f, 0.12f, 0.1f));  // plume
  right_hand(cv, f, 4, 2, kHilt, rgb(0.5f, 0.52f, 0.56f), 13);
  cv.part("arm_r");
  // Lies on the blade's uppermost row: right_hand was given a two-row hilt, so the blade begins at
  // hand_y - 3.
  cv.box({f.arm_x - 1, f.hand_y - 3, -2}, {f.arm_x + 4, f.hand_y - 3, 0}, rust);  // crossguard
  cv.part("arm_l");
  // Column -11 is right beside the arm, which spans -10 to -7; the red boss goes one column
  // further out.
  cv.box({-11, f.hand_y - 2, -5}, {-11, f.hand_y + 8, 3}, darken(armor, 0.2f));  // shield
  cv.box({-12, f.hand_y + 2, -2}, {-12, f.hand_y + 4, 0}, rgb(0.5f, 0.12f, 0.1f));
}

void lich(Canvas& cv) {
  const Color robe = rgb(0.25f, 0.15f, 0.35f), glow = rgb(0.4f, 0.6f, 1.0f);
  BipedFrame f;
  robed(cv, robe, kGold, kBone, glow, &f, 2);
  cv.part("head");
  cv.box({-3, f.head_y0, f.head_z0 - 1}, {2, f.head_y0, f.head_z0 - 1}, darken(kBone, 0.4f));  // teeth line
  // Row head_y1 + 1 is already taken by the hood robed draws, so the crown starts one row above
  // it.
  cv.box({-4, f.head_y1 + 2, f.head_z0 + 1}, {3, f.head_y1 + 2, f.head_z1}, kGold);  // crown
  for (int x : {-4, -1, 2}) cv.box({x, f.head_y1 + 3, f.head_z0 + 1}, {x + 1, f.head_y1 + 4, f.head_z0 + 1}, kGold);
  cv.part("torso");
  for (int s : {-1, 1}) cv.box({s < 0 ? -7 : 5, f.body_y1 - 1, -3}, {s < 0 ? -5 : 7, f.body_y1 + 2, 2}, kBone);  // bone shoulders
  // Staff with a glowing orb.
  cv.part("arm_r");
  int x = f.arm_x + 1;
  cv.box({x, f.hand_y - 8, -2}, {x, f.hand_y + 14, -2}, rgb(0.2f, 0.18f, 0.22f));
  cv.glow = 1.6f;
  // The orb's underside is at about hand_y + 14.3, where the staff ends. The 0.5 offsets put its
  // centre in the middle of the staff's cell.
  cv.ellipsoid({float(x) + 0.5f, float(f.hand_y) + 16.5f, -1.5f}, {2.2f, 2.2f, 2.2f}, glow);
  cv.glow = 0.0f;
}

void abominacao(Canvas& cv) {
  const Color flesh = rgb(0.45f, 0.28f, 0.5f), sore = rgb(0.65f, 0.35f, 0.55f);
  Biped b{{10, 6, 6, 2}, {20, 18, 14}, {8, 7, 8, -4}, {5, 16, 5},
          darken(flesh, 0.15f), flesh, flesh, flesh};
  BipedFrame f = biped(cv, b);
  cv.part("torso");
  cv.ellipsoid({0, float(f.body_y0) + 9, 0}, {11, 10, 8}, flesh, 0.15f);  // bloated belly
  cv.recolor([](iv c) { return cell_hash(c.x, c.y, c.z) % 6 == 0; }, sore);
  for (int i = 0; i < 6; ++i) {  // eyes all over the front
    // The loop index feeds the hash in place of a position. The results are cut to columns -7 to 6
    // and to 12 rows starting 3 above the body's base; two eyes may share a cell.
    int x = int(cell_hash(i, 9, 1) % 14) - 7, y = f.body_y0 + 3 + int(cell_hash(i, 9, 2) % 12);
    glow_box(cv, {x, y, -9}, {x, y, -9}, rgb(0.9f, 0.9f, 0.3f), 1.2f);
  }
  // Drawn after the scattered eyes and in the same layer, so the maw stays whole where one of them
  // falls on it.
  cv.box({-5, f.body_y0 + 4, -9}, {4, f.body_y0 + 5, -9}, rgb(0.2f, 0.05f, 0.1f));  // maw
  for (int x = -4; x <= 3; x += 2) cv.set({x, f.body_y0 + 6, -9}, kBone);
  cv.part("head");
  eyes(cv, 1, f.head_y0 + 3, f.head_z0 - 1, rgb(0.8f, 0.3f, 1.0f), 2, 2, 1.5f);
  // A huge right arm with claws, a small withered left.
  cv.part("arm_r");
  cv.ellipsoid({float(f.arm_x) + 3, float(f.hand_y) + 2, 0}, {5, 6, 5}, flesh);
  for (int i = 0; i < 3; ++i) cv.line({float(f.arm_x) + 1 + 2 * float(i), float(f.hand_y) - 3, -2}, {float(f.arm_x) + 1 + 2 * float(i), float(f.hand_y) - 7, -4}, 0.5f, kBone);
  cv.part("arm_l");
  // This changes the colour alone: the left arm keeps the size biped gave it and looks small
  // beside the swollen right one.
  cv.recolor([](iv) { return true; }, darken(flesh, 0.25f));
}

void arauto(Canvas& cv) {
  const Color robe = rgb(0.12f, 0.1f, 0.16f), glow = rgb(0.6f, 0.3f, 1.0f), metal = rgb(0.3f, 0.28f, 0.35f);
  BipedFrame f;
  // A tall of 5 makes the legs 15 rows and the body 16, so the hand is on row 14 and there is room
  // for the long scythe.
  robed(cv, robe, glow, rgb(0.2f, 0.18f, 0.24f), glow, &f, 5);
  cv.part("torso");
  for (int s : {-1, 1}) {  // spiked shoulders
    cv.box({s < 0 ? -8 : 5, f.body_y1 - 2, -3}, {s < 0 ? -5 : 8, f.body_y1 + 1, 2}, metal);
    cv.line({float(s) * 6.5f, float(f.body_y1) + 1, 0}, {float(s) * 9.0f, float(f.body_y1) + 6, 1}, 0.6f, metal);
  }
  glow_box(cv, {-2, f.body_y0 + 6, f.body_z0 - 1}, {1, f.body_y0 + 9, f.body_z0 - 1}, glow, 1.4f);  // rift sigil
  horns(cv, f, 7, metal, 1);
  // A scythe.
  cv.part("arm_r");
  int x = f.arm_x + 1;
  cv.box({x, f.hand_y - 10, -2}, {x, f.hand_y + 16, -2}, rgb(0.22f, 0.2f, 0.25f));
  cv.glow = 0.8f;
  // The blade leaves the shaft's top end and runs nine cells forward while dropping four rows.
  cv.line({float(x), float(f.hand_y) + 16, -2}, {float(x), float(f.hand_y) + 12, -11}, 0.6f, glow);
  cv.glow = 0.0f;
}

void devorador(Canvas& cv) {
  const Color hide = rgb(0.22f, 0.15f, 0.3f), maw = rgb(0.55f, 0.12f, 0.2f), glow = rgb(0.7f, 0.3f, 1.0f);
  Quad q;
  q.leg_h = 6; q.leg_w = 4; q.body_w = 16; q.body_h = 14; q.body_len = 18;
  q.head_w = 14; q.head_h = 12; q.head_len = 6; q.head_up = 0; q.snout_len = 0;
  q.fur = hide; q.belly = darken(hide, 0.2f); q.legs = darken(hide, 0.15f); q.head = hide; q.snout = hide;
  QuadFrame f = quadruped(cv, q);
  cv.part("head");
  // The gaping maw ringed with teeth.
  cv.box({-5, f.head_y0 + 2, f.head_z0}, {4, f.head_y1 - 3, f.head_z0}, maw);
  // Upper teeth stand on columns -5, -3, -1, 1 and 3 and lower ones on the columns between, -4 to
  // 4, so the two rows interlock.
  for (int x = -5; x <= 4; x += 2) {
    cv.box({x, f.head_y1 - 3, f.head_z0 - 1}, {x, f.head_y1 - 4, f.head_z0 - 1}, kBone);
    cv.box({x + 1, f.head_y0 + 2, f.head_z0 - 1}, {x + 1, f.head_y0 + 3, f.head_z0 - 1}, kBone);
  }
  glow_box(cv, {-2, f.head_y0 + 4, f.head_z0 + 1}, {1, f.head_y0 + 5, f.head_z0 + 1}, glow, 1.5f);  // the rift within
  eyes(cv, 3, f.head_y1 - 1, f.head_z0 - 1, glow, 2, 1, 2.0f);
  cv.part("torso");
  for (int i = 0; i < 5; ++i) {  // tendrils along the back
    float z = float(f.body_z0) + 3.0f + 3.0f * float(i);
    cv.line({0, float(f.body_y1), z}, {float(i % 2 ? 4 : -4), float(f.body_y1) + 6, z + 3}, 0.6f, glow);
  }
  // Above the body's top row there is little but the tendrils, so this turns about half of their
  // cells to a lighter hide colour and breaks up the plain glow tint.
  cv.recolor([&](iv c) { return c.y > f.body_y1 && cell_hash(c.x, c.y, c.z) % 2 == 0; }, lighten(hide, 0.2f));
}

}  // namespace

// Lists the models for voxgen's main, which draws each one on its own canvas and names the file
// after the id. Nothing is drawn here. An id used twice would make the later model overwrite the
// earlier file, and the id, not the function's name, is what decides the file: cervo becomes
// cervo_ancestral.
std::vector<ModelDef> monster_models() {
  std::vector<ModelDef> m;
  auto add = [&](std::string id, std::function<void(Canvas&)> f) { m.push_back({std::move(id), std::move(f)}); };
  add("goblin", goblin);
  add("javali", javali);
  // A draw function takes just the canvas, so a shape shared by several kinds is wrapped in a
  // lambda that fixes its colours and sizes. These lambdas capture nothing, so they can run after
  // this function has returned.
  add("slime", [](Canvas& cv) { slime(cv, rgb(0.35f, 0.8f, 0.3f), 7.0f, 13.0f, false); });
  add("urso", urso);
  add("vespa", vespa);
  add("lobo", [](Canvas& cv) { lobo(cv, rgb(0.55f, 0.56f, 0.58f), rgb(0.78f, 0.78f, 0.76f), rgb(1.0f, 0.8f, 0.2f), 0.8f); });
  add("aranha", aranha);
  add("ent", ent);
  add("carnical", carnical);
  add("esqueleto", esqueleto);
  add("gargula", gargula);
  add("sapo", sapo);
  add("troll", troll);
  add("lodo", [](Canvas& cv) { slime(cv, rgb(0.4f, 0.36f, 0.2f), 10.0f, 19.0f, true); });
  add("yeti", [](Canvas& cv) { yeti(cv, rgb(0.92f, 0.94f, 0.96f), rgb(0.55f, 0.65f, 0.75f), 100); });
  add("elemental_gelo", elemental_gelo);
  add("golem_brasa", [](Canvas& cv) {
    golem(cv, rgb(0.25f, 0.2f, 0.18f), rgb(1.0f, 0.45f, 0.1f), rgb(1.0f, 0.6f, 0.15f), false);
  });
  add("salamandra", salamandra);
  add("diabrete", diabrete);
  add("espectro", [](Canvas& cv) { espectro(cv, rgb(0.35f, 0.25f, 0.55f), rgb(0.75f, 0.45f, 1.0f)); });
  add("olho_vazio", olho_vazio);
  add("leao", [](Canvas& cv) { leao(cv, rgb(0.85f, 0.65f, 0.3f), rgb(0.55f, 0.32f, 0.15f), kDark, 0.0f, true); });
  add("rinoceronte", rinoceronte);
  add("escorpiao", escorpiao);
  add("mumia", mumia);
  add("mamute", mamute);
  add("gigante_gelo", [](Canvas& cv) {
    yeti(cv, rgb(0.6f, 0.78f, 0.92f), rgb(0.45f, 0.62f, 0.82f), 130);
    cv.part("torso");
    // The belt and club use fixed cells that fit the 130 percent yeti: its body starts at row 15
    // and spans columns -10 to 9, and the right arm covers columns 10 to 15 down to row 12.
    // Another scale would need new numbers here.
    cv.box({-10, 15, -7}, {9, 19, 6}, rgb(0.45f, 0.35f, 0.25f));  // fur belt
    cv.part("arm_r");
    cv.line({13, 14, -1}, {13, 0, -6}, 2.2f, rgb(0.75f, 0.92f, 1.0f));  // ice club
  });
  add("cervo_ancestral", cervo);
  add("druida", druida);
  add("pantera", [](Canvas& cv) { leao(cv, rgb(0.12f, 0.12f, 0.14f), kDark, rgb(0.4f, 1.0f, 0.3f), 1.5f, false); });
  add("serpente", serpente);
  add("harpia", harpia);
  add("basilisco", basilisco);
  add("cavaleiro_morto", cavaleiro);
  add("lich", lich);
  add("abominacao", abominacao);
  add("arauto", arauto);
  add("devorador", devorador);
  // Bosses: the goblin king of the crypt and the moss golem (the herald wears it too).
  add("rei_goblin", rei_goblin);
  add("golem", [](Canvas& cv) {
    golem(cv, rgb(0.46f, 0.48f, 0.5f), rgb(0.3f, 0.5f, 0.22f), rgb(0.3f, 1.0f, 0.6f), true);
  });
  return m;
}

}  // namespace voxgen
