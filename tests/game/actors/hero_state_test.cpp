/*
 * Checks how a hero is created, written to a saved record and read back, including from values of
 * the wrong type, out of range or with unknown ids. The cases build a hero with fresh_hero from a
 * fixed seed, pass values through load_field or load_record, and compare what save_field,
 * save_record or the hero itself then holds. Loading is tolerant field by field: a bad value is
 * clamped or skipped and the rest of the hero stands. A record that is no dict makes load_record
 * return false and leaves a fresh hero of the same class.
 */
#include "game/actors/hero_state.h"

#include <gtest/gtest.h>

#include "game/data/talents.h"
#include "hero_fixture.h"

using namespace vo;
using namespace vo::actors;
using vo::actors::test::item;

TEST(HeroState, FreshHeroOfEveryClass) {
  // Walks the class table itself, so a class added to the data is held to the same starting state
  // without a change here.
  for (const auto& c : data::classes()) {
    Pcg32 rng(3);
    HeroState h = fresh_hero(c.id, rng);
    SCOPED_TRACE(std::string(c.id));
    EXPECT_EQ(h.class_id, c.id);
    ASSERT_NE(h.cdata, nullptr);
    EXPECT_EQ(h.potions, 3);
    EXPECT_EQ(h.gold, 0);
    EXPECT_EQ(h.dodge_charges, 2);
    EXPECT_EQ(free_bag_slots(h), BAG_SIZE);
    for (auto slot : {"arma", "peitoral"}) {
      const data::ItemRecord* it = h.equipment.get(slot);
      ASSERT_NE(it, nullptr) << slot;
      EXPECT_EQ(it->rarity, 0);
      EXPECT_EQ(it->ilvl, 1);
    }
    // One entry per profession exists from the start; the round trip below relies on this when it
    // writes prof[0].
    EXPECT_EQ(h.prof.size(), data::professions().size());
    EXPECT_DOUBLE_EQ(h.hp, h.max_hp);
  }
  Pcg32 rng(3);
  // An id that no class has yields a guardiao hero instead of failing.
  EXPECT_EQ(fresh_hero("nenhuma", rng).class_id, "guardiao");
}

TEST(HeroState, SkillPresentationTables) {
  EXPECT_EQ(SKILL_PRESENTATION.size(), 24u);
  EXPECT_EQ(SKILL_SFX("investida"), "dodge");
  EXPECT_EQ(SKILL_ANIM("investida"), "dash");
  EXPECT_EQ(SKILL_ANIM("chuva_flechas"), "bow_up");
  EXPECT_EQ(SKILL_SFX("armadilha"), "pickup");
  EXPECT_EQ(SKILL_SFX("desconhecida"), "cast");
  EXPECT_EQ(SKILL_ANIM("desconhecida"), "cast");
  // Every class skill has a row.
  for (const auto& c : data::classes())
    for (const auto& s : c.skills) {
      // Searches the table directly, because the lookups answer "cast" for an unknown id and would
      // hide a missing row.
      bool found = false;
      for (const auto& p : SKILL_PRESENTATION) found = found || p.id == s.id;
      EXPECT_TRUE(found) << s.id;
    }
}

TEST(HeroState, SavedRecordRoundTrips) {
  Pcg32 rng(11);
  HeroState h = fresh_hero("cacador", rng);
  // The values set from here on must already be ones that loading accepts, or the round trip would
  // change them: the mount is also owned, the spec is one of the hunter's, and outfits include 0,
  // 1 and 2, which loading yields even when the input leaves them out.
  h.level = 25;
  h.xp = 100;
  h.gold = 1234;
  h.ether = 56;
  h.ether_level = 0;
  h.potions = 7;
  add_item(h, data::make(rng, "anel", 3, 20, "cacador"));
  h.materials = {{"cobre", 4}, {"couro", 2}};
  h.consumables = {{"elixir_forca", 1}};
  h.prod_chosen = {"alquimia"};
  h.prof[0].second = 42;
  h.spec = "atirador";
  h.outfits = {0, 1, 2, 4};
  h.has_cart = true;
  h.mounts_owned = {"cavalo"};
  h.mount_active = "cavalo";
  const Value rec = save_record(h);
  ASSERT_EQ(rec.size(), 19u);
  for (auto k : saved_keys()) EXPECT_TRUE(rec.has(k)) << k;

  // Starts at level 1 with no gold, so matching records can only come from the load.
  HeroState back = fresh_hero("cacador", rng);
  ASSERT_TRUE(load_record(back, rec, rng));
  EXPECT_EQ(save_record(back), rec);
  EXPECT_DOUBLE_EQ(back.hp, back.max_hp);
}

