// Experience, levels, ether levels, talents and specialisations.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/data/talents.h"
#include "hero_fixture.h"

using namespace vo;
using namespace vo::actors;
using vo::actors::test::bare_hero;
using vo::actors::test::Recorder;

TEST(HeroProgress, ExperienceFromMonsterLevels) {
  HeroState h = bare_hero("guardiao", 20);
  const std::pair<int, int64_t> rows[] = {{25, 100}, {17, 100}, {16, 85}, {15, 70}, {14, 55},
                                          {13, 40},  {12, 25},  {11, 10}, {10, 3},  {1, 3}};
  for (auto [mob, xp] : rows) EXPECT_EQ(xp_from(h, mob, 100), xp) << "monster level " << mob;
  EXPECT_EQ(xp_from(h, 1, 10), 1);  // never below 1
}

TEST(HeroProgress, LevelUpsFromOneReward) {
  struct Row {
    int level;
    int64_t xp, gain;
    int level_after;
    int64_t xp_after;
    int banners;
  };
  const Row rows[] = {
      {1, 0, 315, 2, 0, 1},
      {1, 0, 1000, 3, 257, 2},
      {1, 0, 314, 1, 314, 0},
      {5, 10, 0, 5, 10, 0},
  };
  for (const Row& r : rows) {
    Recorder ev;
    HeroState h = bare_hero("guardiao", r.level);
    h.xp = r.xp;
    h.hp = 1.0;
    gain_xp(h, r.gain, ev);
    SCOPED_TRACE(r.gain);
    EXPECT_EQ(h.level, r.level_after);
    EXPECT_EQ(h.xp, r.xp_after);
    EXPECT_EQ(int(ev.banners.size()), r.banners);
    EXPECT_EQ(std::count(ev.sounds.begin(), ev.sounds.end(), "level_up"), r.banners);
    if (r.banners > 0) {
      EXPECT_DOUBLE_EQ(h.hp, h.max_hp);
    }
  }

  // Level 20: the even-level talent line and the specialisation line.
  Recorder ev;
  HeroState h = bare_hero("guardiao", 19);
  gain_xp(h, xp_needed(h), ev);
  EXPECT_EQ(h.level, 20);
  EXPECT_EQ(ev.banners.back(), "Nível 20 alcançado");
  EXPECT_NE(std::find(ev.logs.begin(), ev.logs.end(), "Novo ponto de talento (T)"), ev.logs.end());
  EXPECT_NE(std::find(ev.logs.begin(), ev.logs.end(), "Especialização liberada! Abra os talentos (T)"),
            ev.logs.end());
  EXPECT_DOUBLE_EQ(h.max_hp, 120.0 + 190.0);
}

TEST(HeroProgress, TopLevelFeedsEtherLevels) {
  // Crossing into level 140: the rest is ether experience in the same call, the top line once.
  Recorder ev;
  HeroState h = bare_hero("guardiao", 138);
  gain_xp(h, data::xp_at(138) + data::xp_at(139) + 100, ev);
  EXPECT_EQ(h.level, MAX_LEVEL);
  EXPECT_EQ(h.xp, 0);
  EXPECT_EQ(h.ether_xp, 100);
  EXPECT_EQ(std::count(ev.logs.begin(), ev.logs.end(), "Nível máximo! A XP agora sobe o seu Nível de Éter."), 1);

  // At 140: 2500 is one ether level; the next needs 2650.
  HeroState t = bare_hero("guardiao", MAX_LEVEL);
  Recorder ev2;
  const double base_damage = t.damage;
  gain_xp(t, 2500, ev2);
  EXPECT_EQ(t.ether_level, 1);
  EXPECT_EQ(t.ether_xp, 0);
  EXPECT_EQ(ether_needed(t), 2650);
  EXPECT_NEAR(t.damage, base_damage * 1.01, 1e-9);
  EXPECT_EQ(ev2.banners.back(), "Nível de Éter 1  (+1% de dano e vida)");
  EXPECT_EQ(ev2.popups.back(), "ÉTER 1!");

  // The social multiplier rounds halves away from zero; the popup and the pass see the result.
  Recorder ev3;
  ev3.mult = 1.15;
  HeroState s = bare_hero("guardiao");
  gain_xp(s, 10, ev3);
  EXPECT_EQ(s.xp, 12);
  EXPECT_EQ(ev3.pass, 12);
  EXPECT_EQ(ev3.popups.front(), "+12 XP");
}

TEST(HeroProgress, TalentsAndSpecialisations) {
  Recorder ev;
  HeroState h = bare_hero("guardiao", 1);
  EXPECT_EQ(talent_points_free(h), 0);
  const auto& tree = data::branches("guardiao");
  ASSERT_EQ(tree.size(), 3u);
  const data::TalentNode& root = tree[1].talents[0];
  EXPECT_FALSE(add_talent(h, 1, root.id, ev));

  h.level = 20;
  EXPECT_EQ(talent_points_free(h), 19);
  // A node that hangs from another needs a point there first.
  const data::TalentNode* child = nullptr;
  for (const auto& n : tree[1].talents)
    if (n.req == root.id && n.lvl <= 20) child = &n;
  ASSERT_NE(child, nullptr);
  EXPECT_FALSE(can_add_talent(h, 1, child->id));
  EXPECT_TRUE(add_talent(h, 1, root.id, ev));
  EXPECT_TRUE(can_add_talent(h, 1, child->id));
  for (int i = 1; i < root.max; ++i) EXPECT_TRUE(add_talent(h, 1, root.id, ev));
  EXPECT_FALSE(add_talent(h, 1, root.id, ev));  // all ranks taken
  EXPECT_EQ(talent_points_free(h), 19 - root.max);
  EXPECT_FALSE(add_talent(h, 1, "nao_existe", ev));

  // A specialisation once from level 20; again after a respec.
  HeroState low = bare_hero("guardiao", 19);
  EXPECT_FALSE(choose_spec(low, "bastiao", ev));
  EXPECT_FALSE(choose_spec(h, "atirador", ev));  // another class's
  EXPECT_TRUE(choose_spec(h, "bastiao", ev));
  EXPECT_FALSE(choose_spec(h, "paladino", ev));
  respec(h, ev);
  EXPECT_TRUE(h.talents.empty());
  EXPECT_EQ(talent_points_free(h), 19);
  EXPECT_TRUE(choose_spec(h, "paladino", ev));

  // A talent the tree no longer holds is given back with a line.
  h.talents.emplace_back("guardiao_x_99", 3);
  ev.logs.clear();
  recalc(h, ev);
  EXPECT_TRUE(h.talents.empty());
  ASSERT_EQ(ev.logs.size(), 1u);
  EXPECT_EQ(ev.logs[0], "A árvore de talentos foi refeita: seus pontos voltaram. Abra Talentos (T).");
}
