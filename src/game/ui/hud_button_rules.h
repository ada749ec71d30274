// The HUD button's rules that need no window: reading its one text into label, shortcut and
// count badge, the alert ink, the icon chosen by the label, the font size for a height and the
// hover glow's easing.
#pragma once
#include <string>
#include <string_view>

#include <glm/vec4.hpp>

namespace vo::gameui {

struct ButtonParts {
  std::string label, shortcut, badge;
  bool operator==(const ButtonParts&) const = default;
};

// "Talentos  ·  T  (3)" -> label "Talentos", shortcut "T", badge "3". Each part is trimmed; a
// badge in the label part replaces one in the shortcut part.
ButtonParts parse_button_text(std::string_view text);

// The ink pulses when its red is above 0.95 and its blue below 0.5.
bool accent_alert(glm::vec4 ink);

enum class ButtonIcon { Bag, Star, Scroll, Tools, Gear, People, Gem, Chat, Horse, Horseshoe, Disc };
// The first rule that matches the lower-cased label.
ButtonIcon icon_for(std::string_view label);

// 13 at 28 pixels of height or more, else 11.
inline int button_font_size(float height) { return height >= 28.0f ? 13 : 11; }

// Glow moved toward 1 while hovered, toward 0 otherwise, by 6 per second.
float ease_glow(float glow, bool hovered, double dt);

// The throb intensity: glow, or while the alert holds the larger of glow and
// 0.45 + 0.35 sin(5 pulse).
float button_intensity(float glow, bool alert, double pulse);

}  // namespace vo::gameui
