// Cross-table integrity: every id a table names exists where it points, and the tables have
// the sizes the game relies on.
#include "game/data/forge.h"
#include "game/data/game_data.h"
#include "game/data/items.h"
#include "game/data/monster_kinds.h"
#include "game/data/professions.h"
#include "game/data/quests_data.h"
#include "game/data/talents.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace vo::data;

namespace {

// Ids owned by other modules (terrain regions, the mount catalogue), as the game spells them.
const std::set<std::string_view> kRegionIds = {
    "campos", "vale",    "bosque",  "charneca",  "pantano", "picos",   "forjas",    "fendas", "savana",
    "deserto", "geleira", "ancestral", "selva", "canions", "necropole", "vazio", "mar"};
const std::set<std::string_view> kMountIds = {
    "cavalo",  "corcel",       "cervo",     "carneiro",    "lobo_cristal", "espectral",
    "javali",  "lobo_sombra",  "tigre",     "camelo",      "mamute_m",     "lagarto",
    "pesadelo", "grifo",       "salamandra_m", "unicornio", "corcel_gelo",  "tigre_neve",
    "grifo_vazio", "draco_lava", "cervo_lunar", "unicornio_sombra", "lobo_dourado"};
// Sets, enchantments, runes and use buffs are checked against this list, so a table that gains a
// new bonus id needs it added here as well.
const std::set<std::string_view> kBonusIds = {"dmg_pct", "crit", "hp", "hp_pct", "armor",
                                              "armor_pct", "regen", "speed_pct", "lifesteal"};

// Reports a repeated id and carries on to the end of the range; the callers run it for that check
// and drop the result. The check is an EXPECT because a fatal ASSERT cannot be used in a function
// that returns a value. The set keeps views, so f must hand out text that outlives it.
template <class Span, class F>
std::set<std::string_view> ids_of(Span s, F f) {
  std::set<std::string_view> out;
  for (const auto& row : s) EXPECT_TRUE(out.insert(f(row)).second) << "duplicate id " << f(row);
  return out;
}

}  // namespace

TEST(Integrity, CoreTables) {
  // std::set drops a repeated entry silently, so the size catches a mount typed twice in the list
  // above.
  ASSERT_EQ(kMountIds.size(), 23u);
  ASSERT_EQ(classes().size(), 6u);
  std::set<std::string_view> skill_ids;
  for (const ClassDef& c : classes()) {
    EXPECT_FALSE(stat_name(c.main).empty()) << c.id;
    // An ASSERT, because skills[3] is read further down and needs four entries.
    ASSERT_EQ(c.skills.size(), 4u);
    for (const SkillDef& s : c.skills) {
      // One set is shared by all classes, because find_skill looks up by id alone and could not
      // tell two skills with the same id apart.
      EXPECT_TRUE(skill_ids.insert(s.id).second) << s.id;
      // Compares addresses, so the lookup has to return the table's own row and not a copy.
      EXPECT_EQ(find_skill(s.id), &s);
    }
    EXPECT_EQ(c.skills[3].desc.substr(0, 9), "Suprema: ") << c.id;
    EXPECT_EQ(find_class(c.id), &c);
  }
  EXPECT_EQ(slots().size(), 11u);
  for (std::string_view s : slots()) EXPECT_FALSE(slot_name(s).empty()) << s;
  // anel is an item kind but not a slot: a ring goes into a slot with another name, such as anel2.
  EXPECT_EQ(slot_name("anel"), "");
  EXPECT_EQ(stats().size(), 5u);
  // A rarity outside the range takes the nearest end's name instead of reading past the table.
  EXPECT_EQ(rarity_name(-3), "Comum");
  EXPECT_EQ(rarity_name(99), "Mítico");
  EXPECT_EQ(find_class("mago"), nullptr);

  // Every item kind fits at least one slot; set kinds are item kinds.
  EXPECT_EQ(drop_kinds().size(), 10u);
  for (std::string_view k : drop_kinds()) {
    EXPECT_FALSE(base_name(k, "guardiao").empty()) << k;
    // This loop passes for an empty list, which is why the emptiness check after it is needed too.
    for (std::string_view s : slots_for_kind(k)) EXPECT_TRUE(is_slot(s)) << k;
    EXPECT_FALSE(slots_for_kind(k).empty()) << k;
  }
  for (std::string_view k : set_slots()) EXPECT_TRUE(is_slot(k)) << k;
  EXPECT_EQ(sets().size(), 6u);
  for (const SetDef& s : sets()) {
    for (const auto& [k, v] : s.b2) EXPECT_TRUE(kBonusIds.count(k)) << s.id << " " << k;
    for (const auto& [k, v] : s.b4) EXPECT_TRUE(kBonusIds.count(k)) << s.id << " " << k;
  }
  // Two steps are joined here: the boss must map to a set id, and that id must be in the set
  // table.
  for (const char* boss : {"titan_lich", "titan_gelo", "titan_brasa", "titan_vazio", "rei_goblin", "arauto"})
    EXPECT_NE(find_set(titan_set(boss)), nullptr) << boss;
  for (const EnchantDef& e : enchants()) EXPECT_TRUE(kBonusIds.count(e.k)) << e.k;
  for (const RuneDef& r : runes()) EXPECT_TRUE(kBonusIds.count(r.k)) << r.k;
  EXPECT_EQ(enchants().size(), 7u);
  EXPECT_EQ(runes().size(), 4u);
}

