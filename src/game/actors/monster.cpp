/*
 * Runs a monster's body around its MonsterBrain. ready fixes the numbers from kind, level, elite
 * and night; physics then applies burn loss, asks the brain for a step and turns it into velocity.
 * Burns and hits both end in lose, after the amount has been sent to the server for a networked
 * monster.
 */
#include "game/actors/monster.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "game/data/monster_kinds.h"

namespace vo::actors {

namespace {
constexpr glm::vec3 kDust{0.6f, 0.55f, 0.45f};
constexpr glm::vec3 kHitCubes{0.9f, 0.9f, 0.85f};
constexpr glm::vec3 kWhite{1.0f, 1.0f, 1.0f};
}  // namespace

Monster::Monster() : CharacterBody3D("Monster", kCapsuleRadius, kCapsuleHeight) {
  set_collision(kLayerMonster, kLayerStatic | kLayerHero | kLayerMonster);
  slide.floor_snap = 0.3f;
}

void Monster::ready() {
  add_to_group(kEnemyGroup);
  // This only ever sets the flag, so one set by a creator also holds by day. kind_id, level and
  // elite must be final by now, as the setup is computed once here.
  if (world && world->is_night() && !world->in_dungeon()) night = true;
  setup = monster_setup(kind_id, level, elite, night);
  night = setup.night;
  max_hp_ = hp_ = setup.max_hp;
  xp = setup.xp;
  dmg_mult = setup.dmg_mult;
  brain.speed = setup.speed;
  brain.dmg_mult = dmg_mult;
  // A random first delay keeps monsters spawned together from turning in step.
  if (world) brain.wander_t = world->rng().randf_range(0.0, 3.0);
}

bool Monster::networked() const {
  return net_id >= 0 && world && world->online() && !world->in_dungeon();
}

// With 5 health and a loss of 8, a local monster dies, while a networked one is put back to 1 and
// reported as still living.
bool Monster::lose(double amount) {
  hp_ -= amount;
  if (hp_ > 0) return false;
  if (networked()) {
    hp_ = 1;
    return false;
  }
  die(true);
  return true;
}

void Monster::cry(double db) {
  if (!world) return;
  std::string_view snd = data::monster_cry(kind_id);
  double now = world->clock();
  if (snd.empty() || now <= cry_cd) return;
  cry_cd = now + world->rng().randf_range(3.5, 6.0);
  world->play(snd, global_position(), db, 0.12);
}

void Monster::physics(double dt) {
  if (!alive_ || !world) return;
  glm::vec3 feet = global_position();
  if (!world->ground_loaded(feet)) return;  // frozen until the ground under it loads
  if (!is_on_floor()) velocity.y -= float(kMonsterGravity * dt);
  brain.dmg_mult = dmg_mult;

  // Burn is taken before thinking, so a monster killed by it neither moves nor strikes in this
  // frame.
  if (double loss = brain.tick_status(dt); loss > 0) {
    if (networked()) world->send_hit(net_id, loss);
    world->popup(burn_popup_text(loss), above(1.7), kPopupBurn);
    world->burst(above(1.0), kPopupBurn, 2);
    if (lose(loss)) return;
  }

  MonsterStep step;
  if (HeroTarget* hero = world->hero()) step = brain.think(dt, feet, home, *hero, world->rng());
  if (step.cry_db) cry(*step.cry_db);
  if (step.struck) world->burst(step.strike_at, kDust, 5);

  glm::vec3 move = step.move;
  float len = glm::length(move);
  if (len > 0.05f) {
    // Ledge check: never walk off a drop of more than 2.1 units.
    glm::vec3 from = feet + move / len * 0.6f + glm::vec3(0, 0.5f, 0);
    // The ray starts 0.5 above the feet and runs 2.6 down, hence the limit of 2.1. Without ground
    // ahead brain.moved is skipped too, so the facing stays.
    if (tree() && tree()->collision().raycast(from, from - glm::vec3(0, 2.6f, 0), kLayerStatic, body()).hit) {
      brain.moved(move);
    } else {
      move = glm::vec3(0.0f);
    }
  }
  // The horizontal velocity is rebuilt each frame, so knockback lives in its own fading vector;
  // velocity.y carries over for gravity and hops.
  velocity.x = move.x + knock.x;
  velocity.z = move.z + knock.z;
  knock = fade_knock(knock, dt);
  move_and_slide(dt);
  if (is_on_floor() && glm::length(move) > 0.1f && is_on_wall()) velocity.y = 7.6f;
  move_amt = brain.speed > 0 ? glm::length(move) / brain.speed : 0.0;

  if (global_position().y < kFallDeathY) {
    // Out of the world: no reward, whoever owns it.
    world->popup("Caiu!", above(2.0), kWhite);
    die(false);
  }
}

void Monster::take_hit(double dmg, glm::vec3 dir, double force, bool crit, std::string_view kind) {
  if (!alive_) return;
  HitOutcome o = resolve_hit(StatusRules::monster, brain.status, dmg, kind);
  flash = 1.0;
  bar_shown = true;
  if (world) {
    world->popup(hit_popup_text(o.lost, crit), above(1.8), crit ? kPopupCrit : kPopupHit, crit);
    world->burst(above(1.0), kHitCubes, 5);
    if (o.shatter) {
      world->popup(kShatterText, above(2.3), kIceBlue, true);
      world->burst(above(1.0), kIceBlue, 14);
    }
  }
  Knockback k = monster_knockback(dir, force);
  // Replaces any knockback still fading, so quick hits do not add up.
  knock = {k.vel.x, 0.0f, k.vel.z};
  velocity.y = k.hop;
  brain.on_hit(force);
  if (networked()) world->send_hit(net_id, o.lost);
  lose(o.lost);
}

void Monster::apply_status(std::string_view kind, double dur) {
  if (!alive_) return;
  double burn = world ? burn_strength(world->hero_damage(), world->hero_spec()) : 0.0;
  std::optional<Status> s = actors::apply_status(StatusRules::monster, brain.status, kind, dur, burn);
  if (!s) return;
  if (*s == Status::freeze && world) world->popup(kFrozenText, above(2.0), kIceBlue);
  brain.on_status(*s);
}

void Monster::die(bool reward) {
  if (!alive_) return;
  // Cleared before enemy_died, so a call back into die from there returns at once and the death is
  // handled a single time.
  alive_ = false;
  brain.tele_shown = false;
  if (world) {
    world->shatter(above(0.6), kMonsterDebris, 10);
    world->enemy_died(*this, reward);
  }
  queue_free();
}

void Monster::vanish() {
  if (!alive_) return;
  alive_ = false;
  brain.tele_shown = false;
  queue_free();
}

// With 30 local health and a maximum of 50, a report of 40 leaves 30, one of 20 lowers it to 20,
// and one of 50 heals to 50.
void Monster::take_server_health(double server_hp, double server_max) {
  max_hp_ = server_max;
  hp_ = server_hp < server_max ? std::min(hp_, server_hp) : server_hp;
}

}  // namespace vo::actors
