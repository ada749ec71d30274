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
#include "platform/transport/socket_batch.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
  // The counts of the calls the pump hands out (their second argument) until `count` arrived or
  // 3 s passed, with the peer that sent the last; client a's incoming calls are taken meanwhile.
  std::vector<int64_t> pumped_counts(Pump& pump, size_t count, uint32_t& from) {
    std::vector<int64_t> order;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (order.size() < count && std::chrono::steady_clock::now() < until) {
      pump.wait(5);
      while (const Event* ev = pump.next()) {
        Call c;
        if (ev->kind != Event::Kind::Receive || table.decode(ev->data, Dir::ToServer, c) != Refusal::None) continue;
        order.push_back(c.args[1].as_int());
        from = ev->peer;
      }
      drain(a, Dir::ToClient);
    }
    return order;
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
  uint32_t from = 0;
  const std::vector<int64_t> order = pumped_counts(pump, 50, from);
  const auto answers_until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[size_t(i)], i);

  // Every fifth answer is longer than one datagram.
  auto answer = [](int i) { return std::to_string(i) + std::string(i % 5 == 4 ? 3000 : 0, 'x'); };
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(table.send(*server.host, from, pong, {Value(answer(i))}));
  while (a.calls.size() < 20 && std::chrono::steady_clock::now() < answers_until) {
    pump.wait(0);
    while (pump.next()) {
    }
    drain(a, Dir::ToClient);
  }
  ASSERT_EQ(a.calls.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(a.calls[size_t(i)].second.args[0].as_text(), answer(i));
}

// A burst of more datagrams than the transport takes in one service, there before a turn of no
// time at all, is all handed out by that turn, in order.
TEST_F(Loopback, APumpedHostTakesInAWholeBurstInOneTurn) {
  Pump pump(*server.host);
  constexpr int N = 400;
  for (int i = 0; i < N; ++i) {
    ASSERT_TRUE(table.send(*a.host, 1, table.id("c_pos"), {Value(glm::vec3(float(i), 0, 0)), Value(0.5)}));
    a.host->flush();  // one datagram each
  }
  pump.wait(0);
  std::vector<float> got;
  while (const Event* ev = pump.next()) {
    Call c;
    if (ev->kind == Event::Kind::Receive && table.decode(ev->data, Dir::ToServer, c) == Refusal::None)
      got.push_back(c.args[0].as_vec3().x);
  }
  ASSERT_EQ(got.size(), size_t(N));
  for (int i = 0; i < N; ++i) ASSERT_EQ(got[size_t(i)], float(i));
}

