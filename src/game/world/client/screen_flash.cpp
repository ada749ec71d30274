/*
 * A widget that counts its own time, draws one rectangle with falling alpha and, when its time is
 * up, hides and queues its own removal. screen_flash only adds it to the layer's root; the layer's
 * updates do the rest.
 */
#include "game/world/client/screen_flash.h"

#include <algorithm>

#include "platform/ui/painter.h"

namespace vo::world {

namespace {
class ScreenFlash : public ui::Widget {
 public:
  // A duration of zero or less becomes 1 ms, which keeps the division in draw defined.
  ScreenFlash(glm::vec3 color, double alpha, double dur)
      : ui::Widget("ScreenFlash"), color_(color), alpha_(alpha), dur_(std::max(dur, 1e-3)) {}

  void update(double dt) override {
    t_ += dt;
    if (t_ < dur_ || done_) return;
    done_ = true;
    visible = false;
    // Taken out after the layer's pass over its widgets.
    ui::Layer* l = layer();
    if (!l || !l->tree()) return;
    // The widget is looked up by address among the root's children, so one already removed is
    // never dereferenced.
    l->tree()->call_deferred(l->life_token(), [l, me = static_cast<ui::Widget*>(this)] {
      for (const auto& c : l->root().children())
        if (c.get() == me) {
          l->root().remove_child(me);
          return;
        }
    });
  }
  void draw(ui::Painter& p) override {
    if (parent()) size = parent()->size;
    const double a = alpha_ * std::clamp(1.0 - t_ / dur_, 0.0, 1.0);
    p.rect({0.0f, 0.0f}, size, {color_, float(a)});
  }

 private:
  glm::vec3 color_;
  double alpha_, dur_;
  double t_ = 0.0;
  bool done_ = false;
};
}  // namespace

void screen_flash(ui::Layer& layer, glm::vec3 color, double alpha, double dur) {
  ui::Widget& root = layer.root();
  auto* f = root.add<ScreenFlash>(color, alpha, dur);
  f->set_rect({0.0f, 0.0f}, root.size);
}

}  // namespace vo::world
