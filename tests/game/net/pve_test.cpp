// The open-world monsters on an in-process server with the test's clock, driven by scripted
// clients: the numbering, the damage allowance, the shares of a kill, pickups and respawns.
#include <gtest/gtest.h>

#include <cmath>

#include "game/activities/server_events.h"
#include "game/net/payloads.h"
#include "game/net/server/pve.h"
#include "game/terrain/world.h"
#include "parts_server.h"

using namespace vo;
using namespace vo::net;
using namespace vo::net::test;

namespace {

void stand(RawClient& c, glm::vec3 p) {
  c.send(call::c_state, {Value(p), Value(0.0), Value(0), Value(""), Value("")});
}

// The monster's state as the player is next sent it (nullopt: none within a few sends).
std::optional<MobState> state_of(RawClient& c, int64_t id) {
  for (int i = 0; i < 12; ++i) {
    auto m = c.wait(call::s_mobs, 1.0);
    if (!m) continue;
    for (const MobState& s : batch_entries<MobState>((*m)[0]))
      if (s.id == id) return s;
  }
  return std::nullopt;
}

// The monster's hit points once they differ from `before` (-1: they never did).
int64_t hp_after(RawClient& c, int64_t id, int64_t before) {
  for (int i = 0; i < 12; ++i) {
    auto st = state_of(c, id);
    if (st && st->hp != before) return st->hp;
  }
  return -1;
}

}  // namespace

TEST(Pve, ClockAndSpotNumbering) {
  // The day clock: 17:00 at the epoch, 5:00 (night) half a day later, a day lasts 2880 s.
  struct Hour {
    double t, hour;
    bool night;
  };
  for (const Hour& h : {Hour{EPOCH, 17.0, false}, Hour{EPOCH + 1440, 5.0, true},
                        Hour{EPOCH + 2880, 17.0, false}, Hour{EPOCH - 1e6, hour_at(EPOCH - 1e6), night_at(EPOCH - 1e6)}}) {
    EXPECT_NEAR(hour_at(h.t), h.hour, 1e-9) << h.t;
    EXPECT_EQ(night_at(h.t), h.night) << h.t;
    EXPECT_GE(hour_at(h.t), 0.0);
    EXPECT_LT(hour_at(h.t), 24.0);
  }
  // The server's monsters are the client's spots, numbered by their index.
  TempDir tmp;
  PartsServer s(tmp.path / "server");
  ASSERT_TRUE(s.server);
  auto client_world = terrain::generate(terrain::WORLD_SEED);
  const auto& spots = client_world->enemy_spots();
  ASSERT_EQ(s.pve->mobs().size(), spots.size());
  ASSERT_FALSE(spots.empty());
  for (size_t i = 0; i < spots.size(); ++i) {
    const Mob& m = s.pve->mobs()[i];
    ASSERT_EQ(m.id, int64_t(i));
    ASSERT_EQ(spots[i].id, int(i));
    ASSERT_EQ(m.pos, spots[i].pos) << i;
    ASSERT_EQ(m.kind, spots[i].kind) << i;
  }
  // A player who enters is told the server's hour.
  RawClient c(s.server->port());
  ASSERT_TRUE(c.login("hora", "segredo123", true).ok);
  ASSERT_TRUE(c.create_char("Hora", "guardiao", 0).at(0).as_bool());
  c.send(call::c_enter, {});
  auto t = c.wait(call::s_time);
  ASSERT_TRUE(t);
  EXPECT_NEAR((*t)[0].as_real(), hour_at(s.clock.load()), 1e-6);
}