// A pumped host's datagrams go to the kernel in batches both ways, whole and in order, and bytes
// that no peer of the transport sends (a datagram longer than any it takes in, an empty one)
// are passed over without losing what follows them.
TEST_F(Loopback, APumpedHostSendsAndReceivesInBatches) {
  Pump pump(*server.host);
  const int stray = ::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(stray, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(server.host->port());
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const std::vector<uint8_t> too_long(SocketBatch::SLOT + 100, 0x5a);
  constexpr int N = 300;
  const Traffic s0 = server.host->traffic();
  for (int i = 0; i < N; ++i) {
    if (i == 100) ::sendto(stray, too_long.data(), too_long.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    if (i == 200) ::sendto(stray, too_long.data(), 0, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ASSERT_TRUE(table.send(*a.host, 1, table.id("c_ping"), {Value("a"), Value(i)}));
    a.host->flush();  // one datagram each
  }
  ::close(stray);
  uint32_t from = 0;
  const std::vector<int64_t> order = pumped_counts(pump, size_t(N), from);
  const auto answers_until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  ASSERT_EQ(order.size(), size_t(N));
  for (int i = 0; i < N; ++i) ASSERT_EQ(order[size_t(i)], i);

  // Answers of a datagram each (as many as the transport sends before their acknowledgements),
  // a few of them split into fragments.
  constexpr int ANSWERS = 50;
  auto answer = [](int i) { return std::to_string(i) + std::string(i % 20 == 7 ? 3000 : 900, 'x'); };
  for (int i = 0; i < ANSWERS; ++i)
    ASSERT_TRUE(table.send(*server.host, from, table.id("s_pong"), {Value(answer(i))}));
  while (a.calls.size() < size_t(ANSWERS) && std::chrono::steady_clock::now() < answers_until) {
    pump.wait(5);
    while (pump.next()) {
    }
    drain(a, Dir::ToClient);
  }
  ASSERT_EQ(a.calls.size(), size_t(ANSWERS));
  for (int i = 0; i < ANSWERS; ++i) ASSERT_EQ(a.calls[size_t(i)].second.args[0].as_text(), answer(i));
  ASSERT_TRUE(server.host->is_connected(from));

  const Traffic s = server.host->traffic();
  const uint64_t sent = s.datagrams_sent - s0.datagrams_sent, received = s.datagrams_received - s0.datagrams_received;
  EXPECT_GE(sent, uint64_t(ANSWERS));
  EXPECT_GE(received, uint64_t(N));
  EXPECT_LE((s.send_calls - s0.send_calls) * 8, sent);
  EXPECT_LE((s.receive_calls - s0.receive_calls) * 4, received);
  EXPECT_EQ(s.send_failed, s0.send_failed);
}

// A pumped host with nothing to send and nothing arriving leaves the socket alone between the
// passes its transport's timers need.
TEST_F(Loopback, AQuietPumpedHostWaitsForWork) {
  Pump pump(*server.host);
  pump.wait(0);
  const Traffic s0 = server.host->traffic();
  for (int turn = 0; turn < 10; ++turn) pump.wait(30);  // 300 ms, the owner's frames
  const Traffic s = server.host->traffic();
  // A pass each IDLE at most (a pass every few milliseconds would make a hundred).
  EXPECT_LE(s.receive_calls - s0.receive_calls, uint64_t(300 / Pump::IDLE.count() + 4));
}

// The transport's header of a datagram names what it carries; bytes that are no datagram of the
// transport's, cut short or with an unknown command, are "other" and read nothing beyond their end.
TEST(Transport, DatagramKindsAreReadFromTheTransportsHeader) {
  using K = DatagramKind;
  const std::vector<uint8_t> sent_time = {0x80, 0x00, 0x12, 0x34};  // peer 0, with a sent time
  const std::vector<uint8_t> ack = {0x01, 0x00, 0x00, 0x05, 0x00, 0x05, 0x12, 0x30};
  const std::vector<uint8_t> ping = {0x85, 0xFF, 0x00, 0x06};
  const std::vector<uint8_t> reliable = {0x86, 0x00, 0x00, 0x07, 0x00, 0x03, 'a', 'b', 'c'};
  const std::vector<uint8_t> unreliable = {0x07, 0x01, 0x00, 0x00, 0x00, 0x09, 0x00, 0x02, 'x', 'y'};
  const std::vector<uint8_t> connect = [] {
    std::vector<uint8_t> c = {0x82, 0xFF, 0x00, 0x01};
    c.resize(48, 0);
    return c;
  }();
  auto datagram = [&](std::vector<std::vector<uint8_t>> commands, bool with_time = true) {
    std::vector<uint8_t> d = with_time ? sent_time : std::vector<uint8_t>{0x00, 0x00};
    for (auto& c : commands) d.insert(d.end(), c.begin(), c.end());
    return d;
  };
  auto cut = [](std::vector<uint8_t> d, size_t less) {
    d.resize(d.size() - less);
    return d;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    K want;
  } cases[] = {
      {"acknowledgements alone", datagram({ack, ack}, false), K::Ack},
      {"a ping", datagram({ping}), K::Ping},
      {"a ping and an acknowledgement", datagram({ack, ping}), K::Ping},
      {"reliable data with an acknowledgement", datagram({ack, reliable}), K::Reliable},
      {"unreliable data, reliable data and a ping", datagram({reliable, ping, unreliable}), K::Unreliable},
      {"a connection request", datagram({connect}), K::Other},
      {"a header alone", datagram({}), K::Other},
      {"one byte", {0x80}, K::Other},
      {"data cut short", cut(datagram({reliable}), 1), K::Other},
      {"a command cut short", cut(datagram({ack}), 2), K::Other},
      {"an unknown command", datagram({{0x0E, 0x00, 0x00, 0x00}}), K::Other},
      {"no command number", datagram({{0x00, 0x00, 0x00, 0x00}}), K::Other},
      {"compressed", {0x40, 0x00, 0x07, 0x01, 0x00, 0x00}, K::Other},
  };
  for (const auto& c : cases) EXPECT_EQ(datagram_kind(c.bytes), c.want) << c.what;
}

// Both sides count their datagrams, the kinds of those received among them, and ping after the
// interval of their time-out without an acknowledgement: while only unreliable data flows, a
// half-second interval pings again and again, one of several seconds not at all.
TEST(Transport, DatagramsAreCountedByKindAndPingsKeepToTheirInterval) {
  const CallTable table = make_table();
  struct Case {
    uint32_t ping_ms;
    bool reliable;  // one reliable call besides the unreliable ones
    bool pings;
  } cases[] = {{100, false, true}, {5000, false, false}, {5000, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ping_ms << " ms" << (c.reliable ? ", reliable" : ""));
    const Timeout timeout{8, 2000, 4000, c.ping_ms};
    auto server = Host::listen(0, 4, nullptr, "127.0.0.1");
    auto client = Host::client();
    ASSERT_TRUE(server && client);
    ASSERT_EQ(client->connect("127.0.0.1", server->port(), timeout), 1u);
    Event ev;
    uint32_t peer = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!(client->is_connected(1) && peer) && std::chrono::steady_clock::now() < until) {
      if (server->poll(ev, 1) && ev.kind == Event::Kind::Connect) peer = ev.peer;
      client->poll(ev, 1);
    }
    ASSERT_TRUE(client->is_connected(1) && peer);
    server->set_timeout(peer, timeout);
    server->count_kinds(true);
    client->count_kinds(true);
    const Traffic s0 = server->traffic(), c0 = client->traffic();
    if (c.reliable) {
      ASSERT_TRUE(table.send(*client, 1, table.id("c_ping"), {Value("x"), Value(1)}));
      client->flush();  // a datagram of its own
    }
    int sent = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto next = start; std::chrono::steady_clock::now() < start + std::chrono::milliseconds(1200);) {
      if (std::chrono::steady_clock::now() >= next) {
        next += std::chrono::milliseconds(50);
        ASSERT_TRUE(table.send(*client, 1, table.id("c_pos"), {Value(glm::vec3(1, 2, 3)), Value(0.5)}));
        client->flush();
        ++sent;
      }
      server->poll(ev, 1);
      client->poll(ev, 1);
    }
    for (int i = 0; i < 20; ++i) {  // what is still on its way arrives
      server->poll(ev, 1);
      client->poll(ev, 1);
    }
    const Traffic s = server->traffic(), cl = client->traffic();
    auto kind = [](const Traffic& a, const Traffic& b, DatagramKind k) { return a.received[size_t(k)] - b.received[size_t(k)]; };
    // On loopback nothing is lost: what one side sent, the other received.
    EXPECT_EQ(cl.datagrams_sent - c0.datagrams_sent, s.datagrams_received - s0.datagrams_received);
    EXPECT_EQ(s.datagrams_sent - s0.datagrams_sent, cl.datagrams_received - c0.datagrams_received);
    EXPECT_GT(s.bytes_received, s0.bytes_received);
    uint64_t counted = 0;
    for (size_t k = 0; k < DATAGRAM_KINDS; ++k) counted += s.received[k] - s0.received[k];
    EXPECT_EQ(counted, s.datagrams_received - s0.datagrams_received);
    EXPECT_EQ(kind(s, s0, DatagramKind::Unreliable), uint64_t(sent));
    EXPECT_EQ(kind(s, s0, DatagramKind::Reliable), c.reliable ? 1u : 0u);
    if (c.reliable) {
      EXPECT_GT(kind(cl, c0, DatagramKind::Ack), 0u);  // the server's, alone
    }
    if (c.pings) {
      EXPECT_GE(kind(s, s0, DatagramKind::Ping), 3u);
      EXPECT_GE(kind(cl, c0, DatagramKind::Ping), 3u);
    } else {
      EXPECT_EQ(kind(s, s0, DatagramKind::Ping), 0u);
      EXPECT_EQ(kind(cl, c0, DatagramKind::Ping), 0u);
    }
  }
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
  const std::vector<uint8_t> bytes{1, 2, 3};
  a.host->disconnect(1);
  ASSERT_TRUE(pump([&] { return server.host->connected_count() == 1; }));
  bool seen_disconnect = false;
  uint32_t gone = 0;
  for (auto& ev : server.events)
    if (ev.kind == Event::Kind::Disconnect) seen_disconnect = ev.was_connected, gone = ev.peer;
  EXPECT_TRUE(seen_disconnect);
  // Sends go only to standing connections: not to one that ended, nor to an unknown id.
  EXPECT_FALSE(server.host->send(gone, Channel::Reliable, bytes));
  EXPECT_FALSE(server.host->send(first + 100, Channel::Reliable, bytes));
  EXPECT_FALSE(a.host->send(1, Channel::Reliable, bytes));

  Side c;
  c.host = Host::client();
  ASSERT_EQ(c.host->connect("127.0.0.1", server.host->port()), 1u);
  EXPECT_FALSE(c.host->send(1, Channel::Reliable, bytes)) << "before the connection stands";
  uint32_t newest = 0;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!newest && std::chrono::steady_clock::now() < until) {
    drain(c, Dir::ToClient);
    Event ev;
    while (server.host->poll(ev, 1))
      if (ev.kind == Event::Kind::Connect) newest = ev.peer;
  }
  EXPECT_GT(newest, first);
  EXPECT_TRUE(server.host->send(newest, Channel::Reliable, bytes));
  ASSERT_TRUE(c.host->is_connected(1));  // its Connect came before the server's
  EXPECT_TRUE(c.host->send(1, Channel::Reliable, bytes));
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
