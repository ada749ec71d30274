/*
 * Turns SDL events, or events handed in directly, into action state and a stream delivered to
 * listeners. SDL events are translated by process_event and passed to feed, which first updates
 * the state through apply and then runs the listeners in priority order until one marks the event
 * handled. An action is known by its index in the map, and that index also picks its slot in
 * states_ and fills InputEvent::actions. Pressed and released edges are stored as frame numbers
 * and compared with frame_, so begin_frame should run before the events of a new frame are pumped.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <string>

#include <SDL2/SDL.h>

namespace vo::input {

// The short names are matched exactly, case included, and rewritten to the names SDL knows, since
// SDL has "Left Shift" but no plain "Shift". SDL's unknown scancode is 0, so it is turned into -1
// to let callers test for a negative result.
int scancode_from_name(std::string_view name) {
  std::string n(name);
  if (n == "Shift") n = "Left Shift";
  if (n == "Ctrl" || n == "Control") n = "Left Ctrl";
  if (n == "Alt") n = "Left Alt";
  if (n == "Enter") n = "Return";
  if (n == "Esc") n = "Escape";
  SDL_Scancode sc = SDL_GetScancodeFromName(n.c_str());
  return sc == SDL_SCANCODE_UNKNOWN ? -1 : int(sc);
}

// --- action map ------------------------------------------------------------------------------

int ActionMap::index_of(std::string_view action) const {
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == action) return int(i);
  return -1;
}

// names_ and bindings_ run in parallel, so both grow together and an action's bindings sit at the
// index of its name.
void ActionMap::add_action(std::string_view action) {
  if (index_of(action) >= 0) return;
  names_.emplace_back(action);
  bindings_.emplace_back();
}

bool ActionMap::has_action(std::string_view action) const { return index_of(action) >= 0; }

void ActionMap::erase_action(std::string_view action) {
  int i = index_of(action);
  if (i < 0) return;
  names_.erase(names_.begin() + i);
  bindings_.erase(bindings_.begin() + i);
}

// add_action runs first so that index_of cannot return -1 when it picks the list. A binding
// already in the list is not added twice.
void ActionMap::add_binding(std::string_view action, Binding b) {
  add_action(action);
  auto& list = bindings_[size_t(index_of(action))];
  if (std::find(list.begin(), list.end(), b) == list.end()) list.push_back(b);
}

// An unknown name does not stop the loop: {"W", "Nope"} binds W and returns false. The action
// exists afterwards even when no name was known.
bool ActionMap::add_keys(std::string_view action, std::initializer_list<std::string_view> names) {
  bool all = true;
  add_action(action);
  for (auto n : names) {
    int sc = scancode_from_name(n);
    if (sc < 0) {
      all = false;
      continue;
    }
    add_key(action, sc);
  }
  return all;
}

void ActionMap::clear_bindings(std::string_view action) {
  int i = index_of(action);
  if (i >= 0) bindings_[size_t(i)].clear();
}

// The pointer refers into bindings_, so it must not be kept across a call that adds or erases
// actions.
const std::vector<Binding>* ActionMap::bindings(std::string_view action) const {
  int i = index_of(action);
  return i < 0 ? nullptr : &bindings_[size_t(i)];
}

std::vector<int> ActionMap::actions_for(const Binding& b) const {
  std::vector<int> out;
  for (size_t i = 0; i < bindings_.size(); ++i)
    if (std::find(bindings_[i].begin(), bindings_[i].end(), b) != bindings_[i].end())
      out.push_back(int(i));
  return out;
}

// The name is looked up in the source's map at the time of the call. An event that has not been
// through apply normally has no source and matches nothing.
bool InputEvent::is_action(std::string_view action) const {
  if (!source) return false;
  int i = source->map.index_of(action);
  return i >= 0 && std::find(actions.begin(), actions.end(), i) != actions.end();
}

// --- input state -----------------------------------------------------------------------------

Input::Input() {
  map.add_action(kCancel);
  map.add_key(kCancel, SDL_SCANCODE_ESCAPE);
  map.add_action(kAccept);
  map.add_key(kAccept, SDL_SCANCODE_RETURN);
  map.add_key(kAccept, SDL_SCANCODE_KP_ENTER);
}

// Moving the counter on ends every "just pressed" and "just released" at once, with no reset loop.
// A press stored as frame 7 stops counting as new when frame_ becomes 8. frame_ starts at 1 and
// the stored frames at 0, so an untouched action never looks freshly pressed.
void Input::begin_frame() { ++frame_; }

// Actions can be added to the public map at any time, so the slots are made to catch up here
// before they are indexed. Growing may move the states, so State pointers should not be kept
// across it.
void Input::sync_states() {
  if (states_.size() < map.actions().size()) states_.resize(map.actions().size());
}

Input::State* Input::state(std::string_view action) {
  int i = map.index_of(action);
  if (i < 0) return nullptr;
  sync_states();
  return &states_[size_t(i)];
}

// This version cannot grow states_, so an action with no slot yet gives nullptr, which the queries
// read as not pressed.
const Input::State* Input::state(std::string_view action) const {
  int i = map.index_of(action);
  if (i < 0 || size_t(i) >= states_.size()) return nullptr;
  return &states_[size_t(i)];
}

bool Input::is_pressed(std::string_view action) const {
  const State* s = state(action);
  return s && s->down();
}
// May be true in the same frame as just_released, for a quick tap or a wheel step.
bool Input::just_pressed(std::string_view action) const {
  const State* s = state(action);
  return s && s->pressed_frame == frame_;
}
bool Input::just_released(std::string_view action) const {
  const State* s = state(action);
  return s && s->released_frame == frame_;
}

float Input::axis(std::string_view negative, std::string_view positive) const {
  return strength(positive) - strength(negative);
}

glm::vec2 Input::vector(std::string_view left, std::string_view right, std::string_view up,
                        std::string_view down) const {
  glm::vec2 v{axis(left, right), axis(up, down)};
  const float len = std::sqrt(v.x * v.x + v.y * v.y);
  // Only vectors longer than 1 are scaled, so a diagonal (1, 1) of length 1.414 becomes about
  // (0.707, 0.707), while zero is returned as it is and never divided by.
  return len > 1.0f ? v / len : v;
}

void Input::press_action(std::string_view action) {
  State* s = state(action);
  if (!s) {
    map.add_action(action);
    s = state(action);
  }
  // No new press edge when a key already holds the action down.
  if (!s->down()) s->pressed_frame = frame_;
  s->forced = true;
}

// Undoes press_action only. If a bound key still holds the action, it stays down and no release
// edge is recorded.
void Input::release_action(std::string_view action) {
  State* s = state(action);
  if (!s || !s->forced) return;
  s->forced = false;
  if (!s->down()) s->released_frame = frame_;
}

void Input::release_all() {
  sync_states();
  for (auto& s : states_) {
    if (s.down()) s.released_frame = frame_;
    s.held = 0;
    s.forced = false;
  }
  // With held_ emptied, the key-up that arrives later for one of these keys is ignored instead of
  // being counted as a second release.
  held_.clear();
}

bool Input::key_down(int scancode) const {
  return std::find(held_.begin(), held_.end(), Binding{Binding::Key, scancode}) != held_.end();
}
bool Input::mouse_down(int button) const {
  return std::find(held_.begin(), held_.end(), Binding{Binding::MouseButton, button}) != held_.end();
}

// Counts how many bindings hold each action, so that edges appear only at the first press and the
// last release. With W and Up on one action: W down gives 1 and a press edge, Up down gives 2, W
// up gives 1, and Up up gives 0 and a release edge. The action list is filled before the early
// return, so key repeats still report their actions to listeners.
void Input::set_binding_down(const Binding& b, bool down, std::vector<int>* actions) {
  sync_states();
  auto it = std::find(held_.begin(), held_.end(), b);
  *actions = map.actions_for(b);
  if (down == (it != held_.end())) return;  // repeat, or a release of something never seen
  if (down) held_.push_back(b);
  else held_.erase(it);
  for (int a : *actions) {
    State& s = states_[size_t(a)];
    const bool was = s.down();
    // The floor at 0 matters when a binding is added while its key is already down: that press was
    // not counted, and its release would take the count to -1.
    s.held = std::max(0, s.held + (down ? 1 : -1));
    if (!was && s.down()) s.pressed_frame = frame_;
    if (was && !s.down()) s.released_frame = frame_;
  }
}

void Input::apply(InputEvent& e) {
  e.source = this;
  switch (e.type) {
    case InputEvent::KeyDown:
    case InputEvent::KeyUp:
      set_binding_down({Binding::Key, e.scancode}, e.type == InputEvent::KeyDown, &e.actions);
      break;
    case InputEvent::MouseDown:
    case InputEvent::MouseUp:
      mouse_ = e.position;
      set_binding_down({Binding::MouseButton, e.button}, e.type == InputEvent::MouseDown, &e.actions);
      break;
    case InputEvent::MouseMove:
      mouse_ = e.position;
      break;
    // Only the edge frames are written and held is untouched, so wheel actions show up in
    // just_pressed and just_released but not in is_pressed.
    case InputEvent::WheelMove: {
      sync_states();
      // A wheel step presses and releases its actions within the frame.
      auto step = [&](Wheel w) {
        for (int a : map.actions_for({Binding::WheelStep, int(w)})) {
          states_[size_t(a)].pressed_frame = frame_;
          states_[size_t(a)].released_frame = frame_;
          e.actions.push_back(a);
        }
      };
      if (e.wheel.y > 0) step(Wheel::Up);
      if (e.wheel.y < 0) step(Wheel::Down);
      if (e.wheel.x < 0) step(Wheel::Left);
      if (e.wheel.x > 0) step(Wheel::Right);
      break;
    }
    case InputEvent::TouchDown:
    case InputEvent::TouchMove:
      touch_pos_[e.touch_index] = e.position;
      break;
    case InputEvent::TouchUp:
      touch_pos_.erase(e.touch_index);
      break;
    case InputEvent::Quit:
      quit_ = true;
      break;
    case InputEvent::FocusOut:
      // Key releases may go to another window once focus is lost, which would leave actions stuck
      // down.
      release_all();
      break;
    default:
      break;
  }
}

// State is updated before delivery, so listeners see it current, and a handled event has still
// changed it.
void Input::feed(InputEvent e) {
  apply(e);
  // Copy: a listener may add or remove listeners.
  std::vector<ListenerEntry> ls = listeners_;
  for (auto& l : ls) {
    if (e.handled) break;
    if (l.has_owner && !l.owner.alive()) continue;
    // The copy may hold listeners removed during this delivery, so each id is checked against the
    // live list. Listeners added during it first run on the next event.
    if (std::none_of(listeners_.begin(), listeners_.end(), [&](auto& x) { return x.id == l.id; }))
      continue;  // removed by an earlier listener
    l.fn(e);
  }
  std::erase_if(listeners_, [](auto& l) { return l.has_owner && !l.owner.alive(); });
}

// Gives a new finger the lowest free index: with fingers 0 and 1 down, lifting 0 makes the next
// finger 0 again while the other stays 1.
int Input::touch_index_for(int64_t finger, bool create) {
  auto it = fingers_.find(finger);
  if (it != fingers_.end()) return it->second;
  if (!create) return -1;
  int idx = 0;
  for (;; ++idx) {
    bool used = false;
    for (auto& [f, i] : fingers_) used = used || i == idx;
    if (!used) break;
  }
  fingers_[finger] = idx;
  return idx;
}

void Input::process_event(const SDL_Event& ev) {
  InputEvent e;
  switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (ev.key.keysym.scancode == SDL_SCANCODE_AC_BACK) {
        // The phone's back key becomes a single GoBack on its first press; its repeats and its
        // release are dropped.
        if (ev.type == SDL_KEYDOWN && !ev.key.repeat) {
          e.type = InputEvent::GoBack;
          break;
        }
        return;
      }
      e.type = ev.type == SDL_KEYDOWN ? InputEvent::KeyDown : InputEvent::KeyUp;
      e.scancode = int(ev.key.keysym.scancode);
      e.keycode = int(ev.key.keysym.sym);
      e.mods = ev.key.keysym.mod;
      e.repeat = ev.key.repeat != 0;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (ev.button.which == SDL_TOUCH_MOUSEID) return;  // touches come as touch events
      e.type = ev.type == SDL_MOUSEBUTTONDOWN ? InputEvent::MouseDown : InputEvent::MouseUp;
      e.button = ev.button.button;
      e.position = glm::vec2(float(ev.button.x), float(ev.button.y)) * pixel_scale;
      break;
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID) return;
      e.type = InputEvent::MouseMove;
      e.position = glm::vec2(float(ev.motion.x), float(ev.motion.y)) * pixel_scale;
      e.relative = glm::vec2(float(ev.motion.xrel), float(ev.motion.yrel)) * pixel_scale;
      break;
    case SDL_MOUSEWHEEL: {
      e.type = InputEvent::WheelMove;
      // Flipped ("natural") scrolling reports reversed values, so they are turned back to keep +y
      // as up.
      float sign = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      e.wheel = {float(ev.wheel.x) * sign, float(ev.wheel.y) * sign};
      e.position = mouse_;
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const bool down = ev.type == SDL_FINGERDOWN;
      // A lift does not create an index, so the lift of an unknown finger is dropped just below.
      int idx = touch_index_for(int64_t(ev.tfinger.fingerId), down || ev.type == SDL_FINGERMOTION);
      if (idx < 0) return;
      glm::vec2 size(window_size);
      if (SDL_Window* w = SDL_GetWindowFromID(ev.tfinger.windowID)) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(w, &ww, &wh);
        if (ww > 0 && wh > 0) size = {float(ww), float(wh)};
      }
      e.type = down ? InputEvent::TouchDown
               : ev.type == SDL_FINGERUP ? InputEvent::TouchUp : InputEvent::TouchMove;
      e.touch_index = idx;
      // SDL gives finger positions as shares of the window: 0.5 across a 1280 wide window is 640,
      // or 1280 with a pixel_scale of 2.
      e.position = glm::vec2(ev.tfinger.x * size.x, ev.tfinger.y * size.y) * pixel_scale;
      e.relative = glm::vec2(ev.tfinger.dx * size.x, ev.tfinger.dy * size.y) * pixel_scale;
      if (ev.type == SDL_FINGERUP) fingers_.erase(int64_t(ev.tfinger.fingerId));
      break;
    }
    case SDL_TEXTINPUT:
      e.type = InputEvent::Text;
      e.text = ev.text.text;
      break;
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      e.type = InputEvent::Quit;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      e.type = InputEvent::Pause;
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      e.type = InputEvent::Resume;
      break;
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) e.type = InputEvent::FocusOut;
      else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) e.type = InputEvent::FocusIn;
      else if (ev.window.event == SDL_WINDOWEVENT_CLOSE) e.type = InputEvent::Quit;
      else return;
      break;
    default:
      return;
  }
  feed(std::move(e));
}

// Returns false on every call after a quit until clear_quit is called.
bool Input::pump(const std::function<void(const SDL_Event&)>& other) {
  if (SDL_WasInit(SDL_INIT_EVENTS)) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      if (other) other(ev);
      process_event(ev);
    }
  }
  return !quit_;
}

void Input::start_text_input() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
}

void Input::stop_text_input() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
}

std::string Input::clipboard() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return {};
  char* t = SDL_GetClipboardText();
  std::string out = t ? t : "";
  // SDL allocates the text, so it must be released with SDL_free after the copy.
  SDL_free(t);
  return out;
}

void Input::set_clipboard(const std::string& text) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(text.c_str());
}

int Input::add_listener(Listener fn, int priority) {
  return add_listener(LifeToken(), std::move(fn), priority);
}

// Inserts before the first listener of lower priority, which keeps the list sorted and equals in
// the order added: a new 5 in 10, 5, 0 goes just before the 0. has_owner is kept apart from the
// token so that a listener without an owner is not taken for one whose owner is gone.
int Input::add_listener(const LifeToken& owner, Listener fn, int priority) {
  const int id = next_id_++;
  ListenerEntry entry{id, priority, std::move(fn), !owner.empty(), owner};
  auto pos = std::find_if(listeners_.begin(), listeners_.end(),
                          [&](const ListenerEntry& l) { return l.priority < priority; });
  listeners_.insert(pos, std::move(entry));
  return id;
}

void Input::remove_listener(int id) {
  std::erase_if(listeners_, [&](auto& l) { return l.id == id; });
}

// Listeners whose owner is gone stay in the list until the next feed prunes them, so they are left
// out of the count here.
size_t Input::listener_count() const {
  return size_t(std::count_if(listeners_.begin(), listeners_.end(),
                              [](auto& l) { return !l.has_owner || l.owner.alive(); }));
}

}  // namespace vo::input
