// Bag and equipment, forge operations, consumables and crafting, and the server's economy state.
#include <gtest/gtest.h>

#include <functional>

#include "game/actors/hero_combat.h"
#include "game/data/forge.h"
#include "hero_fixture.h"

using namespace vo;
using namespace vo::actors;
using vo::actors::test::bare_hero;
using vo::actors::test::item;
using vo::actors::test::Recorder;

TEST(HeroBag, RingsSwapsAndFullBag) {
  Recorder ev;
  HeroState h = bare_hero("guardiao");
  data::ItemRecord r1 = item("anel"), r2 = item("anel"), r3 = item("anel");
  r1.name = "um";
  r2.name = "dois";
  r3.name = "tres";
  ASSERT_TRUE(add_item(h, r1));
  ASSERT_TRUE(add_item(h, r2));
  ASSERT_TRUE(add_item(h, r3));
  EXPECT_EQ(target_slot(h, r1), "anel1");
  equip_from_bag(h, 0, ev);
  EXPECT_EQ(target_slot(h, r2), "anel2");
  equip_from_bag(h, 1, ev);
  // With both rings worn, the third replaces the first, which takes the third's bag slot.
  EXPECT_EQ(target_slot(h, r3), "anel1");
  equip_from_bag(h, 2, ev);
  EXPECT_EQ(h.equipment.get("anel1")->name, "tres");
  EXPECT_EQ(h.equipment.get("anel2")->name, "dois");
  ASSERT_TRUE(h.inventory[2]);
  EXPECT_EQ(h.inventory[2]->name, "um");
  EXPECT_FALSE(h.inventory[0]);

  // Unequipping goes to the first empty slot; with a full bag the item stays equipped.
  unequip(h, "anel2", ev);
  EXPECT_EQ(h.equipment.get("anel2"), nullptr);
  EXPECT_EQ(h.inventory[0]->name, "dois");
  for (int i = 0; i < BAG_SIZE; ++i)
    if (!h.inventory[size_t(i)]) h.inventory[size_t(i)] = item("botas");
  EXPECT_FALSE(add_item(h, item("elmo")));
  unequip(h, "anel1", ev);
  EXPECT_EQ(h.equipment.get("anel1")->name, "tres");
  unequip(h, "nada", ev);  // not a slot
  equip_from_bag(h, 99, ev);

  // A rune is never worn, and says where it goes.
  h.inventory[5] = item("runa");
  equip_from_bag(h, 5, ev);
  EXPECT_TRUE(h.inventory[5]->is_rune());
  ASSERT_EQ(ev.logs.size(), 1u);
  EXPECT_EQ(ev.logs[0], "Runas são encaixadas na Forja (Hilda, na praça).");
  EXPECT_TRUE(ev.ops.empty());  // offline: nothing sent

  // Online the operations go to the server as well.
  ev.is_online = true;
  equip_from_bag(h, 0, ev);
  unequip(h, "arma", ev);  // empty slot: nothing
  ASSERT_EQ(ev.ops.size(), 1u);
  EXPECT_EQ(ev.ops[0], "equip [0]");
}

TEST(HeroBag, LocationIsIdentityNotEquality) {
  HeroState h = bare_hero("guardiao");
  h.equipment.put("arma", item("arma", 5.0));
  add_item(h, item("elmo"));
  add_item(h, item("elmo"));
  const data::ItemRecord copy = *h.equipment.get("arma");
  EXPECT_EQ(loc_of(h, h.equipment.get("arma")).to_text(), "[\"eq\", \"arma\"]");
  EXPECT_EQ(loc_of(h, &copy).to_text(), "[]");
  EXPECT_EQ(loc_of(h, &*h.inventory[1]).to_text(), "[\"bag\", 1]");
  EXPECT_EQ(loc_of(h, nullptr).to_text(), "[]");
  EXPECT_EQ(item_at(h, loc_of(h, &*h.inventory[1])), &*h.inventory[1]);
  EXPECT_EQ(item_at(h, Value::list({"bag", 40})), nullptr);
  EXPECT_EQ(item_at(h, Value("arma")), nullptr);
}