TEST(Integrity, ProfessionTables) {
  // Adding or removing a row means changing the matching count here; the checks below then hold a
  // new row to its references.
  EXPECT_EQ(professions().size(), 7u);
  EXPECT_EQ(materials().size(), 10u);
  EXPECT_EQ(gather_nodes().size(), 6u);
  EXPECT_EQ(recipes().size(), 15u);
  EXPECT_EQ(uses().size(), 9u);
  for (std::string_view p : gather_professions()) EXPECT_EQ(find_profession(p)->type, "coleta");
  for (std::string_view p : production_professions()) EXPECT_EQ(find_profession(p)->type, "producao");
  ids_of(materials(), [](const MaterialDef& m) { return m.id; });
  ids_of(recipes(), [](const RecipeDef& r) { return r.id; });
  for (const NodeDef& n : gather_nodes()) {
    EXPECT_NE(find_material(n.mat), nullptr) << n.id;
    // An ASSERT, because the type is read through the same pointer next.
    ASSERT_NE(find_profession(n.prof), nullptr) << n.id;
    EXPECT_EQ(find_profession(n.prof)->type, "coleta");
  }
  int spots = 0;
  for (const RegionNodes& r : nodes_by_region()) {
    EXPECT_TRUE(kRegionIds.count(r.region)) << r.region;
    for (const auto& [node, n] : r.nodes) {
      EXPECT_NE(find_node(node), nullptr) << r.region << " " << node;
      spots += n;
    }
  }
  // The total over all regions, so moving spots from one region to another passes while a changed
  // sum does not.
  EXPECT_EQ(spots, 424);
  for (const RecipeDef& r : recipes()) {
    ASSERT_NE(find_profession(r.prof), nullptr) << r.id;
    EXPECT_EQ(find_profession(r.prof)->type, "producao") << r.id;
    EXPECT_FALSE(r.cost.empty()) << r.id;
    for (const auto& [mat, n] : r.cost) {
      EXPECT_NE(find_material(mat), nullptr) << r.id << " " << mat;
      EXPECT_GT(n, 0);
    }
    // What target means depends on out: an item kind, a use id, or nothing at all for a cart. A
    // new kind of output needs its own case, or its target goes unchecked.
    switch (r.out) {
      case RecipeDef::Out::Item: EXPECT_TRUE(is_item_kind(r.target)) << r.id; break;
      case RecipeDef::Out::Use: EXPECT_NE(find_use(r.target), nullptr) << r.id; break;
      case RecipeDef::Out::Cart: EXPECT_TRUE(r.target.empty()) << r.id; break;
    }
  }
  // Uses without a buff are skipped, since their buff fields name nothing to look up.
  for (const UseDef& u : uses())
    if (u.has_buff()) {
      EXPECT_TRUE(kBonusIds.count(u.buff.k)) << u.id;
      EXPECT_TRUE(u.buff.slot == "elixir" || u.buff.slot == "comida") << u.id;
    }
}

