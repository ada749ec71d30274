#include <gtest/gtest.h>

#include "game/world/music.h"

namespace vo::world {
namespace {

TEST(Music, FirstRuleThatHolds) {
  struct Case {
    bool dungeon, boss, night;
    const char* track;
  };
  const Case cases[] = {
      {true, true, true, "dungeon"},    // the house and the arena count as instances
      {false, true, true, "boss"},      // a living boss wins over the night
      {false, false, true, "night"},
      {false, false, false, "explore"},
  };
  for (const Case& c : cases) EXPECT_EQ(music_choice(c.dungeon, c.boss, c.night), c.track);
}

}  // namespace
}  // namespace vo::world
