/*
 * Pins the forge's rules with worked numbers: what upgrades, enchantments and runes cost, when
 * they are refused, and the exact texts an item shows. Chance is mostly taken out by passing the
 * draw in as an argument; the loops that do use a generator check ranges or fixed results.
 * Balances go in by reference, so a test sees both what was spent and what a refusal left alone.
 */
#include "game/data/forge.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace vo;
using namespace vo::data;

namespace {
// Leaves damage, armour, stats and socket at the record's defaults, so a test that needs one of
// them must set it itself.
ItemRecord plain(std::string_view kind, int rarity, int ilvl, int plus = 0) {
  ItemRecord it;
  it.kind = std::string(kind);
  it.name = "Elmo de Valmont";
  it.rarity = rarity;
  it.ilvl = ilvl;
  it.plus = plus;
  return it;
}
}  // namespace

// At item level 10 the table follows three formulas. Gold is 6 * p * p + 12 * p + 16 for level p,
// ether is (p + 1) * (rarity + 2), and the chance is 1 up to +2 and then loses 0.085 a level. For
// +4 on rarity 3 that gives 160 gold, 5 * 5 = 25 ether and 1 - 2 * 0.085 = 0.83.
TEST(Forge, UpgradeLadderPerLevelAndRarity) {
  struct Row {
    int p;
    double chance;
    int64_t gold;
    int64_t ether[6];
  };
  const Row rows[] = {
      {0, 1.0, 16, {2, 3, 4, 5, 6, 7}},          {1, 1.0, 34, {4, 6, 8, 10, 12, 14}},
      {2, 1.0, 64, {6, 9, 12, 15, 18, 21}},      {3, 0.915, 106, {8, 12, 16, 20, 24, 28}},
      {4, 0.83, 160, {10, 15, 20, 25, 30, 35}},  {5, 0.745, 226, {12, 18, 24, 30, 36, 42}},
      {6, 0.66, 304, {14, 21, 28, 35, 42, 49}},  {7, 0.575, 394, {16, 24, 32, 40, 48, 56}},
      {8, 0.49, 496, {18, 27, 36, 45, 54, 63}},  {9, 0.405, 610, {20, 30, 40, 50, 60, 70}},
  };
  // Gold and chance are compared with the same value for all six rarities, so a rarity term
  // slipping into either would fail here.
  for (const Row& row : rows)
    for (int r = 0; r <= 5; ++r) {
      ItemRecord it = plain("elmo", r, 10, row.p);
      EXPECT_NEAR(upgrade_chance(it), row.chance, 1e-12) << "+" << row.p;
      EXPECT_EQ(upgrade_cost(it).gold, row.gold) << "+" << row.p;
      EXPECT_EQ(upgrade_cost(it).ether, row.ether[r]) << "+" << row.p << " r" << r;
    }
}

TEST(Forge, UpgradeRule) {
  struct Case {
    int plus;
    int64_t ether, gold;
    double draw;
    ForgeResult result;
    int plus_after;
    int64_t ether_after, gold_after;
  };
  // At rarity 2 and item level 10, +2 takes 3 * 4 = 12 ether and 64 gold, leaving 88 and 36; +9
  // takes 40 and 610. NotEnough is tried one unit short in each currency in turn, so neither may
  // be spent when the other is lacking.
  const Case cases[] = {
      {0, 4, 16, 0.999, ForgeResult::Ok, 1, 0, 0},           // Raro +0: 4 ether, 16 gold
      {2, 100, 100, 0.999, ForgeResult::Ok, 3, 88, 36},      // always succeeds below +3
      {9, 100, 1000, 0.405, ForgeResult::Ok, 10, 60, 390},   // at the chance succeeds
      {9, 100, 1000, 0.406, ForgeResult::Failed, 9, 60, 390},  // fails: only the cost is spent
      {10, 999, 9999, 0.0, ForgeResult::AtMax, 10, 999, 9999},
      {0, 3, 16, 0.0, ForgeResult::NotEnough, 0, 3, 16},
      {0, 4, 15, 0.0, ForgeResult::NotEnough, 0, 4, 15},
  };
  for (const Case& c : cases) {
    ItemRecord it = plain("elmo", 2, 10, c.plus);
    int64_t ether = c.ether, gold = c.gold;
    EXPECT_EQ(upgrade_with_draw(it, ether, gold, c.draw), c.result) << "+" << c.plus;
    EXPECT_EQ(it.plus, c.plus_after);
    EXPECT_EQ(ether, c.ether_after);
    EXPECT_EQ(gold, c.gold_after);
  }
  // The draw of 0.0 is the luckiest there is, so the refusal comes from the item being a rune, and
  // it must cost no ether.
  ItemRecord rune = make_rune_of(runes()[0], 1);
  int64_t e = 100, g = 100;
  EXPECT_EQ(upgrade_with_draw(rune, e, g, 0.0), ForgeResult::NotAllowed);
  EXPECT_EQ(e, 100);
}