// One field at a time, starting from a fresh guardian: the value the field ends at.
TEST(HeroState, LoadingClampsAndSkipsFields) {
  struct Row {
    const char* key;
    Value in;
    const char* expect;  // the field's saved form afterwards
  };
  // Out-of-range numbers go to the nearest bound and 12.7 is cut to 12, while an ill-typed value
  // leaves what the fresh hero had (a list for potions keeps 3). Collections are filtered entry by
  // entry: prod_chosen drops the repeated forja and mineracao, keeps forja and alquimia, and takes
  // no third.
  const Row rows[] = {
      {"level", Value("dez"), "1"},
      {"level", Value(999), "140"},
      {"level", Value(-5), "1"},
      {"level", Value(12.7), "12"},
      {"xp", Value(1'000'000), "314"},  // inside level 1 (315 needed)
      {"xp", Value(-3), "0"},
      {"gold", Value(-50), "0"},
      {"gold", Value(1e300), "1000000000000"},
      {"potions", Value::list(), "3"},
      {"ether_xp", Value(99999), "2499"},
      {"prof", Value::dict({{"mineracao", 150}, {"coleta", -2}, {"xx", 5}}),
       "{\"mineracao\": 100, \"coleta\": 0, \"caca\": 0, \"forja\": 0, \"alquimia\": 0, \"culinaria\": 0, \"engenharia\": 0}"},
      {"prod_chosen", Value::list({"forja", "forja", "mineracao", "alquimia", "culinaria"}), "[\"forja\", \"alquimia\"]"},
      {"materials", Value::dict({{"cobre", 3}, {"ouro_falso", 9}, {"ferro", 0}, {"flor", "x"}}), "{\"cobre\": 3}"},
      {"outfits", Value::list({4, 7, "3", 4, -1}), "[0, 1, 2, 4]"},
      {"spec", Value("atirador"), "\"\""},  // a hunter's specialisation is no guardian's
      {"spec", Value("bastiao"), "\"bastiao\""},
      {"has_cart", Value(1), "false"},
      {"mounts_owned", Value::list({"cavalo", "unicornio_inexistente", 3}), "[\"cavalo\"]"},
      {"mount_active", Value("lobo_sombra"), "\"\""},  // not owned
  };
  for (const Row& r : rows) {
    // A new hero per row keeps the rows independent, since some results hang on other fields: the
    // xp limit on the level, mount_active on the mounts owned.
    Pcg32 rng(5);
    HeroState h = fresh_hero("guardiao", rng);
    load_field(h, r.key, r.in);
    // Comparing text lets one table cover numbers, lists and dicts, but it makes the key order of
    // prof part of the expectation.
    EXPECT_EQ(save_field(h, r.key).to_text(), r.expect) << r.key << " <- " << r.in.to_text();
  }
  // Talent points are held to the node's ranks; a node the tree lost is kept for recalc to give back.
  Pcg32 rng(5);
  HeroState h = fresh_hero("guardiao", rng);
  load_field(h, "talents", Value::dict({{"core_0", 99}, {"sumiu_0", 2}, {"core_1", -1}}));
  const data::TalentNode* core0 = data::find_talent("guardiao", "core_0");
  ASSERT_NE(core0, nullptr);
  EXPECT_EQ(save_field(h, "talents").get_int("core_0"), core0->max);
  // A negative rank leaves no entry at all, rather than one of 0.
  EXPECT_FALSE(save_field(h, "talents").has("core_1"));
  recalc(h);
  EXPECT_FALSE(save_field(h, "talents").has("sumiu_0"));
  EXPECT_FALSE(load_field(h, "nao_salvo", Value(1)));
}

