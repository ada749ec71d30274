// The HUD's fighting controls: the skill button (square with a key caption on desktop, round on
// touch screens; a cooldown band or pie, the seconds left, a frame in its accent) and the virtual
// joystick of the touch layout. Each tracks the touch that holds it, so different fingers can
// hold the joystick, the attack button and the other buttons at once.
#pragma once
#include <string>

#include "game/world/hud_rules.h"
#include "platform/scene/signal.h"
#include "platform/ui/widget.h"

namespace vo::world {

class SkillButton : public ui::Widget {
 public:
  SkillButton(std::string name, const ButtonDef& def, bool square, glm::vec2 size);

  std::string title;
  std::string key;  // empty on touch screens
  float ratio = 0.0f;
  double secs = 0.0;
  glm::vec4 accent;
  bool big = false;
  bool square = true;
  bool held = false;
  int touch_id = -1;
  std::string icon_id;
  // Fired at the press, not at the release.
  Signal<> pressed;

  bool ready() const { return ratio <= 0.0f; }
  void on_event(ui::UiEvent& e) override;
  void draw(ui::Painter& p) override;

 private:
  void draw_title(ui::Painter& p, glm::vec2 c, float r, glm::vec4 dark_accent);
  void draw_cover(ui::Painter& p, glm::vec2 c, float r);
};

class Joystick : public ui::Widget {
 public:
  explicit Joystick(std::string name = "Joystick");

  glm::vec2 vec{0.0f};   // output, length 0..1
  glm::vec2 knob{0.0f};  // the knob's offset from the centre
  int touch_id = -2;     // -2 free, -1 the mouse, else the touch index

  glm::vec2 centre() const { return size * 0.5f; }
  void on_event(ui::UiEvent& e) override;
  void draw(ui::Painter& p) override;

 private:
  void move_knob(glm::vec2 local);
  void release();
};

}  // namespace vo::world
