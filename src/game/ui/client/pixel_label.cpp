/*
 * Keeps the rectangles of a line of pixel text, so that drawing an unchanged label just replays
 * them. The setters store values and enlarge the size; the work waits until draw or squares()
 * calls rebuild.
 */
#include "game/ui/client/pixel_label.h"

#include <algorithm>

namespace vo::gameui {

PixelLabel::PixelLabel(std::string name, std::string text, float px)
    : ui::Widget(std::move(name)), text_(std::move(text)), px_(px) {
  mouse_filter = ui::MouseFilter::Ignore;
  size = min_size();
}

void PixelLabel::set_text(std::string t) {
  text_ = std::move(t);
  // The size only grows here, so a shorter text keeps the width the label already had.
  size = glm::max(size, min_size());
}

void PixelLabel::set_px(float px) {
  px_ = px;
  size = glm::max(size, min_size());
}

void PixelLabel::set_color(glm::vec4 c) { color_ = c; }

glm::vec2 PixelLabel::min_size() { return {std::max(0.0f, pixel_font::width(text_, px_)), 9.0f * px_}; }

void PixelLabel::rebuild() {
  // The key must hold each value the drawing below reads, or a change to it would leave old blocks
  // on screen. valid_ forces the first pass, whatever the key.
  const Key k{text_, px_, size.x, color_, outline, align, shadow};
  if (valid_ && k == drawn_) return;
  drawn_ = k;
  valid_ = true;
  squares_.clear();
  const float w = pixel_font::width(text_, px_);
  // A text 40 wide in a label of 100 starts at 30 when centred and at 60 when aligned right.
  const float x = align == 1 ? (size.x - w) * 0.5f : align == 2 ? size.x - w : 0.0f;
  pixel_font::draw([this](glm::vec2 p, glm::vec2 s, glm::vec4 c) { squares_.push_back({p, s, c}); }, {x, px_}, text_,
                   px_, color_, outline, shadow);
  blocks_.clear();
  pixel_font::draw_blocks([this](glm::vec2 p, glm::vec2 s, glm::vec4 c) { blocks_.push_back({p, s, c}); }, {x, px_},
                          text_, px_, color_, outline, shadow);
}

const std::vector<PixelLabel::Square>& PixelLabel::squares() {
  rebuild();
  return squares_;
}

void PixelLabel::draw(ui::Painter& p) {
  rebuild();
  for (const Square& s : blocks_) p.rect(s.pos, s.size, s.color);
}

}  // namespace vo::gameui
