// The client's connection flow against the real server.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>

#include "core/clock.h"
#include "game/net/client.h"
#include "game/net/server/pve.h"
#include "harness.h"

using namespace vo;
using namespace vo::net;
using namespace vo::net::test;

namespace {

// A world with a player and nothing else; records what the client applies.
struct FakeWorld : NetWorldHooks {
  // Level 2 and three ferro are the values the server is later asked to give back. The gold is
  // there to show that it does not travel in the stored save.
  Value player = Value::dict({{"level", Value(2)}, {"xp", Value(40)}, {"gold", Value(7)},
                              {"materials", Value::dict({{"ferro", Value(3)}})}});
  glm::vec3 pos{5, 10, 5};
  // Both start at values the tests treat as not yet set: they wait for `hour >= 0` and `offset !=
  // 99` to know that the server's clock messages were applied.
  double hour = -1, offset = 99;
  int teleports = 0, heals = 0;
  std::vector<std::string> said;
  std::map<int64_t, std::string> remotes;  // peer id -> name
  std::map<int64_t, glm::vec3> remote_pos;
  int remote_adds = 0;
  void add_remote(int64_t id, const Value& info) override {
    remotes[id] = info.get_text("name");
    ++remote_adds;
  }
  // Only the name is erased. `remote_pos` keeps the last position, so a test for whether an avatar
  // is present has to look at `remotes`.
  void remove_remote(int64_t id) override { remotes.erase(id); }
  void remote_state(int64_t id, glm::vec3 p, double, int, const std::string&) override { remote_pos[id] = p; }

  bool has_player() const override { return true; }
  Value player_field(std::string_view k) const override { return player.get(k); }
  void set_player_field(std::string_view k, const Value& v) override { player[k] = v; }
  glm::vec3 player_position() const override { return pos; }
  bool in_instance() const override { return false; }
  void recalc_and_heal() override { ++heals; }
  // The count matters as much as the position, since a teleport to where the player already stands
  // would otherwise leave no trace.
  void teleport_player(glm::vec3 p) override {
    pos = p;
    ++teleports;
  }
  bool has_chat() const override { return true; }
  // Joins the three parts with bars, so a system line without a speaker reads "Sistema||text" and
  // a player's line "Mundo|Paula|oi".
  void say(const std::string& ch, const std::string& who, const std::string& text) override {
    said.push_back(ch + "|" + who + "|" + text);
  }
  void set_hour(double h) override { hour = h; }
  void set_event_clock_offset(double o) override { offset = o; }
  // Kept apart so that a test can check that a notice reached both the log and the screen message.
  std::vector<std::string> logged, shown;
  void log_msg(const std::string& text, glm::vec3) override { logged.push_back(text); }
  void message(const std::string& text, double) override { shown.push_back(text); }
};

// Each test gets its own directory and server process. `tmp` must stay declared before `server`,
// which is built from its path and is destroyed before the directory goes.
struct Flow : ::testing::Test {
  TempDir tmp;
  ServerProcess server{tmp.path};
  ClientSettings quick() {
    ClientSettings s;
    // Shortens the wait for a silent address. The no-answer cases below allow three seconds for
    // the result, including a second try at the fallback address.
    s.connecting = transport::Timeout{3, 100, 300};
    return s;
  }
  // Runs the client until `done` holds (or `seconds` pass).
  static bool run(NetClient& c, const std::function<bool()>& done, double seconds = 5.0) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      // The client advances only inside this call, and `done` is tested after it, so one step runs
      // even when the condition already holds. A condition that stays false turns `run` into a
      // plain wait.
      c.process(0.01, 5);
      if (done()) return true;
    }
    return false;
  }
  std::string addr() const { return "127.0.0.1:" + std::to_string(server.port()); }
};

// Keeps the latest result and counts how many came, so a test can tell one answer from a repeated
// one. The connected lambda holds `this`: after `hook` the object must stay at its address.
struct Results {
  int n = 0;
  bool ok = false;
  std::string msg;
  Value data;
  void hook(Signal<bool, std::string, Value>& s) {
    s.connect([this](bool o, std::string m, Value d) {
      ++n;
      ok = o;
      msg = m;
      data = d;
    });
  }
};

uint16_t silent_port() {
  // Port 0 lets the system pick a free port. The host is gone once the function returns, which
  // leaves a port number that was free a moment ago and has no server of ours behind it.
  auto h = transport::Host::listen(0, 1, nullptr, "127.0.0.1");
  return h ? h->port() : 1;
}

}  // namespace