TEST(Integrity, QuestTables) {
  EXPECT_EQ(factions().size(), 3u);
  EXPECT_EQ(ranks().size(), 5u);
  EXPECT_EQ(npcs().size(), 13u);
  ASSERT_EQ(quests().size(), 68u);
  EXPECT_EQ(chapter_labels().size(), 10u);
  for (const NpcDef& n : npcs()) {
    EXPECT_NE(find_faction(n.faction), nullptr) << n.id;
    EXPECT_FALSE(n.greet.empty()) << n.id;
    if (!n.region.empty()) {
      EXPECT_TRUE(kRegionIds.count(n.region)) << n.id;
    }
  }
  ids_of(quests(), [](const QuestDef& q) { return q.id; });
  // Filled while walking the quests and compared whole after the loop; the counts add up to 68,
  // one objective per quest.
  std::map<std::string_view, int> obj_types;
  std::set<std::string_view> chapters(chapter_labels().begin(), chapter_labels().end());
  std::set<std::string_view> trophies, mounts;
  size_t i = 0;
  for (const QuestDef& q : quests()) {
    SCOPED_TRACE(std::string(q.id));
    // The order of the table matters: the first 49 rows are story quests and the remaining 19
    // kingdom quests. A new story quest goes before the kingdom ones and moves this limit.
    EXPECT_EQ(q.type, i++ < 49 ? "story" : "kingdom");
    EXPECT_FALSE(q.title.empty());
    EXPECT_FALSE(q.desc.empty());
    // A quest hangs either on a chapter or on a giver: story quests name a known chapter and no
    // giver, the others a known character.
    if (q.type == "story") {
      EXPECT_TRUE(chapters.count(q.chapter));
      EXPECT_TRUE(q.giver.empty());
    } else {
      EXPECT_NE(find_npc(q.giver), nullptr);
    }
    const ObjectiveDef& o = q.obj;
    ++obj_types[o.type];
    if (o.type == "kill") {
      EXPECT_NE(find_monster_kind(o.kind), nullptr);
    }
    // The item comes from the monster kind in from; a chance of 0 would leave the quest impossible
    // to finish.
    if (o.type == "collect") {
      EXPECT_NE(find_monster_kind(o.from), nullptr);
      EXPECT_GT(o.chance, 0.0);
      trophies.insert(o.item);
    }
    if (!o.region.empty()) {
      EXPECT_TRUE(kRegionIds.count(o.region));
    }
    if (o.type == "talk") {
      EXPECT_NE(find_npc(o.npc), nullptr);
    }
    if (o.type == "boss") {
      EXPECT_TRUE(o.boss == "rei_goblin" || o.boss == "golem");
    }
    // A description that names a count names the objective's.
    if (o.count > 0) {
      // The count must stand in digits, and the trailing space keeps a count of 1 from matching
      // the start of 12.
      EXPECT_NE(q.desc.find(std::to_string(o.count) + " "), std::string_view::npos);
    }
    EXPECT_FALSE(q.rep().empty());
    for (const RepGain& r : q.rep()) EXPECT_NE(find_faction(r.faction), nullptr);
    if (!q.mount.empty()) {
      EXPECT_TRUE(kMountIds.count(q.mount));
      mounts.insert(q.mount);
    }
  }
  // An exact comparison, so a misspelt objective type shows up as an extra key even though no
  // branch above looks at it.
  EXPECT_EQ(obj_types, (std::map<std::string_view, int>{
                           {"kill", 37}, {"collect", 10}, {"reach", 7}, {"talk", 11}, {"boss", 2}, {"dungeon", 1}}));
  // Ten collect quests name nine different items, so one item is asked for twice.
  EXPECT_EQ(trophies.size(), 9u);
  EXPECT_EQ(mounts, (std::set<std::string_view>{"tigre", "camelo", "mamute_m", "lagarto", "pesadelo", "grifo"}));

  for (const FactionDef& f : factions()) {
    auto shop = faction_shop(f.id);
    ASSERT_EQ(shop.size(), 4u) << f.id;
    // Entries stand in rank order, entry 0 for rank 1 up to entry 3 for rank 4; the first three
    // can be bought and the last cannot. Either kind or mount may be empty, and an empty one is
    // not looked up.
    for (int r = 0; r < 4; ++r) {
      const ShopEntry& e = shop[size_t(r)];
      EXPECT_EQ(e.rank, r + 1);
      if (!e.kind.empty()) {
        EXPECT_TRUE(is_item_kind(e.kind)) << e.name;
        EXPECT_GE(e.rarity, 0);
        EXPECT_LE(e.rarity, 5);
      }
      if (!e.mount.empty()) {
        EXPECT_TRUE(kMountIds.count(e.mount)) << e.name;
      }
      EXPECT_EQ(e.purchasable(), r < 3) << e.name;
    }
  }
}

