// One-shot timers in game time (scaled, frozen while the time scale is 0) or real time.
// A timer with an owner is dropped without firing once the owner is gone.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/jobs/life_token.h"
#include "platform/scene/node.h"
#include "platform/scene/signal.h"

namespace vo {

namespace detail {
struct TimerState {
  double left = 0.0;
  Clock clock = Clock::Game;
  bool active = true;
  Owner owner;
  std::function<void()> fn;
  Signal<> timeout;
};
}  // namespace detail

class TimerHandle {
 public:
  TimerHandle() = default;
  explicit TimerHandle(std::shared_ptr<detail::TimerState> s) : s_(std::move(s)) {}
  // Stops the timer without firing.
  void cancel() {
    if (s_) s_->active = false;
  }
  // Waiting: not yet fired, not cancelled, owner alive.
  bool active() const { return s_ && s_->active && s_->owner.alive(); }
  double time_left() const { return active() ? s_->left : 0.0; }
  // Emitted when the timer fires (after its callback).
  Signal<>* timeout() const { return s_ ? &s_->timeout : nullptr; }

 private:
  std::shared_ptr<detail::TimerState> s_;
};

class Timers {
 public:
  // Runs fn after `seconds` on the given clock (0 or less: on the next update).
  TimerHandle after(double seconds, std::function<void()> fn, Clock clock = Clock::Game);
  template <class T>
  TimerHandle after(const Ref<T>& owner, double seconds, std::function<void()> fn,
                    Clock clock = Clock::Game) {
    return add(seconds, std::move(fn), clock, Owner(owner.token()));
  }
  template <class T>
  TimerHandle after(T* owner, double seconds, std::function<void()> fn, Clock clock = Clock::Game) {
    return after(Ref<T>(owner), seconds, std::move(fn), clock);
  }
  TimerHandle after(const LifeToken& owner, double seconds, std::function<void()> fn,
                    Clock clock = Clock::Game) {
    return add(seconds, std::move(fn), clock, Owner(owner));
  }

  // Called by the tree once per frame. Timers started from a callback count from the next update.
  void update(double game_dt, double real_dt);
  // Timers still waiting.
  size_t pending() const;
  void clear();

 private:
  TimerHandle add(double seconds, std::function<void()> fn, Clock clock, Owner owner);
  std::vector<std::shared_ptr<detail::TimerState>> list_;
};

}  // namespace vo