TEST_F(Flow, TheFallbackAddressIsTriedOnce) {
  ASSERT_NE(server.port(), 0);
  {  // A name that does not resolve goes straight to the fallback address.
    ClientSettings s = quick();
    s.fallback_ip = "127.0.0.1";
    NetClient c(s);
    Results r;
    r.hook(c.login_result);
    // The .invalid ending is reserved and never resolves. The port typed with the name must carry
    // over to the fallback address, because the test server listens on a port of its own.
    c.login("no-such-host.invalid:" + std::to_string(server.port()), "olga", "segredo123", true);
    ASSERT_TRUE(run(c, [&] { return r.n > 0; }));
    EXPECT_TRUE(r.ok) << r.msg;
    EXPECT_EQ(c.last_host(), "127.0.0.1");
    EXPECT_TRUE(c.connected());
    EXPECT_EQ(c.slots().size(), 3u);
  }
  struct Case {
    const char* what;
    std::string address, fallback, last_host;
    bool retry_line;
  };
  const std::string port = std::to_string(silent_port());
  std::vector<Case> cases = {
      {"no answer, fallback tried once", "127.0.0.2:" + port, "127.0.0.1", "127.0.0.1", true},
      {"fallback equal to the silent address", "127.0.0.1:" + port, "127.0.0.1", "127.0.0.1", false},
      {"no fallback", "127.0.0.2:" + port, "", "127.0.0.2", false},
  };
  for (auto& k : cases) {
    ClientSettings s = quick();
    s.fallback_ip = k.fallback;
    NetClient c(s);
    Results r;
    r.hook(c.login_result);
    // Capturing starts before `login` so that no line is missed, and ends within each case because
    // gtest allows only one stdout capture at a time.
    testing::internal::CaptureStdout();
    c.login(k.address, "olga", "segredo123", false);
    run(c, [&] { return r.n > 0; }, 3.0);
    // Runs the full 0.4 seconds. A late second result would raise `n` to 2 and fail the count
    // below.
    run(c, [&] { return false; }, 0.4);  // and nothing after it
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.n, 1) << k.what;
    EXPECT_FALSE(r.ok) << k.what;
    EXPECT_EQ(r.msg, msg::NO_ANSWER) << k.what;
    EXPECT_EQ(c.last_host(), k.last_host) << k.what;
    EXPECT_EQ(out.find("NET sem resposta em") != std::string::npos, k.retry_line) << k.what << out;
    EXPECT_FALSE(c.connected()) << k.what;
  }
  // The port: the game port without a colon, else the number up to the next colon.
  struct Port {
    std::string address;
    uint16_t port;
  };
  // In the second address the outer spaces are dropped, the host ends at the first colon, the port
  // is the number between the colons and the "x" is ignored. Host and port are checked right after
  // `login`, before the client is processed.
  for (auto& k : std::vector<Port>{{"127.0.0.2", PORT}, {" 127.0.0.2:" + port + ":x ", uint16_t(std::stoi(port))}}) {
    NetClient c(quick());
    Results r;
    r.hook(c.login_result);
    c.login(k.address, "olga", "segredo123", false);
    EXPECT_EQ(c.last_host(), "127.0.0.2") << k.address;
    EXPECT_EQ(c.last_port(), k.port) << k.address;
    run(c, [&] { return r.n > 0; }, 3.0);
  }
  // A short password never leaves the client.
  NetClient c(quick());
  Results r;
  r.hook(c.login_result);
  c.login(addr(), "olga", "curta", false);
  // No `run` comes before this, so the refusal has to be emitted inside `login` itself. The empty
  // last host shows that the address was not even taken up.
  EXPECT_EQ(r.n, 1);
  EXPECT_EQ(r.msg, msg::BAD_PASSWORD);
  EXPECT_EQ(c.last_host(), "");
}

