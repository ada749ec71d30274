// The kit's widgets: panels, labels (plain or rich text, outline, shadow, word wrap, clipping),
// pictures, bars, buttons, text fields with a caret and a selection, scroll areas, stacks and
// grids, and modal boxes. Text that players supply goes in as plain text (`rich` off) or through
// utf8::escape_markup.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/resources.h"
#include "platform/ui/widget.h"

namespace vo::ui {

class Panel : public Widget {
 public:
  explicit Panel(std::string name = "Panel", Style style = {});
  Style style;
  void draw(Painter& p) override;
};

// A widget that paints with a function of its own.
class Drawn : public Widget {
 public:
  explicit Drawn(std::string name = "Drawn", std::function<void(Painter&, Drawn&)> paint = {});
  std::function<void(Painter&, Drawn&)> paint;
  void draw(Painter& p) override;
};

class Label : public Widget {
 public:
  explicit Label(std::string name = "Label", std::string text = {}, TextStyle style = {});

  void set_text(std::string t);
  const std::string& text() const { return text_; }
  void set_style(const TextStyle& st);
  const TextStyle& style() const { return style_; }
  void set_color(glm::vec4 c);
  void set_font_size(int size);
  // Markup ([b], [color=rrggbb]) is read when on; otherwise the text shows as it is.
  void set_rich(bool on);
  // Lines break at blanks to fit the label's width.
  void set_wrap(bool on);
  // Glyphs outside the label's rectangle are cut.
  bool clip = false;
  // Line alignment within the width (0 left, 0.5 centred, 1 right) and vertical placement
  // within the height (0 top, 0.5 centred, 1 bottom).
  float align = 0.0f, valign = 0.0f;
  // Without wrapping, the label's size follows its text (set on each layout).
  bool autosize = false;

  glm::vec2 min_size() override;
  void draw(Painter& p) override;
  int line_count();

 private:
  void relayout(Painter* p);
  std::string text_;
  TextStyle style_;
  bool rich_ = false, wrap_ = false;
  bool dirty_ = true;
  float laid_scale_ = 0.0f, laid_width_ = -1.0f;
  std::vector<Span> spans_;
  TextLayout lay_;
};

class Picture : public Widget {
 public:
  explicit Picture(std::string name = "Picture", render::TextureRef tex = nullptr);
  render::TextureRef texture;
  glm::vec4 modulate{1, 1, 1, 1};
  glm::vec4 uv{0, 0, 1, 1};
  void draw(Painter& p) override;
};

class Bar : public Widget {
 public:
  explicit Bar(std::string name = "Bar", glm::vec4 fill = {0.8f, 0.2f, 0.2f, 1.0f});
  double value = 0.0, max_value = 1.0;
  Style back{{0.04f, 0.04f, 0.05f, 0.9f}, {0.0f, 0.0f, 0.0f, 0.9f}, 1.0f, 3.0f};
  glm::vec4 fill;
  float fill_radius = 2.0f;
  // The filled share, 0..1.
  float ratio() const;
  void draw(Painter& p) override;
};

// A clickable button with a text. `pressed` fires on a release inside it after a press on it; a
// press dragged out is cancelled.
class Button : public Widget {
 public:
  explicit Button(std::string name = "Button", std::string text = {});
  std::string text;
  Style normal{{0.12f, 0.11f, 0.14f, 0.95f}, {0.55f, 0.45f, 0.28f, 1.0f}, 1.0f, 4.0f};
  Style hover_style{{0.18f, 0.16f, 0.2f, 0.95f}, {0.86f, 0.68f, 0.32f, 1.0f}, 1.0f, 4.0f};
  Style down_style{{0.08f, 0.07f, 0.09f, 0.95f}, {0.86f, 0.68f, 0.32f, 1.0f}, 1.0f, 4.0f};
  Style disabled_style{{0.1f, 0.1f, 0.1f, 0.8f}, {0.3f, 0.3f, 0.3f, 1.0f}, 1.0f, 4.0f};
  TextStyle text_style{14, {0.96f, 0.9f, 0.74f, 1.0f}};
  bool disabled = false;
  bool hover = false, down = false;
  std::function<void()> pressed;
  void on_event(UiEvent& e) override;
  void draw(Painter& p) override;
};

// One line of editable text: a caret, a selection (shift with arrows, a drag, Ctrl+A), cut, copy
// and paste, an optional character limit and a secret mode that shows dots.
class TextField : public Widget {
 public:
  explicit TextField(std::string name = "TextField");
  void set_text(std::string t);
  const std::string& text() const { return text_; }
  std::string placeholder;
  size_t max_chars = 0;  // 0: no limit
  bool secret = false;
  TextStyle text_style{15, {0.95f, 0.93f, 0.88f, 1.0f}};
  Style style{{0.03f, 0.03f, 0.04f, 0.92f}, {0.4f, 0.36f, 0.3f, 1.0f}, 1.0f, 3.0f};
  Style focus_style{{0.03f, 0.03f, 0.04f, 0.95f}, {0.86f, 0.68f, 0.32f, 1.0f}, 1.0f, 3.0f};
  std::function<void(const std::string&)> changed, submitted;

