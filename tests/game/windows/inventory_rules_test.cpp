// The inventory overlay's rules: layout scale, figures, sale price, destroy-mode marking, hints
// and the tooltip's lines and placement.
#include <gtest/gtest.h>

#include "core/rng.h"
#include "game/actors/hero_rules.h"
#include "game/data/forge.h"
#include "game/data/items.h"
#include "game/windows/inventory_rules.h"

namespace vo::windows {
namespace {

TEST(InventoryRules, LayoutScaleShrinksToFitAndNeverGrows) {
  const struct {
    glm::vec2 screen;
    bool merchant;
    float k;
  } cases[] = {
      {{1000, 700}, true, 984.0f / 1262.0f},
      {{1000, 700}, false, 1.0f},
      {{2560, 1440}, true, 1.0f},
      {{640, 360}, false, 344.0f / 540.0f},
      {{800, 900}, false, 784.0f / 920.0f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(layout_scale(c.screen, c.merchant), c.k) << c.screen.x << " " << c.merchant;
}

TEST(InventoryRules, FiguresPurseAndSalePrice) {
  actors::HeroState h;
  h.damage = 14.27;
  h.armor = 12.9;
  h.crit = 0.085;
  h.max_hp = 250.99;
  h.stats = {{"agi", 4}, {"for", 11}, {"esp", 2}};
  h.gold = 1234;
  h.ether = 5;
  h.potions = 3;
  EXPECT_EQ(figures_line(h),
            "Dano 14.3     Armadura 12     Crítico 8%     Vida 250\n"
            "Força 11   Agilidade 4   Intelecto 0   Vigor 0   Espírito 2");
  EXPECT_EQ(purse_line(h), "◆ Ouro 1234     ✦ Éter 5     ✚ Poções 3");
  data::ItemRecord it;
  it.kind = "elmo";
  it.ilvl = 23;  // worth 100 gold
  ASSERT_EQ(data::price(it), 100);
  EXPECT_EQ(sell_price(it), 33);
  EXPECT_EQ(slot_caption("secundaria"), "Secundária");
  EXPECT_EQ(slot_caption("anel2"), "Anel");
  EXPECT_EQ(slot_caption("elmo"), "Elmo");
}

TEST(InventoryRules, DestroyModeMarksThenDestroysAndMovesTheMark) {
  TrashMode t;
  t.flip();
  ASSERT_TRUE(t.on);
  using Tap = TrashMode::Tap;
  const struct {
    int i;
    bool occupied;
    Tap tap;
    int pick_after;
  } steps[] = {
      {3, false, Tap::Nothing, -1},  // an empty place does nothing
      {3, true, Tap::Picked, 3},     // the first tap only marks
      {5, true, Tap::Picked, 5},     // another item moves the mark
      {5, true, Tap::Destroy, 5},    // the second tap on the same place destroys
  };
  for (const auto& s : steps) {
    EXPECT_EQ(t.tap(s.i, s.occupied), s.tap) << s.i;
    EXPECT_EQ(t.pick, s.pick_after) << s.i;
  }
  t.flip();
  EXPECT_FALSE(t.on);
  EXPECT_EQ(t.pick, -1);
  EXPECT_EQ(bag_hint(true, true).text, "Toque: marcar   ·   Toque de novo: DESTRUIR");
  EXPECT_EQ(bag_hint(false, true).text, "Clique: equipar   ·   Botão direito: vender");
  EXPECT_EQ(bag_hint(false, false).text, "Clique: equipar");
}

TEST(InventoryRules, TooltipLinesColoursAndComparison) {
  Pcg32 rng(7);
  actors::HeroState h = actors::fresh_hero("guardiao", rng);
  const data::ItemRecord worn = *h.equipment.get("arma");
  data::ItemRecord other = data::make(rng, "arma", 2, 5, "guardiao");
  // A bag item names what is worn where it would go; the worn item itself does not.
  auto bag = tooltip_lines(h, other, bag_hint(false, false));
  EXPECT_EQ(bag.front().text, data::display_name(other));
  EXPECT_TRUE(bag.front().bold);
  EXPECT_EQ(bag.back().text, "Equipado agora: " + data::display_name(worn));
  auto own = tooltip_lines(h, worn, plain_hint("Clique: desequipar"));
  EXPECT_EQ(own.back().text, "Clique: desequipar");
  EXPECT_EQ(own[own.size() - 2].text, "");

  // Set lines: the set's name bold teal, reached bonuses teal, missing ones grey.
  data::ItemRecord piece = data::make_set(rng, "malachar", "elmo", 10, "guardiao");
  h.equipment.put("ombreiras", data::make_set(rng, "malachar", "ombreiras", 10, "guardiao"));
  h.equipment.put("peitoral", data::make_set(rng, "malachar", "peitoral", 10, "guardiao"));
  const glm::vec3 teal{0x7e / 255.0f, 0xe0 / 255.0f, 0xc0 / 255.0f}, grey{0x6c / 255.0f, 0x75 / 255.0f, 0x90 / 255.0f};
  int seen = 0;
  for (const TipLine& l : tooltip_lines(h, piece, plain_hint("x"))) {
    if (l.text.rfind("Set: ", 0) == 0) {
      EXPECT_TRUE(l.bold);
      EXPECT_EQ(l.color, teal);
      ++seen;
    } else if (l.text.rfind("✓ (2)", 0) == 0) {
      EXPECT_EQ(l.color, teal);
      ++seen;
    } else if (l.text.rfind("· (4)", 0) == 0) {
      EXPECT_EQ(l.color, grey);
      ++seen;
    }
  }
  EXPECT_EQ(seen, 3);
}

TEST(InventoryRules, TooltipStaysInsideTheScreen) {
  const glm::vec2 screen{1280, 720}, panel{294, 200};
  EXPECT_EQ(tooltip_position({100, 100}, panel, screen), glm::vec2(118, 112));
  // Near the bottom-right corner it is pushed left and up to end 8 pixels inside.
  EXPECT_EQ(tooltip_position({1270, 710}, panel, screen), glm::vec2(1280 - 8 - 294, 720 - 8 - 200));
}

}  // namespace
}  // namespace vo::windows
