// The pixel label: one line of the pixel font that sizes itself to its text and lets the pointer
// through. Its squares (one a cell of the font) and the fewer blocks that cover the same cells are
// worked out again only when a field changes; drawing replays the blocks.
#pragma once
#include <string>
#include <vector>

#include "game/ui/pixel_font.h"
#include "platform/ui/widget.h"

namespace vo::gameui {

class PixelLabel : public ui::Widget {
 public:
  explicit PixelLabel(std::string name = "PixelLabel", std::string text = {}, float px = 3.0f);

  void set_text(std::string t);
  const std::string& text() const { return text_; }
  void set_px(float px);
  float px() const { return px_; }
  void set_color(glm::vec4 c);
  glm::vec4 color() const { return color_; }
  int align = 0;  // 0 left, 1 centred, 2 right within the label's width
  glm::vec4 outline = pixel_font::kOutline;
  bool shadow = true;

  // Width of the text (never below 0) by 9 cells of height.
  glm::vec2 min_size() override;
  void draw(ui::Painter& p) override;

  struct Square {
    glm::vec2 pos, size;
    glm::vec4 color;
  };
  // The squares of the last redraw, relative to the label's top-left corner.
  const std::vector<Square>& squares();

 private:
  void rebuild();
  std::string text_;
  float px_;
  glm::vec4 color_{0.97f, 0.92f, 0.82f, 1.0f};
  std::vector<Square> squares_, blocks_;
  struct Key {
    std::string text;
    float px, width;
    glm::vec4 color, outline;
    int align;
    bool shadow;
    bool operator==(const Key&) const = default;
  };
  Key drawn_{};
  bool valid_ = false;
};

}  // namespace vo::gameui
