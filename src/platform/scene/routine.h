// Routines: C++20 coroutines on the main thread for flows that wait ("wait 0.4 s", "wait for a
// signal", "wait until the frame is drawn") without blocking the frame.
//
//   Routine start_up(SceneTree& tree) {
//     co_await wait_seconds(0.4);
//     co_await wait_until([&] { return ready; });
//     int code = co_await wait_signal(net->char_result);
//     co_await next_frame();
//     co_await other_flow(tree);  // runs a nested routine to its end
//   }
//   tree.routines().start(start_up(tree), owner_ref);
//
// A routine bound to an owner is destroyed (its frame unwound, without running further) at the
// next update after the owner is gone. Waits resume from Routines::update, never from inside a
// signal emit.
#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/jobs/life_token.h"
#include "platform/scene/node.h"
#include "platform/scene/signal.h"

namespace vo {

class Routines;

namespace detail {
// What the innermost suspended coroutine of one started routine waits for.
struct RoutineState {
  enum class Wait : uint8_t { None, Time, Until, Frame, Flag, FlagOrTime };
  Wait wait = Wait::None;
  Clock clock = Clock::Game;
  double left = 0.0;
  std::function<bool()> pred;
  std::shared_ptr<bool> flag;  // set by a signal slot
  Connection conn;
  uint64_t frame = 0;  // for next_frame: the update count when suspended
  std::coroutine_handle<> resume;
  bool finished = false;
  bool cancelled = false;
  Owner owner;
  Routines* sched = nullptr;
};
}  // namespace detail

class [[nodiscard]] Routine {
 public:
  struct promise_type {
    std::shared_ptr<detail::RoutineState> state;  // shared by nested routines of one start
    std::coroutine_handle<> continuation;         // the awaiting routine, if nested
    std::exception_ptr error;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwait {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        auto c = h.promise().continuation;
        return c ? c : std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwait final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }
  bool done() const { return !h_ || h_.done(); }
  Handle release() { return std::exchange(h_, {}); }

  // Awaiting a routine from another runs it to its end, with the awaiting routine's owner.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
    h_.promise().state = parent.promise().state;
    h_.promise().continuation = parent;
    return h_;
  }
  void await_resume();

 private:
  Handle h_;
};

// A started routine. Copies refer to the same routine.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<detail::RoutineState> s) : s_(std::move(s)) {}
  bool done() const { return !s_ || s_->finished || s_->cancelled; }
  // Stops the routine at the next update (its frame is destroyed, code after the wait never runs).
  void cancel() {
    if (s_) s_->cancelled = true;
  }

 private:
  std::shared_ptr<detail::RoutineState> s_;
};

class Routines {
 public:
  ~Routines();
  // Runs the routine at once up to its first wait.
  RoutineHandle start(Routine r);
  template <class T>
  RoutineHandle start(Routine r, const Ref<T>& owner) {
    return start_owned(std::move(r), owner.token());
  }
  template <class T>
  RoutineHandle start(Routine r, T* owner) {
    return start(std::move(r), Ref<T>(owner));
  }
  RoutineHandle start_owned(Routine r, const LifeToken& owner);

  // Resumes the routines whose wait is over; drops those whose owner is gone.
  void update(double game_dt, double real_dt);
  size_t running() const { return list_.size(); }
  uint64_t updates() const { return updates_; }
  void clear();

 private:
  struct Entry {
    Routine::Handle root;
    std::shared_ptr<detail::RoutineState> state;
  };
  RoutineHandle launch(Routine r, Owner owner);
  void resume(Entry& e);
  std::vector<Entry> list_;
  uint64_t updates_ = 0;
};

// ---- awaitables --------------------------------------------------------------------------------
namespace detail {
struct WaitBase {
  bool await_ready() const noexcept { return false; }
  void await_resume() const noexcept {}
};
}  // namespace detail

struct WaitSeconds : detail::WaitBase {
  double seconds;
  Clock clock;
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};
// Game-time wait (scaled); pass Clock::Real to keep counting during hit-stop or pause.
inline WaitSeconds wait_seconds(double s, Clock c = Clock::Game) { return WaitSeconds{{}, s, c}; }

struct WaitUntil {
  std::function<bool()> pred;
  // Checked at once; when false, again at every update.
  bool await_ready() const { return pred(); }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h);
  void await_resume() const noexcept {}
};
inline WaitUntil wait_until(std::function<bool()> pred) { return WaitUntil{std::move(pred)}; }

// Resumes at the next update of the routines (the next frame).
struct NextFrame : detail::WaitBase {
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};
inline NextFrame next_frame() { return {}; }

namespace detail {
// timeout < 0: no time limit.
void suspend_on_flag(std::coroutine_handle<Routine::promise_type> h, std::shared_ptr<bool> flag,
                     Connection conn, double timeout = -1.0, Clock clock = Clock::Game);

template <class... Args>
struct SignalCatch {
  using Tuple = std::tuple<std::decay_t<Args>...>;
  Signal<Args...>* sig;
  std::shared_ptr<std::optional<Tuple>> got = std::make_shared<std::optional<Tuple>>();
  void suspend(std::coroutine_handle<Routine::promise_type> h, double timeout, Clock clock) {
    auto flag = std::make_shared<bool>(false);
    auto box = got;
    Connection c = sig->connect_once([flag, box](Args... a) {
      box->emplace(a...);
      *flag = true;
    });
    suspend_on_flag(h, flag, c, timeout, clock);
  }
};
}  // namespace detail

// Waits for the next emit of a signal; co_await gives its arguments (nothing, one value, or a
// tuple). If the signal is destroyed first, the routine waits until its owner goes or it is
// cancelled: use wait_signal_for where the emit may never come.
template <class... Args>
struct WaitSignal : detail::SignalCatch<Args...> {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) { this->suspend(h, -1.0, Clock::Game); }
  auto await_resume() {
    auto& got = this->got;
    if constexpr (sizeof...(Args) == 0) {
      return;
    } else if constexpr (sizeof...(Args) == 1) {
      return std::get<0>(std::move(**got));
    } else {
      return std::move(**got);
    }
  }
};
template <class... Args>
WaitSignal<Args...> wait_signal(Signal<Args...>& s) {
  return WaitSignal<Args...>{{&s}};
}

// Like wait_signal, but gives up after `seconds`: co_await gives std::optional of the arguments
// (a bool for a signal without arguments), empty on time-out.
template <class... Args>
struct WaitSignalFor : detail::SignalCatch<Args...> {
  double seconds;
  Clock clock;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) { this->suspend(h, seconds, clock); }
  auto await_resume() {
    auto& got = this->got;
    if constexpr (sizeof...(Args) == 0) {
      return got->has_value();
    } else if constexpr (sizeof...(Args) == 1) {
      using T = std::tuple_element_t<0, typename detail::SignalCatch<Args...>::Tuple>;
      return *got ? std::optional<T>(std::get<0>(std::move(**got))) : std::optional<T>();
    } else {
      return std::move(*got);
    }
  }
};
template <class... Args>
WaitSignalFor<Args...> wait_signal_for(Signal<Args...>& s, double seconds, Clock c = Clock::Game) {
  return WaitSignalFor<Args...>{{&s}, seconds, c};
}

}  // namespace vo
