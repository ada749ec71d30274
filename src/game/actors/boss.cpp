/*
 * Runs a boss from spawn to death: free functions give stats, attack lists and damage by kind, and
 * Boss steps a small state machine over them. In idle, fight_step picks an attack; begin lays out
 * its warning shapes and timer, and resolve lands it when the windup ends. Charge and shockwave
 * carry on as states of their own, and recover leads back to idle. The timer t is shared by
 * windup, charge and recover, so each state sets it on entry. teles holds the shapes shown,
 * targets the spots that get struck. die and vanish are the two ways out.
 */
#include "game/actors/boss.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace vo::actors {

namespace {

constexpr double kTau = 6.283185307179586;
constexpr glm::vec3 kDust{0.6f, 0.55f, 0.45f};
constexpr glm::vec3 kHitCubes{0.9f, 0.9f, 0.85f};
constexpr glm::vec3 kViolet{0.6f, 0.3f, 1.0f};
constexpr glm::vec3 kWarn{1.0f, 0.6f, 0.4f};

glm::vec3 flat(glm::vec3 v) { return {v.x, 0.0f, v.z}; }

// Kinds that are neither titan, golem nor herald count as king, which matches the fallback in
// boss_setup and boss_repertoire.
bool is_king(std::string_view kind) { return !titan_def(kind) && kind != "golem" && kind != "arauto"; }

}  // namespace

const std::vector<TitanDef>& titans() {
  // Built on the first call and kept for the whole run, so the pointers titan_def returns stay
  // valid.
  static const std::vector<TitanDef> t = {
      {"titan_lich", "Malachar, o Rei Lich", "lich", 3.4f, {0.35f, 0.45f, 0.9f}, {0.4f, 0.6f, 1.0f}},
      {"titan_gelo", "Ymir, o Colosso Gélido", "gigante_gelo", 3.3f, {0.7f, 0.9f, 1.0f}, {0.5f, 0.9f, 1.0f}},
      {"titan_brasa", "Ignar, Coração da Forja", "golem_brasa", 3.6f, {1.0f, 0.5f, 0.25f}, {1.0f, 0.45f, 0.1f}},
      {"titan_vazio", "O Olho Primordial", "devorador", 3.6f, {0.55f, 0.3f, 0.9f}, {0.7f, 0.3f, 1.0f}},
  };
  return t;
}

const TitanDef* titan_def(std::string_view kind) {
  for (const TitanDef& d : titans())
    if (d.kind == kind) return &d;
  return nullptr;
}

// Titans scale with their own level, the other kinds with the hero's. A level 5 titan has 1800 *
// (1 + 4 * 0.25) = 3600 hit points; a golem met by a level 11 hero has 1800 * (1 + 10 * 0.15) =
// 4500.
BossSetup boss_setup(std::string_view kind, int titan_level, int hero_level) {
  BossSetup s;
  // The floor of 1 keeps a titan whose level is still 0 at the base figures.
  const double L = std::max(1, titan_level), P = hero_level;
  if (const TitanDef* t = titan_def(kind)) {
    s.boss_name = std::string(t->name);
    s.max_hp = 1800.0 * (1.0 + (L - 1.0) * 0.25);
    s.xp = int64_t(std::floor(90.0 * (1.0 + (L - 1.0) * 0.3) * 20.0));
    s.speed = 2.6;
    s.hit_radius = 2.2f;
    s.capsule_radius = 1.8f;
    s.capsule_height = 5.5f;
    s.dmg_scale = (1.0 + (L - 1.0) * 0.12) * 1.4;
    return s;
  }
  if (kind == "arauto") {
    s = {"Arauto do Vazio", 9000, 4000, 2.4, 1.6f, 1.3f, 4.0f, 1.0 + P * 0.06};
  } else if (kind == "golem") {
    s = {"Golem de Musgo", 1800, 500, 2.2, 1.4f, 1.1f, 3.4f, 1.0};
  } else {
    s = {"Rei Goblin Musgoso", 650, 300, 2.9, 0.9f, 0.8f, 2.6f, 1.0};
  }
  s.max_hp *= 1.0 + (P - 1.0) * 0.15;
  return s;
}

