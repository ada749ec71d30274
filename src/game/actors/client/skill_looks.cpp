/*
 * Draws the effects of the hero's skills. cast() picks the effects by skill id and adds a common
 * finish for ultimates, while the other methods draw falling rocks and arrows, bolts, zones and
 * the shield bubble for whoever calls them. Effects go through a fresh kit() that normally places
 * them beside the hero, so they stay where they were made, while trails, auras and the bubble on
 * the hero follow it. Delayed steps run on the scene tree's timers and tweens, so without a tree
 * they don't happen.
 */
#include "game/actors/client/skill_looks.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "core/clock.h"
#include "game/actors/hero_body.h"
#include "game/models/client/vox_kit.h"
#include "platform/render/nodes.h"
#include "platform/scene/timers.h"
#include "platform/scene/tween.h"

namespace vo::actors {

namespace {
constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
constexpr float kPi = 3.14159265f;

bool one_of(std::string_view id, std::initializer_list<std::string_view> ids) {
  for (std::string_view x : ids)
    if (x == id) return true;
  return false;
}

// Frees a node (if still there) after `s` seconds.
void free_after(Node* n, double s) {
  // Outside a tree nothing is scheduled and the node stays with its owner.
  if (!n->tree()) return;
  Ref<Node> r(n);
  // The Ref is tested again when the timer fires, since the node may have been freed earlier by
  // other means.
  n->tree()->timers().after(r, s, [r] {
    if (r) r->queue_free();
  });
}
}  // namespace

// The seed is the clock in microseconds mixed with a constant, so heroes made at different moments
// scatter their effects differently.
HeroSkillLooks::HeroSkillLooks(HeroBody& hero) : hero_(hero), rng_(uint64_t(mono_time() * 1e6) ^ 0x736b696cull) {}

// Made anew for each use, because the hero's parent and world may differ by the time a delayed
// effect runs. A hero without a parent holds its own effects. All kits draw from the one rng_.
fx::Kit HeroSkillLooks::kit() {
  Node* w = hero_.parent() ? hero_.parent() : static_cast<Node*>(&hero_);
  return fx::Kit{w, &rng_, hero_.world && hero_.world->few_lights()};
}

// Without a tree f is dropped, not run at once. A delay of 0 goes through the timer as well.
void HeroSkillLooks::after(double s, std::function<void()> f) {
  // Held by the hero: the looks live in it, so a hero that goes takes its pending effects along.
  if (hero_.tree()) hero_.tree()->timers().after(&hero_, s, std::move(f));
}

// Ends in two steps: emission stops after `stop` seconds, and the node is freed `gone` seconds
// later. `gone` should be at least `life`, or the last particles vanish in mid-flight: with life
// 0.4, stop 0.35 and gone 0.5 they are out by 0.75 s and the node goes at 0.85 s.
void HeroSkillLooks::hero_trail(glm::vec3 col, int amount, float size, float life, double stop, double gone) {
  render::Particles3D* t = fx::trail(&hero_, col, amount, size, life);
  t->set_position({0.0f, 0.8f, 0.0f});
  if (!hero_.tree()) return;
  Ref<render::Particles3D> r(t);
  hero_.tree()->timers().after(r, stop, [r, gone] {
    if (!r) return;
    r->set_emitting(false);
    free_after(r.get(), gone);
  });
}

// The disc has no end of its own, so the caller must free it: falling() does so on impact,
// arrow_rain() by a timer. The unit cylinder is scaled by r in x and z only, and lifted 0.04 off
// the ground.
Node3D* HeroSkillLooks::telegraph(glm::vec3 at, double r) {
  Node* w = kit().w;
  auto* t = w->add<render::MeshInstance3D>(render::Mesh::from_data(render::mesh_cylinder(1.0f, 0.05f, 24)),
                                           fx::telegraph_mat(), "Telegraph");
  t->cast_shadow = false;
  t->set_global_position(at + glm::vec3(0.0f, 0.04f, 0.0f));
  t->set_scale({float(r), 1.0f, float(r)});
  return t;
}

// An ultimate gets its own row first and then the shared flash, pillar, burst and shake on top.
// The flash and shake need a world; the rest is drawn without one.
void HeroSkillLooks::cast(const SkillCast& c) {
  fx::Kit k = kit();
  skill_row(c, k);
  if (!c.ultimate) return;
  const glm::vec3 col = skill_color(c.id), p = c.pos;
  if (hero_.world) hero_.world->screen_flash(col, 0.28, 0.5);
  k.pillar(p, 9.0f, 1.6f, col, 0.9);
  k.particles(p + kUp, col, 36, 8.0f, 0.16f, 1.0f, {0, -6, 0});
  if (hero_.world) hero_.world->fx().shake(0.7);
}

// The ids are matched exactly, and one that no branch lists draws nothing here. Branches that
// capture p keep a delayed effect at the place of the cast; those that read hero_.position() in
// the callback put it where the hero is by then.
void HeroSkillLooks::skill_row(const SkillCast& c, fx::Kit& k) {
  const std::string_view id = c.id;
  const glm::vec3 p = c.pos, col = skill_color(id);
  const glm::vec3 hand = p + kUp * 1.1f + c.facing * 0.5f;
  if (id == "investida") {
    hero_trail(col, 30, 0.14f, 0.4f, 0.35, 0.5);
    k.particles(p, {0.8f, 0.72f, 0.6f}, 16, 4.0f, 0.14f, 0.6f, {0, -5, 0}, 60.0f, -c.facing);
  } else if (id == "provocar") {
    // Three growing rings: radius 4.5 at once, 6.75 after 0.12 s and 9 after 0.24 s.
    for (int i = 0; i < 3; ++i) {
      const float r = 9.0f * (0.5f + 0.25f * float(i));
      after(0.12 * i, [this, p, r, col] { kit().shockwave(p, r, col, 0.5, 0.12f); });
    }
    k.particles(p + kUp, col, 20, 4.0f, 0.12f, 0.8f, {0, 2, 0});
    k.flash(p, col, 4.0f, 10.0f);
  } else if (id == "sismico") {
    k.cracks(p, 4.5f, {1.0f, 0.6f, 0.25f}, 9, 1.2);
    k.particles(p, {0.45f, 0.35f, 0.25f}, 28, 7.0f, 0.22f, 1.0f, {0, -14, 0}, 35.0f);
    if (hero_.world) hero_.world->fx().shake(0.6);
  } else if (one_of(id, {"bastiao", "massacre", "grito_guerra"})) {
    fx::aura(&hero_, col, id == "grito_guerra" ? 6.0 : 8.0, 24);
    k.dome(p + kUp * 0.9f, 2.6f, col, 0.45, 0.3f);
    for (int i = 0; i < 2; ++i)
      after(0.15 * i, [this, p, i, col] { kit().shockwave(p, 4.0f + 2.0f * float(i), col, 0.45); });
  } else if (one_of(id, {"bola_fogo", "raio_cadeia", "luz_sagrada", "perfurante"})) {
    k.particles(hand, col, 14, 3.0f, 0.1f, 0.4f, glm::vec3(0.0f));
    k.flash(hand, col, 3.0f, 5.0f, 0.25);
  } else if (id == "nova_gelo") {
    k.dome(p + kUp * 0.5f, 4.2f, {0.6f, 0.9f, 1.0f}, 0.35, 0.4f);
    k.particles(p + kUp * 0.6f, {0.85f, 0.97f, 1.0f}, 40, 9.0f, 0.15f, 0.6f, {0, -6, 0}, 80.0f, kUp,
                {0.4f, 0.7f, 1.0f, 1.0f});
    k.cracks(p, 4.0f, {0.6f, 0.9f, 1.0f}, 10, 1.4);
  } else if (id == "meteoros") {
    // Marks the aimed spot, not the hero.
    k.pillar(c.aim, 12.0f, 2.6f, {1.0f, 0.4f, 0.15f}, 2.0);
    k.flash(c.aim, {1.0f, 0.45f, 0.2f}, 6.0f, 14.0f, 2.0);
  } else if (one_of(id, {"salto", "chuva_flechas", "armadilha"})) {
    k.particles(p + kUp * 0.8f, col, 16, 4.0f, 0.1f, 0.5f, {0, -4, 0});
  } else if (id == "salto_brutal") {
    hero_trail(col, 30, 0.15f, 0.45f, 0.5, 0.6);
    // The position is read when the timer fires, so the cracks open where the hero is half a
    // second after the cast.
    after(0.5, [this] {
      const glm::vec3 at = hero_.position();
      fx::Kit kk = kit();
      kk.cracks(at, 3.6f, {1.0f, 0.5f, 0.25f}, 8, 1.1);
      kk.particles(at, {0.45f, 0.35f, 0.25f}, 24, 7.0f, 0.2f, 0.9f, {0, -14, 0}, 35.0f);
    });
  } else if (id == "redemoinho") {
    fx::aura(&hero_, col, 2.0, 30);
    for (int i = 0; i < 4; ++i)
      after(0.45 * i, [this, col] { kit().spiral(hero_.position(), col, 2.4f, 1.4f, 0.6, 22); });
  } else if (one_of(id, {"passo_sombrio", "veu_sombras"})) {
    k.particles(p + kUp * 0.8f, {0.25f, 0.15f, 0.4f}, 30, 3.5f, 0.2f, 0.9f, {0, 1.5f, 0});
    k.flash(p, {0.6f, 0.35f, 1.0f}, 4.0f, 6.0f);
    if (id == "veu_sombras") fx::aura(&hero_, {0.45f, 0.3f, 0.8f}, 4.0, 14);
  } else if (id == "leque_adagas") {
    // Three slashes fanned about 26 degrees to either side of the facing.
    for (float a : {-0.45f, 0.0f, 0.45f}) k.slash(p, turned(c.facing, a), col, 2.0f, 0.25, 1.2f);
  } else if (id == "mil_cortes") {
    // Six cuts, the last 0.6 s after the cast, each at the hero's current place and in a random
    // level direction drawn when it runs.
    for (int i = 0; i < 6; ++i)
      after(0.12 * i, [this, col] {
        const float a = float(rng_.randf_range(0.0, 2.0 * kPi));
        kit().slash(hero_.position(), {std::cos(a), 0.0f, std::sin(a)}, col, 2.2f, 0.2);
      });
  } else if (one_of(id, {"escudo_fe", "santuario"})) {
    k.pillar(p, 7.0f, 1.2f, col, 1.0);
    k.spiral(p, col, 1.3f, 2.6f, 1.0, 30);
    k.flash(p, col, 4.0f, 8.0f, 0.6);
  } else if (id == "martelo_sagrado") {
    k.shockwave(c.aim, 3.0f, col, 0.5, 0.1f);
  }
}

// Marks the landing spot, drops a rock on it over `delay` seconds and bursts on impact. The tree
// check comes first because the fall is a tween; without one neither the disc nor the rock is
// made.
void HeroSkillLooks::falling(glm::vec3 at, double r, double delay, glm::vec3 col) {
  fx::Kit k = kit();
  if (!k.w->tree()) return;
  Ref<Node3D> tele(telegraph(at, r));
  // Strong red with little green counts as fire: (1, 0.45, 0.2) bursts in flames, while (1, 0.9,
  // 0.5) gets the pillar of light.
  const bool fiery = col.r > 0.9f && col.g < 0.65f;
  auto* rock = k.w->add<render::MeshInstance3D>(render::Mesh::from_data(render::mesh_box(glm::vec3(0.6f))),
                                                render::make_unshaded({col * 1.5f, 1.0f}), "FallingRock");
  const glm::vec3 from = at + glm::vec3(-4.0f, 14.0f, 4.0f);
  rock->set_global_position(from);
  fx::trail(rock, col, 30, 0.22f, 0.45f);
  if (!k.few_lights) {
    auto* l = rock->add<render::PointLight3D>("RockLight");
    l->color = col;
    l->energy = 2.5f;
    l->range = 5.0f;
  }
  Ref<render::MeshInstance3D> rr(rock);
  auto tw = k.w->tree()->tweens().create(rr);
  tw->value<double>(
      [rr, from, at](double t) {
        // Quad ease-in speeds the rock up as it falls: at half the time it has gone a quarter of
        // the way and is still 10.5 above the target.
        if (rr) rr->set_global_position(from + (at - from) * float(ease(t, Trans::Quad, Ease::In)));
      },
      0.0, 1.0, std::max(0.01, delay));
  // The tween is tied to the rock, not to the hero, so it can end after the hero is gone. The
  // looks live inside the hero, so `me` must be tested before kit() touches `this`; disc and rock
  // are freed before that test, so they go either way.
  tw->on_finished([this, me = Ref<Node3D>(&hero_), rr, tele, at, r, col, fiery] {
    if (tele) tele->queue_free();
    if (rr) rr->queue_free();
    if (!me) return;
    fx::Kit kk = kit();
    if (fiery) {
      kk.fire_burst(at, float(r));
    } else {
      kk.pillar(at, 8.0f, 0.6f * float(r), col, 0.7);
      kk.particles(at + kUp * 0.3f, col, 26, 6.0f, 0.14f, 0.8f);
    }
  });
}

// The flash and sparks mark only the struck end.
void HeroSkillLooks::bolt(glm::vec3 from, glm::vec3 to, glm::vec3 col) {
  fx::Kit k = kit();
  k.bolt(from, to, col);
  k.flash(to, col, 3.5f, 6.0f, 0.2);
  k.particles(to, fx::lighten(col, 0.3f), 10, 4.0f, 0.08f, 0.35f, glm::vec3(0.0f));
}

void HeroSkillLooks::falling_arrow(glm::vec3 at) {
  fx::Kit k = kit();
  if (!k.w->tree()) return;
  auto* a = k.w->add<render::MeshInstance3D>(render::Mesh::from_data(render::mesh_box({0.05f, 0.9f, 0.05f})),
                                             fx::mat({1.0f, 0.95f, 0.7f}, 0.95f), "FallingArrow");
  a->cast_shadow = false;
  a->set_rotation({0.0f, 0.0f, 0.08f});
  // The arrow is 0.9 long, so stopping its centre 0.45 up leaves its lower end at about the
  // ground.
  const glm::vec3 from = at + glm::vec3(0.6f, 8.0f, -0.6f), to = at + kUp * 0.45f;
  a->set_global_position(from);
  Ref<render::MeshInstance3D> r(a);
  auto tw = k.w->tree()->tweens().create(r);
  tw->value<double>(
      [r, from, to](double t) {
        if (r) r->set_global_position(from + (to - from) * float(ease(t, Trans::Quad, Ease::In)));
      },
      0.0, 1.0, 0.22);
  tw->on_finished([this, me = Ref<Node3D>(&hero_), r, at] {
    // The landed arrow stays for half a second, and is cleared even when the hero has gone.
    if (r) free_after(r.get(), 0.5);
    if (me) kit().particles(at + kUp * 0.1f, {0.75f, 0.68f, 0.55f}, 6, 2.5f, 0.08f, 0.35f, {0, -6, 0}, 50.0f);
  });
}

void HeroSkillLooks::arrow_rain(glm::vec3 at, double r, double dur) {
  Node3D* tele = telegraph(at, r);
  free_after(tele, dur);
  // The tiny addend keeps a quotient that rounds to just under a whole number from losing a
  // volley. A dur of 2 gives 6 volleys of 4 arrows, the last starting at 1.5 s.
  const int ticks = int(std::floor(dur / 0.3 + 1e-9));
  for (int i = 0; i < ticks; ++i)
    after(0.3 * i, [this, at, r] {
      for (int n = 0; n < 4; ++n) {
        // The arrows spread over a square reaching 0.8 r each way from the centre: up to 4 in x
        // and z for r 5.
        const float x = float(rng_.randf_range(-r, r)), z = float(rng_.randf_range(-r, r));
        falling_arrow(at + glm::vec3(x, 0.0f, z) * 0.8f);
      }
    });
}

void HeroSkillLooks::holy_zone(glm::vec3 at, double r, double dur) {
  fx::Kit k = kit();
  const glm::vec3 gold{1.0f, 0.9f, 0.5f};
  auto m = render::make_unshaded({gold, 0.28f}, render::Blend::Alpha);
  m->cast_shadow = false;
  // The radius is built into the mesh, unlike the telegraph's scaled disc, so the aura and light
  // under it are not stretched.
  auto* disc = k.w->add<render::MeshInstance3D>(render::Mesh::from_data(render::mesh_cylinder(float(r), 0.05f, 32)),
                                                m, "HolyZone");
  disc->cast_shadow = false;
  disc->set_global_position(at + glm::vec3(0.0f, 0.05f, 0.0f));
  fx::aura(disc, gold, 0.0, 30);
  if (!k.few_lights) {
    auto* l = disc->add<render::PointLight3D>("HolyLight");
    l->set_position({0.0f, 2.0f, 0.0f});
    l->color = {1.0f, 0.9f, 0.55f};
    l->energy = 1.5f;
    l->range = float(r) + 2.0f;
  }
  free_after(disc, dur);
  // A dur of 6 gives 5 waves, at 0 to 4.8 s.
  const int waves = int(std::floor(dur / 1.2 + 1e-9));
  for (int i = 0; i < waves; ++i)
    after(1.2 * i, [this, at, r] { kit().shockwave(at, float(r), {1.0f, 0.9f, 0.55f}, 0.9, 0.06f); });
}

void HeroSkillLooks::ensure_shield() {
  HeroState& h = hero_.hero;
  // Can be called repeatedly: an existing bubble is kept. Its visibility is set from the shield
  // only when it is made, so later changes of the shield must show or hide it through
  // h.shield_mesh.
  if (h.shield_mesh) return;
  auto m = render::make_unshaded({1.0f, 0.85f, 0.4f, 0.22f}, render::Blend::Alpha);
  m->cast_shadow = false;
  auto* s = hero_.add<render::MeshInstance3D>(render::Mesh::from_data(render::mesh_sphere(1.1f, 6, 12)), m,
                                              "ShieldBubble");
  s->cast_shadow = false;
  s->set_position({0.0f, 0.9f, 0.0f});
  s->set_visible(h.shield > 0.0);
  h.shield_mesh = Ref<Node3D>(s);
}

// ---- trap and turret ------------------------------------------------------------------------------

void dress_trap(Trap& t) {
  models::vox::MaterialList mats;
  models::vox::box(&t, {0.7f, 0.08f, 0.7f}, {0.0f, 0.04f, 0.0f}, {0.45f, 0.45f, 0.48f, 1.0f}, mats);
  // Four spikes a quarter turn apart, 0.25 from the centre. They span heights 0.02 to 0.18, so
  // their feet sink into the 0.08 thick plate.
  for (int i = 0; i < 4; ++i) {
    const float a = float(i) * kPi * 0.5f;
    models::vox::box(&t, {0.08f, 0.16f, 0.08f}, {std::cos(a) * 0.25f, 0.1f, std::sin(a) * 0.25f},
                     {0.8f, 0.25f, 0.2f, 1.0f}, mats);
  }
}

void dress_turret(Turret& t) {
  models::vox::MaterialList mats;
  const models::Color brass{0.82f, 0.62f, 0.3f, 1.0f}, iron{0.35f, 0.36f, 0.4f, 1.0f};
  for (int a = 0; a < 3; ++a) {
    // 2.1 rad is close to a third of a turn, which spaces the three legs evenly.
    const float ang = 2.1f * float(a);
    auto* leg = models::vox::box(&t, {0.08f, 0.6f, 0.08f}, {std::cos(ang) * 0.25f, 0.25f, std::sin(ang) * 0.25f},
                                 iron, mats);
    leg->set_rotation({std::sin(ang) * 0.4f, 0.0f, -std::cos(ang) * 0.4f});
  }
  models::vox::box(&t, {0.36f, 0.2f, 0.36f}, {0.0f, 0.6f, 0.0f}, models::darken(brass, 0.2f), mats);
  // Parts under t.head move with it, while the legs and base stay put; without a head only those
  // are built.
  if (!t.head) return;
  models::vox::box(t.head, {0.34f, 0.28f, 0.4f}, glm::vec3(0.0f), brass, mats);
  models::vox::box(t.head, {0.1f, 0.1f, 0.5f}, {0.0f, 0.02f, -0.4f}, iron, mats);
  models::vox::box(t.head, {0.12f, 0.12f, 0.05f}, {0.0f, 0.03f, 0.21f}, {0.5f, 0.9f, 1.0f, 1.0f}, mats);
  // Lights the box made last, so a part added after it would take the glow instead.
  if (!mats.empty() && mats.back()) mats.back()->emission = glm::vec3(0.4f, 0.85f, 1.0f) * 1.5f;
}

}  // namespace vo::actors
