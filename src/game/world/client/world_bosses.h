// The world's bosses: what a boss asks of the world (the local hero, the loaded ground, adds
// through `spawn_enemy`, banners and log lines, sounds, effects), the death's consequences
// (`boss_died`: experience, the banner and log line, the boss drops, the world-boss timer), and
// the world boss, the Golem de Musgo: `spawn_world_boss` and its timer, which runs in the open
// world while no boss is active. At most one boss is the place's active boss; one that dies or
// leaves the world clears that slot.
#pragma once
#include <functional>
#include <string_view>

#include "core/rng.h"
#include "game/actors/boss.h"
#include "game/actors/effects.h"
#include "game/services/services.h"
#include "game/world/client/streaming.h"
#include "game/world/hero_slot.h"
#include "game/world/place_state.h"

namespace vo::world {

struct LoopState;
class WorldMonsters;

// Seconds of open-world time before the first world boss, and after a golem's death.
inline constexpr double kWorldBossFirst = 150.0;
inline constexpr double kWorldBossAgain = 900.0;

class WorldBosses : public Node, public actors::BossWorld {
 public:
  struct Parts {
    HeroSlot& hero;
    PlaceState& place;
    const Streaming& streaming;
    LoopState& loop;
    services::Services services;
    render::MaterialRef tele_mat;
    WorldMonsters* monsters = nullptr;  // adds go through its spawn_enemy
    actors::Effects* fx = nullptr;
  };
  explicit WorldBosses(Parts parts);

  // A boss of `kind` under the hub, its look added; `home` is where it stands (placed 1.0 above).
  // The creator sets the rest before the boss is set up on the next step of the tree.
  actors::Boss* make_boss(std::string_view kind, glm::vec3 home);
  // The golem at `pos`, active and calm, as the place's active boss; banner, sound and voice line.
  actors::Boss* spawn_world_boss(glm::vec3 pos);
  // The open-world timer (every frame in the open world): waits while a boss is active, else
  // counts down and, once expired, spawns the golem at a random spot of the starting fields,
  // unless a golem still lives (one that is no longer the active boss).
  void world_boss_timer(double delta);
  bool golem_alive() const;

  // BossWorld
  actors::HeroTarget* hero() override;
  bool hero_on_floor() const override;
  void push_hero(glm::vec3 dv) override;
  int hero_level() const override;
  double hero_damage() const override;
  std::string_view hero_spec() const override;
  bool ground_loaded(glm::vec3 at) const override;
  void spawn_add(std::string_view kind, glm::vec3 pos, int level, bool deep) override;
  void boss_died(actors::Boss& b) override;
  void boss_left(actors::Boss& b) override;
  void banner(std::string_view text, double dur = 2.5) override;
  void log(std::string_view text, glm::vec3 color) override;
  void play(std::string_view sound, glm::vec3 at) override;
  actors::Effects& fx() override { return p_.fx ? *p_.fx : actors::quiet_effects(); }
  Pcg32& rng() override { return rng_; }

 private:
  void boss_drops(const actors::Boss& b, glm::vec3 at);

  Parts p_;
  Pcg32 rng_;
};

}  // namespace vo::world