TEST(HeroState, LoadingItemsKeepsSlotsAndRanges) {
  Pcg32 rng(5);
  HeroState h = fresh_hero("guardiao", rng);
  data::ItemRecord wild = item("elmo", 0.0, 3.0);
  wild.rarity = 99;
  wild.plus = 50;
  wild.ilvl = -4;
  data::ItemRecord rune = item("runa");
  // The bag: an item, an ill-typed entry (kept as it was: empty), a null, then too many entries.
  Value bag = Value::list({wild.to_value(), Value(5), Value()});
  // With the three entries above this makes 33. Entries keep their index, so the bad ones leave
  // gaps at 1 and 2 and boots still reach slot 23.
  for (int i = 0; i < 30; ++i) bag.push(item("botas").to_value());
  ASSERT_TRUE(load_field(h, "inventory", bag));
  ASSERT_TRUE(h.inventory[0]);
  EXPECT_EQ(h.inventory[0]->rarity, 5);
  EXPECT_EQ(h.inventory[0]->plus, 10);
  EXPECT_EQ(h.inventory[0]->ilvl, 1);
  EXPECT_FALSE(h.inventory[1]);
  EXPECT_FALSE(h.inventory[2]);
  EXPECT_TRUE(h.inventory[23]);

  // Equipment: a rune or a helmet in the weapon slot is no weapon; the slot keeps its weapon.
  const data::ItemRecord before = *h.equipment.get("arma");
  // Begins with the hero's own equipment, so only the four slots changed below differ from what is
  // worn.
  Value eq = h.equipment.to_value();
  eq["arma"] = rune.to_value();
  eq["elmo"] = wild.to_value();
  eq["anel2"] = item("anel").to_value();
  // Null empties the slot, whereas an item of the wrong kind, like the rune above, leaves the slot
  // as it was. The load as a whole still returns true.
  eq["peitoral"] = Value();
  ASSERT_TRUE(load_field(h, "equipment", eq));
  EXPECT_EQ(*h.equipment.get("arma"), before);
  EXPECT_EQ(h.equipment.get("elmo")->rarity, 5);
  EXPECT_NE(h.equipment.get("anel2"), nullptr);
  EXPECT_EQ(h.equipment.get("peitoral"), nullptr);
  EXPECT_FALSE(load_field(h, "equipment", Value::list()));
}

TEST(HeroState, BrokenRecordGivesFreshHeroOfItsClass) {
  for (const Value& broken : {Value(), Value("lixo"), Value::list({1, 2})}) {
    Pcg32 rng(9);
    HeroState h = fresh_hero("sombra", rng);
    // Moved off the starting values so that the reset to level 1 and 0 gold can be seen.
    h.level = 30;
    h.gold = 900;
    EXPECT_FALSE(load_record(h, broken, rng));
    EXPECT_EQ(h.class_id, "sombra");
    EXPECT_EQ(h.level, 1);
    EXPECT_EQ(h.gold, 0);
    EXPECT_NE(h.equipment.get("arma"), nullptr);
  }
  // A dict whose fields are all wrong is no broken record: every field is skipped.
  Pcg32 rng(9);
  HeroState h = fresh_hero("sombra", rng);
  h.gold = 900;
  EXPECT_TRUE(load_record(h, Value::dict({{"gold", "muito"}, {"level", Value::dict()}}), rng));
  // Still 900 and not 0: a skipped field keeps the hero's present value, not a fresh hero's.
  EXPECT_EQ(h.gold, 900);
}