  // Caret and selection in characters; the selection runs between the anchor and the caret.
  size_t caret() const { return caret_; }
  size_t anchor() const { return anchor_; }
  void select(size_t anchor, size_t caret);
  std::string selected_text() const;
  // Types text at the caret, replacing the selection (control characters dropped).
  void insert(std::string_view s);

  void on_event(UiEvent& e) override;
  void on_focus(bool gained) override;
  void update(double dt) override;
  void draw(Painter& p) override;

 private:
  void erase_selection();
  size_t char_at(float x);
  std::string shown_text() const;
  std::vector<char32_t> chars_;
  std::string text_;
  size_t caret_ = 0, anchor_ = 0;
  double blink_ = 0.0;
  float scroll_ = 0.0f;
  bool dragging_ = false;
  void sync_text();
};

// Children laid out one after another; the stack's size follows them.
class Stack : public Widget {
 public:
  explicit Stack(std::string name = "Stack", bool vertical = true, float spacing = 0.0f);
  bool vertical;
  float spacing;
  void arrange();
  void update(double dt) override;
};

// Children placed in rows of `columns` cells of `cell` size with `spacing` between them.
class Grid : public Widget {
 public:
  explicit Grid(std::string name = "Grid", int columns = 4, glm::vec2 cell = {48, 48}, float spacing = 4.0f);
  int columns;
  glm::vec2 cell;
  float spacing;
  void arrange();
  void update(double dt) override;
};

// A clipped view of one content widget, scrolled vertically by the wheel, a drag (touch) or
// `scroll_to`.
class ScrollArea : public Widget {
 public:
  explicit ScrollArea(std::string name = "ScrollArea");
  Widget* content() const { return content_; }
  float scroll() const { return scroll_; }
  float max_scroll() const;
  void scroll_to(float y);
  float wheel_step = 40.0f;
  glm::vec4 bar_color{0.86f, 0.68f, 0.32f, 0.6f};
  void on_event(UiEvent& e) override;
  void update(double dt) override;
  void draw_over(Painter& p) override;

 private:
  Widget* content_;
  float scroll_ = 0.0f;
  std::optional<float> drag_from_;
};

// A centred modal box: title, text, an optional one-line field and a row of buttons. While shown
// it takes every pointer and key event of its layer; Escape presses the last button, Enter the
// first.
class ModalBox : public Widget {
 public:
  ModalBox(std::string title, std::string text, std::vector<std::string> buttons, glm::vec2 size = {420, 160},
           bool with_field = false);
  void popup();
  void hide();
  bool showing() const { return visible; }
  Label* title() const { return title_; }
  Label* message() const { return text_; }
  TextField* field() const { return field_; }
  const std::vector<Button*>& buttons() const { return buttons_; }
  Style style{{0.06f, 0.06f, 0.08f, 0.96f}, {0.86f, 0.68f, 0.32f, 1.0f}, 2.0f, 6.0f};
  std::function<void(int)> chosen;
  void on_event(UiEvent& e) override;
  void update(double dt) override;
  void draw(Painter& p) override;

 private:
  void choose(int i);
  Label* title_;
  Label* text_;
  TextField* field_ = nullptr;
  std::vector<Button*> buttons_;
};

}  // namespace vo::ui
