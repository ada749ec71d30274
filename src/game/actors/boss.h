// One actor for every boss: the goblin king of the crypt, the moss golem of the starting fields,
// the void herald of the raid and the four titans. A capsule body in the groups "enemy" and
// "boss" and a Combatant under the boss rules: it wakes when the local hero comes near or hits
// it, walks up, swings at close range and, on a cooldown, winds up a telegraphed special attack
// from its kind's repertoire (slam, throw, rain, charge, shockwave); as its health falls it calls
// adds and becomes enraged, once. Everything outside it is reached through BossWorld; its look
// (model, telegraph shapes, animation) is a child node of the client that reads the fields here.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "core/rng.h"
#include "game/actors/boss_view.h"
#include "game/actors/combatant.h"
#include "game/actors/effects.h"
#include "game/actors/monster_brain.h"
#include "game/actors/status.h"
#include "platform/collision/bodies.h"

namespace vo::actors {

class Boss;

// Scene group of bosses and titans (larger minimap marker, boss bonuses, skipped by quest search).
inline constexpr std::string_view kBossGroup = "boss";

// The four titan kinds.
struct TitanDef {
  std::string_view kind, name, model;
  float scale;
  glm::vec3 tint, glow;
};
const std::vector<TitanDef>& titans();
// The titan record of `kind`, or nullptr for any other kind.
const TitanDef* titan_def(std::string_view kind);

// The set-up values of a boss kind at a titan level and the hero's level.
struct BossSetup {
  std::string boss_name;
  double max_hp = 650;
  int64_t xp = 300;
  double speed = 2.9;
  float hit_radius = 0.9f;
  float capsule_radius = 0.8f, capsule_height = 2.6f;
  double dmg_scale = 1.0;
};
// `titan_level` counts as at least 1; the hero's level scales the health of every kind but the
// titans, and the herald's damage.
BossSetup boss_setup(std::string_view kind, int titan_level, int hero_level);

// Special attacks a kind draws from, with repeats as weights.
enum class BossAttack { swing, slam, throw_, rain, charge, shockwave };
const std::vector<BossAttack>& boss_repertoire(std::string_view kind);
std::string_view attack_name(BossAttack a);

// The base damage of an attack before the kind's scaling (king value, value of the others).
double boss_attack_damage(std::string_view kind, BossAttack a, double dmg_scale);

// A telegraph on the ground: a circle, the charge's rectangle, or the shockwave's ring.
struct BossTele {
  enum Shape { circle, rect, ring } shape = circle;
  glm::vec3 at{0.0f};  // horizontal centre, at 0.05 above the boss's feet
  float radius = 1.0f;
  float width = 0.0f, length = 0.0f;  // the rectangle's size
  glm::vec3 dir{0.0f, 0.0f, 1.0f};    // the rectangle's long axis
};

// What a boss uses of the world. Every member but the hero and the random source has a quiet
// default, so a boss runs in tests and previews without a HUD or sound.
class BossWorld {
 public:
  virtual ~BossWorld() = default;
  virtual HeroTarget* hero() = 0;
  // The hero stands on the floor (a hero in the air is not hit by a shockwave).
  virtual bool hero_on_floor() const { return true; }
  // Adds to the hero's velocity (the charge's push).
  virtual void push_hero(glm::vec3 dv) {}
  virtual int hero_level() const { return 1; }
  virtual double hero_damage() const { return 0.0; }
  virtual std::string_view hero_spec() const { return ""; }
  // False while the terrain under the point is not loaded: the boss is frozen until it is.
  virtual bool ground_loaded(glm::vec3 at) const { return true; }
  // A temporary monster that chases at once; `deep` marks a titan's add.
  virtual void spawn_add(std::string_view kind, glm::vec3 pos, int level, bool deep) {}
  // The death's consequences (rewards, notices, the world-boss timer).
  virtual void boss_died(Boss& b) {}
  // The boss left the world without a death: its place as the active boss is cleared.
  virtual void boss_left(Boss& b) {}
  // The HUD's centre banner and log; skipped without a HUD.
  virtual void banner(std::string_view text, double dur = 2.5) {}
  virtual void log(std::string_view text, glm::vec3 color) {}
  virtual void play(std::string_view sound, glm::vec3 at) {}
  virtual Effects& fx() { return quiet_effects(); }
  virtual Pcg32& rng() = 0;
};

enum class BossState { idle, windup, charge, wave, recover };
std::string_view state_name(BossState s);  // "idle", "windup", "charge", "wave", "recover"

class Boss : public CharacterBody3D, public Combatant, public BossView {
 public:
  static constexpr double kGravity = 24.0;
  static constexpr double kWakeRange = 13.0;
  static constexpr float kFallOutY = -35.0f;