TEST_F(Flow, OnlinePlaySavesBeforeLeavingAndStopsWhenTheServerGoes) {
  ASSERT_NE(server.port(), 0);
  NetClient c(quick());
  Results login, chr;
  login.hook(c.login_result);
  chr.hook(c.char_result);
  EXPECT_FALSE(c.econ("spend", Value::list({Value(5)})));  // offline: nothing sent
  // The account name is trimmed and lower-cased to "paula", while the hero created below keeps the
  // name "Paula". The server's leave lines further down differ in just that.
  c.login(addr(), " Paula ", "segredo123", true);
  ASSERT_TRUE(run(c, [&] { return login.n > 0; }));
  ASSERT_TRUE(login.ok) << login.msg;
  EXPECT_EQ(c.my_acc(), "paula");
  EXPECT_FALSE(c.market_op("browse"));  // connected, not in the world yet
  // Chosen before creating, so the hero lands in slot 1, the slot that both later logins select.
  c.set_slot(1);
  c.create_char("Paula", "arcanista", Value::dict({{"skin", Value(3)}}));
  ASSERT_TRUE(run(c, [&] { return chr.n > 0; }));
  ASSERT_TRUE(chr.ok) << chr.msg;

  FakeWorld w;
  // The client reads and writes the world through this pointer, so `w` has to outlive its time
  // online.
  c.enter_world(&w, chr.data);
  ASSERT_TRUE(run(c, [&] { return w.hour >= 0 && w.offset != 99; }));
  EXPECT_NEAR(w.hour, hour_at(unix_time()), 0.05);  // the server's day clock
  EXPECT_LT(std::fabs(w.offset), 5.0);
  ASSERT_FALSE(w.said.empty());
  EXPECT_EQ(w.said[0], std::string("Sistema||") + msg::WELCOME);
  EXPECT_TRUE(c.online());
  EXPECT_TRUE(c.econ("spend", Value::list({Value(5)})));
  c.send_chat("Mundo", "oi");
  ASSERT_TRUE(run(c, [&] { return w.said.size() >= 2; }));
  EXPECT_EQ(w.said[1], "Mundo|Paula|oi");

  // A save over the server's cap comes back as a notice the world shows and logs; one too
  // large for the wire is not sent and gets the same notice at once.
  w.player["outfits"] = Value(std::string(300 * 1024, 'x'));
  c.save_now();
  ASSERT_TRUE(run(c, [&] { return w.logged.size() == 1; }, 15.0));
  w.player["outfits"] = Value(std::string(SAVE_WIRE_MAX, 'x'));
  c.save_now();
  // The client is not processed between the second `save_now` and this check, so the second notice
  // must come from within that call. The first one needed the server's answer.
  EXPECT_EQ(w.logged, std::vector<std::string>(2, msg::SAVE_TOO_BIG));
  EXPECT_EQ(w.shown, std::vector<std::string>(2, msg::SAVE_TOO_BIG));
  // Must go before leaving: with it the closing save would be refused too, and the values read
  // back below would not be stored.
  w.player.dict_mut().erase("outfits");

  // Leaving saves first: the server stores the world's level and materials.
  c.disconnect_from_server();
  EXPECT_FALSE(c.online());
  EXPECT_FALSE(c.econ("spend"));
  ASSERT_TRUE(server.wait_output("SERVIDOR saiu: Paula"));
  {
    // A bare connection shows what the server itself holds, without `NetClient` applying anything.
    // It closes at the end of this block.
    RawClient raw(server.port());
    ASSERT_TRUE(raw.login("paula", "segredo123").ok);
    raw.send(call::c_select_char, {Value(1)});
    auto sel = raw.wait(call::s_char_result);
    ASSERT_TRUE(sel);
    EXPECT_EQ((*sel)[2].get_int("level"), 2);
    auto save = decode_blob((*sel)[2].get_text("save"));
    ASSERT_TRUE(save);
    EXPECT_EQ(save->get("materials").get_int("ferro"), 3);
    EXPECT_FALSE(save->has("gold"));
  }
  // This session selected a hero but did not enter the world, so the line carries the account
  // name. Waiting for it keeps the next login from overlapping this one.
  ASSERT_TRUE(server.wait_output("SERVIDOR saiu: paula"));

  // Entering again restores the stored save into the world; losing the server ends online play.
  Results again, sel;
  NetClient d(quick());
  again.hook(d.login_result);
  sel.hook(d.char_result);
  int lost = 0;
  d.connection_lost.connect([&] { ++lost; });
  d.login(addr(), "paula", "segredo123", false);
  ASSERT_TRUE(run(d, [&] { return again.n > 0; }));
  ASSERT_TRUE(again.ok) << again.msg;
  d.select_char(1);
  ASSERT_TRUE(run(d, [&] { return sel.n > 0; }));
  FakeWorld w2;
  // A fresh `FakeWorld` already has three ferro and level 2. Clearing them first means the values
  // checked below can only come from the stored save.
  w2.player["materials"] = Value::dict();
  w2.player["level"] = Value(1);
  d.enter_world(&w2, sel.data);
  EXPECT_EQ(w2.player.get("materials").get_int("ferro"), 3);
  EXPECT_EQ(w2.player.get_int("level"), 2);
  // `w2` already starts at (5, 10, 5), so the position check alone would pass without a restore;
  // this count shows that the teleport happened.
  EXPECT_EQ(w2.teleports, 1);
  EXPECT_EQ(w2.pos, glm::vec3(5, 10, 5));
  EXPECT_EQ(w2.heals, 1);
  // The server is stopped only after its clock message arrived, so the loss happens during online
  // play, where `connection_lost` is expected to fire.
  ASSERT_TRUE(run(d, [&] { return w2.hour >= 0; }));
  server.stop();
  ASSERT_TRUE(run(d, [&] { return lost > 0; }));
  EXPECT_FALSE(d.online());
  EXPECT_FALSE(d.connected());
  EXPECT_FALSE(d.econ("spend"));
  EXPECT_FALSE(d.trade_op("cancel"));
}

