// The world's monsters: `spawn_enemy` and the `castat` hook's goblins, which notice the hero,
// chase it and strike it on the loaded terrain; a rewarded kill pays experience and counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "game/actors/client/monster_look.h"
#include "game/data/items.h"
#include "game/world/client/world_hub.h"
#include "hub_fixture.h"

namespace vo::world {
namespace {

using test::HubFixture;

// Monsters in the group "enemy": the temporary ones, or those of spawn spots.
std::vector<actors::Monster*> monsters_in(SceneTree& tree, bool temporary) {
  std::vector<actors::Monster*> out;
  for (Node* n : tree.group("enemy"))
    if (auto* m = dynamic_cast<actors::Monster*>(n); m && m->temporary() == temporary) out.push_back(m);
  return out;
}

TEST(WorldMonsters, CastatGoblinsChaseAndStrikeTheHero) {
  StartValues sv;
  sv.castat = -1;
  HubFixture f(sv);
  SceneTree& tree = f.tree;
  WorldHub* hub = f.hub;
  ASSERT_TRUE(hub->built());
  ASSERT_NE(hub->monsters(), nullptr);
  std::vector<actors::Monster*> gobs = monsters_in(tree, true);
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
  for (int i = 0; i < 60; ++i) tree.step(1.0 / 60.0);
  int chasing = 0;
  for (auto* m : gobs) {
    chasing += m->brain.state != actors::MonsterState::idle;
    auto* look = m->find_child_as<actors::MonsterLook>("Look");
    ASSERT_NE(look, nullptr);
    EXPECT_TRUE(look->built());
  }
  EXPECT_EQ(chasing, 4);
  // The hero is shielded until the hook's attack at 4.6 s, then struck.
  for (int i = 60; i < 270; ++i) tree.step(1.0 / 60.0);
  EXPECT_EQ(st->hp, hp);
  EXPECT_TRUE(st->alive);
  for (int i = 0; i < 300 && st->hp >= hp; ++i) tree.step(1.0 / 60.0);
  EXPECT_LT(st->hp, hp);  // struck

  for (size_t i = 1; i < gobs.size(); ++i) gobs[i]->vanish();  // the others leave off

  // A rewarded kill: experience, the kill counter, the death sound; it leaves the scene.
  int64_t xp = st->xp;
  Ref<actors::Monster> victim(gobs[0]);
  gobs[0]->take_hit(10000, {}, 0, false);
  tree.step(1.0 / 60.0);
  EXPECT_FALSE(victim);
  EXPECT_EQ(hub->loop().kills, 1);
  EXPECT_TRUE(st->xp > xp || st->level > 1);
  EXPECT_NE(std::find(f.sounds.played.begin(), f.sounds.played.end(), "enemy_die"), f.sounds.played.end());

  // The kill dropped its gold where the goblin fell; the hero walks onto it and takes it.
  std::vector<actors::LootPickup*> loot;
  for (const auto& c : hub->children())
    if (auto* p = dynamic_cast<actors::LootPickup*>(c.get())) loot.push_back(p);
  ASSERT_FALSE(loot.empty());
  actors::LootPickup* gold = loot.front();
  EXPECT_EQ(gold->kind(), actors::LootPickup::Kind::gold);
  EXPECT_GE(gold->gold, 3);
  EXPECT_LE(gold->gold, 8);
  EXPECT_NE(gold->find_child("LootLook"), nullptr);
  int64_t purse = st->gold;
  int64_t amount = gold->gold;
  Ref<actors::LootPickup> taken(gold);
  hub->place_hero(gold->global_position());
  for (int i = 0; i < 40 && taken; ++i) tree.step(1.0 / 60.0);
  EXPECT_FALSE(taken);
  EXPECT_EQ(st->gold, purse + amount);

  // spawn_enemy: "normal" is a goblin at the hero's level; a spawn with aggro chases from afar.
  actors::Monster* far = hub->monsters()->spawn_enemy(hero + glm::vec3(30, 2, 0), false, "normal", true);
  EXPECT_EQ(far->kind_id, "goblin");
  EXPECT_EQ(far->level, st->level);
  EXPECT_EQ(far->brain.state, actors::MonsterState::chase);
}

TEST(WorldMonsters, SpawnPassPeoplesTheSpotsAroundTheHero) {
  StartValues sv;
  sv.test_at = glm::dvec2(-140.0, 120.0);  // open fields, away from the capital
  HubFixture f(sv);
  SceneTree& tree = f.tree;
  WorldHub* hub = f.hub;
  ASSERT_TRUE(hub->built());
  auto& spots = hub->streaming().vox->world().enemy_spots();
  glm::vec3 h = hub->hero().position();
  auto flat = [&](const terrain::EnemySpot& s) { return std::hypot(double(s.pos.x) - h.x, double(s.pos.z) - h.z); };
  // The build's pass: a monster on every ready spot strictly within 10..55 on loaded ground.
  int expected = 0, linked = 0;
  for (auto& s : spots) {
    double d = flat(s);
    bool want = d > 10.0 && d < 55.0 && hub->streaming().vox->is_loaded_at(s.pos);
    expected += want;
    auto* m = dynamic_cast<actors::Monster*>(s.enemy.get());
    EXPECT_EQ(m != nullptr, want) << s.id << " at " << d;
    if (m) {
      ++linked;
      EXPECT_EQ(m->kind_id, s.kind);
      EXPECT_EQ(m->level, s.level);
      EXPECT_EQ(m->spot, &s);
      EXPECT_FALSE(m->temporary());
    }
  }
  ASSERT_GT(expected, 0);
  EXPECT_EQ(int(monsters_in(tree, false).size()), linked);

  // A kill starts the spot's 38 s respawn, counted down by every pass.
  terrain::EnemySpot* spot = nullptr;
  for (auto& s : spots)
    if (s.enemy) spot = &s;
  ASSERT_NE(spot, nullptr);
  dynamic_cast<actors::Monster*>(spot->enemy.get())->take_hit(1e6, {}, 0, false);
  EXPECT_DOUBLE_EQ(spot->respawn, 38.0);
  hub->monsters()->spawn_pass();
  EXPECT_DOUBLE_EQ(spot->respawn, 37.5);
  EXPECT_FALSE(spot->enemy);

  // The hero far away: calm monsters go with no respawn time; the chasing one stays.
  terrain::EnemySpot* chaser = nullptr;
  for (auto& s : spots)
    if (s.enemy && !chaser) chaser = &s;
  ASSERT_NE(chaser, nullptr);
  dynamic_cast<actors::Monster*>(chaser->enemy.get())->aggro();
  hub->place_hero(h + glm::vec3(300.0f, 0.0f, 0.0f));
  hub->monsters()->spawn_pass();
  tree.step(0.0);
  int left = 0;
  for (auto& s : spots)
    if (s.enemy) {
      ++left;
      EXPECT_EQ(&s, chaser);
    }
  EXPECT_EQ(left, 1);
}


TEST(WorldMonsters, ServerNewsReachTheSpotsMonsters) {
  StartValues sv;
  sv.test_at = glm::dvec2(-140.0, 120.0);
  HubFixture f(sv);
  SceneTree& tree = f.tree;
  WorldHub* hub = f.hub;
  ASSERT_TRUE(hub->built());
  std::vector<terrain::EnemySpot*> held;
  for (auto& s : hub->streaming().vox->world().enemy_spots())
    if (s.enemy) held.push_back(&s);
  ASSERT_GE(held.size(), 3u);
  auto monster = [](terrain::EnemySpot* s) { return dynamic_cast<actors::Monster*>(s->enemy.get()); };
  for (terrain::EnemySpot* s : held) monster(s)->net_id = s->id;
  auto state = [](Value id, Value hp, Value max, Value alive) {
    return Value::list({std::move(id), std::move(hp), std::move(max), std::move(alive), Value(false)});
  };
  net::NetWorldHooks& net = hub->net_hooks();
  actors::Monster* a = monster(held[0]);
  const int64_t a_id = held[0]->id;
  a->set_max_hp(200);
  a->set_hp(150);
  // Wounded on the server: the lower health wins; bad entries around it change nothing.
  net.mobs_update(Value::list({state(Value(a_id), Value(400), Value(100), Value(true)),  // hp above max
                               state(Value(a_id), Value(120), Value(300), Value(true)),
                               state(Value(a_id), Value("1"), Value(300), Value(true)),
                               state(Value(int64_t(1) << 40), Value(5), Value(300), Value(true)),
                               Value("lixo")}));
  EXPECT_DOUBLE_EQ(a->max_hp(), 300);
  EXPECT_DOUBLE_EQ(a->hp(), 120);
  net.mobs_update(Value::list({state(Value(a_id), Value(130), Value(300), Value(true))}));
  EXPECT_DOUBLE_EQ(a->hp(), 120);  // never raised while wounded
  net.mobs_update(Value::list({state(Value(a_id), Value(300), Value(300), Value(true))}));
  EXPECT_DOUBLE_EQ(a->hp(), 300);  // healed by a full report
  EXPECT_TRUE(hub->presence().net_mobs.count(int64_t(1) << 40));  // stored, otherwise ignored

  // Dead on the server: gone without reward; the spot waits its respawn.
  Ref<actors::Monster> ra(a);
  net.mobs_update(Value::list({state(Value(a_id), Value(0), Value(300), Value(false))}));
  tree.step(1.0 / 60.0);
  EXPECT_FALSE(ra);
  EXPECT_EQ(hub->loop().kills, 0);
  EXPECT_DOUBLE_EQ(held[0]->respawn, 38.0);

  // A server death with this client's reward: experience, the kill, the server's loot claimed by id.
  actors::HeroState* st = hub->hero().hero_state();
  ASSERT_NE(st, nullptr);
  const int64_t xp = st->xp;
  const int level = st->level;
  Ref<actors::Monster> rb(monster(held[1]));
  Pcg32 rng(3);
  const Value item = data::make(rng, "botas", 1, 2, "guardiao").to_value();
  net.mob_dead(held[1]->id,
               Value::dict({{"xp", Value(40)},
                            {"loot", Value::list({Value::dict({{"id", Value(21)}, {"gold", Value(7)}}),
                                                  Value::dict({{"id", Value(22)}, {"item", item}}),
                                                  Value::dict({{"id", Value(-3)}, {"gold", Value(7)}}),
                                                  Value::dict({{"id", Value(23)}, {"item", Value(5)}})})}}));
  tree.step(1.0 / 60.0);
  EXPECT_FALSE(rb);
  EXPECT_EQ(hub->loop().kills, 1);
  EXPECT_TRUE(st->xp > xp || st->level > level);
  std::vector<int64_t> ids;
  for (const auto& c : hub->children())
    if (auto* p = dynamic_cast<actors::LootPickup*>(c.get())) {
      ids.push_back(p->loot_id);
      EXPECT_LT(std::hypot(p->global_position().x - held[1]->pos.x, p->global_position().z - held[1]->pos.z), 8.0);
    }
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int64_t>{21, 22}));

