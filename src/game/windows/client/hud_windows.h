// The in-game windows the HUD hosts: made once, hidden, and handed to the HUD's window fields
// when the world hub builds its HUD.
#pragma once
#include <string>

namespace vo::world {
class Hud;
}

namespace vo::windows {

// Puts every in-game window into its field of the HUD.
void make_hud_windows(world::Hud& hud);

// The developer hook `open` for the names the world hub does not open itself ("prof" and
// "prof:N" open the professions window there): opens the window of that name through the HUD's
// openers; a name the table does not know opens the inventory ("sets" too, after the hero's
// set-up).
void open_named(world::Hud& hud, const std::string& name);

}  // namespace vo::windows
