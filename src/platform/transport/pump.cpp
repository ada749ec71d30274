#include "platform/transport/pump.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace vo::transport {

namespace {
// Events one turn of the thread takes at most; the rest wait in the socket for the next turn.
constexpr size_t MOST_EVENTS = 1u << 16;
// Services of the host in one pass, at most.
constexpr int MOST_SERVICES = 64;
// The datagrams the transport takes from the socket in one service at most: a service that took
// fewer found the socket empty.
constexpr uint64_t DATAGRAMS_PER_SERVICE = 256;
}  // namespace

Pump::Pump(Host& host, std::chrono::milliseconds gap) : host_(host), gap_(gap) {
  // The owner's sends are held for the thread, which makes the transport's packets of them.
  host_.hold_sends(true);
  host_.batch_io();
  wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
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
  if (wake_ >= 0) ::close(wake_);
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
  // Every service walks all the host's peers twice (acknowledgements, resends, time-outs, pings)
  // around taking in up to a few hundred datagrams: services follow one another only while the
  // last one filled up, so that what gathered since the last pass is all taken in and a pass
  // that finds the socket empty on its way costs one service, not two.
  bool any = false;
  for (int services = 0; services < MOST_SERVICES && filled_ < MOST_EVENTS; ++services) {
    const uint64_t before = host_.traffic().datagrams_received;
    if (filled_ == filling_.size()) filling_.emplace_back();
    if (host_.poll(filling_[filled_], 0)) {
      any = true;
      do {
        ++filled_;
        if (filled_ == filling_.size()) filling_.emplace_back();
      } while (filled_ < MOST_EVENTS && host_.take_ready(filling_[filled_]));
    }
    if (host_.traffic().datagrams_received - before < DATAGRAMS_PER_SERVICE) break;
  }
  return any;
}

void Pump::serve() {
  for (bool first = true;; first = false) {
    const bool last = want_.load(std::memory_order_acquire);
    const auto now = std::chrono::steady_clock::now();
    bool due = first && host_.has_held_sends();  // the owner's sends go at once
    if (!due && now - last_pass_ >= gap_) {
      pollfd p{host_.socket_fd(), POLLIN, 0};
      due = host_.input_waiting() || now - last_pass_ >= IDLE || ::poll(&p, 1, 0) > 0;
    }
    if (due && filled_ < MOST_EVENTS) {
      pass();
      last_pass_ = std::chrono::steady_clock::now();
    }
    if (last) return;
    sleep_until_work();
  }
}

void Pump::sleep_until_work() {
  using namespace std::chrono;
  const auto now = steady_clock::now();
  auto ms_until = [&](steady_clock::time_point t) {
    return t <= now ? 0 : int(duration_cast<milliseconds>(t - now + microseconds(999)).count());
  };
  pollfd fds[2] = {{wake_, POLLIN, 0}, {host_.socket_fd(), POLLIN, 0}};
  nfds_t count = 2;
  int timeout = ms_until(last_pass_ + IDLE);
  if (filled_ >= MOST_EVENTS) {
    count = 1, timeout = -1;  // a full turn takes nothing more: only the owner's request counts
  } else if (now - last_pass_ < gap_) {
    count = 1, timeout = ms_until(last_pass_ + gap_);  // datagrams gather meanwhile
  } else if (host_.input_waiting()) {
    return;
  }
  if (wake_ < 0) {
    // Without the wake-up counter the owner's request is seen within a millisecond.
    fds[0] = fds[1];
    count -= 1;
    timeout = timeout < 0 ? 1 : std::min(timeout, 1);
  }
  if (::poll(fds, count, timeout) > 0 && wake_ >= 0 && (fds[0].revents & POLLIN)) {
    uint64_t signalled = 0;
    [[maybe_unused]] const ssize_t n = ::read(wake_, &signalled, sizeof signalled);
  }
}

void Pump::wait(uint32_t wait_ms) {
  std::unique_lock lk(m_);
  read_at_ = read_count_ = 0;
  thread_turn_ = true;
  cv_.notify_all();
  cv_.wait_for(lk, std::chrono::milliseconds(wait_ms), [] { return false; });
  want_.store(true, std::memory_order_release);
  if (wake_ >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
  }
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
