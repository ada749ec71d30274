// WorkerPool: a fixed set of worker threads running queued tasks, with handles to wait on them.
// MainQueue: results handed back to the main thread, drained once per frame by the scene tree;
// each carries its owner's LifeToken and is dropped unrun when the token was revoked.
#pragma once
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/jobs/life_token.h"

namespace vo {

using Mutex = std::mutex;
using LockGuard = std::lock_guard<std::mutex>;

// Thread-safe queue of calls that run on the main thread.
class MainQueue {
 public:
  void post(std::function<void()> fn);
  // Dropped at drain time when `owner` has been revoked.
  void post(const LifeToken& owner, std::function<void()> fn);
  // Runs everything queued so far (calls posted while draining wait for the next drain).
  // Returns how many ran.
  size_t drain();
  size_t size() const;

 private:
  struct Item {
    std::function<void()> fn;
    Owner owner;
  };
  mutable std::mutex mu_;
  std::vector<Item> items_;
};

namespace detail {
struct TaskStateBase {
  std::mutex mu;
  std::condition_variable cv;
  bool finished = false;
  std::exception_ptr error;
  void finish() {
    {
      std::lock_guard<std::mutex> l(mu);
      finished = true;
    }
    cv.notify_all();
  }
  void wait() {
    std::unique_lock<std::mutex> l(mu);
    cv.wait(l, [&] { return finished; });
  }
  bool done() {
    std::lock_guard<std::mutex> l(mu);
    return finished;
  }
};
template <class R>
struct TaskState : TaskStateBase {
  std::optional<R> result;
};
template <>
struct TaskState<void> : TaskStateBase {};
}  // namespace detail

template <class R>
class TaskHandle {
 public:
  TaskHandle() = default;
  explicit TaskHandle(std::shared_ptr<detail::TaskState<R>> s) : s_(std::move(s)) {}
  bool valid() const { return s_ != nullptr; }
  // True once the work has run (or failed). An empty handle counts as done.
  bool done() const { return !s_ || s_->done(); }
  // Blocks until the work has run. Not for the main thread in a frame, except on shutdown.
  void wait() const {
    if (s_) s_->wait();
  }
  // Waits, then gives the result (rethrows the task's exception). Call once.
  template <class U = R>
    requires(!std::is_void_v<U>)
  U take() {
    wait();
    if (s_->error) std::rethrow_exception(s_->error);
    return std::move(*s_->result);
  }
  bool failed() const { return s_ && s_->done() && s_->error != nullptr; }

 private:
  std::shared_ptr<detail::TaskState<R>> s_;
};

class WorkerPool {
 public:
  // threads 0: hardware threads - 1, at least 1.
  explicit WorkerPool(unsigned threads = 0);
  // Finishes queued tasks, then joins.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  unsigned thread_count() const { return unsigned(threads_.size()); }
  size_t queued() const;

  // Runs work() on a worker.
  template <class F>
  auto submit(F work) -> TaskHandle<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    auto st = std::make_shared<detail::TaskState<R>>();
    enqueue([st, work = std::move(work)]() mutable {
      try {
        if constexpr (std::is_void_v<R>) {
          work();
        } else {
          st->result.emplace(work());
        }
      } catch (...) {
        st->error = std::current_exception();
      }
      st->finish();
    });
    return TaskHandle<R>(st);
  }

  // Runs work() on a worker, then on_main(result) on the main thread through `queue`, only if
  // `owner` is still alive then. The work itself is skipped when the owner is already revoked
  // before it starts. A task that throws delivers nothing.
  template <class F, class D>
  auto submit_then(MainQueue& queue, const LifeToken& owner, F work, D on_main)
      -> TaskHandle<void> {
    using R = std::invoke_result_t<F>;
    return submit([&queue, owner, work = std::move(work), on_main = std::move(on_main)]() mutable {
      if (!owner.alive()) return;
      if constexpr (std::is_void_v<R>) {
        work();
        queue.post(owner, [on_main = std::move(on_main)]() mutable { on_main(); });
      } else {
        auto r = std::make_shared<R>(work());
        queue.post(owner, [r, on_main = std::move(on_main)]() mutable { on_main(std::move(*r)); });
      }
    });
  }

 private:
  void enqueue(std::function<void()> job);
  void run();
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  bool stop_ = false;
};

}  // namespace vo
