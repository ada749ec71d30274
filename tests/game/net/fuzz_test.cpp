// Random, truncated and mutated packets, and every call with wrong arguments, against the real
// server: it keeps running and no account changes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/files.h"
#include "core/log.h"
#include "core/rng.h"
#include "core/value_json.h"
#include "game/net/client.h"
#include "harness.h"

using namespace vo;
using namespace vo::net;
using namespace vo::net::test;
using transport::Arg;

namespace {

Value random_value(Pcg32& r, int depth) {
  switch (r.below(depth > 0 ? 9 : 7)) {
    case 0: return Value();
    case 1: return Value(r.chance(0.5));
    case 2: {
      static const int64_t ints[] = {0, -1, 1, 2, 3, 140, std::numeric_limits<int64_t>::max(),
                                     std::numeric_limits<int64_t>::min()};
      return Value(ints[r.below(8)]);
    }
    case 3: {
      static const double reals[] = {0.0, -0.5, 1e308, -1e308, std::nan(""), INFINITY, 17.5};
      return Value(reals[r.below(7)]);
    }
    case 4: {
      std::string s;
      size_t n = r.below(r.chance(0.1) ? 400 : 24);
      for (size_t i = 0; i < n; ++i) s.push_back(char(r.below(256)));
      return Value(s);
    }
    case 5: return Value(glm::vec3(float(r.randf_range(-1e5, 1e5)), r.chance(0.2) ? NAN : 1.0f,
                                   r.chance(0.1) ? INFINITY : float(r.randf_range(-9000, 9000))));
    case 6: return Value(std::string(r.chance(0.5) ? "Mundo" : "Região"));
    case 7: {
      Value l = Value::list();
      for (uint32_t i = 0, n = r.below(6); i < n; ++i) l.push(random_value(r, depth - 1));
      return l;
    }
    default: {
      Value d = Value::dict();
      static const char* keys[] = {"level", "xp", "gold", "pos", "name", "sex", "skin", "slots", "save"};
      for (uint32_t i = 0, n = r.below(6); i < n; ++i) d[keys[r.below(9)]] = random_value(r, depth - 1);
      return d;
    }
  }
}

// A value of the declared kind, with awkward contents.
Value typed_value(Pcg32& r, Arg a) {
  for (;;) {
    Value v = random_value(r, 3);
    bool ok = (a == Arg::Any) || (a == Arg::Bool && v.is_bool()) || (a == Arg::Int && v.is_int()) ||
              (a == Arg::Real && v.is_number()) || (a == Arg::Text && v.is_text()) ||
              (a == Arg::Vec3 && v.is_vec3()) || (a == Arg::List && v.is_list()) ||
              (a == Arg::Dict && v.is_dict());
    if (ok) return v;
  }
}

// Well-typed arguments with awkward contents for every argument of `spec`.
ValueList typed_args(Pcg32& r, const transport::CallSpec& spec) {
  ValueList args;
  for (Arg a : spec.args) args.push_back(typed_value(r, a));
  return args;
}

// One well-formed call of every id of the table, in the table's order.
std::vector<std::vector<uint8_t>> valid_calls(Pcg32& r) {
  const auto& table = calls();
  std::vector<std::vector<uint8_t>> valid;
  for (auto& spec : table.specs()) valid.push_back(table.encode(spec.id, typed_args(r, spec)));
  return valid;
}

Value wrong_value(Arg a) {
  switch (a) {
    case Arg::Int: return Value("1");
    case Arg::Real: return Value("0.5");
    case Arg::Text: return Value(7);
    case Arg::Bool: return Value(1);
    case Arg::Vec3: return Value(glm::vec3(NAN, 0, 0));
    case Arg::List: return Value::dict();
    case Arg::Dict: return Value::list();
    case Arg::Any: return Value();
  }
  return Value();
}

Value accounts_of(const fs::path& dir) {
  return parse_json_text(files::read_text(dir / "accounts.json").value_or("")).value_or(Value());
}

}  // namespace

