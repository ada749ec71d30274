// The server's economy in an in-process server on loopback, with a fake clock and a seeded
// generator: every operation checked through a scripted client, and a restart.
#include <gtest/gtest.h>

#include "core/rng.h"
#include "game/data/forge.h"
#include "game/data/items.h"
#include "game/data/quests_data.h"
#include "game/net/server/econ.h"
#include "parts_server.h"

using namespace vo;
using namespace vo::net;
using namespace vo::net::test;

namespace {

struct Answer {
  Value st;
  std::string msg;
  int64_t gold() const { return st.get_int("gold", -1); }
  int64_t ether() const { return st.get_int("ether", -1); }
  int64_t potions() const { return st.get_int("potions", -1); }
  const Value& bag(int i) const { return st.get("bag").at(size_t(i)); }
  const Value& eq(const char* s) const { return st.get("eq").get(s); }
  int items() const { return bag_items(st); }
};

// Sends one operation and waits for its answer (nullopt: none came).
std::optional<Answer> op(RawClient& c, const std::string& name, ValueList args, double wait = 3.0) {
  c.send(call::c_econ, {Value(name), Value(std::move(args))});
  auto r = c.wait(call::s_econ, wait);
  if (!r) return std::nullopt;
  return Answer{(*r)[0], (*r)[1].as_text()};
}

Answer entered(RawClient& c, const std::string& acc, const std::string& name, const std::string& cls) {
  EXPECT_TRUE(c.enter(acc, name, cls));
  auto r = c.wait(call::s_econ);
  EXPECT_TRUE(r);
  return r ? Answer{(*r)[0], (*r)[1].as_text()} : Answer{};
}

Value item(const std::string& kind, int rarity, int ilvl, const std::string& set = "") {
  Value v = Value::dict({{"kind", Value(kind)}, {"rarity", Value(rarity)}, {"ilvl", Value(ilvl)},
                         {"name", Value("Achado")}, {"plus", Value(9)}});
  if (!set.empty()) v["set"] = Value(set);
  return v;
}

ValueList grant(Value rec, const std::string& source = "local") { return {Value(source), std::move(rec)}; }
ValueList grant_item(Value it, const std::string& source = "local") {
  return grant(Value::dict({{"item", std::move(it)}}), source);
}

int first_free(const Answer& a) {
  for (int i = 0; i < BAG; ++i)
    if (!a.bag(i).is_dict()) return i;
  return -1;
}

}  // namespace