TEST(HeroBag, ForgeOperations) {
  Recorder ev;
  Pcg32 rng(1);
  HeroState h = bare_hero("guardiao");
  h.equipment.put("arma", item("arma", 10.0));
  data::ItemRecord& w = *h.equipment.get("arma");

  // +0 of a common item: 2 ether and 16 gold, always succeeds.
  h.ether = 2;
  h.gold = 16;
  EXPECT_EQ(upgrade_item(h, w, rng, ev), "ok");
  EXPECT_EQ(w.plus, 1);
  EXPECT_EQ(h.ether, 0);
  EXPECT_EQ(h.gold, 0);
  EXPECT_NEAR(h.damage, 12.0 + 10.6, 1e-9);
  EXPECT_EQ(upgrade_item(h, w, rng, ev), "Faltam Fragmentos de Éter ou ouro.");
  w.plus = 10;
  EXPECT_EQ(upgrade_item(h, w, rng, ev), "Já está em +10.");
  w.plus = 0;

  // Online: sent with the item's place, nothing spent or rolled here.
  ev.is_online = true;
  h.ether = 100;
  h.gold = 100;
  EXPECT_EQ(upgrade_item(h, w, rng, ev), "Forjando no servidor...");
  EXPECT_FALSE(enchant_item(h, w, 1, rng, ev));
  EXPECT_EQ(h.ether, 100);
  EXPECT_EQ(h.gold, 100);
  EXPECT_EQ(w.plus, 0);
  ASSERT_EQ(ev.ops.size(), 2u);
  EXPECT_EQ(ev.ops[0], "upgrade [[\"eq\", \"arma\"]]");
  EXPECT_EQ(ev.ops[1], "enchant [[\"eq\", \"arma\"], 1]");
  ev.is_online = false;

  // Enchant offline: slot 0 costs 5.
  EXPECT_TRUE(enchant_item(h, w, 0, rng, ev));
  EXPECT_EQ(h.ether, 95);
  EXPECT_EQ(w.ench.size(), 1u);
  h.ether = 4;
  EXPECT_FALSE(enchant_item(h, w, 0, rng, ev));

  // Socket: the old rune comes back into the bag slot the new one left.
  data::ItemRecord helm = item("elmo");
  data::ItemRecord r1 = data::make_rune_of(data::runes()[0], 1), r2 = data::make_rune_of(data::runes()[0], 2);
  EXPECT_FALSE(socket_rune(h, helm, 0, ev));  // empty bag slot
  h.inventory[0] = r1;
  EXPECT_FALSE(socket_rune(h, helm, 0, ev));  // no socket
  helm.socket = true;
  EXPECT_TRUE(socket_rune(h, helm, 0, ev));
  EXPECT_FALSE(h.inventory[0]);
  h.inventory[3] = r2;
  EXPECT_TRUE(socket_rune(h, helm, 3, ev));
  ASSERT_TRUE(h.inventory[3]);
  EXPECT_EQ(*h.inventory[3], r1);
  EXPECT_EQ(*helm.rune, r2);
  h.inventory[4] = item("botas");
  EXPECT_FALSE(socket_rune(h, helm, 4, ev));  // not a rune

  // Disassembly: rarity 2 at +3 gives 8 + 6 ether and empties the slot.
  data::ItemRecord old = item("botas");
  old.rarity = 2;
  old.plus = 3;
  h.inventory[4] = old;
  h.ether = 0;
  EXPECT_EQ(disassemble(h, 4, ev), 14);
  EXPECT_EQ(h.ether, 14);
  EXPECT_FALSE(h.inventory[4]);
  EXPECT_EQ(disassemble(h, 4, ev), 0);
}

