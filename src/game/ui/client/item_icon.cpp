/*
 * Draws an item as a flat glyph in a square, from a chain of choices on its kind and, for weapons
 * and off-hand pieces, on the start of its name. ItemIcon::draw fits the square into the widget
 * and paints back to front: rarity backdrop, glyph, upgrade label, rune dot. An empty slot goes
 * through the same glyph function in ghost mode with one faint colour. Positions are fractions of
 * the side with y growing downward, and later shapes cover earlier ones.
 */
#include "game/ui/client/item_icon.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/constants.hpp>

#include "game/data/forge.h"
#include "game/data/game_data.h"
#include "game/ui/client/glyph_pen.h"

namespace vo::gameui {

namespace {

constexpr float PI = glm::pi<float>();
constexpr glm::vec4 D{0.06f, 0.05f, 0.08f, 1.0f};
constexpr glm::vec4 METAL{0.78f, 0.8f, 0.86f, 1.0f};
constexpr glm::vec4 WOOD{0.58f, 0.38f, 0.2f, 1.0f};
constexpr glm::vec4 LEATHER{0.5f, 0.32f, 0.18f, 1.0f};
constexpr glm::vec4 GOLDC{0.95f, 0.76f, 0.32f, 1.0f};

// substr stops at the end of the name, so a name shorter than the prefix compares unequal and
// needs no length check.
bool begins(std::string_view name, std::string_view p) { return name.substr(0, p.size()) == p; }

// The name in lower case (ASCII letters; accented letters are kept as they are).
std::string lower(std::string_view s) {
  std::string out(s);
  // In UTF-8 the bytes of an accented letter lie outside 'A' to 'Z', so working byte by byte can't
  // break one.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

}  // namespace

glm::vec4 rune_color(std::string_view k) {
  if (k == "dmg_pct") return {1.0f, 0.4f, 0.25f, 1.0f};
  if (k == "lifesteal") return {0.9f, 0.2f, 0.3f, 1.0f};
  if (k == "speed_pct") return {0.45f, 0.95f, 0.75f, 1.0f};
  if (k == "crit") return {1.0f, 0.85f, 0.3f, 1.0f};
  // An unknown or empty key gets this violet, so a rune is still drawn in a visible colour.
  return {0.7f, 0.5f, 1.0f, 1.0f};
}

void draw_item_glyph(ui::Painter& p, glm::vec2 o, float s, std::string_view kind, std::string_view raw_name,
                     glm::vec4 rc, bool ghost, int64_t rarity, std::string_view rune_k) {
  // The values follow the order of GlyphPen's fields: ink, outline, dot_pad, ghost. An outline of
  // 0.045 is 2.88 pixels at a side of 64; below about 44 the pen's minimum of 2 pixels takes over.
  const GlyphPen g{p, o, s, D, 0.045f, 0.022f, ghost};
  // In ghost mode every colour is the ghost colour.
  auto c = [&](glm::vec4 col) { return ghost ? rc : col; };
  const glm::vec4 m = c(METAL), w = c(WOOD), l = c(LEATHER), gold = c(GOLDC), acc = rc;
  const glm::vec4 shine = ui::lightened(rc, 0.3f);
  const std::string name = lower(raw_name);
  // The pen's own arc has no dark under-stroke, so this lays a wider dark arc below the coloured
  // one. For the bow, 0.1 under 0.06 leaves a rim of 0.02 on each side.
  auto ring_arc = [&](glm::vec2 ctr, float r, float a0, float a1, int seg, glm::vec4 col, float wd, float under) {
    if (!ghost && under > 0.0f) g.arc(ctr, r, a0, a1, D, under, seg);
    g.arc(ctr, r, a0, a1, col, wd, seg);
  };
  // The name's prefix picks the weapon, and a name that matches none gets the block head on a haft
  // in the last branch.
  if (kind == "arma") {
    if (begins(name, "cajado")) {
      g.line({0.3f, 0.86f}, {0.66f, 0.24f}, w, 0.07f);
      g.dot({0.7f, 0.2f}, 0.11f, acc);
      g.dot({0.68f, 0.18f}, 0.04f, c({1, 1, 1, 0.8f}));
    } else if (begins(name, "arco")) {
      // Angles around pi make the arc bulge to the left, as far as x = 0.62 - 0.36 = 0.26. The
      // grip dot at 0.29 sits on that bulge.
      ring_arc({0.62f, 0.5f}, 0.36f, 0.58f * PI, 1.42f * PI, 20, w, 0.06f, 0.1f);
      g.line({0.5f, 0.16f}, {0.5f, 0.84f}, c({0.95f, 0.95f, 0.9f, 1}), 0.018f);
      g.dot({0.29f, 0.5f}, 0.05f, acc);
    } else if (begins(name, "machado")) {
      g.line({0.3f, 0.86f}, {0.62f, 0.24f}, w, 0.065f);
      g.poly({{0.5f, 0.18f}, {0.84f, 0.26f}, {0.8f, 0.54f}, {0.58f, 0.42f}}, m);
      g.line({0.8f, 0.28f}, {0.78f, 0.5f}, acc, 0.03f);
    } else if (begins(name, "adaga")) {
      g.poly({{0.7f, 0.18f}, {0.58f, 0.58f}, {0.48f, 0.5f}}, m);
      g.line({0.42f, 0.48f}, {0.62f, 0.62f}, acc, 0.05f);
      g.line({0.5f, 0.58f}, {0.34f, 0.82f}, l, 0.055f);
    } else if (begins(name, "maça") || begins(name, "maca")) {
      // lower() doesn't strip accents, so both spellings are tested. The comparison is byte for
      // byte, which requires the names to use the same encoding as this source.
      g.line({0.3f, 0.84f}, {0.58f, 0.44f}, w, 0.065f);
      g.dot({0.64f, 0.36f}, 0.15f, m);
      // Six knobs stand 60 degrees apart. At 0.19 from the centre with radius 0.04 they reach from
      // 0.15 to 0.23, just outside the ball's radius of 0.15.
      for (int k = 0; k < 6; ++k) {
        const float a = float(k) * 2.0f * PI / 6.0f;
        g.dot(glm::vec2(0.64f, 0.36f) + 0.19f * glm::vec2(std::cos(a), std::sin(a)), 0.04f, m);
      }
      g.dot({0.64f, 0.36f}, 0.05f, acc);
    } else {
      g.line({0.3f, 0.84f}, {0.6f, 0.4f}, w, 0.07f);
      g.poly({{0.46f, 0.2f}, {0.8f, 0.48f}, {0.66f, 0.62f}, {0.32f, 0.34f}}, m);
      g.line({0.42f, 0.3f}, {0.7f, 0.54f}, acc, 0.03f);
    }
  } else if (kind == "secundaria") {
    if (begins(name, "escudo")) {
      g.poly({{0.26f, 0.2f}, {0.74f, 0.2f}, {0.74f, 0.52f}, {0.5f, 0.84f}, {0.26f, 0.52f}}, w);
      // The smaller panel goes on top of the wooden one and leaves 0.07 of it showing as a rim at
      // the sides.
      g.poly({{0.33f, 0.27f}, {0.67f, 0.27f}, {0.67f, 0.5f}, {0.5f, 0.74f}, {0.33f, 0.5f}}, c(ui::darkened(acc, 0.25f)));
      g.dot({0.5f, 0.46f}, 0.07f, m);
    } else if (begins(name, "tomo")) {
      g.poly({{0.26f, 0.2f}, {0.72f, 0.2f}, {0.72f, 0.8f}, {0.26f, 0.8f}}, c(ui::darkened(acc, 0.3f)));
      g.poly({{0.7f, 0.22f}, {0.78f, 0.26f}, {0.78f, 0.82f}, {0.7f, 0.8f}}, c({0.95f, 0.92f, 0.8f, 1}));
      g.dot({0.49f, 0.5f}, 0.09f, gold);
    } else if (begins(name, "aljava")) {
      g.poly({{0.36f, 0.3f}, {0.62f, 0.3f}, {0.58f, 0.86f}, {0.4f, 0.86f}}, l);
      // The shafts spread by 0.07 at the bottom and 0.09 at the top, so they fan out. Each head is
      // centred on its shaft's top: 0.38, 0.47 and 0.56.
      for (int i = 0; i < 3; ++i) {
        const float f = float(i);
        g.line({0.42f + 0.07f * f, 0.32f}, {0.38f + 0.09f * f, 0.12f}, w, 0.03f);
        g.tri({0.34f + 0.09f * f, 0.14f}, {0.42f + 0.09f * f, 0.14f}, {0.38f + 0.09f * f, 0.06f}, acc);
      }
    } else {
      g.poly({{0.62f, 0.18f}, {0.52f, 0.6f}, {0.42f, 0.52f}}, m);
      g.line({0.44f, 0.56f}, {0.3f, 0.82f}, l, 0.05f);
      g.line({0.38f, 0.5f}, {0.56f, 0.62f}, acc, 0.04f);
    }
  } else if (kind == "elmo") {
    g.poly({{0.24f, 0.62f}, {0.24f, 0.4f}, {0.34f, 0.24f}, {0.5f, 0.18f}, {0.66f, 0.24f}, {0.76f, 0.4f}, {0.76f, 0.62f},
            {0.64f, 0.62f}, {0.64f, 0.5f}, {0.36f, 0.5f}, {0.36f, 0.62f}},
           m);
    g.line({0.5f, 0.18f}, {0.5f, 0.48f}, acc, 0.04f);
    g.line({0.3f, 0.68f}, {0.7f, 0.68f}, ui::darkened(acc, 0.2f), 0.05f);
  } else if (kind == "ombreiras") {
    // x0 is the left edge of a piece 0.24 wide. The pair covers 0.22 to 0.46 and 0.54 to 0.78,
    // evenly placed about the middle.
    for (float x0 : {0.22f, 0.54f}) {
      g.poly({{x0, 0.58f}, {x0, 0.42f}, {x0 + 0.06f, 0.32f}, {x0 + 0.18f, 0.3f}, {x0 + 0.24f, 0.36f}, {x0 + 0.24f, 0.58f}},
             m);
      g.line({x0 + 0.02f, 0.48f}, {x0 + 0.22f, 0.48f}, acc, 0.035f);
    }
  } else if (kind == "peitoral") {
    g.poly({{0.22f, 0.26f}, {0.36f, 0.2f}, {0.5f, 0.28f}, {0.64f, 0.2f}, {0.78f, 0.26f}, {0.74f, 0.5f}, {0.7f, 0.84f},
            {0.3f, 0.84f}, {0.26f, 0.5f}},
           m);
    g.line({0.5f, 0.3f}, {0.5f, 0.8f}, acc, 0.04f);
    g.line({0.32f, 0.56f}, {0.68f, 0.56f}, ui::darkened(acc, 0.25f), 0.035f);
  } else if (kind == "luvas") {
    g.poly({{0.32f, 0.86f}, {0.32f, 0.52f}, {0.36f, 0.3f}, {0.44f, 0.3f}, {0.46f, 0.46f}, {0.52f, 0.24f}, {0.6f, 0.26f},
            {0.6f, 0.46f}, {0.68f, 0.36f}, {0.74f, 0.42f}, {0.68f, 0.62f}, {0.66f, 0.86f}},
           l);
    g.line({0.32f, 0.72f}, {0.66f, 0.72f}, acc, 0.05f);
  } else if (kind == "botas") {
    g.poly({{0.34f, 0.16f}, {0.56f, 0.16f}, {0.56f, 0.62f}, {0.8f, 0.7f}, {0.8f, 0.84f}, {0.3f, 0.84f}, {0.3f, 0.6f}}, l);
    g.line({0.33f, 0.3f}, {0.55f, 0.3f}, acc, 0.045f);
    g.line({0.3f, 0.8f}, {0.8f, 0.8f}, ui::darkened(ghost ? rc : METAL, 0.3f), 0.04f);
  } else if (kind == "anel" || kind == "anel1" || kind == "anel2") {
    ring_arc({0.5f, 0.6f}, 0.22f, 0.0f, 2.0f * PI, 28, gold, 0.075f, 0.12f);
    // The ring's top is at y = 0.38 and the gem reaches down to 0.44, so painting the gem second
    // seats it on the band.
    g.poly({{0.5f, 0.2f}, {0.62f, 0.32f}, {0.5f, 0.44f}, {0.38f, 0.32f}}, acc);
    // The glint is white whatever the accent, so it is left out of an empty slot's outline. It
    // goes straight to the painter to avoid a dark edge, and g.at does the scaling.
    if (!ghost) p.triangle(g.at({0.5f, 0.22f}), g.at({0.56f, 0.3f}), g.at({0.5f, 0.32f}), {1, 1, 1, 0.7f});
  } else if (kind == "amuleto") {
    // With y pointing down, 27 to 153 degrees is the lower part of the circle, so the chain hangs.
    // The pendant comes next and covers its lowest point.
    g.arc({0.5f, 0.32f}, 0.24f, 0.15f * PI, 0.85f * PI, gold, 0.035f, 16);
    g.poly({{0.5f, 0.48f}, {0.66f, 0.62f}, {0.5f, 0.86f}, {0.34f, 0.62f}}, gold);
    g.poly({{0.5f, 0.55f}, {0.6f, 0.64f}, {0.5f, 0.78f}, {0.4f, 0.64f}}, acc);
  } else if (kind == "capa") {
    g.poly({{0.34f, 0.18f}, {0.66f, 0.18f}, {0.8f, 0.84f}, {0.62f, 0.78f}, {0.5f, 0.86f}, {0.38f, 0.78f}, {0.2f, 0.84f}},
           c(ui::darkened(acc, 0.25f)));
    g.line({0.34f, 0.2f}, {0.66f, 0.2f}, gold, 0.05f);
  } else if (kind == data::kRuneKind) {
    // The marks take their colour from the rune's bonus, not from the rarity accent.
    const glm::vec4 rcol = c(rune_color(rune_k));
    g.poly({{0.5f, 0.14f}, {0.78f, 0.36f}, {0.7f, 0.8f}, {0.3f, 0.8f}, {0.22f, 0.36f}}, c({0.42f, 0.42f, 0.5f, 1}));
    if (!ghost) p.circle(g.at({0.5f, 0.5f}), 0.2f * s, ui::with_alpha(rcol, 0.35f), 20);
    g.line({0.5f, 0.3f}, {0.5f, 0.66f}, rcol, 0.05f);
    g.line({0.38f, 0.42f}, {0.62f, 0.56f}, rcol, 0.04f);
  } else {
    // An unknown kind still shows as a dot in the accent colour.
    g.dot({0.5f, 0.5f}, 0.2f, acc);
  }
  // The sparkles begin at rarity 3, the same step at which ItemIcon::draw starts its pulsing disc;
  // the two thresholds should move together.
  if (!ghost && rarity >= 3)
    for (glm::vec2 at : {glm::vec2(0.18f, 0.22f), glm::vec2(0.82f, 0.78f), glm::vec2(0.84f, 0.3f)})
      p.polygon({g.at(at + glm::vec2(0, -0.05f)), g.at(at + glm::vec2(0.025f, 0)), g.at(at + glm::vec2(0, 0.05f)),
                 g.at(at + glm::vec2(-0.025f, 0))},
                shine);
}

ItemIcon::ItemIcon() : ui::Widget("ItemIcon") { mouse_filter = ui::MouseFilter::Ignore; }

void ItemIcon::draw(ui::Painter& p) {
  // The shorter side gives the square and the rest is split evenly: a widget of 60 by 40 has s =
  // 40 and o = (10, 0).
  const float s = std::min(size.x, size.y);
  const glm::vec2 o = (size - glm::vec2(s)) * 0.5f;
  if (!item) {
    if (!empty_kind.empty()) draw_item_glyph(p, o, s, empty_kind, "", {1, 1, 1, 0.13f}, true);
    return;
  }
  const data::ItemRecord& it = *item;
  // The clamped value picks the backdrop, while the colour lookup and the glyph receive the item's
  // own rarity.
  const int r = data::clamp_rarity(it.rarity);
  const glm::vec4 rc(data::rarity_color(it.rarity), 1.0f);
  const glm::vec2 ctr = o + glm::vec2(s * 0.5f);
  if (r >= 3) {
    // The pulse swings between 0 and 1, once in about 2.1 units of t_. It moves the disc's radius
    // from 0.36 to 0.41 of the side and its alpha from 0.18 to 0.32.
    const float t = float(t_), pulse = 0.5f + 0.5f * std::sin(3.0f * t);
    if (r >= 4)
      for (int k = 0; k < 8; ++k) {
        // The rays are 45 degrees apart and about 10 degrees wide. Their length of 0.62 exceeds
        // half the side, so they can reach past the square.
        const float a = 0.8f * t + float(k) * 2.0f * PI / 8.0f;
        p.triangle(ctr, ctr + 0.62f * s * glm::vec2(std::cos(a), std::sin(a)),
                   ctr + 0.62f * s * glm::vec2(std::cos(a + 0.18f), std::sin(a + 0.18f)),
                   ui::with_alpha(rc, 0.16f + 0.1f * pulse));
      }
    p.circle(ctr, s * (0.36f + 0.05f * pulse), ui::with_alpha(rc, 0.18f + 0.14f * pulse), 24);
  } else if (r >= 1) {
    // This still disc grows denser with rarity: alpha 0.22 at 1 and 0.28 at 2. Rarity 0 has no
    // backdrop.
    p.circle(ctr, 0.42f * s, ui::with_alpha(rc, 0.16f + 0.06f * float(r)), 24);
  }
  draw_item_glyph(p, o, s, it.kind, it.name, rc, false, it.rarity, it.rune_k);
  const int64_t plus = data::plus(it);
  if (show_plus && plus > 0) {
    const std::string text = "+" + std::to_string(plus);
    // The size is cut to whole pixels: a side of 48 gives 12, and the line's top lands at 14.4 -
    // 9.6 = 4.8.
    const int size_px = int(0.26f * s);
    // The baseline starts at (0.06, 0.3) of the square; text_line places the line's top.
    const glm::vec2 at = o + glm::vec2(0.06f, 0.3f) * s - glm::vec2(0.0f, float(size_px) * 0.8f);
    p.text_line(text, at, ui::TextStyle{size_px, {1.0f, 0.9f, 0.5f, 1.0f}, D, 4});
  }
  // This reads the rune socketed in the item, whereas the glyph call above passes the item's own
  // rune_k.
  if (it.rune) p.circle(o + glm::vec2(0.84f, 0.16f) * s, 0.07f * s, rune_color(it.rune->rune_k), 16);
}

}  // namespace vo::gameui
