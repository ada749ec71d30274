// An in-process server with its economy, monster and market parts, for the tests that need its
// clock.
#pragma once
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "game/net/server/market.h"
#include "game/net/server/pve.h"
#include "harness.h"

namespace vo::net::test {

// Options of an in-process server on a free loopback port, saving into `save_dir`.
inline ServerOptions local_options(const fs::path& save_dir) {
  ServerOptions opt;
  opt.port = 0;
  opt.bind_address = "127.0.0.1";
  opt.save_dir = save_dir;
  return opt;
}

// A new server, not started, as the tree's scene.
inline NetServer& server_scene(SceneTree& tree) {
  return *static_cast<NetServer*>(tree.set_scene(std::make_unique<NetServer>()));
}

// A server's loop on a thread of its own from construction until `join` or destruction, so that
// a failed assertion never leaves the thread running.
class LoopThread {
 public:
  LoopThread(SceneTree& tree, NetServer& server);
  ~LoopThread() { join(); }
  LoopThread(const LoopThread&) = delete;
  LoopThread& operator=(const LoopThread&) = delete;
  // Ends the loop after its current round and waits for it.
  void join();

 private:
  std::atomic<bool> stop_{false};
  std::thread th_;
};

// A server in this process with its economy, monster and market parts, on a free loopback port,
// its loop on a thread of its own and its clock the test's (starting at 8:40 on the day clock).
// The market's rounds come every `market_tick` seconds of frame time.
struct PartsServer {
  explicit PartsServer(const fs::path& dir, double market_tick = 0.2);
  ~PartsServer();
  void advance(double seconds) { clock = clock.load() + seconds; }

  SceneTree tree;
  NetServer* server = nullptr;  // null when it did not start
  Pve* pve = nullptr;           // its monsters are built before the loop starts
  Market* market = nullptr;
  std::atomic<double> clock{EPOCH - 1000.0};
  std::optional<LoopThread> loop;
};

}  // namespace vo::net::test
