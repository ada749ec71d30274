/*
 * Runs coroutines as game routines that suspend on a time, a predicate, a frame or a flag. Each
 * awaiter records in the shared RoutineState what it waits for and which handle to resume, and
 * update() tests those records once per call. launch() attaches that state before the first
 * resume, which the awaiters depend on. Coroutine frames are destroyed in launch(), update() or
 * clear(), while handles share only the state.
 */
#include "platform/scene/routine.h"

#include <exception>
#include <stdexcept>

#include "core/log.h"

namespace vo {

void Routine::promise_type::unhandled_exception() {
  error = std::current_exception();
  // Returning here leaves the state unfinished, since the awaiting routine may catch the error and
  // carry on.
  if (continuation) return;  // the awaiting routine rethrows it
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    log::printf("Routine: stopped by an exception: %s", e.what());
  } catch (...) {
    log::line("Routine: stopped by an exception");
  }
  if (state) state->finished = true;
}

void Routine::await_resume() {
  // A nested routine that failed ends its caller too.
  if (h_ && h_.promise().error) std::rethrow_exception(h_.promise().error);
}

namespace {
detail::RoutineState& state_of(std::coroutine_handle<Routine::promise_type> h) {
  auto& st = h.promise().state;
  if (!st) throw std::logic_error("a routine must be started through Routines::start");
  return *st;
}
}  // namespace

void WaitSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  auto& st = state_of(h);
  st.wait = detail::RoutineState::Wait::Time;
  st.left = seconds == seconds ? seconds : 0.0;  // NaN resumes at once instead of never
  st.clock = clock;
  st.resume = h;
}

void WaitUntil::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
  auto& st = state_of(h);
  st.wait = detail::RoutineState::Wait::Until;
  st.pred = std::move(pred);
  st.resume = h;
}

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  auto& st = state_of(h);
  st.wait = detail::RoutineState::Wait::Frame;
  // Awaited during update 5, this stores 5, so the wait ends in update 6.
  st.frame = st.sched ? st.sched->updates() : 0;
  st.resume = h;
}

void detail::suspend_on_flag(std::coroutine_handle<Routine::promise_type> h,
                             std::shared_ptr<bool> flag, Connection conn, double timeout,
                             Clock clock) {
  auto& st = state_of(h);
  // A negative timeout means no time limit; zero ends the wait at the next update even if the flag
  // is still unset.
  st.wait = timeout >= 0.0 ? detail::RoutineState::Wait::FlagOrTime : detail::RoutineState::Wait::Flag;
  st.left = timeout;
  st.clock = clock;
  st.flag = std::move(flag);
  st.conn = std::move(conn);
  st.resume = h;
}

Routines::~Routines() { clear(); }

RoutineHandle Routines::start(Routine r) { return launch(std::move(r), Owner()); }

RoutineHandle Routines::start_owned(Routine r, const LifeToken& owner) {
  return launch(std::move(r), Owner(owner));
}

RoutineHandle Routines::launch(Routine r, Owner owner) {
  Routine::Handle h = r.release();
  auto st = std::make_shared<detail::RoutineState>();
  if (!h) {
    st->finished = true;
    return RoutineHandle(st);
  }
  st->owner = std::move(owner);
  st->sched = this;
  st->resume = h;
  h.promise().state = st;
  // Listed before it first runs, so an unfinished routine is already in place for the next
  // update().
  list_.push_back({h, st});
  // Runs to its first wait now. The entry is found again by state, as the list may grow.
  Entry e{h, st};
  resume(e);
  if (st->finished) {
    std::erase_if(list_, [&](const Entry& x) { return x.state == st; });
    h.destroy();
  }
  return RoutineHandle(st);
}

void Routines::resume(Entry& e) {
  auto st = e.state;
  // The innermost suspended coroutine, which can differ from e.root when routines are nested; only
  // the root being done finishes the whole routine.
  std::coroutine_handle<> h = st->resume;
  // The old wait must be cleared before h.resume(), because the coroutine records its next wait
  // during that call.
  st->wait = detail::RoutineState::Wait::None;
  st->pred = nullptr;
  st->flag.reset();
  st->conn.disconnect();
  h.resume();
  if (e.root.done()) st->finished = true;
}

void Routines::update(double game_dt, double real_dt) {
  ++updates_;
  // Routines started during this update wait for the next one.
  const size_t n = list_.size();
  std::vector<Entry> ready;
  for (size_t i = 0; i < n; ++i) {
    // A copy, because a predicate may start a routine and reallocate list_.
    Entry e = list_[i];
    auto& st = *e.state;
    if (st.finished || st.cancelled) continue;
    if (!st.owner.alive()) {
      st.cancelled = true;
      continue;
    }
    bool go = false;
    switch (st.wait) {
      case detail::RoutineState::Wait::None: go = true; break;
      case detail::RoutineState::Wait::Time:
        // With 0.05 s left and steps of 0.02, this goes 0.03, 0.01, -0.01 and resumes on the third
        // update; the overshoot is not carried into the next wait.
        st.left -= st.clock == Clock::Real ? real_dt : game_dt;
        go = st.left <= 0.0;
        break;
      case detail::RoutineState::Wait::Until: go = !st.pred || st.pred(); break;
      case detail::RoutineState::Wait::Frame: go = updates_ > st.frame; break;
      case detail::RoutineState::Wait::Flag: go = st.flag && *st.flag; break;
      case detail::RoutineState::Wait::FlagOrTime:
        st.left -= st.clock == Clock::Real ? real_dt : game_dt;
        go = (st.flag && *st.flag) || st.left <= 0.0;
        break;
    }
    if (go) ready.push_back(e);
  }
  for (auto& e : ready) {
    auto& st = *e.state;
    // Checked again because a routine resumed earlier in this loop may have cancelled this one or
    // freed its owner.
    if (st.finished || st.cancelled || !st.owner.alive()) continue;
    resume(e);
  }
  // Finished, cancelled and orphaned routines are destroyed here, never while they run.
  std::vector<Entry> keep;
  keep.reserve(list_.size());
  std::vector<Routine::Handle> dead;
  for (auto& e : list_) {
    auto& st = *e.state;
    if (!st.owner.alive()) st.cancelled = true;
    if (st.finished || st.cancelled) {
      st.conn.disconnect();
      dead.push_back(e.root);
    } else {
      keep.push_back(e);
    }
  }
  list_.swap(keep);
  // Destroyed only after the swap, so destructors in a frame that start routines append to the
  // final list_.
  for (auto h : dead) h.destroy();
}

void Routines::clear() {
  std::vector<Entry> all;
  // Emptying list_ first keeps the loop valid if destroying a frame changes list_.
  all.swap(list_);
  for (auto& e : all) {
    e.state->cancelled = true;
    e.state->conn.disconnect();
    e.root.destroy();
  }
}

}  // namespace vo
