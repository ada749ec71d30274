// A server and two clients on loopback exchanging calls through the shared call table.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <functional>
#include <map>

#include "platform/transport/calls.h"
#include "platform/transport/host.h"
#include "platform/transport/pump.h"

using namespace vo;
using namespace vo::transport;

namespace {

CallTable make_table() {
  return CallTable({
      {1, "c_ping", Dir::ToServer, Channel::Reliable, {Arg::Text, Arg::Int}},
      {2, "c_pos", Dir::ToServer, Channel::Unreliable, {Arg::Vec3, Arg::Real}},
      {3, "s_pong", Dir::ToClient, Channel::Reliable, {Arg::Text}},
      {4, "s_state", Dir::ToClient, Channel::Unreliable, {Arg::List}},
  });
}

struct Side {
  std::unique_ptr<Host> host;
  std::vector<Event> events;
  std::vector<std::pair<uint32_t, Call>> calls;
  std::map<Refusal, int> refused;
};

class Loopback : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string err;
    server.host = Host::listen(0, 8, &err, "127.0.0.1");
    ASSERT_TRUE(server.host) << err;
    ASSERT_NE(server.host->port(), 0);
    for (Side* c : {&a, &b}) {
      c->host = Host::client(1, &err);
      ASSERT_TRUE(c->host) << err;
      ASSERT_EQ(c->host->connect("127.0.0.1", server.host->port()), 1u);
    }
    ASSERT_TRUE(pump([&] { return a.host->is_connected(1) && b.host->is_connected(1) &&
                                  server.host->connected_count() == 2; }));
  }

  // Services every host until `done` holds or two seconds pass.
  bool pump(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until) {
      drain(server, Dir::ToServer);
      drain(a, Dir::ToClient);
      drain(b, Dir::ToClient);
      if (done()) return true;
    }
    return false;
  }
  void drain(Side& s, Dir incoming) {
    Event ev;
    while (s.host->poll(ev, 1)) {
      if (ev.kind == Event::Kind::Receive) {
        Call c;
        Refusal r = table.decode(ev.data, incoming, c);
        if (r == Refusal::None) s.calls.emplace_back(ev.peer, std::move(c));
        else s.refused[r]++;
      }
      s.events.push_back(std::move(ev));
    }
  }

  CallTable table = make_table();
  Side server, a, b;
};

}  // namespace

TEST_F(Loopback, ReliableAndUnreliableCallsArriveFromEachClient) {
  ASSERT_TRUE(table.send(*a.host, 1, table.id("c_ping"), {Value("a"), Value(7)}));
  ASSERT_TRUE(table.send(*b.host, 1, table.id("c_ping"), {Value("b"), Value(8)}));
  ASSERT_TRUE(table.send(*a.host, 1, table.id("c_pos"), {Value(glm::vec3(1, 2, 3)), Value(5)}));
  ASSERT_TRUE(pump([&] { return server.calls.size() == 3; }));

  std::map<uint32_t, std::string> who;  // peer id -> ping text
  for (auto& [peer, call] : server.calls) {
    if (call.id == table.id("c_ping")) who[peer] = call.args[0].as_text();
    if (call.id == table.id("c_pos")) {
      EXPECT_EQ(call.args[0].as_vec3(), glm::vec3(1, 2, 3));
    }
  }
  ASSERT_EQ(who.size(), 2u);
  // Server peers are numbered from 2 (the server itself is 1).
  for (auto& [peer, text] : who) EXPECT_GE(peer, 2u);

  // Answers reach only the peer they were sent to, on both channels.
  for (auto& [peer, text] : who) {
    ASSERT_TRUE(table.send(*server.host, peer, table.id("s_pong"), {Value("to " + text)}));
    ASSERT_TRUE(table.send(*server.host, peer, table.id("s_state"), {Value::list({Value(text)})}));
  }
  ASSERT_TRUE(pump([&] { return a.calls.size() == 2 && b.calls.size() == 2; }));
  for (auto& [side, name] : {std::pair<Side*, std::string>{&a, "a"}, {&b, "b"}}) {
    for (auto& [peer, call] : side->calls) {
      EXPECT_EQ(peer, 1u);
      if (call.id == table.id("s_pong")) {
        EXPECT_EQ(call.args[0].as_text(), "to " + name);
      } else {
        EXPECT_EQ(call.args[0].at(0).as_text(), name);
      }
    }
  }
}