// fight_step draws evenly from these lists, so a repeated entry is a weight: a titan rolls rain 2
// times in 6. The swing is absent because it is chosen by distance, not by the draw.
const std::vector<BossAttack>& boss_repertoire(std::string_view kind) {
  using A = BossAttack;
  static const std::vector<A> king = {A::slam, A::throw_, A::charge};
  static const std::vector<A> golem = {A::slam, A::throw_, A::shockwave};
  static const std::vector<A> herald = {A::slam, A::throw_, A::shockwave, A::charge, A::throw_};
  static const std::vector<A> titan = {A::slam, A::throw_, A::shockwave, A::charge, A::rain, A::rain};
  if (titan_def(kind)) return titan;
  if (kind == "golem") return golem;
  if (kind == "arauto") return herald;
  return king;
}

std::string_view attack_name(BossAttack a) {
  switch (a) {
    case BossAttack::swing: return "swing";
    case BossAttack::slam: return "slam";
    case BossAttack::throw_: return "throw";
    case BossAttack::rain: return "rain";
    case BossAttack::charge: return "charge_wind";
    case BossAttack::shockwave: return "shockwave";
  }
  return "swing";
}

// Rain shares the throw's figures, since begin stores it as a throw. A level 1 titan has a scale
// of 1.4, so its slam deals 1.4 * 38 = 53.2.
double boss_attack_damage(std::string_view kind, BossAttack a, double dmg_scale) {
  if (a == BossAttack::charge) return dmg_scale * 24.0;
  if (a == BossAttack::shockwave) return dmg_scale * 20.0;
  double king = 15, other = 22;
  if (a == BossAttack::slam) king = 28, other = 38;
  if (a == BossAttack::throw_ || a == BossAttack::rain) king = 18, other = 24;
  if (titan_def(kind)) return dmg_scale * other;
  if (is_king(kind)) return dmg_scale * king;
  return other;
}

std::string_view state_name(BossState s) {
  switch (s) {
    case BossState::idle: return "idle";
    case BossState::windup: return "windup";
    case BossState::charge: return "charge";
    case BossState::wave: return "wave";
    case BossState::recover: return "recover";
  }
  return "idle";
}

Boss::Boss(std::string kind) : CharacterBody3D("Boss"), kind_(std::move(kind)) {
  // Provisional stats, so that the body has its capsule before ready runs. The capsule sizes
  // depend on the kind alone, so ready need not set the shape again.
  setup = boss_setup(kind_, 0, 1);
  set_shape(setup.capsule_radius, setup.capsule_height);
  // The boss collides with the terrain and the monsters, not with the hero: the hero never
  // blocks it, while it blocks the hero.
  set_collision(kLayerMonster, kLayerStatic | kLayerMonster);
  slide.floor_snap = 0.3f;
}

// Takes the stats once, from titan_level and the hero's level at this moment. Both world and
// titan_level must be set before; later changes do not reach the hit points or the damage scale.
void Boss::ready() {
  add_to_group(kEnemyGroup);
  add_to_group(kBossGroup);
  setup = boss_setup(kind_, titan_level, world ? world->hero_level() : 1);
  boss_name = setup.boss_name;
  max_hp_ = hp_ = setup.max_hp;
  xp = setup.xp;
  speed = setup.speed;
  dmg_scale = setup.dmg_scale;
  if (const TitanDef* t = titan_def(kind_)) colors = {t->tint, t->glow, t->tint * 0.6f};
  else if (kind_ == "golem" || kind_ == "arauto") colors = {{0.47f, 0.49f, 0.52f}, {0.3f, 0.52f, 0.22f}};
  else colors = {{0.38f, 0.58f, 0.26f}, {0.52f, 0.15f, 0.15f}, {0.92f, 0.72f, 0.25f}};
  if (world) wander_t = world->rng().randf_range(3.0, 6.0);
}

double Boss::popup_height() const {
  if (is_titan()) return 6.5;
  return kind_ == "golem" ? 3.2 : 2.6;
}

