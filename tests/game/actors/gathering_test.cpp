// The hero's gathering: time by skill, yields and skill gain by the skill gap, the refusal below
// the node's skill, and what cancels a gathering under way.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

#include "game/actors/gathering.h"
#include "hero_fixture.h"

using namespace vo;
using namespace vo::actors;
using vo::actors::test::bare_hero;
using vo::actors::test::Recorder;

namespace {

// A gathering source that counts its harvests. It is a scene Node as well, so a test can destroy
// it while a hero is gathering from it. def refers to the entry find_node returns, which is
// dereferenced unchecked, so kind must name an existing node.
struct FakeNode : Node, GatherSource {
  explicit FakeNode(std::string_view kind) : Node("Node"), def(*data::find_node(kind)) {}
  const data::NodeDef& def;
  int harvested = 0;
  const data::NodeDef& info() const override { return def; }
  void harvest() override { ++harvested; }
};

// Keeps the latest cast bar call. A negative fraction means the bar is hidden, which is how the
// tests see that a gathering has ended.
struct CastRecorder : Recorder {
  std::string cast_text;
  double cast_frac = -1.0;
  void cast_bar(std::string_view text, double frac) override {
    cast_text = text;
    cast_frac = frac;
  }
};

// Steps of 0.1 s until the gathering ends (at most 5 s).
void run(HeroState& h, Pcg32& rng, CastRecorder& ev, bool moving = false) {
  // The slowest copper gathering, 1.8 s, needs about 18 of these 50 steps; the cap keeps a
  // gathering that never ends from hanging the test.
  for (int i = 0; i < 50 && h.gather_node.unsafe_ptr(); ++i) tick_gathering(h, 0.1, moving, rng, ev);
}

}  // namespace

// The time falls evenly with the skill, by 0.006 s a point: 1.8 - 50 * 0.006 = 1.5. Each pass
// starts anew over the gathering still under way, which start_gather accepts.
TEST(Gathering, TimeBySkill) {
  HeroState h = bare_hero("guardiao");
  FakeNode n("veio_cobre");
  EXPECT_DOUBLE_EQ(gather_time(h), 1.8);  // nothing under way
  const struct { int skill; double t; } cases[] = {{0, 1.8}, {50, 1.5}, {100, 1.2}};
  for (const auto& c : cases) {
    h.prof = {{"mineracao", c.skill}};
    ASSERT_TRUE(start_gather(h, &n, vo::actors::quiet_events()));
    EXPECT_NEAR(gather_time(h), c.t, 1e-9) << c.skill;
  }
}

TEST(Gathering, YieldsAndSkillGainAtACopperVein) {
  // The rows sit on both sides of each threshold: the yield rises from 1-2 to 2-3 at skill 25, and
  // the gain drops from 2 to 1 at 20 and to 0 at 50. So 19 and 20 both end at 21.
  const struct {
    int skill;
    int64_t lo, hi;
    int gain;
  } cases[] = {{0, 1, 2, 2}, {19, 1, 2, 2}, {20, 1, 2, 1}, {25, 2, 3, 1}, {49, 2, 3, 1}, {50, 2, 3, 0}, {100, 2, 3, 0}};
  for (const auto& c : cases) {
    std::set<int64_t> seen;
    // Sixty seeds per row, each with a fresh hero and node, give the random yield room to show
    // both its least and its most, which the set check after the loop demands.
    for (uint64_t seed = 1; seed <= 60; ++seed) {
      HeroState h = bare_hero("guardiao");
      h.prof = {{"mineracao", c.skill}};
      FakeNode n("veio_cobre");
      CastRecorder ev;
      Pcg32 rng(seed);
      ASSERT_TRUE(start_gather(h, &n, ev));
      run(h, rng, ev);
      const int64_t ore = mat_count(h, "cobre");
      seen.insert(ore);
      EXPECT_GE(ore, c.lo) << c.skill;
      EXPECT_LE(ore, c.hi) << c.skill;
      EXPECT_EQ(prof_skill(h, "mineracao"), c.skill + c.gain) << c.skill;
      EXPECT_EQ(n.harvested, 1);
      EXPECT_FALSE(h.gather_node.unsafe_ptr());
      EXPECT_LT(ev.cast_frac, 0.0);  // the bar is hidden at the end
      ASSERT_EQ(ev.sounds.size(), 1u);
      EXPECT_EQ(ev.sounds[0], "mine");
    }
    EXPECT_EQ(seen, (std::set<int64_t>{c.lo, c.hi})) << c.skill;  // both counts come up
  }
  // Herbs play "herb" and give no scrap.
  HeroState h = bare_hero("guardiao");
  FakeNode n("erva_musgo");
  CastRecorder ev;
  Pcg32 rng(3);
  ASSERT_TRUE(start_gather(h, &n, ev));
  run(h, rng, ev);
  EXPECT_GE(mat_count(h, "musgo"), 1);
  EXPECT_EQ(mat_count(h, "sucata"), 0);
  EXPECT_EQ(ev.sounds, std::vector<std::string>{"herb"});
}

