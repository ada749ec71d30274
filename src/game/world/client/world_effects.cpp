/*
 * Adds short-lived visuals as children of this node and lets them remove themselves. Shards move
 * and expire in their own process, while popups, burst cubes and rings are driven by tweens that
 * free them at the end. Larger shapes such as slashes and pillars are handed to a kit built on
 * this node and its generator. Shake and hitstop add no node: one raises the camera rig's shake,
 * the other slows the whole tree for a moment.
 */
#include "game/world/client/world_effects.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/clock.h"
#include "game/models/client/floating_label.h"
#include "platform/collision/collision.h"
#include "platform/render/text.h"
#include "platform/scene/timers.h"
#include "platform/scene/tween.h"

namespace vo::world {

namespace {
// A bouncing shard: flies, falls, bounces on the ground found below it, spins, shrinks, goes.
class Shard : public render::MeshInstance3D {
 public:
  // floor_y is the lowest height for the shard's centre, not for its underside.
  Shard(render::MeshRef m, render::MaterialRef mat, glm::vec3 vel, glm::vec3 spin, float floor_y)
      : MeshInstance3D(std::move(m), std::move(mat), "Shard"), vel_(vel), spin_(spin), floor_y_(floor_y) {}

 protected:
  void process(double dt) override {
    t_ += dt;
    // Gravity goes into the velocity before the move, so the position uses this frame's speed.
    vel_.y -= float(24.0 * dt);
    glm::vec3 p = position() + vel_ * float(dt);
    if (p.y < floor_y_) {
      p.y = floor_y_;
      // Taking the absolute value always sends the shard upwards: hitting at -5 it leaves at 2,
      // and sideways speed drops to 70 percent.
      vel_.y = std::abs(vel_.y) * 0.4f;
      vel_.x *= 0.7f;
      vel_.z *= 0.7f;
    }
    set_position(p);
    set_rotation(rotation() + spin_ * float(dt));
    // Full size until 1.4 s, then linear to nothing at 1.8 s; at 1.6 s the scale is 0.5.
    if (t_ > 1.4) set_scale(glm::vec3(float(std::max(0.0, 1.0 - (t_ - 1.4) / 0.4))));
    if (t_ >= 1.8) queue_free();
  }

