// The auction house's model: prices and labels, the offline market's sales, tax, expiry and
// refusals, and the online mode that forwards each operation and takes the server's state.
#include <gtest/gtest.h>

#include "game/actors/hero_rules.h"
#include "game/data/forge.h"
#include "game/world/auction.h"

using namespace vo;
using namespace vo::world;

namespace {

// Holds a hero, an Auction and records of what the Auction sends and logs. The order of the fields
// matters: hero is built from rng, so rng comes first, and a comes last so that it is destroyed
// before the state its links use.
struct Fixture {
  Pcg32 rng{5};
  actors::HeroState hero = actors::fresh_hero("cacador", rng);
  bool online = false;
  std::vector<std::pair<std::string, Value>> sent;
  std::vector<std::string> logs;
  std::unique_ptr<Auction> a;

  Fixture() {
    AuctionLinks l;
    // The links capture this, so a Fixture must stay where it was built. They read hero and online
    // on each call, which lets a test go online after the market exists.
    l.hero = [this] { return &hero; };
    l.online = [this] { return online; };
    l.market_op = [this](const std::string& op, const Value& args) {
      sent.emplace_back(op, args);
      return true;
    };
    l.log = [this](const std::string& t, std::optional<glm::vec4>) { logs.push_back(t); };
    a = std::make_unique<Auction>(std::move(l), 9);
  }
  data::ItemRecord item() { return data::make(rng, "elmo", 1, 5, "cacador"); }
  // Overwrites slot 0 and lists that item. The reference points into a->listings, so callers copy
  // what they need from it before a step or cancel changes the list.
  ListingRecord& own(int64_t price) {
    hero.inventory[0] = item();
    EXPECT_TRUE(a->list_item(0, price));
    return a->listings.back();
  }
  int npc() const {
    int n = 0;
    for (const auto& l : a->listings) n += !l.mine;
    return n;
  }
};

}  // namespace

TEST(Auction, PricesLabelsAndCategories) {
  Pcg32 rng(1);
  ListingRecord it;
  it.item = data::make(rng, "arma", 2, 10, "guardiao");
  it.item->plus = 4;
  // Plus 4 raises the price by a factor of 1.6 and the cast drops the fraction: a base price of 33
  // would give 52, not 52.8.
  EXPECT_EQ(Auction::fair_price(it), int64_t(double(data::price(*it.item)) * 1.6));
  EXPECT_EQ(Auction::category(it), "Armas");
  struct Case {
    std::string mat;
    int64_t count, fair;
    std::string label;
  } mats[] = {{"cristal", 20, 440, "Cristal  ×20"}, {"nada", 3, 15, "nada  ×3"}};
  // A listing without an item counts as material, priced per unit: 20 at 22 make 440 and 3 at 5
  // make 15. The label of "nada" is the bare key followed by the count.
  for (const auto& k : mats) {
    ListingRecord l;
    l.mat = k.mat;
    l.count = k.count;
    EXPECT_EQ(Auction::fair_price(l), k.fair) << k.mat;
    EXPECT_EQ(Auction::category(l), "Materiais");
    if (k.mat == "nada") {
      EXPECT_EQ(Auction::label(l), k.label);
    } else {
      EXPECT_NE(Auction::label(l).find("  ×20"), std::string::npos);
    }
  }
  // Only the first element names std::pair; the list's type is deduced from it, and the other
  // braces convert to that type.
  for (auto [kind, cat] : {std::pair{"runa", "Runas"}, {"anel", "Acessórios"}, {"amuleto", "Acessórios"},
                           {"botas", "Armaduras"}, {"secundaria", "Armas"}}) {
    ListingRecord l;
    l.item = data::ItemRecord{};
    l.item->kind = kind;
    EXPECT_EQ(Auction::category(l), cat) << kind;
  }
}

