/*
 * Paints a button from one parsed text and keeps the small animation state behind it. set_text
 * fills parts_ and icon_, update moves the glow and the pulse, on_event follows the press, and
 * draw reads those results without changing them. The first three raise redraws_ when the picture
 * needs painting again. Coordinates are local to the widget, with y growing downward.
 */
#include "game/ui/client/hud_button.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace vo::gameui {

namespace {
// The weight is clamped, so an intensity outside 0 to 1 can't push a colour past either end. Alpha
// is blended too: a weight of 0.35 keeps 65% of `a` in all four channels.
glm::vec4 mix(glm::vec4 a, glm::vec4 b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
}  // namespace

HudButton::HudButton(std::string name, std::string text) : ui::Widget(std::move(name)) {
  mouse_filter = ui::MouseFilter::Stop;
  cursor = ui::Cursor::Hand;
  set_text(text);
}

void HudButton::set_text(const std::string& t) {
  // The redraws_ test lets the constructor's call through. text_ starts empty, so an empty first
  // text would otherwise count as unchanged and never be parsed.
  if (t == text_ && redraws_ > 0) return;
  text_ = t;
  parts_ = parse_button_text(t);
  // The icon depends on the label alone, so a new shortcut or count leaves it as it was.
  icon_ = icon_for(parts_.label);
  ++redraws_;
}

void HudButton::update(double dt) {
  const float old = glow;
  glow = ease_glow(glow, hover, dt);
  // The wrap keeps the number small however long the button lives: 999.99 plus 0.02 becomes 0.01.
  pulse = std::fmod(pulse + dt, 1000.0);
  // A hovered or alerting button asks for a redraw at each update, even with a steady glow, while
  // an idle one asks for none once its glow stops changing.
  if (glow != old || hover || alert()) ++redraws_;
}

void HudButton::on_event(ui::UiEvent& e) {
  // The plate sinks while held: a press and its end redraw it.
  const ui::PressStep step = ui::track_press(*this, e, hover, down);
  // A cancelled press or a release must be repainted as well, but only Pressed reaches the
  // listeners, and they run after the counter has moved.
  if (step != ui::PressStep::None) ++redraws_;
  if (step == ui::PressStep::Pressed) pressed.emit();
}

// Shapes are placed as offsets from the centre `c` in units of `r`, so one set of numbers serves
// every button height. Some parts keep fixed colours and don't follow `col`.
void HudButton::draw_icon(ui::Painter& p, glm::vec2 c, float r, glm::vec4 col) const {
  const glm::vec4 gold = kButtonGold, dark{0.08f, 0.06f, 0.05f, 1.0f};
  switch (icon_) {
    case ButtonIcon::Bag:
      p.panel(c + glm::vec2(-0.8f, -0.5f) * r, glm::vec2(1.6f, 1.4f) * r, {col, {}, 0, r * 0.25f});
      p.panel(c + glm::vec2(-0.8f, -0.5f) * r, glm::vec2(1.6f, 0.55f) * r, {mix(col, dark, 0.35f), {}, 0, r * 0.2f});
      // With y pointing down, the angles from pi to two pi trace the upper half of the circle,
      // which makes the handle. The floor of 1 pixel keeps it visible on small icons.
      p.arc(c + glm::vec2(0, -0.55f) * r, r * 0.38f, glm::pi<float>(), glm::two_pi<float>(), col, std::max(1.0f, r * 0.16f), 8);
      p.rect(c + glm::vec2(-0.14f, -0.1f) * r, glm::vec2(0.28f, 0.28f) * r, gold);
      break;
    case ButtonIcon::Star: {
      std::vector<glm::vec2> pts;
      // Ten corners stand 36 degrees apart and alternate between the full radius and 0.42 of it.
      // Starting at -90 degrees puts the first tip straight up.
      for (int i = 0; i < 10; ++i) {
        const float a = -glm::half_pi<float>() + glm::pi<float>() * float(i) / 5.0f;
        const float rr = i % 2 ? r * 0.42f : r;
        pts.push_back(c + glm::vec2(std::cos(a), std::sin(a)) * rr);
      }
      p.polygon(pts, mix(col, kButtonGoldHi, 0.5f));
      break;
    }
    case ButtonIcon::Scroll:
      p.rect(c + glm::vec2(-0.6f, -0.75f) * r, glm::vec2(1.2f, 1.5f) * r, mix(col, {0.9f, 0.8f, 0.6f, 1}, 0.4f));
      p.rect(c + glm::vec2(-0.8f, -0.9f) * r, glm::vec2(1.6f, 0.25f) * r, {0.55f, 0.38f, 0.2f, 1});
      p.rect(c + glm::vec2(-0.8f, 0.65f) * r, glm::vec2(1.6f, 0.25f) * r, {0.55f, 0.38f, 0.2f, 1});
      for (int i = 0; i < 3; ++i) p.rect(c + glm::vec2(-0.4f, -0.4f + 0.3f * float(i)) * r, glm::vec2(0.8f, 0.1f) * r, dark);
      break;
    case ButtonIcon::Tools:
      p.line(c + glm::vec2(-0.8f, 0.8f) * r, c + glm::vec2(0.6f, -0.6f) * r, {0.55f, 0.38f, 0.2f, 1}, r * 0.22f);
      p.line(c + glm::vec2(0.8f, 0.8f) * r, c + glm::vec2(-0.6f, -0.6f) * r, {0.55f, 0.38f, 0.2f, 1}, r * 0.22f);
      p.rect(c + glm::vec2(0.25f, -0.95f) * r, glm::vec2(0.7f, 0.45f) * r, col);
      p.triangle(c + glm::vec2(-0.95f, -0.95f) * r, c + glm::vec2(-0.35f, -0.95f) * r, c + glm::vec2(-0.6f, -0.35f) * r, col);
      break;
    case ButtonIcon::Gear:
      // The spokes must come before the disc: it covers them out to 0.68 of the radius, so that
      // just their ends show as teeth.
      for (int i = 0; i < 8; ++i) {
        const float a = glm::two_pi<float>() * float(i) / 8.0f;
        p.line(c, c + glm::vec2(std::cos(a), std::sin(a)) * r, col, r * 0.32f);
      }
      p.circle(c, r * 0.68f, col, 16);
      p.circle(c, r * 0.26f, dark, 12);
      break;
    case ButtonIcon::People:
      // The darker figure behind is painted first, so the front one overlaps it.
      p.circle(c + glm::vec2(-0.45f, -0.3f) * r, r * 0.26f, mix(col, dark, 0.35f), 10);
      p.panel(c + glm::vec2(-0.85f, 0.05f) * r, glm::vec2(0.8f, 0.6f) * r, {mix(col, dark, 0.35f), {}, 0, r * 0.3f});
      p.circle(c + glm::vec2(0.25f, -0.4f) * r, r * 0.34f, col, 12);
      p.panel(c + glm::vec2(-0.3f, 0.0f) * r, glm::vec2(1.1f, 0.8f) * r, {col, {}, 0, r * 0.4f});
      break;
    case ButtonIcon::Gem:
      p.polygon({c + glm::vec2(0, -0.9f) * r, c + glm::vec2(0.8f, -0.2f) * r, c + glm::vec2(0, 0.9f) * r,
                 c + glm::vec2(-0.8f, -0.2f) * r},
                {0.45f, 0.8f, 1.0f, 1});
      p.triangle(c + glm::vec2(0, -0.9f) * r, c + glm::vec2(0.35f, -0.25f) * r, c + glm::vec2(-0.2f, -0.2f) * r,
                 {0.85f, 0.97f, 1.0f, 1});
      break;
    case ButtonIcon::Chat:
      p.panel(c + glm::vec2(-0.9f, -0.7f) * r, glm::vec2(1.8f, 1.15f) * r, {col, {}, 0, r * 0.35f});
      p.triangle(c + glm::vec2(-0.4f, 0.4f) * r, c + glm::vec2(0.0f, 0.4f) * r, c + glm::vec2(-0.6f, 0.85f) * r, col);
      for (int i = -1; i <= 1; ++i) p.circle(c + glm::vec2(0.45f * float(i), -0.12f) * r, r * 0.12f, dark, 8);
      break;
    case ButtonIcon::Horse:
      p.polygon({c + glm::vec2(-0.2f, -0.9f) * r, c + glm::vec2(0.4f, -0.6f) * r, c + glm::vec2(0.9f, 0.2f) * r,
                 c + glm::vec2(0.6f, 0.45f) * r, c + glm::vec2(0.05f, 0.05f) * r, c + glm::vec2(-0.1f, 0.9f) * r,
                 c + glm::vec2(-0.7f, 0.9f) * r, c + glm::vec2(-0.6f, -0.4f) * r},
                {0.6f, 0.38f, 0.2f, 1});
      p.polygon({c + glm::vec2(-0.2f, -0.9f) * r, c + glm::vec2(-0.6f, -0.4f) * r, c + glm::vec2(-0.7f, 0.9f) * r,
                 c + glm::vec2(-0.9f, 0.6f) * r, c + glm::vec2(-0.8f, -0.5f) * r},
                {0.2f, 0.12f, 0.08f, 1});
      p.circle(c + glm::vec2(0.25f, -0.35f) * r, r * 0.1f, dark, 6);
      break;
    case ButtonIcon::Horseshoe:
      // The arc runs from 45 to 315 degrees, which leaves the opening on the right. The three
      // holes below sit on its middle line at 108, 180 and 252 degrees.
      p.arc(c, r * 0.7f, glm::pi<float>() * 0.25f, glm::pi<float>() * 1.75f, {0.75f, 0.78f, 0.82f, 1}, r * 0.35f, 14);
      for (int i = 0; i < 3; ++i) {
        const float a = glm::pi<float>() * (0.6f + 0.4f * float(i));
        p.circle(c + glm::vec2(std::cos(a), std::sin(a)) * r * 0.7f, r * 0.08f, dark, 6);
      }
      break;
    case ButtonIcon::Disc:
      p.circle(c, r * 0.7f, col, 16);
      break;
  }
}

void HudButton::draw(ui::Painter& p) {
  const float w = size.x, h = size.y;
  const float a = button_intensity(glow, alert(), pulse);
  // 1. The drop shadow stays put while the plate sinks.
  p.panel({2, 3}, {w, h}, {{0, 0, 0, 0.45f}, {}, 0, 5});
  // Each part painted from here on adds `o`; one that didn't would stay behind when the plate
  // sinks.
  const glm::vec2 o{0.0f, down ? 1.0f : 0.0f};
  // 2. The plate, warmed toward brown at the top by the intensity.
  const glm::vec4 top = mix(kButtonTop, {0.36f, 0.24f, 0.12f, 0.94f}, a * 0.6f);
  p.panel(o, {w, h}, {kButtonBot, {}, 0, 5});
  p.gradient(o + glm::vec2(2, 2), {w - 4, h - 4}, top, kButtonBot);
  // 3. Bevels.
  p.rect(o + glm::vec2(4, 2), {w - 8, 1}, {1, 1, 1, 0.12f});
  p.rect(o + glm::vec2(4, h - 3), {w - 8, 1}, {0, 0, 0, 0.5f});
  // 4. The gold frame and its corner studs.
  const glm::vec4 frame = mix(kButtonGold, kButtonGoldHi, a);
  p.panel(o, {w, h}, {{0, 0, 0, 0}, frame, 1.5f, 5});
  // The studs are 2 pixels wide, so w - 5 leaves the same 3 pixels at the right edge as on the
  // left.
  for (glm::vec2 s : {glm::vec2(3, 3), glm::vec2(w - 5, 3), glm::vec2(3, h - 5), glm::vec2(w - 5, h - 5)})
    p.rect(o + s, {2, 2}, frame);
  // 5. The outer glow.
  if (a > 0.01f)
    for (int i = 1; i <= 3; ++i)
      p.panel(o - glm::vec2(float(i)), {w + 2.0f * float(i), h + 2.0f * float(i)},
              {{0, 0, 0, 0}, {1.0f, 0.8f, 0.4f, 0.16f * a / float(i)}, 1.0f, 5.0f + float(i)});
  // 6. The icon disc.
  const float r = std::max(2.0f, h * 0.5f - 4.0f);
  // For a height of 32, r is 12 and the centre lies at x = 16, so the disc spans 4 to 28.
  const glm::vec2 c = o + glm::vec2(4.0f + r, h * 0.5f);
  p.circle(c, r, {0.04f, 0.035f, 0.05f, 0.95f}, 20);
  p.ring(c, r, kButtonGold, 1.0f, 20);
  draw_icon(p, c, r * 0.78f, mix(ink(), kButtonGoldHi, 0.3f + 0.4f * a));
  // 7. The key cap.
  float room_end = w - 6.0f;
  if (!parts_.shortcut.empty()) {
    ui::TextStyle ks{10, {0.95f, 0.9f, 0.75f, 1.0f}};
    const glm::vec2 m = p.measure(parts_.shortcut, ks.size);
    const float cw = std::max(16.0f, m.x + 8.0f), ch = std::min(h - 8.0f, 16.0f);
    const glm::vec2 cp = o + glm::vec2(w - 6.0f - cw, std::round((h - ch) * 0.5f));
    p.panel(cp, {cw, ch}, {{0.03f, 0.03f, 0.04f, 0.9f}, {0.55f, 0.45f, 0.28f, 1.0f}, 1.0f, 3.0f});
    p.text_line(parts_.shortcut, cp + glm::round((glm::vec2(cw, ch) - m) * 0.5f), ks);
    // room_end is measured from the plate, so the offset is taken out here; the label's position
    // and clip add it again. The 4 pixels are the gap before the key cap.
    room_end = cp.x - o.x - 4.0f;
  }
  // 8. The label, shrunk to fit down to size 10, then cut.
  const float room_start = 8.0f + 2.0f * r;
  // A plate of 160 by 32 without a shortcut has room from 32 to 154, or 122 pixels. On a very
  // narrow plate the floor keeps the clip width from going negative.
  const float room = std::max(0.0f, room_end - room_start);
  int fs = button_font_size(h);
  glm::vec2 m = p.measure(parts_.label, fs);
  while (fs > 10 && m.x > room) m = p.measure(parts_.label, --fs);
  // A label still too wide at size 10 makes the centring term negative. It is held at 0, so the
  // text starts at room_start and loses its end, not its beginning.
  const glm::vec2 lp = o + glm::vec2(room_start + std::max(0.0f, std::round((room - m.x) * 0.5f)), std::round((h - m.y) * 0.5f));
  p.push_clip(o + glm::vec2(room_start, 0), {room, h});
  ui::TextStyle ls{fs, mix(ink(), {1, 1, 1, 1}, 0.3f * a)};
  ls.shadow_color = {0, 0, 0, 0.8f};
  ls.shadow_offset = {1, 1};
  p.text_line(parts_.label, lp, ls);
  // The clip has to end before the badge, which lies outside the label's room.
  p.pop_clip();
  // 9. The badge.
  if (!parts_.badge.empty()) {
    // With a radius of 7 around a point 3 pixels inside the corner, the badge hangs 4 pixels over
    // the top and right edges.
    const glm::vec2 bc = o + glm::vec2(w - 3.0f, 3.0f);
    p.circle(bc, 7.0f, {0.85f, 0.12f, 0.1f, 1.0f}, 16);
    ui::TextStyle bs{10, {1, 1, 1, 1}};
    const glm::vec2 bm = p.measure(parts_.badge, bs.size);
    p.text_line(parts_.badge, glm::round(bc - bm * 0.5f), bs);
  }
}

}  // namespace vo::gameui
