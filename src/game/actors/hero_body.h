// The hero's body and its fixed-rate step: timers, lava, regeneration, camera-relative input,
// dodge rolls and their charges, basic attacks and their combo chains, the hits the hero deals
// (it is the DamageDealer of its side), running with acceleration, dash and lunge, jump and gravity,
// move-and-slide on the collision world, automatic step-up, water, world bounds, falling out of
// the world, the free-spot search and un-sticking, damage taken, death and respawn.
// Graphics-free: the client's hero adds the model, the animation and the input sampling.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "core/rng.h"
#include "game/actors/effects.h"
#include "game/actors/hero_aim.h"
#include "game/actors/hero_combat.h"
#include "game/actors/hero_ground.h"
#include "game/actors/hero_rules.h"
#include "game/actors/hero_skills.h"
#include "game/actors/hero_state.h"
#include "game/actors/monster_brain.h"
#include "game/actors/projectile.h"
#include "platform/collision/bodies.h"

namespace vo::actors {

inline constexpr float WORLD_EDGE = 599.0f;  // x and z stay within +-599 outside instances
inline constexpr float FALL_OUT_Y = -20.0f;

// One physics step's input.
struct StepInput {
  glm::vec2 keys{0.0f};   // the movement actions (x right, y down, length at most 1)
  glm::vec2 stick{0.0f};  // the touch joystick
  bool touch = false;     // the touch layout is on
  bool blocked = false;   // a window or the world map is open
  bool jump = false;      // pressed since the last step
  bool dodge = false;     // pressed since the last step
  bool touch_attack = false;       // the touch attack button is held
  bool attack = false;             // the "attack" action is held (keyboard or mouse)
  std::array<bool, kSkillSlots> skill{};  // "skill1", "skill2", "skill3", "ultimate" pressed
  std::optional<glm::vec2> demo;   // the demo's vector, which replaces the others
};

// Something the hero can walk to and use (an NPC, a portal, a gathering node).
class Interactable {
 public:
  virtual ~Interactable() = default;
  // Within its own use range of the hero.
  virtual bool near_player() const = 0;
};

// What the hero asks of the world it stands in (the world hub in play, fixtures in tests).
class HeroWorld {
 public:
  virtual ~HeroWorld() = default;
  virtual const HeroGround* ground() const = 0;
  virtual bool in_instance() const { return false; }
  // The camera rig's yaw basis.
  virtual glm::mat3 cam_basis() const { return glm::mat3(1.0f); }
  // Where the hero returns to in the current place.
  virtual glm::vec3 respawn_point() const = 0;
  // Moves the hero across the map (the server is told first); the hero is placed at rest.
  virtual void teleport_player(glm::vec3 pos) = 0;
  // The server is told that the hero jumps without walking there.
  virtual void note_teleport() {}
  // The demo plays the hero.
  virtual bool demo() const { return false; }
  // The point under the mouse on the plane 0.5 above the hero's feet (desktop aim).
  virtual glm::vec3 mouse_point() const = 0;
  // Uses a target the hero walked to.
  virtual void interact_with(Node* target) {}
  // Sounds: an effect at the hero, and where the listener stands.
  virtual void play(std::string_view sound, float db, float pitch_var) {}
  // A sound where something happens (a struck monster).
  virtual void play_at(std::string_view sound, glm::vec3 at, float db, float pitch_var) {}
  // The world's combat effects.
  virtual Effects& fx() { return quiet_effects(); }
  virtual void listener(glm::vec3 pos) {}
  // The lights option asks for few lights (the skills' light flashes are skipped).
  virtual bool few_lights() const { return false; }
  // A full-screen flash of a colour fading out (nothing without a HUD).
  virtual void screen_flash(glm::vec3 color, double alpha, double dur) {}
};

class Trap;
class Turret;

// The body is also what monsters aim at (HeroTarget).
// Options of a shot (`shoot`).
struct ShotOptions {
  double explode_r = 0.0;
  std::string status;
  double status_t = 0.0;
  bool pierce = false;
  std::optional<double> force;
};

class HeroBody : public CharacterBody3D, public HeroTarget, public DamageDealer {
 public:
  // A fresh hero of the class (set up as a new character).
  explicit HeroBody(std::string_view class_id = "guardiao");

