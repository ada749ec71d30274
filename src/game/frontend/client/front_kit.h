// Pieces the front-end screens share: the button styler, text labels, parchment panels, the
// optional pictures loaded by path, the class portrait with its drawn fallback, and the layer
// every screen is.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include <glm/vec4.hpp>

#include "game/ui/client/pixel_label.h"
#include "platform/render/resources.h"
#include "platform/ui/layer.h"
#include "platform/ui/widgets.h"

namespace vo::frontend {

using ui::darkened;
using ui::lightened;
using ui::with_alpha;

inline constexpr glm::vec4 NAVY{0.05f, 0.07f, 0.13f, 1.0f};
inline constexpr glm::vec4 CREAM{0.96f, 0.9f, 0.74f, 1.0f};
inline constexpr glm::vec4 GOLD4{0.86f, 0.68f, 0.32f, 1.0f};
inline constexpr glm::vec4 INK{0.17f, 0.11f, 0.06f, 1.0f};
inline constexpr glm::vec4 PURPLE{0.42f, 0.22f, 0.6f, 1.0f};
inline constexpr glm::vec4 GREY_BLUE{0.32f, 0.38f, 0.5f, 1.0f};

// Styles a button as primary (gold) or secondary (navy); it takes no keyboard focus.
void sty(ui::Button* button, bool primary);
ui::Button* add_button(ui::Widget* parent, const std::string& text, bool primary, std::function<void()> pressed,
                       int font = 15);
ui::Label* add_label(ui::Widget* parent, const std::string& text, int size, glm::vec4 color, bool wrap = false);
gameui::PixelLabel* add_pixel(ui::Widget* parent, const std::string& text, float px, glm::vec4 color);
// Sets a pixel label's scale to `px`, or smaller so that its text is at most `room` wide.
void fit_pixel(gameui::PixelLabel* l, float px, float room);
// A parchment panel: gold border 4 wide, a drop shadow, purple corner diamonds and a thin gold
// frame 8 inside the edge.
ui::Drawn* add_parchment(ui::Widget* parent);
// A dark bar with a thin bronze border (top and bottom bars of the screens).
ui::Panel* add_bar(ui::Widget* parent);
// The two bars of the hero-stage screens: the top one, 52 high, with the logo at its left and a
// pixel-font title in its middle, and the bottom one, 54 high.
struct ScreenBars {
  ui::Panel *top = nullptr, *bottom = nullptr;
  gameui::PixelLabel *logo = nullptr, *title = nullptr;
  // Adds both under `root`, the top one first.
  void build(ui::Widget* root, const std::string& title_text);
  // Spans them across a screen of `size`.
  void layout(glm::vec2 size);
};
// A picture under `path` when the file is there; nullptr otherwise.
render::TextureRef optional_picture(std::string_view path);
// The class portrait: the 300 x 300 square at (110, 40) of "assets/ui/classes/<cls>.png", or a
// drawn emblem in the class accent when the picture is missing.
void draw_portrait(ui::Painter& p, std::string_view cls, glm::vec2 pos, glm::vec2 size);
// A picture over `size`, scaled to cover it (aspect kept, the overflow cropped) and zoomed by
// `zoom`; `pan` 0..1 places the visible window along the horizontal overflow.
void draw_cover(ui::Painter& p, const render::TextureRef& tex, glm::vec2 size, float zoom, float pan = 0.5f,
                float alpha = 1.0f);
// One line of the pixel font at scale `s`, its first row at `pos`.
void pixel_text(ui::Painter& p, glm::vec2 pos, std::string_view text, float s, glm::vec4 color);
// A small diamond centred at `c`.
void diamond(ui::Painter& p, glm::vec2 c, float r, glm::vec4 color);

// A button with a tooltip that its screen shows while the pointer rests on it.
class TipButton : public ui::Button {
 public:
  explicit TipButton(std::string tip = {}) : ui::Button("TipButton"), tip(std::move(tip)) {}
  std::string tip;
};
// A button whose caption is a line of the pixel font.
ui::Button* add_pixel_button(ui::Widget* parent, const std::string& text, float px, bool primary,
                             std::function<void()> pressed, glm::vec4 color);
void set_pixel_caption(ui::Button* b, const std::string& text);

// A front-end screen: a widget layer whose root fills the window and stops the pointer, laid out
// again whenever its size changes.
class Screen : public ui::Layer {
 public:
  explicit Screen(std::string name);

 protected:
  void process(double dt) override;
  // Places the widgets for the layer's size.
  virtual void layout(glm::vec2 size) {}
  // Every frame after the layout check.
  virtual void frame(double dt) {}
  glm::vec2 laid_{-1, -1};

 private:
  ui::Drawn* tips_ = nullptr;
};

}  // namespace vo::frontend
