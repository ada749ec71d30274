/*
 * Steps and draws one widget tree and turns the window's input into events for it. handle()
 * translates a window event into the layer's units and gives it to route(), which picks a target
 * by hit test, by the pointer's capture or by focus; deliver() then climbs from that target
 * through its parents. Hover, focus, captures and the modal stack are bare pointers to widgets,
 * and forget() is what takes a widget out of all of them.
 */
#include "platform/ui/layer.h"

#include <algorithm>

#include "platform/input/input.h"

#include <SDL.h>

namespace vo::ui {

Layer::Layer(std::string name, GlyphAtlas* atlas)
    : Node(std::move(name)), atlas_(atlas ? atlas : &GlyphAtlas::shared()), root_(std::make_unique<Widget>("root")) {
  root_->attach(this);
  root_->size = size_;
}

// Resetting here matters for order: members are destroyed last declared first, so capture_ and
// modals_ would otherwise be gone before the widgets are. reset() also makes root_ null before it
// deletes the tree, which the checks of root_ in this class then see.
Layer::~Layer() {
  // The widgets go first; nothing routes to them afterwards.
  root_.reset();
}

void Layer::enter() { add_to_group(kLayerGroup); }

void Layer::process(double dt) { update_widgets(dt); }

// Both lower limits keep the division sound. A 1920 x 1080 window at scale 1.5 gives a layer of
// 1280 x 720 units.
void Layer::set_view(glm::ivec2 window_px, float ui_scale) {
  window_ = glm::max(window_px, glm::ivec2(1));
  scale_ = std::max(0.25f, ui_scale);
  size_ = glm::vec2(window_) / scale_;
  root_->size = size_;
}

namespace {
// A hidden widget stops the walk for its whole subtree; a parent is updated before its children.
void update_tree(Widget& w, double dt) {
  if (!w.visible) return;
  w.update(dt);
  // A widget may add or remove children while it updates: walk by index.
  for (size_t i = 0; i < w.children().size(); ++i) update_tree(*w.children()[i], dt);
}
}  // namespace

void Layer::update_widgets(double dt) {
  if (root_) update_tree(*root_, dt);
}

void Layer::draw(render::Canvas2D& canvas) {
  if (!visible || !root_) return;
  Painter p(canvas, *atlas_, scale_);
  draw_tree(*root_, p);
}

// Clears the pointers silently: the widget gets neither a Leave event nor on_focus(false). Several
// pointers may be pressed on one widget, so the whole capture map is searched.
void Layer::forget(Widget* w) {
  if (hover_ == w) hover_ = nullptr;
  if (focus_ == w) focus_ = nullptr;
  for (auto it = capture_.begin(); it != capture_.end();)
    it = it->second == w ? capture_.erase(it) : std::next(it);
  modals_.erase(std::remove(modals_.begin(), modals_.end(), w), modals_.end());
}

// focus_ changes before either callback runs, so a callback that reads focus() sees the new
// widget, and one that sets the same focus again returns at once.
void Layer::set_focus(Widget* w) {
  if (focus_ == w) return;
  Widget* old = focus_;
  focus_ = w;
  if (old) old->on_focus(false);
  if (w) w->on_focus(true);
}

// Removing it first keeps a widget in the stack at most once; pushing a again onto [a, b] gives
// [b, a].
void Layer::push_modal(Widget* w) {
  pop_modal(w);
  modals_.push_back(w);
}

void Layer::pop_modal(Widget* w) { modals_.erase(std::remove(modals_.begin(), modals_.end(), w), modals_.end()); }

// A hidden box keeps its place in the stack but blocks nothing until it is shown again.
Widget* Layer::modal() const {
  for (auto it = modals_.rbegin(); it != modals_.rend(); ++it)
    if ((*it)->shown()) return *it;
  return nullptr;
}

// Children are tried before the widget itself, and without clip_children they can be hit outside
// its bounds. A widget that ignores the pointer still lets its children be hit.
Widget* Layer::hit_in(Widget& w, glm::vec2 point) {
  if (!w.visible) return nullptr;
  const bool inside = w.contains(point);
  if (w.clip_children && !inside) return nullptr;
  // Topmost first: reverse drawing order.
  std::vector<Widget*> order;
  for (const auto& c : w.children()) order.push_back(c.get());
  // The stable sort keeps child order within one z, so the later of two equals is tried first: a,
  // b, c with z 0, 1, 0 are tried as b, c, a.
  std::stable_sort(order.begin(), order.end(), [](const Widget* a, const Widget* b) { return a->z < b->z; });
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (Widget* h = hit_in(**it, point)) return h;
  return inside && w.mouse_filter != MouseFilter::Ignore ? &w : nullptr;
}

Widget* Layer::hit(glm::vec2 point) {
  if (!visible || !root_) return nullptr;
  if (Widget* m = modal()) return hit_in(*m, point);
  return hit_in(*root_, point);
}

bool Layer::over_widget(glm::vec2 point) { return visible && (modal() || hit(point)); }

// For pointer events the filter decides how far the climb goes: Stop consumes the event and ends
// it, Ignore ends it unconsumed, Pass lets the parent have it. Key and text events disregard the
// filter and climb until consumed. on_input runs before on_event and can keep the event from it.
void Layer::deliver(Widget* target, UiEvent& e) {
  for (Widget* w = target; w && !e.consumed; w = w->parent()) {
    e.local = w->to_local(e.pos);
    if (w->on_input) w->on_input(e);
    if (!e.consumed) w->on_event(e);
    if (w->mouse_filter == MouseFilter::Stop && e.type != UiEvent::Key && e.type != UiEvent::Text) e.consumed = true;
    if (w->mouse_filter != MouseFilter::Pass && e.type != UiEvent::Key && e.type != UiEvent::Text) break;
  }
}

namespace {
// The system's pointer for a look (only with a video subsystem).
void show_cursor(Cursor c) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  // Each cursor is made on first use and kept; a failed creation leaves null and is tried again
  // next time.
  static SDL_Cursor* cursors[3] = {};
  const int i = int(c);
  if (!cursors[i])
    cursors[i] = SDL_CreateSystemCursor(c == Cursor::Hand   ? SDL_SYSTEM_CURSOR_HAND
                                        : c == Cursor::Text ? SDL_SYSTEM_CURSOR_IBEAM
                                                            : SDL_SYSTEM_CURSOR_ARROW);
  if (cursors[i]) SDL_SetCursor(cursors[i]);
}
}  // namespace

