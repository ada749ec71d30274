/*
 * Keeps the widget tree and its geometry, draws it, and tracks button presses. Parents own their
 * children, while parent and layer are plain back pointers that attach() and the child methods
 * keep in step. Positions climb the tree through each ancestor's scale, and draw_tree walks down
 * it with the matching changes to the painter.
 */
#include "platform/ui/widget.h"

#include <algorithm>

#include "platform/ui/layer.h"

namespace vo::ui {

Widget::Widget(std::string n) : name(std::move(n)) {}

Widget::~Widget() {
  if (layer_) layer_->forget(this);
}

// The old layer is told while `layer_` still names it, and the recursion keeps a whole subtree on
// one layer.
void Widget::attach(Layer* l) {
  if (layer_ && layer_ != l) layer_->forget(this);
  layer_ = l;
  for (auto& c : children_) c->attach(l);
}

Widget* Widget::add_child(std::unique_ptr<Widget> w) {
  Widget* raw = w.get();
  raw->parent_ = this;
  raw->attach(layer_);
  children_.push_back(std::move(w));
  return raw;
}

// Finds direct children alone. Ownership passes to the caller, so dropping the result destroys the
// subtree.
std::unique_ptr<Widget> Widget::remove_child(Widget* w) {
  for (auto it = children_.begin(); it != children_.end(); ++it)
    if (it->get() == w) {
      std::unique_ptr<Widget> out = std::move(*it);
      children_.erase(it);
      out->parent_ = nullptr;
      out->attach(nullptr);
      return out;
    }
  return nullptr;
}

void Widget::move_to_end(Widget* w) {
  auto it = std::find_if(children_.begin(), children_.end(), [w](const auto& c) { return c.get() == w; });
  if (it == children_.end()) return;
  std::unique_ptr<Widget> keep = std::move(*it);
  children_.erase(it);
  children_.push_back(std::move(keep));
}

// A widget at x = 10 in a parent at 100 with scale 2 comes to 100 + 10 * 2 = 120; its own scale
// doesn't count.
glm::vec2 Widget::global_pos() const {
  // Each ancestor places this rectangle in its own units, which its scale maps to its parent's.
  glm::vec2 p = pos;
  for (const Widget* a = parent_; a; a = a->parent_) p = a->pos + p * a->scale;
  return p;
}

float Widget::global_scale() const {
  float s = 1.0f;
  for (const Widget* a = this; a; a = a->parent_) s *= a->scale;
  return s;
}

glm::vec2 Widget::to_local(glm::vec2 point) const { return (point - global_pos()) / global_scale(); }

// The right and bottom edges are outside, so a point on an edge shared by two siblings belongs to
// one of them.
bool Widget::contains(glm::vec2 point) const {
  const glm::vec2 l = to_local(point);
  return l.x >= 0 && l.y >= 0 && l.x < size.x && l.y < size.y;
}

bool Widget::shown() const {
  for (const Widget* a = this; a; a = a->parent_)
    if (!a->visible) return false;
  return true;
}

void Widget::grab_focus() {
  if (layer_) layer_->set_focus(this);
}

void Widget::release_focus() {
  if (layer_ && layer_->focus() == this) layer_->set_focus(nullptr);
}

bool Widget::has_focus() const { return layer_ && layer_->focus() == this; }

namespace {
// Children in drawing order: ascending z, child order within one z.
void sorted_children(const Widget& w, std::vector<Widget*>& out) {
  out.clear();
  for (const auto& c : w.children()) out.push_back(c.get());
  std::stable_sort(out.begin(), out.end(), [](const Widget* a, const Widget* b) { return a->z < b->z; });
}
}  // namespace

void draw_tree(Widget& w, Painter& p) {
  if (!w.visible || w.opacity <= 0.0f) return;
  const glm::vec2 saved_origin = p.origin;
  const float saved_opacity = p.opacity, saved_scale = p.scale();
  // The painter maps (origin + point) * scale to pixels: a scaled widget draws in a space whose
  // unit is `scale` times larger, with its origin divided to match.
  const float k = w.scale > 0.0f ? w.scale : 1.0f;
  // For pos 100 and scale 2 under an unscaled painter at origin 0, the origin becomes 50, and (50
  // + 0) * 2 is pixel 100 again.
  p.origin = (saved_origin + w.pos) / k;
  if (k != 1.0f) p.set_scale(saved_scale * k);
  p.opacity = saved_opacity * w.opacity;
  w.draw(p);
  if (!w.children().empty()) {
    // The clip covers the children alone; the widget's own draw and draw_over run outside it.
    if (w.clip_children) p.push_clip({0, 0}, w.size);
    std::vector<Widget*> order;
    sorted_children(w, order);
    for (Widget* c : order) draw_tree(*c, p);
    if (w.clip_children) p.pop_clip();
  }
  w.draw_over(p);
  p.origin = saved_origin;
  p.opacity = saved_opacity;
  if (k != 1.0f) p.set_scale(saved_scale);
}

bool track_hover(const UiEvent& e, bool& hover, bool& down) {
  if (e.type == UiEvent::Enter) {
    hover = true;
    return true;
  }
  if (e.type == UiEvent::Leave) {
    hover = down = false;
    return true;
  }
  return false;
}

PressStep track_press(const Widget& w, UiEvent& e, bool& hover, bool& down, bool enabled) {
  if (track_hover(e, hover, down)) return PressStep::None;
  switch (e.type) {
    case UiEvent::PointerDown:
      if (e.button != 1) return PressStep::None;
      e.consumed = true;
      // A disabled button has already consumed the press, so it doesn't pass on to the parents.
      if (!enabled) return PressStep::None;
      down = true;
      return PressStep::Held;
    case UiEvent::PointerMove:
      // Sliding back doesn't hold the button again, and the later release gives None.
      if (e.is_touch() && down && !w.contains(e.pos)) down = false;
      return PressStep::None;
    case UiEvent::PointerUp:
      if (e.button != 1) return PressStep::None;
      e.consumed = true;
      if (!down) return PressStep::None;
      down = false;
      return w.contains(e.pos) ? PressStep::Pressed : PressStep::LetGo;
    default:
      return PressStep::None;
  }
}

}  // namespace vo::ui
