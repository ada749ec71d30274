// The ordinary monster's set-up values and its decisions, without a body or a model: level, elite
// and night scaling, the nameplate, and the state machine that wanders near home, notices the
// hero, chases it, marks a short strike on the ground (the windup) and strikes, and that
// statuses and hits interrupt. The monster node feeds it the hero and its own position each
// physics step and moves, draws and reports what it decides.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "core/rng.h"
#include "game/actors/status.h"

namespace vo::actors {

inline constexpr double kMonsterGravity = 24.0;
inline constexpr double kWindup = 0.65;      // seconds from the mark to the strike
inline constexpr double kAttackR = 1.1;      // strike radius
inline constexpr double kStrikeAhead = 0.9;  // strike centre ahead of the feet along the strike
inline constexpr double kNoticeRange = 11.0;
inline constexpr double kLeashRange = 16.0;
inline constexpr double kStrikeRange = 1.6;
inline constexpr double kHomeRange = 5.0;
inline constexpr double kFallDeathY = -35.0;

// Values the set-up takes from the kind's record, scaled by level, elite and night.
struct MonsterSetup {
  double max_hp = 40;
  int64_t xp = 25;
  double dmg_mult = 1.0;
  double speed = 3.4;
  float hit_radius = 0.0f;
  float model_scale = 0.82f;  // size the model is drawn at
  float bar_height = 1.55f;   // health bar above the feet
  float plate_height = 1.8f;  // nameplate above the feet
  bool night = false;
};
// The set-up of a monster of `kind` (an unknown kind takes the goblin record) at `level`.
MonsterSetup monster_setup(std::string_view kind, int level, bool elite, bool night);

// Nameplate: "%s  Nv %d" with the display name ("Alfa da Matilha" for an elite wolf, "%s Elite"
// for any other elite, then "%s Noturno" at night), coloured by the level against the hero's.
std::string monster_display_name(std::string_view kind, bool elite, bool night);
std::string monster_nameplate(std::string_view kind, int level, bool elite, bool night);
glm::vec3 monster_nameplate_color(int level, int hero_level, bool elite);

// What the monster knows of the local hero and how it strikes it.
class HeroTarget {
 public:
  virtual ~HeroTarget() = default;
  virtual glm::vec3 position() const = 0;
  virtual bool alive() const = 0;
  // In stealth (stealth_t above zero): monsters neither notice nor follow it.
  virtual bool in_stealth() const = 0;
  // Damage before the hero's armour and shield.
  virtual void take_damage(double amount) = 0;
};

// What one step decided, for the node to carry out.
struct MonsterStep {
  glm::vec3 move{0.0f};             // own horizontal movement (units/s), before the ledge check
  std::optional<double> cry_db;     // the kind's cry at this volume (the cooldown still applies)
  bool struck = false;              // the strike was resolved this step (dust at strike_at)
  glm::vec3 strike_at{0.0f};
  double damage = 0;                // dealt to the hero by the strike, 0 on a miss
};

enum class MonsterState { idle, chase, windup, recover };
std::string_view state_name(MonsterState s);  // "idle", "chase", "windup", "recover"

class MonsterBrain {
 public:
  MonsterState state = MonsterState::idle;
  double t = 0;            // time left in windup or recover
  glm::vec3 wander_dir{0.0f};
  double wander_t = 0;
  glm::vec3 atk_dir{0.0f, 0.0f, 1.0f};
  glm::vec3 facing{0.0f, 0.0f, 1.0f};
  StatusTimers status;
  double speed = 3.4;
  double dmg_mult = 1.0;
  // The telegraph disc: shown during the windup, centred kStrikeAhead along atk_dir.
  bool tele_shown = false;
  double tele_radius = 0;

  // Starts chasing at once for `seconds` of taunt (a spawn with aggro uses 30 s).
  void start_aggro(double seconds);

  // Runs the status timers down; returns the burn loss of this step, which the node applies
  // before thinking (a monster that dies of it thinks no more).
  double tick_status(double dt) { return status.step(dt); }

  // The decisions of one physics step at `self` (the feet), `home` being the spawn position.
  MonsterStep think(double dt, glm::vec3 self, glm::vec3 home, HeroTarget& hero, Pcg32& rng);

  // A hit reached the monster: an idle one starts to chase; a heavy one (force above 6) breaks a
  // windup off with 0.6 s of recovery.
  void on_hit(double force);
  // A status reached the monster (after the timers took it): a taunt sets "chase" at once, and
  // hides the disc when it cuts a windup short.
  void on_status(Status s);
  // The node let the step's own movement through (there was ground ahead): face along it.
  void moved(glm::vec3 move);

  // Telegraph radius at a windup's progress: grows from 0.25 to the full strike radius.
  static double tele_radius_at(double t_left);

 private:
  void wander(glm::vec3 self, glm::vec3 home, double dt, Pcg32& rng);
  void begin_windup(glm::vec3 dir, MonsterStep& out, Pcg32& rng);
  void strike(glm::vec3 self, HeroTarget& hero, MonsterStep& out, Pcg32& rng);
  void recover(double seconds);
};

}  // namespace vo::actors
