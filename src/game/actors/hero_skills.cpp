// The class skills: use_skill and the effect of each of the 24 skills, the chain lightning, the
// dash and whirlwind hits of the physics step, traps and turrets, and the demo's input.
#include "game/actors/hero_skills.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include <glm/geometric.hpp>

#include "game/actors/hero_body.h"
#include "game/actors/trap.h"
#include "game/actors/turret.h"
#include "game/data/skill_icons.h"
#include "game/data/text_format.h"
#include "platform/scene/timers.h"
#include "platform/scene/tween.h"

namespace vo::actors {

namespace {

// The height is dropped before measuring, so the result lies in the ground plane. A vector shorter
// than 1e-4 gives the fallback exactly as passed, which avoids a division by zero; a caller may
// pass a zero vector to mean no direction.
glm::vec3 flat_unit(glm::vec3 v, glm::vec3 fallback) {
  v.y = 0.0f;
  const float l = glm::length(v);
  return l > 1e-4f ? v / l : fallback;
}

// The aim point range of a skill whose effects are placed at the aim (0: none).
float fx_aim_range(std::string_view id) {
  // These ranges must equal the aim_target ranges the same skills use in perform_skill, or the
  // effects would be drawn away from the hits.
  if (id == "meteoros") return 14.0f;
  if (id == "martelo_sagrado") return 10.0f;
  return 0.0f;
}

}  // namespace

// ---- numbers -------------------------------------------------------------------------------------

const data::SkillDef* skill_def(const HeroState& h, int slot) {
  // The range check comes before the array access. The class record held in cdata is preferred,
  // and the lookup by class_id serves a hero that has none.
  if (slot < 0 || slot >= kSkillSlots) return nullptr;
  const data::ClassDef* c = h.cdata ? h.cdata : data::find_class(h.class_id);
  return c ? &c->skills[size_t(slot)] : nullptr;
}

// A cd of 10 with cdr 0.25 gives 7.5 seconds; a cdr of 0.9 is held to 0.4 and gives 6. A slot
// without a skill gives 0.
double skill_cooldown(const HeroState& h, int slot) {
  const data::SkillDef* s = skill_def(h, slot);
  return s ? s->cd * (1.0 - std::clamp(h.cdr, 0.0, 0.4)) : 0.0;
}

// With skill_mult 1.2 and a talent total of 0.1 the result is 1.32, and the piromante's fireball
// gets 1.584. It reads h.skill_mult, so it must run before use_skill overwrites that field, or the
// bonuses would count twice.
double cast_multiplier(const HeroState& h, int slot) {
  const data::SkillDef* s = skill_def(h, slot);
  if (!s) return h.skill_mult;
  double m = h.skill_mult * (1.0 + h.tal.s[size_t(slot)]);
  if (h.spec == "piromante" && (s->id == "bola_fogo" || s->id == "meteoros")) m *= 1.2;
  return m;
}

SkillSlot skill_slot(const HeroState& h, int slot) {
  const data::SkillDef* s = skill_def(h, slot);
  if (!s) return {};
  return {s->id, s->name, h.cds[size_t(slot)], s->cd};
}

// Length and height are kept. A quarter turn with positive a takes (0, 0, -1) to (-1, 0, 0).
glm::vec3 turned(glm::vec3 d, float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {d.x * c + d.z * s, d.y, -d.x * s + d.z * c};
}

glm::vec3 skill_color(std::string_view skill_id) {
  // The icon table's colour is the colour of the skill's effects.
  const data::SkillIconDef* icon = data::find_skill_icon(skill_id);
  return icon ? icon->color : glm::vec3(1.0f, 0.9f, 0.6f);
}

// ---- casting -------------------------------------------------------------------------------------

void HeroBody::use_skill(int slot, std::optional<glm::vec3> along) {
  HeroState& h = hero;
  const data::SkillDef* s = skill_def(h, slot);
  // A null record is tested first because slot indexes cds right after it. A refused cast changes
  // nothing: no cooldown, animation or sound.
  if (!s || h.cds[size_t(slot)] > 0.0 || h.dodge_t > 0.0 || h.dash_t > 0.0 || !h.alive) return;
  if (along && glm::length(*along) > 0.1f) h.facing = glm::normalize(*along);
  // The previous flag is kept and put back at the end of the cast. It is set by the presence of a
  // direction, even one too short to turn the hero.
  const bool keep_aim = std::exchange(hook_aim_, along.has_value());
  // The cooldown starts before the effect runs, so that a skill can still replace it:
  // "passo_sombrio" does so when it finds no target.
  h.cds[size_t(slot)] = skill_cooldown(h, slot);
  // During the cast skill_mult holds the full multiplier of this slot. perform_skill may return
  // early, but control still comes back here, so the old value is restored.
  const double keep = h.skill_mult;
  const double m = cast_multiplier(h, slot);
  h.skill_mult = m;
  // The aim is read after the given direction has set the facing. The skills below take h.facing
  // as their direction, so it must be settled before perform_skill; an aim of almost no length
  // leaves it alone.
  const glm::vec3 aim = aim_dir();
  if (glm::length(aim) > 0.1f) h.facing = glm::normalize(aim);
  play_anim(h, SKILL_ANIM(s->id), 0.45);
  if (world) world->play(SKILL_SFX(s->id), -2.0f, 0.0f);
  events().popup(s->name, 2.4, {1.0f, 0.9f, 0.6f}, false);
  // The aim starts as the hero's own position and is replaced for skills with an aim range. The
  // record is filled and drawn before perform_skill, so the looks belong to the spot of the cast
  // even if the skill then moves the hero.
  SkillCast c{s->id, slot == kSkillSlots - 1, position(), h.facing, position()};
  if (const float r = fx_aim_range(s->id); r > 0.0f) c.aim = aim_target(r);
  skill_looks().cast(c);
  perform_skill(s->id, slot, m);
  h.skill_mult = keep;
  hook_aim_ = keep_aim;
}

// One branch runs per id, and an unknown id does nothing. Position and damage are read once at the
// start, so delayed hits that capture values made from them are not changed by later gains or
// losses.
void HeroBody::perform_skill(std::string_view id, int slot, double m) {
  HeroState& h = hero;
  const glm::vec3 p = position();
  const double dmg = h.damage;
  SceneTree* t = tree();
  // Hits that come later keep the multiplier of their cast; they run whatever the hero does
  // meanwhile (scene timers, not the hero's queue).
  auto after = [this, t](double s, std::function<void()> f) {
    // Outside a scene tree nothing is scheduled, so the delayed part of a skill does not happen
    // there.
    if (t) t->timers().after(this, s, std::move(f));
  };
  if (id == "investida") {
    // The branch just sets up the dash; its damage comes from dash_hits. Clearing the list lets a
    // new dash hit enemies the last one struck, and max keeps a longer invulnerability that is
    // already running.
    h.dash_t = 0.28;
    h.dash_dir = h.facing;
    h.dash_hit.clear();
    h.invuln = std::max(h.invuln, 0.3);
  } else if (id == "provocar") {
    for (Combatant* e : enemies_in(p, 9.0)) e->apply_status("taunt", 5.0);
    h.dr = h.spec == "bastiao" ? 0.6 : 0.4;
    h.dr_t = 5.0;
    fx().ring(p, 9.0, {1.0f, 0.8f, 0.3f});
  } else if (id == "sismico") {
    area_hit(p, 3.5, dmg * 1.6 * m, 6.0, "stun", 1.5, {0.75f, 0.65f, 0.5f});
    fx().shake(0.5);
  } else if (id == "bastiao") {
    h.fury_t = 8.0;
    h.dr = 0.6;
    h.dr_t = 8.0;
    fx().ring(p, 3.0, {1.0f, 0.85f, 0.3f});
  } else if (id == "bola_fogo") {
    ShotOptions o;
    o.explode_r = h.spec == "piromante" ? 3.5 : 2.5;
    o.status = "burn";
    o.status_t = 3.0;
    shoot(h.facing, 14.0, 14.0, dmg * 1.8 * m, {1.0f, 0.5f, 0.15f}, glm::vec3(0.38f), o);
  } else if (id == "nova_gelo") {
    area_hit(p, 4.0, dmg * 0.9 * m, 2.0, "freeze", h.spec == "criomante" ? 3.0 : 2.0, {0.6f, 0.85f, 1.0f});
  } else if (id == "raio_cadeia") {
    chain_lightning(m);
  } else if (id == "meteoros") {
    const glm::vec3 c = aim_target(14.0f);
    const glm::vec3 col{1.0f, 0.45f, 0.15f};
    const double hit = dmg * 1.5 * m;
    // Six rocks land at 0.6, 0.85 and so on up to 1.85 seconds. The random spot is drawn once per
    // rock and shared by the telegraph and the hit, so the two agree.
    for (int k = 0; k < 6; ++k) {
      const glm::vec3 at = c + glm::vec3(float(rng_.randf_range(-3.0, 3.0)), 0.0f, float(rng_.randf_range(-3.0, 3.0)));
      const double delay = 0.6 + 0.25 * k;
      skill_looks().falling(at, 2.0, delay, col);
      after(delay, [this, at, hit, col] {
        fx().shake(0.45);
        area_hit(at, 2.0, hit, 6.0, "burn", 2.0, col);
      });
    }
  } else if (id == "perfurante") {
    ShotOptions o;
    o.pierce = true;
    o.force = 5.0;
    shoot(h.facing, 34.0, 22.0, dmg * 2.2 * m, {1.0f, 0.95f, 0.5f}, {0.08f, 0.08f, 0.8f}, o);
  } else if (id == "armadilha") {
    set_trap(dmg * 1.5 * m);
  } else if (id == "salto") {
    // The direction is taken before the dodge, which goes the opposite way, so the three shots fly
    // forward while the hero leaps back.
    const glm::vec3 fwd = h.facing;
    ++h.dodge_charges;  // the leap costs no charge
    dodge(-fwd, 0.3, 16.0, 0.4);
    for (float a : {-0.26f, 0.0f, 0.26f})
      shoot(turned(fwd, a), 28.0, 16.0, dmg * 1.1 * m, {0.95f, 0.9f, 0.7f}, {0.06f, 0.06f, 0.55f});
  } else if (id == "chuva_flechas") {
    const glm::vec3 c = aim_target(16.0f);
    // Ten ticks from 0 to 2.7 seconds add up to 5.5 times the damage times m for an enemy that
    // stays inside.
    const double tick = dmg * 0.55 * m;
    skill_looks().arrow_rain(c, 4.0, 3.0);
    for (int i = 0; i < 10; ++i)
      after(0.3 * i, [this, c, tick] {
        // The enemies are looked up again at each tick, so those who walk in later are hit too.
        // The 0.5 second slow outlasts the 0.3 second gap between ticks.
        for (Combatant* e : enemies_in(c, 4.0)) {
          hit_enemy(*e, tick, glm::vec3(0.0f), 0.0, hit_kind::area);
          e->apply_status("slow", 0.5);
        }
      });
  } else if (id == "salto_brutal") {
    leap_to(aim_target(8.0f), dmg * 1.7 * m);
  } else if (id == "redemoinho") {
    // No damage is dealt here: spin_hits does that while the whirlwind runs.
    h.spin_t = 2.0;
    h.spin_tick = 0.0;
  } else if (id == "grito_guerra") {
    h.warcry_t = 6.0;
    fx().ring(p, 3.0, {1.0f, 0.4f, 0.25f});
  } else if (id == "massacre") {
    h.massacre_t = 8.0;
    fx().ring(p, 4.0, {0.9f, 0.15f, 0.1f});
  } else if (id == "passo_sombrio") {
    Combatant* target = nullptr;
    // With touch aim, auto_target picks an index into the foes list, and the tiny 0.01 search at
    // that position turns the entry back into a Combatant. Otherwise the enemy nearest the aim
    // point is taken. Both ways fall back to the nearest enemy within 5 of the hero.
    if (aim_mode() == AimMode::Touch) {
      const std::vector<Foe> f = foes();
      const int best = auto_target(p, h.facing, f, 5.0f);
      if (best >= 0) target = nearest_enemy(f[size_t(best)].pos, 0.01);
    } else {
      target = nearest_enemy(aim_target(5.0f), 3.0);
    }
    if (!target) target = nearest_enemy(p, 5.0);
    if (!target) {
      h.cds[size_t(slot)] = 0.5;  // mostly refunded
      return;
    }
    const glm::vec3 smoke{0.5f, 0.3f, 0.8f};
    fx().burst(p + glm::vec3(0.0f, 1.0f, 0.0f), smoke, 10, 0.8);
    const glm::vec3 tp = target->world_position();
    if (world) world->note_teleport();
    blink_to(glm::vec3(tp.x, p.y, tp.z) + flat_unit(target->facing(), glm::vec3(0.0f)) * 1.2f);
    // The sweep can stop short of the wanted point, so the position is read again; the facing and
    // the second burst use the place really reached.
    const glm::vec3 now = position();
    h.facing = flat_unit(tp - now, h.facing);
    fx().burst(now + glm::vec3(0.0f, 1.0f, 0.0f), smoke, 10, 0.8);
    h.crit_next = true;
    if (h.spec == "ilusionista") {
      for (Combatant* e : enemies_in(now, 4.0)) e->apply_status("slow", 2.5);
      fx().ring(now, 4.0, {0.6f, 0.4f, 0.9f});
    }
  } else if (id == "leque_adagas") {
    for (float a : {-0.4f, -0.2f, 0.0f, 0.2f, 0.4f})
      shoot(turned(h.facing, a), 24.0, 11.0, dmg * 1.0 * m, {0.75f, 0.6f, 1.0f}, {0.08f, 0.04f, 0.35f});
  } else if (id == "veu_sombras") {
    h.stealth_t = h.spec == "ilusionista" ? 6.0 : 4.0;
    fx().burst(p + glm::vec3(0.0f, 1.0f, 0.0f), {0.3f, 0.2f, 0.45f}, 16, 1.0);
  } else if (id == "mil_cortes") {
    std::vector<Combatant*> targets = enemies_in(p, 7.0);
    // At most 6 targets make 18 cuts, the last at 1.7 seconds. The invulnerability below is then
    // 0.3 x 6 + 0.3 = 2.1 seconds and covers them all.
    if (targets.size() > 6) targets.resize(6);
    h.invuln = std::max(h.invuln, 0.3 * double(targets.size()) + 0.3);
    const double cut = dmg * 0.9 * m;
    int n = 0;
    // The counter n runs on across targets, so the first takes cuts at 0, 0.1 and 0.2 seconds, the
    // second from 0.3, and so on.
    for (Combatant* e : targets) {
      // An enemy can die or leave the scene before its cut is due, so the queue holds a weak
      // reference and looks it up again when the cut runs.
      const WeakRef who = e->node().weak();
      for (int k = 0; k < 3; ++k, ++n)
        later(h, 0.1 * n, [this, who, cut] {
          Combatant* c = as_combatant(who.get());
          if (!c || !c->alive()) return;
          const glm::vec3 tp = c->world_position();
          if (world) world->note_teleport();
          // The hero lands within 0.8 of the target on x and z at his own height. The cut lands
          // even when a wall stops the sweep early.
          blink_to({tp.x + float(rng_.randf_range(-0.8, 0.8)), position().y, tp.z + float(rng_.randf_range(-0.8, 0.8))});
          hit_enemy(*c, cut, glm::vec3(0.0f), 1.0, hit_kind::melee);
          fx().burst(tp + glm::vec3(0.0f, 1.0f, 0.0f), {0.7f, 0.5f, 1.0f}, 4, 0.6);
        });
    }
  } else if (id == "luz_sagrada") {
    ShotOptions o;
    o.pierce = true;
    shoot(h.facing, 22.0, 15.0, dmg * 1.5 * m, {1.0f, 0.92f, 0.55f}, {0.3f, 0.3f, 0.6f}, o);
    // The heal comes with the cast, whether or not the shot hits. The popup shows the computed
    // amount cut to a whole number, so 31.5 reads as 31, even if the hero was nearly at full
    // health.
    const double amount = h.max_hp * 0.15 * h.heal_mult;
    heal(h, amount);
    events().popup("+" + data::whole(int64_t(amount)), 2.0, {0.5f, 1.0f, 0.55f}, false);
  } else if (id == "escudo_fe") {
    // The shield is set, not added, so a new cast replaces what is left of the old one.
    h.shield = h.max_hp * 0.3;
    h.shield_t = 6.0;
    skill_looks().ensure_shield();
  } else if (id == "martelo_sagrado") {
    const glm::vec3 c = aim_target(10.0f);
    const double hit = dmg * 1.8 * m;
    // The specialisation is read at the cast and carried to the landing 0.5 seconds later, when
    // the falling hammer arrives.
    const bool inq = h.spec == "inquisidor";
    const glm::vec3 col{1.0f, 0.9f, 0.5f};
    skill_looks().falling(c, 3.0, 0.5, col);
    after(0.5, [this, c, hit, inq, col] {
      fx().shake(0.45);
      area_hit(c, 3.0, hit, 5.0, "stun", inq ? 2.2 : 1.2, col);
      if (inq)
        for (Combatant* e : enemies_in(c, 3.0)) e->apply_status("burn", 3.0);
    });
  } else if (id == "santuario") {
    skill_looks().holy_zone(p, 6.0, 8.0);
    // Sixteen ticks from 0 to 7.5 seconds fill the 8 second zone. A hero who stays inside gets up
    // to 16 x 3% = 48% of max_hp, times heal_mult.
    for (int i = 0; i < 16; ++i)
      after(0.5 * i, [this, p] {
        HeroState& me = hero;
        fx().ring(p, 6.0, {1.0f, 0.9f, 0.5f});
        // The zone stays at p, where it was cast, and the hero's present position decides the
        // heal. Enemies are still hit when the hero has left or died.
        const glm::vec3 at = position();
        if (me.alive && std::hypot(at.x - p.x, at.z - p.z) <= 6.0f) heal(me, me.max_hp * 0.03 * me.heal_mult);
        for (Combatant* e : enemies_in(p, 6.0)) {
          hit_enemy(*e, me.damage * 0.35, glm::vec3(0.0f), 0.0, hit_kind::area);
          e->apply_status("slow", 0.6);
        }
      });
  }
}

// Returns false when there is no first target. An enemy within 4 of the aim point is preferred,
// then the nearest within 10 of the hero. With damage 100 and m 1, the up to four hits deal 130,
// 110.5, 93.9 and 79.8.
bool HeroBody::chain_lightning(double m) {
  HeroState& h = hero;
  const glm::vec3 p = position();
  Combatant* cur = nearest_enemy(aim_target(12.0f), 4.0);
  if (!cur) cur = nearest_enemy(p, 10.0);
  if (!cur) return false;
  glm::vec3 start = p + glm::vec3(0.0f, 1.2f, 0.0f);
  double dmg = h.damage * 1.3 * m;
  std::vector<const Combatant*> struck;
  for (int k = 0; k < 4 && cur; ++k) {
    // Each victim is listed before the next search, which leaves the listed ones out, so the bolt
    // cannot jump back.
    struck.push_back(cur);
    // The position is taken before the hit, so the next jump is measured from where the bolt
    // struck, even if the hit moves the enemy.
    const glm::vec3 at = cur->world_position();
    const glm::vec3 end = at + glm::vec3(0.0f, 0.8f, 0.0f);
    skill_looks().bolt(start, end, {0.7f, 0.85f, 1.0f});
    const glm::vec3 d = glm::length(end - start) > 1e-4f ? glm::normalize(end - start) : glm::vec3(0.0f);
    hit_enemy(*cur, dmg, d, 1.5, hit_kind::spell);
    cur->apply_status("stun", 0.4);
    start = end;
    dmg *= 0.85;
    cur = nearest_enemy(at, 5.0, struck);
  }
  return true;
}

// ---- moving skills: swept, never through a wall or a barrier ---------------------------------------

void HeroBody::blink_to(glm::vec3 pos) {
  // The free spot near the wanted point, reached by a sweep: a wall on the way stops the hero.
  move_swept(free_spot(pos));
}

void HeroBody::leap_to(glm::vec3 land, double dmg) {
  HeroState& h = hero;
  // The half second of invulnerability covers the 0.45 seconds of the leap.
  h.invuln = std::max(h.invuln, 0.5);
  velocity.y = 8.0f;
  const glm::vec3 from = position();
  // The blast uses the position at the moment of landing, so a leap stopped by a wall hits around
  // the hero and not around the wanted point.
  auto landing = [this, dmg] {
    area_hit(position(), 2.8, dmg, 6.0, "slow", 2.0, {0.85f, 0.7f, 0.5f});
    fx().shake(0.5);
  };
  // Without a scene tree there are no tweens, so the move and the landing happen at once.
  if (!tree()) {
    move_swept({land.x, from.y, land.z});
    landing();
    return;
  }
  // x and z follow the line to the landing point over 0.45 s; gravity brings the hero down.
  auto tw = tree()->tweens().create(this);
  tw->value<double>(
      [this, from, land](double t) {
        // The height is read at every step because the vertical motion runs on its own. x and z
        // are worked out from the start point, not added up, so a step cut short does not shift
        // the later ones.
        const glm::vec3 now = position();
        move_swept({from.x + (land.x - from.x) * float(t), now.y, from.z + (land.z - from.z) * float(t)});
      },
      0.0, 1.0, 0.45);
  tw->on_finished(landing);
}

// ---- hits of the physics step ----------------------------------------------------------------------

void HeroBody::dash_hits() {
  HeroState& h = hero;
  for (Combatant* e : enemies_in(position(), 1.4)) {
    Node* n = &e->node();
    // The dash overlaps the same enemy over several steps; the list of nodes already struck limits
    // it to one hit per dash.
    if (std::any_of(h.dash_hit.begin(), h.dash_hit.end(), [n](const WeakRef& r) { return r.get() == n; })) continue;
    h.dash_hit.push_back(n->weak());
    hit_enemy(*e, h.damage * 1.3 * h.skill_mult, h.dash_dir, 10.0, hit_kind::melee);
    e->apply_status("stun", 1.0);
  }
}

void HeroBody::spin_hits() {
  // Unlike the dash, no list of victims is kept, so every call hits all enemies in range again.
  // They are pushed outwards, or along the facing if one stands exactly on the hero.
  HeroState& h = hero;
  const glm::vec3 p = position();
  for (Combatant* e : enemies_in(p, 2.7))
    hit_enemy(*e, h.damage * 0.6 * h.skill_mult, flat_unit(e->world_position() - p, h.facing), 2.0, hit_kind::melee);
  fx().burst(p + glm::vec3(0.0f, 0.8f, 0.0f), {0.9f, 0.85f, 0.8f}, 3, 1.0);
}

// ---- traps and turrets -----------------------------------------------------------------------------

Trap* HeroBody::set_trap(double dmg) {
  // The trap becomes a child of the hero's parent, so it stays in place when the hero walks on.
  Node* host = parent() ? parent() : static_cast<Node*>(this);
  if (SceneTree* t = tree()) {
    std::vector<Node*> set = t->group(kTrapGroup);
    // Makes room for the new trap: with 2 in the group the first is removed, with 1 none. Adding
    // kMaxTraps on the left avoids an unsigned subtraction that would wrap for a small group.
    for (size_t i = 0; i + kMaxTraps <= set.size(); ++i)
      if (auto* old = dynamic_cast<Trap*>(set[i])) old->remove();
  }
  auto trap = std::make_unique<Trap>();
  trap->dmg = dmg;
  trap->fx = &fx();
  trap->set_shooter(this, weak());
  on_trap(*trap);
  // The host takes ownership here; the returned pointer does not own the trap.
  Trap* out = host->add_child(std::move(trap));
  out->set_global_position(position() + hero.facing * 1.2f + glm::vec3(0.0f, 0.04f, 0.0f));
  return out;
}

Turret* HeroBody::place_turret() {
  Node* host = parent() ? parent() : static_cast<Node*>(this);
  auto turret = std::make_unique<Turret>();
  turret->fx = &fx();
  // Damage is passed as a function, so the turret can read the hero's current value, while a trap
  // keeps the number it was given when set.
  turret->set_owner(this, weak(), [this] { return hero.damage; });
  turret->dress_shot = [this](Projectile& p) { on_shot(p); };
  on_turret(*turret);
  Turret* out = host->add_child(std::move(turret));
  const glm::vec3 at = position() + hero.facing * 1.2f;
  out->set_global_position(at);
  fx().burst(at + glm::vec3(0.0f, 0.5f, 0.0f), {0.5f, 0.9f, 1.0f}, 12, 1.0);
  return out;
}

bool HeroBody::use_item(std::string_view id) {
  HeroState& h = hero;
  if (id == "bomba") return throw_bomb();
  if (id != "torreta") return use_consumable(h, id, events());
  // The item is spent first, and the turret appears only if that succeeded.
  if (!h.alive || !spend_consumable(h, id, events())) return false;
  place_turret();
  return true;
}

bool HeroBody::throw_bomb() {
  HeroState& h = hero;
  // The stock is checked first but spent last, so a throw without an enemy within 14 costs
  // nothing.
  if (!h.alive || consumable_count(h, "bomba") <= 0) return false;
  Combatant* target = nearest_enemy(position(), 14.0);
  if (!target) {
    if (events().has_hud()) events().banner("Nenhum inimigo por perto.", 2.5);
    return false;
  }
  const glm::vec3 c = target->world_position();
  fx().burst(c + glm::vec3(0.0f, 0.6f, 0.0f), {0.5f, 0.9f, 1.0f}, 26, 2.4);
  if (world) world->play_at("bomb", c, 0.0f, 0.08f);
  for (Combatant* e : enemies_in(c, 3.2)) {
    // The push points away from the blast centre along the ground. The target itself stands at the
    // centre and has no such direction, so it is pushed along the hero's facing.
    glm::vec3 d = e->world_position() - c;
    d.y = 0.0f;
    hit_enemy(*e, h.damage * 2.5 + 20.0, glm::length(d) > 1e-4f ? glm::normalize(d) : h.facing, 9.0, "spell");
  }
  play_anim(h, "throw", 0.35);
  return spend_consumable(h, "bomba", events());
}

// ---- demo -----------------------------------------------------------------------------------------

glm::vec2 HeroBody::demo_input() {
  // Returns the movement as a stick vector relative to the camera. It also turns the hero, sets
  // demo_attack and may cast skills, so it must run once per step.
  HeroState& h = hero;
  Combatant* target = nearest_enemy(position(), std::numeric_limits<double>::infinity());
  if (!target) return glm::vec2(0.0f);
  glm::vec3 off = target->world_position() - position();
  off.y = 0.0f;
  const float d = glm::length(off);
  const float want = is_melee(h.class_id) ? 1.8f : 7.0f;
  const glm::vec3 n = d > 1e-4f ? off / d : h.facing;
  h.facing = n;
  DemoDetour& nav = detour_;
  if (d < want) {
    nav = DemoDetour{};
    h.demo_attack = true;
    // A ready skill has a 2% chance per call, which is about 50 calls or 0.8 seconds on average at
    // 60 calls a second.
    for (int i = 0; i < kSkillSlots; ++i)
      if (h.cds[size_t(i)] <= 0.0 && rng_.randf() < 0.02) use_skill(i);
    return glm::vec2(0.0f);
  }
  // A wall in the way: walk along it until the straight way makes progress again.
  constexpr double kStep = 1.0 / 60.0;
  // The last wall normal is remembered after contact ends, because the search below may run when
  // the hero no longer touches the wall.
  if (is_on_wall()) nav.wall = flat_unit(last_move().wall_normal, nav.wall);
  // Time is counted in calls of 1/60 second, not measured.
  nav.watch_t += kStep;
  if (nav.watch_t >= 0.5) {
    const glm::vec3 now = position();
    // Less than 0.6 of ground covered in half a second counts as stuck. A detour still under way
    // is left to finish.
    const bool stuck = std::hypot(now.x - nav.watch_pos.x, now.z - nav.watch_pos.z) < 0.6f;
    nav.watch_t = 0.0;
    nav.watch_pos = now;
    if (stuck && nav.left <= 0.0) {
      const glm::vec3 w = glm::length(nav.wall) > 0.0f ? nav.wall : -n;
      const glm::vec3 t{-w.z, 0.0f, w.x};
      // The nearest gap along the wall, either way and in lanes up to 4 out from it (round the
      // towers), through which the straight way is open; probed one block up, so single steps
      // do not count as walls.
      const glm::vec3 up{0.0f, 1.0f, 0.0f};
      glm::vec3 pick{0.0f};
      float best = 0.0f;
      // Here off is the distance of the lane from the wall and hides the vector of the same name
      // above. A blocked way out to one lane ends the search, since the farther lanes lie behind
      // the same obstacle.
      for (float off : {0.0f, 2.0f, 4.0f}) {
        const glm::vec3 lane0 = now + w * off + up;
        if (off > 0.0f && (overlaps_at(now + w * (off * 0.5f) + up) || overlaps_at(lane0))) break;
        for (float side : {1.0f, -1.0f})
          for (int k = 1; k <= 20; ++k) {
            const glm::vec3 q = lane0 + t * (side * float(k));
            if (overlaps_at(q)) break;
            // A gap counts when two probes towards the target, 1.5 and 3 beyond the wall line, are
            // both free. The first gap on a side ends that side's search, as later ones are
            // farther away.
            if (overlaps_at(q + n * (off + 1.5f)) || overlaps_at(q + n * (off + 3.0f))) continue;
            const glm::vec3 way = w * off + t * (side * float(k));
            const float l = glm::length(way);
            if (best == 0.0f || l < best) {
              best = l;
              pick = way / l;
            }
            break;
          }
      }
      if (best > 0.0f) {
        nav.along = pick;
        // Walking time plus a margin: a gap 2 out and 3 along is 3.6 away, which at speed 6 gives
        // 0.9 seconds.
        nav.left = best / std::max(1.0, h.speed) + 0.3;
      } else {
        // No gap in reach: keep to one side, turning every six detours.
        if (nav.side == 0.0f) nav.side = glm::dot(t, n) >= 0.0f ? 1.0f : -1.0f;
        // The side flips on the sixth, twelfth and later such detours, so the hero does not follow
        // a dead end for good.
        if (++nav.turns % 6 == 0) nav.side = -nav.side;
        nav.along = t * nav.side;
        nav.left = 1.2;
      }
    }
  }
  glm::vec3 go = n;
  if (nav.left > 0.0) {
    nav.left -= kStep;
    go = nav.along;
  }
  const glm::mat3 b = world ? world->cam_basis() : glm::mat3(1.0f);
  // The camera looks along its negative z axis. Flattening both axes keeps the walking speed
  // independent of the camera's tilt, and walking straight ahead gives (0, -1).
  const glm::vec3 fwd = flat_unit(-b[2], {0.0f, 0.0f, -1.0f});
  const glm::vec3 right = flat_unit(b[0], {1.0f, 0.0f, 0.0f});
  return {glm::dot(go, right), -glm::dot(go, fwd)};
}

}  // namespace vo::actors