// A list call made of entries encoded one by one is the call encoded whole, for counts whose
// varint takes one byte and two, and arrives as that list on its declared channel.
TEST_F(Loopback, ListCallsFromEncodedEntriesMatchWholeCalls) {
  const uint16_t id = table.id("s_state");
  std::vector<uint8_t> scratch(300, 0xAB);  // a reused buffer: what it held goes
  for (size_t count : {size_t(0), size_t(3), size_t(200)}) {
    ValueList list;
    for (size_t i = 0; i < count; ++i)
      list.push_back(Value::list({Value(int64_t(i) * 1000 - 7), Value(glm::vec3(float(i), 2, -3)), Value(0.25 * double(i)),
                                  Value(i % 2 == 0), Value(std::string(i % 5, 'm'))}));
    std::vector<std::vector<uint8_t>> encoded;
    for (const Value& v : list) encoded.push_back(CallTable::encode_value(v));
    std::vector<std::span<const uint8_t>> parts(encoded.begin(), encoded.end());
    EXPECT_EQ(table.encode_list(id, parts), table.encode(id, {Value(list)})) << count;
    table.encode_list_into(id, parts, scratch);
    EXPECT_EQ(scratch, table.encode(id, {Value(list)})) << count;
    if (count != 3) continue;
    ASSERT_TRUE(table.send_list(*server.host, 2, id, parts, scratch) ||
                table.send_list(*server.host, 3, id, parts, scratch));
    ASSERT_TRUE(pump([&] { return a.calls.size() + b.calls.size() == 1; }));
    const auto& got = a.calls.empty() ? b.calls[0].second : a.calls[0].second;
    EXPECT_EQ(got.args.at(0), Value(list));
    EXPECT_EQ((a.calls.empty() ? b.events : a.events).back().channel, Channel::Unreliable);
  }
}

// Packets sent in bursts, of sizes around the one a datagram carries whole, arrive intact and in
// order on both channels, round after round (the blocks of one round carry the next).
TEST_F(Loopback, BurstsOfPacketsArriveIntactRoundAfterRound) {
  const size_t sizes[] = {1, 40, MAX_DATAGRAM - 1, MAX_DATAGRAM, MAX_DATAGRAM + 1, 5000};
  for (int round = 0; round < 3; ++round) {
    server.events.clear();
    std::vector<std::vector<uint8_t>> sent;
    for (Channel ch : {Channel::Reliable, Channel::Unreliable})
      for (size_t n : sizes) {
        std::vector<uint8_t> bytes(n);
        for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(i * 7 + n + size_t(round) * 13 + size_t(ch));
        ASSERT_TRUE(a.host->send(1, ch, bytes));
        if (ch == Channel::Reliable) sent.push_back(std::move(bytes));
      }
    a.host->flush();
    auto received = [&](Channel ch) {
      std::vector<std::vector<uint8_t>> got;
      for (const Event& ev : server.events)
        if (ev.kind == Event::Kind::Receive && ev.channel == ch) got.push_back(ev.data);
      return got;
    };
    // Every reliable packet arrives; on loopback the unreliable ones do as well, each one whole.
    ASSERT_TRUE(pump([&] { return received(Channel::Reliable).size() == sent.size(); })) << round;
    EXPECT_EQ(received(Channel::Reliable), sent) << round;
    for (const auto& got : received(Channel::Unreliable)) {
      ASSERT_FALSE(got.empty());
      EXPECT_NE(std::find(std::begin(sizes), std::end(sizes), got.size()), std::end(sizes));
      for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], uint8_t(i * 7 + got.size() + size_t(round) * 13 + 1)) << round;
    }
  }
}

