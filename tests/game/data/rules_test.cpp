/*
 * Pins the game's data rules to fixed results: experience curves, recipe and node lookups, quest
 * ranks and rewards, and number text. Where a test walks a table of cases, it streams the input
 * into the failure message so that a broken row can be told apart. Lookups return pointers into
 * shared tables, which is why several checks compare addresses instead of contents. The C locale
 * is process-wide state, so the last test sets it and puts it back.
 */
#include "game/data/experience.h"
#include "game/data/professions.h"
#include "game/data/quests_data.h"
#include "game/data/text_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

using namespace vo::data;

TEST(Experience, XpAtAndEther) {
  struct Case {
    int level;
    int64_t xp;
  };
  // Level 0 needs the same 315 as level 1, so the curve has a floor as well as the ceiling checked
  // below.
  const Case cases[] = {{1, 315},    {2, 428},       {10, 1665},     {20, 4020}, {49, 15938},
                        {50, 16624}, {100, 211964},  {139, 678179},  {0, 315}};
  for (const Case& c : cases) EXPECT_EQ(xp_at(c.level), c.xp) << "level " << c.level;
  // A level from damaged data far past the cap gives a huge need, never a wrapped one.
  EXPECT_EQ(xp_at(std::numeric_limits<int>::max()), std::numeric_limits<int64_t>::max());
  EXPECT_GT(xp_at(100000), xp_at(139));
  int64_t total = 0;
  for (int l = 1; l < kMaxLevel; ++l) total += xp_at(l);
  // The whole climb from level 1; the next test feeds this same amount to a new hero and expects
  // level 140 with nothing left over.
  EXPECT_EQ(total, 21144595);
  // The three values lie on 2500 + 150 * level: level 10 gives 2500 + 1500 = 4000.
  EXPECT_EQ(ether_needed(0), 2500);
  EXPECT_EQ(ether_needed(1), 2650);
  EXPECT_EQ(ether_needed(10), 4000);
}

TEST(Experience, AddXpLevelsAndEther) {
  struct Case {
    XpState before;
    int64_t n;
    XpState after;
    int levels, ether_levels;
    bool reached_max;
  };
  // Leftovers carry over: 1000 at level 1 pays 315 and 428, which leaves 257 at level 3. At level
  // 140 the gain turns into ether: from 678000 at level 139, 2779 pays the missing 179, then 2500
  // for the first ether level, and 100 remain.
  const Case cases[] = {
      {{1, 0, 0, 0}, 315, {2, 0, 0, 0}, 1, 0, false},
      {{1, 0, 0, 0}, 1000, {3, 257, 0, 0}, 2, 0, false},
      {{140, 0, 0, 0}, 2500, {140, 0, 1, 0}, 0, 1, false},
      {{140, 0, 1, 0}, 2649, {140, 0, 1, 2649}, 0, 0, false},
      {{139, 678000, 0, 0}, 179 + 2600, {140, 0, 1, 100}, 1, 1, true},
      {{1, 0, 0, 0}, 21144595, {140, 0, 0, 0}, 139, 0, true},
      {{5, 10, 0, 0}, 0, {5, 10, 0, 0}, 0, 0, false},
  };
  for (const Case& c : cases) {
    XpState s = c.before;
    XpGain g = add_xp(s, c.n);
    EXPECT_EQ(s.level, c.after.level) << c.n;
    EXPECT_EQ(s.xp, c.after.xp) << c.n;
    EXPECT_EQ(s.ether_level, c.after.ether_level) << c.n;
    EXPECT_EQ(s.ether_xp, c.after.ether_xp) << c.n;
    EXPECT_EQ(g.levels, c.levels) << c.n;
    EXPECT_EQ(g.ether_levels, c.ether_levels) << c.n;
    EXPECT_EQ(g.reached_max, c.reached_max) << c.n;
  }
}

TEST(Professions, LookupsAndCostText) {
  EXPECT_EQ(find_recipe("nao_existe"), nullptr);
  EXPECT_EQ(recipe("nao_existe"), nullptr);
  EXPECT_EQ(recipe("e_carroca"), &recipes().back());
  // Stops the test on a missing recipe, because the next line dereferences the pointer.
  ASSERT_NE(find_recipe("c_ensopado"), nullptr);
  EXPECT_EQ(cost_text(find_recipe("c_ensopado")->cost), "2 Carne Crua, 1 Musgo-de-sangue, 1 Flor-lunar");
  EXPECT_EQ(cost_text({}), "");
  const MaterialCount odd[] = {{"ouro_falso", 2}};
  // A material without a known name is shown by its id.
  EXPECT_EQ(cost_text(odd), "2 ouro_falso");
  EXPECT_TRUE(region_nodes("mar").empty());
  EXPECT_EQ(region_nodes("campos").size(), 2u);
  EXPECT_EQ(find_node("veio_ferro")->skill, 25);
  EXPECT_EQ(find_recipe("f_amuleto")->skill, 55);
  EXPECT_EQ(find_recipe("e_carroca")->out, RecipeDef::Out::Cart);
  auto forja = recipes_of("forja");
  ASSERT_EQ(forja.size(), 5u);
  EXPECT_EQ(forja.front()->id, "f_arma");
  EXPECT_TRUE(recipes_of("mineracao").empty());
  EXPECT_FALSE(find_use("pocao")->has_buff());
  EXPECT_DOUBLE_EQ(find_use("torta")->buff.t, 600.0);
}

