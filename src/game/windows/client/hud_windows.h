// The in-game windows the HUD hosts: made once, hidden, and handed to the HUD's window fields
// when the world hub builds its HUD.
#pragma once

namespace vo::world {
class Hud;
}

namespace vo::windows {

// Puts every in-game window into its field of the HUD.
void make_hud_windows(world::Hud& hud);

}  // namespace vo::windows