// A host whose socket work runs on a pump thread: what arrives is handed out in order once the
// owner holds the host again, and what the owner queues goes out at its next wait, even a wait of
// no time at all, in the order sent whatever their sizes.
TEST_F(Loopback, APumpedHostHandsOutWhatArrivedAndSendsAtEveryWait) {
  Pump pump(*server.host);
  const uint16_t ping = table.id("c_ping"), pong = table.id("s_pong");
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(table.send(*a.host, 1, ping, {Value("a"), Value(i)}));
  a.host->flush();
  std::vector<int64_t> order;
  uint32_t from = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (order.size() < 50 && std::chrono::steady_clock::now() < until) {
    pump.wait(5);
    while (const Event* ev = pump.next()) {
      Call c;
      if (ev->kind != Event::Kind::Receive || table.decode(ev->data, Dir::ToServer, c) != Refusal::None) continue;
      order.push_back(c.args[1].as_int());
      from = ev->peer;
    }
    drain(a, Dir::ToClient);
  }
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[size_t(i)], i);

  // Every fifth answer is longer than one datagram.
  auto answer = [](int i) { return std::to_string(i) + std::string(i % 5 == 4 ? 3000 : 0, 'x'); };
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(table.send(*server.host, from, pong, {Value(answer(i))}));
  while (a.calls.size() < 20 && std::chrono::steady_clock::now() < until + std::chrono::seconds(2)) {
    pump.wait(0);
    while (pump.next()) {
    }
    drain(a, Dir::ToClient);
  }
  ASSERT_EQ(a.calls.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(a.calls[size_t(i)].second.args[0].as_text(), answer(i));
}

TEST_F(Loopback, BadCallsAreDroppedAndTheConnectionSurvives) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    Refusal expect;
  };
  auto raw = [&](uint16_t id, ValueList args) { return table.encode(id, args); };
  std::vector<Case> cases = {
      {"server call sent by a client", raw(table.id("s_pong"), {Value("x")}), Refusal::WrongDirection},
      {"unknown id", raw(99, {Value("x")}), Refusal::UnknownId},
      {"too few arguments", raw(table.id("c_ping"), {Value("x")}), Refusal::WrongArity},
      {"too many arguments", raw(table.id("c_ping"), {Value("x"), Value(1), Value(2)}), Refusal::WrongArity},
      {"text where an int is declared", raw(table.id("c_ping"), {Value("x"), Value("1")}), Refusal::WrongType},
      {"non-finite position", raw(table.id("c_pos"), {Value(glm::vec3(NAN, 0, 0)), Value(1)}), Refusal::WrongType},
      {"one byte", {0x01}, Refusal::Malformed},
      {"truncated arguments", {0x01, 0x00, 0x07}, Refusal::Malformed},
  };
  int sent = 0;
  for (auto& c : cases) {
    ASSERT_TRUE(a.host->send(1, Channel::Reliable, c.bytes)) << c.what;
    ++sent;
  }
  ASSERT_TRUE(table.send(*a.host, 1, table.id("c_ping"), {Value("ok"), Value(1)}));
  ASSERT_TRUE(pump([&] { return server.calls.size() == 1; }));
  int refused = 0;
  for (auto& [r, n] : server.refused) refused += n;
  EXPECT_EQ(refused, sent);
  std::map<Refusal, int> want;
  for (auto& c : cases) want[c.expect]++;
  EXPECT_EQ(server.refused, want);
  EXPECT_EQ(server.calls[0].second.args[0].as_text(), "ok");

  // A client drops a client call relayed to it.
  Call out;
  EXPECT_EQ(table.decode(raw(table.id("c_ping"), {Value("x"), Value(1)}), Dir::ToClient, out),
            Refusal::WrongDirection);
}

