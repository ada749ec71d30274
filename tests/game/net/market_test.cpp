// The global market in an in-process server on loopback (the test's clock, rounds every 0.2 s of
// frame time) with scripted clients, and the real server process killed during market writes.
#include <gtest/gtest.h>

#include <signal.h>

#include <thread>

#include "core/files.h"
#include "game/net/server/market.h"
#include "parts_server.h"

using namespace vo;
using namespace vo::net;
using namespace vo::net::test;

namespace {

struct MarketAnswer {
  Value econ;
  Value mats = Value::dict();
  Value st;
  std::string msg;
  int64_t gold() const { return econ.get_int("gold", -1); }
  int items() const { return bag_items(econ); }
  const Value* listing(int64_t id) const {
    for (const Value& l : st.get("list").as_list())
      if (l.get_int("id") == id) return &l;
    return nullptr;
  }
  int mine() const {
    int n = 0;
    for (const Value& l : st.get("list").as_list()) n += l.get_bool("mine");
    return n;
  }
};

// One market operation: the economy state, any materials and the market state, in that order.
std::optional<MarketAnswer> mop(RawClient& c, const std::string& name, ValueList args = {}) {
  c.send(call::c_market, {Value(name), Value(std::move(args))});
  auto m = c.wait(call::s_market);
  if (!m) return std::nullopt;
  MarketAnswer r;
  r.st = (*m)[0];
  r.msg = (*m)[1].as_text();
  auto e = c.take_all(call::s_econ);
  if (!e.empty()) r.econ = e.back()[0];
  for (const auto& ms : c.take_all(call::s_mats))
    for (const auto& [k, n] : ms[0].as_dict()) r.mats[k.as_text()] = Value(r.mats.get(k.as_text()).as_int() + n.as_int());
  return r;
}

Value give_item(RawClient& c, const std::string& name = "Achado") {
  return econ_op(c, "grant", {Value("local"), Value::dict({{"item", Value::dict({{"kind", Value("elmo")},
                                                                                {"rarity", Value(1)},
                                                                                {"ilvl", Value(1)},
                                                                                {"name", Value(name)}})}})});
}

void give_gold(RawClient& c, int grants) {
  for (int i = 0; i < grants; ++i) econ_op(c, "grant", {Value("local"), Value::dict({{"gold", Value(400)}})});
}

int first_item(const Value& econ) {
  const auto& bag = econ.get("bag").as_list();
  for (size_t i = 0; i < bag.size(); ++i)
    if (bag[i].is_dict()) return int(i);
  return -1;
}

// Enters the world and takes the economy state that entering sends.
bool enter(RawClient& c, const std::string& acc, const std::string& name) {
  return c.enter(acc, name) && c.wait(call::s_econ).has_value();
}

void save_materials(RawClient& c, Value mats) {
  c.send(call::c_save, {Value::dict({{"level", Value(1)}, {"materials", std::move(mats)}})});
}

// Waits until the market's next round has run (the test's clock stands still meanwhile).
void next_round() { std::this_thread::sleep_for(std::chrono::milliseconds(700)); }

// The newest of one's own listings (any listing with `any`).
int64_t last_id(const MarketAnswer& a, bool any = false) {
  int64_t id = 0;
  for (const Value& l : a.st.get("list").as_list())
    if (any || l.get_bool("mine")) id = std::max(id, l.get_int("id"));
  return id;
}

}  // namespace