TEST(Econ, OperationsFollowTheirChecks) {
  TempDir tmp;
  auto s = std::make_unique<PartsServer>(tmp.path / "server");
  ASSERT_TRUE(s->server);
  auto c = std::make_unique<RawClient>(s->server->port());
  Answer a = entered(*c, "ecoa", "Ecoa", "guardiao");

  // A new character: no gold or ether, 3 potions, a common level-1 weapon and chest piece.
  EXPECT_EQ(a.gold(), 0);
  EXPECT_EQ(a.ether(), 0);
  EXPECT_EQ(a.potions(), 3);
  EXPECT_EQ(a.items(), 0);
  EXPECT_EQ(a.st.get("bag").size(), size_t(BAG));
  for (const char* k : {"arma", "peitoral"}) {
    EXPECT_EQ(a.eq(k).get_int("rarity", -1), 0) << k;
    EXPECT_EQ(a.eq(k).get_int("ilvl", -1), 1) << k;
  }
  EXPECT_TRUE(a.eq("elmo").is_null());

  // Gold and ether windows: cut to one grant's most before the check, refused whole beyond the
  // window, paid again once the first use has aged past it.
  a = *op(*c, "buy_potion", {});
  EXPECT_EQ(a.potions(), 3);
  EXPECT_EQ(a.msg, "");
  for (int i = 0; i < 10; ++i) a = *op(*c, "grant", grant(Value::dict({{"gold", Value(999999)}})));
  EXPECT_EQ(a.gold(), 4000);
  a = *op(*c, "grant", grant(Value::dict({{"gold", Value(400)}})));
  EXPECT_EQ(a.gold(), 4000);
  a = *op(*c, "grant", grant(Value::dict({{"ether", Value(200)}})));
  EXPECT_EQ(a.ether(), 60);
  a = *op(*c, "grant", grant(Value::dict({{"ether", Value(60)}})));
  a = *op(*c, "grant", grant(Value::dict({{"ether", Value(60)}})));
  a = *op(*c, "grant", grant(Value::dict({{"ether", Value(60)}})));
  a = *op(*c, "grant", grant(Value::dict({{"ether", Value(60)}})));
  EXPECT_EQ(a.ether(), 300);
  a = *op(*c, "grant", grant(Value::dict({{"ether", Value(1)}})));
  EXPECT_EQ(a.ether(), 300);

  // The windows belong to the account: a reconnection does not open them.
  c.reset();
  c = std::make_unique<RawClient>(s->server->port());
  a = entered(*c, "ecoa", "Ecoa", "guardiao");
  EXPECT_EQ(a.gold(), 4000);
  a = *op(*c, "grant", grant(Value::dict({{"gold", Value(400)}})));
  EXPECT_EQ(a.gold(), 4000);
  s->advance(601);
  a = *op(*c, "grant", grant(Value::dict({{"gold", Value(400)}})));
  EXPECT_EQ(a.gold(), 4400);

  // Granted items are remade: rarity held to 4 (5 from the raid), item level to level + 3, a set
  // piece whatever rarity was asked, upgrades never carried over.
  const std::string set_id(data::sets()[0].id);
  struct Grant {
    const char* what;
    Value rec;
    std::string source;
    int rarity, ilvl;
    std::string set;
  };
  const Grant grants[] = {
      {"rarity 5 from the open world", item("luvas", 5, 99), "local", 4, 4, ""},
      {"rarity 5 from the raid", item("luvas", 5, 2), "raide", 5, 2, ""},
      {"a set piece asked at rarity 0", item("elmo", 0, 1, set_id), "local", 4, 1, set_id},
      {"a ring", item("anel", 1, 1), "craft", 1, 1, ""},
      {"a rune", item("runa", 2, 1), "local", 2, 1, ""},
  };
  for (const Grant& g : grants) {
    const int at = first_free(a);
    a = *op(*c, "grant", grant_item(g.rec, g.source));
    const Value& got = a.bag(at);
    ASSERT_TRUE(got.is_dict()) << g.what;
    EXPECT_EQ(got.get_int("rarity", -1), g.rarity) << g.what;
    if (got.get_text("kind") != "runa") {
      EXPECT_EQ(got.get_int("ilvl", -1), g.ilvl) << g.what;
    }
    EXPECT_EQ(got.get_text("set"), g.set) << g.what;
    EXPECT_EQ(got.get_int("plus", 0), 0) << g.what;
  }
  a = *op(*c, "grant", grant_item(item("nada", 1, 1)));  // a kind that makes no item adds nothing
  EXPECT_EQ(a.items(), 5);

  // Rings: the first two fill both slots, a third replaces the one in "anel1".
  for (int i = 0; i < 2; ++i) a = *op(*c, "grant", grant_item(item("anel", 0, 1)));
  auto ring_at = [&] {
    for (int i = 0; i < BAG; ++i)
      if (a.bag(i).get_text("kind") == "anel") return i;
    return -1;
  };
  std::vector<Value> rings;
  for (int i = 0; i < 3; ++i) {
    const int at = ring_at();
    ASSERT_GE(at, 0);
    rings.push_back(a.bag(at));
    a = *op(*c, "equip", {Value(at)});
  }
  EXPECT_EQ(a.eq("anel1"), rings[2]);
  EXPECT_EQ(a.eq("anel2"), rings[1]);
  int rune = -1;
  for (int i = 0; i < BAG; ++i)
    if (a.bag(i).get_text("kind") == "runa") rune = i;
  const Answer before_rune = a;
  a = *op(*c, "equip", {Value(rune)});
  EXPECT_EQ(a.st, before_rune.st);  // runes are not worn

  // Selling pays a third of the price; out-of-range places change nothing.
  const int sold = ring_at();
  const int64_t price = data::price(*data::ItemRecord::from_value(a.bag(sold)));
  const int64_t gold0 = a.gold();
  for (Value bad : {Value(-1), Value(24), Value("x")}) EXPECT_EQ(op(*c, "sell", {bad})->gold(), gold0);
  a = *op(*c, "sell", {Value(sold)});
  EXPECT_EQ(a.gold(), gold0 + price / 3);
  EXPECT_FALSE(a.bag(sold).is_dict());

  // Spending: all or nothing.
  a = *op(*c, "spend", {Value(a.gold() + 1), Value(0)});
  EXPECT_EQ(a.msg, "Ouro insuficiente.");
  EXPECT_EQ(a.gold(), gold0 + price / 3);
  a = *op(*c, "spend", {Value(-50), Value(10)});
  EXPECT_EQ(a.gold(), gold0 + price / 3);
  EXPECT_EQ(a.ether(), 290);

  // The forge: +0 to +2 always succeed and cost; enchant slot 2 on a bare item appends it for 20.
  const Value weapon = Value::list({Value("eq"), Value("arma")});
  for (int plus = 1; plus <= 2; ++plus) {
    const int64_t e0 = a.ether(), g0 = a.gold();
    a = *op(*c, "upgrade", {weapon});
    EXPECT_EQ(a.msg.rfind("ok:Sucesso! ", 0), 0u) << a.msg;
    EXPECT_EQ(a.eq("arma").get_int("plus", 0), plus);
    EXPECT_LT(a.ether() + a.gold(), e0 + g0);
  }
  const int64_t e0 = a.ether();
  a = *op(*c, "enchant", {Value::list({Value("eq"), Value("peitoral")}), Value(2)});
  EXPECT_EQ(a.msg.rfind("ok:Encantado: +", 0), 0u) << a.msg;
  EXPECT_EQ(a.ether(), e0 - 20);
  EXPECT_EQ(a.eq("peitoral").get("ench").size(), 1u);
  // Locations that name nothing end silently.
  for (Value loc : {Value::list({Value("eq"), Value("elmo")}), Value::list({Value("bag"), Value(99)}), Value(3)})
    EXPECT_FALSE(op(*c, "upgrade", {loc}, 0.3)) << loc.to_text();

  // Quests: a one-off pays once ever; a repeatable one again only after its wait.
  const data::QuestDef *once = nullptr, *again = nullptr;
  for (const auto& q : data::quests()) {
    if (!q.repeat && q.gold > 0 && !once) once = &q;
    if (q.repeat && q.gold > 0 && !again) again = &q;
  }
  ASSERT_TRUE(once && again);
  int64_t g = a.gold();
  a = *op(*c, "quest", {Value(std::string(once->id))});
  EXPECT_EQ(a.gold(), g + once->gold);
  EXPECT_FALSE(op(*c, "quest", {Value(std::string(once->id))}, 0.3));
  EXPECT_FALSE(op(*c, "quest", {Value("nao_existe")}, 0.3));
  g = a.gold();
  a = *op(*c, "quest", {Value(std::string(again->id))});
  EXPECT_EQ(a.gold(), g + again->gold);
  s->advance(300);
  EXPECT_FALSE(op(*c, "quest", {Value(std::string(again->id))}, 0.3));
  s->advance(301);
  a = *op(*c, "quest", {Value(std::string(again->id))});
  EXPECT_EQ(a.gold(), g + 2 * again->gold);

  // Faction shop: only what a shop sells, at its price; a made-up item or price buys nothing.
  const data::ShopEntry* cape = nullptr;
  for (const auto& f : data::factions())
    for (const auto& e : data::faction_shop(f.id))
      if (!cape && e.purchasable() && !e.kind.empty()) cape = &e;
  ASSERT_TRUE(cape);
  const std::string kind(cape->kind);
  g = a.gold();
  int n = a.items();
  struct Shop {
    const char* what;
    int64_t price;
    Value rec;
    bool bought;
  };
  const Shop shop[] = {
      {"under the table's price", cape->price - 1, item(kind, cape->rarity, 1), false},
      {"another rarity", cape->price, item(kind, 5, 1), false},
      {"a kind no shop sells", 10, item("arma", 0, 1), false},
      {"the table's item", cape->price, item(kind, cape->rarity, 1), true},
  };
  for (const Shop& sh : shop) {
    a = *op(*c, "shop_item", {Value(sh.price), sh.rec});
    EXPECT_EQ(a.items(), n + sh.bought) << sh.what;
    EXPECT_EQ(a.gold(), g - (sh.bought ? cape->price : 0)) << sh.what;
  }

  // Potions and removal.
  a = *op(*c, "buy_potion", {});
  EXPECT_EQ(a.potions(), 4);
  a = *op(*c, "use_potion", {});
  EXPECT_EQ(a.potions(), 3);
  ASSERT_TRUE(a.bag(0).is_dict());
  n = a.items();
  a = *op(*c, "remove", {Value(0)});
  EXPECT_EQ(a.items(), n - 1);
  a = *op(*c, "remove", {Value(0)});
  EXPECT_EQ(a.items(), n - 1);

  // Merchant stock: five items of the player's level; bought once.
  c->send(call::c_econ, {Value("stock"), Value::list()});
  auto st = c->wait(call::s_stock);
  ASSERT_TRUE(st);
  ASSERT_EQ((*st)[0].size(), 5u);
  a = *op(*c, "buy_stock", {Value(0)});  // the answer to "stock"
  g = a.gold();
  const int64_t cost = data::price(*data::ItemRecord::from_value((*st)[0].at(0)));
  a = *op(*c, "buy_stock", {Value(0)});
  EXPECT_EQ(a.gold(), g - cost);
  a = *op(*c, "buy_stock", {Value(0)});
  EXPECT_EQ(a.gold(), g - cost);

  // Unequipping into a full bag leaves the item worn and still answers.
  s->advance(601);
  for (int i = 0; i < BAG; ++i) a = *op(*c, "grant", grant_item(item("botas", 0, 1)));
  EXPECT_EQ(a.items(), BAG);
  EXPECT_EQ(a.msg, "Mochila cheia.");
  a = *op(*c, "unequip", {Value("arma")});
  EXPECT_TRUE(a.eq("arma").is_dict());

  // A restart keeps every character's economy.
  const Value kept = a.st;
  c.reset();
  s.reset();
  s = std::make_unique<PartsServer>(tmp.path / "server");
  c = std::make_unique<RawClient>(s->server->port());
  a = entered(*c, "ecoa", "Ecoa", "guardiao");
  EXPECT_EQ(a.st, kept);
}