// Unknown ids from outside data get the table's fallback or a clear refusal, never a crash.
TEST(Integrity, UnknownIdsFallBackOrRefuse) {
  vo::Pcg32 rng(8);
  EXPECT_EQ(find_class("necromante"), nullptr);
  EXPECT_EQ(find_skill("bola_gelo"), nullptr);
  ItemRecord odd_class = make(rng, "secundaria", 1, 10, "necromante");
  EXPECT_EQ(odd_class.name, "Escudo de Bronze");  // the first class's names
  EXPECT_FALSE(is_item_kind("espada"));
  // An unknown kind still yields a record, with neither damage nor armour, labelled with its own
  // id and fitting no slot.
  ItemRecord odd_kind = make(rng, "espada", 0, 10, "guardiao");
  EXPECT_DOUBLE_EQ(odd_kind.dmg, 0.0);
  EXPECT_DOUBLE_EQ(odd_kind.armor, 0.0);
  EXPECT_EQ(slot_label(odd_kind), "espada");
  EXPECT_TRUE(slots_for_kind("espada").empty());
  // monster_kind falls back to a real row where the find functions here give null, so its result
  // needs no null check.
  EXPECT_EQ(monster_kind("dragao").id, "goblin");
  EXPECT_EQ(find_material("ouro"), nullptr);
  EXPECT_EQ(find_recipe(""), nullptr);
  EXPECT_EQ(find_use("bomba_gelo"), nullptr);
  EXPECT_EQ(find_quest("h11_fim"), nullptr);
  EXPECT_EQ(find_npc("gandalf"), nullptr);
  EXPECT_TRUE(branches("necromante").empty());
  EXPECT_EQ(find_set("dourado"), nullptr);
  // An unknown set id does not stop the piece from being made: it gets the generated name, and
  // neither the counts nor the tooltip treat it as part of a set.
  ItemRecord piece = make_set(rng, "dourado", "elmo", 10, "guardiao");
  EXPECT_EQ(piece.name, "Elmo de Valmont");
  EXPECT_TRUE(set_counts([&] {
                Equipment eq;
                eq.put("elmo", piece);
                return eq;
              }()).empty());
  EXPECT_EQ(describe(piece).find("Set:"), std::string::npos);
}
