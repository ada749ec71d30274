#include "game/shell/client/message_box.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include <SDL.h>

#include "game/shell/client/overlay_picture.h"
#include "platform/input/input.h"
#include "platform/render/text.h"

namespace vo::shell {

namespace {

void fill(render::Image& img, const BoxRect& r, glm::u8vec4 c) {
  for (int y = r.pos.y; y < r.pos.y + r.size.y; ++y)
    for (int x = r.pos.x; x < r.pos.x + r.size.x; ++x) img.set_pixel(x, y, c);
}

void frame(render::Image& img, const BoxRect& r, glm::u8vec4 c, int w) {
  fill(img, {r.pos, {r.size.x, w}}, c);
  fill(img, {{r.pos.x, r.pos.y + r.size.y - w}, {r.size.x, w}}, c);
  fill(img, {r.pos, {w, r.size.y}}, c);
  fill(img, {{r.pos.x + r.size.x - w, r.pos.y}, {w, r.size.y}}, c);
}

// Draws white-on-outline text with its top centre at (cx, y), alpha-blended over the picture.
void text_at(render::Image& img, const render::Font& font, const std::string& s, float px, int cx, int y) {
  if (s.empty()) return;
  render::Image t = render::render_text_image(font, s, px, 2, {1, 1, 1, 1}, {0, 0, 0, 0.8f});
  const int x0 = cx - t.width / 2;
  for (int j = 0; j < t.height; ++j)
    for (int i = 0; i < t.width; ++i) {
      glm::vec4 src = t.pixelf(i, j);
      if (src.a <= 0.0f) continue;
      glm::vec4 dst = img.pixelf(x0 + i, y + j);
      glm::vec4 out = src * src.a + dst * (1.0f - src.a);
      out.a = src.a + dst.a * (1.0f - src.a);
      img.set_pixel(x0 + i, y + j, glm::u8vec4(glm::clamp(out, 0.0f, 1.0f) * 255.0f + 0.5f));
    }
}

// Greedy word wrap to `width` pixels.
std::vector<std::string> wrap(const render::Font& font, const std::string& text, float px, int width) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string word, line;
  while (in >> word) {
    std::string next = line.empty() ? word : line + " " + word;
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
  s = glm::min(s, glm::max(window, glm::ivec2(1)));
  l.panel = {(window - s) / 2, s};
  const int bw = int(std::round(120 * scale)), bh = int(std::round(30 * scale));
  const int gap = int(std::round(16 * scale));
  const int total = buttons * bw + std::max(0, buttons - 1) * gap;
  int x = l.panel.pos.x + (s.x - total) / 2;
  const int y = l.panel.pos.y + s.y - bh - int(std::round(14 * scale));
  for (int i = 0; i < buttons; ++i, x += bw + gap) l.buttons.push_back({{x, y}, {bw, bh}});
  return l;
}

MessageBox::MessageBox(render::Window* window, std::string title, std::string text, glm::ivec2 size,
                       std::vector<std::string> buttons)
    : Node("MessageBox"), window_(window), title_(std::move(title)), text_(std::move(text)), size_(size),
      buttons_(std::move(buttons)) {
  pic_ = add<OverlayPicture>("Picture");
}

void MessageBox::set_text(std::string text) {
  text_ = std::move(text);
  dirty_ = true;
}

void MessageBox::popup() {
  showing_ = true;
  dirty_ = true;
  redraw();
}

void MessageBox::hide() {
  showing_ = false;
  pic_->visible = false;
}

void MessageBox::process(double) {
  if (showing_ && window_ && window_->size() != drawn_for_) dirty_ = true;
  if (showing_ && dirty_) redraw();
}

void MessageBox::redraw() {
  const glm::ivec2 win = window_ ? window_->size() : glm::ivec2(1280, 720);
  const float scale = window_ ? window_->ui_scale : 1.0f;
  layout_ = layout_box(win, size_, int(buttons_.size()), scale);
  drawn_for_ = win;
  dirty_ = false;
  pic_->visible = showing_;
  render::Image img(std::max(1, win.x), std::max(1, win.y));
  fill(img, layout_.panel, {22, 26, 38, 240});
  frame(img, layout_.panel, {196, 164, 92, 255}, std::max(1, int(2 * scale)));
  static const render::FontRef font = render::Font::default_font();
  if (font) {
    const int cx = layout_.panel.pos.x + layout_.panel.size.x / 2;
    int y = layout_.panel.pos.y + int(10 * scale);
    text_at(img, *font, title_, 17.0f * scale, cx, y);
    y += int(30 * scale);
    for (const std::string& line : wrap(*font, text_, 14.0f * scale, layout_.panel.size.x - int(28 * scale))) {
      text_at(img, *font, line, 14.0f * scale, cx, y);
      y += int(font->line_height(14.0f * scale)) + 2;
    }
  }
  for (size_t i = 0; i < layout_.buttons.size(); ++i) {
    const BoxRect& b = layout_.buttons[i];
    fill(img, b, i == 0 ? glm::u8vec4(70, 92, 60, 255) : glm::u8vec4(66, 70, 92, 255));
    frame(img, b, {196, 164, 92, 255}, std::max(1, int(scale)));
    if (font) text_at(img, *font, buttons_[i], 14.0f * scale, b.pos.x + b.size.x / 2, b.pos.y + int(6 * scale));
  }
  pic_->set_image(std::move(img));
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
    pressed = int(buttons_.size()) - 1;
  }
  // A modal box keeps every other press and key from the game while it shows.
  if (e.type == E::MouseDown || e.type == E::TouchDown || e.type == E::KeyDown || e.type == E::WheelMove)
    e.handled = true;
  if (pressed < 0) return;
  hide();
  if (on_button) on_button(pressed);
}

}  // namespace vo::shell
