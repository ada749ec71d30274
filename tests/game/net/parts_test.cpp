// The server hands in-world requests of players in the world to its parts, and only those.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "core/log.h"
#include "game/net/server/run_server.h"
#include "platform/jobs/worker_pool.h"
#include "parts_server.h"

using namespace vo;
using namespace vo::net;
using namespace vo::net::test;

namespace {
// Notes each request handed over as one line of text, so a test can compare a whole run with one
// list. `seen` is filled on the loop's thread without a lock and may be read only after the join;
// `gone` is atomic because the test polls it while the loop runs.
struct RecordingPart : ServerParts {
  std::vector<std::string> seen;
  std::atomic<bool> gone{false};
  void hit(uint32_t, int64_t id, double dmg) override { seen.push_back(vo::format("hit %d %.1f", int(id), dmg)); }
  void econ_op(uint32_t, const std::string& op, const Value& args) override {
    seen.push_back("econ " + op + " " + args.to_text());
  }
  void market_op(uint32_t, const std::string& op, const Value&) override { seen.push_back("market " + op); }
  void trade_op(uint32_t, const std::string& op, const Value&) override { seen.push_back("trade " + op); }
  void send_econ(uint32_t) override { seen.push_back("send_econ"); }
  void peer_left(uint32_t) override {
    seen.push_back("left");
    gone = true;
  }
  // A fixed hour, exact in binary, so the s_time a client receives can be compared with ==.
  std::optional<double> hour_now() override { return 6.5; }
};

}  // namespace

TEST(Parts, InWorldRequestsReachTheServerParts) {
  TempDir tmp;
  ServerOptions opt = local_options(tmp.path / "server");
  SceneTree tree;
  NetServer& server = server_scene(tree);
  RecordingPart part;
  // Added before the loop's thread exists, so the part is in place when the first player enters.
  server.add_part(&part);
  ASSERT_EQ(server.start(opt), 0);
  LoopThread loop(tree, server);
  {
    RawClient c(server.port());
    ASSERT_TRUE(c.login("tito", "segredo123", true).ok);
    c.send(call::c_econ, {Value("spend"), Value::list({Value(5)})});  // not in the world yet: ignored
    ASSERT_TRUE(c.create_char("Tito", "guardiao", 0).at(0).as_bool());
    c.send(call::c_enter, {});
    auto t = c.wait(call::s_time);
    ASSERT_TRUE(t);
    EXPECT_EQ((*t)[0].as_real(), 6.5);
    c.send(call::c_hit, {Value(12), Value(30)});
    c.send(call::c_econ, {Value("spend"), Value::list({Value(5), Value(0)})});
    c.send(call::c_market, {Value("browse"), Value::list()});
    c.send(call::c_trade, {Value("cancel"), Value::list()});
    // Keeps the connection serviced while the requests travel; the client is destroyed at the end
    // of this scope.
    c.pump(0.3);
  }
  // The server notices the closed connection on its own thread; wait for it, not for a time.
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       !part.gone && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // From here on the loop's thread is gone and `seen` can be read without a lock.
  loop.join();
  // The spend sent before entering, with [5] alone, must be missing. Entering itself causes the
  // send_econ at the front, and the argument lists arrive whole, as in [5, 0].
  std::vector<std::string> want = {"send_econ", "hit 12 30.0", "econ spend [5, 0]", "market browse",
                                   "trade cancel", "left"};
  EXPECT_EQ(part.seen, want);
  // `part` is destroyed before `tree`, which owns the server, so the server must let go of it
  // here.
  server.remove_part(&part);
}

TEST(Parts, AccountsCreatedDirectlyLogInThroughTheGame) {
  TempDir tmp;
  ServerOptions opt = local_options(tmp.path / "server");
  SceneTree tree;
  NetServer& server = server_scene(tree);
  ASSERT_EQ(server.start(opt), 0);
  struct Case {
    std::string acc, pw, msg;
  };
  const std::string pw64(64, 'p');
  // Each answer comes through the main thread's queue once the worker's hash is done.
  auto create = [&](const std::string& acc, const std::string& pw) {
    std::optional<std::string> answer;
    // The spaces and the control character around the address must be gone from what is stored,
    // which is checked below. No loop thread runs yet: the answer is delivered inside tree.step on
    // this thread, so the captured local needs no lock.
    server.create_account(acc, pw, "  ana@example.com \x01", [&](std::string m) { answer = m; });
    while (!answer) tree.step(0.01);
    return *answer;
  };
  // The order matters: web_1 must exist before WEB_1 can be refused as the same name in other
  // letters. The passwords mark the limits: 64 characters pass, 65 and 5 do not.
  for (auto& c : std::vector<Case>{{"web_1", pw64, ""},
                                   {"web_2", pw64 + "p", msg::BAD_PASSWORD},
                                   {"web_3", "12345", msg::BAD_PASSWORD},
                                   {"WEB_1", "segredo123", msg::ACCOUNT_EXISTS},
                                   {"w", "segredo123", msg::BAD_ACCOUNT}})
    EXPECT_EQ(create(c.acc, c.pw), c.msg) << c.acc;
  EXPECT_EQ(server.accounts().find("web_1")->get_text("email"), "ana@example.com");
  LoopThread loop(tree, server);
  {
    RawClient c(server.port());
    // The account made by create_account must also pass the key exchange of the game's login, here
    // with the longest password accepted above.
    auto r = c.login("web_1", pw64);
    EXPECT_TRUE(r.ok) << r.msg;
  }
  loop.join();
}