TEST(Forge, EnchantRules) {
  // The price depends on the slot number, held to 0..2: 7 is charged like slot 2 and -1 like slot
  // 0.
  EXPECT_EQ(enchant_cost(0), 5);
  EXPECT_EQ(enchant_cost(1), 10);
  EXPECT_EQ(enchant_cost(2), 20);
  EXPECT_EQ(enchant_cost(7), 20);
  EXPECT_EQ(enchant_cost(-1), 5);

  // hp enchant on ilvl 50, rarity 4: q = 3.0, so 24..90.
  ItemRecord it = plain("elmo", 4, 50);
  struct Case {
    size_t pick;
    double u;
    const char* k;
    int64_t v;
    bool pct;
  };
  // pick is an index into the enchantment table, so reordering that table breaks these rows. The
  // value is rounded, not cut: a draw just under 1 has to reach the full 90.
  const Case cases[] = {{2, 0.0, "hp", 24, false},     {2, 0.999999, "hp", 90, false},
                        {0, 0.5, "dmg_pct", 12, true}, {6, 0.25, "lifesteal", 5, true},
                        {3, 0.5, "armor", 23, false}};  // 7.5 * 3 = 22.5 -> 23
  for (const Case& c : cases) {
    EnchantEntry e = enchant_for_draw(it, c.pick, c.u);
    EXPECT_EQ(e.k, c.k);
    EXPECT_EQ(e.v, c.v) << c.k << " " << c.u;
    EXPECT_EQ(e.pct, c.pct);
  }
  Pcg32 rng(9);
  for (int i = 0; i < 300; ++i) {
    EnchantEntry e = roll_enchant(rng, it);
    if (e.k == "hp") {
      EXPECT_GE(e.v, 24);
      EXPECT_LE(e.v, 90);
    }
  }

  // Slot 2 of an item without enchantments becomes its first entry and costs 20.
  {
    ItemRecord fresh = plain("elmo", 1, 10);
    int64_t ether = 25;
    EXPECT_EQ(enchant(fresh, 2, ether, rng), ForgeResult::Ok);
    EXPECT_EQ(fresh.ench.size(), 1u);
    EXPECT_EQ(ether, 5);
  }
  // Slots: append when new, replace when present, held to 0..2, never past three entries.
  int64_t ether = 5 + 10 + 20 + 20 + 5;
  // The purse of 60 falls to 55, 45, 25 and then 5, slot 9 being charged and stored as slot 2. The
  // later try at slot 1 needs 10, so it is refused and the 5 stays.
  EXPECT_EQ(enchant(it, 0, ether, rng), ForgeResult::Ok);
  EXPECT_EQ(enchant(it, 1, ether, rng), ForgeResult::Ok);
  EXPECT_EQ(enchant(it, 2, ether, rng), ForgeResult::Ok);
  EXPECT_EQ(enchant(it, 9, ether, rng), ForgeResult::Ok);
  EXPECT_EQ(it.ench.size(), 3u);
  EXPECT_EQ(ether, 5);
  EXPECT_EQ(enchant(it, 1, ether, rng), ForgeResult::NotEnough);
  EXPECT_EQ(ether, 5);
  // The 5 ether left would pay for slot 0, so what is refused here is the rune itself.
  ItemRecord rune = make_rune_of(runes()[0], 0);
  EXPECT_EQ(enchant(rune, 0, ether, rng), ForgeResult::NotAllowed);
  EXPECT_TRUE(rune.ench.empty());
}

