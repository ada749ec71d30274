/*
 * Keeps monsters, gather nodes and loot around the hero. The terrain's enemy and gather spots are
 * the lasting state: each refers to what stands on it and counts down to its return, while timed
 * passes fill spots near the hero and empty distant ones. A monster's death comes back through
 * enemy_died(), which pays the hero and starts the spot's countdown. Online, the server's mob
 * table decides which spots may fill, and mob_state() and mob_dead() apply its news. Everything
 * spawned is a child of the hub, this node's parent, so spawning without a parent gives null.
 */
#include "game/world/client/world_monsters.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "core/clock.h"
#include "core/log.h"
#include "game/actors/client/loot_look.h"
#include "game/actors/client/monster_look.h"
#include "game/data/forge.h"
#include "game/data/items.h"
#include "game/data/monster_kinds.h"
#include "game/net/client.h"
#include "game/net/payloads.h"
#include "game/world/client/gather_node.h"
#include "game/world/client/world_hub.h"

namespace vo::world {

WorldMonsters::WorldMonsters(Parts parts)
    : Node("Monsters"), p_(std::move(parts)), rng_(uint64_t(mono_time() * 1e6) ^ 0x6d6f6e73ull) {}

// A level of 0 or less takes the hero's level, at least 1. The returned monster belongs to the
// hub; callers that fill a spot link the two themselves.
actors::Monster* WorldMonsters::spawn_enemy(glm::vec3 pos, bool temporary, std::string_view variant, bool aggro,
                                            int level, bool elite) {
  Node* hub = parent();
  if (!hub) return nullptr;
  auto m = std::make_unique<actors::Monster>();
  m->world = this;
  m->home = pos;
  m->is_temporary = temporary;
  m->elite = elite;
  m->kind_id = variant == "normal" ? std::string("goblin") : std::string(variant);
  m->level = level > 0 ? level : std::max(1, hero_level());
  actors::Monster* mon = hub->add_child(std::move(m));
  // Set after joining the hub, since a global position is worked out against the parent.
  mon->set_global_position(pos);
  mon->add<actors::MonsterLook>(hero_level(), p_.tele_mat);
  if (aggro) mon->aggro(30.0);
  return mon;
}

void WorldMonsters::spawn_castat_goblins() {
  glm::vec3 at = p_.hero.position();
  for (int k = 0; k < 4; ++k) {
    // Angles of 0, 1.6, 3.2 and 4.8 radians spread the four around an ellipse whose centre lies
    // 2.5 along +z from the hero. The first stands at (3, 0.5, 2.5), the second near (-0.1, 0.5,
    // 4.5). Being temporary, survivors leave at dawn.
    float a = 1.6f * float(k);
    spawn_enemy(at + glm::vec3(3.0f * std::cos(a), 0.5f, 2.5f + 2.0f * std::sin(a)), true, "goblin", false, 3);
  }
}

// spawn_pass() takes kSpawnEvery off the respawn timers on each run, so it must be called at this
// pace and not once per frame.
void WorldMonsters::step(double delta) {
  p_.loop.spawn_acc += delta;
  if (p_.loop.spawn_acc < kSpawnEvery) return;
  p_.loop.spawn_acc = 0.0;
  spawn_pass();
}

void WorldMonsters::spawn_pass() {
  if (!p_.hero.has_hero() || p_.place.in_dungeon || !p_.streaming.vox || !p_.streaming.vox->has_world()) return;
  const glm::vec3 h = p_.hero.position();
  const bool on = online();
  for (terrain::EnemySpot& spot : p_.streaming.vox->world().enemy_spots()) {
    auto* m = dynamic_cast<actors::Monster*>(spot.enemy.get());
    // A reference that no longer leads to a living monster is dropped, so the spot counts as empty
    // within this same pass.
    if (spot.enemy.unsafe_ptr() && (!m || !m->alive())) {
      spot.enemy.reset();
      m = nullptr;
    }
    // Distance on the map only; height is left out.
    const double d = std::hypot(double(spot.pos.x) - h.x, double(spot.pos.z) - h.z);
    if (!m) {
      if (spot.respawn > 0) {
        spot.respawn -= kSpawnEvery;
        // The pass that uses up the timer still skips the spot; the next one may fill it.
        continue;
      }
      // The lower bound keeps monsters from appearing right beside the hero, and the loaded test
      // keeps them off ground that is not there yet.
      if (d <= kSpawnNear || d >= kSpawnFar || !p_.streaming.vox->is_loaded_at(spot.pos)) continue;
      const NetMobState* state = nullptr;
      if (on) {
        auto it = p_.presence.net_mobs.find(spot.id);
        // Online, a spot the server has not reported, or reports dead, stays empty.
        if (it == p_.presence.net_mobs.end() || !it->second.alive) continue;
        state = &it->second;
      }
      actors::Monster* mon = spawn_enemy(spot.pos, false, spot.kind, false, spot.level);
      // Null only without a parent, when gather_pass() could do nothing either.
      if (!mon) return;
      // A raw pointer into the terrain's vector of spots, so that vector must not grow or be
      // rebuilt while the monster lives.
      mon->spot = &spot;
      spot.enemy = mon->weak();
      if (state) {
        mon->net_id = spot.id;
        mon->set_max_hp(double(state->max_hp));
        mon->set_hp(double(state->hp));
      }
    } else if (d > kDespawn && m->brain.state != actors::MonsterState::chase) {
      m->vanish();
      spot.enemy.reset();
    }
  }
  gather_pass(h);
}

// Follows the same scheme as the enemy spots, but with no minimum distance and no server check.
void WorldMonsters::gather_pass(glm::vec3 h) {
  Node* hub = parent();
  if (!hub) return;
  for (terrain::GatherSpot& spot : p_.streaming.vox->world().gather_spots()) {
    auto* node = dynamic_cast<GatherNode*>(spot.node.get());
    const double d = std::hypot(double(spot.pos.x) - h.x, double(spot.pos.z) - h.z);
    if (!node) {
      spot.node.reset();
      if (spot.respawn > 0) {
        spot.respawn -= kSpawnEvery;
        continue;
      }
      if (d >= kGatherNear || !p_.streaming.vox->is_loaded_at(spot.pos)) continue;
      auto n = std::make_unique<GatherNode>(spot.kind);
      n->hero = &p_.hero;
      n->fx = p_.fx;
      n->spot = &spot;
      n->set_position(spot.pos);
      spot.node = hub->add_child(std::move(n))->weak();
    } else if (d > kGatherFar) {
      // The link is cut first because the node may still exist for a while after queue_free() and
      // must not touch a spot that is being reused.
      node->spot = nullptr;
      node->queue_free();
      spot.node.reset();
    }
  }
}

void WorldMonsters::night_events() {
  const bool night = p_.sky.is_night();
  // Acts only on a change, so dusk() and dawn() run once per transition instead of every call.
  if (night == p_.loop.was_night) return;
  p_.loop.was_night = night;
  if (night) dusk();
  else dawn();
}

void WorldMonsters::dusk() {
  if (actors::HeroEvents& ev = p_.hero.hero_events(); ev.has_hud())
    ev.banner("A noite caiu: criaturas noturnas rondam por perto", 2.5);
  if (!p_.hero.has_hero() || !p_.streaming.vox || !p_.streaming.vox->has_world()) return;
  const glm::vec3 h = p_.hero.position();
  std::vector<terrain::EnemySpot*> near;
  // Measured in three dimensions, unlike spawn_pass(). Spots that already hold a monster count
  // too.
  for (terrain::EnemySpot& spot : p_.streaming.vox->world().enemy_spots())
    if (glm::distance(spot.pos, h) <= float(kNightReach) && p_.streaming.vox->is_loaded_at(spot.pos))
      near.push_back(&spot);
  // Shuffling and then taking the first few gives a random choice without repeats; with fewer
  // spots than kNightSpawns, each is used once.
  rng_.shuffle(near);
  for (size_t i = 0; i < std::min(kNightSpawns, near.size()); ++i) {
    const terrain::EnemySpot& spot = *near[i];
    const glm::vec3 off(float(rng_.randf_range(-3.0, 3.0)), 0.0f, float(rng_.randf_range(-3.0, 3.0)));
    // No spot is linked, so the death of a night monster does not touch that spot's own monster or
    // timer.
    if (actors::Monster* m = spawn_enemy(spot.pos + off, true, spot.kind, false, spot.level)) m->night = true;
  }
}

void WorldMonsters::dawn() {
  if (actors::HeroEvents& ev = p_.hero.hero_events(); ev.has_hud()) ev.banner("Amanheceu", 2.5);
  if (!tree()) return;
  for (Node* n : tree()->group(actors::kEnemyGroup)) {
    auto* m = dynamic_cast<actors::Monster*>(n);
    // Removes every living temporary monster, not just those marked as night ones.
    if (!m || !m->alive() || !m->temporary()) continue;
    // Reads the position while the monster is still in place, before vanish().
    burst(m->global_position() + glm::vec3(0.0f, 0.6f, 0.0f), {0.5f, 0.4f, 0.6f}, 8, 0.8);
    m->vanish();
  }
}

// The one path by which loot enters the world. The pickup points to loot_, a member of this
// object, and so must not be used after it is gone.
actors::LootPickup* WorldMonsters::drop(glm::vec3 at, int64_t gold, int64_t ether,
                                        std::optional<data::ItemRecord> item) {
  Node* hub = parent();
  if (!hub) return nullptr;
  auto* p = hub->add<actors::LootPickup>();
  p->world = &loot_;
  p->gold = gold;
  p->ether = ether;
  p->item = std::move(item);
  p->set_global_position(at);
  // Added last, when contents and position are already set for the look to use.
  p->add<actors::LootLook>();
  return p;
}

actors::LootPickup* WorldMonsters::drop_item(data::ItemRecord it, glm::vec3 pos) { return drop(pos, 0, 0, std::move(it)); }

actors::LootPickup* WorldMonsters::drop_ether(glm::vec3 pos, int64_t amount) {
  glm::vec3 off(float(rng_.randf_range(-0.7, 0.7)), 0.0f, float(rng_.randf_range(-0.7, 0.7)));
  return drop(pos + off, 0, amount, std::nullopt);
}

actors::LootPickup* WorldMonsters::drop_rune(glm::vec3 pos, int rarity) {
  glm::vec3 off(float(rng_.randf_range(-0.7, 0.7)), 0.0f, float(rng_.randf_range(-0.7, 0.7)));
  return drop(pos + off, 0, 0, data::make_rune(rng_, rarity));
}

// Gold falls on each call, while item, ether and rune are rolled separately, so one kill can leave
// up to four pickups. Night raises the gold and every chance: a gold roll of 5 pays 8.
void WorldMonsters::drop_loot(glm::vec3 pos, bool night) {
  // The hourly server events' multipliers are 1 while none runs.
  int64_t gold = rng_.randi_range(3, 8) + (night ? 3 : 0);
  drop(pos + glm::vec3(float(rng_.randf_range(-0.5, 0.5)), 0.0f, float(rng_.randf_range(-0.5, 0.5))), gold, 0,
       std::nullopt);
  const actors::HeroState* h = p_.hero.hero_state();
  if (h && rng_.chance(night ? 0.45 : 0.35)) {
    // Stays near the hero's level but not below 1: a level 1 hero with a roll of -1 still gets
    // level 1.
    int ilvl = std::max(1, h->level + int(rng_.randi_range(-1, 1)));
    glm::vec3 off(float(rng_.randf_range(-0.6, 0.6)), 0.0f, float(rng_.randf_range(-0.6, 0.6)));
    drop_item(data::random_drop(rng_, ilvl, h->class_id, night ? 0.05 : 0.0), pos + off);
  }
  if (rng_.chance(night ? 0.30 : 0.20)) drop_ether(pos, rng_.randi_range(1, 2) + (night ? 1 : 0));
  if (rng_.chance(night ? 0.06 : 0.04)) drop_rune(pos, data::roll_rarity(rng_, 0.1));
}

actors::HeroTarget* WorldMonsters::hero() {
  return dynamic_cast<actors::HeroTarget*>(p_.hero.player.get());
}

int WorldMonsters::hero_level() const {
  const actors::HeroState* s = p_.hero.hero_state();
  return s ? s->level : 1;
}

double WorldMonsters::hero_damage() const {
  const actors::HeroState* s = p_.hero.hero_state();
  return s ? s->damage : 0.0;
}

std::string_view WorldMonsters::hero_spec() const {
  const actors::HeroState* s = p_.hero.hero_state();
  // The view borrows from the hero state, so use it at once and do not store it.
  return s ? std::string_view(s->spec) : std::string_view();
}

bool WorldMonsters::ground_loaded(glm::vec3 at) const {
  // Without streamed terrain, as in a dungeon, there is nothing to wait for and the ground counts
  // as loaded.
  return p_.place.in_dungeon || !p_.streaming.vox || p_.streaming.vox->is_loaded_at(at);
}

void WorldMonsters::send_hit(int net_id, double amount) {
  // The getter itself must be set; a null client means the hit is simply not sent.
  if (net::NetClient* n = p_.net()) n->send_hit(net_id, amount);
}

void WorldMonsters::play(std::string_view sound, glm::vec3 at, double db, double pitch_spread) {
  if (p_.services.sounds) p_.services.sounds->play(sound, at, db, pitch_spread);
}

double WorldMonsters::clock() const { return mono_time(); }

// Without `reward` nothing is paid, but the sound plays and the spot's timer starts all the same.
void WorldMonsters::enemy_died(actors::Monster& m, bool reward) {
  glm::vec3 at = m.global_position();
  std::string_view snd = data::monster_cry(m.kind_id);
  if (!snd.empty()) play(snd, at, -2.0, 0.08);
  else if (m.kind_id == "carnical") play("enemy_die", at, -2.0, 0.0);
  else play("enemy_die", at, -3.0, 0.08);
  actors::HeroState* s = p_.hero.hero_state();
  if (reward && s) {
    pay_kill(*s, m.kind_id, m.level, m.xp, m.night);
    drop_loot(at, m.night);
  }
  if (m.spot) {
    m.spot->enemy.reset();
    m.spot->respawn = kRespawn;
  }
}

// Shared by local kills and the server's mob_dead(), so both count, log and pay in the same way.
// Loot is left to the caller.
void WorldMonsters::pay_kill(actors::HeroState& s, std::string_view kind, int level, int64_t xp, bool night) {
  actors::HeroEvents& ev = p_.hero.hero_events();
  ++p_.loop.kills;
  const int64_t g = actors::xp_from(s, level, xp);
  // Logged before gain_xp(), so the kill line comes ahead of whatever that call reports.
  if (ev.has_hud())
    ev.log(vo::format("Você derrotou: %s%s Nv %d (+%lld XP)", std::string(data::monster_kind(kind).name).c_str(),
                      night ? " Noturno" : "", level, (long long)g),
           {0.9f, 0.9f, 0.85f});
  actors::gain_xp(s, g, ev);
  actors::skin_beast(s, kind, rng_, ev);
  // Scrap from goblins.
  if (kind == "goblin" && rng_.chance(0.30)) actors::add_mat(s, "sucata", 1, ev);
  if (kind == "bruto" && rng_.chance(0.65)) actors::add_mat(s, "sucata", 1, ev);
}

terrain::EnemySpot* WorldMonsters::spot_of(int64_t id) const {
  if (!p_.streaming.vox || !p_.streaming.vox->has_world()) return nullptr;
  std::vector<terrain::EnemySpot>& spots = p_.streaming.vox->world().enemy_spots();
  // Server ids are positions in the list: with 40 spots, 0 to 39 are valid, and anything else
  // gives null.
  return id >= 0 && id < int64_t(spots.size()) ? &spots[size_t(id)] : nullptr;
}

void WorldMonsters::mob_state(int64_t id, const NetMobState& state) {
  terrain::EnemySpot* spot = spot_of(id);
  auto* m = spot ? dynamic_cast<actors::Monster*>(spot->enemy.get()) : nullptr;
  // Only a monster spawned under this server id takes the update. News for an empty spot is
  // dropped here, as spawn_pass() reads the mob table when it fills one.
  if (!m || !m->alive() || m->net_id != id) return;
  if (!state.alive) m->die(false);
  else m->take_server_health(double(state.hp), double(state.max_hp));
}

void WorldMonsters::mob_dead(int64_t id, const Value& reward) {
  terrain::EnemySpot* spot = spot_of(id);
  if (!spot) return;
  // Loot falls where the monster stands, or at the spot itself when none is spawned here.
  glm::vec3 at = spot->pos;
  if (auto* m = dynamic_cast<actors::Monster*>(spot->enemy.get()); m && m->alive()) {
    at = m->global_position();
    m->die(false);
  }
  const std::optional<net::MobReward> r = net::MobReward::from_value(reward);
  actors::HeroState* s = p_.hero.hero_state();
  // An unreadable reward or a missing hero ends it here, after the monster has already died.
  if (!r || !s) return;
  // The server's kill log names no night variant.
  pay_kill(*s, spot->kind, spot->level, r->xp, false);
  for (const net::LootEntry& e : r->loot) {
    const glm::vec3 off(float(rng_.randf_range(-0.6, 0.6)), 0.0f, float(rng_.randf_range(-0.6, 0.6)));
    // The drops are the server's entries, not a local roll, and each pickup keeps its entry's id.
    if (actors::LootPickup* p = drop(at + off, e.gold, e.ether, e.item)) p->loot_id = e.id;
  }
}

}  // namespace vo::world
