/*
 * Holds the fixed key table and small stateless rules that turn the shell's present state into the
 * next one; the caller applies the result.
 */
#include "game/shell/shell_input.h"

#include <algorithm>

namespace vo::shell {

std::span<const ActionKeys> action_table() {
  // Built on the first call and kept until the program ends, so the returned span stays valid.
  static const std::vector<ActionKeys> t = {
      {"up", {"W", "Up"}},
      {"down", {"S", "Down"}},
      {"left", {"A", "Left"}},
      {"right", {"D", "Right"}},
      {"dodge", {"Space"}},
      {"jump", {"Shift"}},
      {"potion", {"Q"}},
      {"cam_left", {"Z"}},
      {"cam_right", {"X"}},
      {"attack", {"J", "Mouse Left"}},
      {"skill1", {"1"}},
      {"skill2", {"2"}},
      {"skill3", {"3"}},
      {"ultimate", {"R"}},
      {"interact", {"F"}},
      {"inventory", {"I", "Tab"}},
      {"talents", {"T"}},
      {"professions", {"P"}},
      {"options", {"O"}},
      {"social", {"G"}},
      {"mount", {"V"}},
      {"mounts", {"B"}},
      {"shop", {"L"}},
      {"chat", {"Return", "Keypad Enter"}},
      {"quests", {"J"}},
  };
  return t;
}

// The exit box wins over an open window, and a window counts only while world_and_hud holds.
BackStep on_back(bool exit_box_showing, bool world_and_hud, bool hud_window_open) {
  if (exit_box_showing) return BackStep::HideExitBox;
  if (world_and_hud && hud_window_open) return BackStep::CloseWindow;
  return BackStep::ShowExitBox;
}

// Each direction clamps only at the limit it moves towards: 11 zoomed in gives 9.5, raised to 10.
double wheel_zoom(double cam_size, bool wheel_up) {
  return wheel_up ? std::max(kZoomMin, cam_size - kZoomStep) : std::min(kZoomMax, cam_size + kZoomStep);
}

std::string next_hud_mode(std::string_view mode) { return mode == "mobile" ? "pc" : "mobile"; }

std::string hud_mode_line(std::string_view new_mode) {
  return std::string("HUD: ") + (new_mode == "mobile" ? "Android" : "PC") + " (F10 alterna)";
}

}  // namespace vo::shell
