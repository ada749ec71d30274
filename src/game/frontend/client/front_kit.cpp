/*
 * Supplies the styled widgets and drawing helpers of the front-end screens, and the layer that
 * runs them. A screen creates its widgets with the add_ functions, which hand back pointers to
 * children held by the parent. Screen::process then drives each frame: it centres button captions,
 * calls layout when the size has changed, calls frame, and lets the base layer process. Pictures
 * go through one cache, and portraits fall back to a drawn emblem when no usable picture is found.
 */
#include "game/frontend/client/front_kit.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "core/utf8.h"
#include "game/frontend/presentation.h"
#include "game/ui/pixel_font.h"

namespace vo::frontend {

// Index i of the look's fill and border arrays means normal, hovered and pressed, in that order;
// st must list the button's styles the same way.
void sty(ui::Button* b, bool primary) {
  const ButtonLook look = button_look(primary);
  b->focusable = false;
  ui::Style* st[3] = {&b->normal, &b->hover_style, &b->down_style};
  for (int i = 0; i < 3; ++i) *st[i] = ui::Style{look.fill[i], look.border[i], 2.0f, 6.0f};
  b->text_style.color = look.text;
}

ui::Button* add_button(ui::Widget* parent, const std::string& text, bool primary, std::function<void()> pressed,
                       int font) {
  auto* b = parent->add<ui::Button>("Button", text);
  sty(b, primary);
  b->text_style.size = font;
  b->text_style.bold = primary;
  b->pressed = std::move(pressed);
  return b;
}

ui::Label* add_label(ui::Widget* parent, const std::string& text, int size, glm::vec4 color, bool wrap) {
  auto* l = parent->add<ui::Label>("Label", text, ui::TextStyle{size, color});
  l->set_wrap(wrap);
  return l;
}

gameui::PixelLabel* add_pixel(ui::Widget* parent, const std::string& text, float px, glm::vec4 color) {
  auto* l = parent->add<gameui::PixelLabel>("PixelLabel", text, px);
  l->set_color(color);
  l->size = l->min_size();
  return l;
}

// Shrinks in proportion: a text 200 wide at px 4 with a room of 150 gets px 3. A text of no width
// keeps px, which also avoids dividing by zero. The size is refreshed because callers place the
// label by it.
void fit_pixel(gameui::PixelLabel* l, float px, float room) {
  const float w = gameui::pixel_font::width(l->text(), px);
  l->set_px(w > room && w > 0 ? px * room / w : px);
  l->size = l->min_size();
}

void pixel_text(ui::Painter& p, glm::vec2 pos, std::string_view text, float s, glm::vec4 color) {
  gameui::pixel_font::draw_blocks([&p](glm::vec2 q, glm::vec2 z, glm::vec4 c) { p.rect(q, z, c); }, pos, text, s, color);
}

void diamond(ui::Painter& p, glm::vec2 c, float r, glm::vec4 color) {
  p.polygon({c + glm::vec2(0, -r), c + glm::vec2(r, 0), c + glm::vec2(0, r), c + glm::vec2(-r, 0)}, color);
}

// The callback reads the widget's size on each draw, so the border and corner diamonds follow a
// resize. The shadow is drawn first so that the sheet covers all but its offset edge.
ui::Drawn* add_parchment(ui::Widget* parent) {
  auto* d = parent->add<ui::Drawn>("Parchment", [](ui::Painter& p, ui::Drawn& w) {
    const glm::vec2 s = w.size;
    p.panel({6, 8}, s, ui::Style{{0, 0, 0, 0.45f}, {0, 0, 0, 0}, 0, 8});
    p.panel({0, 0}, s, ui::Style{{0.93f, 0.86f, 0.7f, 1.0f}, GOLD4, 4.0f, 6.0f});
    p.rect_outline({8, 8}, s - glm::vec2(16), with_alpha(GOLD4, 0.8f), 1.0f);
    for (glm::vec2 c : {glm::vec2(14, 14), glm::vec2(s.x - 14, 14), glm::vec2(14, s.y - 14), glm::vec2(s.x - 14, s.y - 14)})
      diamond(p, c, 5, PURPLE);
  });
  d->mouse_filter = ui::MouseFilter::Stop;
  return d;
}

ui::Panel* add_bar(ui::Widget* parent) {
  auto* b = parent->add<ui::Panel>("Bar", ui::Style{{0.03f, 0.04f, 0.08f, 0.94f}, {0.55f, 0.42f, 0.24f, 1.0f}, 1.0f, 0.0f});
  b->mouse_filter = ui::MouseFilter::Stop;
  return b;
}

void ScreenBars::build(ui::Widget* root, const std::string& title_text) {
  top = add_bar(root);
  logo = add_pixel(top, "VOLMIR", 3, {1.0f, 0.78f, 0.36f, 1});
  title = add_pixel(top, title_text, 4, CREAM);
  bottom = add_bar(root);
}

// Needs build to have run, since the pointers are null until then. Centring uses the size the
// label took from its text: a title 200 wide on a 1280 screen starts at x = 540.
void ScreenBars::layout(glm::vec2 s) {
  top->set_rect({0, 0}, {s.x, 52});
  logo->pos = {16, (52 - logo->size.y) * 0.5f};
  title->pos = {(s.x - title->size.x) * 0.5f, (52 - title->size.y) * 0.5f};
  bottom->set_rect({0, s.y - 54}, {s.x, 54});
}

render::TextureRef optional_picture(std::string_view path) {
  // Loaded once per run; a missing file is remembered as missing.
  static std::map<std::string, render::TextureRef, std::less<>> cache;
  // The transparent comparator lets a string_view be looked up without making a string. A picture
  // added to the disk after its first lookup is not seen until the next run. There is no lock, so
  // calls must stay on one thread.
  auto it = cache.find(path);
  if (it != cache.end()) return it->second;
  render::TextureRef tex;
  std::error_code ec;
  if (std::filesystem::is_regular_file(render::asset_path(std::string(path)), ec))
    tex = render::Texture::load(std::string(path));
  cache.emplace(std::string(path), tex);
  return tex;
}

// The larger of the two ratios makes the picture cover both directions. A 1600 x 900 picture over
// 800 x 600 at zoom 1 gives k = 0.667 and 1200 x 900 texels in view; with pan 0.5 the window
// starts at texel 200, so u runs from 0.125 to 0.875. `tex` must not be null.
void draw_cover(ui::Painter& p, const render::TextureRef& tex, glm::vec2 size, float zoom, float pan, float alpha) {
  const float tw = float(std::max(1, tex->width())), th = float(std::max(1, tex->height()));
  const float k = std::max(size.x / tw, size.y / th) * zoom;
  const glm::vec2 shown = size / k;  // texels in view
  const glm::vec2 o{(tw - shown.x) * pan, (th - shown.y) * 0.5f};
  p.image(tex, {0, 0}, size, {1, 1, 1, alpha}, {o.x / tw, o.y / th, (o.x + shown.x) / tw, (o.y + shown.y) / th});
}

void draw_portrait(ui::Painter& p, std::string_view cls, glm::vec2 pos, glm::vec2 size) {
  const std::string path = "assets/ui/classes/" + std::string(cls) + ".png";
  // The crop ends at texel (410, 340), so a smaller picture cannot supply it and gets the emblem
  // instead.
  if (render::TextureRef tex = optional_picture(path); tex && tex->width() >= 410 && tex->height() >= 340) {
    const float w = float(tex->width()), h = float(tex->height());
    p.image(tex, pos, size, {1, 1, 1, 1}, {110.0f / w, 40.0f / h, 410.0f / w, 340.0f / h});
    return;
  }
  // The drawn emblem: a framed tile in the class colour with its initial.
  const glm::vec4 acc(accent(cls, GOLD), 1.0f);
  p.panel(pos, size, ui::Style{darkened(acc, 0.72f), acc, 2.0f, 4.0f});
  diamond(p, pos + size * 0.5f, size.x * 0.32f, darkened(acc, 0.35f));
  const std::string initial = cls.empty() ? "?" : std::string(1, char(cls[0] - 'a' + 'A'));
  // A tile 56 high gives s = 4, and the letter starts 14 above the middle, a quarter of the tile's
  // height.
  const float s = size.y / 14.0f;
  pixel_text(p, pos + glm::vec2((size.x - gameui::pixel_font::width(initial, s)) * 0.5f, size.y * 0.5f - 3.5f * s),
             initial, s, lightened(acc, 0.4f));
}

// The button's own text stays empty and a child label carries the words. fit_captions finds that
// label by the name "Caption", so renaming it would end the centring.
ui::Button* add_pixel_button(ui::Widget* parent, const std::string& text, float px, bool primary,
                             std::function<void()> pressed, glm::vec4 color) {
  ui::Button* b = add_button(parent, "", primary, std::move(pressed));
  auto* cap = add_pixel(b, text, px, color);
  cap->name = "Caption";
  cap->align = 1;
  return b;
}

void set_pixel_caption(ui::Button* b, const std::string& text) {
  for (auto& c : b->children())
    if (auto* l = dynamic_cast<gameui::PixelLabel*>(c.get())) l->set_text(text);
}

namespace {
// Centres the pixel captions of buttons in their buttons.
void fit_captions(ui::Widget& w) {
  for (auto& c : w.children()) {
    // Hidden subtrees are skipped; their captions are placed on a later frame, once they are
    // visible.
    if (!c->visible) continue;
    if (auto* l = dynamic_cast<gameui::PixelLabel*>(c.get()); l && l->name == "Caption") {
      const float h = l->min_size().y;
      l->set_rect({0, (w.size.y - h) * 0.5f + 1}, {w.size.x, h});
    }
    fit_captions(*c);
  }
}
}  // namespace

Screen::Screen(std::string name) : ui::Layer(std::move(name)) {
  root().mouse_filter = ui::MouseFilter::Stop;
  tips_ = root().add<ui::Drawn>("Tooltip", [this](ui::Painter& p, ui::Drawn&) {
    // Climbs from the hovered widget to the nearest TipButton with a text, so hovering a child of
    // the button counts too.
    for (ui::Widget* w = hovered(); w; w = w->parent())
      if (auto* t = dynamic_cast<TipButton*>(w); t && !t->tip.empty()) {
        const ui::TextStyle st{13, CREAM};
        const glm::vec2 m = p.measure(t->tip, 13);
        glm::vec2 at = pointer() + glm::vec2(14, 18);
        // Keeps the box inside the right edge: a text 200 wide on a 1280 screen starts at 1064 at
        // most, and its box, 212 wide, ends at 1276.
        at.x = std::min(at.x, size().x - m.x - 16);
        at.y = std::min(at.y, size().y - m.y - 12);
        p.panel(at, m + glm::vec2(12, 8), ui::Style{{0.04f, 0.05f, 0.1f, 0.96f}, GOLD4, 1.0f, 4.0f});
        p.text_line(t->tip, at + glm::vec2(6, 4), st);
        return;
      }
  });
  tips_->z = 1000;
}

// laid_ starts at -1, so the first call always runs layout. That happens here and not in the
// constructor, so a derived screen can finish creating its widgets first. layout comes before
// frame, which can therefore rely on placed widgets.
void Screen::process(double dt) {
  const glm::vec2 s = size();
  tips_->size = s;
  fit_captions(root());
  if (s != laid_) {
    laid_ = s;
    layout(s);
  }
  frame(dt);
  ui::Layer::process(dt);
}

}  // namespace vo::frontend
