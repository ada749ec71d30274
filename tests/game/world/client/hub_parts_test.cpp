// The hub's parts: the loop runs registered steps at their places and under their conditions,
// the services handed in reach the parts, and weak references read empty once their nodes go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/world/client/world_hub.h"
#include "hub_fixture.h"

namespace vo::world {
namespace {

struct FakeEvents : actors::HeroEvents {};

struct Hub : test::HubFixture {
  using HubFixture::HubFixture;
  // A node under the hub that the test frees by hand.
  Node3D* node(const char* name) { return hub->add<Node3D>(name); }
  void free(Node* n) { hub->remove_child(n); }
};

TEST(HubParts, StepsRunAtTheirPlacesInTheLoop) {
  Hub h;
  ASSERT_TRUE(h.hub->built());
  std::vector<std::string> ran;
  const struct {
    LoopPhase phase;
    const char* name;
  } phases[] = {{LoopPhase::Hud, "hud"},           {LoopPhase::Spawning, "spawn"}, {LoopPhase::Quests, "quests"},
                {LoopPhase::Hotkeys, "hotkeys"},   {LoopPhase::Guides, "guides"},  {LoopPhase::OpenWorld, "open"}};
  for (const auto& p : phases) h.hub->parts().add_step(p.phase, [&ran, n = p.name](double) { ran.push_back(n); });
  Node3D* owner = h.node("Owner");
  h.hub->parts().add_step(LoopPhase::Guides, [&ran](double) { ran.push_back("owned"); }, owner->life_token());

  const struct {
    const char* name;
    bool hero, hud, dungeon;
    std::vector<std::string> order;
  } cases[] = {
      {"nothing registered", false, false, false, {"guides", "owned", "open"}},
      {"hero and HUD", true, true, false, {"quests", "guides", "owned", "spawn", "open", "hotkeys", "hud"}},
      {"inside an instance", true, true, true, {"quests", "guides", "owned", "hotkeys", "hud"}},
      {"HUD without a hero", false, true, false, {"guides", "owned", "open", "hotkeys"}},
  };
  for (const auto& c : cases) {
    Node3D* hero = c.hero ? h.node("Hero") : nullptr;
    Node3D* hud = c.hud ? h.node("Hud") : nullptr;
    h.hub->hero().player = hero;
    h.hub->parts().hud = hud;
    h.hub->place().in_dungeon = c.dungeon;
    ran.clear();
    h.hub->step(1.0 / 60.0);
    EXPECT_EQ(ran, c.order) << c.name;
    if (hero) h.free(hero);
    if (hud) h.free(hud);
  }
  // Freed parts drop out: the hero and the HUD read empty, the owned step no longer runs.
  EXPECT_FALSE(h.hub->hero().has_hero());
  EXPECT_FALSE(h.hub->parts().hud);
  h.free(owner);
  h.hub->place().in_dungeon = false;
  ran.clear();
  h.hub->step(1.0 / 60.0);
  EXPECT_EQ(ran, (std::vector<std::string>{"guides", "open"}));
}

TEST(HubParts, ServicesAndWeakReferencesReachTheParts) {
  StartValues sv;
  sv.hour = 12.0;
  Hub h(sv);
  WorldHub& w = *h.hub;
  // The options handed in: a phone's shorter shadows; the hub reads no shell of its own.
  EXPECT_FLOAT_EQ(w.sky().sun->shadow_max_distance, 48.0f);
  // The hub builds its hero and asks for music with it; freed, the slot holds none, and music is
  // asked for only with a hero, and not while the menu music holds.
  ASSERT_TRUE(w.hero().has_hero());
  w.step(0.01);
  EXPECT_EQ(h.sounds.tracks.size(), 1u);
  h.free(w.hero().player.get());
  h.sounds.tracks.clear();
  w.step(0.01);
  EXPECT_TRUE(h.sounds.tracks.empty());
  Node3D* hero = h.node("Hero");
  hero->set_position(w.start_point());
  w.hero().player = hero;
  h.sounds.hold = true;
  w.step(0.01);
  EXPECT_TRUE(h.sounds.tracks.empty());
  h.sounds.hold = false;

  Node3D* boss = h.node("Golem");
  Node3D* deep = h.node("Deep_cripta");
  w.place().active_boss = boss;
  w.place().deep = deep;
  w.step(0.01);
  EXPECT_EQ(h.sounds.tracks.back(), "boss");
  // The boss and the deep dungeon are freed: the references read empty, the music goes back.
  h.free(boss);
  h.free(deep);
  EXPECT_FALSE(w.place().boss_alive());
  EXPECT_FALSE(w.place().deep);
  w.step(0.01);
  EXPECT_EQ(h.sounds.tracks.back(), "explore");
  w.place().in_dungeon = true;
  w.step(0.01);
  EXPECT_EQ(h.sounds.tracks.back(), "dungeon");
  EXPECT_TRUE(hero->is_physics_processing());

  // The hero is freed: the slot falls back to the stand-in, its state and events read as none
  // and the music is no longer asked for.
  actors::HeroState state;
  FakeEvents events;
  w.hero().state = &state;
  w.hero().events = &events;
  EXPECT_EQ(&w.hero().hero_events(), &events);
  const size_t asked = h.sounds.tracks.size();
  h.free(hero);
  EXPECT_FALSE(w.hero().has_hero());
  EXPECT_EQ(w.hero().hero_state(), nullptr);
  EXPECT_EQ(&w.hero().hero_events(), &actors::quiet_events());
  EXPECT_EQ(w.hero().position(), w.start_point());
  w.step(0.01);
  EXPECT_EQ(h.sounds.tracks.size(), asked);
  // A teleport moves the stand-in and puts the camera focus straight on it.
  w.teleport_player({5.0f, 40.0f, 6.0f});
  EXPECT_EQ(w.hero().position(), glm::vec3(5.0f, 40.0f, 6.0f));
  EXPECT_EQ(w.rig().cam_focus, glm::vec3(5.0f, 40.8f, 6.0f));
}

}  // namespace
}  // namespace vo::world
