/*
 * Runs the hero one fixed step at a time on a shared HeroState. Timers and delayed actions advance
 * first, then input becomes a ground direction, and that direction feeds dodge, attack and
 * velocity before the body slides through the collision world. Attacks queue their shots and
 * slashes through run_pending, while melee hits resolve at a set time within the swing. Damage
 * dealt goes through hit_enemy, and damage taken goes through take_damage, which can lead to die
 * and, after a countdown, respawn. A world pointer or tree may be absent, and the code then falls
 * back to neutral values.
 */
#include "game/actors/hero_body.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "game/actors/combatant.h"
#include "game/actors/gathering.h"
#include "game/data/monster_kinds.h"

namespace vo::actors {

namespace {
float flat_len(glm::vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }
// Stops at exactly 0, so a finished timer rests there and the tests against 0 stay true.
void count_down(double& t, double dt) { t = std::max(0.0, t - dt); }

// The capsule's lowest point is 0.85 - 1.2 / 2 = 0.25 above the feet, so the floor and low edges
// underfoot do not count as an overlap.
constexpr float kProbeRadius = 0.26f, kProbeHeight = 1.2f, kProbeCentre = 0.85f;
}  // namespace

HeroBody::HeroBody(std::string_view class_id)
    : CharacterBody3D("Player", float(HERO_RADIUS), float(HERO_HEIGHT)) {
  hero = fresh_hero(class_id, rng_);
  set_collision(HERO_LAYER, HERO_MASK);
  slide.floor_snap = float(FLOOR_SNAP);
  add_to_group("player");
}

void HeroBody::count_timers(double dt) {
  HeroState& h = hero;
  count_down(h.invuln, dt);
  count_down(h.attack_cd, dt);
  count_down(h.combo_timer, dt);
  count_down(h.potion_cd, dt);
  count_down(h.fury_t, dt);
  count_down(h.dr_t, dt);
  // dr is only valid while dr_t runs; clearing it here means no other code has to check the timer.
  if (h.dr_t <= 0.0) h.dr = 0.0;
  for (double& c : h.cds) count_down(c, dt);
}

void HeroBody::class_timers(double dt) {
  HeroState& h = hero;
  count_down(h.warcry_t, dt);
  count_down(h.massacre_t, dt);
  // Rage drains one point per 0.6 s. rage_t is reloaded rather than added to, so at most one point
  // goes per step.
  if (h.rage > 0) {
    h.rage_t -= dt;
    if (h.rage_t <= 0.0) {
      h.rage = std::max(0, h.rage - 1);
      h.rage_t = 0.6;
    }
  }
  if (h.spin_t > 0.0) {
    h.spin_t -= dt;
    h.spin_tick -= dt;
    if (h.spin_tick <= 0.0) {
      h.spin_tick = 0.25;
      spin_hits();
    }
  }
  // Runs on below zero without a clamp; only whether it is above 0 matters here.
  h.stealth_t -= dt;
  // The shield is dropped in the one step where its time runs out. A shield whose shield_t is
  // already 0 is left alone.
  if (h.shield_t > 0.0) {
    h.shield_t -= dt;
    if (h.shield_t <= 0.0) h.shield = 0.0;
  }
  if (h.shield_mesh) h.shield_mesh->set_visible(h.shield > 0.0);
  const bool stealthed = h.stealth_t > 0.0;
  // on_stealth is called on a change only, not on every step, with was_stealth holding the last
  // state reported.
  if (stealthed != h.was_stealth) {
    h.was_stealth = stealthed;
    on_stealth(stealthed);
  }
}

void HeroBody::lava(double dt) {
  if (!world || world->in_instance() || !is_on_floor()) return;
  const HeroGround* g = world->ground();
  if (!g) return;
  const glm::vec3 p = position();
  // floor picks the right column for negative positions: x = -0.5 lies in column -1, where a plain
  // cast would give 0.
  const auto h = g->lava_height(int(std::floor(p.x)), int(std::floor(p.z)));
  if (!h || p.y >= float(*h) + 1.4f) return;
  // The countdown only moves while the hero is in reach of the lava, so leaving and coming back
  // resumes it. Each burn asks for 7 % of maximum health, before take_damage applies its
  // reductions.
  hero.lava_t -= dt;
  if (hero.lava_t > 0.0) return;
  hero.lava_t = 0.5;
  take_damage(hero.max_hp * 0.07);
  events().popup("Queimando!", 2.2, {1.0f, 0.5f, 0.15f}, false);
  events().burst(6, {1.0f, 0.5f, 0.1f}, 0.3, 0.5);
}

bool HeroBody::check_in_water() const {
  if (!world || !world->ground()) return false;
  const HeroGround& g = *world->ground();
  const glm::vec3 p = position();
  // Samples the cell 0.3 above the feet, so the block the hero stands on is not the one tested.
  if (g.water(int(std::floor(p.x)), int(std::floor(p.y + 0.3f)), int(std::floor(p.z)))) return true;
  return !world->in_instance() && p.y < 0.4f && g.ocean(p.x, p.z);
}

void HeroBody::physics_step(double dt) {
  HeroState& h = hero;
  // 1. Dead: only the respawn countdown runs.
  if (!h.alive) {
    h.respawn_t -= dt;
    if (h.respawn_t <= 0.0) respawn();
    return;
  }
  // 2-3. Timers.
  count_timers(dt);
  class_timers(dt);
  // 4. Delayed actions.
  run_pending(h, dt);
  // 5. Timed buffs; fighting throws the hero out of the cart; the gathering under way goes on
  // unless the movement keys (read even under a window) or the joystick move the hero.
  tick_buffs(h, dt, events());
  leave_cart_in_combat(h, events());
  // This runs before sample_input, so it sees the movement keys and stick as they stood before
  // this step's sampling.
  tick_gathering(h, dt, glm::length(input.keys) > 0.1f || (input.touch && glm::length(input.stick) > 0.12f), rng_,
                 events());
  // 6. Lava.
  lava(dt);
  // 7. Regeneration after 5 s without damage.
  h.since_hurt += dt;
  // take_damage zeroes since_hurt only when health is lost, so a hit fully absorbed by the shield
  // does not interrupt regeneration.
  if (h.since_hurt > 5.0) h.hp = std::min(h.max_hp, h.hp + h.regen * dt);
  // 8. Input.
  sample_input();
  // The rest of the step works on this copy, so the presses can be cleared at once. A press that
  // cannot be used now is lost: a jump pressed in mid-air is not kept for the landing, nor a dodge
  // pressed while a window is open.
  StepInput in = input;
  input.jump = input.dodge = false;  // presses count once
  input.skill = {};
  const bool blocked = in.blocked;
  glm::vec2 v = blocked ? glm::vec2(0.0f) : in.keys;
  // Must be reset before the touch button and demo_input, which ask for an attack anew each step.
  h.demo_attack = false;
  if (in.touch && !blocked) {
    if (glm::length(in.stick) > 0.12f) v = in.stick;
    if (in.touch_attack) h.demo_attack = true;
  }
  // A demo vector wins over keys and stick, and applies even while input is blocked.
  if (in.demo) v = *in.demo;
  else if (world && world->demo()) v = demo_input();
  glm::vec3 dir = cam_dir(world ? world->cam_basis() : glm::mat3(1.0f), v);
  if (h.walk_target) dir = walk_to_target(dir, v, blocked, dt);
  move_dir_ = dir;
  const bool moving = glm::length(dir) > 0.1f;
  // 9. Dodge.
  if (!blocked && in.dodge && h.dodge_charges > 0 && h.dodge_t <= 0.0)
    dodge(moving ? glm::normalize(dir) : h.facing, DODGE_TIME, 14.0, 0.3);
  for (int i = 0; i < kSkillSlots; ++i)
    if (!blocked && in.skill[size_t(i)]) use_skill(i);
  // 10. Dodge recharge.
  if (h.dodge_charges < 2) {
    // Charges come back one after another, up to two. After two quick dodges the first returns
    // about 3 s after the first roll and the second 3 s later, because dodge leaves a running
    // recharge alone.
    h.dodge_recharge -= dt;
    if (h.dodge_recharge <= 0.0) {
      ++h.dodge_charges;
      h.dodge_recharge = h.dodge_charges < 2 ? 3.0 : 0.0;
    }
  }
  // 11-12. Basic attack start and progress.
  attack_step(dt, in, blocked);
  // 13. Horizontal movement: dash, then dodge, then running with the lunge.
  in_water_ = check_in_water();
  // The factors multiply: stealth in water gives 0.6 x 1.3 = 0.78 of normal speed.
  double mult = 1.0;
  if (h.class_id == "guardiao" && h.attack_t >= 0.0) mult *= 0.35;
  if (in_water_) mult *= 0.6;
  if (h.stealth_t > 0.0) mult *= 1.3;
  const glm::vec3 target = dir * float(h.speed * mult);
  // The chance scales with dt, giving about six splashes a second whatever the step length.
  if (in_water_ && moving && rng_.randf() < 6.0 * dt) events().burst(2, {0.85f, 0.95f, 1.0f}, 0.75, 0.5);
  glm::vec3 hv{velocity.x, 0.0f, velocity.z};
  // Dash comes before dodge and running, and replaces the horizontal velocity outright. While it
  // runs, dodge_t and lunge_t do not count down.
  if (h.dash_t > 0.0) {
    h.dash_t -= dt;
    hv = h.dash_dir * 20.0f;
    dash_hits();
  } else if (h.dodge_t > 0.0) {
    h.dodge_t -= dt;
    hv = h.dodge_dir * float(h.dodge_speed);
  } else {
    // Closes a share of the gap to the target speed each step: 28 % at dt = 0.02. The cap at 1
    // keeps a long step from overshooting the target.
    const float k = float(std::min(1.0, 14.0 * dt));
    hv += (target - hv) * k;
    if (h.lunge_t > 0.0) {
      h.lunge_t -= dt;
      // Added after the easing and stored in velocity, so the push carries into the next step and
      // then fades through the same easing.
      hv += h.lunge_dir * float(h.lunge_spd);
    }
  }
  velocity.x = hv.x;
  velocity.z = hv.z;
  // 14. Vertical movement.
  if (!is_on_floor()) velocity.y -= float(GRAVITY * dt);
  else if ((in.jump || h.jump_req) && !blocked) velocity.y = float(JUMP);
  // Cleared whether or not the jump happened, so a request made in the air does not fire later.
  h.jump_req = false;
  // 15. Move and slide, un-stick, the listener.
  move_and_slide(dt);
  unstuck(dt);
  if (world) world->listener(position());
  const float speed_now = flat_len(velocity);
  // 16. Footsteps.
  if (is_on_floor() && speed_now > 1.5f) {
    // The countdown scales with speed, so steps are spaced by distance: 0.36 x 5.5 is about 2
    // units each, or every 0.18 s at speed 11.
    h.step_t -= dt * speed_now / 5.5;
    if (h.step_t <= 0.0) {
      h.step_t = 0.36;
      if (world) world->play("step", -16.0f, 0.15f);
    }
  }
  // 17. Step-up: a hop of about 1.2 units carries the hero up a one-block ledge.
  if (is_on_floor() && moving && is_on_wall()) {
    bool no_step = false;
    // One touched node in the group is enough to forbid the hop.
    for (Node* n : touched_nodes()) no_step = no_step || n->is_in_group("no_step");
    if (!no_step) velocity.y = 7.6f;
  }
  // 18. Climbing out of water against a wall.
  if (in_water_ && moving && is_on_wall()) velocity.y = std::max(velocity.y, 10.5f);
  // 19. World bounds outside instances.
  if (!world || !world->in_instance()) {
    glm::vec3 p = position();
    p.x = std::clamp(p.x, -WORLD_EDGE, WORLD_EDGE);
    p.z = std::clamp(p.z, -WORLD_EDGE, WORLD_EDGE);
    set_position(p);
  }
  // 20. Walk amount and facing.
  h.move_amt = h.speed > 0.0 ? speed_now / h.speed : 0.0;
  // Facing stays fixed during an attack, dodge or dash, so a swing lands where it was aimed. The
  // moving test also keeps a zero vector away from normalize.
  if (moving && h.attack_t < 0.0 && h.dodge_t <= 0.0 && h.dash_t <= 0.0) h.facing = glm::normalize(dir);
  // 21. Fallen out of the world.
  if (position().y < FALL_OUT_Y && world) world->teleport_player(world->respawn_point());
}

// ---- attacking -----------------------------------------------------------------------------------

void HeroBody::attack_step(double dt, const StepInput& in, bool blocked) {
  // A negative attack_t means no attack is running; otherwise it is the time since the attack
  // began.
  HeroState& h = hero;
  // The held mouse or key never attacks on the touch layout; only its button (or the demo) does.
  const bool wants = (in.attack && !blocked && !in.touch) || h.demo_attack;
  if (wants && h.attack_cd <= 0.0 && h.dodge_t <= 0.0 && h.dash_t <= 0.0) basic_attack();
  if (h.attack_t < 0.0) return;
  h.attack_t += dt;
  // hit_done limits the swing to one hit, however many steps pass after hit_at.
  if (is_melee(h.class_id) && !h.hit_done && h.attack_t >= h.hit_at) {
    h.hit_done = true;
    melee_hit();
  }
  // Leaves at least 0.12 s after the hit: with hit_at at 0.34 the attack cannot end before 0.46.
  if (h.attack_t >= std::max(ATTACK_TIME, h.hit_at + 0.12)) h.attack_t = -1.0;
}

void HeroBody::basic_attack(std::optional<glm::vec3> along) {
  HeroState& h = hero;
  const glm::vec3 aim = along ? *along : aim_dir();
  if (glm::length(aim) > 0.1f) h.facing = glm::normalize(aim);
  h.attack_t = 0.0;
  h.hit_done = false;
  std::span<const ComboStep> chain = combo_chain(h.class_id);
  if (chain.empty()) {
    ranged_attack();
    return;
  }
  next_combo(h, int(chain.size()));
  // combo counts from 1, hence the - 1.
  const ComboStep& s = chain[size_t(h.combo - 1)];
  start_melee_step(h, s);
  const glm::vec3 facing = h.facing;
  const glm::vec3 col = slash_color(h.class_id);
  // The step data, facing and colour are copied at the press, but position() is read when the
  // slash appears, 0.05 s before the hit, so the arc follows a moving hero.
  later(h, std::max(0.0, h.hit_at - 0.05), [this, s, facing, col] {
    if (s.tilt) fx().slash(position(), facing, col, s.r, 0.2, s.arc, *s.tilt);
    if (s.tilt2) fx().slash(position(), facing, col, s.r, 0.2, 2.2, *s.tilt2);
    if (world) world->play("slash", s.final.empty() ? -6.0f : -4.0f, 0.15f);
  });
}

void HeroBody::ranged_attack() {
  HeroState& h = hero;
  h.hit_at = 0.1;
  // Direction and damage are fixed at the press; turning or a buff change before the queued shot
  // leaves does not alter it. The shot's origin is taken when it fires.
  const glm::vec3 d = h.facing;
  const double dmg = h.damage;
  if (h.class_id == "arcanista") {
    next_combo(h, 3);
    h.combo_timer = 1.0;
    if (h.combo < 3) {
      h.attack_cd = h.attack_max = 0.45;
      play_anim(h, "staff", 0.42);
      if (world) world->play("dodge", -6.0f, 0.15f);
      later(h, 0.13, [this, d, dmg] { shoot(d, 18.0, 14.0, dmg, {0.55f, 0.7f, 1.0f}, glm::vec3(0.22f)); });
    } else {
      // The third shot trades time for power: it leaves after 0.34 s instead of 0.13, deals 1.9
      // times the damage and explodes with radius 2.2.
      h.attack_cd = h.attack_max = 0.7;
      h.hit_at = 0.34;
      play_anim(h, "cast2", 0.62);
      if (world) world->play("cast", -6.0f, 0.1f);
      later(h, 0.34, [this, d, dmg] {
        if (world) world->play("fireball", -6.0f, 0.1f);
        ShotOptions o;
        o.explode_r = 2.2;
        shoot(d, 15.0, 15.0, dmg * 1.9, {0.65f, 0.5f, 1.0f}, glm::vec3(0.42f), o);
      });
    }
    return;
  }
  // The hunter (and any class without a chain).
  next_combo(h, 3);
  h.combo_timer = 1.0;
  const bool third = h.combo == 3;
  h.attack_cd = h.attack_max = third ? 0.55 : 0.38;
  play_anim(h, "bow", third ? 0.5 : 0.36);
  if (world) world->play("bow", -5.0f, 0.0f);
  ShotOptions o;
  o.pierce = h.spec == "atirador";
  const glm::vec3 box{0.06f, 0.06f, 0.55f};
  later(h, 0.14, [this, d, dmg, o, box] { shoot(d, 28.0, 18.0, dmg * 0.95, {0.95f, 0.9f, 0.7f}, box, o); });
  if (third)
    later(h, 0.3, [this, d, dmg, o, box] {
      if (world) world->play("bow", -5.0f, 0.0f);
      // Turns the second arrow by 0.06 rad (about 3.4 degrees) around y, keeping its length: (0,
      // 0, -1) becomes about (-0.06, 0, -0.998).
      const float c = std::cos(0.06f), sn = std::sin(0.06f);
      const glm::vec3 d2{d.x * c + d.z * sn, d.y, -d.x * sn + d.z * c};
      shoot(d2, 30.0, 18.0, dmg * 0.8, {1.0f, 0.85f, 0.5f}, box, o);
    });
}

Projectile* HeroBody::shoot(glm::vec3 d, double spd, double range, double dmg, glm::vec3 color, glm::vec3 size,
                            const ShotOptions& opt) {
  auto p = std::make_unique<Projectile>();
  // A zero direction cannot be normalized, so such a shot goes toward -z.
  p->dir = glm::length(d) > 0.0f ? glm::normalize(d) : glm::vec3(0.0f, 0.0f, -1.0f);
  p->speed = spd;
  p->max_range = range;
  p->dmg = dmg;
  p->color = color;
  p->size = size;
  p->explode_r = opt.explode_r;
  p->status = opt.status;
  p->status_t = opt.status_t;
  p->pierce = opt.pierce;
  if (opt.force) p->force = *opt.force;
  p->set_shooter(this, weak());
  // The hook runs while the shot is filled in but not yet in the tree, so looks can be attached
  // first.
  on_shot(*p);
  // Hosting the shot beside the hero keeps it from moving along with him. The host owns it, and
  // the returned pointer is only borrowed.
  Node* host = parent() ? parent() : static_cast<Node*>(this);
  Projectile* shot = host->add_child(std::move(p));
  shot->set_global_position(position() + glm::vec3(0.0f, 1.0f, 0.0f) + shot->dir * 0.6f);
  return shot;
}

void HeroBody::melee_hit() {
  HeroState& h = hero;
  const ComboStep& s = current_step(h);
  const bool fin = !s.final.empty();
  const double dmg = h.damage * s.dmg;
  // Heals on every swing, hit or miss.
  if (h.class_id == "clerigo") heal(h, h.max_hp * 0.025 * h.heal_mult);
  if (h.class_id == "guardiao" && h.spec == "paladino") heal(h, h.max_hp * 0.02);
  const glm::vec3 me = position();
  bool any = false;
  for (Combatant* e : enemies_in(me, s.reach)) {
    glm::vec3 off = e->world_position() - me;
    off.y = 0.0f;
    const float l = glm::length(off);
    // cone is the cosine of the half angle: 0.5 accepts foes up to 60 degrees to either side. A
    // value of -0.99 or less means all around, and foes within 0.5 skip the test, since their
    // direction says little at that range.
    if (s.cone > -0.99 && l > 0.5f && glm::dot(h.facing, off / l) < float(s.cone)) continue;
    // All-round swings push foes outward from the hero; cone swings push them along facing.
    const glm::vec3 d = s.cone <= -0.99 && l > 0.1f ? off / l : h.facing;
    hit_enemy(*e, dmg, d, s.force, hit_kind::melee);
    if (s.stun > 0.0) e->apply_status("stun", s.stun);
    any = true;
  }
  // Hitstop and shake need a struck foe, while the burst and the finisher below also happen on a
  // miss.
  if (any) {
    fx().hitstop(fin ? 0.09 : 0.045);
    fx().shake(fin ? 0.4 : 0.16);
  }
  fx().burst(me + h.facing * 1.3f + glm::vec3(0.0f, 0.4f, 0.0f), {1.0f, 0.95f, 0.75f}, fin ? 10 : 4, 0.8);
  if (fin) finisher(s.final);
}

void HeroBody::finisher(std::string_view name) {
  HeroState& h = hero;
  const glm::vec3 me = position();
  const glm::vec3 ahead = me + h.facing * 1.4f;
  if (name == "terra") {
    fx().cracks(ahead, 2.6, {1.0f, 0.75f, 0.35f});
    fx().shockwave(ahead, 3.0, {1.0f, 0.8f, 0.45f}, 0.35);
    if (world) world->play("golem", -10.0f, 0.1f);
  } else if (name == "giro") {
    fx().shockwave(me, 2.8, {1.0f, 0.45f, 0.3f}, 0.3);
  } else if (name == "luz") {
    fx().pillar(ahead, 4.0, 0.6, {1.0f, 0.95f, 0.6f}, 0.5);
    heal(h, h.max_hp * 0.05 * h.heal_mult);
    if (world) world->play("heal", -8.0f, 0.0f);
  } else if (name == "sombra") {
    fx().shockwave(me, 2.2, {0.75f, 0.5f, 1.0f}, 0.25);
  }
}

// ---- dealing damage ------------------------------------------------------------------------------

void HeroBody::hit_enemy(Combatant& e, double base, glm::vec3 d, double force, std::string_view kind) {
  HeroState& h = hero;
  const glm::vec3 at = e.world_position();
  if (world) world->play_at("hit", at, -5.0f, 0.15f);
  // A hit has a 22 % chance of a voice. For a kind with its own cry, 40 % of those use it, so
  // about 9 % of hits cry and 13 % play the common hurt sound.
  if (rng_.chance(0.22) && world) {
    const std::string_view cry = data::monster_cry(e.kind());
    if (!cry.empty() && rng_.chance(0.4)) world->play_at(cry, at, -7.0f, 0.12f);
    else world->play_at("enemy_hurt", at, -7.0f, 0.12f);
  }
  const HitTarget t{e.freeze_t() > 0.0, e.node().is_in_group("boss"), e.facing()};
  const HitRoll roll = roll_hit(h, t, base, d, kind, rng_);
  if (roll.stun) e.apply_status("stun", 0.6);
  if (roll.ambush) fx().popup("Emboscada!", at + glm::vec3(0.0f, 2.3f, 0.0f), {0.75f, 0.5f, 1.0f});
  e.take_hit(roll.dmg, d, force, roll.crit, kind);
  after_hit(h, roll.dmg);
}

void HeroBody::area_hit(glm::vec3 center, double r, double dmg, double force, std::string_view status,
                        double status_t, glm::vec3 col) {
  for (Combatant* e : enemies_in(center, r)) {
    // A foe gathered in the list may have died from an earlier hit in this same loop.
    if (!e->alive()) continue;
    glm::vec3 off = e->world_position() - center;
    off.y = 0.0f;
    const float l = glm::length(off);
    // A foe within 0.1 of the centre has no usable outward direction, so facing stands in.
    const glm::vec3 d = l > 0.1f ? off / l : hero.facing;
    hit_enemy(*e, dmg, d, force, hit_kind::area);
    if (!status.empty()) e->apply_status(status, status_t);
  }
  fx().impact(center, r, col, r >= 3.0);
  fx().shake(r < 3.0 ? 0.25 : 0.4);
}

std::vector<Combatant*> HeroBody::enemies_in(glm::vec3 center, double r) {
  return tree() ? actors::enemies_in(*tree(), center, r) : std::vector<Combatant*>{};
}

Combatant* HeroBody::nearest_enemy(glm::vec3 from, double max_d, const std::vector<const Combatant*>& skip) const {
  return tree() ? actors::nearest_enemy(*tree(), from, max_d, skip) : nullptr;
}

// ---- dodge and tap-to-walk -------------------------------------------------------------------

void HeroBody::dodge(glm::vec3 d, double t, double spd, double inv) {
  HeroState& h = hero;
  if (world) world->play("dodge", -3.0f, 0.0f);
  h.dodge_dir = d;
  h.dodge_t = t;
  h.dodge_speed = spd;
  // max keeps a longer invulnerability, such as the 1.5 s after respawning, from being cut short
  // by a roll.
  h.invuln = std::max(h.invuln, inv);
  // Cancels the swing, so a melee hit not yet resolved never lands. Shots already queued with
  // later still leave.
  h.attack_t = -1.0;
  // Not checked here: callers must make sure that a charge is left and that no dodge is running.
  --h.dodge_charges;
  if (h.dodge_recharge <= 0.0) h.dodge_recharge = 3.0;
  on_dodge_started();
}

bool HeroBody::dodge_now() {
  if (!hero.alive || hero.dodge_charges <= 0 || hero.dodge_t > 0.0) return false;
  dodge(hero.facing, DODGE_TIME, 14.0, 0.3);
  return true;
}

bool HeroBody::dodge_swipe(glm::vec2 screen_dir) {
  if (!hero.alive || hero.dodge_charges <= 0 || hero.dodge_t > 0.0) return false;
  const float l = glm::length(screen_dir);
  // Refuses an empty swipe before the division by its length.
  if (l <= 0.0f) return false;
  const glm::vec3 d = cam_dir(world ? world->cam_basis() : glm::mat3(1.0f), screen_dir / l);
  if (glm::length(d) <= 0.1f) return false;
  dodge(glm::normalize(d), DODGE_TIME, 14.0, 0.3);
  return true;
}

bool HeroBody::drink_potion() {
  HeroState& h = hero;
  if (!h.alive || h.potion_cd > 0.0 || h.hp >= h.max_hp) return false;
  HeroEvents& ev = events();
  if (h.potions <= 0) {
    if (ev.has_hud()) ev.log("Sem poções. Compre com o mercador na praça.", {1.0f, 0.6f, 0.5f});
    return false;
  }
  --h.potions;
  if (ev.online()) ev.econ("use_potion", {});
  h.potion_cd = 10.0;
  if (world) world->play("potion", 0.0f, 0.0f);
  // With 300 maximum health this is 40 + 45 = 85.
  const double amount = 40.0 + 0.15 * h.max_hp;
  heal(h, amount);
  const glm::vec3 green{0.4f, 1.0f, 0.45f};
  ev.popup("+" + std::to_string(int64_t(amount)), 2.0, green, false);
  ev.burst(10, green, 1.0, 1.0);
  return true;
}

void HeroBody::walk_to(Node* target) {
  hero.walk_target = WeakRef(target);
  hero.tap_walk_t = 0.0;
}

glm::vec3 HeroBody::walk_to_target(glm::vec3 move, glm::vec2 in, bool blocked, double dt) {
  hero.tap_walk_t += dt;
  auto* node = dynamic_cast<Node3D*>(hero.walk_target.get());
  auto* use = dynamic_cast<Interactable*>(hero.walk_target.get());
  // Any of these ends the walk: the target is gone or not usable, the player steers, the hero was
  // just hurt, or 15 s have passed. The returned direction is then the player's own.
  if (!node || !use || glm::length(in) > 0.1f || hero.since_hurt < 0.05 || hero.tap_walk_t > 15.0 ||
      !hero.alive) {
    hero.walk_target = WeakRef();
    return move;
  }
  // An open window pauses the walk without dropping the target, though the 15 s limit keeps
  // running.
  if (blocked) return glm::vec3(0.0f);
  if (use->near_player()) {
    // Cleared before the call, so a new walk started by the interaction is not wiped out.
    hero.walk_target = WeakRef();
    if (world) world->interact_with(node);
    return glm::vec3(0.0f);
  }
  glm::vec3 off = node->global_position() - global_position();
  off.y = 0.0f;
  const float l = glm::length(off);
  return l > 0.05f ? off / l : glm::vec3(0.0f);
}

// ---- aim -----------------------------------------------------------------------------------------

AimMode HeroBody::aim_mode() const {
  if (hook_aim_ || (world && world->demo())) return AimMode::Demo;
  return input.touch ? AimMode::Touch : AimMode::Desktop;
}

std::vector<Foe> HeroBody::foes() const {
  std::vector<Foe> out;
  if (!tree()) return out;
  for (Node* n : tree()->group(kEnemyGroup))
    if (Combatant* c = as_combatant(n); c && c->alive()) out.push_back({c->world_position(), c->hit_radius(), true});
  return out;
}

glm::vec3 HeroBody::aim_dir() const {
  const std::vector<Foe> f = foes();
  // Without a world the hero's own position stands in for the mouse point.
  AimView v{aim_mode(), global_position(), hero.facing, f, world ? world->mouse_point() : global_position()};
  return actors::aim_dir(v);
}

glm::vec3 HeroBody::aim_target(float max_d) const {
  const std::vector<Foe> f = foes();
  AimView v{aim_mode(), global_position(), hero.facing, f, world ? world->mouse_point() : global_position()};
  return actors::aim_target(v, max_d);
}

// ---- being hit, dying, coming back -------------------------------------------------------------

void HeroBody::take_damage(double amount) {
  HeroState& h = hero;
  if (h.invuln > 0.0 || !h.alive || h.dash_t > 0.0) return;
  double reduced = reduce_damage(h, amount);
  // The hurt sound at most once per 400 ms of clock time.
  const int64_t now_ms = tree() ? int64_t(tree()->real_time() * 1000.0) : 0;
  // The second test covers a clock that reads less than the stored time, which would otherwise
  // mute the sound until it caught up.
  if (now_ms - h.hurt_snd_ms >= 400 || now_ms < h.hurt_snd_ms) {
    h.hurt_snd_ms = now_ms;
    if (world) world->play("player_hurt", -4.0f, 0.08f);
  }
  // The shield takes what remains after reduce_damage. With 30 shield and 50 reduced damage, the
  // shield falls to 0 and 20 reaches health. A hit absorbed in full returns before the flash, the
  // shake and the regeneration reset.
  if (h.shield > 0.0) {
    const double absorbed = std::min(h.shield, reduced);
    h.shield -= absorbed;
    reduced -= absorbed;
    if (reduced <= 0.0) {
      events().popup("Absorvido", 2.0, {1.0f, 0.9f, 0.5f}, false);
      return;
    }
  }
  h.hp -= reduced;
  h.since_hurt = 0.0;
  h.flash = 1.0;
  // Rounded up, so a loss of 0.3 shows as 1 and not 0.
  events().popup(std::to_string(int64_t(std::ceil(reduced))), 2.0, {1.0f, 0.35f, 0.3f}, false);
  fx().shake(0.3);
  if (h.hp <= 0.0) die();
}

void HeroBody::die() {
  hero.alive = false;
  hero.respawn_t = 3.0;
  velocity = glm::vec3(0.0f);
  on_died();
  if (events().has_hud()) events().banner("Você foi derrotado... renascendo", 2.5);
}

void HeroBody::respawn() {
  hero.alive = true;
  hero.hp = hero.max_hp;
  if (world) world->teleport_player(world->respawn_point());
  hero.invuln = 1.5;
  on_respawned();
}

// ---- placement ---------------------------------------------------------------------------------

bool HeroBody::overlaps_at(glm::vec3 pos) const {
  if (!tree()) return false;
  const glm::vec3 feet = pos + glm::vec3(0.0f, kProbeCentre - kProbeHeight * 0.5f, 0.0f);
  return !tree()->collision().overlap_capsule(feet, kProbeRadius, kProbeHeight, kLayerStatic, body()).empty();
}

glm::vec3 HeroBody::free_spot(glm::vec3 pos) const {
  if (!tree() || !overlaps_at(pos)) return pos;
  // Tries the nearest ring first, then lifts of 0 to 2 and eight directions 45 degrees apart on
  // each, up to 120 probes. If none is free, it settles for the current position, and last for a
  // point 2.5 above pos that is not probed.
  static constexpr float kRings[] = {0.6f, 1.0f, 1.5f, 2.2f, 3.0f};
  for (float r : kRings)
    for (int lift = 0; lift <= 2; ++lift)
      for (int k = 0; k < 8; ++k) {
        const float a = float(k) * 0.7853982f;
        const glm::vec3 c = pos + glm::vec3(std::cos(a) * r, float(lift), std::sin(a) * r);
        if (!overlaps_at(c)) return c;
      }
  if (!overlaps_at(global_position())) return global_position();
  return pos + glm::vec3(0.0f, 2.5f, 0.0f);
}

void HeroBody::place_at(glm::vec3 pos) {
  set_global_position(free_spot(pos));
  velocity = glm::vec3(0.0f);
}

glm::vec3 HeroBody::move_swept(glm::vec3 to) {
  if (!tree()) {
    set_global_position(to);
    return to;
  }
  // One slide over the whole way (split into short sub-steps by the collision world); no floor
  // snap, so a leap off a ledge leaves it.
  const glm::vec3 keep = velocity;
  const float snap = slide.floor_snap;
  slide.floor_snap = 0.0f;
  // Using the whole offset as velocity over a step of 1 s covers the way in a single call: a
  // target 4 units off means speed 4 for 1 s. Snap and velocity are restored afterwards.
  velocity = to - global_position();
  move_and_slide(1.0);
  slide.floor_snap = snap;
  velocity = keep;
  return global_position();
}

void HeroBody::unstuck(double dt) {
  ++stuck_check_;
  // While the hero is free, only every fourth step pays for the overlap probe; once an overlap is
  // found, every step checks.
  if (stuck_t_ <= 0.0 && stuck_check_ % 4 != 0) return;
  const glm::vec3 p = global_position();
  if (!overlaps_at(p)) {
    stuck_t_ = 0.0;
    return;
  }
  // The first finding counts four steps' time to match the probe interval. At dt = 0.02 it starts
  // at 0.08, and 14 more overlapping steps bring it to 0.36, past the limit. One free probe resets
  // it.
  stuck_t_ += stuck_t_ <= 0.0 ? dt * 4.0 : dt;
  if (stuck_t_ <= 0.35) return;
  stuck_t_ = 0.0;
  const glm::vec3 to = free_spot(p);
  if (to == p) return;
  // Announced before the position changes, since this jump is not walked.
  if (world) world->note_teleport();
  set_global_position(to);
  velocity = glm::vec3(0.0f);
}

}  // namespace vo::actors