TEST(Quests, RanksFindAndRewards) {
  struct Case {
    int64_t rep;
    int rank;
  };
  // Each side of the steps at 300, 1000 and 2500 is covered; a negative reputation stays at rank
  // 0.
  const Case cases[] = {{-50, 0}, {0, 0}, {299, 0}, {300, 1}, {999, 1}, {1000, 2}, {2499, 2},
                        {2500, 3}, {5000, 4}, {999999, 4}};
  for (const Case& c : cases) EXPECT_EQ(rank_index(c.rep), c.rank) << c.rep;

  EXPECT_EQ(find_quest("nao_existe"), nullptr);
  EXPECT_EQ(find_quest("k_brutos"), &quests().back());
  EXPECT_EQ(find_quest("h1_caca"), &quests().front());
  EXPECT_EQ(find("k_brutos"), &quests().back());
  EXPECT_EQ(find("h11_fim"), nullptr);

  struct Reward {
    const char* id;
    int hero_level;
    int64_t xp;
  };
  // The hero's level does not change these amounts: c_morra pays 0.35 of xp_at(40) even at level
  // 99, with the fraction cut off by the cast.
  const Reward rewards[] = {
      {"h3_morra", 1, 3158},      // level 38, factor 0.3
      {"h1_caca", 60, 150},       // fixed
      {"c_morra", 99, int64_t(double(xp_at(40)) * 0.35)},
      {"h10_coracao", 1, xp_at(139)},  // factor 1.0
  };
  for (const Reward& r : rewards) EXPECT_EQ(quest_xp_reward(*find_quest(r.id), r.hero_level), r.xp) << r.id;

  const QuestDef& camp = *find_quest("h2_acampamentos");
  EXPECT_EQ(camp.obj.region, "vale");
  // The quest's wanted kind comes first and the slain one second. The order matters: a goblin does
  // not count where a bruto is wanted.
  EXPECT_TRUE(kill_counts(camp.obj.kind, "bruto"));
  EXPECT_TRUE(kill_counts("goblin", "goblin"));
  EXPECT_FALSE(kill_counts("bruto", "goblin"));
  EXPECT_FALSE(kill_counts("lobo", "goblin"));
  EXPECT_TRUE(find_quest("s_caca_noturna")->obj.night);
  EXPECT_EQ(find_quest("h10_coracao")->rep().size(), 3u);
  EXPECT_EQ(find_quest("h1_cripta")->obj.goal(), 1);
  EXPECT_EQ(find_quest("h2_vale")->level_needed(), 8);
  EXPECT_EQ(find_quest("h1_rei")->level_needed(), 1);
  EXPECT_TRUE(faction_shop("nenhuma").empty());
}

TEST(TextFormat, LocaleIndependentNumbers) {
  // German uses a decimal comma, so a formatter that followed the C locale would break the fixed1
  // column.
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  struct Case {
    double v;
    const char* fixed1;
    const char* short_dec;
  };
  // 479.25 is exact in binary and its tie goes to the even digit, giving 479.2. A value that
  // rounds to zero loses its minus sign.
  const Case cases[] = {{30.24, "30.2", "30,2"}, {2.0, "2.0", "2"},   {1.5, "1.5", "1,5"},
                        {0.8, "0.8", "0,8"},     {-0.04, "0.0", "0"}, {479.25, "479.2", "479,2"}};
  for (const Case& c : cases) {
    EXPECT_EQ(fixed(c.v, 1), c.fixed1) << c.v;
    EXPECT_EQ(short_decimal(c.v), c.short_dec) << c.v;
  }
  EXPECT_EQ(fill("%d%% de %s", {"5", "dano"}), "5% de dano");
  // A placeholder without an argument becomes empty text.
  EXPECT_EQ(fill("sem %d", {}), "sem ");
  // Halves move away from zero, on the negative side too.
  EXPECT_EQ(round_whole(22.5), 23);
  EXPECT_EQ(round_whole(-2.5), -3);
  EXPECT_EQ(trunc_whole(92.5), 92);
  // Later tests in the same process would otherwise run under the German locale.
  std::setlocale(LC_ALL, "C");
}