TEST_F(Flow, OtherPlayersComeAndGoAsAvatars) {
  ASSERT_NE(server.port(), 0);
  struct Player {
    NetClient net;
    FakeWorld world;
    Results login, chr;
  };
  // Held by pointer because the result hooks and `enter_world` keep addresses inside each
  // `Player`, which must not change as the vector grows.
  std::vector<std::unique_ptr<Player>> ps;
  for (const char* name : {"Quim", "Rosa"}) {
    auto p = std::make_unique<Player>();
    p->login.hook(p->net.login_result);
    p->chr.hook(p->net.char_result);
    p->net.login(addr(), name, "segredo123", true);
    ASSERT_TRUE(run(p->net, [&] { return p->login.n > 0; }));
    ASSERT_TRUE(p->login.ok) << p->login.msg;
    p->net.create_char(name, "cacador", Value::dict());
    ASSERT_TRUE(run(p->net, [&] { return p->chr.n > 0; }));
    ASSERT_TRUE(p->chr.ok) << p->chr.msg;
    p->net.enter_world(&p->world, p->chr.data);
    ps.push_back(std::move(p));
  }
  // Quim stays at x = 5, so Rosa is 35 units away, well within view.
  ps[1]->world.pos = {40, 10, 5};
  // Like `run`, but steps both clients in turn: one player's move shows up at the other only if
  // both are processed.
  auto both = [&](const std::function<bool()>& done, double s = 3.0) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(s);
    while (std::chrono::steady_clock::now() < until) {
      for (auto& p : ps) p->net.process(0.01, 2);
      if (done()) return true;
    }
    return false;
  };
  // The relay may first show Rosa where she entered; wait for her reported position.
  ASSERT_TRUE(both([&] {
    return ps[0]->world.remote_pos.size() == 1 && ps[1]->world.remote_pos.size() == 1 &&
           ps[0]->world.remote_pos.begin()->second == glm::vec3(40, 10, 5);
  }));
  EXPECT_EQ(ps[0]->world.remotes.begin()->second, "Rosa");
  EXPECT_EQ(ps[0]->world.remote_pos.begin()->second, glm::vec3(40, 10, 5));
  EXPECT_EQ(ps[0]->net.remotes().size(), 1u);
  // Rosa walks out of view (over 70 units away): Quim's avatar of her goes. Each move is within
  // what the server's movement budget allows once it has refilled.
  ps[1]->world.pos = {76, 10, 5};
  // Rosa is now 76 - 5 = 71 units from Quim, just past the limit. The longer wait leaves time for
  // the server to accept the 36-unit move.
  ASSERT_TRUE(both([&] { return ps[0]->world.remotes.empty(); }, 8.0));
  EXPECT_TRUE(ps[0]->net.remotes().empty());
  // Leaving the server removes every avatar held.
  ps[1]->world.pos = {40, 10, 5};
  // Rosa must hold an avatar again first, or finding none after she disconnects would prove
  // nothing.
  ASSERT_TRUE(both([&] { return ps[1]->world.remotes.size() == 1; }, 8.0));
  ps[1]->net.disconnect_from_server();
  // Checked without another step, so `disconnect_from_server` has to remove the avatars itself.
  // Quim hears of it through the server and needs further steps.
  EXPECT_TRUE(ps[1]->world.remotes.empty());
  ASSERT_TRUE(both([&] { return ps[0]->world.remotes.empty(); }));
}

TEST_F(Flow, ALostConnectionBeforeTheWorldIsQuiet) {
  ASSERT_NE(server.port(), 0);
  NetClient c(quick());
  Results r;
  r.hook(c.login_result);
  int lost = 0;
  c.connection_lost.connect([&] { ++lost; });
  c.login(addr(), "sara", "segredo123", true);
  ASSERT_TRUE(run(c, [&] { return r.n > 0; }));
  ASSERT_TRUE(r.ok) << r.msg;
  server.stop();
  ASSERT_TRUE(run(c, [&] { return !c.connected(); }));
  // Gives a late signal time to arrive. The client did not enter a world, so the loss must raise
  // neither `connection_lost` nor a second login result.
  run(c, [] { return false; }, 0.2);
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(r.n, 1);
  EXPECT_FALSE(c.online());
  EXPECT_FALSE(c.econ("spend"));
}