TEST(Fuzz, TheServerSurvivesBadPacketsAndKeepsItsAccounts) {
  TempDir tmp;
  ServerProcess server(tmp.path);
  ASSERT_NE(server.port(), 0);
  {
    RawClient owner(server.port());
    ASSERT_TRUE(owner.enter("alvo", "Alvo"));
  }
  ASSERT_TRUE(server.wait_output("SERVIDOR saiu: Alvo"));
  auto fuzz_acc = std::make_unique<RawClient>(server.port());
  ASSERT_TRUE(fuzz_acc->enter("fuzz", "Fuzz"));
  const Value before = accounts_holding(server.save_dir(), "fuzz");
  ASSERT_TRUE(before.get("alvo").is_dict());

  RawClient stranger(server.port());
  Pcg32 r(20261231);
  const auto& table = calls();
  const std::vector<std::vector<uint8_t>> valid = valid_calls(r);
  for (RawClient* c : {&stranger, fuzz_acc.get()}) {
    // Random bytes, truncations and byte flips of well-formed calls.
    for (int i = 0; i < 300; ++i) {
      std::vector<uint8_t> b(r.below(200));
      for (auto& x : b) x = uint8_t(r.below(256));
      c->send_raw(b, r.chance(0.5) ? transport::Channel::Reliable : transport::Channel::Unreliable);
      auto t = valid[r.below(uint32_t(valid.size()))];
      t.resize(r.below(uint32_t(t.size()) + 1));
      c->send_raw(t);
      auto m = valid[r.below(uint32_t(valid.size()))];
      for (int k = 0, n = 1 + int(r.below(4)); k < n && !m.empty(); ++k) m[r.below(uint32_t(m.size()))] ^= uint8_t(1 + r.below(255));
      c->send_raw(m);
    }
    // Every call with wrong arity and with each argument of the wrong type.
    for (auto& spec : table.specs()) {
      const ValueList args = typed_args(r, spec);
      ValueList more = args;
      more.push_back(Value(1));
      c->send_raw(table.encode(spec.id, more));
      if (!args.empty()) c->send_raw(table.encode(spec.id, ValueList(args.begin(), args.end() - 1)));
      for (size_t i = 0; i < spec.args.size(); ++i) {
        ValueList bad = args;
        bad[i] = wrong_value(spec.args[i]);
        c->send_raw(table.encode(spec.id, bad));
      }
    }
    // Well-typed calls with awkward contents, many times over.
    for (int i = 0; i < 400; ++i) {
      const auto& spec = table.specs()[r.below(uint32_t(table.specs().size()))];
      const ValueList args = typed_args(r, spec);
      c->send_raw(table.encode(spec.id, args));
    }
    c->pump(0.3);
  }
  stranger.pump(0.5);
  ASSERT_TRUE(server.alive()) << server.output();

  // The owner's account is untouched and still logs in; the fuzzing one kept its secret.
  fuzz_acc.reset();
  ASSERT_TRUE(server.wait_output("SERVIDOR saiu: Fuzz"));
  RawClient check(server.port());
  auto res = check.login("alvo", "segredo123");
  EXPECT_TRUE(res.ok) << res.msg;
  EXPECT_EQ(res.data.get("slots").at(0).get_text("name"), "Alvo");
  Value after = accounts_of(server.save_dir());
  EXPECT_EQ(after.get("alvo"), before.get("alvo"));
  EXPECT_EQ(after.get("fuzz").get("verifier"), before.get("fuzz").get("verifier"));
  EXPECT_EQ(after.get("fuzz").get("salt"), before.get("fuzz").get("salt"));
  EXPECT_EQ(after.size(), before.size());
  EXPECT_TRUE(server.alive());
}

namespace {
struct QuietWorld : NetWorldHooks {
  int calls = 0;
  bool has_player() const override { return true; }
  Value player_field(std::string_view) const override { return Value(); }
  void set_player_field(std::string_view, const Value&) override { ++calls; }
  glm::vec3 player_position() const override { return {}; }
  bool in_instance() const override { return false; }
  void recalc_and_heal() override { ++calls; }
  void teleport_player(glm::vec3) override { ++calls; }
  bool has_chat() const override { return true; }
  void say(const std::string&, const std::string&, const std::string&) override { ++calls; }
  void add_remote(int64_t, const Value&) override { ++calls; }
  void remote_state(int64_t, glm::vec3, double, int, const std::string&) override { ++calls; }
};
}  // namespace