  HeroState hero;
  HeroWorld* world = nullptr;  // set before the body enters the tree
  StepInput input;             // read by the next step; its presses are used up there

  // One fixed step of `dt` seconds (the tree's physics pass calls it).
  void physics_step(double dt);

  // The ground direction the last step moved toward (camera-relative input or tap-to-walk).
  glm::vec3 move_dir() const { return move_dir_; }
  bool in_water() const { return in_water_; }

  // ---- dodge and tap-to-walk ----
  // A roll of `t` seconds at `spd` toward `d` with `inv` seconds of invulnerability; spends a
  // charge and starts a recharge unless one is running.
  void dodge(glm::vec3 d, double t, double spd, double inv);
  // The HUD's dodge button: toward facing. False when it cannot roll.
  bool dodge_now();
  // A swipe on the screen: along its camera-relative ground direction.
  bool dodge_swipe(glm::vec2 screen_dir);
  // The potion action and the HUD's potion button: nothing while the potion cooldown runs or at
  // full health; with none left a log line; else one potion fewer (told to the server online),
  // 10 s of cooldown and a heal of 40 + 15 % of the maximum health. True when one was drunk.
  bool drink_potion();
  // Walks to an Interactable node and uses it on arrival (hero.walk_target).
  void walk_to(Node* target);

  // Where the rules report what the player sees and hears (quiet by default).
  virtual HeroEvents& events() { return quiet_events(); }

  // ---- aim ----
  // The mode the aim follows: the demo, the touch layout, else the mouse.
  AimMode aim_mode() const;
  // Horizontal unit direction for a shot or skill.
  glm::vec3 aim_dir() const;
  // Ground point for a placed skill, at most max_d away.
  glm::vec3 aim_target(float max_d) const;
  // The living members of the group "enemy" as the aim sees them.
  std::vector<Foe> foes() const;

  // ---- what monsters see ----
  // The feet in world space (the hero is a child of the world's root, so also its position).
  glm::vec3 position() const override { return global_position(); }
  bool alive() const override { return hero.alive; }
  bool in_stealth() const override { return hero.stealth_t > 0.0; }

  // ---- attacking ----
  // Starts one basic attack: a melee chain step or the mage's and hunter's shots, along the aim
  // (or along `along` when given: the start hook's attack).
  void basic_attack(std::optional<glm::vec3> along = std::nullopt);
  // Resolves the current melee step (the step calls it once, at the step's hit time).
  void melee_hit();
  // A shot of the hero along `d`, placed 1.0 above the feet plus d x 0.6, added beside the hero.
  Projectile* shoot(glm::vec3 d, double spd, double range, double dmg, glm::vec3 color, glm::vec3 size,
                    const ShotOptions& opt = {});

  // ---- skills (hero_skills.cpp) ----
  // Casts the skill of slot 0..3 (the ultimate is 3): nothing while its cooldown runs, during a
  // dodge or the charge dash, or while dead. What the HUD's skill buttons and the skill keys call.
  // With `along`, the hero faces it and the cast aims the demo's way (along facing, at the
  // nearest foe within 14): the start hook's cast.
  void use_skill(int slot, std::optional<glm::vec3> along = std::nullopt);
  // The chain lightning of "raio_cadeia" with the cast multiplier m; false without a first target.
  bool chain_lightning(double m);
  // The demo's movement vector (screen terms, like the keys'); it also turns the hero to its
  // target, asks for basic attacks in reach and casts ready skills at random.
  glm::vec2 demo_input();
  // Uses a consumable: "torreta" places a turret 1.2 ahead, "bomba" is thrown; every other id
  // goes to the rules' use_consumable. False when refused (none held, dead, no bomb target).
  bool use_item(std::string_view id);
  // The bomb: bursts on the living monster nearest the hero within 14 and strikes every monster
  // within 3.2 of it for damage x 2.5 + 20. Without a target it says so and is kept.
  bool throw_bomb();
  // A turret of the hero 1.2 ahead along facing.
  Turret* place_turret();
  // A trap of the hero worth `dmg` 1.2 ahead; the oldest of two already set goes first.
  Trap* set_trap(double dmg);
  // The skills' looks (the client's hero draws them).
  virtual SkillLooks& skill_looks() { return quiet_skill_looks(); }

