#include <gtest/gtest.h>

#include <vector>

#include "game/world/client/world_interaction.h"

namespace vo::world {
namespace {

// A quest part that records the talks.
struct Talks : QuestSource {
  std::vector<std::string> talked;
  void on_talk(const std::string& id) override { talked.push_back(id); }
  std::string marker_for(const std::string& id) override { return id == "elara" ? "!" : "?"; }
};

// Characters and portals around a stand-in hero in a real tree, used through the interaction part.
struct Square {
  SceneTree tree;
  StartValues sv;
  PlaceState place;
  PartRegistry parts;
  HeroSlot hero{sv};
  CameraRig rig{sv};
  Streaming streaming;
  std::optional<glm::vec3> waypoint;
  WorldInteraction* part = nullptr;
  Node3D* hero_node = nullptr;
  Talks talks;
  std::vector<std::string> used;

  Square() {
    hero_node = tree.root()->add<Node3D>("Hero");
    hero.player = Ref<Node3D>(hero_node);
    part = tree.root()->add_child(std::make_unique<WorldInteraction>(
        WorldInteraction::Parts{hero, place, parts, rig, streaming, {}, [] { return nullptr; }, [] { return nullptr; }, waypoint}));
    part->quests = &talks;
  }
  Npc* npc(const char* id, const char* role, glm::vec3 at) {
    auto n = std::make_unique<Npc>();
    n->hero = &hero;
    n->npc_id = id;
    n->role = role;
    n->set_position(at);
    Npc* p = tree.root()->add_child(std::move(n));
    part->npcs.push_back(Ref<Npc>(p));
    return p;
  }
  Portal* portal(const char* label, glm::vec3 at) {
    auto p = std::make_unique<Portal>();
    p->hero = &hero;
    p->label_text = label;
    p->set_position(at);
    p->action = [this, l = std::string(label)] { used.push_back(l); };
    return tree.root()->add_child(std::move(p));
  }
};

TEST(Interaction, ReachIs2Point8ForCharactersAndPortals) {
  Square s;
  Npc* n = s.npc("elara", "quest", {2.8f, 0.0f, 0.0f});
  Portal* p = s.portal("[F] Entrar", {0.0f, 0.0f, -2.8f});
  EXPECT_TRUE(n->near_player());
  EXPECT_TRUE(p->near_player());
  s.hero_node->set_position({-0.02f, 0.0f, 0.02f});
  EXPECT_FALSE(n->near_player());
  EXPECT_FALSE(p->near_player());
  // Without a hero nothing is near and the button is empty.
  s.hero_node->set_position({1.4f, 0.0f, -1.4f});
  EXPECT_TRUE(n->near_player());
  s.hero.player = Ref<Node3D>();
  EXPECT_FALSE(n->near_player());
  EXPECT_EQ(s.part->interact_label(), "");
}

TEST(Interaction, KeyAndButtonFollowTheTieRules) {
  Square s;
  s.npc("far", "shop", {10.0f, 0.0f, 0.0f});
  s.npc("hilda", "forge", {2.0f, 0.0f, 0.0f});
  s.npc("elara", "quest", {0.0f, 0.0f, 1.0f});  // nearer, but later in the list
  s.portal("[F] Sair da masmorra", {0.5f, 0.0f, 0.0f});
  s.tree.step(1.0 / 60.0);
  // A character always wins over a portal in reach; among characters the earlier one.
  EXPECT_EQ(s.part->interact_label(), "Forja");
  s.part->try_interact();
  EXPECT_TRUE(s.used.empty());
  EXPECT_TRUE(s.talks.talked.empty());  // the forge keeper opens the forge, not a quest talk
  // Walk to where only the quest giver and the portal are in reach.
  s.hero_node->set_position({-1.0f, 0.0f, 1.5f});
  EXPECT_EQ(s.part->interact_label(), "Conversar");
  s.part->try_interact();
  EXPECT_EQ(s.talks.talked, std::vector<std::string>{"elara"});
  // Only the portal: the key uses it, the button reads its word.
  s.hero_node->set_position({0.5f, 0.0f, -2.5f});
  EXPECT_EQ(s.part->interact_label(), "Sair");
  s.part->try_interact();
  EXPECT_EQ(s.used, std::vector<std::string>{"[F] Sair da masmorra"});
  // Nothing in reach.
  s.hero_node->set_position({50.0f, 0.0f, 50.0f});
  EXPECT_EQ(s.part->interact_label(), "");
  s.part->try_interact();
  EXPECT_EQ(s.used.size(), 1u);
}

TEST(Interaction, CharactersHideBeyond70AndShowTheirHintAndMarker) {
  Square s;
  Npc* near = s.npc("elara", "quest", {69.0f, 0.0f, 0.0f});
  Npc* far = s.npc("durga", "quest", {71.0f, 0.0f, 0.0f});
  s.tree.step(1.0 / 60.0);
  EXPECT_TRUE(near->visible());
  EXPECT_FALSE(far->visible());
  EXPECT_FALSE(near->hint->visible());
  // The hint shows once the hero stands within reach; the far test runs every half second.
  s.hero_node->set_position({68.0f, 0.0f, 0.0f});
  s.tree.step(1.0 / 60.0);
  EXPECT_TRUE(near->hint->visible());
  EXPECT_EQ(near->hint->text(), "[F] Conversar");
  // Markers every half second: gold "!", cyan "?".
  for (int i = 0; i < 40; ++i) {
    s.part->step_markers(1.0 / 60.0);
    s.tree.step(1.0 / 60.0);
  }
  EXPECT_TRUE(far->visible());
  EXPECT_EQ(near->marker->text(), "!");
  EXPECT_EQ(glm::vec3(near->marker->modulate()), MARKER_GOLD);
  EXPECT_EQ(far->marker->text(), "?");
  EXPECT_EQ(glm::vec3(far->marker->modulate()), MARKER_CYAN);
  // Without a hero the figure hides at its next test.
  s.hero.player = Ref<Node3D>();
  for (int i = 0; i < 40; ++i) s.tree.step(1.0 / 60.0);
  EXPECT_FALSE(near->visible());
}

TEST(Interaction, LookupsAndPortalHints) {
  Square s;
  s.npc("orin", "auction", {0.5f, 1.0f, -5.5f});
  EXPECT_EQ(s.part->npc_position("orin"), glm::vec3(0.5f, 1.0f, -5.5f));
  EXPECT_EQ(s.part->npc_position("ninguem"), std::nullopt);
  EXPECT_EQ(portal_hint_text("[F] Sair da Cripta", ""), "[F] Sair da Cripta");
  EXPECT_EQ(portal_hint_text("[F] Entrar na Cripta do Musgo", "Masmorra"), "[F] Entrar na Cripta do Musgo\nMasmorra");
  for (double t = 0.0; t < 7.0; t += 0.01) {
    EXPECT_GE(portal_glow_alpha(t), 0.23f);
    EXPECT_LE(portal_glow_alpha(t), 0.47f);
  }
}

}  // namespace
}  // namespace vo::world