TEST(Parts, ASaveWaitingForItsIntervalSurvivesARepeatedEntryAndGoesInAtTheEnd) {
  TempDir tmp;
  ServerOptions opt = local_options(tmp.path / "server");
  opt.save_min_interval = 60.0;  // the second save keeps waiting for the whole test
  SceneTree tree;
  NetServer& server = server_scene(tree);
  ASSERT_EQ(server.start(opt), 0);
  LoopThread loop(tree, server);
  RawClient c(server.port());
  ASSERT_TRUE(c.login("vera", "segredo123", true).ok);
  ASSERT_TRUE(c.create_char("Vera", "clerigo", 0).at(0).as_bool());
  c.send(call::c_enter, {});
  // Takes the s_time of the first entry out of the inbox, so that any found later would come from
  // the repeated one.
  ASSERT_TRUE(c.wait(call::s_time));
  c.send(call::c_save, {Value::dict({{"level", Value(2)}})});  // stored at once
  c.send(call::c_save, {Value::dict({{"level", Value(3)}})});  // waits for the interval
  // A repeated entry is ignored (no new clock or hour); the waiting save keeps waiting.
  c.send(call::c_enter, {});
  // The chat serves as a marker: calls are taken in the order sent, so once it comes back the
  // repeated entry has been dealt with, and an s_time for it would be in the inbox already.
  c.send(call::c_chat, {Value("Mundo"), Value("oi")});
  ASSERT_TRUE(c.wait(call::s_chat));
  EXPECT_TRUE(c.take_all(call::s_time).empty());
  // With the loop ended, this thread may read the accounts and players directly and poll the
  // server itself.
  loop.join();
  const Value* ch = server.accounts().current_character("vera");
  ASSERT_NE(ch, nullptr);
  // Level 2 is stored while level 3 is still held back, which save_waiting shows below.
  EXPECT_EQ(ch->get_int("level"), 2);
  ASSERT_EQ(server.players().size(), 1u);
  EXPECT_TRUE(server.players().begin()->second.save_waiting);
  // When the connection ends, the waiting save goes in.
  c.host().disconnect(1);
  // Nothing services the server by itself now, so both ends are driven in turn: the client sends
  // its disconnect and the server takes it in. The limit of 1000 turns keeps a failure from
  // hanging the test.
  for (int i = 0; i < 1000 && !server.players().empty(); ++i) {
    c.pump(0.005);
    server.poll(5);
  }
  ASSERT_TRUE(server.players().empty());
  EXPECT_EQ(server.accounts().current_character("vera")->get_int("level"), 3);
}

TEST(Parts, HashingAndLoginArithmeticWaitOnWorkersWhileOthersAreServed) {
  TempDir tmp;
  ServerOptions opt = local_options(tmp.path / "server");
  SceneTree tree;
  NetServer& server = server_scene(tree);
  ASSERT_EQ(server.start(opt), 0);
  WorkerPool& pool = tree.workers();  // made before the loop's thread reaches it
  LoopThread loop(tree, server);
  RawClient a(server.port());
  // She must be in the world before the workers are blocked, as she is the player served
  // meanwhile.
  ASSERT_TRUE(a.enter("ana", "Ana"));

  // Every worker held: the web creation's hash and the next login's arithmetic must wait.
  std::mutex mu;
  std::condition_variable cv;
  bool open = false;
  std::atomic<unsigned> held{0};
  // One job for each thread, and each sleeps inside its job until `open` is set. A blocked worker
  // cannot take a second job, so `held` reaching the thread count shows that none is free.
  for (unsigned i = 0; i < pool.thread_count(); ++i)
    pool.submit([&] {
      ++held;
      std::unique_lock<std::mutex> l(mu);
      cv.wait(l, [&] { return open; });
    });
  while (held < pool.thread_count()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::atomic<bool> created{false};
  std::string answer = "-";
  // Posted to the main queue so that create_account runs on the loop's thread and not beside it.
  tree.main_queue().post([&] {
    server.create_account("web_1", "segredo123", "", [&](std::string m) {
      // Written before `created` is set; a thread that sees the atomic flag true may then read the
      // text.
      answer = m;
      created = true;
    });
  });
  RawClient b(server.port());
  b.send(call::c_hello, {Value("ana"), Value(false), Value(PROTOCOL)});

  // Meanwhile the loop serves the player in the world.
  a.send(call::c_chat, {Value("Mundo"), Value("ainda aqui")});
  auto chat = a.wait(call::s_chat);
  ASSERT_TRUE(chat);
  EXPECT_EQ((*chat)[2].as_text(), "ainda aqui");
  // The chat has shown that the loop is turning, so a missing challenge means that the login is
  // waiting for a worker.
  EXPECT_FALSE(b.got(call::s_challenge, 0.2));
  EXPECT_FALSE(created);

  {
    std::lock_guard<std::mutex> l(mu);
    // Changed under the mutex, so that a worker between its check and its sleep cannot miss the
    // wake-up.
    open = true;
  }
  cv.notify_all();
  EXPECT_TRUE(b.wait(call::s_challenge));
  // Pumping doubles as the pause here: up to 500 turns of 10 ms, about 5 s.
  for (int i = 0; i < 500 && !created; ++i) b.pump(0.01);
  ASSERT_TRUE(created);
  EXPECT_EQ(answer, "");
  RawClient c(server.port());
  EXPECT_TRUE(c.login("web_1", "segredo123").ok);
  loop.join();
}
