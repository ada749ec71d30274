// Player trade on the real server process with two scripted clients: invitations, offers,
// locks and the swap's checks, and that no way through a trade creates or loses an item or gold.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "game/net/server/trade.h"
#include "harness.h"

using namespace vo;
using namespace vo::net;
using namespace vo::net::test;

namespace {

// A player with the two starting pieces and `extra` granted items in the bag and some gold.
struct Trader {
  std::unique_ptr<RawClient> c;
  int64_t id = 0;  // peer id as the other player sees it
  Value econ;
};

Value grant_item(RawClient& c, int k) {
  return econ_op(c, "grant", {Value("local"), Value::dict({{"item", Value::dict({{"kind", Value("botas")},
                                                                                {"rarity", Value(1)},
                                                                                {"ilvl", Value(1 + k)},
                                                                                {"name", Value("Bota " + std::to_string(k))}})}})});
}

Trader join(uint16_t port, const std::string& acc, const std::string& name, int extra) {
  Trader t;
  t.c = std::make_unique<RawClient>(port);
  EXPECT_TRUE(t.c->enter(acc, name));
  t.c->wait(call::s_econ);
  econ_op(*t.c, "unequip", {Value("arma")});
  econ_op(*t.c, "unequip", {Value("peitoral")});
  for (int i = 0; i < extra; ++i) grant_item(*t.c, i);
  t.econ = econ_op(*t.c, "grant", {Value("local"), Value::dict({{"gold", Value(300)}})});
  return t;
}

void move_to(RawClient& c, glm::vec3 p) {
  c.send(call::c_state, {Value(p), Value(0.0), Value(0), Value(""), Value("")});
  c.pump(0.15);
}

// Learns each other's peer ids from the relay (both stand together).
void meet(Trader& a, Trader& b) {
  move_to(*a.c, {0, 0, 0});
  move_to(*b.c, {2, 0, 0});
  auto ia = a.c->wait(call::s_player_info, 3.0);
  auto ib = b.c->wait(call::s_player_info, 3.0);
  ASSERT_TRUE(ia && ib);
  b.id = (*ia)[0].as_int();
  a.id = (*ib)[0].as_int();
}

std::optional<ValueList> trade(RawClient& c, const std::string& op, ValueList args = {}, bool wait = true) {
  c.send(call::c_trade, {Value(op), Value(std::move(args))});
  if (!wait) return std::nullopt;
  return c.wait(call::s_trade);
}

std::string notice(RawClient& c) {
  auto n = c.wait(call::s_notice);
  return n ? (*n)[0].as_text() : std::string("(nada)");
}

// Everything two players hold: each bag item's text form (sorted) and the gold of both.
struct Holdings {
  std::vector<std::string> items;
  int64_t gold = 0;
  bool operator==(const Holdings&) const = default;
};
Holdings holdings(const Value& a, const Value& b) {
  Holdings h;
  for (const Value* e : {&a, &b}) {
    h.gold += e->get_int("gold");
    for (const Value& it : e->get("bag").as_list())
      if (it.is_dict()) h.items.push_back(it.to_text());
  }
  std::sort(h.items.begin(), h.items.end());
  return h;
}

// The player's economy state now (an operation that changes nothing answers it).
Value current(RawClient& c) {
  c.take_all(call::s_econ);
  return econ_op(c, "equip", {Value(-1)});
}

// Opens a trade between a (inviter) and b.
void open_trade(Trader& a, Trader& b) {
  a.c->clear();
  b.c->clear();
  trade(*a.c, "invite", {Value(b.id)}, false);
  ASSERT_TRUE(b.c->wait(call::s_trade_invite));
  auto st = trade(*b.c, "accept", {Value(a.id)});
  ASSERT_TRUE(st && (*st)[0].get_bool("open"));
  a.c->wait(call::s_trade);
}

}  // namespace

