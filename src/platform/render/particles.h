// CPU particles: an emitter node that simulates its particles each frame and draws them as
// instances of a small quad (camera-facing) or cube. Particles live in world space, so a moving
// emitter leaves its trail behind.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "core/rng.h"
#include "platform/render/nodes.h"

namespace vo::render {

enum class ParticleShape : uint8_t { Quad, Cube };

class Particles3D : public MultiMeshInstance3D {
 public:
  explicit Particles3D(std::string name = "Particles3D", ParticleShape shape = ParticleShape::Quad);

  int amount = 8;
  float lifetime = 1.0f;
  bool one_shot = false;
  float explosiveness = 0.0f;  // 0: spread over the lifetime, 1: all at once
  glm::vec3 direction{0, 1, 0};
  float spread_deg = 45.0f;
  float velocity_min = 1.0f, velocity_max = 1.0f;
  glm::vec3 gravity{0, -9.8f, 0};
  float damping = 0.0f;  // velocity lost per second (units/s^2)
  float size = 0.1f;     // edge of a particle at scale 1
  float scale_min = 1.0f, scale_max = 1.0f;
  glm::vec3 emission_box{0};  // half extents of the spawn box around the emitter
  float emission_sphere = 0.0f;
  glm::vec4 color{1, 1, 1, 1};  // sRGB, times the ramp
  // Keys (t in 0..1 of a particle's life, value); empty: constant 1 / white.
  std::vector<std::pair<float, float>> scale_curve;
  std::vector<std::pair<float, glm::vec4>> color_ramp;
  float spin = 0.0f;  // cube spin, radians per second at most

  void set_emitting(bool on);
  bool emitting() const { return emitting_; }
  // Starts a new cycle (kills the live particles).
  void restart();
  int alive_count() const;
  void set_seed(uint64_t seed) { rng_.seed(seed); }
  // Moves the simulation by dt seconds (process() calls it; tests may call it directly).
  void advance(float dt);
  // Emitted when a one-shot cycle has ended and its last particle died.
  Signal<> finished;

  // Additive or alpha-blended unshaded look for the default material.
  void set_blend(Blend b);
  MaterialRef material() const { return mat_; }

 protected:
  void process(double dt) override { advance(float(dt)); }

 private:
  struct P {
    glm::vec3 pos, vel, axis;
    float age = 0, life = 1, scale = 1, angle = 0, spin = 0;
    bool alive = false;
  };
  void spawn(P& p, const glm::mat4& world);
  void write_instances();
  static float sample(const std::vector<std::pair<float, float>>& k, float t);
  static glm::vec4 sample(const std::vector<std::pair<float, glm::vec4>>& k, float t);

  std::vector<P> ps_;
  Pcg32 rng_;
  MaterialRef mat_;
  ParticleShape shape_;
  bool emitting_ = true;
  bool cycle_done_ = false;
  float cycle_time_ = 0.0f;
  int emitted_ = 0;
};

}  // namespace vo::render
