/*
 * Simulates particles on the CPU and shows them as the instances of the multi-mesh it derives
 * from. Each advance spawns what is due into free slots, moves the living particles, then rewrites
 * the instances. Particles live in world space and are brought back into the node's space only on
 * writing, so they don't follow an emitter that moves. The slots in ps_ are reused, and alive
 * marks those in use.
 */
#include "platform/render/particles.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace vo::render {

Particles3D::Particles3D(std::string name, ParticleShape shape)
    : MultiMeshInstance3D(std::move(name)), shape_(shape) {
  mat_ = make_unshaded({1, 1, 1, 1}, Blend::Alpha);
  mat_->vertex_color = true;
  mat_->billboard = shape == ParticleShape::Quad;
  mat_->receive_shadow = false;
  // The same material object as mat_, so a later set_blend changes what is drawn.
  material_override = mat_;
  use_colors = true;
  cast_shadow = false;
  mesh = Mesh::from_data(shape == ParticleShape::Quad ? mesh_quad({1, 1}) : mesh_box({1, 1, 1}));
  // Emitters may be built on the chunk worker as well as the main thread.
  static std::atomic<uint64_t> counter{0x9e3779b97f4a7c15ull};
  // fetch_add is atomic and returns the old value, so emitters built at once on different threads
  // still get different seeds.
  rng_.seed(counter.fetch_add(0x632be59bd9b4e019ull) + 0x632be59bd9b4e019ull);
}

void Particles3D::set_blend(Blend b) { mat_->blend = b; }

void Particles3D::set_emitting(bool on) {
  // Only the change from off to on starts a new cycle; repeating true does nothing. Turning off
  // leaves living particles to finish.
  if (on && !emitting_) {
    cycle_time_ = 0.0f;
    emitted_ = 0;
    cycle_done_ = false;
  }
  emitting_ = on;
}

void Particles3D::restart() {
  for (auto& p : ps_) p.alive = false;
  cycle_time_ = 0.0f;
  emitted_ = 0;
  cycle_done_ = false;
  emitting_ = true;
  // Written at once, so the killed particles vanish without waiting for the next advance.
  write_instances();
}

int Particles3D::alive_count() const {
  return int(std::count_if(ps_.begin(), ps_.end(), [](const P& p) { return p.alive; }));
}

// Linear interpolation between keys, which must be in ascending order: keys (0, 1) and (1, 0) give
// 0.75 at t = 0.25. Outside the keys the end values hold, and no keys gives 1, which is neutral
// since results are multiplied in.
float Particles3D::sample(const std::vector<std::pair<float, float>>& k, float t) {
  if (k.empty()) return 1.0f;
  if (t <= k.front().first) return k.front().second;
  for (size_t i = 1; i < k.size(); ++i)
    if (t <= k[i].first) {
      const float span = std::max(1e-6f, k[i].first - k[i - 1].first);
      return k[i - 1].second + (k[i].second - k[i - 1].second) * (t - k[i - 1].first) / span;
    }
  return k.back().second;
}

glm::vec4 Particles3D::sample(const std::vector<std::pair<float, glm::vec4>>& k, float t) {
  if (k.empty()) return glm::vec4(1.0f);
  if (t <= k.front().first) return k.front().second;
  for (size_t i = 1; i < k.size(); ++i)
    if (t <= k[i].first) {
      const float span = std::max(1e-6f, k[i].first - k[i - 1].first);
      return glm::mix(k[i - 1].second, k[i].second, (t - k[i - 1].first) / span);
    }
  return k.back().second;
}