TEST(Trade, InvitationsOffersAndLocks) {
  TempDir tmp;
  ServerProcess srv(tmp.path);
  ASSERT_TRUE(srv.running());
  Trader a = join(srv.port(), "troca_a", "Alana", 6);
  Trader b = join(srv.port(), "troca_b", "Bento", 0);
  meet(a, b);

  // Who may be invited, and from how far.
  struct Case {
    int64_t who;
    glm::vec3 b_at;
    std::string text;
  } cases[] = {
      {a.id, {2, 0, 0}, "Jogador não encontrado."},
      {999999, {2, 0, 0}, "Jogador não encontrado."},
      {b.id, {14.1f, 0, 0}, "Chegue mais perto de Bento para trocar."},
      {b.id, {14.0f, 0, 0}, "Convite de troca enviado para Bento."},
  };
  for (const auto& k : cases) {
    move_to(*b.c, k.b_at);
    trade(*a.c, "invite", {Value(k.who)}, false);
    EXPECT_EQ(notice(*a.c), k.text);
  }
  auto inv = b.c->wait(call::s_trade_invite);
  ASSERT_TRUE(inv);
  EXPECT_EQ((*inv)[0].as_int(), a.id);
  EXPECT_EQ((*inv)[1].as_text(), "Alana");
  // An acceptance of an invitation that was never made opens nothing.
  trade(*a.c, "accept", {Value(b.id)}, false);
  EXPECT_FALSE(a.c->got(call::s_trade, 0.5));
  auto st = trade(*b.c, "accept", {Value(a.id)});
  ASSERT_TRUE(st);
  EXPECT_TRUE((*st)[0].get_bool("open"));
  EXPECT_EQ((*st)[0].get("them").get_text("name"), "Alana");
  ASSERT_TRUE(a.c->wait(call::s_trade));

  // Repeated and empty places are skipped, at most six are taken, gold is cut to the purse.
  std::vector<int> places;
  const auto& bag = a.econ.get("bag").as_list();
  for (size_t i = 0; i < bag.size(); ++i)
    if (bag[i].is_dict()) places.push_back(int(i));
  ASSERT_EQ(places.size(), 8u);
  int empty = 0;
  while (bag[size_t(empty)].is_dict()) ++empty;
  ValueList offer = {Value(places[0]), Value(places[0]), Value(empty)};
  for (int p : places) offer.push_back(Value(p));
  st = trade(*a.c, "offer", {Value(offer), Value(999999)});
  const Value me = (*st)[0].get("me");
  EXPECT_EQ(me.get("idx").size(), size_t(TRADE_MAX_ITEMS));
  EXPECT_EQ(me.get("idx").at(0).as_int(), places[0]);
  EXPECT_EQ(me.get("idx").at(1).as_int(), places[1]);
  EXPECT_EQ(me.get_int("gold"), 300);
  b.c->wait(call::s_trade);

  // A confirmation before both locks is ignored; an offer from either side unlocks both.
  trade(*a.c, "lock");
  b.c->wait(call::s_trade);
  trade(*b.c, "confirm", {}, false);
  EXPECT_FALSE(b.c->got(call::s_trade, 0.4));
  trade(*b.c, "lock");
  a.c->wait(call::s_trade);
  st = trade(*b.c, "offer", {Value(ValueList{}), Value(5)});
  EXPECT_FALSE((*st)[0].get("me").get_bool("lock"));
  EXPECT_FALSE((*st)[0].get("them").get_bool("lock"));
  a.c->wait(call::s_trade);
  trade(*b.c, "cancel", {}, false);
  auto end_a = a.c->wait(call::s_trade);
  ASSERT_TRUE(end_a);
  EXPECT_FALSE((*end_a)[0].get_bool("open"));
  EXPECT_EQ((*end_a)[1].as_text(), "Bento cancelou a troca.");
}

