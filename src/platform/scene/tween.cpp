/*
 * Plays a list of timed steps, sorted into numbered groups that run one after another. The builder
 * calls go through add_step, which gives each step its group; advance then walks the groups,
 * feeding eased progress to the setters and carrying spare time onward. Tweens::update drives each
 * tween with the time of its clock and drops those no longer running.
 */
#include "platform/scene/tween.h"

#include <algorithm>
#include <cmath>

namespace vo {

namespace {
constexpr double kBack = 1.70158;

double ease_in(double t, Trans trans) {
  switch (trans) {
    case Trans::Linear: return t;
    case Trans::Sine: return 1.0 - std::cos(t * 1.5707963267948966);
    case Trans::Quad: return t * t;
    case Trans::Cubic: return t * t * t;
    case Trans::Quart: return t * t * t * t;
    // Negative until t is about 0.63: at t = 0.5 it gives about -0.088, so the value first moves
    // away from its target. It still ends at exactly 1.
    case Trans::Back: return t * t * ((kBack + 1.0) * t - kBack);
  }
  return t;
}
}  // namespace

double ease(double t, Trans trans, Ease e) {
  t = std::clamp(t, 0.0, 1.0);
  switch (e) {
    case Ease::In: return ease_in(t, trans);
    case Ease::Out: return 1.0 - ease_in(1.0 - t, trans);
    case Ease::InOut:
      // Two half-size copies of the curve, the second one mirrored, meeting at 0.5. With Quad, t =
      // 0.25 gives 0.125 and t = 0.75 gives 0.875.
      return t < 0.5 ? 0.5 * ease_in(2.0 * t, trans) : 1.0 - 0.5 * ease_in(2.0 - 2.0 * t, trans);
  }
  return t;
}

// Opens a new group unless the step is marked parallel. The first step stays in group 0 either
// way, so group numbers have no gaps and advance can take an empty group as the end.
Tween& Tween::add_step(Step s) {
  if (!steps_.empty() && !(next_parallel_ || all_parallel_)) ++next_group_;
  s.group = next_group_;
  next_parallel_ = false;
  // Written as a negation so that NaN becomes 0 too; a NaN duration would never compare as
  // reached.
  if (!(s.duration > 0.0)) s.duration = 0.0;
  steps_.push_back(std::move(s));
  return *this;
}

Tween& Tween::interval(double seconds) {
  Step s;
  s.duration = seconds;
  return add_step(std::move(s));
}

Tween& Tween::callback(std::function<void()> fn) {
  Step s;
  s.call = std::move(fn);
  return add_step(std::move(s));
}

Tween& Tween::parallel() {
  next_parallel_ = true;
  return *this;
}

Tween& Tween::set_parallel(bool on) {
  all_parallel_ = on;
  return *this;
}

// Leaves loops_done_ alone, since advance counts loops across restarts. Clearing started makes
// begin run again, so property() reads a fresh start value on each loop.
void Tween::restart() {
  for (auto& s : steps_) {
    s.started = false;
    s.ended = false;
    s.t = 0.0;
  }
  group_index_ = 0;
}

bool Tween::advance(double dt) {
  if (!running()) return false;
  double left = dt;
  // Runs groups in order; time left over by a finished group flows into the next one.
  for (int guard = 0; guard < 100000; ++guard) {
    if (!running()) return false;
    int g = int(group_index_);
    bool any = false, group_done = true;
    double used = 0.0;
    for (auto& s : steps_) {
      if (s.group != g) continue;
      any = true;
      if (s.ended) continue;
      if (!s.started) {
        s.started = true;
        if (s.begin) s.begin();
        // Any callback may kill the tween or free its owner, so running() is asked again after
        // each one.
        if (!running()) return false;
      }
      double take = std::min(left, s.duration - s.t);
      s.t += take;
      used = std::max(used, take);
      if (s.apply) {
        // A step without duration goes straight to its end value, which also avoids dividing 0 by
        // 0.
        double k = s.duration > 0.0 ? s.t / s.duration : 1.0;
        s.apply(ease(k, s.trans, s.ease));
        if (!running()) return false;
      }
      if (s.t >= s.duration) {
        s.ended = true;
        if (s.call) {
          s.call();
          if (!running()) return false;
        }
      } else {
        group_done = false;
      }
    }
    if (!any) {
      // past the last group: one loop is over
      ++loops_done_;
      if (loops_ > 0 && loops_done_ >= loops_) {
        done_ = true;
        if (finished_) finished_();
        return false;
      }
      restart();
      // With time left, the next loop starts within this update. If the steps take no time, left
      // never shrinks, and guard is what ends an endless repeat.
      if (left <= 0.0) return true;
      continue;
    }
    if (!group_done) return true;
    // The longest step of the group sets the time used: steps of 0.2 and 0.5 with dt 0.6 leave 0.1
    // for the next group.
    left -= used;
    ++group_index_;
  }
  return true;
}

std::shared_ptr<Tween> Tweens::create() {
  auto t = std::make_shared<Tween>();
  list_.push_back(t);
  return t;
}

std::shared_ptr<Tween> Tweens::create_owned(const LifeToken& owner) {
  auto t = create();
  t->owner_ = Owner(owner);
  return t;
}

void Tweens::update(double game_dt, double real_dt) {
  const size_t n = list_.size();
  for (size_t i = 0; i < n; ++i) {
    auto t = list_[i];  // a callback may create tweens (reallocating the list)
    t->advance(t->clock() == Clock::Real ? real_dt : game_dt);
  }
  std::erase_if(list_, [](const std::shared_ptr<Tween>& t) { return !t->running(); });
}

size_t Tweens::running() const {
  return size_t(std::count_if(list_.begin(), list_.end(), [](auto& t) { return t->running(); }));
}

}  // namespace vo