TEST(Gathering, CastBarAndKneelWhileUnderWay) {
  HeroState h = bare_hero("guardiao");
  FakeNode n("veio_cobre");
  CastRecorder ev;
  Pcg32 rng(1);
  ASSERT_TRUE(start_gather(h, &n, ev));
  // One tick of 0.9 s is half of the unskilled 1.8 s, hence the fraction of 0.5; nothing is
  // harvested before the full time has passed.
  tick_gathering(h, 0.9, false, rng, ev);
  EXPECT_EQ(ev.cast_text, "Minerar…");
  EXPECT_NEAR(ev.cast_frac, 0.5, 1e-9);
  EXPECT_EQ(h.anim, "kneel");
  EXPECT_EQ(n.harvested, 0);
}

TEST(Gathering, TooLowSkillIsRefused) {
  HeroState h = bare_hero("guardiao");
  h.prof = {{"mineracao", 24}};
  FakeNode n("veio_ferro");
  CastRecorder ev;
  EXPECT_FALSE(start_gather(h, &n, ev));
  EXPECT_FALSE(h.gather_node.unsafe_ptr());
  EXPECT_EQ(ev.banners, std::vector<std::string>{"Requer Mineração 25"});
  // The required skill itself is enough: 24 is refused, 25 accepted, and the earlier refusal
  // leaves nothing behind that blocks the retry.
  h.prof = {{"mineracao", 25}};
  EXPECT_TRUE(start_gather(h, &n, ev));
}

// Each case lets half a second pass, disturbs the gathering, then ticks once more. The two ticks
// add up to 1.0 s, short of the 1.8 s needed, so an empty gather_node at the end means a cancel
// and not a finished harvest.
TEST(Gathering, WhatCancels) {
  const struct {
    const char* name;
    std::function<void(HeroState&, std::unique_ptr<FakeNode>&)> act;
    bool moving;
  } cases[] = {
      {"moving", [](HeroState&, std::unique_ptr<FakeNode>&) {}, true},
      {"hit taken", [](HeroState& h, std::unique_ptr<FakeNode>&) { h.since_hurt = 0.0; }, false},
      {"basic attack", [](HeroState& h, std::unique_ptr<FakeNode>&) { h.attack_t = 0.1; }, false},
      {"node gone", [](HeroState&, std::unique_ptr<FakeNode>& n) { n.reset(); }, false},
  };
  for (const auto& c : cases) {
    HeroState h = bare_hero("guardiao");
    // Held by unique_ptr so that the "node gone" case can destroy it between the ticks; the
    // harvest check below must then skip the null pointer.
    auto n = std::make_unique<FakeNode>("veio_cobre");
    CastRecorder ev;
    Pcg32 rng(1);
    ASSERT_TRUE(start_gather(h, n.get(), ev));
    tick_gathering(h, 0.5, false, rng, ev);
    c.act(h, n);
    tick_gathering(h, 0.5, c.moving, rng, ev);
    EXPECT_FALSE(h.gather_node.unsafe_ptr()) << c.name;
    EXPECT_LT(ev.cast_frac, 0.0) << c.name;
    EXPECT_EQ(mat_count(h, "cobre"), 0) << c.name;
    if (n) EXPECT_EQ(n->harvested, 0) << c.name;
  }
}
