// The world's monsters: `spawn_enemy` and the `castat` hook's goblins, which notice the hero,
// chase it and strike it on the loaded terrain; a rewarded kill pays experience and counts.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "game/actors/client/monster_look.h"
#include "game/world/client/world_hub.h"

namespace vo::world {
namespace {

struct QuietOptions : services::Options {
  Value get_v(std::string_view id) override { return id == "lights" ? Value(false) : Value(); }
  bool is_mobile() const override { return true; }
};

struct CountingSounds : services::Sounds {
  std::vector<std::string> played;
  void play(std::string_view name, std::optional<glm::vec3>, double, double) override { played.emplace_back(name); }
  void voice(std::string_view) override {}
  void music(std::string_view) override {}
  bool menu_hold() const override { return false; }
};

std::vector<actors::Monster*> monsters_in(SceneTree& tree) {
  std::vector<actors::Monster*> out;
  for (Node* n : tree.group("enemy"))
    if (auto* m = dynamic_cast<actors::Monster*>(n)) out.push_back(m);
  return out;
}

TEST(WorldMonsters, CastatGoblinsChaseAndStrikeTheHero) {
  QuietOptions options;
  CountingSounds sounds;
  SceneTree tree;
  StartValues sv;
  sv.castat = -1;
  auto* hub = tree.root()->add<WorldHub>(sv, services::Services{&options, &sounds});
  ASSERT_TRUE(hub->built());
  ASSERT_NE(hub->monsters(), nullptr);
  std::vector<actors::Monster*> gobs = monsters_in(tree);
  ASSERT_EQ(gobs.size(), 4u);
  glm::vec3 hero = hub->hero().position();
  for (auto* m : gobs) {
    EXPECT_EQ(m->kind_id, "goblin");
    EXPECT_EQ(m->level, 3);
    EXPECT_TRUE(m->temporary());
    EXPECT_EQ(m->brain.state, actors::MonsterState::idle);
    EXPECT_LT(glm::distance(m->global_position(), hero), 6.0f);
  }
  actors::HeroState* st = hub->hero().hero_state();
  ASSERT_NE(st, nullptr);
  double hp = st->hp;
  for (int i = 0; i < 240; ++i) tree.step(1.0 / 60.0);
  int chasing = 0;
  for (auto* m : gobs) {
    chasing += m->brain.state != actors::MonsterState::idle;
    auto* look = m->find_child_as<actors::MonsterLook>("Look");
    ASSERT_NE(look, nullptr);
    EXPECT_TRUE(look->built());
  }
  EXPECT_EQ(chasing, 4);
  EXPECT_LT(st->hp, hp);  // struck

  // A rewarded kill: experience, the kill counter, the death sound; it leaves the scene.
  int64_t xp = st->xp;
  Ref<actors::Monster> victim(gobs[0]);
  gobs[0]->take_hit(10000, {}, 0, false);
  tree.step(1.0 / 60.0);
  EXPECT_FALSE(victim);
  EXPECT_EQ(hub->loop().kills, 1);
  EXPECT_TRUE(st->xp > xp || st->level > 1);
  EXPECT_NE(std::find(sounds.played.begin(), sounds.played.end(), "enemy_die"), sounds.played.end());

  // spawn_enemy: "normal" is a goblin at the hero's level; a spawn with aggro chases from afar.
  actors::Monster* far = hub->monsters()->spawn_enemy(hero + glm::vec3(30, 2, 0), false, "normal", true);
  EXPECT_EQ(far->kind_id, "goblin");
  EXPECT_EQ(far->level, st->level);
  EXPECT_EQ(far->brain.state, actors::MonsterState::chase);
  tree.root()->remove_child(hub);
}

}  // namespace
}  // namespace vo::world
