// The server-event calendar: the slot's event from its hash, the active half hour and the
// reward multipliers.
#include <gtest/gtest.h>

#include <map>

#include "core/hash.h"
#include "game/activities/server_events.h"

using namespace vo;
using namespace vo::activities;

namespace {
// The first slot from `from` whose drawn event has this type.
int64_t slot_of(std::string_view type, int64_t from = 490000) {
  for (int64_t s = from;; ++s)
    if (describe(s).type == type) return s;
}
}  // namespace

TEST(ServerEvents, SlotsFollowTheHashAndTheHalfHour) {
  EXPECT_EQ(djb2("a"), 177670u);
  // The draw: type and region from the hash of the slot's number and "volmir".
  for (int64_t slot : {int64_t(0), int64_t(-3), int64_t(498527)}) {
    const uint32_t h = djb2(std::to_string(slot) + "volmir");
    const CalendarEvent e = describe(slot);
    EXPECT_EQ(e.type, TYPES[h % 8]) << slot;
    EXPECT_EQ(e.region, REGIONS[(h / 7) % 12]) << slot;
    EXPECT_EQ(e.desc, event_desc(e.type));
  }
  // Every type comes up, "xp2", "invasao" and "tita" about twice as often as the others.
  std::map<std::string, int> seen;
  for (int64_t s = 0; s < 8000; ++s) ++seen[describe(s).type];
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_GT(seen["xp2"], seen["ouro"] * 3 / 2);

  const int64_t slot = slot_of("invasao");
  const double t0 = double(slot) * SLOT;
  const CalendarEvent e = describe(slot);
  EXPECT_EQ(e.name.rfind("Invasão · ", 0), 0u) << e.name;
  struct At {
    double into;
    bool active;
    double left;
  };
  for (const At& at : {At{0.0, true, 1800.0}, At{1799.9, true, 0.1}, At{1800.0, false, 1800.0}, At{3599.0, false, 1.0}}) {
    const CalendarEvent c = current(t0 + at.into);
    EXPECT_EQ(c.slot, slot);
    EXPECT_EQ(c.active, at.active) << at.into;
    EXPECT_NEAR(c.left, at.left, 1e-6) << at.into;
  }
  // Forcing: a known type (and region) replaces the draw and stays active all hour.
  const CalendarEvent f = current(t0 + 2000.0, "tita:pantano");
  EXPECT_EQ(f.type, "tita");
  EXPECT_EQ(f.region, "pantano");
  EXPECT_TRUE(f.active);
  EXPECT_EQ(current(t0, "nada").type, "invasao");
}

TEST(ServerEvents, MultipliersWhileActive) {
  const double inv = double(slot_of("invasao")) * SLOT + 10.0;
  const std::string region = describe(slot_of("invasao")).region;
  const double xp2 = double(slot_of("xp2")) * SLOT + 10.0;
  const double gold = double(slot_of("ouro")) * SLOT + 10.0;
  const double luck = double(slot_of("sorte")) * SLOT + 10.0;
  struct Case {
    const char* what;
    double t;
    std::string region;
    double xp, gold, drop;
  };
  const Case cases[] = {
      {"invasion, no region", inv, "", 1.0, 1.0, 1.0},
      {"invasion, its region", inv, region, 1.5, 1.0, 1.0},
      {"invasion, another region", inv, region == "savana" ? "deserto" : "savana", 1.0, 1.0, 1.0},
      {"invasion, second half hour", inv + 1800.0, region, 1.0, 1.0, 1.0},
      {"double experience anywhere", xp2, "campos", 2.0, 1.0, 1.0},
      {"gold rain", gold, "", 1.0, 2.0, 1.0},
      {"luck", luck, "", 1.0, 1.0, 1.5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(xp_mult(c.t, c.region), c.xp) << c.what;
    EXPECT_EQ(gold_mult(c.t), c.gold) << c.what;
    EXPECT_EQ(drop_mult(c.t), c.drop) << c.what;
  }
}
