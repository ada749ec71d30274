// Drinking a potion: the cooldown and full-health refusals, the empty purse's log line, the heal
// and its popup, and the economy operation online.
#include <gtest/gtest.h>

#include "game/actors/hero_body.h"
#include "hero_fixture.h"

namespace vo::actors {
namespace {

// Hands the hero a recorder as its event sink, so the test can read back the log lines, popups and
// operations of a drink.
struct Body : HeroBody {
  test::Recorder rec;
  Body() : HeroBody("guardiao") {}
  HeroEvents& events() override { return rec; }
};

TEST(HeroPotion, DrinkRules) {
  struct Case {
    const char* name;
    // State before the drink. With a maximum of 120 the heal is 40 + 18 = 58: 20 becomes 78, while
    // 100 would reach 158 and stops at 120.
    double hp, cd;
    int64_t potions;
    bool online, drunk;
    double hp_after;
    int64_t potions_after;
    const char* log;
  } cases[] = {
      {"a heal of 40 + 15 % of 120", 20, 0, 3, false, true, 78, 2, ""},
      {"capped at the maximum", 100, 0, 1, true, true, 120, 0, ""},
      {"cooldown running", 20, 0.5, 3, false, false, 20, 3, ""},
      {"full health", 120, 0, 3, false, false, 120, 3, ""},
      {"none left", 20, 0, 0, false, false, 20, 0, "Sem poções. Compre com o mercador na praça."},
  };
  for (const Case& c : cases) {
    // A new body per case, so neither recorded events nor the 10 s cooldown of an earlier drink
    // carry over.
    Body b;
    b.hero.max_hp = 120;
    b.hero.hp = c.hp;
    b.hero.potion_cd = c.cd;
    b.hero.potions = c.potions;
    b.rec.is_online = c.online;
    EXPECT_EQ(b.drink_potion(), c.drunk) << c.name;
    EXPECT_DOUBLE_EQ(b.hero.hp, c.hp_after) << c.name;
    EXPECT_EQ(b.hero.potions, c.potions_after) << c.name;
    // back() is undefined on an empty vector, so a drink that logged nothing is handled apart.
    EXPECT_EQ(b.rec.logs.empty() ? std::string() : b.rec.logs.back(), c.log) << c.name;
    if (c.drunk) {
      EXPECT_DOUBLE_EQ(b.hero.potion_cd, 10.0) << c.name;
      EXPECT_EQ(b.rec.popups.back(), "+58") << c.name << ": the whole heal, not what was restored";
      EXPECT_EQ(b.rec.ops.size(), c.online ? 1u : 0u) << c.name;
      // Searching back from position 0 can match only at the start, which makes this a prefix
      // test.
      if (c.online) EXPECT_EQ(b.rec.ops[0].rfind("use_potion", 0), 0u);
    }
  }
}

}  // namespace
}  // namespace vo::actors