TEST(Auction, OfflineMarketSellsPaysTaxAndGivesBack) {
  Fixture f;
  EXPECT_EQ(f.npc(), Auction::NPC_START);
  // Refusals change nothing; a 13th own listing is the window's to refuse, not the model's.
  EXPECT_FALSE(f.a->list_item(3, 10));
  f.hero.inventory[0] = f.item();
  // Slot 0 has just been filled, so it is the price of 0 that gets refused.
  EXPECT_FALSE(f.a->list_item(0, 0));
  for (int i = 0; i < 13; ++i) f.own(50);
  EXPECT_EQ(f.a->mine_count(), 13);
  EXPECT_EQ(f.a->buy(-5), "Esse anúncio já foi vendido.");
  EXPECT_EQ(f.a->buy(f.a->listings.back().id), "Esse anúncio é seu.");
  // Own listings are appended, so the front one belongs to the market and the refusal comes from
  // the empty purse.
  f.hero.gold = 0;
  EXPECT_EQ(f.a->buy(f.a->listings.front().id), "Ouro insuficiente.");
  f.hero.gold = 1000000;
  for (auto& slot : f.hero.inventory) slot = f.item();
  // The full bag must be what stops this purchase, so an item is looked for, not a material, and
  // the hero has plenty of gold.
  const ListingRecord* gear = nullptr;
  for (const auto& l : f.a->listings)
    if (!l.mine && l.item) gear = &l;
  ASSERT_TRUE(gear);
  EXPECT_EQ(f.a->buy(gear->id), "Mochila cheia.");
  // With a full bag a cancelled listing becomes its fair price in the box.
  const ListingRecord mine = f.a->listings.back();
  // The listing was copied beforehand because cancel removes it. The box gets its fair price, not
  // the 50 asked.
  f.a->cancel(mine.id);
  EXPECT_EQ(f.a->to_collect, Auction::fair_price(mine));
  EXPECT_EQ(f.a->mine_count(), 12);
  while (f.a->mine_count() > 0)
    for (const auto& l : f.a->listings)
      if (l.mine) {
        // cancel changes the container being walked, so the inner loop ends at once and the while
        // starts a new walk.
        f.a->cancel(l.id);
        break;
      }
  // The cancels above ran with a full bag and paid into the box. Both are emptied so that later
  // returns land in the bag and the sums start from 0.
  for (auto& slot : f.hero.inventory) slot.reset();
  f.a->to_collect = 0;
  f.a->cancel(f.a->listings.front().id);  // not own: nothing
  EXPECT_GE(f.npc(), Auction::NPC_MIN);

  // Sales: 10 gold pays 9 and a tax of 1, 1 gold pays 0 and a tax of 1; cheap listings sell fast.
  for (int64_t price : {int64_t(10), int64_t(1)}) {
    f.a->sold_log.clear();
    f.a->to_collect = 0;
    ListingRecord& l = f.own(price);
    // Taken before stepping, because l no longer refers to a listing once it is sold.
    const std::string label = Auction::label(l);
    // The limit of 200 steps turns a listing that never leaves into a failed assert instead of an
    // endless loop.
    for (int i = 0; i < 200 && f.a->mine_count() > 0; ++i) f.a->step(Auction::STEP);
    ASSERT_EQ(f.a->mine_count(), 0);
    EXPECT_EQ(f.a->to_collect, price == 10 ? 9 : 0);
    // Expiry would also bring mine_count to 0, and at price 1 the box holds 0 either way, so this
    // entry is what proves the sale.
    ASSERT_EQ(f.a->sold_log.size(), 1u);
    EXPECT_EQ(f.a->sold_log.front(), label + " vendido por " + std::to_string(price) + " (taxa 1)");
  }
  EXPECT_EQ(f.a->collect(), 0);
  EXPECT_GE(f.npc(), Auction::NPC_MIN);
  EXPECT_LE(f.a->sold_log.size(), Auction::SOLD_KEEP);

  // An overpriced listing expires after 180 steps and comes back to the bag.
  ListingRecord& dear = f.own(100000000);
  const int64_t id = dear.id;
  for (int i = 0; i < 180; ++i) f.a->step(Auction::STEP);
  for (const auto& l : f.a->listings) EXPECT_NE(l.id, id);
  EXPECT_TRUE(f.hero.inventory[0]);
  EXPECT_NE(f.logs.back().find("expirou e voltou para você."), std::string::npos);

  // Materials: only what the hero holds, taken at once, given back on cancel.
  data::add_stat(f.hero.materials, "ferro", 6);
  // Asking for 7 of 6 is refused and leaves the 6 in place for the next call.
  EXPECT_FALSE(f.a->list_mat("ferro", 7, 10));
  EXPECT_TRUE(f.a->list_mat("ferro", 6, 10));
  // Listing the whole amount removes the entry instead of leaving it at zero.
  EXPECT_TRUE(f.hero.materials.empty());
  f.a->cancel(f.a->listings.back().id);
  ASSERT_EQ(f.hero.materials.size(), 1u);
  EXPECT_EQ(f.hero.materials[0].second, 6);
}