TEST(Fuzz, TheClientSurvivesWhateverAServerSends) {
  // A hostile server: it answers the connection with every server call, well-typed but
  // awkward, then with random bytes.
  auto server = transport::Host::listen(0, 2, nullptr, "127.0.0.1");
  ASSERT_TRUE(server);
  ClientSettings s;
  s.connecting = transport::Timeout{3, 200, 1000};
  NetClient c(s);
  int results = 0;
  c.login_result.connect([&](bool, std::string, Value) { ++results; });
  c.login("127.0.0.1:" + std::to_string(server->port()), "vitor", "segredo123", false);
  QuietWorld w;
  uint32_t peer = 0;
  Pcg32 r(99);
  const auto& table = calls();
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int rounds = 0;
  while (std::chrono::steady_clock::now() < until && rounds < 40) {
    transport::Event ev;
    while (server->poll(ev, 1))
      if (ev.kind == transport::Event::Kind::Connect) peer = ev.peer;
    if (peer && c.connected()) {
      if (rounds == 0) c.enter_world(&w, Value::dict({{"save", Value("!!")}}));
      for (auto& spec : table.specs()) {
        if (spec.dir != transport::Dir::ToClient || spec.id == call::s_login_result) continue;
        const ValueList args = typed_args(r, spec);
        server->send(peer, spec.channel, table.encode(spec.id, args));
      }
      std::vector<uint8_t> junk(r.below(64));
      for (auto& b : junk) b = uint8_t(r.below(256));
      server->send(peer, transport::Channel::Reliable, junk);
      server->flush();
      ++rounds;
    }
    c.process(0.02, 2);
  }
  EXPECT_GT(rounds, 10);
  EXPECT_TRUE(c.online());
  EXPECT_GT(w.calls, 0);
  c.disconnect_from_server();
  EXPECT_FALSE(c.online());
}

namespace {

// One hostile packet: random bytes, a truncated or mutated well-formed call, or a call of the
// id's turn with the wrong arity, an argument of the wrong type, or awkward and out-of-range
// values of the right types.
std::vector<uint8_t> hostile_packet(Pcg32& r, const std::vector<std::vector<uint8_t>>& valid, size_t turn) {
  const auto& table = calls();
  const auto& spec = table.specs()[turn % table.specs().size()];
  ValueList args = typed_args(r, spec);
  switch (r.below(7)) {
    case 0: {
      std::vector<uint8_t> b(r.below(200));
      for (auto& x : b) x = uint8_t(r.below(256));
      return b;
    }
    case 1: {
      auto t = valid[r.below(uint32_t(valid.size()))];
      t.resize(r.below(uint32_t(t.size()) + 1));
      return t;
    }
    case 2: {
      auto m = valid[r.below(uint32_t(valid.size()))];
      for (int k = 0, n = 1 + int(r.below(4)); k < n && !m.empty(); ++k)
        m[r.below(uint32_t(m.size()))] ^= uint8_t(1 + r.below(255));
      return m;
    }
    case 3:
      if (r.chance(0.5) || args.empty()) args.push_back(random_value(r, 2));
      else args.pop_back();
      return table.encode(spec.id, args);
    case 4:
      if (!args.empty()) {
        size_t i = r.below(uint32_t(args.size()));
        args[i] = r.chance(0.5) ? wrong_value(spec.args[i]) : random_value(r, 2);
      }
      return table.encode(spec.id, args);
    default: return table.encode(spec.id, args);
  }
}

long env_number(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::max(1L, std::atol(v)) : fallback;
}

}  // namespace