void Particles3D::spawn(P& p, const glm::mat4& world) {
  auto r = [&](float lo, float hi) { return float(rng_.randf_range(lo, hi)); };
  glm::vec3 local{r(-1, 1) * emission_box.x, r(-1, 1) * emission_box.y, r(-1, 1) * emission_box.z};
  if (emission_sphere > 0.0f) {
    glm::vec3 d;
    // Redrawing until the point falls inside the unit ball gives an even spread through the
    // volume, at the cost of a varying number of random draws.
    do d = {r(-1, 1), r(-1, 1), r(-1, 1)};
    while (glm::dot(d, d) > 1.0f);
    local += d * emission_sphere;
  }
  p.pos = glm::vec3(world * glm::vec4(local, 1.0f));
  // Direction within the spread cone around `direction` (in the emitter's orientation).
  glm::vec3 dir = glm::length(direction) > 1e-6f ? glm::normalize(direction) : glm::vec3(0, 1, 0);
  const float spread = glm::radians(std::clamp(spread_deg, 0.0f, 180.0f));
  // Choosing the cosine evenly, not the angle, spreads directions evenly over the cone's cap
  // instead of crowding its axis. At 90 degrees, a draw of 0.5 gives cosine 0.5, or 60 degrees off
  // axis.
  const float cos_t = 1.0f - (1.0f - std::cos(spread)) * r(0, 1);
  const float sin_t = std::sqrt(std::max(0.0f, 1.0f - cos_t * cos_t));
  const float phi = r(0, glm::two_pi<float>());
  // The helper axis must not be parallel to dir, or the cross product is zero and can't be
  // normalized.
  glm::vec3 a = std::abs(dir.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  glm::vec3 u = glm::normalize(glm::cross(a, dir)), v = glm::cross(dir, u);
  glm::vec3 d = dir * cos_t + (u * std::cos(phi) + v * std::sin(phi)) * sin_t;
  // Normalizing again removes the emitter's scale, so speed depends on the velocity range alone.
  d = glm::normalize(glm::mat3(world) * d);
  p.vel = d * r(velocity_min, std::max(velocity_min, velocity_max));
  p.age = 0.0f;
  // The floor keeps age / life in write_instances from dividing by zero.
  p.life = std::max(0.01f, lifetime);
  p.scale = r(scale_min, std::max(scale_min, scale_max));
  p.axis = glm::normalize(glm::vec3(r(-1, 1), r(-1, 1), r(-1, 1)) + glm::vec3(0, 1e-3f, 0));
  p.angle = r(0, glm::two_pi<float>());
  p.spin = r(-spin, spin);
  p.alive = true;
}

void Particles3D::advance(float dt) {
  dt = std::max(0.0f, dt);
  const int n = std::clamp(amount, 0, 100000);
  if (int(ps_.size()) != n) ps_.resize(size_t(n));
  const glm::mat4 world = global_transform();
  // Emission.
  if (emitting_ && n > 0) {
    const float life = std::max(0.01f, lifetime);
    const float span = life * (1.0f - std::clamp(explosiveness, 0.0f, 1.0f));
    cycle_time_ += dt;
    // The + 1 releases the first particle straight away: 10 particles over 1 s have 3 due at 0.25
    // s. Full explosiveness makes span 0 and all of them due at once.
    int due = span <= 0.0f ? n : std::min(n, int(std::floor(cycle_time_ / span * n)) + 1);
    while (emitted_ < due) {
      auto it = std::find_if(ps_.begin(), ps_.end(), [](const P& p) { return !p.alive; });
      // With no free slot, the rest stay due and are tried again on the next call.
      if (it == ps_.end()) break;
      spawn(*it, world);
      ++emitted_;
    }
    if (cycle_time_ >= life) {
      if (one_shot) {
        emitting_ = false;
        cycle_done_ = true;
      } else {
        // Subtracting keeps the time beyond the cycle's end, so the rate doesn't drift with frame
        // length.
        cycle_time_ -= life;
        emitted_ = 0;
      }
    }
  }
  // Motion.
  for (auto& p : ps_) {
    if (!p.alive) continue;
    p.age += dt;
    // Expiring here, before writing, means that age / life stays below 1 for whatever is drawn.
    if (p.age >= p.life) {
      p.alive = false;
      continue;
    }
    p.vel += gravity * dt;
    if (damping > 0.0f) {
      const float sp = glm::length(p.vel);
      // Takes a fixed amount of speed per second and stops at 0 instead of reversing: speed 5 with
      // damping 2 over 0.5 s becomes 4.
      if (sp > 0.0f) p.vel *= std::max(0.0f, sp - damping * dt) / sp;
    }
    p.pos += p.vel * dt;
    p.angle += p.spin * dt;
  }
  write_instances();
  if (cycle_done_ && alive_count() == 0) {
    // Cleared before the signal, so a handler that calls advance again doesn't set it off twice.
    cycle_done_ = false;
    finished.emit();
  }
}

void Particles3D::write_instances() {
  const glm::mat4 inv = glm::inverse(global_transform());
  int count = 0;
  for (auto& p : ps_) count += p.alive;
  if (instance_count() != count) set_instance_count(count);
  int i = 0;
  for (auto& p : ps_) {
    if (!p.alive) continue;
    const float t = p.age / p.life;
    const float s = size * p.scale * sample(scale_curve, t);
    glm::mat4 m = glm::translate(glm::mat4(1.0f), p.pos);
    // Without spin a cube stays unrotated, since its random starting angle is skipped as well.
    if (shape_ == ParticleShape::Cube && p.spin != 0.0f) m = glm::rotate(m, p.angle, p.axis);
    m = glm::scale(m, glm::vec3(std::max(s, 0.0f)));
    // i counts living particles only, which packs them at the front and fills exactly the count
    // set above.
    set_instance_transform(i, inv * m);
    set_instance_color(i, color * sample(color_ramp, t));
    ++i;
  }
  set_visible_count(-1);
}

}  // namespace vo::render
