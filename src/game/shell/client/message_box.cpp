/*
 * Lays out, paints and answers a modal panel. popup() computes the rectangles into layout_, and
 * draw() and handle() both read them from there, so the painted buttons and the clickable ones
 * agree. While the box shows, process() repeats the layout whenever the window's size changes. A
 * press that picks a button goes through handle(), which closes the box and reports the index
 * through on_button.
 */
#include "game/shell/client/message_box.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include <SDL.h>

#include "platform/input/input.h"
#include "platform/render/text.h"

namespace vo::shell {

namespace {

// Greedy word wrap to `width` pixels.
std::vector<std::string> wrap(const render::Font& font, const std::string& text, float px, int width) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string word, line;
  // Extraction splits on any white space, so line breaks and repeated spaces in the text are lost
  // and it flows as one paragraph.
  while (in >> word) {
    std::string next = line.empty() ? word : line + " " + word;
    // The width test is skipped for an empty line, so a word wider than `width` gets a line of its
    // own and is not split.
    if (!line.empty() && font.measure(next, px).x > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = next;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

BoxLayout layout_box(glm::ivec2 window, glm::ivec2 size, int buttons, float scale) {
  BoxLayout l;
  glm::ivec2 s(int(std::round(size.x * scale)), int(std::round(size.y * scale)));
  // The panel shrinks to fit a small window; the inner max keeps the bound at 1 pixel or more when
  // the window reports a zero size.
  s = glm::min(s, glm::max(window, glm::ivec2(1)));
  l.panel = {(window - s) / 2, s};
  const int bw = int(std::round(120 * scale)), bh = int(std::round(30 * scale));
  const int gap = int(std::round(16 * scale));
  // Example at scale 1: a 400x200 panel in a 1280x720 window sits at (440, 260). Two buttons take
  // 120 + 16 + 120 = 256, so they start at x = 440 + 72 = 512 and 648, with y = 260 + 200 - 30 -
  // 14 = 416.
  const int total = buttons * bw + std::max(0, buttons - 1) * gap;
  int x = l.panel.pos.x + (s.x - total) / 2;
  const int y = l.panel.pos.y + s.y - bh - int(std::round(14 * scale));
  for (int i = 0; i < buttons; ++i, x += bw + gap) l.buttons.push_back({{x, y}, {bw, bh}});
  return l;
}

MessageBox::MessageBox(render::Window* window, std::string title, std::string text, glm::ivec2 size,
                       std::vector<std::string> buttons)
    : OverlayItem("MessageBox"), window_(window), title_(std::move(title)), text_(std::move(text)), size_(size),
      buttons_(std::move(buttons)) {}

void MessageBox::set_text(std::string text) { text_ = std::move(text); }

void MessageBox::popup() {
  showing_ = true;
  visible = true;
  relayout();
}

void MessageBox::hide() {
  showing_ = false;
  visible = false;
}

void MessageBox::process(double) {
  if (showing_ && window_ && window_->size() != laid_out_for_) relayout();
}

void MessageBox::relayout() {
  const glm::ivec2 win = window_ ? window_->size() : glm::ivec2(1280, 720);
  const float scale = window_ ? window_->ui_scale : 1.0f;
  layout_ = layout_box(win, size_, int(buttons_.size()), scale);
  laid_out_for_ = win;
}

void MessageBox::draw(render::Canvas2D& canvas) {
  const float scale = window_ ? window_->ui_scale : 1.0f;
  // Colours are written as 0 to 255 and scaled to the canvas's 0 to 1 here.
  auto fill = [&](const BoxRect& r, glm::vec4 c) { canvas.rect(glm::vec2(r.pos), glm::vec2(r.size), c / 255.0f); };
  auto frame = [&](const BoxRect& r, glm::vec4 c, int w) {
    canvas.rect_outline(glm::vec2(r.pos), glm::vec2(r.size), c / 255.0f, float(w));
  };
  // White text over a dark outline, its top centre at (cx, y).
  auto text_at = [&](const std::string& s, float px, int cx, int y) {
    canvas.outlined_text(s, {float(cx), float(y)}, px, {1, 1, 1, 1}, 2, {0, 0, 0, 0.8f}, 0.5f);
  };
  fill(layout_.panel, {22, 26, 38, 240});
  // int() cuts a scaled width below 1 down to 0, so the max keeps the border at least one pixel
  // wide.
  frame(layout_.panel, {196, 164, 92, 255}, std::max(1, int(2 * scale)));
  const render::FontRef font = render::Font::default_font();
  if (font) {
    const int cx = layout_.panel.pos.x + layout_.panel.size.x / 2;
    int y = layout_.panel.pos.y + int(10 * scale);
    text_at(title_, 17.0f * scale, cx, y);
    y += int(30 * scale);
    for (const std::string& line : wrap(*font, text_, 14.0f * scale, layout_.panel.size.x - int(28 * scale))) {
      text_at(line, 14.0f * scale, cx, y);
      y += int(font->line_height(14.0f * scale)) + 2;
    }
  }
  for (size_t i = 0; i < layout_.buttons.size(); ++i) {
    const BoxRect& b = layout_.buttons[i];
    fill(b, i == 0 ? glm::vec4(70, 92, 60, 255) : glm::vec4(66, 70, 92, 255));
    frame(b, {196, 164, 92, 255}, std::max(1, int(scale)));
    // The index fits both lists: relayout() makes one rectangle per label, and the labels are set
    // only in the constructor.
    if (font) text_at(buttons_[i], 14.0f * scale, b.pos.x + b.size.x / 2, b.pos.y + int(6 * scale));
  }
}

void MessageBox::handle(input::InputEvent& e) {
  if (!showing_) return;
  using E = input::InputEvent;
  int pressed = -1;
  if (e.type == E::MouseDown || e.type == E::TouchDown) {
    for (size_t i = 0; i < layout_.buttons.size(); ++i)
      if (layout_.buttons[i].contains(e.position)) pressed = int(i);
  } else if (e.type == E::KeyDown && !e.repeat &&
             (e.scancode == SDL_SCANCODE_RETURN || e.scancode == SDL_SCANCODE_KP_ENTER)) {
    pressed = 0;
  } else if (e.type == E::KeyDown && !e.repeat && e.is_action(input::kCancel)) {
    // With a single button this is index 0, the same as Return; with none it is -1, which counts
    // as no press.
    pressed = int(buttons_.size()) - 1;
  }
  // A modal box keeps every other press and key from the game while it shows.
  if (e.type == E::MouseDown || e.type == E::TouchDown || e.type == E::KeyDown || e.type == E::WheelMove)
    e.handled = true;
  // A press beside the buttons ends here, already marked handled, and the box stays open.
  if (pressed < 0) return;
  // Hiding comes before the callback so that a popup() made inside on_button is not undone
  // afterwards.
  hide();
  if (on_button) on_button(pressed);
}

}  // namespace vo::shell
