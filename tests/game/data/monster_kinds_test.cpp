/*
 * Checks the monster table and the functions that read it: ids and required fields, growth by
 * level, and what an unknown id gets. There are two ways in, find_monster_kind giving null for an
 * unknown id and monster_kind giving the goblin row instead. Ids match as exact text, capitals
 * included.
 */
#include "game/data/monster_kinds.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace vo::data;

TEST(MonsterKinds, TableShapeAndIds) {
  auto kinds = monster_kinds();
  ASSERT_EQ(kinds.size(), 39u);
  EXPECT_EQ(kinds.front().id, "goblin");
  EXPECT_EQ(kinds.back().id, "devorador");
  std::set<std::string_view> ids;
  for (const MonsterKind& k : kinds) {
    EXPECT_TRUE(ids.insert(k.id).second) << "duplicate id " << k.id;
    EXPECT_GT(k.hp, 0.0) << k.id;
    EXPECT_GT(k.xp, 0) << k.id;
    EXPECT_FALSE(k.model.empty()) << k.id;
    // The address must match, so a second row with the same id would fail here too.
    EXPECT_EQ(find_monster_kind(k.id), &k);
  }
  EXPECT_EQ(monster_kind("bruto").model, "goblin");
}

TEST(MonsterKinds, LevelScaling) {
  struct Case {
    const char* id;
    int level;
    double hp;
    int64_t xp;
    double dmg;
  };
  // Each level past the first adds 25% of the base health, 30% of the xp and 12% of the damage.
  // The goblin at level 10 has 9 such steps: 40 * 3.25 = 130, 25 * 3.7 = 92.5 and 1 + 9 * 0.12 =
  // 2.08.
  const Case cases[] = {
      {"goblin", 1, 40.0, 25, 1.0},
      {"goblin", 10, 130.0, 92, 2.08},  // 92.5 cut toward zero
      {"mamute", 1, 260.0, 80, 2.0},
      {"mamute", 10, 845.0, 296, 4.16},
      {"lobo", 3, 75.0, 51, 1.426},     // 32 * 1.6 = 51.2
      {"goblin", 0, 40.0, 25, 1.0},     // below 1 counts as level 1
  };
  for (const Case& c : cases) {
    const MonsterKind& k = monster_kind(c.id);
    EXPECT_NEAR(monster_hp_at(k, c.level), c.hp, 1e-9) << c.id << " L" << c.level;
    EXPECT_EQ(monster_xp_at(k, c.level), c.xp) << c.id << " L" << c.level;
    EXPECT_NEAR(monster_dmg_at(k, c.level), c.dmg, 1e-9) << c.id << " L" << c.level;
  }
}

TEST(MonsterKinds, OptionalFieldsAndUnknownIds) {
  const MonsterKind& lobo = monster_kind("lobo");
  EXPECT_FALSE(lobo.has_scale());
  EXPECT_FALSE(lobo.has_h());
  EXPECT_DOUBLE_EQ(lobo.bar_height(), 1.55);
  EXPECT_DOUBLE_EQ(lobo.nameplate_height(false), 1.8);
  EXPECT_DOUBLE_EQ(monster_kind("troll").nameplate_height(true), 2.6 * 1.45);
  EXPECT_EQ(monster_cry("lobo"), "wolf");
  EXPECT_EQ(monster_cry("goblin"), "");

  for (const char* bad : {"", "dragao", "GOBLIN"}) {
    EXPECT_EQ(find_monster_kind(bad), nullptr);
    const MonsterKind& k = monster_kind(bad);
    EXPECT_EQ(k.id, "goblin");
    EXPECT_EQ(k.name, "Goblin");
    EXPECT_EQ(k.model, "goblin");
    EXPECT_EQ(monster_cry(bad), "");
  }
}