// The old widget gets Leave while hover_ still names it, the new one gets Enter once hover_ names
// it. Both get copies, with the position local to each.
void Layer::set_hover(Widget* w, const UiEvent& from) {
  if (hover_ == w) return;
  if (!hover_ || !w || hover_->cursor != w->cursor) show_cursor(w ? w->cursor : Cursor::Arrow);
  if (Widget* old = hover_) {
    UiEvent leave = from;
    leave.type = UiEvent::Leave;
    leave.local = old->to_local(leave.pos);
    old->on_event(leave);
  }
  hover_ = w;
  if (w) {
    UiEvent enter = from;
    enter.type = UiEvent::Enter;
    enter.local = w->to_local(enter.pos);
    w->on_event(enter);
  }
}

bool Layer::route(UiEvent& e) {
  e.consumed = false;
  if (!visible || !root_) return false;
  // Read before anything is delivered, so a click that closes the box is still withheld from what
  // lies under it.
  Widget* modal_w = modal();
  if (!e.is_touch() && (e.type == UiEvent::PointerMove || e.type == UiEvent::PointerDown || e.type == UiEvent::PointerUp))
    pointer_ = e.pos;
  switch (e.type) {
    case UiEvent::PointerMove: {
      Widget* target = hit(e.pos);
      if (!e.is_touch()) set_hover(target, e);
      // Hover follows the widget under the mouse, but the move goes to the widget pressed on, so a
      // drag goes on outside its bounds.
      if (auto it = capture_.find(e.pointer); it != capture_.end()) target = it->second;
      if (target) deliver(target, e);
      break;
    }
    case UiEvent::PointerDown: {
      Widget* target = hit(e.pos);
      if (!e.is_touch()) set_hover(target, e);
      // The focus goes to the nearest focusable widget at or above the target; with none, f is
      // null and the focus is cleared.
      Widget* f = target;
      while (f && !f->focusable) f = f->parent();
      // A click beside a modal box leaves the focus where it is.
      if (target || !modal_w) set_focus(f);
      if (target) {
        capture_[e.pointer] = target;
        deliver(target, e);
      }
      break;
    }
    case UiEvent::PointerUp: {
      Widget* target = nullptr;
      // The release goes to the widget pressed on, wherever the pointer is now. The capture is
      // erased before delivery, so the handler already runs without it.
      if (auto it = capture_.find(e.pointer); it != capture_.end()) {
        target = it->second;
        capture_.erase(it);
      } else {
        target = hit(e.pos);
      }
      if (target) deliver(target, e);
      break;
    }
    case UiEvent::Wheel:
      if (Widget* target = hit(e.pos)) deliver(target, e);
      break;
    case UiEvent::Key:
    case UiEvent::Text:
      if (focus_ && focus_->shown()) deliver(focus_, e);
      break;
    default:
      break;
  }
  // A modal box keeps every pointer and key event from what lies under it.
  if (modal_w && e.type != UiEvent::Enter && e.type != UiEvent::Leave) e.consumed = true;
  // unclaimed() may set consumed itself, since the result is read after it.
  if (!e.consumed && e.type != UiEvent::Key && e.type != UiEvent::Text) unclaimed(e);
  return e.consumed;
}

void Layer::handle(input::InputEvent& ie) {
  if (ie.handled || !visible) return;
  using IE = input::InputEvent;
  UiEvent e;
  // Pixels become layer units, the inverse of drawing: x = 300 at scale 1.5 is 200.
  e.pos = ie.position / scale_;
  e.mods = ie.mods;
  switch (ie.type) {
    case IE::MouseDown:
    case IE::MouseUp:
      e.type = ie.type == IE::MouseDown ? UiEvent::PointerDown : UiEvent::PointerUp;
      e.button = ie.button;
      break;
    case IE::MouseMove:
      e.type = UiEvent::PointerMove;
      break;
    case IE::TouchDown:
    case IE::TouchUp:
    case IE::TouchMove:
      e.type = ie.type == IE::TouchDown ? UiEvent::PointerDown : ie.type == IE::TouchUp ? UiEvent::PointerUp
                                                                                         : UiEvent::PointerMove;
      e.pointer = ie.touch_index;
      // Captures are keyed by this index, so each finger keeps its own pressed widget.
      break;
    case IE::WheelMove:
      e.type = UiEvent::Wheel;
      e.wheel = ie.wheel;
      break;
    case IE::KeyDown:
    case IE::KeyUp:
      e.type = UiEvent::Key;
      e.pressed = ie.type == IE::KeyDown;
      e.scancode = ie.scancode;
      e.keycode = ie.keycode;
      e.repeat = ie.repeat;
      break;
    case IE::Text:
      e.type = UiEvent::Text;
      e.text = ie.text;
      break;
    default:
      return;
  }
  if (route(e)) ie.handled = true;
}

}  // namespace vo::ui
