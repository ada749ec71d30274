/*
 * Runs jobs on worker threads and hands calls back to the main thread, through two queues that
 * each have their own mutex. Workers take jobs in order until the destructor sets the stop flag
 * and the queue is empty; drain runs the posted calls as one batch.
 */
#include "platform/jobs/worker_pool.h"

#include <algorithm>

namespace vo {

void MainQueue::post(std::function<void()> fn) {
  std::lock_guard<std::mutex> l(mu_);
  items_.push_back({std::move(fn), Owner()});
}

void MainQueue::post(const LifeToken& owner, std::function<void()> fn) {
  std::lock_guard<std::mutex> l(mu_);
  items_.push_back({std::move(fn), Owner(owner)});
}

size_t MainQueue::drain() {
  std::vector<Item> batch;
  {
    std::lock_guard<std::mutex> l(mu_);
    // Taking the whole batch lets the calls run unlocked, so a call may itself post without
    // deadlocking.
    batch.swap(items_);
  }
  size_t ran = 0;
  for (auto& it : batch) {
    if (!it.owner.alive()) continue;
    it.fn();
    ++ran;
  }
  return ran;
}

size_t MainQueue::size() const {
  std::lock_guard<std::mutex> l(mu_);
  return items_.size();
}

WorkerPool::WorkerPool(unsigned threads) {
  if (threads == 0) {
    unsigned hw = std::thread::hardware_concurrency();
    // 8 hardware threads give 7 workers; an unknown count, reported as 0, gives 1.
    threads = hw > 1 ? hw - 1 : 1;
  }
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> l(mu_);
    // Set under the mutex, or a worker between its check and its sleep could miss the wake-up.
    stop_ = true;
  }
  cv_.notify_all();
  for (auto& t : threads_)
    if (t.joinable()) t.join();
}

size_t WorkerPool::queued() const {
  std::lock_guard<std::mutex> l(mu_);
  return jobs_.size();
}

void WorkerPool::enqueue(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> l(mu_);
    jobs_.push_back(std::move(job));
  }
  cv_.notify_one();
}

void WorkerPool::run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> l(mu_);
      cv_.wait(l, [&] { return stop_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, and nothing left to finish
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace vo
