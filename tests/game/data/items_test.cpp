/*
 * Checks how items are generated, named, priced, grouped into sets and stored. Formulas are held
 * to worked values; where rolls are involved, a fixed seed makes the run repeatable and the tests
 * look at ranges and sets of outcomes. The set tests follow the path from a made piece through the
 * worn equipment to the summed bonus text. The last test sends a finished item through its stored
 * form and back, then feeds the reader odd input.
 */
#include "game/data/forge.h"
#include "game/data/game_data.h"
#include "game/data/items.h"

#include <gtest/gtest.h>

#include <set>

using namespace vo;
using namespace vo::data;

namespace {

ItemRecord plain(std::string_view kind, int rarity, int ilvl) {
  ItemRecord it;
  it.kind = std::string(kind);
  it.name = "Peça";
  it.rarity = rarity;
  it.ilvl = ilvl;
  return it;
}

// The slot name doubles as the item kind, so this suits slots such as elmo or botas, where the two
// are the same. One fixed seed will do because the set bonus does not depend on the rolled stats.
Equipment wearing(std::initializer_list<std::pair<const char*, const char*>> slot_sets) {
  Equipment eq;
  Pcg32 rng(7);
  for (auto [slot, set] : slot_sets) {
    ItemRecord it = make_set(rng, set, slot, 10, "guardiao");
    eq.put(slot, it);
  }
  return eq;
}

}  // namespace

