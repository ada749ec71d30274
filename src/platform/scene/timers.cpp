/*
 * Runs one-shot callbacks after a delay. The list and the handles share each timer's state: add
 * stores it, update ages it on its own clock and fires it, and clearing active from either side
 * ends it without firing.
 */
#include "platform/scene/timers.h"

#include <algorithm>

namespace vo {

TimerHandle Timers::after(double seconds, std::function<void()> fn, Clock clock) {
  return add(seconds, std::move(fn), clock, Owner());
}

TimerHandle Timers::add(double seconds, std::function<void()> fn, Clock clock, Owner owner) {
  auto s = std::make_shared<detail::TimerState>();
  s->left = seconds == seconds ? seconds : 0.0;  // NaN fires at once instead of never
  s->clock = clock;
  s->owner = std::move(owner);
  s->fn = std::move(fn);
  list_.push_back(s);
  return TimerHandle(s);
}

void Timers::update(double game_dt, double real_dt) {
  // Only the timers that existed before this update advance; callbacks may add more.
  const size_t n = list_.size();
  std::vector<std::shared_ptr<detail::TimerState>> due;
  for (size_t i = 0; i < n; ++i) {
    auto& s = list_[i];
    if (!s->active) continue;
    if (!s->owner.alive()) {
      s->active = false;
      continue;
    }
    s->left -= s->clock == Clock::Real ? real_dt : game_dt;
    if (s->left <= 0.0) due.push_back(s);
  }
  // Firing is a second pass over copied pointers, so a callback may add timers or call clear while
  // it runs. The repeated check catches a due timer that an earlier callback cancelled.
  for (auto& s : due) {
    if (!s->active || !s->owner.alive()) {
      s->active = false;
      continue;
    }
    // Cleared before the callback, so the handle already reads as inactive inside it.
    s->active = false;
    s->left = 0.0;
    if (s->fn) s->fn();
    s->timeout.emit();
  }
  std::erase_if(list_, [](const std::shared_ptr<detail::TimerState>& s) { return !s->active; });
}

size_t Timers::pending() const {
  return size_t(std::count_if(list_.begin(), list_.end(), [](auto& s) {
    return s->active && s->owner.alive();
  }));
}

void Timers::clear() {
  for (auto& s : list_) s->active = false;
  list_.clear();
}

}  // namespace vo