TEST(HeroBag, OutfitUnlocksFromFoundItems) {
  Recorder ev;
  HeroState h = bare_hero("guardiao");
  data::ItemRecord epic = item("elmo");
  epic.rarity = 3;
  h.outfits = {0, 1, 2, 3};
  add_item(h, epic, ev);
  EXPECT_EQ(h.outfits, (std::vector<int64_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(ev.banners.size(), 1u);
  add_item(h, item("runa"), ev);  // runes unlock nothing
  EXPECT_EQ(ev.banners.size(), 1u);
  EXPECT_TRUE(set_outfit(h, 4, ev));
  EXPECT_EQ(h.appearance.get_int("outfit"), 4);
  h.outfits = {0, 1, 2};
  EXPECT_FALSE(set_outfit(h, 3, ev));
  EXPECT_EQ(h.appearance.get_int("outfit"), 4);
}

TEST(HeroBag, ConsumablesAndBuffs) {
  Recorder ev;
  HeroState h = bare_hero("guardiao");
  h.consumables = {{"elixir_forca", 2}};
  EXPECT_FALSE(use_consumable(h, "espeto", ev));  // none held
  ASSERT_TRUE(use_consumable(h, "elixir_forca", ev));
  ASSERT_EQ(h.buffs.size(), 1u);
  const double buffed = h.damage;
  EXPECT_GT(buffed, 12.0);
  h.buffs[0].t = 10.0;
  // A second elixir replaces the first and its time; a food runs beside it.
  ASSERT_TRUE(use_consumable(h, "elixir_forca", ev));
  ASSERT_EQ(h.buffs.size(), 1u);
  EXPECT_GT(h.buffs[0].t, 10.0);
  EXPECT_TRUE(h.consumables.empty());  // the entry goes at 0
  h.consumables = {{"espeto", 1}};
  ASSERT_TRUE(use_consumable(h, "espeto", ev));
  EXPECT_EQ(h.buffs.size(), 2u);
  EXPECT_EQ(ev.logs.back(), "Usou: " + std::string(data::find_use("espeto")->name));

  // Buffs run out in the step, with a line and the stats put back.
  tick_buffs(h, 1e4, ev);
  EXPECT_TRUE(h.buffs.empty());
  EXPECT_DOUBLE_EQ(h.damage, 12.0);
  EXPECT_EQ(ev.logs.back().rfind("O efeito de ", 0), 0u);

  // The dead use nothing; the cart needs building first.
  h.consumables = {{"elixir_forca", 1}};
  h.alive = false;
  EXPECT_FALSE(use_consumable(h, "elixir_forca", ev));
  EXPECT_FALSE(toggle_cart(h, ev));
  h.has_cart = true;
  EXPECT_TRUE(toggle_cart(h, ev));
  EXPECT_NEAR(h.speed, 5.3 * 1.45, 1e-12);
  EXPECT_FALSE(toggle_cart(h, ev));
}

TEST(HeroBag, FightingLeavesTheCart) {
  struct Case {
    const char* what;
    std::function<void(HeroState&)> set;
    bool stays;
  } cases[] = {
      {"walking", [](HeroState&) {}, true},
      {"a basic attack", [](HeroState& h) { h.attack_t = 0.1; }, false},
      {"a hit since the last step", [](HeroState& h) { h.since_hurt = 0.0; }, false},
      {"a hit a while ago", [](HeroState& h) { h.since_hurt = 0.02; }, true},
      {"a slam under way", [](HeroState& h) { play_anim(h, "slam", 0.5); }, false},
      {"a cast that ended", [](HeroState& h) { play_anim(h, "cast", 0.5), h.anim_t = 0.6; }, true},
      {"gathering's kneel", [](HeroState& h) { play_anim(h, "kneel", 0.6); }, true},
      {"a throw", [](HeroState& h) { play_anim(h, "throw", 0.35); }, true},
  };
  for (const Case& c : cases) {
    Recorder ev;
    HeroState h = bare_hero("guardiao");
    h.has_cart = true;
    ASSERT_TRUE(toggle_cart(h, ev));
    c.set(h);
    leave_cart_in_combat(h, ev);
    EXPECT_EQ(h.cart_on, c.stays) << c.what;
    EXPECT_EQ(h.speed > 6.0, c.stays) << c.what;
  }
}

TEST(HeroBag, SkinningBeasts) {
  // Over many kills of one kind at one hunting skill: the least and most of each material per
  // kill, and whether the skill rises always, sometimes or never.
  struct Case {
    const char* kind;
    int skill;
    int meat_lo, meat_hi, leather_lo, leather_hi, thick_lo, thick_hi;
    int gain_lo, gain_hi;
  } cases[] = {
      {"lobo", 0, 1, 2, 1, 1, 0, 0, 1, 1},         {"javali", 40, 1, 2, 1, 2, 0, 0, 1, 1},
      {"sapo", 60, 1, 2, 1, 2, 0, 0, 0, 1},        {"troll", 49, 0, 1, 0, 0, 1, 1, 1, 1},
      {"salamandra", 50, 0, 1, 0, 0, 1, 2, 1, 1},  {"goblin", 10, 0, 0, 0, 0, 0, 0, 0, 0},
      {"bruto", 80, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Pcg32 rng(11);
    int meat[2] = {99, -1}, leather[2] = {99, -1}, thick[2] = {99, -1}, gain[2] = {99, -1};
    for (int i = 0; i < 200; ++i) {
      Recorder ev;
      HeroState h = bare_hero("cacador");
      h.prof = {{"caca", c.skill}};
      skin_beast(h, c.kind, rng, ev);
      auto note = [](int (&r)[2], int64_t v) {
        r[0] = std::min(r[0], int(v));
        r[1] = std::max(r[1], int(v));
      };
      note(meat, mat_count(h, "carne"));
      note(leather, mat_count(h, "couro"));
      note(thick, mat_count(h, "couro_grosso"));
      note(gain, prof_skill(h, "caca") - c.skill);
    }
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(meat[0], c.meat_lo);
    EXPECT_EQ(meat[1], c.meat_hi);
    EXPECT_EQ(leather[0], c.leather_lo);
    EXPECT_EQ(leather[1], c.leather_hi);
    EXPECT_EQ(thick[0], c.thick_lo);
    EXPECT_EQ(thick[1], c.thick_hi);
    EXPECT_EQ(gain[0], c.gain_lo);
    EXPECT_EQ(gain[1], c.gain_hi);
  }
}

TEST(HeroBag, CraftingOfflineAndOnline) {
  Recorder ev;
  Pcg32 rng(4);
  HeroState h = bare_hero("guardiao");
  // Pick a forging recipe that makes an item, and give the hero its materials three times over.
  const data::RecipeDef* r = nullptr;
  for (const auto& rec : data::recipes())
    if (rec.prof == "forja" && rec.out == data::RecipeDef::Out::Item && rec.skill == 0) r = &rec;
  ASSERT_NE(r, nullptr);
  auto give = [&] {
    for (const auto& [id, n] : r->cost) add_mat(h, id, n, ev);
  };
  EXPECT_EQ(craft(h, r->id, rng, ev), "");  // not learned, no materials
  ASSERT_TRUE(learn_profession(h, "forja"));
  EXPECT_EQ(craft(h, r->id, rng, ev), "");  // no materials

  // A full bag refuses an item recipe and spends nothing.
  give();
  const data::StatMap mats = h.materials;
  for (auto& s : h.inventory) s = item("botas");
  EXPECT_EQ(craft(h, r->id, rng, ev), "");
  EXPECT_EQ(h.materials, mats);
  for (auto& s : h.inventory) s.reset();

  // Offline the item lands in the bag, named as forged; the skill grows by 3.
  const std::string name = craft(h, r->id, rng, ev);
  ASSERT_FALSE(name.empty());
  ASSERT_TRUE(h.inventory[0]);
  EXPECT_NE(h.inventory[0]->name.find(" (forjado)"), std::string::npos);
  EXPECT_EQ(prof_skill(h, "forja"), 3);
  EXPECT_TRUE(h.materials.empty());

  // Online the server brings the item; a refusal gives the materials back and says so.
  ev.is_online = true;
  give();
  ASSERT_FALSE(craft(h, r->id, rng, ev).empty());
  EXPECT_EQ(ev.ops.back().rfind("grant [\"craft\", {\"item\": ", 0), 0u);
  EXPECT_FALSE(h.inventory[1]);
  ASSERT_EQ(h.claims.size(), 1u);
  Value st = Value::dict({{"gold", 0}, {"ether", 0}, {"potions", 3}, {"bag", Value::list()}, {"eq", Value::dict()}});
  st["bag"].push(h.inventory[0]->to_value());
  apply_econ(h, st, "Mochila cheia.", ev);
  EXPECT_TRUE(h.claims.empty());
  EXPECT_EQ(h.materials, mats);
  EXPECT_EQ(ev.logs.back().rfind("O servidor recusou: ", 0), 0u);

  // The answer that carries the made item settles its claim.
  ASSERT_FALSE(craft(h, r->id, rng, ev).empty());
  data::ItemRecord made = data::make(rng, r->target, 1, 1, "guardiao");
  st["bag"].push(made.to_value());
  apply_econ(h, st, "", ev);
  EXPECT_TRUE(h.claims.empty());
  EXPECT_TRUE(h.materials.empty());
  ASSERT_TRUE(h.inventory[1]);
  EXPECT_EQ(h.inventory[1]->kind, r->target);
}

TEST(HeroBag, ProfessionsLearnForgetAndSkill) {
  Recorder ev;
  HeroState h = bare_hero("guardiao");
  EXPECT_TRUE(learn_profession(h, "forja"));
  EXPECT_FALSE(learn_profession(h, "forja"));
  EXPECT_TRUE(learn_profession(h, "alquimia"));
  EXPECT_FALSE(learn_profession(h, "culinaria"));  // at most two
  EXPECT_FALSE(learn_profession(h, "mineracao"));  // gathering needs no learning
  gain_skill(h, "forja", 98, ev);
  ev.logs.clear();
  gain_skill(h, "forja", 3, ev);
  EXPECT_EQ(prof_skill(h, "forja"), 100);
  EXPECT_EQ(ev.logs.size(), 1u);
  gain_skill(h, "forja", 3, ev);
  EXPECT_EQ(ev.logs.size(), 1u);
  forget_profession(h, "forja");
  EXPECT_EQ(prof_skill(h, "forja"), 0);
  EXPECT_TRUE(learn_profession(h, "culinaria"));
}

TEST(HeroBag, EconomyStateKeepsHeldItems) {
  Recorder ev;
  HeroState h = bare_hero("guardiao");
  add_item(h, item("elmo", 0.0, 2.0));
  h.equipment.put("arma", item("arma", 3.0));
  const data::ItemRecord* held = &*h.inventory[0];
  const data::ItemRecord* weapon = h.equipment.get("arma");

  data::ItemRecord srv = item("elmo", 0.0, 9.0);
  Value bag = Value::list({srv.to_value(), item("botas").to_value(), Value(7)});
  Value st = Value::dict({{"gold", 77}, {"ether", -4}, {"potions", 2.0}, {"bag", bag},
                          {"eq", Value::dict({{"arma", item("arma", 20.0).to_value()}, {"xx", 1}})}});
  apply_econ(h, st, "", ev);
  EXPECT_EQ(h.gold, 77);
  EXPECT_EQ(h.ether, 0);
  EXPECT_EQ(h.potions, 2);
  EXPECT_EQ(&*h.inventory[0], held);
  EXPECT_DOUBLE_EQ(held->armor, 9.0);
  EXPECT_TRUE(h.inventory[1]);
  EXPECT_FALSE(h.inventory[2]);
  EXPECT_EQ(h.equipment.get("arma"), weapon);
  EXPECT_DOUBLE_EQ(h.damage, 12.0 + 20.0);
  apply_econ(h, Value("lixo"), "", ev);  // not a state: nothing changes
  EXPECT_EQ(h.gold, 77);
}
