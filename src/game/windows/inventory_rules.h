// The inventory overlay's rules apart from drawing: the layout scale, the purse and figures
// lines, the sale price, the destroy mode's marking, the bag's hover hint and the item tooltip's
// lines. Graphics-free, so they are checked without a window.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "game/actors/hero_state.h"
#include "game/data/items.h"

namespace vo::windows {

inline constexpr glm::vec2 kInventorySize{920.0f, 540.0f};
inline constexpr glm::vec2 kMerchantSize{330.0f, 540.0f};
inline constexpr float kPanelGap = 12.0f;

// The equipment slots in their two columns beside the hero preview, top to bottom.
inline constexpr std::string_view kLeftSlots[] = {"elmo", "ombreiras", "peitoral", "luvas", "botas", "capa"};
inline constexpr std::string_view kRightSlots[] = {"arma", "secundaria", "amuleto", "anel1", "anel2"};

// The caption under an equipment slot: "Arma", "Secundária", else the slot's display name
// ("Anel" for both rings).
std::string slot_caption(std::string_view slot);

// The scale both panels are drawn at: they shrink to fit the screen with 8 pixels to spare on
// each side, and never grow.
float layout_scale(glm::vec2 screen, bool merchant_shown);

// "◆ Ouro %d     ✦ Éter %d     ✚ Poções %d".
std::string purse_line(const actors::HeroState& h);
// The two figures lines: damage with one decimal, armour, critical chance as a whole percentage
// and maximum health cut to whole numbers; then the five primary stats.
std::string figures_line(const actors::HeroState& h);

// What selling an item pays: a third of its gold value, in whole gold.
int64_t sell_price(const data::ItemRecord& it);

// The destroy mode and its picked bag place.
struct TrashMode {
  bool on = false;
  int pick = -1;
  enum class Tap { Nothing, Picked, Destroy };
  // A tap on bag place i (occupied or not) while the mode is on: an empty place does nothing,
  // the picked one is destroyed, any other occupied one becomes the pick.
  Tap tap(int i, bool occupied);
  // Flipping the mode or closing the window clears the pick.
  void flip() {
    on = !on;
    pick = -1;
  }
  void reset() {
    on = false;
    pick = -1;
  }
};

// The hint under a bag item's tooltip, and its colour (#9aa3bd, or red #ff7766 in destroy mode).
struct Hint {
  std::string text;
  glm::vec3 color;
};
Hint bag_hint(bool trash_on, bool merchant_shown);
Hint plain_hint(std::string text);
// The hint of a picked item in destroy mode, in red.
Hint destroy_warning();

// One line of the item tooltip.
struct TipLine {
  std::string text;
  glm::vec3 color;
  bool bold = false;
};
// The tooltip's lines for an item as the hero holds things now: the display name bold in the
// rarity colour lightened by 20 %, the description lines (set lines in teal, missing bonuses in
// grey), a blank line, the hint, and "Equipado agora: %s" when the slot the item would go to
// holds a different item.
std::vector<TipLine> tooltip_lines(const actors::HeroState& h, const data::ItemRecord& it, const Hint& hint);

// Where the tooltip's panel goes: the pointer plus (18, 12), pulled back to end 8 pixels inside
// the screen's right and bottom edges.
glm::vec2 tooltip_position(glm::vec2 pointer, glm::vec2 panel, glm::vec2 screen);

}  // namespace vo::windows
