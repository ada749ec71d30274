// The world's monsters: `spawn_enemy`, which every creator of an ordinary monster goes through,
// the spawn pass that keeps the spawn spots around the hero peopled and the gathering spots
// stocked with gather nodes (every 0.5 s in the open world), and what a monster asks of the world
// (the local hero, night and place, the server link, the loaded ground, the death's
// consequences, sounds), answered from the parts it is handed.
#pragma once
#include <string_view>

#include "core/rng.h"
#include "game/actors/effects.h"
#include "game/actors/loot.h"
#include "game/actors/monster.h"
#include "game/services/services.h"
#include "game/world/client/sky_clock.h"
#include "game/world/client/streaming.h"
#include "game/world/hero_slot.h"
#include "game/world/place_state.h"
#include "game/world/presence.h"

namespace vo::net {
class NetClient;
}

namespace vo::world {

struct LoopState;

class WorldMonsters : public Node, public actors::MonsterWorld, public MobSink {
 public:
  struct Parts {
    HeroSlot& hero;
    const SkyClock& sky;
    const PlaceState& place;
    const Streaming& streaming;
    LoopState& loop;
    const OnlinePresence& presence;
    services::Services services;
    render::MaterialRef tele_mat;
    std::function<net::NetClient*()> net;  // the server link while online, else nullptr
    actors::Effects* fx = nullptr;          // the world's combat effects (texts, bursts, shards)
  };
  explicit WorldMonsters(Parts parts);

  // A new monster under the hub at `pos`: "normal" makes a goblin, any other variant is the kind;
  // a level of 0 or below takes the hero's (at least 1); with aggro it chases at once for 30 s.
  actors::Monster* spawn_enemy(glm::vec3 pos, bool temporary = false, std::string_view variant = "normal",
                               bool aggro = false, int level = -1, bool elite = false);
  // The `castat` hook's four goblins of level 3 around the hero, temporary and calm.
  void spawn_castat_goblins();

  // Spot distances of the spawn pass (horizontal): monsters appear strictly between 10 and 55
  // from the hero on loaded ground and go beyond 90 unless they chase.
  static constexpr double kSpawnNear = 10.0, kSpawnFar = 55.0, kDespawn = 90.0;
  static constexpr double kSpawnEvery = 0.5, kRespawn = 38.0;
  // One spawn pass over every spot (nothing without a hero or inside an instance): links of
  // dead monsters cleared, respawn times counted down by 0.5, empty ready spots in range
  // spawned (online only while the server reports them alive, with the server's health), and
  // calm monsters far away taken away with no respawn time.
  void spawn_pass();
  // The gathering spots' half of the pass: a harvested spot's wait counted down by 0.5, a gather
  // node made on a ready spot within 50 on loaded ground, and one beyond 70 taken away (its spot
  // ready again at once).
  static constexpr double kGatherNear = 50.0, kGatherFar = 70.0;
  void gather_pass(glm::vec3 hero_pos);
  // The loop's spawning place: a pass every 0.5 s.
  void step(double delta);

  // Night events, every frame in the open world: nothing until the world clock's night state
  // differs from the last one seen (the build's); then, once, dusk or dawn.
  void night_events();
  // Dusk: the banner, and one night monster (temporary, the spot's kind and level, up to 3 off
  // the spot, not linked to it) at each of at most 8 spots picked at random among those within 50
  // of the hero on loaded ground.
  void dusk();
  // Dawn: the banner, and every temporary ordinary monster still alive (night spawns, event
  // monsters, boss adds) vanishes in a purple burst, without death, reward or respawn.
  void dawn();
  static constexpr double kNightReach = 50.0;
  static constexpr size_t kNightSpawns = 8;

  // Drops: pickups under the hub. An item exactly at `pos`; ether and runes 0.7 around it.
  actors::LootPickup* drop_item(data::ItemRecord it, glm::vec3 pos);
  actors::LootPickup* drop_ether(glm::vec3 pos, int64_t amount);
  actors::LootPickup* drop_rune(glm::vec3 pos, int rarity);
  // A pickup of `amount` gold exactly at `pos` (a boss's gold).
  actors::LootPickup* drop_gold(glm::vec3 pos, int64_t amount) { return drop(pos, amount, 0, std::nullopt); }
  // An ordinary monster's open-world drop: gold always, and by chance an item, ether, a rune.
  void drop_loot(glm::vec3 pos, bool night);

  // The server's news of its open-world monsters (online): a state for the live monster of its
  // spot with that network id dies without reward when the server says dead, else takes the
  // server's health; a server death removes the spot's live monster without reward and pays
  // this client's reward at its place (experience by the level gap, the kill count, the server's
  // loot as pickups claimed with "pickup", the scrap roll). Ids outside the spot list change
  // nothing; bad loot entries are skipped.
  void mob_state(int64_t id, const NetMobState& state) override;
  void mob_dead(int64_t id, const Value& reward) override;

  // MonsterWorld
  actors::HeroTarget* hero() override;
  int hero_level() const override;
  double hero_damage() const override;
  std::string_view hero_spec() const override;
  bool is_night() const override { return p_.sky.is_night(); }
  bool in_dungeon() const override { return p_.place.in_dungeon; }
  bool online() const override { return p_.net() != nullptr; }
  bool ground_loaded(glm::vec3 at) const override;
  void send_hit(int net_id, double amount) override;
  void enemy_died(actors::Monster& m, bool reward) override;
  void play(std::string_view sound, glm::vec3 at, double db, double pitch_spread) override;
  void popup(std::string_view text, glm::vec3 at, glm::vec3 color, bool big = false) override {
    if (p_.fx) p_.fx->popup(text, at, color, big);
  }
  void burst(glm::vec3 at, glm::vec3 color, int count = 6, double spread = 1.0) override {
    if (p_.fx) p_.fx->burst(at, color, count, spread);
  }
  void shatter(glm::vec3 at, const std::vector<glm::vec3>& colors, int count = 12) override {
    if (p_.fx) p_.fx->shatter(at, colors, count);
  }
  double clock() const override;
  Pcg32& rng() override { return rng_; }

 private:
  // What the pickups ask of the world: the hero's state, position and events, and the sounds.
  class LootLink : public actors::LootWorld {
   public:
    explicit LootLink(WorldMonsters& w) : w_(w) {}
    actors::HeroState* hero() override { return w_.p_.hero.hero_state(); }
    glm::vec3 hero_position() const override { return w_.p_.hero.position(); }
    actors::HeroEvents& events() override { return w_.p_.hero.hero_events(); }
    void play(std::string_view sound, glm::vec3 at, double db, double pitch_spread) override {
      w_.play(sound, at, db, pitch_spread);
    }
    void popup(std::string_view text, glm::vec3 at, glm::vec3 color) override { w_.popup(text, at, color); }

   private:
    WorldMonsters& w_;
  };
  actors::LootPickup* drop(glm::vec3 at, int64_t gold, int64_t ether, std::optional<data::ItemRecord> item);
  // The spot with that network id, or nullptr.
  terrain::EnemySpot* spot_of(int64_t id) const;
  // A kill's experience, kill count and log line; then the goblins' scrap.
  void pay_kill(actors::HeroState& s, std::string_view kind, int level, int64_t xp, bool night);

  Parts p_;
  Pcg32 rng_;
  LootLink loot_{*this};
};

}  // namespace vo::world
