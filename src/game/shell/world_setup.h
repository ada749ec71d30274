// What the shell hands to the world hub before the hub builds itself, read from the command
// line; every field is optional so the hub's own defaults stand when an option is absent.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/value.h"

namespace vo::shell {

class CommandLine;

struct WorldSetup {
  std::string player_class = "guardiao";
  ValueDict player_appearance;         // empty: the class's default look
  bool demo = false;
  std::optional<double> cam_yaw;       // degrees; also the yaw target
  std::optional<double> hour;
  std::optional<double> day_length;    // seconds
  std::optional<double> cam_size;
  std::optional<std::string> start_mode;
  int test_deep = 0;
  int test_floor = 0;
  bool showcase_side = false;
  std::optional<int> level;
  std::optional<std::pair<double, double>> test_at;  // x, z
  bool novox = false;                  // the model loader looks in "__sem_vox__/" (finds nothing)
  std::optional<std::string> sevent;   // forced server event "type" or "type:region"
};

// Start values for the hub from the options; `lines` receives a console line per malformed value.
WorldSetup world_setup_from(const CommandLine& cli, std::string class_id, ValueDict appearance,
                            std::vector<std::string>* lines = nullptr);

// The `app` option ("name:value,..."): `sex` stays text, every other field a whole number,
// written over `base` (the class's default look).
ValueDict apply_appearance_option(ValueDict base, const CommandLine& cli,
                                  std::vector<std::string>* lines = nullptr);

// HUD layout: "mobile" on a phone, else "pc"; the `hud` option overrides it.
std::string hud_mode(bool phone, const CommandLine& cli);

// Shot settings: the file (empty for none) and the delay in seconds (4 by default).
struct ShotPlan {
  std::string path;
  double delay = 4.0;
  bool show_loading = true;  // the loading screen is shown (not for a screenshot, unless asked)
};
ShotPlan shot_plan(const CommandLine& cli);

}  // namespace vo::shell