TEST(Items, WeaponAndArmourValues) {
  struct Case {
    const char* kind;
    const char* cls;
    int rarity, ilvl;
    double dmg, armor;
  };
  // Damage is kept to a tenth and armour to a whole number. Each rarity step adds a quarter: 4.5 *
  // 1.25 = 5.625 at rarity 1, then factors of 1.5 and 1.75 in the armour rows. Rings and amulets
  // carry neither value.
  const Case cases[] = {
      {"arma", "sombra", 0, 1, 4.5, 0.0},
      {"arma", "sombra", 1, 1, 5.6, 0.0},   // 5.625 snaps to 5.6
      {"arma", "sombra", 5, 140, 479.3, 0.0},
      {"peitoral", "arcanista", 0, 1, 0.0, 6.0},
      {"secundaria", "guardiao", 1, 10, 0.0, 23.0},  // 22.5 goes up
      {"luvas", "cacador", 2, 20, 0.0, 23.0},        // 22 * 0.7 * 1.5 = 23.1
      {"capa", "clerigo", 3, 8, 0.0, 9.0},           // 10 * 0.5 * 1.75 = 8.75
      {"anel", "clerigo", 3, 8, 0.0, 0.0},
      {"amuleto", "berserker", 4, 30, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    // A fresh generator per case, so adding or moving a row does not change the others.
    Pcg32 rng(42);
    ItemRecord it = make(rng, c.kind, c.rarity, c.ilvl, c.cls);
    EXPECT_DOUBLE_EQ(it.dmg, c.dmg) << c.kind << " r" << c.rarity << " i" << c.ilvl;
    EXPECT_DOUBLE_EQ(it.armor, c.armor) << c.kind << " r" << c.rarity << " i" << c.ilvl;
    // The socket starts at rarity 2 and the effect at rarity 3, whatever the kind in these rows,
    // rings included.
    EXPECT_EQ(it.socket, c.rarity >= 2);
    EXPECT_EQ(it.effect, c.rarity >= 3 ? "+15% de dano das habilidades" : "");
  }
}

TEST(Items, NamesBySuffixAndClass) {
  struct Case {
    const char* kind;
    const char* cls;
    int rarity;
    const char* name;
  };
  // The class picks the base name and the rarity its ending: none, de Bronze, do Andarilho, then
  // de Valmont at both 3 and 5. An unknown class gets the guardiao names, hence Martelo.
  const Case cases[] = {
      {"arma", "guardiao", 0, "Martelo"},         {"arma", "clerigo", 1, "Maça de Bronze"},
      {"secundaria", "berserker", 2, "Machado de Mão do Andarilho"},
      {"elmo", "sombra", 3, "Elmo de Valmont"},   {"botas", "sombra", 5, "Botas de Valmont"},
      {"anel", "cacador", 0, "Anel"},             {"arma", "desconhecida", 0, "Martelo"},
  };
  for (const Case& c : cases) {
    Pcg32 rng(1);
    EXPECT_EQ(make(rng, c.kind, c.rarity, 5, c.cls).name, c.name);
  }
}

TEST(Items, StatCountsPerRarityAndOffhandMainStat) {
  Pcg32 rng(2026);
  for (int rarity = 0; rarity <= 5; ++rarity) {
    // Gathers the stat counts met over 200 pieces. Rarity 0 has to show both 0 and 1, so cutting
    // the number of rounds could miss one.
    std::set<size_t> seen_counts;
    for (int n = 0; n < 200; ++n) {
      int ilvl = 1 + int(rng.below(140));
      ItemRecord it = make(rng, "botas", rarity, ilvl, "arcanista");
      seen_counts.insert(it.stats.size());
      std::set<std::string> ids;
      for (const auto& [k, v] : it.stats) {
        EXPECT_TRUE(ids.insert(k).second);
        EXPECT_FALSE(stat_name(k).empty());
        // The division is a whole-number one: at item level 9 and rarity 3 the range is 1 + 4 = 5
        // up to 8.
        EXPECT_GE(v, 1 + ilvl / 2);
        EXPECT_LE(v, 1 + ilvl / 2 + rarity);
      }
      // A non-guardian off-hand always carries its class's main stat, listed first.
      ItemRecord off = make(rng, "secundaria", rarity, ilvl, "sombra");
      // An ASSERT, because front() on an empty list is undefined. Boots of rarity 0 may have no
      // stats, but this off-hand must have one.
      ASSERT_FALSE(off.stats.empty());
      EXPECT_EQ(off.stats.front().first, "agi");
      EXPECT_GE(off.stats.front().second, 1 + ilvl / 2);
    }
    std::set<size_t> want = rarity == 0   ? std::set<size_t>{0, 1}
                            : rarity == 1 ? std::set<size_t>{2}
                            : rarity == 2 ? std::set<size_t>{3}
                                          : std::set<size_t>{4};
    EXPECT_EQ(seen_counts, want) << "rarity " << rarity;
  }
}

TEST(Items, RarityThresholdsWithInjectedDraws) {
  struct Case {
    double r, bonus;
    int rarity;
  };
  // The bonus is taken off the draw before it is compared with 0.02, 0.12 and 0.40: 0.45 - 0.1 =
  // 0.35 gives 1, while 0.01 + 0.05 = 0.06 drops from 3 to 2. A draw equal to a limit falls to the
  // lower rarity.
  const Case cases[] = {
      {0.0, 0.0, 3},    {0.0199, 0.0, 3}, {0.02, 0.0, 2},  {0.1199, 0.0, 2}, {0.12, 0.0, 1},
      {0.3999, 0.0, 1}, {0.4, 0.0, 0},    {0.999, 0.0, 0}, {0.999, 0.99, 3}, {0.45, 0.1, 1},
      {0.01, -0.05, 2}, {0.08, -0.05, 1}, {0.39, -0.05, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(rarity_for_draw(c.r, c.bonus), c.rarity) << c.r << " " << c.bonus;
  Pcg32 rng(3);
  // With 0.985 taken off, even a draw just under 1 ends below 0.015, inside the 0.02 limit, so the
  // seed does not matter.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(roll_rarity(rng, 0.985), 3);
}

TEST(Items, Prices) {
  const int ilvls[] = {1, 10, 50};
  // The price is (4 * ilvl + 8) * (1 + 1.5 * rarity): level 10 at rarity 2 gives 48 * 4 = 192.
  const int64_t want[3][6] = {{12, 30, 48, 66, 84, 102},
                              {48, 120, 192, 264, 336, 408},
                              {208, 520, 832, 1144, 1456, 1768}};
  for (int i = 0; i < 3; ++i)
    for (int r = 0; r <= 5; ++r) {
      ItemRecord it = plain("elmo", r, ilvls[i]);
      it.plus = 7;  // the upgrade level does not enter
      EXPECT_EQ(price(it), want[i][r]) << "ilvl " << ilvls[i] << " r" << r;
    }
}

TEST(Items, SetPiecesCountsAndBonuses) {
  Pcg32 rng(5);
  ItemRecord piece = make_set(rng, "ymir", "peitoral", 40, "clerigo");
  EXPECT_EQ(piece.name, "Couraça de Ymir");
  EXPECT_EQ(piece.rarity, 4);
  EXPECT_EQ(piece.set, "ymir");
  // A plain generated item of rarity 3 or more has the damage effect; a set piece has none, even
  // at rarity 4.
  EXPECT_EQ(piece.effect, "");
  EXPECT_EQ(piece.stats.size(), 4u);
  EXPECT_TRUE(piece.socket);
  // A kind the set does not list keeps the generated name.
  EXPECT_EQ(make_set(rng, "ymir", "anel", 40, "clerigo").name, "Anel de Valmont");

  struct Case {
    Equipment eq;
    const char* text;
  };
  // One piece gives nothing, two give the first bonus, four or five give both, and single pieces
  // of three sets do not add up. Comparing the text also fixes the order in which the bonuses are
  // printed.
  const Case cases[] = {
      {wearing({{"elmo", "musgo"}}), ""},
      {wearing({{"elmo", "musgo"}, {"botas", "musgo"}}), "+60 de vida"},
      {wearing({{"elmo", "arauto"}, {"luvas", "arauto"}, {"botas", "arauto"}, {"peitoral", "arauto"}}),
       "+10% de dano, +10% de vida, +4% de roubo de vida"},
      {wearing({{"elmo", "ymir"}, {"ombreiras", "ymir"}, {"peitoral", "ymir"}, {"luvas", "ymir"},
                {"botas", "ymir"}}),
       "+12% de vida, +20% de armadura, +6 de regeneração"},
      {wearing({{"elmo", "musgo"}, {"botas", "ignar"}, {"luvas", "primordial"}}), ""},
      // Two sets add up by bonus id.
      {wearing({{"elmo", "malachar"}, {"botas", "malachar"}, {"luvas", "arauto"}, {"peitoral", "arauto"}}),
       "+18% de dano"},
  };
  for (const Case& c : cases) EXPECT_EQ(bonus_text(set_bonus(c.eq)), c.text);

  Equipment eq = wearing({{"elmo", "musgo"}, {"botas", "musgo"}});
  // This piece is worn, but its set id is in no table, so the counts must leave it out instead of
  // adding an entry.
  ItemRecord stray = plain("luvas", 4, 10);
  stray.set = "nao_existe";
  eq.put("luvas", stray);
  auto counts = set_counts(eq);
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_EQ(counts[0], (std::pair<std::string, int>{"musgo", 2}));
}

TEST(Items, BonusTextAndSlotLabels) {
  EXPECT_EQ(bonus_text(BonusMap{}), "");
  // 6.5 shows as 6, and a bonus without a phrase of its own, like armor, falls back to its raw id
  // and number.
  EXPECT_EQ(bonus_text(BonusMap{{"crit", 6.5}, {"armor", 3.0}}), "+6% de crítico, +armor 3");
  struct Case {
    const char* kind;
    const char* label;
  };
  // Labels go by kind, so anel has one although it is not a slot; an unknown kind shows its own
  // id.
  const Case cases[] = {{"anel", "Anel"}, {"runa", "Runa"}, {"arma", "Arma principal"},
                        {"secundaria", "Mão secundária"}, {"xyz", "xyz"}};
  for (const Case& c : cases) EXPECT_EQ(slot_label(plain(c.kind, 0, 1)), c.label);
  EXPECT_EQ(titan_set("titan_gelo"), "ymir");
  EXPECT_EQ(titan_set("goblin"), "");
}

TEST(Items, RecordRoundTripAndLenientReading) {
  Pcg32 rng(11);
  ItemRecord it = make(rng, "arma", 3, 20, "arcanista");
  // The item gets an upgrade level, an enchantment and a rune first, so the round trip covers the
  // nested fields too.
  it.plus = 4;
  int64_t ether = 100;
  enchant(it, 0, ether, rng);
  std::optional<ItemRecord> prev;
  ASSERT_EQ(socket_rune(it, make_rune(rng, 2), prev), ForgeResult::Ok);
  Value v = it.to_value();
  auto back = ItemRecord::from_value(v);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, it);
  // The rune is held by pointer and the decoded copy has its own, so equality must compare what
  // the runes contain.
  auto again = ItemRecord::from_value(*decode(encode(v)));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, it);
  EXPECT_EQ(v.as_dict().entries().front().first.as_text(), "kind");

  // Whole numbers as reals, unknown and ill-typed fields.
  Value odd = Value::dict({{"kind", "elmo"}, {"rarity", 2.0}, {"ilvl", 7.9}, {"plus", 3.0},
                           {"name", 12}, {"junk", "x"}, {"stats", Value::dict({{"vig", 4.0}, {"for", "a"}})},
                           {"ench", Value::list({Value::dict({{"k", "hp"}, {"v", 9.0}}), 5})},
                           {"rune", "not a rune"}});
  // One bad field does not cost the whole record: 7.9 is cut to 7, a number given as the name
  // leaves it empty, and the text stat, the stray 5 in the list and the text rune are dropped.
  auto r = ItemRecord::from_value(odd);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->rarity, 2);
  EXPECT_EQ(r->ilvl, 7);
  EXPECT_EQ(r->plus, 3);
  EXPECT_EQ(r->name, "");
  EXPECT_EQ(r->stats, (StatMap{{"vig", 4}}));
  ASSERT_EQ(r->ench.size(), 1u);
  EXPECT_EQ(r->ench[0].v, 9);
  EXPECT_FALSE(r->rune);
  // A value that is not a dict gives no record at all.
  EXPECT_FALSE(ItemRecord::from_value(Value(3)));

  Equipment eq;
  EXPECT_FALSE(eq.put("anel", it));  // the kind is not a slot
  EXPECT_TRUE(eq.put("anel2", it));
  Equipment eq2 = Equipment::from_value(eq.to_value());
  ASSERT_NE(eq2.get("anel2"), nullptr);
  EXPECT_EQ(*eq2.get("anel2"), it);
  EXPECT_EQ(eq2.get("arma"), nullptr);
}
