// The one-shot effect kit: short-lived 3D effects (a point-light flash, expanding rings, a dome,
// particle bursts, a light pillar, a branching lightning bolt, ground cracks, a sword-slash
// ribbon, a climbing spiral of cubes), the ground impact and the fire burst made of them, and two emitters that follow a
// node (trail, aura). Each one-shot effect puts its nodes under the kit's parent in world
// coordinates, animates them on its own node and frees itself; the caller keeps no handle.
#pragma once
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "core/rng.h"
#include "platform/render/particles.h"
#include "platform/render/resources.h"
#include "platform/scene/node.h"

namespace vo::fx {

// Branches of a lightning bolt branch again at most this many generations deep.
inline constexpr int kMaxBoltDepth = 3;

// An effect material: unshaded, additive with alpha, both faces, vertex colour multiplied.
render::MaterialRef mat(glm::vec3 col, float alpha = 1.0f);
// The ground telegraph material (where an attack will land): unshaded orange-red at 45 % alpha,
// blended, casting no shadow; a new one a call.
render::MaterialRef telegraph_mat();

// What the effects are made under and drawn with: the parent node (the world in play), the
// shared random source and the lights option.
struct Kit {
  Node* w = nullptr;
  Pcg32* rng = nullptr;
  bool few_lights = false;

  void flash(glm::vec3 pos, glm::vec3 col, float energy = 4.0f, float rng_ = 7.0f, double dur = 0.35) const;
  void shockwave(glm::vec3 pos, float r, glm::vec3 col, double dur = 0.45, float width = 0.18f, float y = 0.1f) const;
  void dome(glm::vec3 pos, float r, glm::vec3 col, double dur = 0.4, float alpha = 0.35f) const;
  void particles(glm::vec3 pos, glm::vec3 col, int amount = 24, float vel = 6.0f, float size = 0.12f,
                 float life = 0.7f, glm::vec3 gravity = {0, -9, 0}, float spread = 180.0f, glm::vec3 dir = {0, 1, 0},
                 glm::vec4 col2 = {0, 0, 0, 0}) const;
  void pillar(glm::vec3 pos, float h, float r, glm::vec3 col, double dur = 0.6) const;
  // From a to b; branches draw `depth` generations below the first bolt.
  void bolt(glm::vec3 a, glm::vec3 b, glm::vec3 col, float thick = 0.09f, float jitter = 0.45f, double dur = 0.22,
            int depth = 0) const;
  void cracks(glm::vec3 pos, float r, glm::vec3 col, int n = 7, double dur = 0.9) const;
  // A ribbon 0.9 above pos, ahead along facing; tilt above 90 rolls at random within +-0.5.
  void slash(glm::vec3 pos, glm::vec3 facing, glm::vec3 col, float r = 1.6f, double dur = 0.22, float arc = 2.2f,
             float tilt = 99.0f) const;
  // Glowing cubes climbing 1.5 turns to height h while the radius narrows by 40 %, then fading.
  void spiral(glm::vec3 pos, glm::vec3 col, float r = 1.2f, float h = 2.4f, double dur = 0.9, int amount = 26) const;
  void impact(glm::vec3 pos, float r, glm::vec3 col, bool big = false) const;
  void fire_burst(glm::vec3 pos, float r) const;

  double u(double lo, double hi) const { return rng ? rng->randf_range(lo, hi) : (lo + hi) * 0.5; }
};

// A continuous emitter on `node` (a child of it, so it ends with it); particles stay where they
// were emitted. Returned for the caller to move or tune.
render::Particles3D* trail(Node3D* node, glm::vec3 col, int amount = 24, float size = 0.1f, float life = 0.35f);
// A rising ring of particles on `node`; dur <= 0 keeps it until the node is freed, else it stops
// emitting after dur and is freed 1.0 later (nothing happens if the node went first).
void aura(Node3D* node, glm::vec3 col, double dur, int amount = 18);

// A colour moved the fraction k toward white, or darkened by k.
glm::vec3 lighten(glm::vec3 c, float k);
glm::vec3 darken(glm::vec3 c, float k);

}  // namespace vo::fx