TEST(Forge, RunesSocketAndEther) {
  Pcg32 rng(4);
  // A rune made with 5 has rarity 3: the rarity stops below the argument, here and in the rolled
  // runes that follow.
  ItemRecord top = make_rune_of(runes()[0], 5);
  EXPECT_EQ(top.rarity, 3);
  EXPECT_EQ(top.rune_v, 16);
  EXPECT_EQ(top.rune_txt, "+16% de dano");
  EXPECT_EQ(top.kind, "runa");
  EXPECT_FALSE(top.socket);
  for (int i = 0; i < 40; ++i) {
    ItemRecord r = make_rune(rng, 5);
    EXPECT_EQ(r.rarity, 3);
    EXPECT_EQ(r.ilvl, 1);
  }

  ItemRecord raro = plain("elmo", 2, 10);
  raro.socket = true;
  std::optional<ItemRecord> prev;
  // prev hands the displaced rune back to the caller: it is empty after the first fitting and
  // holds the first rune once the second takes its place. A caller that drops it loses the old
  // rune.
  EXPECT_EQ(socket_rune(raro, top, prev), ForgeResult::Ok);
  EXPECT_FALSE(prev);
  ItemRecord second = make_rune_of(runes()[3], 1);
  EXPECT_EQ(socket_rune(raro, second, prev), ForgeResult::Ok);
  ASSERT_TRUE(prev);
  EXPECT_EQ(prev->name, "Runa da Fúria");
  EXPECT_EQ(raro.rune->name, "Runa do Olho");
  ItemRecord comum = plain("elmo", 0, 10);
  // The first refusal is about the target, a rarity 0 piece; the second is about the thing
  // inserted, which is not a rune.
  EXPECT_EQ(socket_rune(comum, top, prev), ForgeResult::NotAllowed);
  EXPECT_EQ(socket_rune(raro, comum, prev), ForgeResult::NotAllowed);

  struct Case {
    int rarity, plus;
    int64_t ether;
  };
  // Each upgrade level adds 2 to a value set by rarity: 60 + 10 * 2 = 80 for rarity 5 at +10.
  // Rarity 9 counts as 5 and gives 60.
  const Case cases[] = {{0, 0, 1}, {1, 0, 3}, {2, 1, 10}, {3, 0, 20}, {4, 2, 44}, {5, 10, 80}, {9, 0, 60}};
  for (const Case& c : cases) EXPECT_EQ(ether_value(plain("elmo", c.rarity, 1, c.plus)), c.ether);
}

