// A modal message box drawn by the shell itself over the window: a titled panel centred in the
// window with a text and one or two buttons, answering mouse clicks, touches, Return (first button) and the
// cancel action (last button). Used for `_alert` and the exit confirmation.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "game/shell/client/overlay_item.h"
#include "platform/render/window.h"

namespace vo::input {
struct InputEvent;
}

namespace vo::shell {

struct BoxRect {
  glm::ivec2 pos{0}, size{0};
  bool contains(glm::vec2 p) const {
    return p.x >= pos.x && p.y >= pos.y && p.x < pos.x + size.x && p.y < pos.y + size.y;
  }
};
struct BoxLayout {
  BoxRect panel;
  std::vector<BoxRect> buttons;
};
// The panel of `size` (scaled) centred in the window, its buttons side by side along its bottom.
BoxLayout layout_box(glm::ivec2 window, glm::ivec2 size, int buttons, float scale);

class MessageBox : public OverlayItem {
 public:
  // `buttons`: labels, the confirming one first.
  MessageBox(render::Window* window, std::string title, std::string text, glm::ivec2 size,
             std::vector<std::string> buttons);

  void set_text(std::string text);
  void popup();
  void hide();
  bool showing() const { return showing_; }
  // Called with the index of the pressed button; the box hides itself first.
  std::function<void(int)> on_button;
  // Takes the events meant for the box while it shows (marks them handled).
  void handle(input::InputEvent& e);
  const BoxLayout& layout() const { return layout_; }
  void draw(render::Canvas2D& canvas) override;

 protected:
  void process(double dt) override;

 private:
  // Lays the box out for the window's size.
  void relayout();
  render::Window* window_;
  std::string title_, text_;
  glm::ivec2 size_;
  std::vector<std::string> buttons_;
  BoxLayout layout_;
  glm::ivec2 laid_out_for_{0};
  bool showing_ = false;
};

}  // namespace vo::shell
