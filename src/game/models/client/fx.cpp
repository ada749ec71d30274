/*
 * Builds short visual effects out of simple meshes, particles and lights, and lets them remove
 * themselves. The Kit methods add nodes under the world node w and do nothing when it is null;
 * most hand their node to animate, which drives scale and opacity from the elapsed time and then
 * frees it. Particle bursts are freed by a timer instead. impact and fire_burst only combine the
 * simpler effects. trail and aura hang an emitter on a given node, so it moves and dies with that
 * node.
 */
#include "game/models/client/fx.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/nodes.h"
#include "platform/scene/timers.h"
#include "platform/scene/tween.h"

namespace vo::fx {

namespace {
constexpr float kPi = 3.14159265f;

// A mesh node under w at pos with its own effect material.
render::MeshInstance3D* add_mesh(Node* w, MeshData data, const render::MaterialRef& m, glm::vec3 pos) {
  auto* n = w->add<render::MeshInstance3D>(render::Mesh::from_data(std::move(data)), m, "Fx");
  n->cast_shadow = false;
  n->set_global_position(pos);
  return n;
}

// Runs f with the seconds since the start, every frame for `total` seconds, then frees the node.
void animate(Node* n, double total, std::function<void(double)> f) {
  if (!n->tree()) return;
  // The first call is made at once, so the node has its starting pose before the tween's first
  // step.
  f(0.0);
  auto tw = n->tree()->tweens().create(n);
  Ref<Node> r(n);
  // Going from 0 to total in total seconds makes the tweened value equal to the elapsed time,
  // which is what phase expects.
  tw->value<double>([f](double t) { f(t); }, 0.0, total, total);
  tw->on_finished([r] {
    if (r) r->queue_free();
  });
}

// 0..1 over [start, start + len] of t.
double phase(double t, double start, double len) { return len <= 0.0 ? 1.0 : std::clamp((t - start) / len, 0.0, 1.0); }
// Fast at first, then slow: halfway through, at p 0.5, it already returns 0.9375.
double quart_out(double p) { return 1.0 - std::pow(1.0 - p, 4.0); }
}  // namespace

glm::vec3 lighten(glm::vec3 c, float k) { return c + (glm::vec3(1.0f) - c) * k; }
glm::vec3 darken(glm::vec3 c, float k) { return c * (1.0f - k); }

// Each call makes a new material, so an effect can fade its albedo alpha without dimming others of
// the same colour. Both sides are drawn because pillar and slash are open surfaces, and vertex
// colours are on because slash stores its soft edges there.
render::MaterialRef mat(glm::vec3 col, float alpha) {
  render::MaterialRef m = render::make_unshaded({col, alpha}, render::Blend::Additive);
  m->double_sided = true;
  m->vertex_color = true;
  return m;
}

render::MaterialRef telegraph_mat() {
  render::MaterialRef m = render::make_unshaded({1.0f, 0.22f, 0.1f, 0.45f}, render::Blend::Alpha);
  m->cast_shadow = false;
  return m;
}

void Kit::flash(glm::vec3 pos, glm::vec3 col, float energy, float range, double dur) const {
  // With few_lights set the flash is dropped altogether, while the meshes and particles of the
  // same effect still appear.
  if (few_lights || !w) return;
  auto* l = w->add<render::PointLight3D>("FxFlash");
  l->set_global_position(pos + glm::vec3(0, 1, 0));
  l->color = col;
  l->energy = energy;
  l->range = range;
  Ref<render::PointLight3D> r(l);
  animate(l, dur, [r, energy, dur](double t) {
    if (r) r->energy = energy * float(1.0 - phase(t, 0.0, dur));
  });
}

void Kit::shockwave(glm::vec3 pos, float r, glm::vec3 col, double dur, float width, float y) const {
  if (!w) return;
  auto m = mat(col, 0.9f);
  auto* n = add_mesh(w, render::mesh_torus(1.0f - width, 1.0f, 32, 4), m, pos + glm::vec3(0, y, 0));
  n->set_scale({0.15f, 0.6f, 0.15f});
  Ref<render::MeshInstance3D> ref(n);
  // The ring has an outer radius of 1, so the scale s is its radius in world units and grows from
  // 0.15 to r. The fade starts at 0.25 * dur and lasts 0.8 * dur, which is why the run is 1.05 *
  // dur long: for 0.4 s, growth ends at 0.4 and the fade at 0.42.
  animate(n, dur * 1.05, [ref, m, r, dur](double t) {
    if (!ref) return;
    const float s = 0.15f + (r - 0.15f) * float(quart_out(phase(t, 0.0, dur)));
    ref->set_scale({s, 0.6f, s});
    m->albedo.a = 0.9f * float(1.0 - phase(t, 0.25 * dur, 0.8 * dur));
  });
}

void Kit::dome(glm::vec3 pos, float r, glm::vec3 col, double dur, float alpha) const {
  if (!w) return;
  auto m = mat(col, alpha);
  auto* n = add_mesh(w, render::mesh_sphere(1.0f, 8, 16), m, pos);
  n->set_scale(glm::vec3(0.2f));
  Ref<render::MeshInstance3D> ref(n);
  animate(n, dur, [ref, m, r, dur, alpha](double t) {
    if (!ref) return;
    const double p = phase(t, 0.0, dur);
    ref->set_scale(glm::vec3(0.2f + (r - 0.2f) * float(p)));
    m->albedo.a = alpha * float(1.0 - p);
  });
}

void Kit::particles(glm::vec3 pos, glm::vec3 col, int amount, float vel, float size, float life, glm::vec3 gravity,
                    float spread, glm::vec3 dir, glm::vec4 col2) const {
  if (!w || amount <= 0) return;
  auto* p = w->add<render::Particles3D>("FxParticles", render::ParticleShape::Cube);
  p->set_global_position(pos);
  p->amount = amount;
  p->lifetime = life;
  p->one_shot = true;
  p->explosiveness = 0.95f;
  p->direction = dir;
  p->spread_deg = spread;
  p->velocity_min = vel * 0.5f;
  p->velocity_max = vel;
  p->gravity = gravity;
  p->size = size;
  p->scale_min = 0.6f;
  p->scale_max = 1.3f;
  p->spin = 2.0f * kPi;
  p->scale_curve = {{0.0f, 1.0f}, {0.5f, 0.5f}, {1.0f, 0.0f}};
  // An alpha of 0 in col2 means that no second colour was given, and the particles then fade out
  // in col.
  const glm::vec3 end = col2.a > 0.0f ? glm::vec3(col2) : col;
  p->color_ramp = {{0.0f, {col * 1.6f, 1.0f}}, {1.0f, {end, 0.0f}}};
  p->set_blend(render::Blend::Additive);
  p->set_emitting(true);
  Ref<render::Particles3D> r(p);
  if (p->tree())
    p->tree()->timers().after(r, life + 0.2, [r] {
      if (r) r->queue_free();
    });
}

void Kit::pillar(glm::vec3 pos, float h, float r, glm::vec3 col, double dur) const {
  if (!w) return;
  MeshData d;
  const int seg = 16;
  // Builds the wall of a cone cut off at the top, 16 sides of two triangles without caps, the
  // upper ring at 0.6 of the radius. The mesh is centred on its own origin, so the node is raised
  // by h / 2 to stand on pos.
  for (int i = 0; i < seg; ++i) {
    const float a0 = 2 * kPi * float(i) / seg, a1 = 2 * kPi * float(i + 1) / seg;
    const glm::vec3 b0{std::cos(a0) * r, -h * 0.5f, std::sin(a0) * r}, b1{std::cos(a1) * r, -h * 0.5f, std::sin(a1) * r};
    const glm::vec3 t0{b0.x * 0.6f, h * 0.5f, b0.z * 0.6f}, t1{b1.x * 0.6f, h * 0.5f, b1.z * 0.6f};
    for (glm::vec3 v : {b0, t0, t1, b0, t1, b1}) d.positions.push_back(v);
  }
  auto m = mat(col, 0.55f);
  auto* n = add_mesh(w, std::move(d), m, pos + glm::vec3(0, h * 0.5f, 0));
  n->set_scale({0.2f, 1.0f, 0.2f});
  Ref<render::MeshInstance3D> ref(n);
  animate(n, dur, [ref, m, dur](double t) {
    if (!ref) return;
    const float s = 0.2f + 0.8f * float(phase(t, 0.0, 0.25 * dur));
    ref->set_scale({s, 1.0f, s});
    m->albedo.a = 0.55f * float(1.0 - phase(t, 0.3 * dur, 0.7 * dur));
  });
}

// Draws a wide, faint halo and then a thin, bright core, each as seven boxes in a chain. Both
// layers draw their own random offsets, so their zigzags differ, but they share the end points
// because the last point gets no jitter.
void Kit::bolt(glm::vec3 a, glm::vec3 b, glm::vec3 col, float thick, float jitter, double dur, int depth) const {
  if (!w) return;
  for (int layer = 0; layer < 2; ++layer) {
    const float th = layer == 0 ? thick * 2.6f : thick;
    auto m = mat(layer == 0 ? col : lighten(col, 0.3f), layer == 0 ? 0.35f : 1.0f);
    glm::vec3 prev = a;
    for (int i = 1; i <= 7; ++i) {
      glm::vec3 p = a + (b - a) * (float(i) / 7.0f);
      if (i < 7) p += glm::vec3(u(-jitter, jitter), u(-jitter, jitter), u(-jitter, jitter));
      const float len = glm::length(p - prev);
      auto* n = add_mesh(w, render::mesh_box({th, th, len + th}), m, (prev + p) * 0.5f);
      // Points that nearly coincide give no direction to divide out or look along, so such a box
      // keeps its default rotation.
      if (len > 0.01f) {
        const glm::vec3 fwd = (p - prev) / len;
        // An up vector parallel to the view direction would leave look_at without a defined roll,
        // so near-vertical segments use the x axis.
        const glm::vec3 up = std::abs(fwd.y) >= 0.99f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        n->look_at(n->global_position() + fwd, up);
      }
      // The layer's segments share one material; the first segment fades it, each frees itself.
      const float a0 = layer == 0 ? 0.35f : 1.0f;
      if (i == 1) animate(n, dur, [m, a0, dur](double t) { m->albedo.a = a0 * float(1.0 - phase(t, 0.0, dur)); });
      else animate(n, dur, [](double) {});
      // Only the core forks, at its third joint and with a chance of 0.8. The branch is thinner
      // and calmer, and the depth limit ends the recursion.
      if (layer == 1 && i == 3 && depth < kMaxBoltDepth && u(0.0, 1.0) < 0.8) {
        const glm::vec3 end = p + glm::vec3(u(-1, 1), u(-0.6, 0.6), u(-1, 1));
        bolt(p, end, col, thick * 0.6f, jitter * 0.5f, dur, depth + 1);
      }
      prev = p;
    }
  }
}

void Kit::cracks(glm::vec3 pos, float r, glm::vec3 col, int n, double dur) const {
  if (!w) return;
  for (int i = 0; i < n; ++i) {
    const float a = 2 * kPi * float(i) / float(n) + float(u(-0.25, 0.25));
    const float l = r * float(u(0.6, 1.0));
    auto m = mat(col, 0.95f);
    auto* c = add_mesh(w, render::mesh_box({0.09f, 0.03f, l}), m,
                       pos + glm::vec3(std::cos(a), 0, std::sin(a)) * l * 0.5f + glm::vec3(0, 0.07f, 0));
    // Turns the box's long z axis to point along (cos a, sin a). Its centre is already l / 2 out,
    // so the full-grown crack starts at pos.
    c->set_rotation({0.0f, kPi * 0.5f - a, 0.0f});
    c->set_scale({1, 1, 0.05f});
    Ref<render::MeshInstance3D> ref(c);
    animate(c, 0.32 + dur, [ref, m, dur](double t) {
      if (!ref) return;
      ref->set_scale({1, 1, 0.05f + 0.95f * float(phase(t, 0.0, 0.12))});
      m->albedo.a = 0.95f * float(1.0 - phase(t, 0.32, dur));
    });
  }
}

void Kit::slash(glm::vec3 pos, glm::vec3 facing, glm::vec3 col, float r, double dur, float arc, float tilt) const {
  if (!w) return;
  MeshData d;
  std::vector<glm::vec3> in, out;
  std::vector<float> fade;
  for (int i = 0; i <= 14; ++i) {
    const float a = -arc / 2 + arc * float(i) / 14.0f;
    in.push_back({std::sin(a) * 0.55f * r, 0, -std::cos(a) * 0.55f * r});
    out.push_back({std::sin(a) * r, 0, -std::cos(a) * r});
    // Opacity is 0 at both tips and 1 in the middle, at i 7. The outer edge gets a fifth of that,
    // so the blade is brightest along its inner side.
    fade.push_back(std::sin(kPi * float(i) / 14.0f));
  }
  // The strip as triangles, inner vertex first in each pair.
  for (int i = 0; i < 14; ++i) {
    const glm::vec4 ci{1, 1, 1, fade[size_t(i)]}, co{1, 1, 1, 0.2f * fade[size_t(i)]};
    const glm::vec4 ci1{1, 1, 1, fade[size_t(i + 1)]}, co1{1, 1, 1, 0.2f * fade[size_t(i + 1)]};
    for (auto [p, c] : {std::pair{in[size_t(i)], ci}, {out[size_t(i)], co}, {in[size_t(i + 1)], ci1},
                        {out[size_t(i)], co}, {out[size_t(i + 1)], co1}, {in[size_t(i + 1)], ci1}}) {
      d.positions.push_back(p);
      d.colors.push_back(c);
    }
  }
  auto m = mat(col, 0.95f);
  auto* n = add_mesh(w, std::move(d), m, pos + glm::vec3(0, 0.9f, 0));
  glm::vec3 f{facing.x, 0.0f, facing.z};
  // The arc is built around local -z, and this yaw turns -z towards facing. A facing without
  // horizontal length leaves it at 0.
  const float yaw = glm::length(f) > 0.0f ? std::atan2(-f.x, -f.z) : 0.0f;
  // A tilt above 90 asks for a random roll between -0.5 and 0.5.
  const float roll = tilt <= 90.0f ? tilt : float(u(-0.5, 0.5));
  const float sweep = tilt > 0.0f && tilt < 90.0f ? -0.6f : 0.6f;
  n->set_rotation({0.0f, yaw, roll});
  Ref<render::MeshInstance3D> ref(n);
  animate(n, dur, [ref, m, yaw, roll, sweep, dur](double t) {
    if (!ref) return;
    const double p = phase(t, 0.0, dur);
    ref->set_rotation({0.0f, yaw + sweep * float(p), roll});
    m->albedo.a = 0.95f * float(1.0 - p);
  });
}

void Kit::spiral(glm::vec3 pos, glm::vec3 col, float r, float h, double dur, int amount) const {
  if (!w || amount <= 0) return;
  auto* root = w->add<Node3D>("FxSpiral");
  root->set_global_position(pos);
  auto m = mat(col, 1.0f);
  std::vector<Ref<render::MeshInstance3D>> cubes;
  const MeshData cube = render::mesh_box(glm::vec3(0.12f));
  for (int i = 0; i < amount; ++i) {
    auto* c = root->add<render::MeshInstance3D>(render::Mesh::from_data(cube), m, "SpiralCube");
    c->cast_shadow = false;
    cubes.emplace_back(c);
  }
  // Each cube starts a little after the one before it and climbs the same helix.
  animate(root, dur, [cubes, m, r, h, dur](double t) {
    const size_t n = cubes.size();
    for (size_t i = 0; i < n; ++i) {
      if (!cubes[i]) continue;
      // Starts are spread over the first 0.35 of dur and each climb takes 0.65 of it, so all cubes
      // arrive in time. With 10 cubes and 1 s, cube 5 climbs from 0.175 to 0.825.
      const double q = phase(t, 0.35 * dur * double(i) / double(n), 0.65 * dur);
      const float a = 3.0f * kPi * float(q) + 2.0f * kPi * float(i) / float(n);
      const float rad = r * (1.0f - 0.4f * float(q));
      cubes[i]->set_position({std::cos(a) * rad, h * float(q), std::sin(a) * rad});
      cubes[i]->set_scale(glm::vec3(1.0f - 0.5f * float(q)));
    }
    m->albedo.a = float(1.0 - phase(t, 0.7 * dur, 0.3 * dur));
  });
}

void Kit::impact(glm::vec3 pos, float r, glm::vec3 col, bool big) const {
  shockwave(pos, r, col, 0.4);
  shockwave(pos, 0.6f * r, lighten(col, 0.3f), 0.3, 0.3f);
  particles(pos + glm::vec3(0, 0.3f, 0), col, big ? 26 : 16, 5.0f + r, 0.14f, 0.7f);
  flash(pos, col, big ? 5.0f : 3.0f, 2.2f * r + 2.0f, 0.35);
  // A small hit ends here; a big one adds cracks and a slower, darker burst.
  if (!big) return;
  cracks(pos, r, col);
  particles(pos, darken(col, 0.5f), 14, 3.0f, 0.2f, 0.9f, {0, -4, 0}, 40.0f);
}

void Kit::fire_burst(glm::vec3 pos, float r) const {
  const glm::vec3 f{1.0f, 0.5f, 0.12f};
  dome(pos + glm::vec3(0, 0.5f, 0), 0.8f * r, {1.0f, 0.65f, 0.2f}, 0.35, 0.45f);
  particles(pos + glm::vec3(0, 0.4f, 0), f, 34, 7.0f, 0.16f, 0.8f, {0, 3, 0}, 180.0f, {0, 1, 0}, {0.5f, 0.1f, 0.05f, 1.0f});
  particles(pos, {0.25f, 0.22f, 0.22f}, 14, 2.5f, 0.22f, 1.2f, {0, 1.5f, 0}, 50.0f);
  shockwave(pos, r, f, 0.45);
  cracks(pos, 0.9f * r, {1.0f, 0.45f, 0.1f}, 6);
  flash(pos, f, 7.0f, 3.0f * r + 3.0f, 0.5);
}

// Sets no timer: the emitter runs until the caller stops it through the returned pointer or node
// is freed.
render::Particles3D* trail(Node3D* node, glm::vec3 col, int amount, float size, float life) {
  auto* p = node->add<render::Particles3D>("FxTrail", render::ParticleShape::Cube);
  p->amount = amount;
  p->lifetime = life;
  p->spread_deg = 180.0f;
  p->velocity_min = 0.2f;
  p->velocity_max = 0.8f;
  p->gravity = glm::vec3(0.0f);
  p->size = size;
  p->scale_curve = {{0.0f, 1.0f}, {0.5f, 0.5f}, {1.0f, 0.0f}};
  p->color_ramp = {{0.0f, {col * 1.5f, 1.0f}}, {1.0f, {col, 0.0f}}};
  p->set_blend(render::Blend::Additive);
  p->set_emitting(true);
  return p;
}

void aura(Node3D* node, glm::vec3 col, double dur, int amount) {
  auto* p = node->add<render::Particles3D>("FxAura", render::ParticleShape::Cube);
  p->set_position({0.0f, 0.15f, 0.0f});
  p->amount = amount;
  p->lifetime = 0.8f;
  p->emission_sphere = 0.55f;
  p->emission_box = {0.0f, 0.05f, 0.0f};
  p->spread_deg = 10.0f;
  p->velocity_min = 1.2f;
  p->velocity_max = 2.4f;
  p->gravity = glm::vec3(0.0f);
  p->size = 0.1f;
  p->scale_curve = {{0.0f, 1.0f}, {0.5f, 0.5f}, {1.0f, 0.0f}};
  p->color_ramp = {{0.0f, {col * 1.4f, 0.9f}}, {1.0f, {col, 0.0f}}};
  p->set_blend(render::Blend::Additive);
  p->set_emitting(true);
  // A dur of 0 or less keeps the aura for as long as its node lives.
  if (dur <= 0.0 || !p->tree()) return;
  // The timer holds the emitter weakly: a node freed first ends it silently.
  Ref<render::Particles3D> r(p);
  p->tree()->timers().after(r, dur, [r] {
    if (!r) return;
    r->set_emitting(false);
    // Emission stops first and the node goes 1 s later, longer than the 0.8 s lifetime, so the
    // last particles fade out instead of vanishing.
    r->tree()->timers().after(r, 1.0, [r] {
      if (r) r->queue_free();
    });
  });
}

}  // namespace vo::fx
