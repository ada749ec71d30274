// Derived statistics from the game's worked values.
#include <gtest/gtest.h>

#include "game/data/talents.h"
#include "hero_fixture.h"

using namespace vo;
using namespace vo::actors;
using vo::actors::test::bare_hero;
using vo::actors::test::item;

namespace {
// A weapon of damage 4.5 and a chest piece of armour 6, no stats.
HeroState starter(std::string_view cls) {
  HeroState h = bare_hero(cls);
  h.equipment.put("arma", item("arma", 4.5));
  h.equipment.put("peitoral", item("peitoral", 0.0, 6.0));
  recalc_and_heal(h);
  return h;
}
}  // namespace

TEST(HeroStats, EveryClassAtLevelOne) {
  struct Row {
    const char* cls;
    double max_hp, damage, regen, speed;
  };
  const Row rows[] = {
      {"guardiao", 120, 16.5, 6, 5.3}, {"arcanista", 85, 18.5, 6, 5.4}, {"cacador", 95, 15.5, 6, 5.8},
      {"berserker", 110, 15.5, 6, 5.6}, {"sombra", 85, 14.5, 6, 6.0},  {"clerigo", 100, 14.5, 9, 5.4},
  };
  for (const Row& r : rows) {
    HeroState h = starter(r.cls);
    SCOPED_TRACE(r.cls);
    EXPECT_DOUBLE_EQ(h.max_hp, r.max_hp);
    EXPECT_DOUBLE_EQ(h.hp, r.max_hp);
    EXPECT_DOUBLE_EQ(h.damage, r.damage);
    EXPECT_DOUBLE_EQ(h.armor, 6.0);
    EXPECT_DOUBLE_EQ(h.crit, 0.08);
    EXPECT_DOUBLE_EQ(h.regen, r.regen);
    EXPECT_DOUBLE_EQ(h.speed, r.speed);
    EXPECT_DOUBLE_EQ(h.skill_mult, 1.0);
    EXPECT_DOUBLE_EQ(h.cdr, 0.0);
    EXPECT_DOUBLE_EQ(h.heal_mult, 1.0);
  }
}

TEST(HeroStats, LevelsStatsAndUpgrades) {
  // A weapon of damage 10 at +5 contributes 13.
  HeroState h = bare_hero("guardiao");
  data::ItemRecord w = item("arma", 10.0);
  w.plus = 5;
  h.equipment.put("arma", w);
  recalc(h);
  EXPECT_DOUBLE_EQ(h.damage, 12.0 + 13.0);

  // Level 11, 10 strength, 20 vigour, 25 agility: +100 and +100 health, +20 base damage × 1.2.
  h.level = 11;
  w.stats = {{"for", 10}, {"vig", 20}, {"agi", 25}};
  h.equipment.put("arma", w);
  recalc(h);
  EXPECT_DOUBLE_EQ(h.max_hp, 120 + 100 + 100);
  EXPECT_NEAR(h.damage, (12.0 + 20.0 + 13.0) * 1.2, 1e-9);
  EXPECT_NEAR(h.crit, 0.08 + 0.1, 1e-12);
  EXPECT_EQ(h.stats.size(), 5u);

  // A cleric with 10 spirit regenerates 6 + 5 + 5 + 3.
  HeroState c = bare_hero("clerigo");
  data::ItemRecord amulet = item("amuleto");
  amulet.stats = {{"esp", 10}};
  c.equipment.put("amuleto", amulet);
  recalc(c);
  EXPECT_DOUBLE_EQ(c.regen, 19.0);

  // Two items with an effect: skill multiplier 1.3.
  data::ItemRecord a = item("luvas"), b = item("botas");
  a.effect = b.effect = std::string(data::kSkillEffect);
  h.equipment.put("luvas", a);
  h.equipment.put("botas", b);
  recalc(h);
  EXPECT_NEAR(h.skill_mult, 1.3, 1e-12);

  // Health is never raised by recalc, only lowered to the new maximum.
  h.hp = 50.0;
  recalc(h);
  EXPECT_DOUBLE_EQ(h.hp, 50.0);
  h.equipment.put("arma", std::nullopt);
  h.hp = 1e6;
  recalc(h);
  EXPECT_DOUBLE_EQ(h.hp, h.max_hp);
}

