/*
 * Runs a market in two modes, chosen by online() at each call. Offline, the operations move items,
 * materials and gold between the hero and the listings at once, while step ages the listings,
 * sells the hero's own by chance and tops up the simulated ones. Online, step does nothing,
 * requests go out through market_op and on_server replaces the listings, collection box and sales
 * log with the answer. Gold from offline sales waits in to_collect until collect pays it out.
 */
#include "game/world/auction.h"

#include <algorithm>
#include <cmath>

#include "game/actors/hero_rules.h"
#include "game/data/forge.h"
#include "game/data/professions.h"
#include "game/data/text_format.h"
#include "game/services/services.h"

namespace vo::world {

namespace {

constexpr std::string_view SELLERS[] = {"Aldric", "Mirela", "Torvan", "Seren", "Kael",    "Brisa",   "Odran",
                                        "Lunara", "Garrik", "Yssa",   "Fenwick", "Talia", "Rurik",   "Nyra",
                                        "Bram",   "Elowen", "Dorian", "Saya",    "Hrothgar", "Vella"};
constexpr int64_t MAT_COUNTS[] = {1, 5, 10, 20};
constexpr glm::vec4 SOLD_COLOUR{1.0f, 0.85f, 0.3f, 1.0f};

std::string num(int64_t n) { return std::to_string(n); }

int64_t held(const actors::HeroState& h, const std::string& mat) {
  for (const auto& [k, n] : h.materials)
    if (k == mat) return n;
  return 0;
}

// The hero's own offline listing `id` at `price` for the full duration, sold under the hero's
// name ("Você" without one).
ListingRecord own_listing(int64_t id, const actors::HeroState& h, int64_t price) {
  ListingRecord l;
  l.id = id;
  l.seller = h.appearance.get_text("name", "Você");
  // The default above serves a missing name; this line serves one stored as empty text.
  if (l.seller.empty()) l.seller = "Você";
  l.price = price;
  l.left = Auction::DURATION;
  l.mine = true;
  return l;
}

// A negative n takes material away. Entries that reach zero are dropped, so a material the hero
// has run out of is absent from the list, which held reads as 0.
void add_mat(actors::HeroState& h, const std::string& mat, int64_t n) {
  data::add_stat(h.materials, mat, n);
  std::erase_if(h.materials, [](const auto& e) { return e.second <= 0; });
}

}  // namespace

// ---- the record --------------------------------------------------------------------------------

Value ListingRecord::to_value() const {
  Value v = Value::dict({{"id", Value(id)},
                         {"seller", Value(seller)},
                         {"price", Value(price)},
                         {"left", Value(left)},
                         {"mine", Value(mine)}});
  if (item) {
    v["item"] = item->to_value();
  } else {
    v["mat"] = Value(mat);
    v["count"] = Value(count);
  }
  return v;
}

std::optional<ListingRecord> ListingRecord::from_value(const Value& v) {
  if (!v.is_dict()) return std::nullopt;
  ListingRecord l;
  l.id = v.get_int("id");
  l.seller = v.get_text("seller");
  // A price of at least 1 keeps the division by price in step away from zero.
  l.price = std::max<int64_t>(1, v.get_int("price", 1));
  l.left = v.get_real("left");
  l.mine = v.get_bool("mine");
  // An item record takes precedence: when one is present, any material in the same record is
  // ignored.
  if (v.get("item").is_dict()) l.item = data::ItemRecord::from_value(v.get("item"));
  else if (v.get("mat").is_text()) {
    l.mat = v.get_text("mat");
    l.count = std::max<int64_t>(1, v.get_int("count", 1));
  }
  if (!l.item && l.mat.empty()) return std::nullopt;
  return l;
}

// ---- the model ---------------------------------------------------------------------------------

Auction::Auction(AuctionLinks links, uint64_t seed) : Node("auction"), links_(std::move(links)), rng_(seed) {
  for (int i = 0; i < NPC_START; ++i) npc_listing();
}

int64_t Auction::fair_price(const ListingRecord& l) {
  // Each plus adds 15% of the base price, and the fraction is cut: a base of 105 at plus 2 gives
  // 136.
  if (l.item) return int64_t(double(data::price(*l.item)) * (1.0 + 0.15 * double(data::plus_of(*l.item))));
  // A material without a market price counts as 5 gold apiece.
  return data::market_price(l.mat).value_or(5) * l.count;
}

std::string Auction::label(const ListingRecord& l) {
  if (l.item) return data::display_name(*l.item);
  const data::MaterialDef* m = data::find_material(l.mat);
  return data::fill("%s  ×%d", {m ? m->name : std::string_view(l.mat), num(l.count)});
}

std::string Auction::category(const ListingRecord& l) {
  if (!l.item) return "Materiais";
  const std::string& k = l.item->kind;
  if (k == "arma" || k == "secundaria") return "Armas";
  if (k == data::kRuneKind) return "Runas";
  if (k == "anel" || k == "amuleto") return "Acessórios";
  // This is the fallback, so a new item kind lands here until it gets its own test above.
  return "Armaduras";
}

int Auction::mine_count() const {
  return int(std::count_if(listings.begin(), listings.end(), [](const ListingRecord& l) { return l.mine; }));
}

ListingRecord* Auction::find_listing(int64_t id) {
  for (auto& l : listings)
    if (l.id == id) return &l;
  return nullptr;
}

// Without a hero it assumes level 3 and class "guardiao", which lets the constructor fill the
// market before a hero exists. The draws share one generator, so adding or reordering one changes
// the listings that follow for the same seed.
void Auction::npc_listing() {
  const actors::HeroState* h = links_.hero ? links_.hero() : nullptr;
  const int level = h ? h->level : 3;
  const std::string cls = h ? h->class_id : "guardiao";
  ListingRecord l;
  l.id = next_id++;
  l.seller = std::string(SELLERS[rng_.below(uint32_t(std::size(SELLERS)))]);
  l.left = rng_.randf_range(300.0, 1800.0);
  const double r = rng_.randf();
  // One roll splits the market into about 50% gear, 12% runes and 38% materials.
  if (r < 0.5) {
    const int d = int(rng_.randi_range(-2, 3));
    l.item = data::random_drop(rng_, std::max(1, level + d), cls, 0.12);
    if (rng_.chance(0.15)) l.item->plus = int(rng_.randi_range(1, 4));
  } else if (r < 0.62) {
    l.item = data::make_rune(rng_, data::roll_rarity(rng_, 0.15));
  } else {
    const auto mats = data::materials();
    l.mat = std::string(mats[rng_.below(uint32_t(mats.size()))].id);
    l.count = MAT_COUNTS[rng_.below(4)];
  }
  // The price is set last because fair_price needs the finished item or material. A fair value of
  // 100 is offered at roughly 90 to 220.
  l.price = std::max<int64_t>(1, int64_t(double(fair_price(l)) * rng_.randf_range(0.9, 2.2)));
  listings.push_back(std::move(l));
}

void Auction::browse() {
  if (online()) links_.market_op("browse", Value::list());
}

bool Auction::list_item(int bag_i, int64_t price) {
  actors::HeroState* h = links_.hero ? links_.hero() : nullptr;
  if (!h || bag_i < 0 || bag_i >= actors::BAG_SIZE || !h->inventory[size_t(bag_i)] || price <= 0) return false;
  if (online()) {
    // Only the bag place and price are sent; the item stays in the local bag on this path.
    links_.market_op("list", Value::list({Value(bag_i), Value(price)}));
    return true;
  }
  ListingRecord l = own_listing(next_id++, *h, price);
  l.item = std::move(*h->inventory[size_t(bag_i)]);
  // Moving the item out leaves the optional engaged, so the place must be reset to count as empty.
  h->inventory[size_t(bag_i)].reset();
  listings.push_back(std::move(l));
  return true;
}

bool Auction::list_mat(const std::string& mat, int64_t count, int64_t price) {
  actors::HeroState* h = links_.hero ? links_.hero() : nullptr;
  if (!h || count <= 0 || price <= 0 || held(*h, mat) < count) return false;
  add_mat(*h, mat, -count);
  if (online()) {
    links_.market_op("list_mat", Value::list({Value(mat), Value(count), Value(price)}));
    return true;
  }
  ListingRecord l = own_listing(next_id++, *h, price);
  l.mat = mat;
  l.count = count;
  listings.push_back(std::move(l));
  return true;
}

std::string Auction::buy(int64_t id) {
  actors::HeroState* h = links_.hero ? links_.hero() : nullptr;
  ListingRecord* l = find_listing(id);
  if (!l) return "Esse anúncio já foi vendido.";
  if (l->mine) return "Esse anúncio é seu.";
  if (!h || h->gold < l->price) return "Ouro insuficiente.";
  if (online()) {
    links_.market_op("buy", Value::list({Value(id)}));
    // Nothing is taken or given here; the listing stays until on_server brings a new state.
    return "…";
  }
  if (l->item) {
    // Room is checked before anything changes, so a refused purchase costs no gold. Materials take
    // no bag place and skip the check.
    if (actors::free_bag_slots(*h) == 0) return "Mochila cheia.";
    actors::add_item(*h, *l->item);
  } else {
    add_mat(*h, l->mat, l->count);
  }
  // The price must be read before the erase below, which leaves l dangling.
  h->gold -= l->price;
  std::erase_if(listings, [id](const ListingRecord& e) { return e.id == id; });
  return "";
}

void Auction::give_back(const ListingRecord& l) {
  actors::HeroState* h = links_.hero ? links_.hero() : nullptr;
  if (!h) return;
  if (!l.item) return add_mat(*h, l.mat, l.count);
  // With a full bag the item is given up for its fair price in the collection box.
  if (!actors::add_item(*h, *l.item)) to_collect += fair_price(l);
}

void Auction::cancel(int64_t id) {
  ListingRecord* l = find_listing(id);
  if (!l || !l->mine) return;
  if (online()) {
    links_.market_op("cancel", Value::list({Value(id)}));
    return;
  }
  // give_back reads the listing by reference, so it has to run before the erase.
  give_back(*l);
  std::erase_if(listings, [id](const ListingRecord& e) { return e.id == id; });
}

int64_t Auction::collect() {
  if (online()) {
    links_.market_op("collect", Value::list());
    // This is the amount last reported by the server; the box is not emptied locally.
    return to_collect;
  }
  actors::HeroState* h = links_.hero ? links_.hero() : nullptr;
  const int64_t gold = to_collect;
  if (h) h->gold += gold;
  to_collect = 0;
  return gold;
}

void Auction::on_server(const Value& state, const std::string& msg) {
  listings.clear();
  // Entries that from_value rejects are left out of the new list.
  for (const Value& e : state.get("list").as_list())
    if (auto l = ListingRecord::from_value(e)) listings.push_back(std::move(*l));
  to_collect = state.get_int("box_gold");
  box_items = state.get_int("box_items");
  box_mats = state.get("box_mats").is_dict() ? state.get("box_mats") : Value::dict();
  sold_log.clear();
  for (const Value& s : state.get("history").as_list())
    sold_log.push_back(data::fill("%s · %d ouro", {s.at(0).as_text(), num(s.at(1).as_int())}));
  last_msg = msg;
  // Emitted last, so listeners find the whole new state in place.
  changed.emit(msg);
}

void Auction::step(double dt) {
  actors::HeroState* h = links_.hero ? links_.hero() : nullptr;
  if (!h || online()) return;
  tick += dt;
  if (tick < STEP) return;
  // Time beyond STEP is discarded, so one long frame still counts as a single step.
  tick = 0.0;
  // Going backwards lets an erase shift only entries already visited.
  for (size_t k = listings.size(); k-- > 0;) {
    ListingRecord& l = listings[k];
    l.left -= STEP;
    if (l.mine) {
      const double ratio = double(fair_price(l)) / double(l.price);
      // The chance grows with the square of how cheap the listing is: at the fair price 6% per
      // step, at half of it 24%, at double 1.5%, and never above 50%. The sale is tried before
      // expiry, so a listing can still sell on its last step.
      if (rng_.chance(std::min(0.5, 0.06 * ratio * ratio))) {
        // The seller's share is cut to whole gold and the fee is the rest: a price of 110 pays 104
        // and shows a fee of 6.
        const int64_t net = int64_t(double(l.price) * (1.0 - TAX));
        to_collect += net;
        sold_log.push_front(data::fill("%s vendido por %d (taxa %d)", {label(l), num(l.price), num(l.price - net)}));
        while (sold_log.size() > SOLD_KEEP) sold_log.pop_back();
        if (links_.sounds) {
          links_.sounds->play("coin");
          links_.sounds->voice("orin_sold");
        }
        if (links_.log)
          links_.log(data::fill("Leilão: %s vendido! Pegue %d de ouro com o leiloeiro.", {label(l), num(net)}), SOLD_COLOUR);
        listings.erase(listings.begin() + std::ptrdiff_t(k));
      } else if (l.left <= 0.0) {
        if (links_.log) links_.log(data::fill("Leilão: %s expirou e voltou para você.", {label(l)}), std::nullopt);
        // The copy is needed because erasing invalidates l before give_back uses it.
        const ListingRecord back = l;
        listings.erase(listings.begin() + std::ptrdiff_t(k));
        give_back(back);
      }
    } else if (l.left <= 0.0 || rng_.chance(0.01)) {
      // Besides expiring, a simulated listing has a 1% chance per step to vanish, about 6% over a
      // minute.
      listings.erase(listings.begin() + std::ptrdiff_t(k));
    }
  }
  // Refilling waits until the loop is over, since adding listings may reallocate the vector under
  // its references. Own listings do not count towards the minimum.
  while (int(std::count_if(listings.begin(), listings.end(), [](const ListingRecord& l) { return !l.mine; })) < NPC_MIN)
    npc_listing();
}

}  // namespace vo::world
