/*
 * Keeps the server-wide market in memory as listings, one collection box per account and a short
 * sale history. A client request goes through market_op, which filters and rate-limits it, then
 * run, which changes the hero state and the market together; the character is stored and the
 * answers are sent after that. Apart from requests, a periodic tick expires listings, refills the
 * simulated ones and hands an encoded snapshot to a worker. Code that alters saved data sets
 * changed_, the flag that makes the next tick write. load_files must run first, since no file is
 * written while file_ is empty.
 */
#include "game/net/server/market.h"

#include <algorithm>
#include <cmath>

#include "core/files.h"
#include "core/log.h"
#include "core/utf8.h"
#include "game/actors/hero_rules.h"
#include "game/data/forge.h"
#include "game/data/game_data.h"
#include "game/data/professions.h"
#include "game/data/text_format.h"
#include "game/net/server/args.h"

namespace vo::net {

namespace fs = std::filesystem;

namespace {

std::string num(int64_t n) { return std::to_string(n); }

// An item as other players see it: its name escaped, so no player-sent markup reaches them.
Value shown_item(const data::ItemRecord& it) {
  Value v = it.to_value();
  if (v.has("name")) v["name"] = Value(utf8::escape_markup(it.name));
  return v;
}

}  // namespace

// ---- records -----------------------------------------------------------------------------------

Value Listing::to_value() const {
  // The stored form carries the seller's account. state_for builds its own record for clients and
  // leaves the account out, sending only a "mine" flag.
  Value v = Value::dict({{"id", Value(id)}, {"acc", Value(acc)}, {"seller", Value(seller)}});
  // A listing holds either an item or a material with a count, and the reader tells the two apart
  // by which key is present.
  if (item) {
    v["item"] = item->to_value();
  } else {
    v["mat"] = Value(mat);
    v["count"] = Value(count);
  }
  v["price"] = Value(price);
  v["t"] = Value(t);
  v["npc"] = Value(npc);
  return v;
}

// Rebuilds a listing from the file. Numbers outside their range are pulled into it rather than
// refused, so a stored price of 0 becomes 1, while a record without a numeric id or price is
// dropped.
std::optional<Listing> Listing::from_value(const Value& v) {
  if (!v.is_dict() || !v.get("id").is_number() || !v.get("price").is_number()) return std::nullopt;
  Listing l;
  l.id = v.get_int("id");
  l.acc = v.get_text("acc");
  l.seller = v.get_text("seller");
  l.price = std::clamp<int64_t>(v.get_int("price", 1), 1, MAX_PRICE);
  l.t = v.get_real("t");
  l.npc = v.get_bool("npc");
  // The item has precedence: when an "item" record is present, "mat" is not looked at. A material
  // must still have a market price, so one removed from the price table is not loaded.
  if (v.get("item").is_dict()) {
    l.item = data::ItemRecord::from_value(v.get("item"));
  } else if (data::market_price(v.get_text("mat")) && v.get("count").is_number()) {
    l.mat = v.get_text("mat");
    l.count = std::clamp<int64_t>(v.get_int("count"), 1, MAX_MAT_COUNT);
  }
  // Reached with neither when the item record could not be read or the material is unknown; there
  // would be nothing to sell or give back.
  if (!l.item && l.mat.empty()) return std::nullopt;
  // An infinite or NaN start time would break the age test in tick_now. Zero makes the listing
  // very old, so the next tick expires it and a player's goods go to the box.
  if (!std::isfinite(l.t)) l.t = 0.0;
  return l;
}

// A material reads as its id and count, for example "id ×5". The text is not escaped here; the
// history and the seller's notice escape it themselves.
std::string Listing::what() const {
  return item ? data::display_name(*item) : data::fill("%s ×%d", {mat, num(count)});
}

Value CollectionBox::to_value() const {
  ValueList l;
  for (const auto& it : items) l.push_back(it.to_value());
  return Value::dict({{"gold", Value(gold)}, {"items", Value(std::move(l))}, {"mats", mats}});
}

// Reads a box entry by entry: an unreadable item or a material without a market price is skipped
// and the rest of the box is kept.
CollectionBox CollectionBox::from_value(const Value& v) {
  CollectionBox b;
  b.gold = std::clamp<int64_t>(v.get_int("gold"), 0, actors::MAX_COUNT);
  for (const Value& e : v.get("items").as_list())
    if (auto it = data::ItemRecord::from_value(e)) b.items.push_back(std::move(*it));
  for (const auto& [k, n] : v.get("mats").as_dict())
    if (k.is_text() && data::market_price(k.as_text()) && n.is_number() && n.as_int() > 0)
      b.mats[k.as_text()] = Value(std::min<int64_t>(n.as_int(), actors::MAX_COUNT));
  return b;
}

// ---- the part ----------------------------------------------------------------------------------

Market::Market(NetServer& net, Econ& econ, uint64_t seed, double tick)
    : Node("Market"), net_(net), econ_(econ), trade_(net, econ), rng_(seed), tick_(tick) {
  net_.add_part(this);
}

// Unregisters first, so the net no longer holds this part while it is being torn down. The wait
// keeps a worker's write from overlapping the last save, and file_ is still empty if load_files
// never ran.
Market::~Market() {
  net_.remove_part(this);
  writing_.wait();
  if (changed_ && !file_.empty()) save_now();
}

bool Market::load_files(const fs::path& save_dir) {
  file_ = save_dir / "market.bin";
  // With an error code, exists reports a failure through it instead of throwing. A file that is
  // not there is a normal first start: the market stays empty and the load succeeds.
  std::error_code ec;
  if (fs::exists(file_, ec)) {
    auto bytes = files::read_bytes(file_);
    std::optional<Value> v;
    if (bytes) v = decode(*bytes);
    if (!v || !v->is_dict()) {
      auto aside = files::keep_aside(file_);
      log::printf("SERVIDOR market.bin não pôde ser lido; guardado em %s. O servidor não abre por "
                  "cima dele: confira o arquivo e renomeie-o de volta.",
                  aside ? aside->string().c_str() : file_.string().c_str());
      return false;
    }
    // The dictionary key is ignored and the id inside the record decides, so a listing's map key
    // and its own id agree. Of two records with the same id the later one stays.
    for (const auto& [k, e] : v->get("listings").as_dict())
      if (auto l = Listing::from_value(e)) listings_[l->id] = std::move(*l);
    for (const auto& [k, b] : v->get("boxes").as_dict())
      if (k.is_text()) boxes_[k.as_text()] = CollectionBox::from_value(b);
    // The history is stored newest first and appended in that order, so stopping at HISTORY_KEEP
    // drops the oldest sales.
    for (const Value& h : v->get("history").as_list()) {
      if (history_.size() >= HISTORY_KEEP) break;
      if (h.size() >= 3 && h.at(0).is_text())
        history_.push_back({h.at(0).as_text(), h.at(1).as_int(), h.at(2).as_real()});
    }
    // With a stored counter of 5 and a highest listing id of 9, the next id is 10. The map is
    // ordered by id, so its last key is the highest.
    next_id_ = std::max<int64_t>(1, v->get_int("next_id", 1));
    // No id is used twice, whatever the stored counter says.
    if (!listings_.empty()) next_id_ = std::max(next_id_, listings_.rbegin()->first + 1);
  }
  log::printf("SERVIDOR mercado: %d anúncios", int(listings_.size()));
  return true;
}

// Builds the complete content of the file in the layout load_files reads; a key changed here must
// change there too.
Value Market::whole_value() const {
  ValueDict l, b;
  for (const auto& [id, e] : listings_) l.set(Value(id), e.to_value());
  for (const auto& [acc, box] : boxes_) b.set(Value(acc), box.to_value());
  ValueList h;
  for (const auto& s : history_) h.push_back(Value::list({Value(s.what), Value(s.price), Value(s.t)}));
  return Value::dict({{"listings", Value(std::move(l))},
                      {"boxes", Value(std::move(b))},
                      {"history", Value(std::move(h))},
                      {"next_id", Value(next_id_)}});
}

// Waits for a write in progress, so two writers are not at the same file and the newer content
// lands last. On failure changed_ keeps its value, so the change still counts as unsaved.
bool Market::save_now() {
  writing_.wait();
  std::string err;
  if (!files::write_atomic(file_, encode(whole_value()), 0600, &err)) {
    log::printf("SERVIDOR falha ao gravar market.bin (%s)", err.c_str());
    return false;
  }
  changed_ = false;
  return true;
}

// Starts at most one write at a time. When one is still running, changed_ stays set and a later
// tick picks the change up.
void Market::start_write() {
  if (!writing_.done()) return;  // the next tick takes the change
  if (writing_.valid()) writing_.take();
  // Cleared before the snapshot is taken, so a change made while the worker writes sets it again
  // and gets a write of its own.
  changed_ = false;
  // The encoding happens on this thread. The worker receives only the finished bytes and a copy of
  // the path, so it does not touch the maps while operations change them.
  auto bytes = std::make_shared<std::vector<uint8_t>>(encode(whole_value()));
  auto write = [bytes, file = file_] {
    std::string err;
    if (files::write_atomic(file, *bytes, 0600, &err)) return true;
    log::printf("SERVIDOR falha ao gravar market.bin (%s)", err.c_str());
    return false;
  };
  // Outside a scene tree there is no worker pool to use, so the write runs here and blocks.
  if (!tree()) {
    write();
    return;
  }
  writing_ = tree()->workers().submit(std::move(write));
}

void Market::process(double dt) {
  // A write that failed leaves the market changed, so the next tick tries again.
  if (writing_.valid() && writing_.done() && !writing_.take()) changed_ = true;
  // Adds up frame time until a full tick has passed. The surplus is dropped, so ticks are at least
  // tick_ seconds apart and one long frame does not cause several.
  tick_t_ += dt;
  if (tick_t_ < tick_) return;
  tick_t_ = 0.0;
  tick_now();
}

// The order matters: expiry comes before the top-up, so simulated listings that just ran out are
// replaced in the same tick, and the write comes last to take in both.
void Market::tick_now() {
  const double now = net_.now();
  for (auto it = listings_.begin(); it != listings_.end();) {
    if (now - it->second.t > LISTING_DURATION) {
      // A player's goods go to the collection box before the listing is erased; simulated goods
      // simply vanish.
      if (!it->second.npc) to_box(it->second);
      it = listings_.erase(it);
      changed_ = true;
    } else {
      ++it;
    }
  }
  top_up();
  if (changed_ && !file_.empty()) start_write();
}

void Market::top_up() {
  int npc = 0;
  for (const auto& [id, l] : listings_) npc += l.npc;
  // Missing listings come back gradually: with 35 simulated ones on offer 5 are added, with none
  // only 8, so an empty market needs five ticks to reach 40. A negative result adds nothing.
  const int want = std::min(NPC_TARGET - npc, NPC_PER_TICK);
  for (int i = 0; i < want; ++i) npc_listing();
}

// Draws one simulated listing: 55 % equipment, 13 % runes and the remaining 32 % materials. It has
// no account, so no box is paid when it sells.
void Market::npc_listing() {
  Listing l;
  l.id = next_id_++;
  l.seller = std::string(NPC_SELLERS[rng_.below(uint32_t(std::size(NPC_SELLERS)))]);
  // Back-dated by up to half the duration (24 h), so listings made in the same tick do not all
  // expire together.
  l.t = net_.now() - rng_.randf() * LISTING_DURATION * 0.5;
  l.npc = true;
  const double r = rng_.randf();
  if (r < 0.55) {
    const auto classes = data::classes();
    const int ilvl = int(rng_.randi_range(1, 140));
    const std::string cls(classes[rng_.below(uint32_t(classes.size()))].id);
    l.item = data::random_drop(rng_, ilvl, cls, 0.12);
    l.price = int64_t(std::floor(double(data::price(*l.item)) * rng_.randf_range(1.0, 2.2)));
  } else if (r < 0.68) {
    l.item = data::make_rune(rng_, data::roll_rarity(rng_, 0.15));
    l.price = int64_t(std::floor(double(data::price(*l.item)) * rng_.randf_range(1.0, 2.0))) + 20;
  } else {
    const auto prices = data::market_prices();
    const auto& m = prices[rng_.below(uint32_t(prices.size()))];
    constexpr int64_t counts[] = {1, 5, 10, 20};
    l.mat = std::string(m.id);
    l.count = counts[rng_.below(4)];
    // A unit price of 10, a count of 5 and a factor of 1.5 give 75 + 1 = 76.
    l.price = int64_t(std::floor(double(m.price * l.count) * rng_.randf_range(0.9, 1.8))) + 1;
  }
  l.price = std::clamp<int64_t>(l.price, 1, MAX_PRICE);
  listings_[l.id] = std::move(l);
  changed_ = true;
}

// Counts the listings held against MAX_LISTINGS. An empty account matches nothing, otherwise the
// simulated listings would be counted as its own.
int Market::own_listings(const std::string& acc) const {
  int n = 0;
  for (const auto& [id, l] : listings_) n += !acc.empty() && l.acc == acc;
  return n;
}

// Finds the account's box or creates an empty one, which counts as a change to save. The map does
// not move its entries, so the reference stays valid when other boxes are added.
CollectionBox& Market::box(const std::string& acc) {
  auto it = boxes_.find(acc);
  if (it != boxes_.end()) return it->second;
  changed_ = true;
  return boxes_[acc];
}

// Only copies the goods into the box. The caller must erase the listing and set changed_, or the
// goods would exist twice.
void Market::to_box(const Listing& l) {
  CollectionBox& b = box(l.acc);
  if (l.item) b.items.push_back(*l.item);
  else b.mats[l.mat] = Value(std::min(b.mats.get(l.mat).as_int() + l.count, actors::MAX_COUNT));
}

// Builds the answer for one account. Not a pure read: it creates the account's box if there is
// none yet.
Value Market::state_for(const std::string& acc, size_t page) {
  const double now = net_.now();
  auto record = [&](const Listing& l) {
    const bool mine = !l.acc.empty() && l.acc == acc;
    Value v = Value::dict({{"id", Value(l.id)},
                           {"seller", Value(l.seller)},
                           {"price", Value(l.price)},
                           {"left", Value(LISTING_DURATION - (now - l.t))},
                           {"mine", Value(mine)}});
    if (l.item) {
      v["item"] = shown_item(*l.item);
    } else {
      v["mat"] = Value(l.mat);
      v["count"] = Value(l.count);
    }
    return v;
  };
  // One's own listings always, then one page of the others, in listing order: an answer stays
  // bounded however many accounts sell.
  ValueList list;
  size_t others = 0;
  for (const auto& [id, l] : listings_) {
    const bool mine = !l.acc.empty() && l.acc == acc;
    if (!mine) {
      // Numbers only the other sellers' listings. With 450 of them there are 3 pages and page 2
      // holds numbers 400 to 449; a page past the end shows just one's own.
      const size_t k = others++;
      if (k < page * LIST_PAGE || k >= (page + 1) * LIST_PAGE) continue;
    }
    list.push_back(record(l));
  }
  const CollectionBox& b = box(acc);
  ValueList h;
  for (size_t i = 0; i < history_.size() && i < HISTORY_SENT; ++i)
    h.push_back(Value::list({Value(history_[i].what), Value(history_[i].price), Value(history_[i].t)}));
  return Value::dict({{"list", Value(std::move(list))},
                      {"box_gold", Value(b.gold)},
                      {"box_items", Value(int64_t(b.items.size()))},
                      {"box_mats", b.mats},
                      {"history", Value(std::move(h))},
                      {"page", Value(int64_t(page))},
                      {"pages", Value(int64_t(std::max<size_t>(1, (others + LIST_PAGE - 1) / LIST_PAGE)))}});
}

void Market::send(uint32_t peer, const std::string& msg, size_t page) {
  ServerPlayer* p = net_.player(peer);
  if (!p) return;
  net_.send(peer, call::s_market, {state_for(p->acc, page), Value(msg)});
}

// Entry point for client requests. Unknown names are dropped before the rate limit, so they use
// none of the allowance.
void Market::market_op(uint32_t peer, const std::string& op, const Value& args) {
  ServerPlayer* pp = net_.player(peer);
  if (!pp || !pp->in_world) return;
  static constexpr std::string_view known[] = {"browse", "list", "list_mat", "buy", "cancel", "collect"};
  if (std::find(std::begin(known), std::end(known), op) == std::end(known)) return;
  if (!ops_.take("peer " + std::to_string(peer), net_.now())) {
    net_.send(peer, call::s_notice, {Value(msg::TOO_MANY_OPS)});
    return;
  }
  ServerPlayer& p = *pp;
  EconState& st = econ_.state_of(peer, p);
  std::string msg;
  Value mats_back = Value::dict();
  size_t page = 0;
  // A refusal also returns true, so the player still gets an answer with the reason. The character
  // is stored before anything is sent, and the client hears of its purse and bag before the new
  // market state.
  if (!run(peer, p, st, op, args.is_list() ? args.as_list() : ValueList{}, msg, mats_back, page)) return;
  econ_.persist(peer, p);
  econ_.send(peer);
  if (!mats_back.as_dict().empty()) net_.send(peer, call::s_mats, {mats_back});
  send(peer, msg, page);
}

// Carries out one operation on the hero state and the market. Messages that begin with "ok:"
// report success, the others a refusal. Checks come before the first change, because nothing is
// rolled back.
bool Market::run(uint32_t peer, ServerPlayer& p, EconState& st, const std::string& op, const ValueList& a,
                 std::string& msg, Value& mats_back, size_t& page) {
  actors::HeroState& h = st.hero;
  const std::string& acc = p.acc;
  const double now = net_.now();
  // A missing or zero price becomes 1 and a huge one MAX_PRICE, so a bad price does not refuse the
  // listing.
  auto price_arg = [&](size_t i) { return std::clamp<int64_t>(arg_int(a, i, 0), 1, MAX_PRICE); };
  auto hand_back = [&](const std::string& id, int64_t n) {
    if (n > 0) mats_back[id] = Value(mats_back.get(id).as_int() + n);
  };
  // A new player listing of an item or of `count` units of `mat`.
  auto add_listing = [&](std::optional<data::ItemRecord> item, const std::string& mat, int64_t count,
                         int64_t price) {
    Listing l;
    l.id = next_id_++;
    l.acc = acc;
    l.seller = p.name;
    l.item = std::move(item);
    l.mat = mat;
    l.count = count;
    l.price = price;
    l.t = now;
    listings_[l.id] = std::move(l);
    changed_ = true;
    msg = data::fill("ok:Anunciado por %d de ouro.", {num(price)});
  };

  if (op == "browse") {
    // The upper bound keeps the multiplication by LIST_PAGE in state_for far from overflowing.
    page = size_t(std::clamp<int64_t>(arg_int(a, 0, 0), 0, 1 << 20));
    return true;
  }
  if (op == "list") {
    const int64_t place = arg_int(a, 0, -1);
    const int64_t price = price_arg(1);
    if (own_listings(acc) >= MAX_LISTINGS) {
      msg = data::fill("Limite de %d anúncios ativos.", {num(MAX_LISTINGS)});
      return true;
    }
    if (place < 0 || place >= BAG || !h.inventory[size_t(place)]) {
      msg = "Esse item não está mais na mochila.";
      return true;
    }
    // Moving out of the optional leaves it holding an emptied item, so the reset below is what
    // really frees the slot.
    add_listing(std::move(h.inventory[size_t(place)]), {}, 0, price);
    h.inventory[size_t(place)].reset();
    return true;
  }
  if (op == "list_mat") {
    const std::string id = arg_text(a, 0);
    const int64_t count = std::clamp<int64_t>(arg_int(a, 1, 0), 1, MAX_MAT_COUNT);
    const int64_t price = price_arg(2);
    // Only units the server knows the player holds are listed; a refusal gives back what the
    // player took off for it, never more than it held.
    const int64_t held = data::market_price(id) ? net_.held_materials(peer).get(id).as_int() : 0;
    if (!data::market_price(id) || own_listings(acc) >= MAX_LISTINGS || held < count) {
      msg = "Não foi possível anunciar.";
      // Asking to list 10 while the server knows of 4 gives 4 back. An unpriced material has held
      // at 0, so nothing is returned.
      hand_back(id, std::min(count, held));
      return true;
    }
    // Lowers the server's count only. The client has already taken the units off, so mats_back
    // stays empty and no s_mats goes out.
    net_.change_materials(peer, Value::dict({{id, Value(-count)}}));
    add_listing(std::nullopt, id, count, price);
    return true;
  }
  if (op == "buy") {
    auto it = listings_.find(arg_int(a, 0, -1));
    if (it == listings_.end()) {
      msg = "Esse anúncio já foi vendido.";
      return true;
    }
    Listing& l = it->second;
    if (!l.acc.empty() && l.acc == acc) {
      msg = "Esse anúncio é seu.";
      return true;
    }
    if (h.gold < l.price) {
      msg = "Ouro insuficiente.";
      return true;
    }
    // Only items need a bag slot; materials are counted apart and can be bought with a full bag.
    if (l.item && actors::free_bag_slots(h) == 0) {
      msg = "Mochila cheia.";
      return true;
    }
    h.gold -= l.price;
    // Taken now because the history and the message need the name, and the message is built after
    // the listing is erased.
    const std::string what = l.what();
    if (l.item) {
      actors::add_item(h, *l.item);
    } else {
      // The units are reported twice on purpose: to the client through mats_back and to the
      // server's own count through change_materials.
      hand_back(l.mat, l.count);
      net_.change_materials(peer, Value::dict({{l.mat, Value(l.count)}}));
    }
    if (!l.npc && !l.acc.empty()) {
      // The buyer pays the full price and the tax goes to nobody. Rounding down means a price of
      // 101 pays 95 and a price of 1 pays 0.
      const int64_t net_gold = int64_t(std::floor(double(l.price) * (1.0 - MARKET_TAX)));
      CollectionBox& b = box(l.acc);
      b.gold = std::min(b.gold + net_gold, actors::MAX_COUNT);
      const std::string note = data::fill("Mercado: %s vendido por %d (você recebe %d na caixa de coleta).",
                                          {utf8::escape_markup(what), num(l.price), num(net_gold)});
      // Goes to each connection in the world on the seller's account. A seller who is away finds
      // the gold in the box.
      for (const auto& [id, q] : net_.players())
        if (q.in_world && q.acc == l.acc) net_.send(id, call::s_notice_log, {Value(note)});
    }
    history_.push_front({utf8::escape_markup(what), l.price, now});
    while (history_.size() > HISTORY_KEEP) history_.pop_back();
    // The reference l dies with this erase, so everything that reads the listing must come before
    // it.
    listings_.erase(it);
    changed_ = true;
    msg = "ok:Comprado: " + what;
    return true;
  }
  if (op == "cancel") {
    auto it = listings_.find(arg_int(a, 0, -1));
    // A listing that is gone or belongs to someone else changes nothing; the answer is the current
    // state without a message.
    if (it == listings_.end() || it->second.acc.empty() || it->second.acc != acc) return true;
    // Goods return through the box instead of the bag, so cancelling works with a full bag.
    to_box(it->second);
    listings_.erase(it);
    changed_ = true;
    msg = "ok:Anúncio cancelado: pegue na caixa de coleta.";
    return true;
  }
  if (op == "collect") {
    CollectionBox& b = box(acc);
    const int64_t gold = b.gold;
    h.gold = std::min(h.gold + gold, actors::MAX_COUNT);
    b.gold = 0;
    int taken = 0;
    std::vector<data::ItemRecord> kept;
    for (auto& it : b.items) {
      // Free slots are counted again for each item. With 3 items and 2 free slots, 2 are taken and
      // the third stays in the box for the next collection.
      if (actors::free_bag_slots(h) > 0) {
        actors::add_item(h, std::move(it));
        ++taken;
      } else {
        kept.push_back(std::move(it));
      }
    }
    const bool full = !kept.empty();
    b.items = std::move(kept);
    // Materials need no slot, so they are all taken. The same totals then update the server's
    // count and reach the client through market_op.
    for (const auto& [k, n] : b.mats.as_dict()) hand_back(k.as_text(), n.as_int());
    net_.change_materials(peer, mats_back);
    b.mats = Value::dict();
    changed_ = true;
    msg = data::fill("ok:Coletado: %d de ouro, %d itens%s.",
                     {num(gold), num(taken), full ? " (mochila cheia: o resto fica guardado)" : ""});
    return true;
  }
  // A new operation needs a branch above and its name in market_op's list; with only one of them
  // it gets no answer.
  return false;
}

void Market::trade_op(uint32_t peer, const std::string& op, const Value& args) { trade_.op(peer, op, args); }

// Drops what is tied to the connection: its trade and its rate allowance. Listings and boxes
// belong to the account and remain.
void Market::peer_left(uint32_t peer) {
  trade_.peer_left(peer);
  ops_.forget("peer " + std::to_string(peer));
}

}  // namespace vo::net