void Boss::physics(double dt) {
  if (!alive_ || !world) return;
  if (!world->ground_loaded(feet())) return;  // frozen until the ground under it loads
  if (!is_on_floor()) velocity.y -= float(kGravity * dt);
  // Enraged, a cooldown of 3.5 seconds runs out in 2.5.
  ability_cd -= dt * (enraged ? 1.4 : 1.0);
  swing_cd -= dt;
  // Burning can kill. The step must then stop, or a dead boss would go on to move and attack.
  if (double loss = status.step(dt); loss > 0) {
    fx().popup(burn_popup_text(loss), above(3.0), kPopupBurn);
    hp_ -= loss;
    if (hp_ <= 0) {
      die();
      return;
    }
  }

  // Rebuilt from zero each step, so a state that sets no movement, such as windup or recover,
  // leaves the boss standing.
  move_ = glm::vec3(0.0f);
  if (HeroTarget* hero = world->hero()) {
    glm::vec3 to = flat(hero->position() - feet());
    double d = glm::length(to);
    if (!aggro) {
      if (active && d < kWakeRange && hero->alive()) {
        aggro = true;
        world->banner(boss_name + " desperta!");
      } else {
        calm_step(dt, d);
      }
    } else if (!hero->alive()) {
      // The hero fell: every running attack ends, the boss calms down and heals a quarter.
      aggro = false;
      teles.clear();
      targets.clear();
      state = BossState::idle;
      t = 0;
      hp_ = std::min(max_hp_, hp_ + 0.25 * max_hp_);
    } else {
      fight_step(dt, to, d, *hero);
      // fight_step calls out to the hero and the world, so the boss is checked again before phases
      // may summon anything.
      if (!alive_) return;
      phases(*hero);
    }
  }

  // The slow applies to whatever the state chose, a charge included: 16 units a second become 9.6.
  if (status.slowed()) move_ *= 0.6f;
  velocity.x = move_.x;
  velocity.z = move_.z;
  move_and_slide(dt);
  move_len = glm::length(move_);
  // The walk cycle follows the intended speed. The lower bound avoids a division by zero, and the
  // cap of 1.5 keeps a charge, far faster than a walk, from spinning the legs.
  walk_t += dt * 6.0 * std::clamp(move_len / std::max(speed, 1e-6), 0.0, 1.5);
  // A charge ends early against a wall.
  if (state == BossState::charge && is_on_wall()) recover(0.9);

  if (global_position().y < kFallOutY) vanish();  // out of the world: gone, its slot cleared
}

// Of the sleeping bosses only the golem strolls. It keeps a direction for 3 to 6 seconds; more
// than 10 units from home the next pick points back there, otherwise it is random.
void Boss::calm_step(double dt, double d) {
  if (kind_ != "golem") return;
  wander_t -= dt;
  if (wander_t <= 0) {
    wander_t = world->rng().randf_range(3.0, 6.0);
    glm::vec3 back = flat(home - feet());
    float away = glm::length(back);
    if (away > 10.0f) {
      wander_dir = back / away;
    } else {
      double a = world->rng().randf_range(0.0, kTau);
      wander_dir = {float(std::cos(a)), 0.0f, float(std::sin(a))};
    }
  }
  move_ = wander_dir * float(0.4 * speed);
  if (glm::length(move_) > 0.01f) facing_ = glm::normalize(move_);
}

