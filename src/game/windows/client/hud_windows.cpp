#include "game/windows/client/hud_windows.h"

#include <memory>

#include "game/windows/client/professions_window.h"
#include "game/world/client/hud.h"

namespace vo::windows {

void make_hud_windows(world::Hud& hud) {
  hud.set_window(world::HudWin::prof_ui, std::make_unique<ProfessionsWindow>());
}

}  // namespace vo::windows