TEST(Market, ListingLimitsPricesAndMaterials) {
  TempDir tmp;
  auto s = std::make_unique<PartsServer>(tmp.path / "server");
  ASSERT_TRUE(s->server);
  RawClient c(s->server->port());
  ASSERT_TRUE(enter(c, "vendeiro", "Vendeiro"));
  Value st;
  for (int i = 0; i < 13; ++i) st = give_item(c);
  save_materials(c, Value::dict({{"cristal", Value(30)}}));

  // Prices are held to 1..5000000.
  struct Case {
    int64_t price, listed;
  } prices[] = {{0, 1}, {9999999, MAX_PRICE}, {250, 250}};
  for (auto [price, listed] : prices) {
    auto a = mop(c, "list", {Value(first_item(st)), Value(price)});
    ASSERT_TRUE(a);
    EXPECT_EQ(a->msg, "ok:Anunciado por " + std::to_string(listed) + " de ouro.");
    st = a->econ;
  }
  // A material listing takes only units the server knows of; a refusal gives back what the
  // player had taken off, never more than it held.
  auto a = mop(c, "list_mat", {Value("cristal"), Value(50), Value(10)});
  EXPECT_EQ(a->msg, "Não foi possível anunciar.");
  EXPECT_EQ(a->mats.get_int("cristal"), 30);
  a = mop(c, "list_mat", {Value("madeira"), Value(5), Value(10)});
  EXPECT_EQ(a->msg, "Não foi possível anunciar.");
  EXPECT_TRUE(a->mats.as_dict().empty());
  a = mop(c, "list_mat", {Value("cristal"), Value(10), Value(40)});
  EXPECT_EQ(a->msg, "ok:Anunciado por 40 de ouro.");
  EXPECT_TRUE(a->mats.as_dict().empty());
  s->advance(11);  // past the operations' rate window
  for (int i = 0; i < 8; ++i) a = mop(c, "list", {Value(first_item(a->econ)), Value(5)});
  EXPECT_EQ(a->mine(), 12);
  EXPECT_EQ(a->items(), 2);

  // The 13th listing is refused: the item stays in the bag, the units come back.
  auto b = mop(c, "list", {Value(first_item(a->econ)), Value(5)});
  EXPECT_EQ(b->msg, "Limite de 12 anúncios ativos.");
  EXPECT_EQ(b->items(), 2);
  b = mop(c, "list_mat", {Value("cristal"), Value(5), Value(40)});
  EXPECT_EQ(b->msg, "Não foi possível anunciar.");
  EXPECT_EQ(b->mats.get_int("cristal"), 5);
  // A place that holds nothing, and a too fast run of operations.
  b = mop(c, "cancel", {Value(last_id(*b))});
  EXPECT_EQ(b->msg, "ok:Anúncio cancelado: pegue na caixa de coleta.");
  b = mop(c, "list", {Value(23), Value(5)});
  EXPECT_EQ(b->msg, "Esse item não está mais na mochila.");
  for (int i = 0; i < MARKET_OPS; ++i) c.send(call::c_market, {Value("browse"), Value(ValueList{})});
  EXPECT_TRUE(c.wait(call::s_notice));
}