void Boss::fight_step(double dt, glm::vec3 to, double d, HeroTarget& hero) {
  const double hr = setup.hit_radius;
  switch (state) {
    case BossState::idle:
      // Practically on top of the hero there is no usable direction, so the old facing stays.
      if (d > 0.1) facing_ = to / float(d);
      // A ready ability goes before a swing, and a swing before walking. For a titan, with a hit
      // radius of 2.2, swings start within 4.8 units and the approach stops at 4.2, so it ends up
      // inside its own reach.
      if (ability_cd <= 0) {
        const auto& list = boss_repertoire(kind_);
        begin(list[size_t(world->rng().randi_range(0, int64_t(list.size()) - 1))], hero);
        ability_cd = world->rng().randf_range(3.5, 5.0);
      } else if (d < 2.6 + hr && swing_cd <= 0) {
        begin(BossAttack::swing, hero);
      } else if (d > 2.0 + hr) {
        move_ = facing_ * float(speed * (enraged ? 1.3 : 1.0));
      }
      break;
    case BossState::windup:
      t -= dt;
      if (t <= 0) resolve(hero);
      break;
    case BossState::charge: {
      t -= dt;
      // Without a slow or a wall, 0.65 seconds at 16 units a second cover about 10.4 units, close
      // to the 10 units of the warning strip.
      move_ = charge_dir * 16.0f;
      facing_ = charge_dir;
      glm::vec3 off = flat(hero.position() - feet());
      // wave_hit limits both the charge and the shockwave to one hit per attack.
      if (!wave_hit && glm::length(off) <= 1.6 + hr) {
        wave_hit = true;
        hero.take_damage(boss_attack_damage(kind_, BossAttack::charge, dmg_scale));
        world->push_hero(charge_dir * 8.0f);
      }
      if (t <= 0) recover(0.9);
      break;
    }
    case BossState::wave: {
      // The front grows from 1 to 11 units at 9 units a second, so the wave lasts about 1.1
      // seconds. It hurts only within 0.7 of the front and only a hero on the floor, which is why
      // a well-timed jump avoids it.
      wave_r += 9.0 * dt;
      if (!teles.empty()) teles.back().radius = float(wave_r);
      double hd = glm::length(flat(hero.position() - feet()));
      if (!wave_hit && std::abs(hd - wave_r) <= 0.7 && world->hero_on_floor()) {
        wave_hit = true;
        hero.take_damage(boss_attack_damage(kind_, BossAttack::shockwave, dmg_scale));
      }
      if (wave_r > 11.0) recover(0.6);
      break;
    }
    case BossState::recover:
      t -= dt;
      if (t <= 0) {
        state = BossState::idle;
        t = 0;
      }
      break;
  }
}

// Fires the one-time events tied to falling hit points. Their flags are not cleared when the hero
// falls and the boss heals, so a second attempt does not repeat them.
void Boss::phases(HeroTarget& hero) {
  if (kind_ == "rei_goblin" && !summoned && hp_ < 0.5 * max_hp_) {
    summoned = true;
    world->banner("O Rei chama reforços!");
    for (int i = 0; i < 3; ++i) {
      double a = kTau * i / 3.0;
      world->spawn_add("goblin", feet() + glm::vec3(float(3.0 * std::cos(a)), 0.5f, float(3.0 * std::sin(a))),
                       world->hero_level(), false);
    }
  }
  if ((kind_ == "arauto" || is_titan()) &&
      ((phase == 0 && hp_ < 0.66 * max_hp_) || (phase == 1 && hp_ < 0.33 * max_hp_))) {
    // Raised before the call because call_adds sizes the group by it: 4 then 5 for the herald, 3
    // then 4 for a titan. Only one phase passes per step, so a blow from full to 20% brings the
    // second group a step later.
    ++phase;
    call_adds();
  }
  if (!enraged && hp_ < (kind_ == "rei_goblin" ? 0.25 : 0.30) * max_hp_) {
    enraged = true;
    world->banner(boss_name + " está enfurecido!");
  }
}

void Boss::call_adds() {
  if (kind_ == "arauto") {
    world->banner("O Arauto rasga a Fenda: espectros surgem!", 3.5);
    fx().burst(above(1.5), kViolet, 30);
    world->play("rift", feet());
    const int n = 3 + phase;
    for (int i = 0; i < n; ++i) {
      double a = kTau * i / n;
      world->spawn_add("espectro", feet() + glm::vec3(float(6.0 * std::cos(a)), 0.5f, float(6.0 * std::sin(a))),
                       world->hero_level(), false);
    }
    return;
  }
  const TitanDef* td = titan_def(kind_);
  world->banner(boss_name + " chama seus servos!", 3.5);
  fx().burst(above(2.5), td ? td->glow : kViolet, 30);
  fx().shake(0.7);
  const int n = 2 + phase;
  for (int i = 0; i < n; ++i) {
    // The even spacing is shaken by up to one radian per add, so the ring looks irregular.
    double a = kTau * i / n + world->rng().randf_range(0.0, 1.0);
    // The kinds are used in turn: with two kinds and three adds, the first one comes twice. An
    // empty list falls back to skeletons.
    std::string_view kind = adds.empty() ? std::string_view("esqueleto") : std::string_view(adds[size_t(i) % adds.size()]);
    world->spawn_add(kind, home + glm::vec3(float(9.0 * std::cos(a)), 0.6f, float(9.0 * std::sin(a))),
                     std::max(1, titan_level - 2), true);
  }
}

