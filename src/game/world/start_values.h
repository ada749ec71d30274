// The world's start values: one record, filled by the shell from the command line before the hub
// exists and read by the hub's parts when they are made. Every field has the hub's default.
#pragma once
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include <glm/common.hpp>
#include <glm/vec2.hpp>

#include "core/value.h"
#include "game/actors/hero_hooks.h"

namespace vo::world {

struct StartValues {
  std::string player_class = "guardiao";
  ValueDict player_appearance;  // empty: the class's default look
  bool demo = false;
  double cam_yaw = 45.0;  // degrees; the yaw target starts equal
  double hour = 17.0;
  double day_length = 2880.0;  // seconds
  double cam_size = 15.0;
  std::string start_mode;
  std::string hud_mode = "pc";  // the HUD's layout: "pc" or "mobile"
  int test_deep = 0, test_floor = 0;
  bool showcase_side = false;
  std::optional<int> level;
  std::optional<glm::dvec2> test_at;  // (x, z)
  bool novox = false;                 // the model loader looks in "__sem_vox__/" (finds nothing)
  std::optional<std::string> sevent;  // forced server event "type" or "type:region"
  actors::HeroHooks hero_hooks;       // the hero's start hooks, run by the hero node at set-up
  std::optional<int> castat;          // four goblins around the hero; the attack or skill to use
  std::optional<int> combostep;       // the combo step of the `castat` basic attack
  bool auctiontest = false;           // lists, buys and runs the offline market, printing each
  bool taptest = false;               // the touch-tap check on the forge keeper
  std::optional<glm::dvec2> waypoint;  // a map waypoint (x, z) set after the world has set itself up
  std::optional<int> open_prof;        // the professions window opens on this tab (0..2) at the start
};

// The `open` option's professions window: "prof" opens it on its first tab, "prof:N" on tab N
// (held to 0..2, a missing or malformed number reads as 0); any other value names another window.
inline std::optional<int> prof_tab_option(std::string_view open) {
  if (!open.starts_with("prof")) return std::nullopt;
  int tab = 0;
  if (open.size() > 5 && open[4] == ':') {
    for (char c : open.substr(5)) {
      if (c < '0' || c > '9') break;
      tab = std::min(2, tab * 10 + (c - '0'));
    }
  }
  return tab;
}

// A start value that is not a finite number (or, with `positive`, not above 0) keeps the default.
inline double usable(double v, double fallback, bool positive = false) {
  if (!std::isfinite(v) || (positive && v <= 0.0)) return fallback;
  return v;
}

// The `test_at` column when it is usable: nothing when either coordinate is not finite; a column
// far outside the world is pulled in to +-1e6 so that the height rule still runs within int range.
inline std::optional<glm::dvec2> start_column(const StartValues& s) {
  if (!s.test_at || !std::isfinite(s.test_at->x) || !std::isfinite(s.test_at->y)) return std::nullopt;
  return glm::clamp(*s.test_at, glm::dvec2(-1.0e6), glm::dvec2(1.0e6));
}

}  // namespace vo::world
