// The ordinary monster: a capsule body in the group "enemy" and the reference Combatant. It
// wanders near its home, notices the local hero, chases it, marks a short strike on the ground
// and strikes; it takes hits and statuses, reports its damage to the server when it stands for a
// server-side monster, and hands its death to the world. Everything outside it is reached through
// MonsterWorld, which the world hub implements; its look (model, nameplate, health bar,
// telegraph disc, animation) is a child node of the client that reads the fields below.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "core/rng.h"
#include "game/actors/combatant.h"
#include "game/actors/monster_brain.h"
#include "platform/collision/bodies.h"

namespace vo::terrain {
struct EnemySpot;
}

namespace vo::actors {

class Monster;

// What a monster uses of the world. Every member but the hero has a quiet default, so a monster
// runs in tests and previews without a HUD, network or sound.
class MonsterWorld {
 public:
  virtual ~MonsterWorld() = default;
  // The local hero, or nullptr while there is none (the monster then only falls and slides).
  virtual HeroTarget* hero() = 0;
  virtual int hero_level() const { return 1; }
  // The local hero's damage and specialisation lend every burn its strength.
  virtual double hero_damage() const { return 0.0; }
  virtual std::string_view hero_spec() const { return ""; }
  virtual bool is_night() const { return false; }
  virtual bool in_dungeon() const { return false; }
  virtual bool online() const { return false; }
  // False while the terrain under the point is not loaded: the monster is frozen until it is.
  virtual bool ground_loaded(glm::vec3 at) const { return true; }
  virtual void send_hit(int net_id, double amount) {}
  // The death's consequences: sound, rewards when `reward`, notices, the spot's respawn delay.
  virtual void enemy_died(Monster& m, bool reward) {}
  virtual void popup(std::string_view text, glm::vec3 at, glm::vec3 color, bool big = false) {}
  virtual void burst(glm::vec3 at, glm::vec3 color, int count = 6, double spread = 1.0) {}
  virtual void shatter(glm::vec3 at, const std::vector<glm::vec3>& colors, int count = 12) {}
  virtual void play(std::string_view sound, glm::vec3 at, double db, double pitch_spread) {}
  // The engine clock in seconds (cry cooldowns).
  virtual double clock() const { return 0.0; }
  // The shared random source of effects and decisions.
  virtual Pcg32& rng() = 0;
};

// Colours of the death debris, the same for every kind.
inline const std::vector<glm::vec3> kMonsterDebris = {{0.45f, 0.65f, 0.3f}, {0.45f, 0.3f, 0.18f}, {0.6f, 0.6f, 0.62f}};

class Monster : public CharacterBody3D, public Combatant {
 public:
  static constexpr float kCapsuleRadius = 0.3f;
  static constexpr float kCapsuleHeight = 1.2f;

  Monster();

  // Set by the spawner before the monster enters the tree.
  MonsterWorld* world = nullptr;
  glm::vec3 home{0.0f};
  std::string kind_id = "goblin";
  int level = 1;
  bool elite = false;
  bool is_temporary = false;
  bool night = false;  // a creator may set it before the set-up; the set-up sets it at night

  // Changed by other parts after the set-up.
  terrain::EnemySpot* spot = nullptr;
  int net_id = -1;  // the server's monster id, -1 for a local monster
  int64_t xp = 25;
  double dmg_mult = 1.0;

  MonsterBrain brain;
  MonsterSetup setup;    // the set-up's values (look sizes, nameplate heights)
  glm::vec3 knock{0.0f};  // knockback velocity, fading
  double flash = 0;       // hit flash 0..1, run down by the look
  double move_amt = 0;    // own movement as a fraction of the chase speed
  bool bar_shown = false;  // the health bar shows from the first hit on
  double cry_cd = 0;      // engine clock time of the next allowed cry

  // Combatant
  Node3D& node() override { return *this; }
  bool alive() const override { return alive_; }
  float hit_radius() const override { return setup.hit_radius; }
  glm::vec3 facing() const override { return brain.facing; }
  std::string_view kind() const override { return kind_id; }
  double hp() const override { return hp_; }
  double max_hp() const override { return max_hp_; }
  void take_hit(double dmg, glm::vec3 dir, double force, bool crit, std::string_view kind = "") override;
  void apply_status(std::string_view kind, double dur) override;
  double freeze_t() const override { return brain.status.freeze_t; }
  bool temporary() const override { return is_temporary; }

  void set_hp(double v) { hp_ = v; }
  void set_max_hp(double v) { max_hp_ = v; }
  // Chases at once, the leash not applying for `seconds` (a spawn with aggro: 30 s).
  void aggro(double seconds = 30.0) { brain.start_aggro(seconds); }
  // True for a server-side monster while online in the open world.
  bool networked() const;
  // The death, once: debris, the world's death handling, and leaving the scene at the frame's end.
  void die(bool reward);
  // Leaves the world without a death (the dawn sweep of temporary monsters): not alive, no
  // death handling, no reward, gone at the frame's end.
  void vanish();
  // A server state for this monster: the maximum is taken; a wounded report never raises the
  // local health (damage the server has not counted yet stays shown), a full one heals.
  void take_server_health(double server_hp, double server_max);

 protected:
  void ready() override;
  void physics(double dt) override;

 private:
  void cry(double db);
  // Takes health, holding a networked monster at 1 (the server decides its death); true when the
  // monster died.
  bool lose(double amount);
  glm::vec3 above(double h) const { return global_position() + glm::vec3(0.0f, float(h), 0.0f); }

  bool alive_ = true;
  double hp_ = 40, max_hp_ = 40;
};

}  // namespace vo::actors
