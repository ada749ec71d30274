// Layer: a scene node that owns a widget tree and draws it over the window at the window's
// resolution. The program draws every live layer of the group "ui_layers" in joining order and
// hands them the window's input (`handle`) before the world sees it. The UI scale multiplies
// every interface unit; the layer's own size is the window's divided by it.
#pragma once
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/render/canvas.h"
#include "platform/scene/node.h"
#include "platform/ui/widget.h"

namespace vo::input {
struct InputEvent;
}

namespace vo::ui {

inline constexpr const char* kLayerGroup = "ui_layers";

class Layer : public Node {
 public:
  // Without an atlas the program's shared one is used.
  explicit Layer(std::string name = "UiLayer", GlyphAtlas* atlas = nullptr);
  ~Layer() override;

  Widget& root() { return *root_; }
  GlyphAtlas& atlas() { return *atlas_; }
  bool visible = true;
  // Layers draw in ascending order (joining order within one order) and take input topmost first.
  int order = 0;

  // The window's drawable size and the UI scale (at least 0.25).
  void set_view(glm::ivec2 window_px, float ui_scale);
  float scale() const { return scale_; }
  glm::vec2 size() const { return size_; }
  glm::ivec2 window_px() const { return window_; }

  // Steps every shown widget (called from the node's process).
  void update_widgets(double dt);
  void draw(render::Canvas2D& canvas);
  // Routes one window event; marks it handled when a widget consumed it.
  void handle(input::InputEvent& e);
  // Routes one event in the layer's units (tests and `handle`). Returns whether it was consumed.
  bool route(UiEvent& e);

  // The topmost widget under a point that does not ignore the pointer, or null.
  Widget* hit(glm::vec2 point);
  Widget* hovered() const { return hover_; }
  // The mouse's last position in the layer's units.
  glm::vec2 pointer() const { return pointer_; }
  Widget* focus() const { return focus_; }
  void set_focus(Widget* w);
  // A shown modal widget takes every pointer and key event; the last pushed is on top.
  void push_modal(Widget* w);
  void pop_modal(Widget* w);
  Widget* modal() const;
  // Whether the pointer at `point` would reach a widget (a modal counts everywhere).
  bool over_widget(glm::vec2 point);

 protected:
  void enter() override;
  void process(double dt) override;
  // A pointer event that no widget consumed (and no modal box held), before it leaves the layer.
  virtual void unclaimed(UiEvent& e) {}

 private:
  friend class Widget;
  void forget(Widget* w);
  void deliver(Widget* target, UiEvent& e);
  void set_hover(Widget* w, const UiEvent& from);
  Widget* hit_in(Widget& w, glm::vec2 point);

  GlyphAtlas* atlas_;
  std::unique_ptr<Widget> root_;
  float scale_ = 1.0f;
  glm::vec2 size_{1280, 720};
  glm::ivec2 window_{1280, 720};
  glm::vec2 pointer_{-1.0e9f};
  Widget* hover_ = nullptr;
  Widget* focus_ = nullptr;
  std::unordered_map<int, Widget*> capture_;  // pointer -> widget pressed on
  std::vector<Widget*> modals_;
};

}  // namespace vo::ui
