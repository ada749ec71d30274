#include "platform/transport/pump.h"

#include <pthread.h>
#include <time.h>

#include <chrono>

namespace vo::transport {

namespace {
// Events one turn of the thread takes at most; the rest wait in the socket for the next turn.
constexpr size_t MOST_EVENTS = 1u << 16;
// Services of the host in one pass, at most (each takes up to 256 datagrams).
constexpr int MOST_SERVICES = 64;
// The time between two passes over the socket within a turn.
constexpr std::chrono::milliseconds PASS_GAP{2};
}  // namespace

Pump::Pump(Host& host) : host_(host) {
  // The owner's sends are held for the thread, which makes the transport's packets of them.
  host_.hold_sends(true);
  th_ = std::thread([this] { run(); });
}

Pump::~Pump() {
  {
    std::lock_guard lk(m_);
    stop_ = true;
  }
  cv_.notify_all();
  th_.join();
  host_.hold_sends(false);
}

void Pump::run() {
  pthread_setname_np(pthread_self(), "vo-pump");  // for profilers
  std::unique_lock lk(m_);
  for (;;) {
    cv_.wait(lk, [&] { return thread_turn_ || stop_; });
    if (stop_) return;
    lk.unlock();
    serve();
    lk.lock();
    thread_turn_ = false;
    cv_.notify_all();
  }
}

bool Pump::pass() {
  // Each service of the host takes at most a few hundred datagrams: services follow one another
  // until one finds the socket empty (or the bound is reached), so that what gathered while the
  // owner held the host is all taken in.
  bool any = false;
  for (int services = 0; services < MOST_SERVICES && filled_ < MOST_EVENTS; ++services) {
    if (filled_ == filling_.size()) filling_.emplace_back();
    if (!host_.poll(filling_[filled_], 0)) break;
    any = true;
    do {
      ++filled_;
      if (filled_ == filling_.size()) filling_.emplace_back();
    } while (filled_ < MOST_EVENTS && host_.take_ready(filling_[filled_]));
  }
  return any;
}

void Pump::serve() {
  // What the owner queued goes out first thing in every turn.
  host_.flush();
  bool told = false;
  for (bool first = true;; first = false) {
    const bool last = want_.load(std::memory_order_acquire);
    if (filled_ < MOST_EVENTS) pass();
    if (last) return;
    // Once a turn has lasted one gap, what arrived is reported to the owner, which then takes the
    // host back: answers leave within a few milliseconds, and a busy owner still finds a turn's
    // worth of events at each of its turns rather than one at a time.
    if (!first && !told && filled_ > 0) {
      {
        std::lock_guard lk(m_);
        arrived_ = true;
      }
      cv_.notify_all();
      told = true;
    }
    // Datagrams gather between passes, so that each pass over the peers takes many; the owner's
    // request ends the wait at once and gets one last pass.
    std::unique_lock lk(m_);
    cv_.wait_for(lk, PASS_GAP, [&] { return want_.load(std::memory_order_relaxed); });
  }
}

void Pump::wait(uint32_t wait_ms) {
  std::unique_lock lk(m_);
  read_at_ = read_count_ = 0;
  arrived_ = false;
  thread_turn_ = true;
  cv_.notify_all();
  cv_.wait_for(lk, std::chrono::milliseconds(wait_ms), [&] { return arrived_; });
  want_.store(true, std::memory_order_release);
  cv_.notify_all();
  cv_.wait(lk, [&] { return !thread_turn_; });
  want_.store(false, std::memory_order_relaxed);
  std::swap(filling_, reading_);
  read_count_ = filled_;
  filled_ = 0;
}

const Event* Pump::next() { return read_at_ < read_count_ ? &reading_[read_at_++] : nullptr; }

double Pump::cpu_seconds() const {
  clockid_t id;
  timespec ts{};
  if (pthread_getcpuclockid(const_cast<std::thread&>(th_).native_handle(), &id) != 0 ||
      clock_gettime(id, &ts) != 0)
    return 0.0;
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

}  // namespace vo::transport