 private:
  glm::vec3 vel_, spin_;
  float floor_y_;
  double t_ = 0.0;
};

render::MaterialRef cube_mat(glm::vec3 color, bool glow) {
  // The factor can lift a channel above 1: 0.8 becomes 1.28.
  if (glow) return render::make_unshaded({color * 1.6f, 1.0f});
  return render::make_lit({color, 1.0f});
}
}  // namespace

WorldEffects::WorldEffects(CameraRig& rig, services::Services services, render::MaterialRef tele_mat)
    : Node3D("Effects"),
      rig_(rig),
      services_(services),
      tele_mat_(std::move(tele_mat)),
      rng_(uint64_t(mono_time() * 1e6) ^ 0x66780000ull) {}

// Built anew for each call, so a change to the few-lights option counts from the next effect. It
// points at this node and its generator and must not outlive them.
fx::Kit WorldEffects::kit() { return fx::Kit{this, &rng_, services_.few_lights()}; }

render::MeshInstance3D* WorldEffects::make_tele() {
  // Made on first need if none was passed in, then shared by later telegraphs; changing its
  // parameters changes them together.
  if (!tele_mat_) tele_mat_ = fx::telegraph_mat();
  auto* t = add<render::MeshInstance3D>(render::Mesh::from_data(render::mesh_cylinder(1.0f, 0.05f, 24)), tele_mat_,
                                        "Telegraph");
  // Nothing here frees the telegraph; that is left to whoever asked for it.
  t->cast_shadow = false;
  return t;
}

void WorldEffects::popup(std::string_view text, glm::vec3 at, glm::vec3 color, bool big) {
  auto* l = models::floating_label(this, "Popup", big ? 0.0016f : 0.0011f, 32, 10, std::string(text));
  l->set_modulate({color, 1.0f});
  l->set_outline_modulate({0.1f, 0.05f, 0.05f, 1.0f});
  l->render_priority = 10;
  // A small sideways scatter keeps numbers shown at the same spot from covering each other.
  const glm::vec3 start = at + glm::vec3(float(rng_.randf_range(-0.3, 0.3)), 0.0f, float(rng_.randf_range(-0.3, 0.3)));
  l->set_global_position(start);
  if (!tree()) return;
  // A checked reference, because the label can be freed while the tween still runs.
  Ref<render::Label3D> r(l);
  auto tw = tree()->tweens().create(r);
  // The value runs from 0 to 0.85 in 0.85 s, so t is simply the elapsed seconds. The label rises
  // 1.2 units, fast at first, and fades from 0.5 s until it is gone at the end.
  tw->value<double>(
      [r, start](double t) {
        if (!r) return;
        r->set_global_position(start + glm::vec3(0.0f, 1.2f * float(ease(t / 0.8, Trans::Cubic, Ease::Out)), 0.0f));
        r->set_alpha(float(1.0 - std::clamp((t - 0.5) / 0.35, 0.0, 1.0)));
      },
      0.0, 0.85, 0.85);
  tw->on_finished([r] {
    if (r) r->queue_free();
  });
}

void WorldEffects::burst(glm::vec3 at, glm::vec3 color, int count, double spread) {
  // The tween is what moves and frees a cube, so without a tree none is made.
  if (!tree()) return;
  for (int i = 0; i < count; ++i) {
    const float e = float(rng_.randf_range(0.08, 0.14));
    auto* c = add<render::MeshInstance3D>(render::Mesh::from_data(render::mesh_box(glm::vec3(e))), cube_mat(color, true),
                                          "BurstCube");
    c->cast_shadow = false;
    c->set_global_position(at);
    // The vertical part is never negative, so cubes fly outwards and up: with spread 2 a cube ends
    // 0.4 to 2.4 above the start.
    const glm::vec3 to = at + glm::vec3(float(rng_.randf_range(-1, 1)), float(rng_.randf_range(0.2, 1.2)),
                                        float(rng_.randf_range(-1, 1))) *
                                  float(spread);
    Ref<render::MeshInstance3D> r(c);
    auto tw = tree()->tweens().create(r);
    tw->value<double>(
        [r, at, to](double t) {
          if (!r) return;
          r->set_global_position(at + (to - at) * float(ease(t / 0.35, Trans::Quad, Ease::Out)));
          // Shrinking starts at 0.1 s and reaches zero at 0.45 s, just as the tween ends.
          r->set_scale(glm::vec3(float(1.0 - std::clamp((t - 0.1) / 0.35, 0.0, 1.0))));
        },
        0.0, 0.45, 0.45);
    tw->on_finished([r] {
      if (r) r->queue_free();
    });
  }
}

void WorldEffects::shatter(glm::vec3 at, const std::vector<glm::vec3>& colors, int count) {
  // An empty colour list gives white shards.
  static const std::vector<glm::vec3> kWhite = {glm::vec3(1.0f)};
  const std::vector<glm::vec3>& cols = colors.empty() ? kWhite : colors;
  // The fallback when there is no tree or the ray finds no ground within 6 units below.
  float floor_y = at.y - 1.0f;
  if (tree()) {
    RayHit h = tree()->collision().raycast(at, at - glm::vec3(0.0f, 6.0f, 0.0f), 1);
    if (h.hit) floor_y = h.point.y;
  }
  for (int i = 0; i < count; ++i) {
    const float s = float(rng_.randf_range(0.14, 0.24));
    auto u = [this](double lo, double hi) { return float(rng_.randf_range(lo, hi)); };
    // Colours are handed out in turn: with 3 colours, shard 4 gets the second. Half the edge
    // length is added to the floor, so a cube of 0.2 stops with its centre 0.1 above the ground.
    auto* sh = add_child(std::make_unique<Shard>(render::Mesh::from_data(render::mesh_box(glm::vec3(s))),
                                                 cube_mat(cols[size_t(i) % cols.size()], false),
                                                 glm::vec3(u(-3, 3), u(3, 6), u(-3, 3)),
                                                 glm::vec3(u(-8, 8), u(-8, 8), u(-8, 8)), floor_y + s * 0.5f));
    sh->set_global_position(at + glm::vec3(u(-0.3, 0.3), u(-0.4, 0.4), u(-0.3, 0.3)));
  }
}

void WorldEffects::ring(glm::vec3 at, double r, glm::vec3 color) {
  // One material per ring, since the tween changes its alpha and a shared one would fade other
  // rings too.
  auto m = render::make_unshaded({color, 0.8f}, render::Blend::Alpha);
  auto* n = add<render::MeshInstance3D>(render::Mesh::from_data(render::mesh_torus(0.92f, 1.0f, 24, 4)), m, "Ring");
  n->cast_shadow = false;
  // Lifted a little so the ring does not flicker against the ground.
  n->set_global_position(at + glm::vec3(0.0f, 0.08f, 0.0f));
  n->set_scale({0.3f, 1.0f, 0.3f});
  if (!tree()) return;
  Ref<render::MeshInstance3D> ref(n);
  auto tw = tree()->tweens().create(ref);
  tw->value<double>(
      [ref, m, r](double t) {
        if (!ref) return;
        // Grows from 0.3 to r within 0.25 s; for r = 3 the halfway point of the easing gives 1.65.
        // Height stays at 1, so only the width changes.
        const float s = 0.3f + (float(r) - 0.3f) * float(ease(t / 0.25, Trans::Quad, Ease::Out));
        ref->set_scale({s, 1.0f, s});
        m->albedo.a = 0.8f * float(1.0 - std::clamp((t - 0.15) / 0.35, 0.0, 1.0));
      },
      0.0, 0.5, 0.5);
  tw->on_finished([ref] {
    if (ref) ref->queue_free();
  });
}

// Takes the larger value, so a weak hit neither cuts a strong shake short nor adds to it.
void WorldEffects::shake(double amount) { rig_.shake_amt = std::max(rig_.shake_amt, float(amount)); }

void WorldEffects::hitstop(double seconds) {
  SceneTree* t = tree();
  // A second hitstop during the first is ignored, not added on, and time already slowed by
  // something else is left alone, as the end of this one would set it back to 1.
  if (!t || hitstop_on_ || t->time_scale() < 0.99) return;
  hitstop_on_ = true;
  t->set_time_scale(0.12);
  // Counted in real time: on the slowed clock, 0.06 s would last 0.5 s.
  t->timers().after(
      this, seconds,
      [this] {
        hitstop_on_ = false;
        if (tree()) tree()->set_time_scale(1.0);
      },
      Clock::Real);
}

// Leaving the tree in the middle of a hitstop restores normal speed here, since the tree outlives
// this node and would otherwise be left at 0.12. Without a hitstop of its own it does not touch
// the time scale.
void WorldEffects::exit() {
  if (hitstop_on_ && tree()) tree()->set_time_scale(1.0);
  hitstop_on_ = false;
}

void WorldEffects::slash(glm::vec3 at, glm::vec3 facing, glm::vec3 color, double r, double dur, double arc,
                         double tilt) {
  // The kit works in float, so this call and the ones below narrow their sizes and angles;
  // durations stay double.
  kit().slash(at, facing, color, float(r), dur, float(arc), float(tilt));
}
void WorldEffects::shockwave(glm::vec3 at, double r, glm::vec3 color, double dur) {
  kit().shockwave(at, float(r), color, dur);
}
void WorldEffects::cracks(glm::vec3 at, double r, glm::vec3 color) { kit().cracks(at, float(r), color); }
void WorldEffects::pillar(glm::vec3 at, double h, double r, glm::vec3 color, double dur) {
  kit().pillar(at, float(h), float(r), color, dur);
}
void WorldEffects::impact(glm::vec3 at, double r, glm::vec3 color, bool big) { kit().impact(at, float(r), color, big); }

}  // namespace vo::world
