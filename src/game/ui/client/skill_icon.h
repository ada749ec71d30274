// The skill icon: a square showing one skill's glyph, flat shapes in the skill's colour from the
// icon table, optionally on a framed tile in that colour. The HUD's skill buttons draw it framed
// on the square desktop buttons and bare on the round touch buttons.
#pragma once
#include <string>
#include <string_view>

#include "platform/ui/widget.h"

namespace vo::gameui {

inline constexpr glm::vec4 kIconAccent{0.75f, 0.5f, 1.0f, 1.0f};

// Draws the icon of `id` in the square of side `s` at `o` (the painter's units); an id the table
// does not hold draws a star in `accent`.
void draw_skill_icon(ui::Painter& p, glm::vec2 o, float s, std::string_view id, bool framed,
                     glm::vec4 accent = kIconAccent);
// The glyph drawn for an id ("star" for an unknown one).
std::string_view icon_glyph(std::string_view id);

class SkillIcon : public ui::Widget {
 public:
  explicit SkillIcon(std::string id = {}, bool framed = true);
  std::string id;
  glm::vec4 accent = kIconAccent;
  bool framed = true;
  void draw(ui::Painter& p) override;
};

}  // namespace vo::gameui