  // The kind is fixed at creation: it sizes the capsule.
  explicit Boss(std::string kind = "rei_goblin");

  // Set by the creator before the boss enters the tree.
  BossWorld* world = nullptr;
  glm::vec3 home{0.0f};
  bool active = true;   // may wake by itself (nearness or a hit)
  int titan_level = 0;
  std::vector<std::string> adds;  // kinds of a titan's adds
  std::function<void(Boss&)> on_death;

  // Set up on entry; creators may change them after.
  BossSetup setup;
  std::string boss_name;
  int64_t xp = 0;
  double speed = 2.9;
  double dmg_scale = 1.0;

  bool aggro = false;
  BossState state = BossState::idle;
  double t = 0;
  BossAttack ability = BossAttack::swing;
  double ability_cd = 2.5, swing_cd = 1.5;
  bool enraged = false, summoned = false;
  int phase = 0;
  glm::vec3 charge_dir{0.0f, 0.0f, 1.0f};
  std::vector<glm::vec3> targets;
  std::vector<BossTele> teles;
  double wave_r = 0;
  bool wave_hit = false;
  StatusTimers status;
  double flash = 0, walk_t = 0, wander_t = 0;
  glm::vec3 wander_dir{0.0f};
  double move_len = 0;  // own movement this step, units/s
  std::vector<glm::vec3> colors;

  bool is_titan() const { return titan_def(kind_) != nullptr; }
  // Wakes the boss: aggressive from now on (the creators of crypt, raid and deep bosses).
  void wake() { aggro = true; }
  // The death, once: debris, the world's death handling, the creator's callback, leaving the scene.
  void die();
  // Leaves the world without a death: not alive, its telegraphs gone, the world told.
  void vanish();

  // Combatant
  Node3D& node() override { return *this; }
  bool alive() const override { return alive_; }
  float hit_radius() const override { return setup.hit_radius; }
  glm::vec3 facing() const override { return facing_; }
  std::string_view kind() const override { return kind_; }
  double hp() const override { return hp_; }
  double max_hp() const override { return max_hp_; }
  void take_hit(double dmg, glm::vec3 dir, double force, bool crit, std::string_view kind = "") override;
  void apply_status(std::string_view kind, double dur) override;
  bool temporary() const override { return true; }

  // BossView (the HUD's boss bar)
  std::string shown_name() const override { return boss_name; }
  bool aggressive() const override { return aggro; }
  bool is_enraged() const override { return enraged; }

  void set_hp(double v) { hp_ = v; }
  void set_max_hp(double v) { max_hp_ = v; }
  void set_facing(glm::vec3 f) { facing_ = f; }
  // Height of hit popups above the feet.
  double popup_height() const;

 protected:
  void ready() override;
  void physics(double dt) override;

 private:
  void calm_step(double dt, double d);
  void fight_step(double dt, glm::vec3 to, double d, HeroTarget& hero);
  void phases(HeroTarget& hero);
  void begin(BossAttack a, HeroTarget& hero);
  void resolve(HeroTarget& hero);
  void recover(double seconds);
  void strike_circles(HeroTarget& hero, double r, double dmg);
  bool hero_in(HeroTarget& hero, glm::vec3 at, double r) const;
  void call_adds();
  glm::vec3 feet() const { return global_position(); }
  glm::vec3 above(double h) const { return global_position() + glm::vec3(0.0f, float(h), 0.0f); }
  Effects& fx() { return world ? world->fx() : quiet_effects(); }

  std::string kind_;
  bool alive_ = true;
  double hp_ = 650, max_hp_ = 650;
  glm::vec3 facing_{0.0f, 0.0f, 1.0f};
  glm::vec3 move_{0.0f};
};

}  // namespace vo::actors
