// The HUD button: a self-painted plate in a gold frame with an icon disc chosen by its label, the
// label, an optional shortcut key cap and an optional red count badge, all read from one text
// ("Talentos  ·  T  (3)"). It glows under the pointer, throbs when its owner gives it a warm
// ink and sinks by one pixel while held. A press dragged out of it is cancelled.
#pragma once
#include <optional>
#include <string>

#include "game/ui/hud_button_rules.h"
#include "platform/scene/signal.h"
#include "platform/ui/widget.h"

namespace vo::gameui {

inline constexpr glm::vec4 kButtonGold{0.86f, 0.68f, 0.32f, 1.0f};
inline constexpr glm::vec4 kButtonGoldHi{1.0f, 0.88f, 0.55f, 1.0f};
inline constexpr glm::vec4 kButtonTop{0.16f, 0.13f, 0.2f, 0.94f};
inline constexpr glm::vec4 kButtonBot{0.05f, 0.045f, 0.07f, 0.94f};
inline constexpr glm::vec4 kButtonInk{0.96f, 0.9f, 0.74f, 1.0f};

class HudButton : public ui::Widget {
 public:
  explicit HudButton(std::string name = "HudButton", std::string text = {});

  Signal<> pressed;

  // A different text is parsed and redrawn; the same text changes nothing.
  void set_text(const std::string& t);
  const std::string& text() const { return text_; }
  const ButtonParts& parts() const { return parts_; }
  // The owner's text colour; none gives the default ink.
  void set_ink(std::optional<glm::vec4> c) { ink_override_ = c; }
  glm::vec4 ink() const { return ink_override_.value_or(kButtonInk); }
  bool alert() const { return accent_alert(ink()); }

  bool hover = false, down = false;
  float glow = 0.0f;
  double pulse = 0.0;
  // Redraws asked for (a new text, a press or release, a changing glow, hover, an alert).
  int redraws() const { return redraws_; }

  void update(double dt) override;
  void on_event(ui::UiEvent& e) override;
  void draw(ui::Painter& p) override;

 private:
  void draw_icon(ui::Painter& p, glm::vec2 c, float r, glm::vec4 col) const;
  std::string text_;
  ButtonParts parts_;
  ButtonIcon icon_ = ButtonIcon::Disc;
  std::optional<glm::vec4> ink_override_;
  int redraws_ = 0;
};

}  // namespace vo::gameui