TEST(HeroStats, BonusOrderSetsAndCaps) {
  struct Row {
    const char* what;
    int set_pieces;      // malachar pieces worn
    int ymir_pieces;     // ymir pieces worn
    double enchant_hp;   // flat health enchantment on the weapon
    double damage, max_hp, crit, lifesteal;
  };
  const Row rows[] = {
      {"one piece: nothing", 1, 0, 0, 12.0, 120.0, 0.08, 0.0},
      {"two pieces: +8% damage", 2, 0, 0, 12.0 * 1.08, 120.0, 0.08, 0.0},
      {"four pieces: also crit and life steal", 4, 0, 0, 12.0 * 1.08, 120.0, 0.12, 0.06},
      {"ymir two: +12% health, flat health after it", 0, 2, 10, 12.0, 120.0 * 1.12 + 10, 0.08, 0.0},
  };
  const char* set_slots[] = {"elmo", "ombreiras", "peitoral", "luvas"};
  for (const Row& r : rows) {
    HeroState h = bare_hero("guardiao");
    for (int i = 0; i < r.set_pieces; ++i) {
      data::ItemRecord p = item(set_slots[i]);
      p.set = "malachar";
      h.equipment.put(set_slots[i], p);
    }
    for (int i = 0; i < r.ymir_pieces; ++i) {
      data::ItemRecord p = item(set_slots[i]);
      p.set = "ymir";
      h.equipment.put(set_slots[i], p);
    }
    if (r.enchant_hp > 0) {
      data::ItemRecord w = item("arma");
      w.ench.push_back({"hp", int64_t(r.enchant_hp), "vida", false});
      h.equipment.put("arma", w);
    }
    recalc(h);
    SCOPED_TRACE(r.what);
    EXPECT_NEAR(h.damage, r.damage, 1e-9);
    EXPECT_NEAR(h.max_hp, r.max_hp, 1e-9);
    EXPECT_NEAR(h.crit, r.crit, 1e-12);
    EXPECT_NEAR(h.lifesteal, r.lifesteal, 1e-12);
  }

  // Speed: cart × 1.45, mount × 1.7, then the speed bonus of a buff.
  HeroState h = bare_hero("guardiao");
  h.cart_on = true;
  recalc(h);
  EXPECT_NEAR(h.speed, 5.3 * 1.45, 1e-12);
  h.mounted = true;
  h.buffs.push_back({"elixir", "speed_pct", 12.0, 300.0, "Elixir"});
  recalc(h);
  EXPECT_NEAR(h.speed, 5.3 * 1.45 * 1.7 * 1.12, 1e-12);

  // Ether levels: +1 % damage and health each.
  HeroState e = bare_hero("guardiao");
  e.ether_level = 10;
  recalc(e);
  EXPECT_NEAR(e.damage, 12.0 * 1.1, 1e-9);
  EXPECT_NEAR(e.max_hp, 120.0 * 1.1, 1e-9);

  // Cooldown reduction never passes 0.4, whatever the talents give.
  HeroState t = bare_hero("arcanista", 60);
  for (const auto& branch : data::branches("arcanista"))
    for (const auto& node : branch.talents)
      for (const auto& [k, v] : node.eff)
        if (k == "cdr") t.talents.emplace_back(node.id, 100);
  ASSERT_FALSE(t.talents.empty());
  recalc(t);
  EXPECT_DOUBLE_EQ(t.cdr, 0.4);
  EXPECT_GT(t.tal.cdr, 0.4);

  // Specialisation passives: the bastion adds 15 % health, the priest 40 % heals and 5 regen.
  HeroState g = bare_hero("guardiao", 20);
  g.spec = "bastiao";
  recalc(g);
  EXPECT_NEAR(g.max_hp, (120.0 + 190.0) * 1.15, 1e-9);
  HeroState p = bare_hero("clerigo", 20);
  p.spec = "sacerdote";
  recalc(p);
  EXPECT_DOUBLE_EQ(p.heal_mult, 1.4);
  EXPECT_DOUBLE_EQ(p.regen, 9.0 + 5.0);
}

TEST(HeroStats, ModelRebuildOnlyWhenTheLookChanges) {
  // The signature stands for rarity and upgrade per slot: new numbers alone change nothing.
  HeroState h = bare_hero("guardiao");
  h.equipment.put("arma", item("arma", 5.0));
  h._gear_sig = gear_signature(h);
  h.equipment.put("arma", item("arma", 9.0));
  EXPECT_EQ(gear_signature(h), h._gear_sig);
  data::ItemRecord better = item("arma", 9.0);
  better.rarity = 3;
  h.equipment.put("arma", better);
  EXPECT_NE(gear_signature(h), h._gear_sig);

  // recalc asks for the rebuild only while a model exists and its signature is out of date.
  vo::actors::test::Recorder ev;
  recalc(h, ev);
  EXPECT_EQ(ev.gear, 0);
  Node3D model;
  h.model = Ref<Node3D>(&model);
  recalc(h, ev);
  EXPECT_EQ(ev.gear, 1);
  h._gear_sig = gear_signature(h);
  recalc(h, ev);
  EXPECT_EQ(ev.gear, 1);
}
