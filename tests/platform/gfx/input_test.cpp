// The action map and per-frame action state, driven by synthetic SDL events.
#include <SDL2/SDL.h>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "platform/input/input.h"

namespace vo::input {
namespace {

// Feeds hand-built SDL events straight to `process_event` and checks the action, axis, listener
// and touch state that results. The helpers zero the whole event and set just the fields a test
// needs, so no window or SDL event queue takes part. Each test makes its own `Input`, but within a
// test the events build on each other, so their order matters. Press and release edges last until
// `begin_frame`, while held state carries across it.
SDL_Event key(SDL_Scancode sc, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = sc;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}
SDL_Event mouse(int button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = Uint8(button);
  e.button.x = 10;
  e.button.y = 20;
  return e;
}
SDL_Event wheel(int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = y;
  return e;
}
// SDL gives finger positions as fractions of the window, so `x` and `y` run from 0 to 1 here, not
// in pixels.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// The shell's rows that share keys or use several bindings.
Input shell_input() {
  Input in;
  EXPECT_TRUE(in.map.add_keys("up", {"W", "Up"}));
  EXPECT_TRUE(in.map.add_keys("jump", {"Shift"}));
  // J is bound here and again to "quests", and "attack" also takes the left mouse button, so the
  // tests cover one key driving two actions and one action with two kinds of binding.
  EXPECT_TRUE(in.map.add_keys("attack", {"J"}));
  in.map.add_mouse_button("attack", SDL_BUTTON_LEFT);
  EXPECT_TRUE(in.map.add_keys("chat", {"Return", "Keypad Enter"}));
  EXPECT_TRUE(in.map.add_keys("quests", {"J"}));
  in.map.add_wheel("zoom_in", Wheel::Up);
  return in;
}

TEST(InputMap, PressHoldReleaseAcrossFrames) {
  Input in = shell_input();
  struct Step {
    SDL_Event ev;
    // False keeps the edges of the step before: the mouse release then reads as both just pressed
    // and just released. The wheel shows both edges from a single event, as it has no held state.
    bool new_frame;
    const char* action;
    bool pressed, just_pressed, just_released;
  };
  // Each row starts from the keys the earlier rows left down. W then Up gives one press edge, and
  // the release edge comes when the second of the two keys goes up.
  const Step steps[] = {
      {key(SDL_SCANCODE_J, true), true, "attack", true, true, false},
      {key(SDL_SCANCODE_J, true, true), true, "attack", true, false, false},  // repeat
      {key(SDL_SCANCODE_J, false), true, "quests", false, false, true},
      {key(SDL_SCANCODE_W, true), true, "up", true, true, false},
      {key(SDL_SCANCODE_UP, true), true, "up", true, false, false},
      {key(SDL_SCANCODE_W, false), true, "up", true, false, false},  // Up still held
      {key(SDL_SCANCODE_UP, false), true, "up", false, false, true},
      {key(SDL_SCANCODE_LSHIFT, true), true, "jump", true, true, false},
      {key(SDL_SCANCODE_KP_ENTER, true), true, "chat", true, true, false},
      {mouse(SDL_BUTTON_LEFT, true), true, "attack", true, true, false},
      {mouse(SDL_BUTTON_LEFT, false), false, "attack", false, true, true},  // same frame
      {wheel(1), true, "zoom_in", false, true, true},
      {key(SDL_SCANCODE_ESCAPE, true), true, kCancel, true, true, false},
  };
  int i = 0;
  for (const Step& s : steps) {
    // The frame must start before the event; started after it, it would clear the edges checked
    // below.
    if (s.new_frame) in.begin_frame();
    in.process_event(s.ev);
    EXPECT_EQ(in.is_pressed(s.action), s.pressed) << "step " << i;
    EXPECT_EQ(in.just_pressed(s.action), s.just_pressed) << "step " << i;
    EXPECT_EQ(in.just_released(s.action), s.just_released) << "step " << i;
    ++i;
  }
  // One key press is seen by both actions bound to it.
  in.begin_frame();
  // J went up in step 2 and the left button in step 10, so this counts as a fresh press for both
  // actions.
  in.process_event(key(SDL_SCANCODE_J, true));
  EXPECT_TRUE(in.just_pressed("attack"));
  EXPECT_TRUE(in.just_pressed("quests"));
  EXPECT_FALSE(in.is_pressed("unknown_action"));
}

TEST(InputMap, AxesAndForcedActions) {
  Input in;
  in.map.add_keys("left", {"A"});
  in.map.add_keys("right", {"D"});
  in.map.add_keys("up", {"W"});
  in.map.add_keys("down", {"S"});
  in.process_event(key(SDL_SCANCODE_D, true));
  in.process_event(key(SDL_SCANCODE_W, true));
  EXPECT_FLOAT_EQ(in.axis("left", "right"), 1.0f);
  glm::vec2 v = in.vector("left", "right", "up", "down");
  // Right and up together would be (1, -1), about 1.41 long; the result is scaled to length 1,
  // roughly (0.71, -0.71). Up is negative y.
  EXPECT_NEAR(glm::length(v), 1.0f, 1e-5f);
  EXPECT_GT(v.x, 0.0f);
  EXPECT_LT(v.y, 0.0f);
  in.process_event(key(SDL_SCANCODE_A, true));
  EXPECT_FLOAT_EQ(in.axis("left", "right"), 0.0f);

  // The back button presses cancel by code, holds it for frames, then releases it.
  in.begin_frame();
  in.press_action(kCancel);
  EXPECT_TRUE(in.just_pressed(kCancel));
  // Two frame starts with no event between them show that a press made by code stays held until it
  // is released by code.
  in.begin_frame();
  in.begin_frame();
  EXPECT_TRUE(in.is_pressed(kCancel));
  in.release_action(kCancel);
  EXPECT_TRUE(in.just_released(kCancel));
  EXPECT_FALSE(in.is_pressed(kCancel));
}

TEST(InputEvents, ListenersOrderHandledAndOwners) {
  Input in;
  std::vector<std::string> seen;
  auto owner = LifeToken::make();
  // Added in the order -5, 10, 0 but called from the highest priority down: "ui", "shell", "low".
  in.add_listener([&](InputEvent& e) { seen.push_back("low"); }, -5);
  in.add_listener([&](InputEvent& e) {
    seen.push_back("ui");
    // Marking the event handled keeps it from the listeners of lower priority, so the click below
    // records "ui" alone.
    if (e.type == InputEvent::MouseDown) e.handled = true;
  }, 10);
  in.add_listener(owner, [&](InputEvent& e) { seen.push_back("shell"); }, 0);

  in.process_event(key(SDL_SCANCODE_F10, true));
  EXPECT_EQ(seen, (std::vector<std::string>{"ui", "shell", "low"}));
  seen.clear();
  in.process_event(mouse(SDL_BUTTON_LEFT, true));
  EXPECT_EQ(seen, (std::vector<std::string>{"ui"}));
  EXPECT_TRUE(in.mouse_down(SDL_BUTTON_LEFT));  // state updates even when handled
  seen.clear();
  // Revoking the token silences the listener added with it; after the next event 2 of the 3
  // listeners are counted.
  owner.revoke();
  in.process_event(key(SDL_SCANCODE_F10, false));
  EXPECT_EQ(seen, (std::vector<std::string>{"ui", "low"}));
  EXPECT_EQ(in.listener_count(), 2u);

  // Event kinds that are notices, not actions.
  std::vector<InputEvent::Type> types;
  in.add_listener([&](InputEvent& e) { types.push_back(e.type); }, 100);
  SDL_Event q{};
  q.type = SDL_QUIT;
  SDL_Event pause{};
  pause.type = SDL_APP_WILLENTERBACKGROUND;
  in.process_event(key(SDL_SCANCODE_AC_BACK, true));
  in.process_event(pause);
  in.process_event(q);
  // The exact list also shows that the back key yields just `GoBack`, with no key event beside it.
  EXPECT_EQ(types, (std::vector<InputEvent::Type>{InputEvent::GoBack, InputEvent::Pause, InputEvent::Quit}));
  EXPECT_FALSE(in.is_pressed(kCancel));  // going back is not the cancel key
  EXPECT_TRUE(in.quit_requested());
}

TEST(InputEvents, TouchIndicesAndPositions) {
  Input in;
  // Fractions are scaled by this size: x 0.6 becomes 600, and y 0.2 becomes 100.
  in.window_size = {1000, 500};
  std::vector<std::pair<int, glm::vec2>> downs;
  in.add_listener([&](InputEvent& e) {
    if (e.type == InputEvent::TouchDown) downs.push_back({e.touch_index, e.position});
  });
  in.process_event(finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f));
  in.process_event(finger(SDL_FINGERDOWN, 78, 0.1f, 0.2f));
  in.process_event(finger(SDL_FINGERMOTION, 77, 0.6f, 0.5f));
  EXPECT_FLOAT_EQ(in.touches().at(0).x, 600.0f);
  in.process_event(finger(SDL_FINGERUP, 77, 0.6f, 0.5f));
  in.process_event(finger(SDL_FINGERDOWN, 79, 0.9f, 0.9f));  // takes the freed index 0
  ASSERT_EQ(downs.size(), 3u);
  EXPECT_EQ(downs[0].first, 0);
  EXPECT_EQ(downs[1].first, 1);
  EXPECT_FLOAT_EQ(downs[1].second.y, 100.0f);
  EXPECT_EQ(downs[2].first, 0);
  // Finger 78 kept index 1 when 77 lifted, so 78 and 79 are the two still down.
  EXPECT_EQ(in.touches().size(), 2u);
}

}  // namespace
}  // namespace vo::input
