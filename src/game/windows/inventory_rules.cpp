/*
 * Turns hero and item records into the captions, prices, tooltip lines and positions an inventory
 * screen shows, without drawing anything. A Hint built by bag_hint, plain_hint or destroy_warning
 * goes into tooltip_lines, which places it below the item's description. Results are worked out
 * afresh from the arguments; only TrashMode keeps something between calls, the marked bag place.
 */
#include "game/windows/inventory_rules.h"

#include <algorithm>

#include "game/actors/hero_rules.h"
#include "game/data/forge.h"
#include "game/data/game_data.h"
#include "game/data/text_format.h"

namespace vo::windows {

namespace {

constexpr glm::vec3 kTipText{0.92f, 0.93f, 0.96f};
constexpr glm::vec3 kTeal{0x7e / 255.0f, 0xe0 / 255.0f, 0xc0 / 255.0f};
constexpr glm::vec3 kGrey{0x6c / 255.0f, 0x75 / 255.0f, 0x90 / 255.0f};
constexpr glm::vec3 kHintBlue{0x9a / 255.0f, 0xa3 / 255.0f, 0xbd / 255.0f};
constexpr glm::vec3 kHintRed{1.0f, 0x77 / 255.0f, 0x66 / 255.0f};

int64_t stat(const actors::HeroState& h, std::string_view k) {
  for (const auto& [id, v] : h.stats)
    if (id == k) return v;
  return 0;
}

// substr stops at the end of s, so a line shorter than p simply compares unequal.
bool starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

std::string slot_caption(std::string_view slot) {
  if (slot == "arma") return "Arma";
  if (slot == "secundaria") return "Secundária";
  return std::string(data::slot_name(slot));
}

float layout_scale(glm::vec2 screen, bool merchant_shown) {
  // The panels stand side by side at equal height, so the widths add up while one height test
  // serves both. With the merchant shown on a 1024 by 768 screen, 1008 / 1262 gives about 0.80.
  const float room = kInventorySize.x + (merchant_shown ? kMerchantSize.x + kPanelGap : 0.0f);
  return std::min({1.0f, (screen.x - 16.0f) / room, (screen.y - 16.0f) / kInventorySize.y});
}

std::string purse_line(const actors::HeroState& h) {
  return data::fill("◆ Ouro %d     ✦ Éter %d     ✚ Poções %d",
                    {data::whole(h.gold), data::whole(h.ether), data::whole(h.potions)});
}

std::string figures_line(const actors::HeroState& h) {
  using data::whole;
  // Fractions are cut, not rounded: a critical chance of 0.157 shows as 15%.
  const std::string first =
      data::fill("Dano %s     Armadura %d     Crítico %d%%     Vida %d",
                 {data::fixed(h.damage, 1), whole(data::trunc_whole(h.armor)), whole(data::trunc_whole(h.crit * 100.0)),
                  whole(data::trunc_whole(h.max_hp))});
  const std::string second = data::fill("Força %d   Agilidade %d   Intelecto %d   Vigor %d   Espírito %d",
                                        {whole(stat(h, "for")), whole(stat(h, "agi")), whole(stat(h, "int")),
                                         whole(stat(h, "vig")), whole(stat(h, "esp"))});
  return first + "\n" + second;
}

int64_t sell_price(const data::ItemRecord& it) { return data::price(it) / 3; }

// Taps on 4, 7 and 4 only move the mark; another tap on 4 then gives Destroy. A tap on an empty
// place leaves the mark where it was.
TrashMode::Tap TrashMode::tap(int i, bool occupied) {
  if (!occupied) return Tap::Nothing;
  if (i == pick) return Tap::Destroy;
  pick = i;
  return Tap::Picked;
}

Hint bag_hint(bool trash_on, bool merchant_shown) {
  if (trash_on) return {"Toque: marcar   ·   Toque de novo: DESTRUIR", kHintRed};
  if (merchant_shown) return {"Clique: equipar   ·   Botão direito: vender", kHintBlue};
  return {"Clique: equipar", kHintBlue};
}

Hint plain_hint(std::string text) { return {std::move(text), kHintBlue}; }

Hint destroy_warning() { return {"Toque de novo neste item para DESTRUIR.\nIsso não pode ser desfeito.", kHintRed}; }

std::vector<TipLine> tooltip_lines(const actors::HeroState& h, const data::ItemRecord& it, const Hint& hint) {
  std::vector<TipLine> out;
  const std::string text = data::describe(it, h.equipment);
  size_t at = 0;
  bool first = true;
  // The bound includes the length itself, so empty text still yields a title line. For "A\nB" the
  // start moves 0, 2, 4, and 4 ends the loop.
  while (at <= text.size()) {
    const size_t nl = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, nl - at);
    at = nl + 1;
    if (first) {
      const glm::vec3 rc = data::rarity_color(it.rarity);
      out.push_back({line, rc + (glm::vec3(1.0f) - rc) * 0.2f, true});
      first = false;
    } else if (starts(line, "Set: ")) {
      out.push_back({line, kTeal, true});
    } else if (starts(line, "✓ (")) {
      out.push_back({line, kTeal});
    } else if (starts(line, "· (")) {
      out.push_back({line, kGrey});
    } else {
      out.push_back({line, kTipText});
    }
  }
  out.push_back({"", kTipText});
  out.push_back({hint.text, hint.color});
  const int idx = data::slot_index(actors::target_slot(h, it));
  if (idx >= 0) {
    const auto& worn = h.equipment.items()[size_t(idx)];
    // Hovering the worn item itself, or one equal to it, adds no line.
    if (worn && !(*worn == it)) out.push_back({data::fill("Equipado agora: %s", {data::display_name(*worn)}), kHintBlue});
  }
  return out;
}

glm::vec2 tooltip_position(glm::vec2 pointer, glm::vec2 panel, glm::vec2 screen) {
  glm::vec2 p = pointer + glm::vec2(18.0f, 12.0f);
  // With a pointer at x 1200, a panel 300 wide and a screen 1280 wide, 1218 is pulled back to 972.
  p.x = std::min(p.x, screen.x - 8.0f - panel.x);
  p.y = std::min(p.y, screen.y - 8.0f - panel.y);
  return p;
}

}  // namespace vo::windows