  // Nothing earned: the monster goes, nothing is paid; an id off the spot list changes nothing.
  Ref<actors::Monster> rc(monster(held[2]));
  net.mob_dead(held[2]->id, Value::dict());
  net.mob_dead(-5, Value::dict({{"xp", Value(40)}}));
  net.mob_dead(int64_t(1) << 40, Value::dict({{"xp", Value(40)}}));
  tree.step(1.0 / 60.0);
  EXPECT_FALSE(rc);
  EXPECT_EQ(hub->loop().kills, 1);
}


TEST(WorldMonsters, DuskBringsNightMonstersAndDawnTakesTheTemporaryOnes) {
  StartValues sv;
  sv.test_at = glm::dvec2(-140.0, 120.0);
  sv.hour = 12.0;
  HubFixture f(sv);
  SceneTree& tree = f.tree;
  WorldHub* hub = f.hub;
  ASSERT_TRUE(hub->built());
  ASSERT_FALSE(hub->sky().is_night());
  const glm::vec3 h = hub->hero().position();
  int near = 0;
  for (const auto& s : hub->streaming().vox->world().enemy_spots())
    near += glm::distance(s.pos, h) <= 50.0f && hub->streaming().vox->is_loaded_at(s.pos);
  ASSERT_GT(near, 0);
  // An event monster of the day, temporary like the night ones.
  hub->monsters()->spawn_enemy(h + glm::vec3(20, 2, 0), true, "lobo", false, 3);
  tree.step(1.0 / 60.0);
  EXPECT_EQ(monsters_in(tree, true).size(), 1u);  // day: no night event yet

  hub->sky().set_hour(23.0);
  ASSERT_TRUE(hub->sky().is_night());
  tree.step(1.0 / 60.0);
  std::vector<actors::Monster*> night;
  for (auto* m : monsters_in(tree, true))
    if (m->kind_id != "lobo" || m->level != 3) night.push_back(m);
  EXPECT_EQ(int(night.size()), std::min(near, 8));
  for (auto* m : night) {
    EXPECT_TRUE(m->night);
    EXPECT_EQ(m->spot, nullptr);
    EXPECT_NE(actors::monster_display_name(m->kind_id, false, true).find("Noturno"), std::string::npos);
  }
  tree.step(1.0 / 60.0);
  EXPECT_EQ(int(monsters_in(tree, true).size()), std::min(near, 8) + 1);  // once per change

  // Dawn: every temporary monster vanishes, without a kill or a respawn; spot monsters stay.
  const size_t spots_held = monsters_in(tree, false).size();
  hub->sky().set_hour(8.0);
  tree.step(1.0 / 60.0);
  tree.step(1.0 / 60.0);
  EXPECT_TRUE(monsters_in(tree, true).empty());
  EXPECT_EQ(monsters_in(tree, false).size(), spots_held);
  EXPECT_EQ(hub->loop().kills, 0);
}

}  // namespace
}  // namespace vo::world
