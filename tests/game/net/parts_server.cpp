/*
 * Assembles a server with its parts on the test's clock and runs its loop on a second thread,
 * which must be joined before the state is touched from outside.
 */
#include "parts_server.h"

#include "game/net/server/run_server.h"

namespace vo::net::test {

PartsServer::PartsServer(const fs::path& dir, double market_tick) {
  const ServerOptions opt = local_options(dir);
  NetServer* net = &server_scene(tree);
  net->set_clock([this] { return clock.load(); });
  auto* econ = net->add_child(std::make_unique<Econ>(*net, 7));
  pve = net->add_child(std::make_unique<Pve>(*net, *econ, 11));
  market = net->add_child(std::make_unique<Market>(*net, *econ, 13, market_tick));
  // Leaves `server` null and `loop` empty, which the destructor allows for.
  if (net->start(opt) != 0) return;
  server = net;
  pve->server_start();
  loop.emplace(tree, *server);
}

PartsServer::~PartsServer() {
  // The loop ends first, so persist does not run beside it.
  loop.reset();
  if (server) server->persist();
}

LoopThread::LoopThread(SceneTree& tree, NetServer& server)
    : th_([this, &tree, &server] { run_loop(tree, server, [this] { return stop_.load(); }); }) {}

void LoopThread::join() {
  stop_ = true;
  if (th_.joinable()) th_.join();
}

}  // namespace vo::net::test
