// The HUD's rules, free of graphics: the skill-button table of a class, the joystick's knob, the
// swipe and tap gestures, the cooldown sweep of each button, the captions of the bottom block and
// the region panel, the clock line, the boss bar and event panel texts, and the minimap's window
// and marker placement. The HUD's widgets show what these answer.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "game/actors/hero_state.h"

namespace vo::world {

// ---- skill buttons -----------------------------------------------------------------------------

inline constexpr int kSkillButtons = 7;

struct ButtonDef {
  std::string title;    // the name drawn on a button without an icon
  std::string key;      // key caption on desktop
  bool big = false;     // the large touch form (the basic attack)
  glm::vec4 accent{0.86f, 0.68f, 0.32f, 1.0f};
  std::string icon_id;  // the skill icon's id
};

// The class accent; any other class id gets the HUD's gold.
glm::vec4 class_accent(std::string_view class_id);
// The seven buttons in order: basic attack, skills 1 to 3, the ultimate, dodge, potion.
std::array<ButtonDef, kSkillButtons> button_defs(std::string_view class_id);

// Part of a cooldown still to run (0..1; 0 is ready) and the seconds to show (0: none).
struct Cooldown {
  float ratio = 0.0f;
  double secs = 0.0;
};
// The sweep of `left` seconds of a `total`: the fraction left / max(total, 0.01) clamped to
// 0..1; the seconds only when the total is above 1 s, so short cooldowns show no number.
Cooldown cooldown_of(double left, double total);
// The seven buttons' cooldowns from the hero: attack, the four skills against their class
// cooldowns, dodge (ready while a charge is left, else the recharge of 3 s), potion (10 s).
std::array<Cooldown, kSkillButtons> button_cooldowns(const actors::HeroState& h);
// The seconds a button shows: the whole number of `secs` rounded up, or empty at 0.05 and below.
std::string seconds_caption(double secs);

// ---- joystick and gestures ---------------------------------------------------------------------

inline constexpr float kJoyTravel = 72.0f;  // the knob's travel R in pixels

struct Stick {
  glm::vec2 knob{0.0f};  // the knob's offset from the centre, at most R long
  glm::vec2 vec{0.0f};   // the output, knob / R
};
// The stick for a point `d` away from the joystick's centre.
Stick stick_at(glm::vec2 d);

enum class Gesture { None, Swipe, Tap };
// A touch that travelled `d` in `seconds`: a swipe when longer than 70 px within 0.45 s, else a
// tap when shorter than 20 px within 0.4 s, else nothing.
Gesture classify_gesture(glm::vec2 d, double seconds);

// The touch layout's cluster: the basic attack's centre and where skill i (1..4) sits around it.
glm::vec2 cluster_centre(glm::vec2 screen);
glm::vec2 arc_slot(glm::vec2 centre, int skill);

// ---- captions ----------------------------------------------------------------------------------

// "NV %d  ·  %s" with the class's shown name in capitals, plus "  ·  ÉTER %d" above ether 0.
std::string name_line(const actors::HeroState& h);
// "%d / %d": health rounded up and never below 0, the maximum cut to a whole number.
std::string health_caption(double hp, double max_hp);
// The experience bar: its value, maximum and caption ("XP %d / %d" below the top level, the
// ether track "Éter %d  ·  %d / %d" at it).
struct BarText {
  double value = 0.0, max = 1.0;
  std::string caption;
};
BarText xp_line(const actors::HeroState& h);
std::string stats_line(int64_t gold, int kills);

// The period of a world hour: "Amanhecer" 5.5..7.5, "Dia" 7.5..17, "Entardecer" 17..19,
// "Noite" otherwise.
std::string_view period_name(double hour);
// "Dia %d  ·  %02d:%02d  ·  %s"; a weather name given replaces the period.
std::string clock_text(int day, double hour, std::string_view weather = {});

// What the region panel reads of where the hero is.
struct RegionFacts {
  bool instance = false;  // the HUD's own `in_dungeon` from set_region
  bool house = false, arena = false, raid = false;
  bool deep = false;      // a deep dungeon is being played
  int deep_floor = 0, deep_level = 0;
  int mythic = 0;         // the running mythic level, 0 when none
  std::string arena_mode;
  std::optional<int> arena_rating;
  std::string region_id, region_name;  // the terrain region under the hero
  int low = 1, high = 10;
  bool safe = false;
  bool night = false;
};
struct RegionLine {
  std::string sub, range, badge;
  glm::vec4 badge_color{0, 0, 0, 1};
};
RegionLine region_line(const RegionFacts& f);

// The quest tracker's record; with no quest tracked, the hint to open the journal.
struct QuestTracker {
  std::string chapter = "SEM MISSÃO RASTREADA";
  std::string title = "Abra o diário (J)";
  std::string desc = "Fale com a Capitã Elara e a Emissária Durga na praça.";
  int goal = 1, progress = 0;
  std::string reward;
};

// "m:ss" of the whole seconds left.
std::string minutes_seconds(double left);
// The boss bar: shown for a live, aggressive boss less than 35 units away.
bool boss_bar_shown(bool alive, bool aggro, float distance);
// "%s   %d / %d%s": name, health cut and never below 0, maximum, and the enraged suffix.
std::string boss_caption(std::string_view name, double hp, double max_hp, bool enraged);

// ---- minimap -----------------------------------------------------------------------------------

// The open-world window's top-left corner: the player's x and z less 70, clamped so the 140-unit
// window stays inside the world.
glm::vec2 window_origin(glm::vec2 player_xz);
// The window's rectangle in the terrain's map image (x, y, width, height in image pixels).
glm::vec4 map_view_rect(glm::vec2 origin);
// A world point (x, z) on an overlay of `width` pixels showing `n` world units from `origin`.
glm::vec2 to_overlay(glm::vec2 world_xz, glm::vec2 origin, float n, float width);
// A point clamped into a square overlay of side `side` with a margin.
glm::vec2 clamp_into(glm::vec2 p, float side, float margin);
bool inside(glm::vec2 p, float side);

}  // namespace vo::world
