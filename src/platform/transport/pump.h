// A host's socket work on a thread of its own, in a pipeline with its owner's loop. The
// transport is not thread-safe, so one side holds the host at a time and it changes hands at
// fixed points: the owner holds it from one wait() to the next (handling what arrived, queueing
// what it sends, every other operation of the host), the pump's thread between (sending what the
// owner queued, receiving, the transport's acknowledgements, resends and time-outs, and turning
// what arrives into events). The kernel's work for every datagram in and out is done there, and
// the owner's sends are held as copies (Host::hold_sends) that the thread turns into the
// transport's packets, so the transport allocates and frees them on one thread.
//
// Every service of the host walks all its peer slots, so the thread services only when there is
// work: at the start of a turn when the owner queued sends; otherwise when datagrams wait in the
// socket and a gap has passed since the last pass (they gather in the socket's buffer meanwhile,
// so that each pass takes many), or when the socket stayed quiet for IDLE (the transport's
// resends, pings and time-outs). The thread sleeps in poll() on the socket and on a wake-up the
// owner signals when it wants the host back. The host's datagrams go to the kernel in batches
// (Host::batch_io).
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/transport/host.h"

namespace vo::transport {

class Pump {
 public:
  // The least time between two passes that take in what arrived, by default.
  static constexpr std::chrono::milliseconds PASS_GAP{10};
  // The longest time between two passes: the transport's timers (resends, pings, time-outs).
  static constexpr std::chrono::milliseconds IDLE{25};

  // Starts the thread and holds the host's sends for it; the caller holds the host until its
  // first wait().
  explicit Pump(Host& host, std::chrono::milliseconds gap = PASS_GAP);
  // Ends the thread; the caller holds the host again (call it while holding it).
  ~Pump();
  Pump(const Pump&) = delete;
  Pump& operator=(const Pump&) = delete;

  // Hands the host to the thread for wait_ms (the thread sends what is queued at once and
  // receives as above), then holds the host again. The events the thread
  // received meanwhile are then handed out by next(), in the order they came.
  void wait(uint32_t wait_ms);
  // While holding: the next event received, or null when none is left. It stays valid until the
  // next call of next() or wait().
  const Event* next();
  // CPU seconds the pump's thread has used.
  double cpu_seconds() const;

 private:
  void run();
  // The thread's turn: services the host until the owner asks for it back.
  void serve();
  // One pass: what arrived becomes events, until the socket is empty. False when nothing did.
  bool pass();
  // Sleeps until the next pass may be due or the owner wants the host back.
  void sleep_until_work();

  Host& host_;
  const std::chrono::milliseconds gap_;
  std::mutex m_;
  std::condition_variable cv_;
  bool thread_turn_ = false;  // who holds the host: the thread (true) or the owner
  bool stop_ = false;
  std::atomic<bool> want_{false};  // the owner asks for the host back
  int wake_ = -1;                   // an event counter the owner signals with that request
  std::chrono::steady_clock::time_point last_pass_{};
  // Events the thread fills during its turn and those the owner reads during its own; each
  // event's storage is reused from turn to turn.
  std::vector<Event> filling_, reading_;
  size_t filled_ = 0, read_count_ = 0, read_at_ = 0;
  std::thread th_;
};

}  // namespace vo::transport
