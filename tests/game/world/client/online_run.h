// The client program's frame against the real server on loopback, for the tests that play a
// world hub online: the Net client and the scene tree stepped with the time that really passed.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "core/value.h"
#include "game/net/client.h"
#include "platform/scene/node.h"
#include "platform/scene/signal.h"

namespace vo::world::test {

// Steps the Net client, the tree and then `also` (another client's transport, say) with the time
// since the last round until `done` holds; false when `seconds` pass first.
inline bool run_online(net::NetClient& net, SceneTree& tree, const std::function<bool()>& done, double seconds,
                       const std::function<void()>& also = {}) {
  auto last = std::chrono::steady_clock::now();
  const auto until = last + std::chrono::duration<double>(seconds);
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    const double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    net.process(dt, 2);
    tree.step(dt);
    if (also) also();
    if (done()) return true;
    if (now > until) return false;
  }
}

// Creates the account `acc` at `addr` and logs in, then creates the character `name` of the
// class `cls` in the first slot; `chr` takes the character's data the server answered with.
inline ::testing::AssertionResult create_and_choose(net::NetClient& net, SceneTree& tree, const std::string& addr,
                                                    const std::string& acc, const std::string& name,
                                                    const std::string& cls, Value& chr,
                                                    const std::function<void()>& also = {}) {
  struct Answer {
    bool came = false, ok = false;
    std::string msg;
  } logged, chosen;
  ScopedConnection on_login = net.login_result.connect([&](bool ok, std::string msg, Value) {
    logged = {true, ok, std::move(msg)};
  });
  ScopedConnection on_char = net.char_result.connect([&](bool ok, std::string msg, Value d) {
    chosen = {true, ok, std::move(msg)};
    chr = std::move(d);
  });
  net.login(addr, acc, "segredo123", true);
  if (!run_online(net, tree, [&] { return logged.came; }, 10.0, also)) return ::testing::AssertionFailure() << "no login answer";
  if (!logged.ok) return ::testing::AssertionFailure() << "login refused: " << logged.msg;
  net.create_char(name, cls, Value::dict());
  if (!run_online(net, tree, [&] { return chosen.came; }, 5.0, also))
    return ::testing::AssertionFailure() << "no character answer";
  if (!chosen.ok) return ::testing::AssertionFailure() << "character refused: " << chosen.msg;
  return ::testing::AssertionSuccess();
}

}  // namespace vo::world::test