// The long run (tools/net_fuzz.sh, on a server built with the sanitizers): VOLMIR_FUZZ_PACKETS
// packets (1,000,000 unless set) from VOLMIR_FUZZ_PEERS peers at once (48), some logged in to
// accounts of their own and in the world, the others strangers. Then a clean stop, so that the
// leak check runs, and a look at every account the fuzzing peers did not own.
TEST(Fuzz, DISABLED_AMillionPacketsFromManyPeersChangeNothingTheyDoNotOwn) {
  const long total = env_number("VOLMIR_FUZZ_PACKETS", 1000000);
  const int peers = int(env_number("VOLMIR_FUZZ_PEERS", 48));
  TempDir tmp;
  auto server = std::make_unique<ServerProcess>(tmp.path);
  ASSERT_NE(server->port(), 0) << server->output();
  // Owners: accounts with characters and saves, all gone before the fuzzing starts.
  for (int i = 0; i < 4; ++i) {
    RawClient owner(server->port());
    ASSERT_TRUE(owner.enter(vo::format("dono%d", i), vo::format("Dono%c", 'a' + i)));
    owner.send(call::c_save, {Value::dict({{"level", Value(2)}, {"xp", Value(100 + i)}})});
    owner.pump(0.1);
  }
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(server->wait_output(vo::format("SERVIDOR saiu: Dono%c", 'a' + i)));
  const Value before = accounts_holding(server->save_dir(), "dono3");
  ASSERT_TRUE(before.get("dono3").get("chars").at(0).get_text("save").size() > 0);

  Pcg32 r(20261231);
  const std::vector<std::vector<uint8_t>> valid = valid_calls(r);
  std::vector<std::unique_ptr<RawClient>> cs;
  auto join = [&](int i) {
    auto c = std::make_unique<RawClient>(server->port());
    if (i % 2 == 0) c->enter(vo::format("fz%02d", i), vo::format("Fuzz%c%c", 'a' + i / 26, 'a' + i % 26));
    return c;
  };
  for (int i = 0; i < peers; ++i) cs.push_back(join(i));
  const Value owned = accounts_holding(server->save_dir(), vo::format("fz%02d", (peers - 1) & ~1));
  const auto t0 = std::chrono::steady_clock::now();
  long sent = 0;
  int rejoined = 0;
  size_t turn = 0;
  while (sent < total) {
    for (int i = 0; i < peers && sent < total; ++i) {
      if (!cs[i]->connected()) {
        cs[i] = join(i);
        ++rejoined;
      }
      for (int k = 0; k < 64 && sent < total; ++k, ++sent)
        cs[i]->send_raw(hostile_packet(r, valid, turn++),
                        r.chance(0.3) ? transport::Channel::Unreliable : transport::Channel::Reliable);
      cs[i]->pump(0.0);
      cs[i]->clear();
    }
    server->output();  // keeps the server's console pipe drained
    ASSERT_TRUE(server->alive()) << server->output().substr(server->output().size() > 4000 ? server->output().size() - 4000 : 0);
  }
  for (int round = 0; round < 20; ++round)
    for (auto& c : cs) c->pump(0.01);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  cs.clear();
  ASSERT_TRUE(server->alive());

  // A clean stop: the accounts are written and the sanitizers' leak check runs at the exit.
  const int status = server->stop();
  const std::string& out = server->output();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  for (const char* bad : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
    EXPECT_EQ(out.find(bad), std::string::npos) << out.substr(out.find(bad) == std::string::npos ? 0 : out.find(bad), 4000);
  Value after = parse_json_text(files::read_text(tmp.path / "server_test" / "accounts.json").value_or("")).value_or(Value());
  ASSERT_TRUE(after.is_dict());
  for (auto& [key, rec] : before.as_dict()) EXPECT_EQ(after.get(key), rec) << key.as_text();
  for (auto& [key, rec] : after.as_dict()) {
    if (before.as_dict().has(key)) continue;
    // Only the fuzzing peers' own accounts are new, and each keeps its secret.
    EXPECT_EQ(key.as_text().rfind("fz", 0), 0u) << "new account " << key.as_text();
    EXPECT_EQ(rec.get("verifier"), owned.get(key).get("verifier")) << key.as_text();
  }
  std::printf("fuzz: %ld packets from %d peers in %.1f s (%.0f/s), %d rejoined, server exit %d, %zu accounts\n",
              sent, peers, seconds, double(sent) / seconds, rejoined, WIFEXITED(status) ? WEXITSTATUS(status) : -1,
              after.size());
}