TEST(Market, SalesTaxCollectionAndRestart) {
  TempDir tmp;
  auto s = std::make_unique<PartsServer>(tmp.path / "server");
  ASSERT_TRUE(s->server);
  auto seller = std::make_unique<RawClient>(s->server->port());
  auto buyer_c = std::make_unique<RawClient>(s->server->port());
  RawClient& buyer = *buyer_c;
  ASSERT_TRUE(enter(*seller, "vendedora", "Vendedora"));
  ASSERT_TRUE(enter(buyer, "compradora", "Compradora"));
  Value st;
  st = give_item(*seller, "[color=ff0000]Elmo");
  for (int i = 0; i < 4; ++i) st = give_item(*seller);
  give_gold(buyer, 3);
  next_round();

  auto listed = mop(*seller, "list", {Value(first_item(st)), Value(100)});
  const int64_t id100 = last_id(*listed);
  auto l1 = mop(*seller, "list", {Value(first_item(listed->econ)), Value(1)});
  const int64_t id1 = last_id(*l1);

  // Others see a player's item name as text.
  auto seen = mop(buyer, "browse");
  ASSERT_TRUE(seen->listing(id100));
  EXPECT_EQ(seen->listing(id100)->get("item").get_text("name"), "[lb]color=ff0000[rb]Elmo");
  EXPECT_FALSE(seen->listing(id100)->get_bool("mine"));
  EXPECT_GT(seen->listing(id100)->get_real("left"), LISTING_DURATION - 5);

  struct Case {
    const char* who;
    int64_t id;
    const char* msg;
    int64_t box_after;
  } cases[] = {
      {"buyer", id100, "ok:Comprado: ", 95},
      {"buyer", id100, "Esse anúncio já foi vendido.", 95},
      {"seller", id1, "Esse anúncio é seu.", 95},
      {"buyer", id1, "ok:Comprado: ", 95},  // 1 gold pays nothing after the tax
  };
  for (const auto& k : cases) {
    RawClient& c = std::string(k.who) == "buyer" ? buyer : *seller;
    auto a = mop(c, "buy", {Value(k.id)});
    ASSERT_TRUE(a) << k.msg;
    EXPECT_EQ(a->msg.substr(0, std::string(k.msg).size()), k.msg);
    auto box = mop(*seller, "browse");
    EXPECT_EQ(box->st.get_int("box_gold"), k.box_after) << k.msg;
  }
  auto note = seller->wait(call::s_notice_log);
  ASSERT_TRUE(note);
  EXPECT_EQ((*note)[0].as_text().find("Mercado: "), 0u);
  EXPECT_NE((*note)[0].as_text().find("vendido por 100 (você recebe 95 na caixa de coleta)."), std::string::npos);

  // A simulated listing: the gold goes to no one, materials come back through s_mats, and the
  // sale enters the history.
  auto all = mop(buyer, "browse");
  const Value* npc_mat = nullptr;
  for (const Value& l : all->st.get("list").as_list())
    if (l.has("mat") && l.get_int("price") <= 1000 && !l.get_bool("mine")) npc_mat = &l;
  ASSERT_TRUE(npc_mat);
  const Value npc = *npc_mat;
  auto bought = mop(buyer, "buy", {Value(npc.get_int("id"))});
  EXPECT_EQ(bought->mats.get_int(npc.get_text("mat")), npc.get_int("count"));
  EXPECT_EQ(bought->st.get("history").at(0).at(1).as_int(), npc.get_int("price"));
  // Another account's listing and a simulated one cannot be cancelled: no change, no text.
  auto other = mop(*seller, "list", {Value(first_item(l1->econ)), Value(7)});
  const int64_t own = last_id(*other);
  int64_t npc_other = 0;
  for (const Value& l : all->st.get("list").as_list())
    if (!npc_other && l.get_int("id") != npc.get_int("id") &&
        std::find(std::begin(NPC_SELLERS), std::end(NPC_SELLERS), l.get_text("seller")) != std::end(NPC_SELLERS))
      npc_other = l.get_int("id");
  ASSERT_NE(npc_other, 0);
  for (int64_t id : {own, npc_other}) {
    auto cn = mop(buyer, "cancel", {Value(id)});
    EXPECT_EQ(cn->msg, "");
    EXPECT_TRUE(cn->listing(id));
  }
  s->advance(11);

  // Collection with one free bag place: one item comes, two stay, all gold and materials come.
  auto cur = mop(*seller, "browse");
  std::vector<int64_t> three;
  for (int i = 0; i < 2; ++i) {
    auto a = mop(*seller, "list", {Value(first_item(cur->econ)), Value(9)});
    three.push_back(last_id(*a));
    cur = a;
  }
  three.push_back(own);
  for (int64_t id : three) cur = mop(*seller, "cancel", {Value(id)});
  EXPECT_EQ(cur->st.get_int("box_items"), 3);
  Value e = cur->econ;
  for (;;) {
    int free = 0;
    for (const Value& v : e.get("bag").as_list()) free += !v.is_dict();
    if (free <= 1) break;
    e = give_item(*seller);
  }
  s->advance(11);
  auto got = mop(*seller, "collect");
  EXPECT_EQ(got->msg, "ok:Coletado: 95 de ouro, 1 itens (mochila cheia: o resto fica guardado).");
  EXPECT_EQ(got->gold(), 95);
  EXPECT_EQ(got->st.get_int("box_items"), 2);
  EXPECT_EQ(got->st.get_int("box_gold"), 0);

  // A restart keeps listings, boxes and history, and ids continue.
  auto before = mop(buyer, "browse");
  const int64_t highest = last_id(*before, true);
  const size_t count = before->st.get("list").size();
  seller.reset();
  buyer_c.reset();
  s.reset();
  s = std::make_unique<PartsServer>(tmp.path / "server");
  ASSERT_TRUE(s->server);
  seller = std::make_unique<RawClient>(s->server->port());
  ASSERT_TRUE(enter(*seller, "vendedora", "Vendedora"));
  auto after = mop(*seller, "browse");
  EXPECT_EQ(after->st.get("list").size(), count);
  EXPECT_EQ(after->st.get_int("box_items"), 2);
  EXPECT_EQ(after->st.get("history").at(0).at(1).as_int(), npc.get_int("price"));
  e = econ_op(*seller, "unequip", {Value("peitoral")});
  auto fresh = mop(*seller, "list", {Value(first_item(e)), Value(3)});
  EXPECT_EQ(fresh->msg, "ok:Anunciado por 3 de ouro.");
  EXPECT_GT(last_id(*fresh), highest);
}