  // ---- dealing damage ----
  void hit_enemy(Combatant& e, double base, glm::vec3 d, double force, std::string_view kind = "") override;
  void area_hit(glm::vec3 center, double r, double dmg, double force, std::string_view status, double status_t,
                glm::vec3 col) override;
  std::vector<Combatant*> enemies_in(glm::vec3 center, double r) override;
  Combatant* nearest_enemy(glm::vec3 from, double max_d, const std::vector<const Combatant*>& skip = {}) const;

  // ---- being hit, dying, coming back ----
  void take_damage(double amount) override;
  void die();
  void respawn();

  // ---- placement ----
  // The probe capsule (radius 0.26, height 1.2, centred 0.85 above `pos`) meets static collision.
  bool overlaps_at(glm::vec3 pos) const;
  // `pos`, or the first nearby spot that does not overlap (rings, lifts, angles).
  glm::vec3 free_spot(glm::vec3 pos) const;
  // Puts the hero at the free spot nearest `pos`, at rest.
  void place_at(glm::vec3 pos);
  // Moves the hero toward `to` as far as the way is clear (a leap, a blink, a pull): swept
  // against collision like a step, so it never passes a wall, a closed door or a barrier; the
  // velocity is kept. Returns where the hero stopped.
  glm::vec3 move_swept(glm::vec3 to);

 protected:
  void physics(double dt) override { physics_step(dt); }
  // Fills `input` before a step (the client reads the keys, the touch controls and the demo).
  virtual void sample_input() {}
  // Looks of the events (the client shows them).
  virtual void on_dodge_started() {}
  virtual void on_died() {}
  virtual void on_respawned() {}
  // Stealth began (true) or ended: the model turns see-through or solid again.
  virtual void on_stealth(bool on) {}
  // A new shot of the hero, before it enters the tree (the client gives it its look).
  virtual void on_shot(Projectile& p) {}
  // A new trap or turret of the hero, before it enters the tree (the client gives it its look).
  virtual void on_trap(Trap& t) {}
  virtual void on_turret(Turret& t) {}

 private:
  void count_timers(double dt);
  void class_timers(double dt);
  void lava(double dt);
  void attack_step(double dt, const StepInput& in, bool blocked);
  void ranged_attack();
  void finisher(std::string_view name);
  void perform_skill(std::string_view id, int slot, double m);
  void dash_hits();
  void spin_hits();
  void leap_to(glm::vec3 land, double dmg);
  void blink_to(glm::vec3 pos);
  Effects& fx() { return world ? world->fx() : quiet_effects(); }
  glm::vec3 walk_to_target(glm::vec3 move, glm::vec2 in, bool blocked, double dt);
  void unstuck(double dt);
  bool check_in_water() const;

  glm::vec3 move_dir_{0.0f};
  bool hook_aim_ = false;  // a start hook's cast aims the demo's way
  // The demo's way round a wall that blocks its straight walk: progress is checked every 0.5 s;
  // without it the hero walks along the last wall met to the nearer gap through which the
  // straight way is open, or, with none in reach, along it to one side (turned every six
  // detours, so a corner does not hold it).
  struct DemoDetour {
    double watch_t = 0.0, left = 0.0;
    glm::vec3 watch_pos{0.0f}, wall{0.0f}, along{0.0f};
    float side = 0.0f;
    int turns = 0;
  };
  DemoDetour detour_;
  bool in_water_ = false;
  double stuck_t_ = 0.0;
  int stuck_check_ = 0;
  Pcg32 rng_{0x4e20ULL};
};

}  // namespace vo::actors