void Boss::begin(BossAttack a, HeroTarget& hero) {
  // Rain differs from a throw only in how it is laid out, so it is stored as a throw and resolve
  // treats them alike. The switch below must still use the original a.
  ability = a == BossAttack::rain ? BossAttack::throw_ : a;
  state = BossState::windup;
  wave_hit = false;
  teles.clear();
  targets.clear();
  const bool king = is_king(kind_), titan = is_titan();
  const glm::vec3 f = feet(), h = hero.position();
  Pcg32& rng = world->rng();
  // Adds a warning and its strike point together. Both sit at the boss's foot height, whatever the
  // hero's, and the warning is lifted by 0.05 above that level.
  auto circle = [&](glm::vec3 at, float r) {
    BossTele c;
    c.at = {at.x, f.y + 0.05f, at.z};
    c.radius = r;
    teles.push_back(c);
    targets.push_back({at.x, f.y, at.z});
  };
  switch (a) {
    case BossAttack::swing:
      t = 0.6;
      circle(f + facing_ * float(1.4 + 0.5 * setup.hit_radius), 1.6f);
      break;
    case BossAttack::slam:
      t = king ? 1.0 : 1.2;
      // The slam radii here must match those in resolve, or the warning would not show the area
      // that is hit.
      circle(f, king ? 3.2f : titan ? 6.5f : 4.6f);
      break;
    case BossAttack::throw_: {
      t = 1.1;
      const int n = king ? 3 : kind_ == "golem" ? 4 : titan ? 6 : 7;
      // The first circle lies on the hero and the others scatter up to 2.5 units around on each
      // axis, so standing still gets hit.
      circle(h, 1.6f);
      for (int i = 1; i < n; ++i)
        circle(h + glm::vec3(float(rng.randf_range(-2.5, 2.5)), 0.0f, float(rng.randf_range(-2.5, 2.5))), 1.6f);
      break;
    }
    case BossAttack::rain:
      t = 1.5;
      circle(h, 1.9f);
      // One circle aims at the hero; the other eleven fall around home, not around the boss, and
      // so cover the arena.
      for (int i = 1; i < 12; ++i)
        circle(home + glm::vec3(float(rng.randf_range(-13.0, 13.0)), 0.0f, float(rng.randf_range(-13.0, 13.0))), 1.9f);
      world->log(boss_name + " faz chover destruição: saia dos círculos!", kWarn);
      break;
    case BossAttack::charge: {
      t = 0.8;
      glm::vec3 to = flat(h - f);
      float len = glm::length(to);
      // When the two stand on the same spot the facing is used, since dividing by a zero length
      // would give an invalid direction.
      charge_dir = len > 1e-4f ? to / len : facing_;
      facing_ = charge_dir;
      BossTele r;
      r.shape = BossTele::rect;
      r.width = 2.2f;
      r.length = 10.0f;
      r.dir = charge_dir;
      // The strip is placed by its centre: 5 units ahead is half of its 10, so it begins at the
      // boss's feet.
      r.at = f + charge_dir * 5.0f + glm::vec3(0.0f, 0.05f, 0.0f);
      teles.push_back(r);
      break;
    }
    case BossAttack::shockwave:
      t = 1.0;
      circle(f, 1.5f);
      // The wave hits by its radius, so the strike point that circle added is dropped and only the
      // warning stays.
      targets.clear();
      if (kind_ == "golem") world->log("O Golem prepara uma onda de choque: pule (Shift) ou esquive!", kWarn);
      break;
  }
}

bool Boss::hero_in(HeroTarget& hero, glm::vec3 at, double r) const {
  glm::vec3 p = hero.position();
  // The extra 0.3 widens the circle a little around the hero's position. The height limit spares a
  // hero 2 units or more above or below the spot.
  return glm::length(flat(p - at)) <= r + 0.3 && std::abs(double(p.y) - double(at.y)) < 2.0;
}

void Boss::strike_circles(HeroTarget& hero, double r, double dmg) {
  const TitanDef* td = titan_def(kind_);
  // Each circle is tested by itself, so a hero standing where two overlap takes the damage twice.
  for (const glm::vec3& p : targets) {
    if (hero_in(hero, p, r)) hero.take_damage(dmg);
    fx().burst(p + glm::vec3(0.0f, 0.3f, 0.0f), td ? td->glow : kDust, 8);
  }
}

