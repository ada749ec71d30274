// The hero's start hooks.
#include "game/actors/hero_hooks.h"

#include <gtest/gtest.h>

#include "game/data/forge.h"
#include "hero_fixture.h"

using namespace vo;
using namespace vo::actors;


// Runs the start hooks on fresh heroes and inspects the state they leave. A test fills in a
// HeroHooks, passes it to run_start_hooks() with a seeded generator and quiet events, and then
// reads equipment, bag, professions or buffs. Levels are set beforehand, since gear is expected at
// the hero's level. The test set goes through its own function, wear_test_set(), which returns a
// line of text like the forge demo does.
TEST(HeroHooks, GearTable) {
  struct Row {
    int rarity;
    int64_t weapon_plus;
  };
  // The weapon's plus depends on rarity: none at 2, but 8 at both 3 and 4.
  const Row rows[] = {{2, 0}, {3, 8}, {4, 8}};
  for (const Row& r : rows) {
    Pcg32 rng(2);
    HeroState h = fresh_hero("arcanista", rng);
    set_level(h, 60, quiet_events());
    HeroHooks hooks;
    hooks.gear = r.rarity;
    run_start_hooks(h, hooks, rng, quiet_events());
    SCOPED_TRACE(r.rarity);
    for (auto slot : data::slots()) {
      const data::ItemRecord* it = h.equipment.get(slot);
      // The hook leaves the second ring slot empty, while the first holds a ring of item level 1
      // even on a level 60 hero.
      if (slot == "anel2") {
        EXPECT_EQ(it, nullptr);
        continue;
      }
      ASSERT_NE(it, nullptr) << slot;
      EXPECT_EQ(it->rarity, r.rarity) << slot;
      EXPECT_EQ(it->ilvl, slot == "anel1" ? 1 : 60) << slot;
    }
    EXPECT_EQ(h.equipment.get("arma")->plus, r.weapon_plus);
    EXPECT_LT(h.hp, h.max_hp);  // recomputed, not healed
    // 59 levels above the first at 2 each on top of 14 make 132; the gear has to lift damage
    // beyond that.
    EXPECT_GT(h.damage, 14.0 + 59 * 2);
  }
}

TEST(HeroHooks, PurseSpecOutfitAndLevel) {
  Pcg32 rng(2);
  HeroState h = fresh_hero("guardiao", rng);
  set_level(h, 500, quiet_events());
  // A level beyond the maximum is clamped, not refused. The next call shows that the level can
  // also be lowered.
  EXPECT_EQ(h.level, MAX_LEVEL);
  set_level(h, 20, quiet_events());
  EXPECT_DOUBLE_EQ(h.hp, h.max_hp);
  // Level 20 is 19 steps above level 1 at 10 health each, hence the 190.
  EXPECT_DOUBLE_EQ(h.max_hp, 120.0 + 190.0);

  HeroHooks hooks;
  hooks.gold = 777;
  hooks.loot = 30;
  hooks.spec = "bastiao";
  hooks.ether = 50;
  hooks.outfit = 4;
  run_start_hooks(h, hooks, rng, quiet_events());
  EXPECT_EQ(h.gold, 777);
  EXPECT_EQ(free_bag_slots(h), 0);  // 30 drops fill the 24 slots; the ether runes find no room
  EXPECT_EQ(h.spec, "bastiao");
  // The ether itself is still credited although the full bag has no room for its runes.
  EXPECT_EQ(h.ether, 50);
  EXPECT_EQ(h.appearance.get_int("outfit"), 4);

  // The ether hook's two runes land in the bag when there is room.
  HeroState e = fresh_hero("guardiao", rng);
  HeroHooks ether;
  ether.ether = 5;
  run_start_hooks(e, ether, rng, quiet_events());
  // Stops the test here if a slot is empty, as the next lines dereference both.
  ASSERT_TRUE(e.inventory[0] && e.inventory[1]);
  EXPECT_TRUE(e.inventory[0]->is_rune());
  EXPECT_EQ(e.inventory[1]->rarity, 2);

  // Without options nothing changes.
  const Value before = save_record(e);
  run_start_hooks(e, HeroHooks{}, rng, quiet_events());
  EXPECT_EQ(save_record(e), before);
}