TEST_F(Loopback, PeerIdsAreNotReusedAfterADisconnect) {
  uint32_t first = 0;
  for (auto& ev : server.events)
    if (ev.kind == Event::Kind::Connect) first = std::max(first, ev.peer);
  a.host->disconnect(1);
  ASSERT_TRUE(pump([&] { return server.host->connected_count() == 1; }));
  bool seen_disconnect = false;
  for (auto& ev : server.events)
    if (ev.kind == Event::Kind::Disconnect) seen_disconnect = ev.was_connected;
  EXPECT_TRUE(seen_disconnect);

  Side c;
  c.host = Host::client();
  ASSERT_EQ(c.host->connect("127.0.0.1", server.host->port()), 1u);
  uint32_t newest = 0;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!newest && std::chrono::steady_clock::now() < until) {
    drain(c, Dir::ToClient);
    Event ev;
    while (server.host->poll(ev, 1))
      if (ev.kind == Event::Kind::Connect) newest = ev.peer;
  }
  EXPECT_GT(newest, first);
}

TEST(Transport, ResolvesNamesAndRefusesWhatDoesNotResolve) {
  EXPECT_EQ(resolve_ipv4("127.0.0.1").value_or(""), "127.0.0.1");
  EXPECT_EQ(resolve_ipv4("localhost").value_or(""), "127.0.0.1");
  EXPECT_FALSE(resolve_ipv4("").has_value());
  EXPECT_FALSE(resolve_ipv4("no-such-host.invalid").has_value());
  EXPECT_TRUE(is_ipv4_literal("10.0.0.1"));
  EXPECT_FALSE(is_ipv4_literal("localhost"));
}

TEST(Transport, AConnectionToASilentPortFailsAfterItsTimeOut) {
  // A bound socket that never answers: the attempt ends with a disconnect that never stood.
  auto silent = Host::listen(0, 1, nullptr, "127.0.0.1");
  ASSERT_TRUE(silent);
  uint16_t port = silent->port();
  silent.reset();
  auto c = Host::client();
  ASSERT_EQ(c->connect("127.0.0.1", port, Timeout{2, 100, 300}), 1u);
  Event ev;
  bool failed = false;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!failed && std::chrono::steady_clock::now() < until)
    if (c->poll(ev, 10) && ev.kind == Event::Kind::Disconnect) failed = !ev.was_connected;
  EXPECT_TRUE(failed);
}

// A host for many connections keeps what arrives while its owner is busy: 3000 datagrams sent
// while the server does not poll (a relay tick at 4000 players takes that long) all arrive.
TEST(Transport, AServerForManyPeersKeepsABurstThatArrivesWhileItIsBusy) {
  long rmem_max = 0;
  if (FILE* f = std::fopen("/proc/sys/net/core/rmem_max", "r")) {
    if (std::fscanf(f, "%ld", &rmem_max) != 1) rmem_max = 0;
    std::fclose(f);
  }
  if (rmem_max < (4l << 20)) GTEST_SKIP() << "the system caps socket buffers at " << rmem_max << " bytes";
  const CallTable table = make_table();
  auto server = Host::listen(0, 4000, nullptr, "127.0.0.1");
  auto c = Host::client();
  ASSERT_TRUE(server && c);
  ASSERT_EQ(c->connect("127.0.0.1", server->port()), 1u);
  Event ev;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!(c->is_connected(1) && server->connected_count() == 1) && std::chrono::steady_clock::now() < until) {
    server->poll(ev, 1);
    c->poll(ev, 1);
  }
  ASSERT_TRUE(c->is_connected(1));
  constexpr int N = 3000;
  for (int i = 0; i < N; ++i) {
    ASSERT_TRUE(table.send(*c, 1, table.id("c_pos"), {Value(glm::vec3(float(i), 0, 0)), Value(0.5)}));
    c->flush();  // one datagram each
  }
  int got = 0;
  until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (got < N && std::chrono::steady_clock::now() < until)
    if (server->poll(ev, 1) && ev.kind == Event::Kind::Receive) ++got;
  EXPECT_EQ(got, N);
}