TEST(Auction, OnlineForwardsAndTakesTheServersState) {
  Fixture f;
  // The market was stocked offline by the constructor, so buy below has a listing whose id it can
  // send.
  f.online = true;
  f.hero.gold = 100000000;
  f.hero.inventory[2] = f.item();
  data::add_stat(f.hero.materials, "cobre", 4);
  EXPECT_TRUE(f.a->list_item(2, 30));
  EXPECT_TRUE(f.hero.inventory[2]);  // the server's economy answer takes it out
  EXPECT_TRUE(f.a->list_mat("cobre", 4, 9));
  // Unlike the item, the material leaves the hero as soon as the request is sent.
  EXPECT_TRUE(f.hero.materials.empty());
  // The purchase is only forwarded here, so the reply is a placeholder and not a result.
  EXPECT_EQ(f.a->buy(f.a->listings.front().id), "…");
  f.a->collect();
  f.a->browse();
  const std::vector<std::string> ops = {"list", "list_mat", "buy", "collect", "browse"};
  ASSERT_EQ(f.sent.size(), ops.size());
  for (size_t i = 0; i < ops.size(); ++i) EXPECT_EQ(f.sent[i].first, ops[i]);
  EXPECT_EQ(f.sent[0].second.at(1).as_int(), 30);
  // The simulation stands still online.
  const auto before = f.a->listings.size();
  for (int i = 0; i < 50; ++i) f.a->step(Auction::STEP);
  EXPECT_EQ(f.a->listings.size(), before);

  ValueList hist;
  for (int i = 0; i < 12; ++i) hist.push_back(Value::list({Value("Coisa " + std::to_string(i)), Value(i), Value(0.0)}));
  Value st = Value::dict({{"list", Value::list({Value::dict({{"id", Value(7)}, {"seller", Value("Ana")},
                                                             {"price", Value(3)}, {"left", Value(-2.0)},
                                                             {"mine", Value(true)}, {"mat", Value("flor")},
                                                             {"count", Value(2)}})})},
                          {"box_gold", Value(95)},
                          {"box_items", Value(2)},
                          {"box_mats", Value::dict({{"flor", Value(1)}})},
                          {"history", Value(std::move(hist))}});
  std::string got = "(nada)";
  // Connected before on_server, which emits the signal during the call and passes the message on
  // unchanged, prefix included.
  f.a->changed.connect([&](std::string m) { got = m; });
  f.a->on_server(st, "ok:Comprado: x");
  EXPECT_EQ(got, "ok:Comprado: x");
  // The server's list replaces the offline stock completely, and a listing with negative time left
  // is still kept.
  ASSERT_EQ(f.a->listings.size(), 1u);
  EXPECT_EQ(f.a->mine_count(), 1);
  EXPECT_EQ(f.a->to_collect, 95);
  EXPECT_EQ(f.a->box_items, 2);
  EXPECT_EQ(f.a->sold_log.size(), 12u);
  // The rows keep the server's order, so the front is row 0, built from its name and price.
  EXPECT_EQ(f.a->sold_log.front(), "Coisa 0 · 0 ouro");
}