TEST(HeroHooks, ForgeDemoAndTestSet) {
  Pcg32 rng(8);
  HeroState h = fresh_hero("guardiao", rng);
  HeroHooks demo;
  demo.forgedemo = true;
  auto lines = run_start_hooks(h, demo, rng, quiet_events());
  ASSERT_EQ(lines.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test; the
  // numbers after it may vary.
  EXPECT_EQ(lines[0].rfind("forgedemo: dano=", 0), 0u);
  EXPECT_EQ(h.equipment.get("arma")->plus, 7);
  EXPECT_EQ(h.equipment.get("arma")->ench.size(), 3u);
  const data::ItemRecord* helm = h.equipment.get("elmo");
  ASSERT_NE(helm, nullptr);
  EXPECT_EQ(helm->rarity, 2);
  // Checked for a rune as well as rarity, so the demo has to do more than equip the helmet.
  ASSERT_TRUE(helm->rune);
  EXPECT_LT(h.ether, 999);

  HeroState s = fresh_hero("sombra", rng);
  set_level(s, 30, quiet_events());
  const std::string line = wear_test_set(s, rng, quiet_events());
  EXPECT_EQ(line.rfind("SETTEST dano=", 0), 0u);
  for (auto slot : {"elmo", "ombreiras", "peitoral", "luvas"}) EXPECT_EQ(s.equipment.get(slot)->set, "malachar");
  // The boots stay in the bag, so four pieces are worn, and the life steal below must come from
  // four and not five.
  ASSERT_TRUE(s.inventory[0]);
  EXPECT_EQ(s.inventory[0]->kind, "botas");
  EXPECT_NEAR(s.lifesteal, 0.06, 1e-12);  // four pieces
}

TEST(HeroHooks, ProfDemo) {
  Pcg32 rng(5);
  HeroState h = fresh_hero("cacador", rng);
  HeroHooks hooks;
  hooks.profdemo = true;
  run_start_hooks(h, hooks, rng, quiet_events());
  EXPECT_EQ(h.prod_chosen, (std::vector<std::string>{"alquimia", "engenharia"}));
  // Of the crafts only the cart (skill 45, under 45 + 40) raised its profession, by 1.
  struct Skill {
    const char* prof;
    int skill;
  } skills[] = {{"mineracao", 60}, {"coleta", 60}, {"caca", 60}, {"forja", 60},
                {"culinaria", 60}, {"alquimia", 60}, {"engenharia", 61}};
  // Six professions stay at 60 and engineering ends at 61, so a craft that wrongly gave skill
  // would show here.
  for (const Skill& s : skills) EXPECT_EQ(prof_skill(h, s.prof), s.skill) << s.prof;
  // 12 of each, less the elixir (2 flowers, 1 moss), the bomb (2 scrap, 1 copper) and the cart
  // (8 scrap, 4 iron, 3 leather, 2 crystals).
  struct Mat {
    const char* id;
    int64_t n;
  } mats[] = {{"cobre", 11}, {"ferro", 8}, {"cristal", 10}, {"musgo", 11}, {"flor", 10},
              {"raiz", 12},  {"couro", 9}, {"carne", 12},   {"sucata", 2}, {"couro_grosso", 0}};
  // Scrap, for example, is used twice: 12 - 2 for the bomb - 8 for the cart = 2.
  for (const Mat& m : mats) EXPECT_EQ(mat_count(h, m.id), m.n) << m.id;
  EXPECT_TRUE(h.has_cart);
  EXPECT_FALSE(h.cart_on);
  EXPECT_EQ(consumable_count(h, "bomba"), 1);
  EXPECT_EQ(consumable_count(h, "espeto"), 1);
  // The elixir was crafted and drunk, so none is left and its effect appears as the first buff.
  // The skewer left a buff too, but one remains in stock.
  EXPECT_EQ(consumable_count(h, "elixir_forca"), 0);
  // The buffs are listed in the order they were taken; the size is asserted first because both
  // entries are indexed.
  ASSERT_EQ(h.buffs.size(), 2u);
  EXPECT_EQ(h.buffs[0].name, "Elixir de Força");
  EXPECT_EQ(h.buffs[1].name, "Espetinho de Lobo");
}
