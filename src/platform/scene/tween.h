// Tweens: timed interpolation of any value through a setter, with the game's easings, steps in
// sequence or in parallel, callbacks, and an end callback. A tween bound to an owner stops (without
// its end callback) once the owner is gone.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/jobs/life_token.h"
#include "platform/scene/node.h"

namespace vo {

enum class Trans : uint8_t { Linear, Sine, Quad, Cubic, Quart, Back };
enum class Ease : uint8_t { In, Out, InOut };

// Maps progress t in [0, 1] through an easing curve (t is clamped; Back overshoots in between).
double ease(double t, Trans trans, Ease ease);

template <class V>
inline V lerp_value(const V& a, const V& b, double t) {
  return a + (b - a) * static_cast<float>(t);
}
template <>
inline double lerp_value<double>(const double& a, const double& b, double t) {
  return a + (b - a) * t;
}

class Tween : public std::enable_shared_from_this<Tween> {
 public:
  // Interpolates from `from` to `to` over `seconds`, calling set each update.
  // V: float, double, glm::vec2, glm::vec3 (also colours), glm::vec4.
  template <class V>
  Tween& value(std::function<void(V)> set, V from, V to, double seconds,
               Trans trans = Trans::Linear, Ease e = Ease::InOut) {
    return add_step(make_value_step<V>(std::move(set), nullptr, from, to, seconds, trans, e));
  }
  // Like value(), but the start is read through `get` when the step begins.
  template <class V>
  Tween& property(std::function<V()> get, std::function<void(V)> set, V to, double seconds,
                  Trans trans = Trans::Linear, Ease e = Ease::InOut) {
    return add_step(make_value_step<V>(std::move(set), std::move(get), V{}, to, seconds, trans, e));
  }
  Tween& interval(double seconds);
  Tween& callback(std::function<void()> fn);
  // The next step runs together with the previous one.
  Tween& parallel();
  // All following steps run together with the previous one (true) or in sequence (false).
  Tween& set_parallel(bool on = true);
  Tween& set_clock(Clock c) { clock_ = c; return *this; }
  // Repeats the whole tween (0: forever).
  Tween& set_loops(int loops) { loops_ = loops; return *this; }
  Tween& on_finished(std::function<void()> fn) { finished_ = std::move(fn); return *this; }

  // Stops at once; no further setter or callback runs.
  void kill() { alive_ = false; }
  bool running() const { return alive_ && !done_ && owner_.alive(); }
  bool finished() const { return done_; }
  Clock clock() const { return clock_; }

  // Advances by dt; returns false once the tween is over (finished, killed or owner gone).
  bool advance(double dt);

 private:
  friend class Tweens;
  struct Step {
    double duration = 0.0;
    int group = 0;  // steps of the same group run together
    std::function<void()> begin;           // reads the start value, if any
    std::function<void(double)> apply;     // eased progress 0..1 (raw; the step eases it)
    std::function<void()> call;            // a callback step
    Trans trans = Trans::Linear;
    Ease ease = Ease::InOut;
    bool started = false;
    bool ended = false;
    double t = 0.0;
  };
  template <class V>
  Step make_value_step(std::function<void(V)> set, std::function<V()> get, V from, V to,
                       double seconds, Trans trans, Ease e) {
    auto start = std::make_shared<V>(from);
    Step s;
    s.duration = seconds;
    s.trans = trans;
    s.ease = e;
    if (get) s.begin = [start, get = std::move(get)] { *start = get(); };
    s.apply = [start, to, set = std::move(set)](double k) { set(lerp_value<V>(*start, to, k)); };
    return s;
  }
  Tween& add_step(Step s);
  void restart();

  std::vector<Step> steps_;
  int next_group_ = 0;
  bool next_parallel_ = false;
  bool all_parallel_ = false;
  size_t group_index_ = 0;  // current group
  Clock clock_ = Clock::Game;
  int loops_ = 1;
  int loops_done_ = 0;
  bool alive_ = true;
  bool done_ = false;
  Owner owner_;
  std::function<void()> finished_;
};

class Tweens {
 public:
  // A new tween driven by the tree each frame; it starts on the next update.
  std::shared_ptr<Tween> create();
  template <class T>
  std::shared_ptr<Tween> create(const Ref<T>& owner) {
    return create_owned(owner.token());
  }
  template <class T>
  std::shared_ptr<Tween> create(T* owner) {
    return create(Ref<T>(owner));
  }
  std::shared_ptr<Tween> create_owned(const LifeToken& owner);
  void update(double game_dt, double real_dt);
  size_t running() const;
  void clear() { list_.clear(); }

 private:
  std::vector<std::shared_ptr<Tween>> list_;
};

}  // namespace vo
