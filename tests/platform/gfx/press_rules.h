// The buttons' press and drag rules as one table of pointer steps, run on any button kind of the
// widget kit or the game.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/ui/layer.h"

namespace vo::ui::testing {

// `add` puts a button on the layer at (10, 10), 150 by 30, whose every press adds one to
// `presses`, and returns it; the button kind has public `down`.
template <class B>
void check_press_rules(const std::function<B*(Layer& layer, int& presses)>& add) {
  using T = UiEvent::Type;
  struct Step {
    T type;
    glm::vec2 at;
    int button = 1;
  };
  struct Case {
    const char* what;
    int pointer;
    std::vector<Step> steps;
    int presses;
  } cases[] = {
      {"press and release inside", -1, {{T::PointerMove, {20, 20}}, {T::PointerDown, {20, 20}}, {T::PointerUp, {30, 22}}}, 1},
      {"dragged out, released outside", -1,
       {{T::PointerMove, {20, 20}}, {T::PointerDown, {20, 20}}, {T::PointerMove, {400, 20}}, {T::PointerUp, {400, 20}}}, 0},
      {"dragged out and back", -1,
       {{T::PointerMove, {20, 20}}, {T::PointerDown, {20, 20}}, {T::PointerMove, {400, 20}}, {T::PointerMove, {20, 20}},
        {T::PointerUp, {20, 20}}},
       0},
      {"right button", -1, {{T::PointerMove, {20, 20}}, {T::PointerDown, {20, 20}, 3}, {T::PointerUp, {20, 20}, 3}}, 0},
      {"release without a press", -1, {{T::PointerMove, {20, 20}}, {T::PointerUp, {20, 20}}}, 0},
      {"touch tap", 0, {{T::PointerDown, {20, 20}}, {T::PointerUp, {20, 20}}}, 1},
      {"touch dragged off", 0, {{T::PointerDown, {20, 20}}, {T::PointerMove, {400, 20}}, {T::PointerUp, {20, 20}}}, 0},
      {"second finger dragged off", 1, {{T::PointerDown, {20, 20}}, {T::PointerMove, {400, 20}}, {T::PointerUp, {20, 20}}},
       0},
  };
  for (const Case& c : cases) {
    Layer layer;
    layer.set_view({800, 600}, 1.0f);
    int presses = 0;
    B* b = add(layer, presses);
    for (const Step& s : c.steps) {
      UiEvent e;
      e.type = s.type;
      e.pos = s.at;
      e.pointer = c.pointer;
      e.button = s.button;
      const bool consumed = layer.route(e);
      if ((s.type == T::PointerDown || s.type == T::PointerUp) && s.button == 1 && b->contains(s.at)) {
        EXPECT_TRUE(consumed) << c.what;
      }
      if (s.type == T::PointerMove && !b->contains(s.at)) {
        EXPECT_FALSE(b->down) << c.what << ": already off when the pointer leaves";
      }
    }
    EXPECT_EQ(presses, c.presses) << c.what;
    EXPECT_FALSE(b->down) << c.what;
  }
}

}  // namespace vo::ui::testing
