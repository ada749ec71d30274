/*
 * Pure rules that turn a HUD button's text, label and hover state into what gets drawn; nothing
 * here keeps state, so the caller stores the glow between frames.
 */
#include "game/ui/hud_button_rules.h"

#include <algorithm>
#include <cmath>

#include "core/utf8.h"

namespace vo::gameui {

namespace {
// What follows the first "(" with one trailing ")" removed, and what precedes it.
bool split_badge(std::string& part, std::string& badge) {
  const size_t open = part.find('(');
  if (open == std::string::npos) return false;
  std::string b = part.substr(open + 1);
  b = utf8::trim(b);
  // Only one closing parenthesis goes, so "T (3)" gives badge "3". A part with no "(" returned
  // earlier, leaving both strings untouched.
  if (!b.empty() && b.back() == ')') b.pop_back();
  badge = utf8::trim(b);
  part = utf8::trim(part.substr(0, open));
  return true;
}
}  // namespace

ButtonParts parse_button_text(std::string_view text) {
  ButtonParts p;
  static constexpr std::string_view kDot = "·";
  const size_t dot = text.find(kDot);
  if (dot != std::string_view::npos) {
    p.label = std::string(text.substr(0, dot));
    p.shortcut = std::string(text.substr(dot + kDot.size()));
  } else {
    p.label = std::string(text);
  }
  // The shortcut is split before the label so that a badge in the label overwrites the shortcut's;
  // a label without "(" keeps the badge already found.
  split_badge(p.shortcut, p.badge);
  split_badge(p.label, p.badge);
  p.label = utf8::trim(p.label);
  p.shortcut = utf8::trim(p.shortcut);
  return p;
}

bool accent_alert(glm::vec4 ink) { return ink.r > 0.95f && ink.b < 0.5f; }

ButtonIcon icon_for(std::string_view label) {
  const std::string l = utf8::to_lower(label);
  auto starts = [&](std::string_view p) { return l.rfind(p, 0) == 0; };
  if (starts("mochila")) return ButtonIcon::Bag;
  if (starts("talento")) return ButtonIcon::Star;
  if (starts("miss")) return ButtonIcon::Scroll;
  if (starts("profiss")) return ButtonIcon::Tools;
  if (starts("op")) return ButtonIcon::Gear;
  if (starts("social")) return ButtonIcon::People;
  if (starts("loja")) return ButtonIcon::Gem;
  if (starts("chat")) return ButtonIcon::Chat;
  // "montarias" also begins with "montar", so it is excluded here to reach its own rule below.
  if ((starts("montar") && !starts("montarias")) || starts("descer")) return ButtonIcon::Horse;
  if (starts("montarias")) return ButtonIcon::Horseshoe;
  return ButtonIcon::Disc;
}

float ease_glow(float glow, bool hovered, double dt) {
  // A negative dt counts as zero. At dt 0.05 the step is 0.3, and a full fade takes a sixth of a
  // second.
  const float step = float(6.0 * std::max(0.0, dt));
  return hovered ? std::min(1.0f, glow + step) : std::max(0.0f, glow - step);
}

float button_intensity(float glow, bool alert, double pulse) {
  if (!alert) return glow;
  // The sine keeps the throb between 0.10 and 0.80, so a fully hovered button stays steady at 1.
  return std::max(glow, 0.45f + 0.35f * float(std::sin(5.0 * pulse)));
}

}  // namespace vo::gameui