TEST(Pve, DamageAllowanceSharesPickupAndRespawn) {
  TempDir tmp;
  PartsServer s(tmp.path / "server");
  ASSERT_TRUE(s.server);
  // A monster with far more health than a level-1 allowance, and a weak one.
  const Mob *big = nullptr, *weak = nullptr;
  for (const Mob& m : s.pve->mobs()) {
    if (!big && m.max > 2000) big = &m;
    if (!weak && m.max < 300 && (!big || glm::length(m.pos - big->pos) > 400)) weak = &m;
  }
  ASSERT_TRUE(big && weak);
  RawClient a(s.server->port()), b(s.server->port());
  ASSERT_TRUE(a.enter("ana", "Ana"));
  ASSERT_TRUE(b.enter("bob", "Bob"));
  ASSERT_TRUE(a.wait(call::s_econ));
  ASSERT_TRUE(b.wait(call::s_econ));
  stand(a, big->pos + glm::vec3(2, 0, 0));
  stand(b, big->pos + glm::vec3(-81, 0, 0));  // just out of reach

  // A level-1 player's first 99999 is cut to the full allowance (350), one second later to 105.
  const int64_t full = int64_t(std::ceil(big->max));
  auto st = state_of(a, big->id);
  ASSERT_TRUE(st);
  ASSERT_EQ(st->hp, full);
  a.send(call::c_hit, {Value(big->id), Value(99999.0)});
  EXPECT_EQ(hp_after(a, big->id, full), int64_t(std::ceil(big->max - 350)));
  s.advance(1.0);
  a.send(call::c_hit, {Value(big->id), Value(99999.0)});
  EXPECT_EQ(hp_after(a, big->id, int64_t(std::ceil(big->max - 350))), int64_t(std::ceil(big->max - 455)));
  // Hits that cannot be right change nothing (too far, unknown, non-positive, not a number):
  // the next good hit of 1 is all that shows.
  s.advance(10.0);
  b.send(call::c_hit, {Value(big->id), Value(50.0)});
  a.send(call::c_hit, {Value(int64_t(s.pve->mobs().size())), Value(50.0)});
  a.send(call::c_hit, {Value(big->id), Value(-5.0)});
  a.send(call::c_hit, {Value(big->id), Value(std::nan(""))});
  b.pump(0.3);
  a.send(call::c_hit, {Value(big->id), Value(1.0)});
  EXPECT_EQ(hp_after(a, big->id, int64_t(std::ceil(big->max - 455))), int64_t(std::ceil(big->max - 456)));

  // Shares: with 90 % and 10 % of the damage only the first is rewarded; the second is told
  // of the death with an empty reward.
  RawClient c(s.server->port()), d(s.server->port());
  ASSERT_TRUE(c.enter("caio", "Caio"));
  ASSERT_TRUE(d.enter("dani", "Dani"));
  stand(c, weak->pos + glm::vec3(2, 0, 0));
  stand(d, weak->pos + glm::vec3(-2, 0, 0));
  ASSERT_TRUE(state_of(c, weak->id));
  ASSERT_TRUE(state_of(d, weak->id));
  d.send(call::c_hit, {Value(weak->id), Value(0.1 * weak->max)});
  ASSERT_NE(hp_after(d, weak->id, int64_t(std::ceil(weak->max))), -1);  // taken before the killing blow
  c.send(call::c_hit, {Value(weak->id), Value(0.9 * weak->max + 1.0)});
  auto dead_c = c.wait(call::s_mob_dead), dead_d = d.wait(call::s_mob_dead);
  ASSERT_TRUE(dead_c && dead_d);
  EXPECT_EQ((*dead_c)[0].as_int(), weak->id);
  EXPECT_TRUE((*dead_d)[1].as_dict().empty());
  const Value reward = (*dead_c)[1];
  EXPECT_EQ(reward.get_int("xp", -1),
            int64_t(std::floor(double(weak->xp) * activities::xp_mult(s.clock.load(), weak->region))));
  ASSERT_GE(reward.get("loot").size(), 1u);
  const Value gold = reward.get("loot").at(0);
  ASSERT_TRUE(gold.get("gold").is_int());
  // The loot is picked up once; another id answers nothing.
  c.clear();
  c.send(call::c_econ, {Value("pickup"), Value::list({gold.get("id")})});
  auto paid = c.wait(call::s_econ);
  ASSERT_TRUE(paid);
  EXPECT_EQ((*paid)[0].get_int("gold", -1), gold.get_int("gold"));
  c.send(call::c_econ, {Value("pickup"), Value::list({gold.get("id")})});
  c.send(call::c_econ, {Value("pickup"), Value::list({Value(99999)})});
  EXPECT_FALSE(c.got(call::s_econ, 0.4));
  // A dead monster takes no hits; 40 s later it is back at full health within one more second.
  c.send(call::c_hit, {Value(weak->id), Value(5.0)});
  auto gone = state_of(c, weak->id);
  ASSERT_TRUE(gone);
  EXPECT_FALSE(gone->alive);
  s.advance(RESPAWN + 0.5);
  bool back = false;
  for (int i = 0; i < 10 && !back; ++i) {
    auto st = state_of(c, weak->id);
    back = st && st->alive && st->hp == int64_t(std::ceil(weak->max));
  }
  EXPECT_TRUE(back);

  // Loot not picked up within 180 s is gone.
  c.send(call::c_hit, {Value(weak->id), Value(weak->max + 1.0)});
  dead_c = c.wait(call::s_mob_dead);
  ASSERT_TRUE(dead_c);
  ASSERT_GE((*dead_c)[1].get("loot").size(), 1u);
  s.advance(PENDING_TTL + 1.0);
  c.send(call::c_econ, {Value("pickup"), Value::list({(*dead_c)[1].get("loot").at(0).get("id")})});
  EXPECT_FALSE(c.got(call::s_econ, 0.4));

  // A player who leaves after dealing most of the damage no longer counts: the one who stays
  // shares the monster alone. (The leaver is seen by the relay, so its going is heard.)
  s.advance(RESPAWN + 0.5);
  back = false;
  for (int i = 0; i < 10 && !back; ++i) {
    auto st = state_of(c, weak->id);
    back = st && st->alive;
  }
  ASSERT_TRUE(back);
  {
    RawClient e(s.server->port());
    ASSERT_TRUE(e.enter("eva", "Eva"));
    stand(e, weak->pos + glm::vec3(0, 0, 2));
    ASSERT_TRUE(state_of(e, weak->id));
    ASSERT_TRUE(c.wait(call::s_player_info, 3.0));
    e.send(call::c_hit, {Value(weak->id), Value(0.8 * weak->max)});
    ASSERT_NE(hp_after(e, weak->id, int64_t(std::ceil(weak->max))), -1);
  }
  ASSERT_TRUE(c.wait(call::s_player_gone, 5.0));
  s.advance(10.0);
  c.send(call::c_hit, {Value(weak->id), Value(0.2 * weak->max + 1.0)});
  dead_c = c.wait(call::s_mob_dead);
  ASSERT_TRUE(dead_c);
  EXPECT_FALSE((*dead_c)[1].as_dict().empty());
}

