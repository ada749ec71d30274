// Input: the action map (named actions bound to physical keys, mouse buttons and wheel steps),
// per-frame action state, and the event list delivered to listeners (the UI, the shell) with a
// "handled" flag. Touch, the phone's go-back request and the application's pause/close notices
// arrive as events too. Works without a window: tests feed SDL events or InputEvents directly.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/jobs/life_token.h"

union SDL_Event;

namespace vo::input {

// The standard cancel action (Escape), which windows close on.
inline constexpr const char* kCancel = "ui_cancel";
inline constexpr const char* kAccept = "ui_accept";

enum class Wheel : int { Up = 1, Down = 2, Left = 3, Right = 4 };

struct Binding {
  enum Kind : uint8_t { Key, MouseButton, WheelStep } kind = Key;
  int code = 0;  // SDL scancode (physical key position), SDL mouse button, or Wheel
  bool operator==(const Binding& o) const { return kind == o.kind && code == o.code; }
};

// Physical key by its US-layout name ("W", "Up", "Space", "Left Shift", "Return", "Keypad Enter",
// "F10", "Escape", "Tab", "1"); -1 when unknown. "Shift" means the left shift key.
int scancode_from_name(std::string_view name);

class ActionMap {
 public:
  // Creates the action when it does not exist (no-op otherwise).
  void add_action(std::string_view action);
  bool has_action(std::string_view action) const;
  void erase_action(std::string_view action);
  void add_binding(std::string_view action, Binding b);  // creates the action when needed
  void add_key(std::string_view action, int scancode) { add_binding(action, {Binding::Key, scancode}); }
  // Adds keys by name; returns false when a name is unknown (the known ones are still added).
  bool add_keys(std::string_view action, std::initializer_list<std::string_view> names);
  void add_mouse_button(std::string_view action, int button) {
    add_binding(action, {Binding::MouseButton, button});
  }
  void add_wheel(std::string_view action, Wheel w) { add_binding(action, {Binding::WheelStep, int(w)}); }
  void clear_bindings(std::string_view action);
  const std::vector<Binding>* bindings(std::string_view action) const;
  // Actions bound to `b`, in the order they were created.
  std::vector<int> actions_for(const Binding& b) const;
  const std::vector<std::string>& actions() const { return names_; }
  int index_of(std::string_view action) const;

 private:
  std::vector<std::string> names_;
  std::vector<std::vector<Binding>> bindings_;
};

struct InputEvent {
  enum Type : uint8_t {
    KeyDown, KeyUp, MouseDown, MouseUp, MouseMove, WheelMove, TouchDown, TouchMove, TouchUp,
    Text, GoBack, Pause, Resume, Quit, FocusIn, FocusOut,
  } type = KeyDown;
  int scancode = 0;     // key events
  int keycode = 0;      // layout key (SDL keycode) for text-ish uses
  uint16_t mods = 0;
  bool repeat = false;  // key auto-repeat
  int button = 0;       // mouse button (1 left, 2 middle, 3 right)
  glm::vec2 position{0};  // mouse or touch position in window pixels
  glm::vec2 relative{0};  // movement since the last move event
  glm::vec2 wheel{0};     // wheel steps (+y up)
  int touch_index = 0;    // 0 for the first finger down, 1 for the second...
  std::string text;       // Text events (UTF-8)
  bool handled = false;   // set by a listener to stop delivery to later listeners
  // Actions this event presses or releases (filled by Input from its map).
  std::vector<int> actions;
  const class Input* source = nullptr;

  bool is_action(std::string_view action) const;
  bool is_pressed_event() const { return type == KeyDown || type == MouseDown || type == WheelMove; }
};

class Input {
 public:
  using Listener = std::function<void(InputEvent&)>;

  ActionMap map;

  Input();

  // Starts a new frame: "just pressed/released" refer to events after this call.
  void begin_frame();
  uint64_t frame() const { return frame_; }
  // Translates and delivers one SDL event (window events are ignored here).
  void process_event(const SDL_Event& e);
  // Delivers an event (updates action state first, then listeners).
  void feed(InputEvent e);
  // Polls every pending SDL event into process_event; `other` gets each raw event first
  // (e.g. the window's resize handling). Returns false once a quit was requested.
  bool pump(const std::function<void(const SDL_Event&)>& other = nullptr);

  bool is_pressed(std::string_view action) const;
  bool just_pressed(std::string_view action) const;
  bool just_released(std::string_view action) const;
  // 1 when pressed, else 0 (digital bindings).
  float strength(std::string_view action) const { return is_pressed(action) ? 1.0f : 0.0f; }
  // strength(positive) - strength(negative).
  float axis(std::string_view negative, std::string_view positive) const;
  // (axis(left, right), axis(up, down)), length at most 1.
  glm::vec2 vector(std::string_view left, std::string_view right, std::string_view up,
                   std::string_view down) const;
  // Presses or releases an action by code (e.g. the back button pressing cancel).
  void press_action(std::string_view action);
  void release_action(std::string_view action);

  bool key_down(int scancode) const;
  bool mouse_down(int button) const;
  glm::vec2 mouse_position() const { return mouse_; }
  // Fingers down: index -> position.
  const std::unordered_map<int, glm::vec2>& touches() const { return touch_pos_; }
  bool quit_requested() const { return quit_; }
  // Window size used to place touch points (SDL reports them normalised) when the event's
  // window cannot be asked.
  glm::ivec2 window_size{1280, 720};
  // Multiplies mouse and touch positions (window points to drawable pixels).
  glm::vec2 pixel_scale{1, 1};
  void clear_quit() { quit_ = false; }

  // Listeners run in descending priority, then in the order added. Returns an id.
  int add_listener(Listener fn, int priority = 0);
  // The listener is dropped once `owner` is revoked (a node's life token).
  int add_listener(const LifeToken& owner, Listener fn, int priority = 0);
  void remove_listener(int id);
  size_t listener_count() const;

  // Releases every held action (e.g. on focus loss).
  void release_all();

  // Text entry (shows the on-screen keyboard on phones) and the clipboard; no-ops without video.
  static void start_text_input();
  static void stop_text_input();
  static std::string clipboard();
  static void set_clipboard(const std::string& text);

 private:
  struct State {
    int held = 0;  // bindings holding it
    bool forced = false;  // press_action
    uint64_t pressed_frame = 0, released_frame = 0;
    bool down() const { return held > 0 || forced; }
  };
  struct ListenerEntry {
    int id;
    int priority;
    Listener fn;
    bool has_owner;
    LifeToken owner;
  };
  State* state(std::string_view action);
  const State* state(std::string_view action) const;
  void sync_states();
  void apply(InputEvent& e);
  void set_binding_down(const Binding& b, bool down, std::vector<int>* actions);
  int touch_index_for(int64_t finger, bool create);

  std::vector<State> states_;
  std::vector<Binding> held_;  // bindings physically down
  std::vector<ListenerEntry> listeners_;
  std::unordered_map<int64_t, int> fingers_;
  std::unordered_map<int, glm::vec2> touch_pos_;
  glm::vec2 mouse_{0};
  uint64_t frame_ = 1;
  int next_id_ = 1;
  bool quit_ = false;
};

}  // namespace vo::input
