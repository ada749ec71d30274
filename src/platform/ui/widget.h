// The 2D widget kit: a tree of widgets drawn by a Layer over the window and fed the window's
// input. Positions and sizes are interface units (window pixels divided by the layer's UI scale),
// relative to the parent. Siblings draw in ascending `z`, in child order within one `z`; the
// pointer reaches the topmost widget under it that does not ignore it, and an event not consumed
// there passes to the parents of widgets whose filter is `Pass`.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/ui/painter.h"

namespace vo::ui {

class Layer;

enum class MouseFilter { Stop, Pass, Ignore };
// The pointer's look while it is over a widget.
enum class Cursor { Arrow, Hand, Text };

struct UiEvent {
  enum Type { PointerDown, PointerUp, PointerMove, Wheel, Key, Text, Enter, Leave } type = PointerMove;
  int pointer = -1;   // -1 the mouse, else the touch index
  int button = 1;     // mouse button (1 left, 2 middle, 3 right); touches are 1
  glm::vec2 pos{0};   // in the layer's units
  glm::vec2 local{0};  // relative to the widget receiving the event
  glm::vec2 wheel{0};
  int scancode = 0, keycode = 0;
  uint16_t mods = 0;
  bool pressed = true;  // key events: down or up
  bool repeat = false;
  std::string text;
  bool consumed = false;
  bool is_touch() const { return pointer >= 0; }
};

class Widget {
 public:
  explicit Widget(std::string name = {});
  virtual ~Widget();
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;

  std::string name;
  glm::vec2 pos{0}, size{0};
  bool visible = true;
  int z = 0;
  MouseFilter mouse_filter = MouseFilter::Ignore;
  float opacity = 1.0f;
  // Draws the widget and its subtree scaled by this factor about its top-left corner: `size`
  // and the children's rectangles are in the widget's own units, its footprint in the parent is
  // `size * scale`, and the pointer reaches it there.
  float scale = 1.0f;
  bool clip_children = false;
  bool focusable = false;
  Cursor cursor = Cursor::Arrow;

  template <class T, class... A>
  T* add(A&&... args) {
    return static_cast<T*>(add_child(std::make_unique<T>(std::forward<A>(args)...)));
  }
  Widget* add_child(std::unique_ptr<Widget> w);
  std::unique_ptr<Widget> remove_child(Widget* w);
  // Moves a child to the end of the list (drawn last within its `z`).
  void move_to_end(Widget* w);
  const std::vector<std::unique_ptr<Widget>>& children() const { return children_; }
  Widget* parent() const { return parent_; }
  Layer* layer() const { return layer_; }

  glm::vec2 global_pos() const;
  // The product of the scales of the widget and its ancestors: one own unit in layer units.
  float global_scale() const;
  // A point in the layer's units in the widget's own units, relative to its top-left corner.
  glm::vec2 to_local(glm::vec2 point) const;
  // Whether a point in the layer's units lies inside the widget's rectangle.
  bool contains(glm::vec2 point) const;
  // Visible with every ancestor.
  bool shown() const;
  void set_rect(glm::vec2 p, glm::vec2 s) {
    pos = p;
    size = s;
  }

  virtual glm::vec2 min_size() { return {0, 0}; }
  // Every frame while shown.
  virtual void update(double dt) {}
  virtual void draw(Painter& p) {}
  // After the children.
  virtual void draw_over(Painter& p) {}
  virtual void on_event(UiEvent& e) {}
  virtual void on_focus(bool gained) {}
  // Called before on_event when set.
  std::function<void(UiEvent&)> on_input;

  void grab_focus();
  void release_focus();
  bool has_focus() const;

 private:
  friend class Layer;
  void attach(Layer* l);
  Widget* parent_ = nullptr;
  Layer* layer_ = nullptr;
  std::vector<std::unique_ptr<Widget>> children_;
};

// Draws a subtree: the widget, its children by `z` and order, then its `draw_over`.
void draw_tree(Widget& w, Painter& p);

// The pointer's coming (sets `hover`) and going (drops `hover` and a held press); true for either.
bool track_hover(const UiEvent& e, bool& hover, bool& down);

// What one event did to a button's press.
enum class PressStep { None, Held, LetGo, Pressed };

// The buttons' press rules, on the button's `hover` and `down`: the pointer's coming and going
// as `track_hover`; a left press is consumed and held when `enabled`;
// a touch dragged off the button lets go of it (the mouse does so through Leave); a left release
// is consumed and ends the held press: `Pressed` over the button, else `LetGo`.
PressStep track_press(const Widget& w, UiEvent& e, bool& hover, bool& down, bool enabled = true);

}  // namespace vo::ui
