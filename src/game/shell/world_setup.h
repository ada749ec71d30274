// What the shell hands to the world before it builds itself, read from the command line, and the
// other start-up choices read from it (appearance, HUD layout, screenshot).
#pragma once
#include <string>
#include <vector>

#include "core/value.h"
#include "game/world/start_values.h"

namespace vo::shell {

class CommandLine;

// The world's start values from the options; an absent option keeps the record's default, and
// `lines` receives a console line per malformed value.
world::StartValues start_values_from(const CommandLine& cli, std::string class_id, ValueDict appearance,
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
