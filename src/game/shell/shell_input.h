// The client's input vocabulary and the shell's own input rules: the named actions with their
// keys (by physical position, named as on a US keyboard), the back button, wheel zoom and the
// F10 layout switch. The rules are plain functions; the client part feeds them events.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vo::shell {

struct ActionKeys {
  std::string_view action;
  std::vector<std::string_view> keys;  // "W", "Up", "Space", "Shift", "Return", "Keypad Enter", "Mouse Left", ...
};
// Registered once at start-up, in this order; a key may serve two actions (J: attack and quests).
std::span<const ActionKeys> action_table();

// What a back press does.
enum class BackStep { HideExitBox, CloseWindow, ShowExitBox };
BackStep on_back(bool exit_box_showing, bool world_and_hud, bool hud_window_open);

// Wheel zoom of the camera size: up zooms in (smaller), down zooms out; 10 to 28 in steps of 1.5.
inline constexpr double kZoomStep = 1.5, kZoomMin = 10.0, kZoomMax = 28.0;
double wheel_zoom(double cam_size, bool wheel_up);

// F10: the HUD layout that follows `mode`, and the log line that announces it.
std::string next_hud_mode(std::string_view mode);
std::string hud_mode_line(std::string_view new_mode);

}  // namespace vo::shell