void Boss::resolve(HeroTarget& hero) {
  const bool king = is_king(kind_), titan = is_titan();
  switch (ability) {
    case BossAttack::swing:
      // Tests the spot fixed in begin, so a hero who leaves it during the windup escapes.
      if (!targets.empty() && hero_in(hero, targets.front(), 1.6))
        hero.take_damage(boss_attack_damage(kind_, BossAttack::swing, dmg_scale));
      swing_cd = 1.6;
      recover(0.4);
      break;
    case BossAttack::slam: {
      const double r = king ? 3.2 : titan ? 6.5 : 4.6;
      if (hero_in(hero, feet(), r)) hero.take_damage(boss_attack_damage(kind_, BossAttack::slam, dmg_scale));
      fx().ring(feet() + glm::vec3(0.0f, 0.1f, 0.0f), r, kDust);
      fx().burst(above(0.3), kDust, 18, 1.5);
      fx().shake(0.6);
      recover(0.8);
      break;
    }
    case BossAttack::throw_:
    case BossAttack::rain:
      strike_circles(hero, titan ? 1.9 : 1.6, boss_attack_damage(kind_, BossAttack::throw_, dmg_scale));
      fx().shake(0.3);
      recover(0.6);
      break;
    case BossAttack::charge:
      state = BossState::charge;
      t = 0.65;
      // Cleared again because the charge itself, not its windup, is what may hit.
      wave_hit = false;
      break;
    case BossAttack::shockwave: {
      fx().shake(0.5);
      state = BossState::wave;
      wave_r = 1.0;
      wave_hit = false;
      BossTele ring;
      ring.shape = BossTele::ring;
      ring.at = feet() + glm::vec3(0.0f, 0.05f, 0.0f);
      ring.radius = 1.0f;
      // The ring replaces the windup circle as the only shape; fight_step widens it through
      // teles.back().
      teles.assign(1, ring);
      break;
    }
  }
}

// Ends any attack: the marks go at once, and the boss stays idle-handed for the given time before
// it can choose again.
void Boss::recover(double seconds) {
  state = BossState::recover;
  t = seconds;
  teles.clear();
  targets.clear();
}

void Boss::take_hit(double dmg, glm::vec3 dir, double force, bool crit, std::string_view kind) {
  if (!alive_) return;
  HitOutcome o = resolve_hit(StatusRules::boss, status, dmg, kind);
  flash = 1.0;
  // Shows what was really lost after the status rules, not the raw damage passed in.
  fx().popup(hit_popup_text(o.lost, crit), above(popup_height()), crit ? kPopupCrit : kPopupHit, crit);
  fx().burst(above(1.2), kHitCubes, 4);
  // A hit wakes an active boss from beyond the waking range, without the banner.
  if (!aggro && active) aggro = true;
  hp_ -= o.lost;
  if (hp_ <= 0) die();
}

void Boss::apply_status(std::string_view kind, double dur) {
  if (!alive_) return;
  // The burn strength is taken from the hero's damage and spec at this moment; without a world it
  // is 0.
  double burn = world ? burn_strength(world->hero_damage(), world->hero_spec()) : 0.0;
  std::optional<Status> s = actors::apply_status(StatusRules::boss, status, kind, dur, burn);
  if (s == Status::taunt) aggro = true;
}

void Boss::die() {
  if (!alive_) return;
  // Cleared before the callbacks, so a further hit or a second death from inside them returns at
  // once. queue_free comes last because both callbacks still receive the boss.
  alive_ = false;
  teles.clear();
  targets.clear();
  fx().shatter(above(1.5), colors, 30);
  fx().shake(0.8);
  if (world) world->boss_died(*this);
  if (on_death) on_death(*this);
  queue_free();
}

// The quiet exit: no effects and no on_death, and the world is told that the boss left, not that
// it died.
void Boss::vanish() {
  if (!alive_) return;
  alive_ = false;
  teles.clear();
  targets.clear();
  if (world) world->boss_left(*this);
  queue_free();
}

}  // namespace vo::actors
