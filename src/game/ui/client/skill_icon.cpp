/*
 * Draws a skill's icon from a table entry that gives a glyph name and a colour. draw_skill_icon
 * looks the entry up, paints the optional frame, then passes the name to glyph, which picks the
 * shapes; an id without an entry becomes a star in the caller's accent. Positions are fractions of
 * the side with y growing downward, and within a glyph later shapes cover earlier ones.
 */
#include "game/ui/client/skill_icon.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "game/data/skill_icons.h"
#include "game/ui/client/glyph_pen.h"

namespace vo::gameui {

namespace {

constexpr glm::vec4 W{0.98f, 0.96f, 0.9f, 1.0f};
constexpr glm::vec4 D{0.08f, 0.06f, 0.1f, 1.0f};
constexpr float PI = glm::pi<float>();

// Shapes in fractions of the icon's side, with their dark under-strokes, and the star.
struct Pen : GlyphPen {
  // Works like the pen's poly, with computed corners. The dark outline doesn't depend on `ghost`,
  // which draw_skill_icon leaves off.
  void star(glm::vec2 c, float r, glm::vec4 col) const {
    std::vector<glm::vec2> q;
    for (int i = 0; i < 10; ++i) {
      // Corners are 36 degrees apart from -90, so the first tip points up; odd ones are pulled in
      // to 0.45 of the radius.
      const float a = -PI / 2 + float(i) * PI / 5, d = i % 2 ? 0.45f * r : r;
      q.push_back(at(c + d * glm::vec2(std::cos(a), std::sin(a))));
    }
    const float w = std::max(2.0f, 0.05f * s);
    for (size_t i = 0; i < q.size(); ++i) p.line(q[i], q[(i + 1) % q.size()], D, w);
    // The fill comes last and hides the inner half of the outline, leaving the dark rim outside
    // the star.
    p.polygon(q, col);
  }
};

// As y points down, growing angles turn clockwise on screen: a quarter of pi points to the lower
// right.
glm::vec2 polar(float a) { return {std::cos(a), std::sin(a)}; }

// Names that share a base shape share a branch, which paints the base and then adds what sets each
// one apart. A new name needs its own branch here, or it ends as the star.
void glyph(const Pen& g, std::string_view name, glm::vec4 col) {
  const glm::vec4 lc = ui::lightened(col, 0.45f);
  const glm::vec4 metal{0.82f, 0.85f, 0.9f, 1.0f}, wood{0.6f, 0.4f, 0.22f, 1.0f};
  const glm::vec2 mid{0.5f, 0.5f};
  if (name == "hammer" || name == "holy_hammer") {
    g.line({0.3f, 0.78f}, {0.62f, 0.42f}, wood, 0.07f);
    g.poly({{0.48f, 0.22f}, {0.78f, 0.5f}, {0.66f, 0.62f}, {0.36f, 0.34f}}, name == "hammer" ? metal : lc);
    if (name == "holy_hammer") g.dot({0.72f, 0.28f}, 0.07f, {1, 1, 0.8f, 1});
  } else if (name == "mace") {
    g.line({0.3f, 0.78f}, {0.58f, 0.46f}, wood, 0.07f);
    g.dot({0.64f, 0.38f}, 0.15f, metal);
    for (int k = 0; k < 6; ++k) g.dot(glm::vec2(0.64f, 0.38f) + 0.2f * polar(float(k) * 2 * PI / 6), 0.04f, metal);
  } else if (name == "shield_dash" || name == "shield_star" || name == "shield_cross") {
    g.poly({{0.3f, 0.24f}, {0.7f, 0.24f}, {0.7f, 0.52f}, {0.5f, 0.8f}, {0.3f, 0.52f}}, ui::lightened(col, 0.15f));
    // The darker inner panel leaves a rim of 0.06 at the sides. The emblem for the cross or star
    // is painted on it afterwards.
    g.poly({{0.36f, 0.3f}, {0.64f, 0.3f}, {0.64f, 0.5f}, {0.5f, 0.71f}, {0.36f, 0.5f}}, ui::darkened(col, 0.3f));
    if (name == "shield_cross") {
      g.line({0.5f, 0.34f}, {0.5f, 0.64f}, W, 0.06f);
      g.line({0.4f, 0.44f}, {0.6f, 0.44f}, W, 0.06f);
    } else if (name == "shield_star") {
      g.star({0.5f, 0.47f}, 0.13f, W);
    } else {
      // The speed strokes end at x = 0.22, short of the shield's edge at 0.3, so they don't touch
      // it.
      for (float y : {0.34f, 0.47f, 0.6f}) g.line({0.08f, y}, {0.22f, y}, lc, 0.04f);
    }
  } else if (name == "taunt") {
    g.poly({{0.5f, 0.18f}, {0.6f, 0.42f}, {0.86f, 0.44f}, {0.66f, 0.6f}, {0.72f, 0.84f}, {0.5f, 0.7f}, {0.28f, 0.84f},
            {0.34f, 0.6f}, {0.14f, 0.44f}, {0.4f, 0.42f}},
           col);
    // The tapering bar and the dot below it form an exclamation mark on the burst.
    g.poly({{0.45f, 0.4f}, {0.55f, 0.4f}, {0.53f, 0.58f}, {0.47f, 0.58f}}, W);
    g.dot({0.5f, 0.66f}, 0.035f, W);
  } else if (name == "quake") {
    g.poly({{0.12f, 0.62f}, {0.88f, 0.62f}, {0.88f, 0.76f}, {0.12f, 0.76f}}, wood);
    // The two strokes share the point (0.42, 0.7), so they read as one crack from the slab's top
    // at 0.62 to its bottom at 0.76.
    g.line({0.5f, 0.62f}, {0.42f, 0.7f}, D, 0.03f);
    g.line({0.42f, 0.7f}, {0.55f, 0.76f}, D, 0.03f);
    const float xs[] = {0.25f, 0.5f, 0.75f}, tops[] = {0.3f, 0.38f, 0.3f};
    for (int i = 0; i < 3; ++i) g.tri({xs[i] - 0.06f, 0.58f}, {xs[i], tops[i]}, {xs[i] + 0.06f, 0.58f}, lc);
  } else if (name == "bolt_orb") {
    g.dot(mid, 0.2f, col);
    g.dot(mid, 0.11f, W);
    // The four sparks are a quarter turn apart. The added 0.6 radians, about 34 degrees, keeps
    // them off the horizontal and vertical axes.
    for (int k = 0; k < 4; ++k) g.dot(mid + 0.33f * polar(float(k) * 2 * PI / 4 + 0.6f), 0.04f, lc);
  } else if (name == "fire") {
    g.poly({{0.5f, 0.14f}, {0.68f, 0.4f}, {0.72f, 0.6f}, {0.6f, 0.8f}, {0.4f, 0.8f}, {0.28f, 0.6f}, {0.34f, 0.42f},
            {0.44f, 0.5f}},
           col);
    // The inner flame has a fixed yellow, so it stays the same whatever the skill's colour.
    g.poly({{0.5f, 0.42f}, {0.6f, 0.6f}, {0.56f, 0.76f}, {0.44f, 0.76f}, {0.4f, 0.62f}}, {1, 0.85f, 0.35f, 1});
  } else if (name == "meteor") {
    for (int i = 0; i < 3; ++i)
      g.line({0.2f + 0.08f * float(i), 0.16f + 0.04f * float(i)}, {0.48f + 0.05f * float(i), 0.46f},
             {1, 0.7f, 0.3f, 0.9f}, 0.04f);
    // The rock is painted after the three trails so that it overlaps their lower ends.
    g.dot({0.6f, 0.6f}, 0.17f, {0.45f, 0.25f, 0.2f, 1});
    g.dot({0.57f, 0.57f}, 0.09f, {1.0f, 0.65f, 0.2f, 1});
  } else if (name == "snow") {
    // Each line runs 0.32 to both sides of the centre, so three lines at 0, 60 and 120 degrees
    // make six arms.
    for (float a : {0.0f, PI / 3, 2 * PI / 3}) g.line(mid - 0.32f * polar(a), mid + 0.32f * polar(a), W, 0.06f);
    g.dot(mid, 0.08f, col);
  } else if (name == "lightning") {
    g.poly({{0.56f, 0.12f}, {0.3f, 0.52f}, {0.48f, 0.52f}, {0.4f, 0.88f}, {0.72f, 0.42f}, {0.54f, 0.42f}, {0.64f, 0.12f}},
           {1, 0.95f, 0.6f, 1});
  } else if (name == "arrow" || name == "arrow_pierce") {
    g.line({0.2f, 0.8f}, {0.72f, 0.28f}, wood, 0.05f);
    g.tri({0.62f, 0.24f}, {0.82f, 0.18f}, {0.76f, 0.38f}, metal);
    g.tri({0.22f, 0.66f}, {0.16f, 0.84f}, {0.34f, 0.78f}, col);
    if (name == "arrow_pierce") {
      // This disc covers the middle of the shaft before the ring is drawn around it. It goes
      // straight to the painter, so the centre and the radius have to be scaled to pixels here.
      g.p.circle(g.at(mid), 0.115f * g.s, D, 16);
      g.arc({0.48f, 0.52f}, 0.14f, 0.0f, 2 * PI, lc, 0.04f, 20);
    }
  } else if (name == "arrow_rain") {
    for (int i = 0; i < 4; ++i) {
      // Every second arrow hangs 0.1 lower, which breaks up the row; the same `d` must shift both
      // shaft and head.
      const float x = 0.22f + 0.18f * float(i), d = i % 2 ? 0.1f : 0.0f;
      g.line({x, 0.16f + d}, {x, 0.66f + d}, wood, 0.035f);
      g.tri({x - 0.05f, 0.62f + d}, {x + 0.05f, 0.62f + d}, {x, 0.76f + d}, metal);
    }
  } else if (name == "trap") {
    g.poly({{0.14f, 0.7f}, {0.86f, 0.7f}, {0.86f, 0.8f}, {0.14f, 0.8f}}, ui::darkened(metal, 0.3f));
    for (int i = 0; i < 5; ++i) {
      // The teeth stand 0.15 apart and are 0.12 wide, leaving 0.03 between neighbours.
      const float x = 0.2f + 0.15f * float(i);
      g.tri({x - 0.06f, 0.7f}, {x, 0.42f}, {x + 0.06f, 0.7f}, metal);
    }
  } else if (name == "leap" || name == "dodge") {
    // The pen's arc adds no under-stroke, so the same arc is drawn twice, dark first. Widths of
    // 0.1 and 0.06 leave a rim of 0.02 on each side. The angles from 189 to 351 degrees give the
    // upper arch.
    g.arc({0.5f, 0.72f}, 0.34f, 1.05f * PI, 1.95f * PI, D, 0.1f, 24);
    g.arc({0.5f, 0.72f}, 0.34f, 1.05f * PI, 1.95f * PI, lc, 0.06f, 24);
    g.tri({0.74f, 0.5f}, {0.9f, 0.66f}, {0.7f, 0.7f}, lc);
    if (name == "dodge")
      for (float y : {0.4f, 0.5f, 0.6f}) g.line({0.14f, y}, {0.3f, y}, W, 0.03f);
  } else if (name == "axe") {
    g.line({0.28f, 0.82f}, {0.6f, 0.3f}, wood, 0.06f);
    g.poly({{0.5f, 0.22f}, {0.82f, 0.3f}, {0.78f, 0.56f}, {0.58f, 0.44f}}, metal);
  } else if (name == "slam") {
    g.line({0.5f, 0.14f}, {0.5f, 0.56f}, metal, 0.07f);
    g.poly({{0.12f, 0.72f}, {0.88f, 0.72f}, {0.88f, 0.82f}, {0.12f, 0.82f}}, wood);
    g.line({0.38f, 0.66f}, {0.14f, 0.5f}, lc, 0.04f);
    g.line({0.62f, 0.66f}, {0.86f, 0.5f}, lc, 0.04f);
  } else if (name == "whirl") {
    // The radii are 0.12, 0.23 and 0.34. Each arc covers 252 degrees and starts 1.2 radians after
    // the last, so the gaps don't line up.
    for (int i = 0; i < 3; ++i)
      g.arc(mid, 0.12f + 0.11f * float(i), 1.2f * float(i), 1.2f * float(i) + 1.4f * PI, i == 1 ? col : lc, 0.05f, 18);
    g.tri({0.74f, 0.22f}, {0.86f, 0.3f}, {0.7f, 0.36f}, metal);
  } else if (name == "horn") {
    g.poly({{0.2f, 0.62f}, {0.62f, 0.36f}, {0.82f, 0.24f}, {0.8f, 0.48f}, {0.62f, 0.56f}, {0.26f, 0.72f}},
           {0.9f, 0.82f, 0.6f, 1});
    // The arcs span about 46 degrees either side of the horizontal, opening outward from the
    // horn's mouth.
    for (float r : {0.08f, 0.15f, 0.22f}) g.arc({0.84f, 0.36f}, r, -0.8f, 0.8f, lc, 0.03f, 8);
  } else if (name == "skull") {
    g.dot({0.5f, 0.44f}, 0.24f, W);
    g.poly({{0.38f, 0.6f}, {0.62f, 0.6f}, {0.6f, 0.76f}, {0.4f, 0.76f}}, W);
    g.dot({0.41f, 0.46f}, 0.065f, D);
    g.dot({0.59f, 0.46f}, 0.065f, D);
    // The stroke in the skill's colour comes last, so it crosses the finished skull.
    g.line({0.12f, 0.18f}, {0.88f, 0.86f}, col, 0.04f);
  } else if (name == "dagger" || name == "dagger_fan") {
    const int n = name == "dagger" ? 1 : 3;
    for (int i = 0; i < n; ++i) {
      // The angles are centred on 0: one dagger stands upright, and three lean by -0.45, 0 and
      // 0.45 radians.
      const float a = (float(i) - float(n - 1) / 2.0f) * 0.45f;
      // `u` runs along the blade and `v` across it. At angle 0, `u` points up, so the tip is at
      // (0.5, 0.14), the base at (0.5, 0.62) and the grip ends at y = 0.78.
      const glm::vec2 u{std::sin(a), -std::cos(a)}, v{std::cos(a), std::sin(a)};
      const glm::vec2 tip = mid + 0.36f * u, base = mid - 0.12f * u;
      g.tri(tip, base + 0.06f * v, base - 0.06f * v, metal);
      g.line(base, mid - 0.28f * u, ui::darkened(col, 0.2f), 0.05f);
    }
  } else if (name == "shadow_step") {
    const float alphas[] = {0.4f, 0.7f, 1.0f};
    const glm::vec2 at[] = {{0.3f, 0.62f}, {0.5f, 0.5f}, {0.7f, 0.38f}};
    // The pen's dark disc under each dot stays solid, so a lower alpha shows as a darker dot and
    // the trail brightens toward the upper right.
    for (int i = 0; i < 3; ++i) g.dot(at[i], 0.08f, ui::with_alpha(col, alphas[i]));
    g.tri({0.62f, 0.2f}, {0.82f, 0.3f}, {0.74f, 0.5f}, lc);
  } else if (name == "eye") {
    g.poly({{0.14f, 0.5f}, {0.5f, 0.28f}, {0.86f, 0.5f}, {0.5f, 0.72f}}, W);
    g.dot(mid, 0.13f, col);
    g.dot(mid, 0.05f, D);
  } else if (name == "slashes") {
    for (int i = 0; i < 3; ++i) g.line({0.2f + 0.16f * float(i), 0.2f}, {0.4f + 0.16f * float(i), 0.8f}, W, 0.045f);
  } else if (name == "sun") {
    g.dot(mid, 0.16f, {1, 0.95f, 0.65f, 1});
    for (int k = 0; k < 8; ++k) {
      const glm::vec2 d = polar(float(k) * 2 * PI / 8);
      // The rays start at 0.24, leaving a gap around the sun's disc of radius 0.16.
      g.line(mid + 0.24f * d, mid + 0.36f * d, lc, 0.05f);
    }
  } else if (name == "sanctuary") {
    // From pi to two pi is the upper half circle, a dome whose flat side at y = 0.62 meets the top
    // of the slab below.
    g.arc({0.5f, 0.62f}, 0.3f, PI, 2 * PI, D, 0.09f, 24);
    g.arc({0.5f, 0.62f}, 0.3f, PI, 2 * PI, lc, 0.05f, 24);
    g.line({0.5f, 0.2f}, {0.5f, 0.56f}, W, 0.06f);
    g.line({0.38f, 0.32f}, {0.62f, 0.32f}, W, 0.06f);
    g.poly({{0.14f, 0.62f}, {0.86f, 0.62f}, {0.86f, 0.72f}, {0.14f, 0.72f}}, col);
  } else if (name == "potion") {
    g.poly({{0.42f, 0.16f}, {0.58f, 0.16f}, {0.58f, 0.34f}, {0.74f, 0.5f}, {0.74f, 0.78f}, {0.26f, 0.78f}, {0.26f, 0.5f},
            {0.42f, 0.34f}},
           {0.85f, 0.9f, 0.95f, 0.9f});
    // The liquid stops 0.04 short of the flask's sides, so the glass shows around it.
    g.poly({{0.3f, 0.56f}, {0.7f, 0.56f}, {0.7f, 0.74f}, {0.3f, 0.74f}}, col);
    g.dot({0.4f, 0.62f}, 0.035f, W);
  } else if (name == "bow") {
    g.arc({0.62f, 0.5f}, 0.34f, 0.6f * PI, 1.4f * PI, D, 0.09f, 20);
    g.arc({0.62f, 0.5f}, 0.34f, 0.6f * PI, 1.4f * PI, wood, 0.055f, 20);
    // The bow's arc ends near x = 0.515 at y = 0.18 and 0.82, so a string at 0.51 between those
    // heights joins its tips.
    g.line({0.51f, 0.18f}, {0.51f, 0.82f}, W, 0.02f);
  } else {
    // "star" itself has no branch above and arrives here, as does an unknown name.
    g.star(mid, 0.3f, lc);
  }
}

}  // namespace

std::string_view icon_glyph(std::string_view id) {
  const data::SkillIconDef* d = data::find_skill_icon(id);
  // draw_skill_icon repeats this fallback, so a change to one must be made in the other.
  return d ? d->glyph : std::string_view("star");
}

void draw_skill_icon(ui::Painter& p, glm::vec2 o, float s, std::string_view id, bool framed, glm::vec4 accent) {
  const data::SkillIconDef* d = data::find_skill_icon(id);
  // The accent counts only when the id has no entry; otherwise the entry's colour wins.
  const glm::vec4 col = d ? glm::vec4(d->color, 1.0f) : accent;
  // The inner braces fill the GlyphPen base; its ink, widths and ghost flag keep their defaults.
  const Pen g{{p, o, s}};
  if (framed) {
    p.rect(o, glm::vec2(s), {0.05f, 0.04f, 0.08f, 1.0f});
    // The frame leaves 0.06 of the side on each edge: for a side of 50, a border of 3 pixels
    // around an inner square of 44.
    const glm::vec2 r0 = o + glm::vec2(0.06f * s), rs = glm::vec2(0.88f * s);
    p.gradient(r0, rs, ui::darkened(col, 0.35f), ui::darkened(col, 0.82f));
    p.circle(g.at({0.5f, 0.45f}), 0.32f * s, ui::with_alpha(col, 0.22f), 24);
    p.rect(r0 + glm::vec2(0.0f, 0.78f * rs.y), {rs.x, 0.22f * rs.y}, {0, 0, 0, 0.28f});
    p.rect_outline(r0, rs, ui::with_alpha(col, 0.9f), std::max(1.0f, 0.03f * s));
    p.line(r0 + glm::vec2(2, 2), r0 + glm::vec2(rs.x - 2, 2), ui::lightened(col, 0.5f), std::max(1.0f, 0.02f * s));
    const glm::vec4 gold{0.95f, 0.76f, 0.32f, 1.0f};
    const float l = 0.22f * s;
    // The gold corners are painted after the outline so that they cover its corners.
    p.triangle(o, o + glm::vec2(l, 0), o + glm::vec2(0, l), gold);
    p.triangle(o + glm::vec2(s, 0), o + glm::vec2(s, l), o + glm::vec2(s - l, 0), gold);
    p.triangle(o + glm::vec2(0, s), o + glm::vec2(0, s - l), o + glm::vec2(l, s), gold);
    p.triangle(o + glm::vec2(s), o + glm::vec2(s - l, s), o + glm::vec2(s, s - l), gold);
  }
  // The glyph comes last, on top of the frame, and is drawn the same with or without one.
  glyph(g, d ? d->glyph : std::string_view("star"), col);
}

SkillIcon::SkillIcon(std::string i, bool f) : ui::Widget("SkillIcon"), id(std::move(i)), framed(f) {}

void SkillIcon::draw(ui::Painter& p) {
  // The icon stays square and centred: a widget of 90 by 60 gets a side of 60, starting at x = 15.
  const float s = std::min(size.x, size.y);
  draw_skill_icon(p, (size - glm::vec2(s)) * 0.5f, s, id, framed, accent);
}

}  // namespace vo::gameui