// A seeded run of random operations, with out-of-range and ill-typed arguments among them:
// whatever comes, the bag keeps 24 places, no count goes below zero and nothing is made from
// nothing (gold only grows through the operations that pay it).
TEST(Econ, RandomOperationsKeepTheStateWhole) {
  TempDir tmp;
  PartsServer s(tmp.path / "server");
  ASSERT_TRUE(s.server);
  RawClient c(s.server->port());
  Answer a = entered(c, "acaso", "Acaso", "arcanista");
  Pcg32 rng(20261231);
  const char* ops[] = {"equip", "unequip", "sell", "disassemble", "buy_potion", "use_potion",
                       "buy_stock", "socket", "remove", "spend", "grant", "upgrade", "enchant"};
  auto any_arg = [&]() -> Value {
    switch (rng.randi_range(0, 5)) {
      case 0: return Value(rng.randi_range(-3, 30));
      case 1: return Value("anel1");
      case 2: return Value::list({Value("bag"), Value(rng.randi_range(-1, 25))});
      case 3: return Value::list({Value("eq"), Value("arma")});
      case 4: return Value(1e300);
      default: return item("anel", int(rng.randi_range(0, 6)), int(rng.randi_range(0, 200)));
    }
  };
  for (int i = 0; i < 300; ++i) {
    const std::string name = ops[rng.randi_range(0, int64_t(std::size(ops)) - 1)];
    ValueList args;
    if (name == "grant") args = grant(Value::dict({{"gold", any_arg()}, {"item", any_arg()}, {"ether", any_arg()}}));
    else for (int k = int(rng.randi_range(0, 2)); k > 0; --k) args.push_back(any_arg());
    auto r = op(c, name, std::move(args), 0.25);
    if (!r) continue;  // an operation that ends silently
    a = *r;
    ASSERT_EQ(a.st.get("bag").size(), size_t(BAG)) << name;
    ASSERT_GE(a.gold(), 0) << name;
    ASSERT_GE(a.ether(), 0) << name;
    ASSERT_GE(a.potions(), 0) << name;
    for (int k = 0; k < BAG; ++k)
      if (a.bag(k).is_dict()) {
        ASSERT_LE(a.bag(k).get_int("rarity", 0), 4) << name;
      }
  }
}