TEST(Market, ExpiryReturnsToTheBoxAndSimulatedSellersTopUp) {
  TempDir tmp;
  auto s = std::make_unique<PartsServer>(tmp.path / "server");
  ASSERT_TRUE(s->server);
  RawClient c(s->server->port());
  ASSERT_TRUE(enter(c, "prazo", "Prazo"));
  Value st = give_item(c);
  auto a = mop(c, "list", {Value(first_item(st)), Value(10)});
  const int64_t id = last_id(*a);
  for (int i = 0; i < 8; ++i) next_round();
  auto full = mop(c, "browse");
  int npc = 0;
  for (const Value& l : full->st.get("list").as_list()) npc += !l.get_bool("mine");
  EXPECT_EQ(npc, NPC_TARGET);

  // Past 48 h and before the round the listing is still there with a negative time left; the
  // round sends it to the box and the simulated listings are renewed.
  s->advance(LISTING_DURATION + 1.0);
  auto late = mop(c, "browse");
  if (const Value* l = late->listing(id)) {
    EXPECT_LT(l->get_real("left"), 0.0);
  }
  next_round();
  auto back = mop(c, "browse");
  EXPECT_FALSE(back->listing(id));
  EXPECT_EQ(back->st.get_int("box_items"), 1);
  for (const Value& l : back->st.get("list").as_list()) EXPECT_GT(l.get_real("left"), 0.0);
}

TEST(Market, UnreadableFileIsKeptAsideAndTheServerDoesNotStart) {
  TempDir tmp;
  const fs::path dir = tmp.path / "server";
  fs::create_directories(dir);
  for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{1, 2, 3, 4, 5},
                                            vo::encode(Value::list({Value(1), Value(2)}))}) {
    ASSERT_TRUE(files::write_atomic(dir / "market.bin", bytes));
    PartsServer s(dir);
    EXPECT_FALSE(s.server);
    EXPECT_FALSE(fs::exists(dir / "market.bin"));
    int aside = 0;
    for (const auto& f : fs::directory_iterator(dir)) aside += f.path().filename().string().rfind("market.bin.bad", 0) == 0;
    EXPECT_GE(aside, 1);
  }
}

TEST(Market, KillDuringWritesLeavesAValidFile) {
  TempDir tmp;
  for (int round = 0; round < 4; ++round) {
    ServerProcess srv(tmp.path, {"--market-tick=0.01"});
    ASSERT_TRUE(srv.running());
    RawClient c(srv.port());
    ASSERT_TRUE(enter(c, "matador", "Matador"));
    Value st = econ_op(c, "unequip", {Value("arma")});
    // Listing and cancelling keep the market changing, so nearly every round writes.
    for (int i = 0; i < 6; ++i) {
      auto a = mop(c, "list", {Value(first_item(st)), Value(5)});
      if (!a) break;
      mop(c, "cancel", {Value(last_id(*a))});
      st = mop(c, "collect")->econ;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(7 * round));
    srv.stop(true);
    auto bytes = files::read_bytes(srv.save_dir() / "market.bin");
    ASSERT_TRUE(bytes) << round;
    auto v = vo::decode(*bytes);
    ASSERT_TRUE(v && v->is_dict()) << round;
    EXPECT_GE(v->get_int("next_id"), 1);
  }
  ServerProcess again(tmp.path);
  EXPECT_TRUE(again.running() && again.port() != 0);
}