TEST(Pve, MonsterStatesTravelInTheDatagramsOfTheStateBatches) {
  // Two players beside a monster see each other and it: twice a second its state goes out with
  // the tick's state batch, in the same datagram, not in one of its own.
  TempDir tmp;
  PartsServer s(tmp.path / "server");
  ASSERT_TRUE(s.server);
  const Mob& m = s.pve->mobs().front();
  RawClient a(s.server->port()), b(s.server->port());
  ASSERT_TRUE(a.enter("ana", "Ana"));
  ASSERT_TRUE(b.enter("bob", "Bob"));
  stand(a, m.pos + glm::vec3(2, 0, 0));
  stand(b, m.pos + glm::vec3(-2, 0, 0));
  ASSERT_TRUE(a.wait(call::s_states));
  ASSERT_TRUE(a.wait(call::s_mobs));
  a.host().count_kinds(true);
  const transport::Traffic before = a.host().traffic();
  a.clear();
  a.pump(2.0);
  const transport::Traffic after = a.host().traffic();
  const size_t states = a.take_all(call::s_states).size(), mobs = a.take_all(call::s_mobs).size();
  const uint64_t datagrams = after.received[size_t(transport::DatagramKind::Unreliable)] -
                             before.received[size_t(transport::DatagramKind::Unreliable)];
  EXPECT_GE(states, 15u);
  EXPECT_NEAR(double(mobs), double(states) / Pve::MOB_SEND_TICKS, 1.0);
  EXPECT_EQ(datagrams, states);
}
