/*
 * Connects the in-game windows to the HUD: one function builds them and hands over their
 * ownership, the other maps a developer's window name to a call on the HUD, testing the names in
 * order until one matches.
 */
#include "game/windows/client/hud_windows.h"

#include <memory>

#include "game/windows/client/inventory_window.h"
#include "game/windows/client/professions_window.h"
#include "game/world/client/hud.h"

namespace vo::windows {

namespace {
// A name shorter than the prefix just compares unequal.
bool begins(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }
}  // namespace

void make_hud_windows(world::Hud& hud) {
  // The inventory window gets the HUD as its host because it adds its preview stage there as a
  // child node.
  hud.set_window(world::HudWin::windows, std::make_unique<InventoryWindow>(hud));
  hud.set_window(world::HudWin::prof_ui, std::make_unique<ProfessionsWindow>());
}

void open_named(world::Hud& hud, const std::string& name) {
  // Prefix tests let a name carry more text: "npc:elder" opens the dialog of "elder".
  if (begins(name, "forge")) hud.open_forge();
  else if (name == "shop") hud.open_shop();
  else if (name == "arena") hud.open_arena();
  else if (name == "social") hud.toggle_social();
  else if (name == "mounts") hud.toggle_mounts();
  else if (begins(name, "loja") || name == "pass" || name == "box" || name == "crystals") hud.toggle_shop();
  else if (name == "chat") hud.toggle_chat();
  else if (name == "map") hud.toggle_world_map();
  else if (name == "auction") hud.open_auction();
  else if (name == "options") hud.toggle_settings();
  else if (name == "talents") hud.toggle_talents();
  else if (name == "quests") hud.toggle_quest_log();
  else if (begins(name, "npc:")) hud.open_dialog(name.substr(4));
  // The world hub opens the professions window on its tab; "way" only sets its waypoint;
  // "travel" opens at a waystone, which the waystones do.
  else if (begins(name, "prof") || name == "way" || name == "travel") return;
  else hud.toggle_inventory();
}

}  // namespace vo::windows
