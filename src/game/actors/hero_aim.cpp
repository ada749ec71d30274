/*
 * Turns input and the list of foes into ground directions and points, without touching any state.
 * Both aim functions branch on the mode: touch scores the foes, the demo relies on facing or the
 * nearest foe, and the desktop falls through the switch to the mouse point. Foes are passed back
 * as indices into the caller's span, with -1 for none, so an index must be tested before use.
 */
#include "game/actors/hero_aim.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace vo::actors {

namespace {
glm::vec3 flat_unit(glm::vec3 v) {
  v.y = 0.0f;
  const float l = glm::length(v);
  // A vector that points straight up or down has no ground direction and gives zero instead of a
  // division by almost nothing.
  return l > 1e-6f ? v / l : glm::vec3(0.0f);
}
float flat_len(glm::vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }
}  // namespace

glm::vec3 cam_dir(const glm::mat3& basis, glm::vec2 input) {
  // The camera looks along its negative z axis; flattening removes its pitch, so looking down does
  // not slow the movement.
  const glm::vec3 forward = flat_unit(-basis[2]);
  const glm::vec3 right = flat_unit(basis[0]);
  glm::vec3 d = right * input.x - forward * input.y;
  const float l = glm::length(d);
  if (l > 1.0f) d /= l;
  return d;
}

float target_score(glm::vec3 from, glm::vec3 facing, const Foe& foe) {
  glm::vec3 off = foe.pos - from;
  off.y = 0.0f;
  const float d = glm::length(off);
  // Facing is worth up to 4 units of distance either way: a foe 6 straight ahead scores -6 + 4 =
  // -2 and beats one 3 straight behind at -3 - 4 = -7.
  return -d + 4.0f * glm::dot(facing, off) / std::max(d, 0.01f);
}

int auto_target(glm::vec3 from, glm::vec3 facing, std::span<const Foe> foes, float max_d) {
  int best = -1;
  float best_score = 0.0f;
  for (size_t i = 0; i < foes.size(); ++i) {
    const Foe& f = foes[i];
    if (!f.alive) continue;
    if (flat_len(f.pos - from) > max_d + f.hit_radius) continue;
    const float s = target_score(from, facing, f);
    // Scores are often negative, so the first candidate is taken by the index test and not by
    // comparison with the initial 0.
    if (best < 0 || s > best_score) {
      best = int(i);
      best_score = s;
    }
  }
  return best;
}

int nearest_foe(glm::vec3 from, std::span<const Foe> foes, float max_d) {
  int best = -1;
  float best_d = max_d;
  for (size_t i = 0; i < foes.size(); ++i) {
    if (!foes[i].alive) continue;
    const float d = glm::length(foes[i].pos - from);
    if (d < best_d) {
      best = int(i);
      best_d = d;
    }
  }
  return best;
}

glm::vec3 flat_dir_or(glm::vec3 from, glm::vec3 to, glm::vec3 fallback) {
  glm::vec3 off = to - from;
  off.y = 0.0f;
  const float l = glm::length(off);
  return l > 0.1f ? off / l : fallback;
}

glm::vec3 aim_dir(const AimView& v) {
  switch (v.mode) {
    case AimMode::Touch: {
      const int t = auto_target(v.pos, v.facing, v.foes, 14.0f);
      return t < 0 ? v.facing : flat_dir_or(v.pos, v.foes[size_t(t)].pos, v.facing);
    }
    case AimMode::Demo:
      return v.facing;
    case AimMode::Desktop:
      break;
  }
  return flat_dir_or(v.pos, v.mouse_point, v.facing);
}

glm::vec3 aim_target(const AimView& v, float max_d) {
  switch (v.mode) {
    case AimMode::Touch: {
      const int t = auto_target(v.pos, v.facing, v.foes, max_d);
      // With no foe to pick, the point lies 6 ahead, or nearer when the skill reaches less far.
      if (t < 0) return v.pos + v.facing * std::min(6.0f, max_d);
      const glm::vec3 p = v.foes[size_t(t)].pos;
      return {p.x, v.pos.y, p.z};
    }
    case AimMode::Demo: {
      // The demo searches within a fixed 14, whatever max_d is, and keeps the foe's own height.
      const int t = nearest_foe(v.pos, v.foes, 14.0f);
      return t < 0 ? v.pos + v.facing * 6.0f : v.foes[size_t(t)].pos;
    }
    case AimMode::Desktop:
      break;
  }
  glm::vec3 off = v.mouse_point - v.pos;
  off.y = 0.0f;
  const float l = glm::length(off);
  // A mouse point 10 away with max_d 8 is scaled by 0.8, which keeps its direction.
  if (l > max_d) off *= max_d / l;
  return {v.pos.x + off.x, v.pos.y, v.pos.z + off.z};
}

}  // namespace vo::actors
