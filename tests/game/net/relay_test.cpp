// The position relay against a plain reference of its rules, over seeded walks: players spread
// or crowded, walking, jumping, going into and out of instances, joining unplaced and leaving.
// Every tick each viewer must be told exactly who came (info before any state) and who went, and
// get one batch of at most one datagram, nearest first, of states as placed: everyone in view
// when they fit, else the newcomers first and nobody left waiting longer than the datagrams its
// view fills.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "core/rng.h"
#include "game/net/payloads.h"
#include "game/net/protocol.h"
#include "game/net/server/relay.h"

using namespace vo;
using namespace vo::net;

namespace {

struct Sent {
  uint32_t peer;
  transport::Channel ch;
  transport::Call call;
  size_t bytes;
};

struct Recorder final : Relay::Out {
  void send(uint32_t peer, transport::Channel ch, std::span<const uint8_t> packet) override {
    Sent s{peer, ch, {}, packet.size()};
    EXPECT_EQ(calls().decode(packet, transport::Dir::ToClient, s.call), transport::Refusal::None);
    sent.push_back(std::move(s));
  }
  std::vector<Sent> sent;
};

// The rules spelled out: both placed in the open world, cells at most one apart, within VIEW.
bool in_view(const PlayerState& a, const PlayerState& b) {
  const int64_t ax = int64_t(std::floor(double(a.pos.x) / CELL)), az = int64_t(std::floor(double(a.pos.z) / CELL));
  const int64_t bx = int64_t(std::floor(double(b.pos.x) / CELL)), bz = int64_t(std::floor(double(b.pos.z) / CELL));
  if (std::abs(ax - bx) > 1 || std::abs(az - bz) > 1) return false;
  const double dx = double(a.pos.x) - b.pos.x, dz = double(a.pos.z) - b.pos.z;
  return dx * dx + dz * dz <= VIEW * VIEW;
}

struct Player {
  uint32_t slot;
  bool placed = false, open = true;
  PlayerState st;
  std::string name;
  glm::vec3 dir{0.0f};
};

struct Scenario {
  const char* what;
  int players;
  float area;         // half the side of the square they start and walk in
  float speed;        // units a tick
  size_t mount_len;   // long mount ids make the crowd's states overflow one datagram
  double p_jump, p_instance, p_leave;  // per player and tick
};

TEST(Relay, FollowsTheRulesOverSeededWalks) {
  const Scenario scenarios[] = {
      {"spread over a wide square", 300, 400.0f, 2.0f, 0, 0.01, 0.0, 0.0},
      {"crowded on one spot", 70, 6.0f, 0.2f, 20, 0.0, 0.0, 0.0},
      {"around cell corners at the origin", 120, 60.0f, 1.5f, 3, 0.02, 0.0, 0.0},
      {"joining, leaving and entering instances", 150, 120.0f, 1.0f, 8, 0.02, 0.03, 0.01},
  };
  for (const Scenario& sc : scenarios) {
    SCOPED_TRACE(sc.what);
    Pcg32 rng(11);
    Relay relay;
    Recorder out;
    std::map<uint32_t, Player> players;  // by peer
    std::map<uint32_t, std::set<uint32_t>> knows;  // what each viewer was told it holds
    // Per viewer, the ticks each of those in view has waited since its last state (-1: since
    // its info, with no state yet).
    std::map<uint32_t, std::map<uint32_t, int>> waiting;
    size_t left_out = 0;  // viewers whose batch left some of their view for a following tick
    auto entry_bytes = [](const PlayerState& st) {
      std::vector<uint8_t> e;
      st.encode_into(e);
      return e.size();
    };
    // A batch's room for entries: a datagram less the call around them, with two bytes for its
    // count to grow.
    const size_t room = transport::MAX_DATAGRAM - calls().encode(call::s_states, {Value(ValueList{})}).size() - 2;
    uint32_t next_peer = 2;
    auto info_of = [](const Player& p) {
      return Value::dict({{"name", Value(p.name)}, {"cls", Value("sombra")}, {"app", Value::dict()}, {"level", Value(3)}});
    };
    auto join = [&] {
      const uint32_t peer = next_peer++;
      Player p;
      p.name = "Jogador" + std::to_string(peer);
      p.slot = relay.join(peer, info_of(p));
      p.st.id = peer;
      p.st.mount = std::string(sc.mount_len, char('a' + peer % 26));
      p.st.pos = glm::vec3(float(rng.randf_range(-sc.area, sc.area)), 10.0f, float(rng.randf_range(-sc.area, sc.area)));
      const float a = float(rng.randf_range(0, 6.283));
      p.dir = glm::vec3(std::cos(a), 0, std::sin(a)) * sc.speed;
      players[peer] = p;
    };
    for (int i = 0; i < sc.players; ++i) join();
    for (int tick = 0; tick < 40; ++tick) {
      // The tick's changes: leaves (everyone who held the leaver's info is told, once), then
      // states; some players stay unplaced for a while after joining.
      out.sent.clear();
      std::vector<uint32_t> leaving;
      for (auto& [peer, p] : players)
        if (rng.randf() < sc.p_leave) leaving.push_back(peer);
      for (uint32_t peer : leaving) {
        relay.leave(players[peer].slot, out);
        std::set<uint32_t> told;
        for (const Sent& s : out.sent) {
          ASSERT_EQ(s.call.id, call::s_player_gone);
          ASSERT_EQ(s.call.args[0].as_int(), int64_t(peer));
          EXPECT_TRUE(told.insert(s.peer).second) << "gone twice";
        }
        std::set<uint32_t> holders;
        for (auto& [v, set] : knows)
          if (set.erase(peer)) holders.insert(v);
        EXPECT_EQ(told, holders);
        knows.erase(peer);
        waiting.erase(peer);
        players.erase(peer);
        out.sent.clear();
        join();
      }
      for (auto& [peer, p] : players) {
        if (!p.placed && rng.randf() < 0.5) continue;
        if (rng.randf() < sc.p_jump) {
          p.st.pos = glm::vec3(float(rng.randf_range(-sc.area, sc.area)), 10.0f, float(rng.randf_range(-sc.area, sc.area)));
        } else {
          const glm::vec3 next = p.st.pos + p.dir;
          if (std::fabs(next.x) > sc.area || std::fabs(next.z) > sc.area) p.dir = -p.dir;
          else p.st.pos = next;
        }
        if (rng.randf() < sc.p_instance) p.open = !p.open;
        p.st.yaw = rng.randf_range(-3.0, 3.0);
        p.st.anim = int(rng.below(6));
        p.placed = true;
        relay.place(p.slot, p.st, p.open);
      }
      relay.tick(out);

      std::map<uint32_t, std::vector<const Sent*>> by_viewer;
      for (const Sent& s : out.sent) by_viewer[s.peer].push_back(&s);
      for (auto& [vp, v] : players) {
        std::set<uint32_t> seen;
        for (auto& [qp, q] : players)
          if (qp != vp && v.placed && q.placed && v.open && q.open && in_view(v.st, q.st)) seen.insert(qp);
        std::set<uint32_t>& known = knows[vp];
        std::set<uint32_t> gone, came, stated;
        bool states_began = false;
        int batches = 0;
        double last_d = -1.0;
        for (const Sent* s : by_viewer[vp]) {
          const ValueList& a = s->call.args;
          if (s->call.id == call::s_player_gone) {
            EXPECT_FALSE(states_began) << "gone after states";
            EXPECT_TRUE(gone.insert(uint32_t(a[0].as_int())).second);
          } else if (s->call.id == call::s_player_info) {
            EXPECT_FALSE(states_began) << "info after states";
            const uint32_t q = uint32_t(a[0].as_int());
            EXPECT_TRUE(came.insert(q).second);
            ASSERT_TRUE(players.count(q));
            EXPECT_EQ(a[1], info_of(players[q]));
          } else {
            ASSERT_EQ(s->call.id, call::s_states);
            EXPECT_EQ(s->ch, transport::Channel::Unreliable);
            EXPECT_LE(s->bytes, transport::MAX_DATAGRAM);
            states_began = true;
            EXPECT_EQ(++batches, 1) << "two batches in one tick";
            for (const PlayerState& e : batch_entries<PlayerState>(a[0])) {
              ASSERT_TRUE(players.count(uint32_t(e.id)));
              EXPECT_TRUE(seen.count(uint32_t(e.id))) << "a state of one out of view";
              const PlayerState& want = players[uint32_t(e.id)].st;
              EXPECT_EQ(e.pos, want.pos);
              EXPECT_EQ(e.yaw, want.yaw);
              EXPECT_EQ(e.anim, want.anim);
              EXPECT_EQ(e.mount, want.mount);
              EXPECT_TRUE(stated.insert(uint32_t(e.id)).second) << "a state twice";
              const double d = std::hypot(double(e.pos.x) - v.st.pos.x, double(e.pos.z) - v.st.pos.z);
              EXPECT_GE(d, last_d - 1e-4) << "not nearest first";
              last_d = d;
            }
          }
        }
        std::set<uint32_t> want_gone, want_came;
        for (uint32_t k : known)
          if (!seen.count(k)) want_gone.insert(k);
        for (uint32_t k : seen)
          if (!known.count(k)) want_came.insert(k);
        EXPECT_EQ(gone, want_gone) << "tick " << tick << " viewer " << vp;
        EXPECT_EQ(came, want_came) << "tick " << tick << " viewer " << vp;
        // Everyone in view when they fit one datagram; when they do not, those with no state
        // since their info first, and the rest follow, so that nobody waits longer than the
        // datagrams the view fills (one more while newcomers go first).
        std::map<uint32_t, int>& was = waiting[vp];
        auto no_state_yet = [&](uint32_t q) { return came.count(q) || (was.count(q) && was[q] < 0); };
        size_t view_bytes = 0, new_bytes = 0;
        for (uint32_t q : seen) {
          view_bytes += entry_bytes(players[q].st);
          if (no_state_yet(q)) new_bytes += entry_bytes(players[q].st);
        }
        if (view_bytes <= room) {
          EXPECT_EQ(stated, seen) << "tick " << tick << " viewer " << vp;
        } else {
          ++left_out;
          EXPECT_FALSE(stated.empty());
          if (new_bytes <= room)
            for (uint32_t q : seen) EXPECT_TRUE(!no_state_yet(q) || stated.count(q)) << "a newcomer left waiting";
        }
        std::map<uint32_t, int> waited;
        const int most_wait = int((view_bytes + room - 1) / std::max<size_t>(room - 64, 1)) + 1;
        for (uint32_t q : seen) {
          if (stated.count(q)) {
            waited[q] = 0;
          } else if (no_state_yet(q)) {
            waited[q] = -1;
          } else {
            waited[q] = was[q] + 1;
            EXPECT_LE(waited[q], most_wait) << "tick " << tick << " viewer " << vp << " waits for " << q;
          }
        }
        waiting[vp] = std::move(waited);
        known = seen;
        std::vector<uint32_t> held = relay.known_peers(v.slot);
        EXPECT_EQ(std::set<uint32_t>(held.begin(), held.end()), seen);
      }
      if (::testing::Test::HasFailure()) return;
    }
    // The crowd's states did not fit one datagram together.
    if (sc.mount_len >= 20) EXPECT_GT(left_out, 0u);
  }
}

}  // namespace
