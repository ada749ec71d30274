/*
 * Decides what an ordinary monster does: think advances a state machine of idle, chase, windup and
 * recover by one frame. It returns the wanted move, cry and strike for the caller to carry out,
 * but deals the hero's damage itself through strike. The timer t counts down both the windup and
 * the recovery, so each change into them sets it anew. Outside events enter through start_aggro,
 * on_hit and on_status, which change the state between two calls.
 */
#include "game/actors/monster_brain.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "game/data/monster_kinds.h"

namespace vo::actors {

MonsterSetup monster_setup(std::string_view kind, int level, bool elite, bool night) {
  const data::MonsterKind& k = data::monster_kind(kind);
  MonsterSetup s;
  s.max_hp = data::monster_hp_at(k, level);
  s.xp = data::monster_xp_at(k, level);
  s.dmg_mult = data::monster_dmg_at(k, level);
  s.speed = k.speed;
  s.hit_radius = float(k.radius);
  if (k.has_scale()) s.model_scale = float(0.82 * k.scale);
  else if (kind == "bruto") s.model_scale = 0.92f;
  else if (kind == "lobo") s.model_scale = 1.0f;
  else if (kind == "carnical") s.model_scale = 0.9f;
  s.bar_height = float(k.bar_height());
  // The elite flag is already passed in here, which is why plate_height is absent from the elite
  // scaling below.
  s.plate_height = float(k.nameplate_height(elite));
  if (elite) {
    s.max_hp *= 5;
    s.xp *= 4;
    s.dmg_mult *= 1.5;
    s.model_scale *= 1.5f;
    s.hit_radius += 0.4f;
    s.bar_height *= 1.5f;
  }
  // Night multiplies the elite values: 25 experience becomes 100, then 130. Without elite it is
  // 32.5, rounded half up to 33.
  if (night) {
    s.night = true;
    s.max_hp *= 1.3;
    s.xp = int64_t(std::floor(double(s.xp) * 1.3 + 0.5));
    s.dmg_mult *= 1.2;
  }
  return s;
}

std::string monster_display_name(std::string_view kind, bool elite, bool night) {
  std::string name(data::monster_kind(kind).name);
  if (elite) name = kind == "lobo" ? std::string("Alfa da Matilha") : name + " Elite";
  if (night) name += " Noturno";
  return name;
}

std::string monster_nameplate(std::string_view kind, int level, bool elite, bool night) {
  return monster_display_name(kind, elite, night) + "  Nv " + std::to_string(level);
}

// For a hero of level 10, levels from 15 up are red, 11 to 14 yellow and the rest pale; elite
// overrides them all.
glm::vec3 monster_nameplate_color(int level, int hero_level, bool elite) {
  if (elite) return {1.0f, 0.55f, 0.2f};
  if (level >= hero_level + 5) return {1.0f, 0.45f, 0.4f};
  if (level > hero_level) return {1.0f, 0.85f, 0.5f};
  return {0.9f, 0.9f, 0.85f};
}

std::string_view state_name(MonsterState s) {
  switch (s) {
    case MonsterState::idle: return "idle";
    case MonsterState::chase: return "chase";
    case MonsterState::windup: return "windup";
    case MonsterState::recover: return "recover";
  }
  return "idle";
}

namespace {
glm::vec3 flat(glm::vec3 v) { return {v.x, 0.0f, v.z}; }
}  // namespace

// The taunt timer is what waives the leash in think.
void MonsterBrain::start_aggro(double seconds) {
  state = MonsterState::chase;
  t = 0;
  extend(status.taunt_t, seconds);
}

// The mark grows from a quarter of kAttackR to the whole; halfway through the windup it stands at
// 0.625 of it.
double MonsterBrain::tele_radius_at(double t_left) {
  double k = std::clamp(1.0 - t_left / kWindup, 0.0, 1.0);
  return kAttackR * (0.25 + 0.75 * k);
}

void MonsterBrain::recover(double seconds) {
  state = MonsterState::recover;
  t = seconds;
  tele_shown = false;
}

MonsterStep MonsterBrain::think(double dt, glm::vec3 self, glm::vec3 home, HeroTarget& hero, Pcg32& rng) {
  MonsterStep out;
  glm::vec3 to = flat(hero.position() - self);
  double d = glm::length(to);
  // A disabling status cancels a strike under way; the block below then keeps these 0.4 s.
  if (status.disabled() && state == MonsterState::windup) recover(0.4);
  if (status.taunted() && state == MonsterState::idle) state = MonsterState::chase;
  if (status.disabled()) {
    if (state != MonsterState::idle) {
      // The recovery does not count down while disabled and is held at 0.1 s or more, so a chasing
      // monster pauses briefly before it resumes.
      double left = state == MonsterState::recover ? t : 0.0;
      recover(std::max(left, 0.1));
    }
    return out;
  }
  bool sees = hero.alive() && !hero.in_stealth();
  switch (state) {
    case MonsterState::idle:
      if (sees && d < kNoticeRange) {
        state = MonsterState::chase;
        t = 0;
        out.cry_db = -9.0;
      } else {
        wander(self, home, dt, rng);
        out.move = wander_dir * float(0.4 * speed);
      }
      break;
    case MonsterState::chase:
      // A taunt waives only the distance; a dead or stealthy hero still ends the chase.
      if (!sees || (d > kLeashRange && !status.taunted())) {
        state = MonsterState::idle;
      } else if (d < kStrikeRange) {
        // Standing exactly on the hero leaves no direction to normalise, so the facing is used.
        begin_windup(d > 1e-6 ? to / float(d) : facing, out, rng);
      } else {
        out.move = to / float(d) * float(speed);
      }
      break;
    case MonsterState::windup:
      t -= dt;
      if (t <= 0) strike(self, hero, out, rng);
      else tele_radius = tele_radius_at(t);
      break;
    case MonsterState::recover:
      t -= dt;
      if (t <= 0) {
        state = MonsterState::chase;
        t = 0;
      }
      break;
  }
  // Only movement is affected: the timers run on, and a rooted monster can still strike.
  if (status.rooted()) out.move = glm::vec3(0.0f);
  else if (status.slowed()) out.move *= 0.5f;
  return out;
}

void MonsterBrain::wander(glm::vec3 self, glm::vec3 home, double dt, Pcg32& rng) {
  wander_t -= dt;
  if (wander_t > 0) return;
  wander_t = rng.randf_range(1.5, 3.5);
  glm::vec3 back = flat(home - self);
  float away = glm::length(back);
  // Past kHomeRange it heads straight back; otherwise three picks in ten are a pause. think reuses
  // wander_dir each frame until wander_t runs out again.
  if (away > kHomeRange) {
    wander_dir = back / away;
  } else if (rng.chance(0.3)) {
    wander_dir = glm::vec3(0.0f);
  } else {
    double a = rng.randf_range(0.0, 6.283185307179586);
    wander_dir = {float(std::cos(a)), 0.0f, float(std::sin(a))};
  }
}

void MonsterBrain::begin_windup(glm::vec3 dir, MonsterStep& out, Pcg32& rng) {
  if (rng.chance(0.45)) out.cry_db = -8.0;
  state = MonsterState::windup;
  t = kWindup;
  // The direction is fixed here and strike uses it later, so the hero can step out of the marked
  // spot during the windup.
  atk_dir = dir;
  facing = dir;
  tele_shown = true;
  tele_radius = tele_radius_at(t);
}

void MonsterBrain::strike(glm::vec3 self, HeroTarget& hero, MonsterStep& out, Pcg32& rng) {
  recover(0.7);
  out.struck = true;
  out.strike_at = self + atk_dir * float(kStrikeAhead);
  glm::vec3 hp = hero.position();
  double reach = glm::length(flat(hp - out.strike_at));
  // Reach is measured flat, with 0.3 beyond the marked radius; a hero 1.5 or more above or below
  // is missed. With dmg_mult 1.5 the damage lies between 13.5 and 19.5.
  if (reach <= kAttackR + 0.3 && std::abs(double(hp.y) - double(self.y)) < 1.5) {
    out.damage = rng.randf_range(9.0, 13.0) * dmg_mult;
    hero.take_damage(out.damage);
  }
}

// A hit rouses an idle monster without any range test; a force of exactly 6 does not break a
// windup.
void MonsterBrain::on_hit(double force) {
  if (state == MonsterState::idle) {
    state = MonsterState::chase;
    t = 0;
  } else if (state == MonsterState::windup && force > 6.0) {
    recover(0.6);
  }
}

// A taunt cuts a windup short without going through recover, so the mark must be hidden here.
void MonsterBrain::on_status(Status s) {
  if (s != Status::taunt) return;
  state = MonsterState::chase;
  t = 0;
  tele_shown = false;
}

// Tiny moves keep the old facing, which also avoids dividing by a zero length.
void MonsterBrain::moved(glm::vec3 move) {
  float len = glm::length(flat(move));
  if (len > 0.05f) facing = flat(move) / len;
}

}  // namespace vo::actors
