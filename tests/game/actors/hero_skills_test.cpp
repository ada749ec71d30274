// The class skills against combatants of the group "enemy": cooldowns and refused casts, the cast
// multiplier, every skill's effect with its counts, refunds and specialisation changes, the dash
// and whirlwind of the physics step, traps, turrets and the demo's input.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "combat_arena.h"
#include "game/actors/hero_body.h"
#include "game/actors/trap.h"
#include "game/actors/turret.h"
#include "platform/collision/bodies.h"

namespace vo::actors {
namespace {

using test::Target;

// Damage within the hit's random spread (0.9 to 1.1) of the expected base x multiplier.
void expect_spread(double dmg, double expected) {
  EXPECT_GE(dmg, expected * 0.9 - 1e-9);
  EXPECT_LE(dmg, expected * 1.1 + 1e-9);
}

// Besides the shared arena's set-up: no crits for the sombra either (its own 10 % included), no
// lifesteal, and the given specialisation.
struct Arena : test::Arena {
  explicit Arena(std::string_view cls, std::string_view spec = "") : test::Arena(cls) {
    HeroState& h = hero->hero;
    h.crit = cls == "sombra" ? -0.1 : 0.0;
    h.lifesteal = 0.0;
    h.spec = std::string(spec);
  }
};

// Every class's skill table, cooldown reduction and refusals.
TEST(HeroSkills, CooldownsAndRefusedCasts) {
  struct Case {
    std::string cls;
    std::vector<double> cds;
  };
  const std::vector<Case> cases = {
      {"guardiao", {6, 10, 9, 40}},  {"arcanista", {6, 10, 8, 40}}, {"cacador", {6, 10, 8, 35}},
      {"berserker", {7, 9, 14, 45}}, {"sombra", {10, 6, 15, 40}},   {"clerigo", {5, 12, 9, 45}},
  };
  for (const Case& c : cases)
    for (int slot = 0; slot < kSkillSlots; ++slot)
      for (double cdr : {0.0, 0.3, 0.7}) {
        SCOPED_TRACE(c.cls + " slot " + std::to_string(slot) + " cdr " + std::to_string(cdr));
        Arena a(c.cls);
        a.add({0.0f, 0.0f, -2.0f});  // a target for the skills that need one
        HeroState& h = a.hero->hero;
        h.cdr = cdr;
        a.hero->use_skill(slot);
        EXPECT_NEAR(h.cds[size_t(slot)], c.cds[size_t(slot)] * (1.0 - std::min(cdr, 0.4)), 1e-9);
        EXPECT_EQ(h.anim, std::string(SKILL_ANIM(skill_slot(h, slot).id)));
        EXPECT_DOUBLE_EQ(h.skill_mult, 1.0);  // raised only during the cast
        EXPECT_DOUBLE_EQ(skill_slot(h, slot).full, c.cds[size_t(slot)]);
      }
  // "bastiao" with 30 % cooldown reduction is ready again after 28 s.
  {
    Arena a("guardiao");
    a.hero->hero.cdr = 0.3;
    a.hero->use_skill(3);
    a.run(27.9);
    EXPECT_FALSE(skill_slot(a.hero->hero, 3).ready());
    a.run(0.15);
    EXPECT_TRUE(skill_slot(a.hero->hero, 3).ready());
  }
  // Refused: cooling down, rolling, dashing, dead, a slot that does not exist. Nothing is spent.
  struct Refusal {
    std::string why;
    std::function<void(HeroState&)> set;
  };
  const std::vector<Refusal> refusals = {
      {"cooldown", [](HeroState& h) { h.cds[1] = 3.0; }},
      {"dodge", [](HeroState& h) { h.dodge_t = 0.1; }},
      {"dash", [](HeroState& h) { h.dash_t = 0.1; }},
      {"dead", [](HeroState& h) { h.alive = false; }},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.why);
    Arena a("guardiao");
    Target* t = a.add({0.0f, 0.0f, -2.0f});
    HeroState& h = a.hero->hero;
    r.set(h);
    const double before = h.cds[1];
    a.hero->use_skill(1);
    EXPECT_EQ(h.cds[1], before);
    EXPECT_TRUE(t->statuses.empty());
    EXPECT_DOUBLE_EQ(h.dr, 0.0);
  }
  Arena bad("guardiao");
  bad.hero->use_skill(4);
  bad.hero->use_skill(-1);
  EXPECT_TRUE(skill_slot(bad.hero->hero, 4).id.empty());
  EXPECT_EQ(bad.hero->hero.anim, "");
  // A skill key pressed during a dodge roll is dropped, not queued.
  Arena roll("guardiao");
  roll.hero->input.dodge = true;
  roll.run(1.0 / 60.0);
  ASSERT_GT(roll.hero->hero.dodge_t, 0.0);
  roll.hero->input.skill[2] = true;
  roll.run(0.5);
  EXPECT_DOUBLE_EQ(roll.hero->hero.cds[2], 0.0);
  // The key of a skill casts it from the physics step.
  roll.hero->input.skill[2] = true;
  roll.run(1.0 / 60.0);
  EXPECT_GT(roll.hero->hero.cds[2], 8.9);
}

TEST(HeroSkills, CastMultiplierComposition) {
  struct Case {
    std::string cls, spec;
    int slot;
    double talent, skill_mult, expected;
  };
  const std::vector<Case> cases = {
      {"guardiao", "", 2, 0.0, 1.0, 1.0},
      {"guardiao", "", 2, 0.2, 1.15, 1.15 * 1.2},
      {"arcanista", "piromante", 0, 0.0, 1.0, 1.2},       // "bola_fogo"
      {"arcanista", "piromante", 3, 0.1, 1.3, 1.3 * 1.1 * 1.2},  // "meteoros"
      {"arcanista", "piromante", 1, 0.1, 1.0, 1.1},       // "nova_gelo": no pyromancer raise
      {"arcanista", "criomante", 3, 0.0, 1.0, 1.0},
      {"clerigo", "", 3, 0.25, 1.0, 1.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls + " " + c.spec + " slot " + std::to_string(c.slot));
    Arena a(c.cls, c.spec);
    HeroState& h = a.hero->hero;
    h.tal.s[size_t(c.slot)] = c.talent;
    h.skill_mult = c.skill_mult;
    EXPECT_NEAR(cast_multiplier(h, c.slot), c.expected, 1e-12);
  }
  // An id that no table lists plays the fallback sound, animation and colour.
  EXPECT_EQ(SKILL_SFX("golpe_novo"), "cast");
  EXPECT_EQ(SKILL_ANIM("golpe_novo"), "cast");
  EXPECT_EQ(skill_color("golpe_novo"), glm::vec3(1.0f, 0.9f, 0.6f));
  EXPECT_EQ(skill_color("nova_gelo"), glm::vec3(0.5f, 0.85f, 1.0f));
  // A cast's hits carry it: "sismico" with 0.5 in "s2" hits for damage x 1.6 x 1.5.
  Arena a("guardiao");
  Target* t = a.add({0.0f, 0.0f, -2.0f});
  a.hero->hero.tal.s[2] = 0.5;
  a.hero->use_skill(2);
  ASSERT_EQ(t->hits.size(), 1u);
  expect_spread(t->hits[0].dmg, 10.0 * 1.6 * 1.5);
  EXPECT_EQ(t->hits[0].force, 6.0);
  EXPECT_EQ(t->statuses["stun"], 1.5);
  // Each meteor hits for damage x 1.5 x skill_mult x 1.1 x 1.2 (pyromancer, 0.1 in "s3"), after
  // 0.6 s at the earliest and 1.85 s at the latest.
  Arena m("arcanista", "piromante");
  Target* under = m.add({0.0f, 0.0f, 0.0f});
  m.hero->hero.tal.s[3] = 0.1;
  m.hero->hero.skill_mult = 1.15;
  m.hero->use_skill(3);
  m.run(0.55);
  EXPECT_TRUE(under->hits.empty());
  m.run(1.4);
  EXPECT_GE(under->hits.size(), 1u);
  for (const Target::Hit& hit : under->hits) expect_spread(hit.dmg, 10.0 * 1.5 * 1.15 * 1.1 * 1.2);
  EXPECT_EQ(under->statuses["burn"], 2.0);
  // The charge dash hits with damage x 1.3 x skill_mult, without the talent's raise.
  Arena d("guardiao");
  Target* ahead = d.add({0.0f, 0.0f, -2.5f});
  d.hero->hero.tal.s[0] = 0.5;
  d.hero->use_skill(0);
  d.run(0.3, true);
  ASSERT_EQ(ahead->hits.size(), 1u);  // once, however long the dash overlaps it
  expect_spread(ahead->hits[0].dmg, 10.0 * 1.3);
  EXPECT_EQ(ahead->hits[0].force, 10.0);
  EXPECT_EQ(ahead->hits[0].kind, "melee");
  EXPECT_EQ(ahead->statuses["stun"], 1.0);
  EXPECT_LT(d.hero->position().z, -4.0f);  // 20 units/s for 0.28 s along facing
}

// The effect of each skill that a table can show: statuses, timers and the specialisations.
TEST(HeroSkills, EffectsAndSpecialisations) {
  struct Case {
    std::string cls, spec;
    int slot;
    std::string status;  // status on the target 2 units ahead ("" for none)
    double status_t;
    std::function<void(const HeroState&)> check;
  };
  const std::vector<Case> cases = {
      {"guardiao", "", 1, "taunt", 5.0, [](const HeroState& h) { EXPECT_EQ(h.dr, 0.4); EXPECT_EQ(h.dr_t, 5.0); }},
      {"guardiao", "bastiao", 1, "taunt", 5.0, [](const HeroState& h) { EXPECT_EQ(h.dr, 0.6); }},
      {"guardiao", "", 3, "", 0.0,
       [](const HeroState& h) { EXPECT_EQ(h.fury_t, 8.0); EXPECT_EQ(h.dr, 0.6); EXPECT_EQ(h.dr_t, 8.0); }},
      {"guardiao", "", 0, "", 0.0,
       [](const HeroState& h) { EXPECT_NEAR(h.dash_t, 0.28, 1e-9); EXPECT_GE(h.invuln, 0.3); }},
      {"arcanista", "", 1, "freeze", 2.0, nullptr},
      {"arcanista", "criomante", 1, "freeze", 3.0, nullptr},
      {"arcanista", "", 2, "stun", 0.4, nullptr},
      {"berserker", "", 1, "", 0.0, [](const HeroState& h) { EXPECT_EQ(h.spin_t, 2.0); }},
      {"berserker", "", 2, "", 0.0, [](const HeroState& h) { EXPECT_EQ(h.warcry_t, 6.0); EXPECT_EQ(haste(h), 1.4); }},
      {"berserker", "", 3, "", 0.0, [](const HeroState& h) { EXPECT_EQ(h.massacre_t, 8.0); }},
      {"sombra", "", 2, "", 0.0, [](const HeroState& h) { EXPECT_EQ(h.stealth_t, 4.0); }},
      {"sombra", "ilusionista", 2, "", 0.0, [](const HeroState& h) { EXPECT_EQ(h.stealth_t, 6.0); }},
      {"clerigo", "", 1, "", 0.0,
       [](const HeroState& h) { EXPECT_NEAR(h.shield, h.max_hp * 0.3, 1e-9); EXPECT_EQ(h.shield_t, 6.0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls + " " + c.spec + " slot " + std::to_string(c.slot));
    Arena a(c.cls, c.spec);
    Target* t = a.add({0.0f, 0.0f, -2.0f});
    a.hero->use_skill(c.slot);
    if (!c.status.empty()) {
      ASSERT_TRUE(t->statuses.count(c.status));
      EXPECT_DOUBLE_EQ(t->statuses[c.status], c.status_t);
    }
    if (c.check) c.check(a.hero->hero);
  }
  // A later "bastiao" ultimate over a bastion's taunt: 0.6 for 8 s.
  Arena b("guardiao", "bastiao");
  b.hero->use_skill(1);
  b.run(1.0);
  b.hero->use_skill(3);
  EXPECT_EQ(b.hero->hero.dr, 0.6);
  EXPECT_EQ(b.hero->hero.dr_t, 8.0);
  // The hammer falls 0.5 s after the cast: stun 1.2 s, or 2.2 s and a burn with the inquisitor.
  for (std::string spec : {"", "inquisidor"}) {
    SCOPED_TRACE("martelo " + spec);
    Arena a("clerigo", spec);
    Target* t = a.add({0.0f, 0.0f, 0.0f});
    a.hero->use_skill(2);
    a.run(0.45);
    EXPECT_TRUE(t->hits.empty());
    a.run(0.1);
    ASSERT_EQ(t->hits.size(), 1u);
    expect_spread(t->hits[0].dmg, 10.0 * 1.8);
    EXPECT_EQ(t->statuses["stun"], spec.empty() ? 1.2 : 2.2);
    EXPECT_EQ(t->statuses.count("burn"), spec.empty() ? 0u : 1u);
  }
  // The holy light heals 15 % of max_hp x heal_mult, capped, and pierces.
  Arena l("clerigo");
  HeroState& h = l.hero->hero;
  h.hp = 10.0;
  h.heal_mult = 1.2;
  l.hero->use_skill(0);
  EXPECT_NEAR(h.hp, 10.0 + h.max_hp * 0.18, 1e-9);
  ASSERT_EQ(l.all<Projectile>().size(), 1u);
  EXPECT_TRUE(l.all<Projectile>()[0]->pierce);
  // "escudo_fe" cast with 10 left sets the shield to 30 %, not 10 more.
  Arena s("clerigo");
  s.hero->hero.shield = 10.0;
  s.hero->hero.shield_t = 2.0;
  s.hero->use_skill(1);
  EXPECT_NEAR(s.hero->hero.shield, s.hero->hero.max_hp * 0.3, 1e-9);
}

TEST(HeroSkills, ShotsOfTheSkills) {
  struct Case {
    std::string cls, spec;
    int slot;
    size_t shots;
    double speed, range, dmg, explode;
    bool pierce;
  };
  const std::vector<Case> cases = {
      {"arcanista", "", 0, 1, 14, 14, 18.0, 2.5, false},
      {"arcanista", "piromante", 0, 1, 14, 14, 18.0 * 1.2, 3.5, false},
      {"cacador", "", 0, 1, 34, 22, 22.0, 0.0, true},
      {"cacador", "", 2, 3, 28, 16, 11.0, 0.0, false},
      {"sombra", "", 1, 5, 24, 11, 10.0, 0.0, false},
      {"clerigo", "", 0, 1, 22, 15, 15.0, 0.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls + " " + c.spec + " slot " + std::to_string(c.slot));
    Arena a(c.cls, c.spec);
    a.hero->use_skill(c.slot);
    std::vector<Projectile*> shots = a.all<Projectile>();
    ASSERT_EQ(shots.size(), c.shots);
    for (Projectile* p : shots) {
      EXPECT_EQ(p->speed, c.speed);
      EXPECT_EQ(p->max_range, c.range);
      EXPECT_NEAR(p->dmg, c.dmg, 1e-9);
      EXPECT_EQ(p->explode_r, c.explode);
      EXPECT_EQ(p->pierce, c.pierce);
      EXPECT_NEAR(p->dir.y, 0.0f, 1e-6f);
    }
    if (c.shots > 1) {  // a fan around facing (-z), symmetric
      EXPECT_NEAR(shots.front()->dir.x, -shots.back()->dir.x, 1e-5f);
      EXPECT_NEAR(shots[c.shots / 2]->dir.z, -1.0f, 1e-5f);
    }
  }
  // "salto" with no dodge charge left still leaps backward and leaves the charge count unchanged.
  for (int charges : {0, 2}) {
    Arena a("cacador");
    HeroState& h = a.hero->hero;
    h.dodge_charges = charges;
    a.hero->use_skill(2);
    EXPECT_EQ(h.dodge_charges, charges);
    EXPECT_NEAR(h.dodge_t, 0.3, 1e-9);
    EXPECT_EQ(h.dodge_speed, 16.0);
    EXPECT_GE(h.invuln, 0.4);
    EXPECT_NEAR(h.dodge_dir.z, 1.0f, 1e-6f);
  }
}

TEST(HeroSkills, ChainCutsAndShadowStep) {
  // Chain lightning: up to 4 targets, each within 5 of the last, damage x 0.85 per jump.
  {
    Arena a("arcanista");
    std::vector<Target*> line;
    for (int i = 0; i < 6; ++i) line.push_back(a.add({0.0f, 0.0f, -2.0f - 4.0f * float(i)}));
    a.hero->use_skill(2);
    for (int i = 0; i < 4; ++i) {
      ASSERT_EQ(line[size_t(i)]->hits.size(), 1u) << i;
      expect_spread(line[size_t(i)]->hits[0].dmg, 10.0 * 1.3 * std::pow(0.85, i));
      EXPECT_EQ(line[size_t(i)]->hits[0].kind, "spell");
      EXPECT_EQ(line[size_t(i)]->statuses["stun"], 0.4);
    }
    EXPECT_TRUE(line[4]->hits.empty());
    EXPECT_TRUE(line[5]->hits.empty());
  }
  // Without a target the chain spends its whole cooldown; the shadow step only 0.5 s.
  {
    Arena a("arcanista");
    a.add({0.0f, 0.0f, -30.0f});
    a.hero->use_skill(2);
    EXPECT_EQ(a.hero->hero.cds[2], 8.0);
    Arena s("sombra");
    s.hero->use_skill(0);
    EXPECT_EQ(s.hero->hero.cds[0], 0.5);
    EXPECT_FALSE(s.hero->hero.crit_next);
  }
  // The shadow step lands 1.2 from the target on the side its facing points to, facing it; the
  // next hit is critical. With the illusionist, foes within 4 are slowed.
  for (std::string spec : {"", "ilusionista"}) {
    Arena a("sombra", spec);
    Target* t = a.add({1.0f, 0.0f, -3.0f});
    t->look = {1.0f, 0.0f, 0.0f};
    a.hero->use_skill(0);
    const glm::vec3 p = a.hero->position();
    EXPECT_NEAR(p.x, 2.2f, 1e-4f);
    EXPECT_NEAR(p.z, -3.0f, 1e-4f);
    EXPECT_NEAR(a.hero->hero.facing.x, -1.0f, 1e-4f);
    EXPECT_TRUE(a.hero->hero.crit_next);
    EXPECT_EQ(t->statuses.count("slow"), spec.empty() ? 0u : 1u);
  }
  // A thousand cuts: the first 6 of 7 foes within 7, 3 cuts each over 1.7 s, invulnerable 2.1 s;
  // a foe killed meanwhile takes no more cuts.
  {
    Arena a("sombra");
    std::vector<Target*> foes;
    for (int i = 0; i < 7; ++i)
      foes.push_back(a.add({3.0f * std::cos(float(i)), 0.0f, 3.0f * std::sin(float(i))}));
    a.hero->use_skill(3);
    EXPECT_NEAR(a.hero->hero.invuln, 2.1, 1e-9);
    a.run(1.0 / 60.0);
    EXPECT_EQ(foes[0]->hits.size(), 1u);
    foes[1]->living = false;
    a.run(1.75);
    int cuts = 0;
    for (Target* f : foes) cuts += int(f->hits.size());
    EXPECT_EQ(cuts, 15);
    EXPECT_TRUE(foes[1]->hits.empty());
    EXPECT_TRUE(foes[6]->hits.empty());
    for (int i : {0, 2, 3, 4, 5}) {
      ASSERT_EQ(foes[size_t(i)]->hits.size(), 3u);
      expect_spread(foes[size_t(i)]->hits[0].dmg, 10.0 * 0.9);
      EXPECT_EQ(foes[size_t(i)]->hits[0].kind, "melee");
    }
  }
}

TEST(HeroSkills, ZonesWhirlwindAndLeap) {
  // The whirlwind hits every 0.25 s for 2 s: 8 hits at damage x 0.6 x skill_mult.
  {
    Arena a("berserker");
    Target* t = a.add({0.0f, 0.0f, -2.0f});
    a.hero->hero.skill_mult = 1.3;
    a.hero->use_skill(1);
    a.run(2.2);
    ASSERT_EQ(t->hits.size(), 8u);
    expect_spread(t->hits[0].dmg, 10.0 * 0.6 * 1.3);  // the first hit, before any rage
  }
  // The rain of arrows ticks 10 times over 3 s, slowing; the sanctuary 16 times over 8 s,
  // healing the hero inside it.
  {
    Arena a("cacador");
    Target* t = a.add({0.0f, 0.0f, 0.0f});
    a.hero->use_skill(3);
    a.run(3.5);
    EXPECT_EQ(t->hits.size(), 10u);
    expect_spread(t->hits.back().dmg, 10.0 * 0.55);
    EXPECT_EQ(t->statuses["slow"], 0.5);
    Arena s("clerigo");
    Target* z = s.add({0.0f, 0.0f, -3.0f});
    HeroState& h = s.hero->hero;
    h.hp = 1.0;
    h.regen = 0.0;
    s.hero->use_skill(3);
    s.run(9.0);
    EXPECT_EQ(z->hits.size(), 16u);
    EXPECT_NEAR(h.hp, 1.0 + 16 * h.max_hp * 0.03 * h.heal_mult, 1e-6);
    EXPECT_EQ(z->hits[0].kind, "area");
  }
  // The brutal leap lands on the aim point 0.45 s later and strikes there.
  {
    Arena a("berserker");
    Target* t = a.add({0.0f, 0.0f, 0.0f});
    a.hero->use_skill(0);
    EXPECT_GE(a.hero->hero.invuln, 0.5);
    a.run(0.4, true);
    EXPECT_TRUE(t->hits.empty());
    a.run(0.2, true);
    ASSERT_EQ(t->hits.size(), 1u);
    EXPECT_EQ(t->statuses["slow"], 2.0);
  }
}

TEST(HeroSkills, TrapsAndTheirLimit) {
  Arena a("cacador");
  for (int i = 0; i < 3; ++i) {
    a.hero->hero.cds[1] = 0.0;
    a.hero->set_position({float(i) * 10.0f, 0.0f, 0.0f});
    a.hero->use_skill(1);
    EXPECT_LE(a.count(kTrapGroup), kMaxTraps);
  }
  a.tree.step(1.0 / 60.0);
  std::vector<Node*> traps = a.tree.group(kTrapGroup);
  ASSERT_EQ(traps.size(), 2u);  // the oldest went
  EXPECT_NEAR(static_cast<Trap*>(traps[0])->global_position().x, 10.0f, 1e-4f);
  EXPECT_NEAR(static_cast<Trap*>(traps[0])->dmg, 15.0, 1e-9);
  // Two foes standing on a trap: only the first is caught, 0.5 s later, rooted; the trap goes.
  Arena b("cacador");
  Target* first = b.add({0.0f, 0.0f, -1.2f});
  Target* second = b.add({0.3f, 0.0f, -1.2f});
  b.hero->use_skill(1);
  b.run(0.45);
  EXPECT_TRUE(first->hits.empty());
  b.run(0.1);
  ASSERT_EQ(first->hits.size(), 1u);
  EXPECT_EQ(first->hits[0].kind, "trap");
  EXPECT_EQ(first->hits[0].force, 0.0);
  EXPECT_EQ(first->statuses["root"], 2.5);
  EXPECT_TRUE(second->hits.empty());
  EXPECT_EQ(b.count(kTrapGroup), 0);
  // Nobody steps on it: gone after 20 s without effect.
  Arena c("cacador");
  c.hero->use_skill(1);
  c.run(19.9);
  EXPECT_EQ(c.count(kTrapGroup), 1);
  c.run(0.2);
  EXPECT_EQ(c.count(kTrapGroup), 0);
}

TEST(HeroSkills, Turret) {
  struct Case {
    glm::vec3 foe;
    int min_shots, max_shots;
  };
  // In reach it fires every 0.7 s from 0.4 s on: at most 36 in 25 s; beyond 11 never.
  for (const Case& c : std::vector<Case>{{{0.0f, 0.0f, -6.0f}, 30, 36}, {{0.0f, 0.0f, -13.0f}, 0, 0}}) {
    Arena a("guardiao");
    Target* t = a.add(c.foe);
    HeroState& h = a.hero->hero;
    h.consumables = {{"torreta", 1}};
    ASSERT_TRUE(a.hero->use_item("torreta"));
    EXPECT_FALSE(a.hero->use_item("torreta"));  // none left
    std::vector<Turret*> ts = a.all<Turret>();
    ASSERT_EQ(ts.size(), 1u);
    Turret* tur = ts[0];
    EXPECT_NEAR(tur->global_position().z, -1.2f, 1e-5f);
    a.run(0.35);
    EXPECT_EQ(tur->shots(), 0);
    const float yaw0 = tur->head->rotation().y;
    a.run(24.5);
    EXPECT_GE(tur->shots(), c.min_shots);
    EXPECT_LE(tur->shots(), c.max_shots);
    if (c.max_shots == 0) EXPECT_NE(tur->head->rotation().y, yaw0);  // sweeping
    else EXPECT_GE(t->hits.size(), 1u);
    a.run(0.3);
    EXPECT_TRUE(a.all<Turret>().empty());
  }
  // Its shots are the owner's: damage x 0.6 + 6; a freed owner breaks it down.
  Arena a("guardiao");
  a.add({0.0f, 0.0f, -5.0f});
  Turret* tur = a.hero->place_turret();
  a.run(0.45);
  std::vector<Projectile*> shots = a.all<Projectile>();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_NEAR(shots[0]->dmg, 10.0 * 0.6 + 6.0, 1e-9);
  EXPECT_EQ(shots[0]->max_range, 12.0);
  EXPECT_EQ(shots[0]->shooter(), static_cast<DamageDealer*>(a.hero));
  (void)tur;
  a.hero->queue_free();
  a.tree.step(1.0 / 60.0);
  a.tree.step(1.0 / 60.0);
  EXPECT_TRUE(a.all<Turret>().empty());
}

class DemoWorld : public HeroWorld {
 public:
  const HeroGround* ground() const override { return nullptr; }
  glm::vec3 respawn_point() const override { return glm::vec3(0.0f); }
  void teleport_player(glm::vec3) override {}
  bool demo() const override { return true; }
  glm::vec3 mouse_point() const override { return glm::vec3(0.0f); }
  glm::mat3 cam_basis() const override { return basis; }
  glm::mat3 basis{1.0f};
};

TEST(HeroSkills, DemoInput) {
  struct Case {
    std::string cls;
    glm::vec3 foe;
    float yaw;  // camera yaw, radians
    bool in_reach;
  };
  const std::vector<Case> cases = {
      {"guardiao", {0.0f, 0.0f, -1.5f}, 0.0f, true},   {"guardiao", {0.0f, 0.0f, -3.0f}, 0.0f, false},
      {"arcanista", {0.0f, 0.0f, -6.5f}, 0.0f, true},  {"arcanista", {0.0f, 0.0f, -7.5f}, 0.0f, false},
      {"cacador", {5.0f, 0.0f, 9.0f}, 1.2f, false},    {"sombra", {-20.0f, 0.0f, 0.0f}, 0.785f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    Arena a(c.cls);
    DemoWorld w;
    w.basis = glm::mat3(glm::rotate(glm::mat4(1.0f), c.yaw, glm::vec3(0, 1, 0)));
    a.hero->world = &w;
    a.add(c.foe);
    HeroState& h = a.hero->hero;
    h.demo_attack = false;
    const glm::vec2 v = a.hero->demo_input();
    const glm::vec3 to = glm::normalize(glm::vec3(c.foe.x, 0.0f, c.foe.z));
    EXPECT_NEAR(glm::dot(h.facing, to), 1.0f, 1e-5f);
    EXPECT_EQ(h.demo_attack, c.in_reach);
    if (c.in_reach) {
      EXPECT_EQ(v, glm::vec2(0.0f));
    } else {
      // The vector, turned into the world by the camera, walks straight at the foe.
      EXPECT_NEAR(glm::dot(cam_dir(w.basis, v), to), 1.0f, 1e-4f);
    }
    a.hero->world = nullptr;
  }
  // No monster alive anywhere: the hero stands still and does not attack.
  Arena a("guardiao");
  DemoWorld w;
  a.hero->world = &w;
  Target* dead = a.add({0.0f, 0.0f, -1.0f});
  dead->living = false;
  EXPECT_EQ(a.hero->demo_input(), glm::vec2(0.0f));
  EXPECT_FALSE(a.hero->hero.demo_attack);
  // In reach the demo keeps attacking and casts its skills in time.
  Target* foe = a.add({0.0f, 0.0f, -1.2f});
  a.run(10.0);
  EXPECT_FALSE(foe->hits.empty());
  int cast = 0;
  for (double cd : a.hero->hero.cds) cast += cd > 0.0;
  EXPECT_GE(cast, 1);
  a.hero->world = nullptr;
}

// A floor with a wall three blocks high across the way to a foe, open only at x 6..7.
struct WallWorld : DemoWorld, HeroGround {
  const HeroGround* ground() const override { return this; }
  std::optional<int> lava_height(int, int) const override { return std::nullopt; }
  bool water(int, int, int) const override { return false; }
  bool ocean(double, double) const override { return false; }
};

TEST(HeroSkills, DemoFindsTheGapInAWall) {
  Arena a("guardiao");
  BlockGrid grid({-20, -1, -20}, {40, 4, 40});
  for (int x = -20; x < 20; ++x)
    for (int z = -20; z < 20; ++z) grid.set({x, -1, z}, true);
  for (int x = -15; x < 15; ++x)
    if (x != 6 && x != 7)
      for (int y = 0; y < 3; ++y) grid.set({x, y, 5}, true);
  a.tree.root()->add<StaticBody3D>("Ground")->add_grid(std::move(grid));
  WallWorld w;
  a.hero->world = &w;
  a.hero->set_position({0.5f, 0.0f, 0.5f});
  Target* foe = a.add({0.5f, 0.0f, 12.0f});
  a.run(20.0, true);
  EXPECT_FALSE(foe->hits.empty());
  EXPECT_LT(glm::distance(a.hero->position(), foe->position()), 3.0f);
  a.hero->world = nullptr;
}

}  // namespace
}  // namespace vo::actors