TEST(Trade, NothingIsCreatedOrLost) {
  TempDir tmp;
  ServerProcess srv(tmp.path);
  ASSERT_TRUE(srv.running());
  Trader a = join(srv.port(), "dupe_a", "Ciro", 2);
  Trader b = join(srv.port(), "dupe_b", "Dalia", 1);
  meet(a, b);

  auto item_places = [](const Value& econ) {
    ValueList l;
    const auto& bag = econ.get("bag").as_list();
    for (size_t i = 0; i < bag.size(); ++i)
      if (bag[i].is_dict()) l.push_back(Value(int(i)));
    return l;
  };
  // Locks and both confirmations; answers the ending message to a.
  auto seal = [&](bool b_leaves = false) -> std::string {
    trade(*a.c, "lock");
    b.c->wait(call::s_trade);
    trade(*b.c, "lock");
    a.c->wait(call::s_trade);
    trade(*a.c, "confirm");
    b.c->wait(call::s_trade);
    trade(*b.c, "confirm", {}, false);
    if (b_leaves) b.c.reset();
    for (;;) {
      auto s = a.c->wait(call::s_trade, 5.0);
      if (!s) return "(nada)";
      if (!(*s)[0].get_bool("open")) return (*s)[1].as_text();
    }
  };

  struct Case {
    const char* what;
    std::function<void()> between;  // after the offers, before the seal
    const char* end;
  };
  Case cases[] = {
      // The same item named twice is offered once; the swap moves it once.
      {"repetido", [] {}, "ok:Troca concluída!"},
      // Sold to the merchant after the offer: the swap sees the changed bag.
      {"vendido",
       [&] { econ_op(*a.c, "sell", {item_places(current(*a.c)).at(0)}); },
       "Um item mudou na mochila: troca cancelada."},
      // Moved apart after accepting.
      {"longe",
       [&] {
         move_to(*a.c, {-15, 0, 0});
         move_to(*b.c, {16, 0, 0});
       },
       "Vocês se afastaram: troca cancelada."},
  };
  for (auto& k : cases) {
    move_to(*a.c, {0, 0, 0});
    move_to(*b.c, {2, 0, 0});
    open_trade(a, b);
    ValueList twice = item_places(a.econ);
    twice.push_back(twice.at(0));
    trade(*a.c, "offer", {Value(twice), Value(40)});
    b.c->wait(call::s_trade);
    trade(*b.c, "offer", {Value(item_places(b.econ)), Value(7)});
    a.c->wait(call::s_trade);
    const int a_gives = bag_items(current(*a.c)), b_gives = bag_items(current(*b.c));
    k.between();
    const Holdings mid = holdings(current(*a.c), current(*b.c));
    EXPECT_EQ(seal(), k.end) << k.what;
    a.econ = current(*a.c);
    b.econ = current(*b.c);
    EXPECT_EQ(holdings(a.econ, b.econ), mid) << k.what;
    if (std::string(k.what) == "repetido") {
      EXPECT_EQ(bag_items(a.econ), b_gives);
      EXPECT_EQ(bag_items(b.econ), a_gives);
      EXPECT_NE(srv.output().find("SERVIDOR troca: Ciro ↔ Dalia (4 itens / 40 ouro ↔ 3 itens / 7 ouro)"),
                std::string::npos);
    }
  }

  // A disconnection while the second confirmation travels: either the swap ran whole, or
  // nothing moved; what both accounts hold afterwards is what they held before.
  move_to(*a.c, {0, 0, 0});
  move_to(*b.c, {2, 0, 0});
  open_trade(a, b);
  trade(*a.c, "offer", {Value(item_places(a.econ)), Value(10)});
  b.c->wait(call::s_trade);
  trade(*b.c, "offer", {Value(item_places(b.econ)), Value(3)});
  a.c->wait(call::s_trade);
  const Holdings before = holdings(current(*a.c), current(*b.c));
  const std::string end = seal(true);
  EXPECT_TRUE(end == "ok:Troca concluída!" || end == "O outro jogador saiu: troca cancelada.") << end;
  a.econ = current(*a.c);
  RawClient again(srv.port());
  bool in = false;
  for (int i = 0; i < 10 && !in; ++i) {
    in = again.enter("dupe_b", "Dalia");  // the server may still be ending the old connection
    if (!in) std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  ASSERT_TRUE(in);
  auto back = again.wait(call::s_econ);
  ASSERT_TRUE(back);
  EXPECT_EQ(holdings(a.econ, (*back)[0]), before);
}