TEST(Forge, TooltipGoldenTexts) {
  // A Brazilian locale writes decimals with a comma, so 30.2 would turn into 30,2 if the formatter
  // followed it. The setting is process-wide, which is why C is put back at the end.
  std::setlocale(LC_ALL, "pt_BR.UTF-8");  // must not change any number

  ItemRecord weapon = plain("arma", 3, 20);
  weapon.name = "Cajado de Valmont";
  // Each upgrade level adds 6%, so 27 * 1.12 = 30.24 prints as 30.2; on the chest below, 6 * 1.06
  // = 6.36 prints as a whole 6.
  weapon.dmg = 27.0;
  weapon.plus = 2;
  weapon.socket = true;
  weapon.stats = {{"int", 14}, {"vig", 11}};
  weapon.ench = {{"crit", 3, "de crítico", true}, {"hp", 20, "de vida", false}};
  weapon.effect = "+15% de dano das habilidades";
  EXPECT_EQ(describe(weapon),
            "Cajado de Valmont  +2\n"
            "Épico  ·  Arma principal  ·  Nível 20\n"
            "Dano da arma: +30.2\n"
            "+14 Intelecto\n"
            "+11 Vigor\n"
            "Encantamento: +3% de crítico\n"
            "Encantamento: +20 de vida\n"
            "Encaixe de runa (vazio)\n"
            "Efeito: +15% de dano das habilidades\n"
            "Valor: 484 ouro");

  ItemRecord chest = plain("peitoral", 0, 1, 1);
  chest.name = "Peitoral";
  chest.armor = 6.0;
  EXPECT_EQ(describe(chest), "Peitoral  +1\nComum  ·  Peitoral  ·  Nível 1\nArmadura: +6\nValor: 12 ouro");

  ItemRecord rune = make_rune_of(runes()[1], 2);
  EXPECT_EQ(describe(rune),
            "Runa do Sangue\nRaro  ·  Runa  ·  Nível 1\n+5% de roubo de vida\n"
            "Encaixe numa peça Rara ou melhor (Forja).");

  Pcg32 rng(1);
  ItemRecord piece = make_set(rng, "musgo", "botas", 10, "guardiao");
  // The rolled stats are cleared because their lines would depend on the generator. The rune's
  // line takes the place of the empty socket line.
  piece.stats.clear();
  piece.rune = std::make_shared<const ItemRecord>(make_rune_of(runes()[2], 0));
  const std::string tail = "Armadura: +" + std::to_string(int(piece.armor)) +
                           "\nRuna: Runa do Vento (+3% de velocidade)\nValor: 336 ouro";
  EXPECT_EQ(describe(piece),
            "Botas de Lodo\nLendário  ·  Botas  ·  Nível 10\nSet: Saqueador Musgoso  (0/5)\n"
            "· (2) +60 de vida\n· (4) +6% de dano\nOnde cai: Cripta do Musgo · Rei Goblin\n" + tail);
  // The count comes from what is worn, not from the piece described: three worn pieces give 3/5
  // although the described boots are a separate record. The tick stands at the (2) bonus and not
  // yet at (4).
  Equipment eq;
  for (const char* slot : {"elmo", "ombreiras", "botas"}) eq.put(slot, make_set(rng, "musgo", slot, 10, "guardiao"));
  EXPECT_EQ(describe(piece, eq),
            "Botas de Lodo\nLendário  ·  Botas  ·  Nível 10\nSet: Saqueador Musgoso  (3/5)\n"
            "✓ (2) +60 de vida\n· (4) +6% de dano\nOnde cai: Cripta do Musgo · Rei Goblin\n" + tail);
  std::setlocale(LC_ALL, "C");
}

TEST(Forge, DisplayName) {
  EXPECT_EQ(display_name(plain("elmo", 0, 1)), "Elmo de Valmont");
  EXPECT_EQ(display_name(plain("elmo", 0, 1, 1)), "Elmo de Valmont  +1");
  EXPECT_EQ(display_name(plain("elmo", 0, 1, 10)), "Elmo de Valmont  +10");
  EXPECT_DOUBLE_EQ(plus_mult(plain("elmo", 0, 1, 5)), 1.3);
  // The upgrade level as a whole number; an item without the field is at +0.
  struct Case {
    vo::Value v;
    int64_t plus;
  };
  const Case cases[] = {{vo::Value::dict({{"kind", "elmo"}}), 0},
                        {vo::Value::dict({{"kind", "elmo"}, {"plus", 7}}), 7},
                        {vo::Value::dict({{"kind", "elmo"}, {"plus", 4.0}}), 4}};
  for (const Case& c : cases) EXPECT_EQ(plus(*ItemRecord::from_value(c.v)), c.plus);
}
