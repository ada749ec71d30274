/*
 * Keeps each player's gold, ether, potions, bag and equipment on the server and applies the
 * operations a client asks for. state_of brings a character's state into cache_, econ_op passes it
 * to run, and when run returns true the state goes into the account record and back to the client.
 * Rolled loot waits in the cached entry under an id from add_pending until a pickup redeems it.
 * The cache is keyed by peer and ends with peer_left, while grant windows and quest pay times are
 * keyed by account and carry over to its other characters.
 */
#include "game/net/server/econ.h"

#include <algorithm>
#include <cmath>

#include "core/utf8.h"
#include "game/actors/hero_rules.h"
#include "game/data/forge.h"
#include "game/data/game_data.h"
#include "game/data/items.h"
#include "game/data/quests_data.h"
#include "game/data/text_format.h"
#include "game/net/char_save.h"
#include "game/net/server/args.h"

namespace vo::net {

namespace {

constexpr std::string_view kEconKeys[] = {"gold", "ether", "potions", "inventory", "equipment"};

}  // namespace

// ---- the state ---------------------------------------------------------------------------------

Value EconState::public_value() const {
  // The bag and equipment travel as "bag" and "eq"; from_value maps these back to the hero's own
  // field names.
  return Value::dict({{"gold", Value(hero.gold)},
                      {"ether", Value(hero.ether)},
                      {"potions", Value(hero.potions)},
                      {"bag", actors::save_field(hero, "inventory")},
                      {"eq", actors::save_field(hero, "equipment")}});
}

Value EconState::to_value() const {
  Value v = public_value();
  // Quest pay times are stored with the character but are not part of what send gives the client.
  v["quests"] = quests;
  return v;
}

std::optional<EconState> EconState::from_value(const Value& v, const std::string& cls) {
  if (!v.is_dict()) return std::nullopt;
  // The fixed seed makes the result depend on v and cls alone. The starting equipment is then
  // dropped, so a stored state without "eq" does not get it again.
  Pcg32 rng(1);
  EconState e;
  e.hero = actors::fresh_hero(cls, rng);
  e.hero.equipment = data::Equipment{};
  // The hero's own loading holds every number and item to its range.
  const std::pair<std::string_view, const char*> fields[] = {
      {"gold", "gold"}, {"ether", "ether"}, {"potions", "potions"}, {"inventory", "bag"}, {"equipment", "eq"}};
  for (auto [key, stored] : fields) {
    const Value& f = v.get(stored);
    // An absent field keeps the value the fresh hero came with.
    if (!f.is_null()) actors::load_field(e.hero, key, f);
  }
  if (v.get("quests").is_dict())
    for (const auto& [k, t] : v.get("quests").as_dict())
      if (k.is_text() && t.is_number()) e.quests[k.as_text()] = Value(t.as_real());
  return e;
}

// Keeps the gear fresh_hero gives, but sets the counts itself: no gold, no ether, three potions.
EconState EconState::fresh(const std::string& cls, Pcg32& rng) {
  EconState e;
  e.hero = actors::fresh_hero(cls, rng);
  e.hero.gold = 0;
  e.hero.ether = 0;
  e.hero.potions = 3;
  return e;
}

// ---- the part ----------------------------------------------------------------------------------

Econ::Econ(NetServer& net, uint64_t seed) : Node("Econ"), net_(net), rng_(seed) { net_.add_part(this); }
// The constructor registered this object with net_, which must not keep the pointer once the
// object is gone.
Econ::~Econ() { net_.remove_part(this); }

// With no selected character, or an "econ" text that does not decode to a dict, the peer gets a
// fresh state. It lives only in the cache until persist stores it.
EconState& Econ::state_of(uint32_t peer, ServerPlayer& p) {
  auto it = cache_.find(peer);
  if (it != cache_.end()) return it->second.st;
  Cached c;
  std::optional<EconState> st;
  if (Value* rec = net_.accounts().current_character(p.acc)) {
    if (auto v = decode_blob(rec->get_text("econ")); v && v->is_dict()) st = EconState::from_value(*v, p.cls);
  }
  c.st = st ? std::move(*st) : EconState::fresh(p.cls, rng_);
  return cache_.emplace(peer, std::move(c)).first->second.st;
}

// Writes into the character currently selected for the account, so the selection must still be the
// one the state was loaded for. Without a cached state or a selection nothing is stored.
void Econ::persist(uint32_t peer, ServerPlayer& p) {
  auto it = cache_.find(peer);
  if (it == cache_.end()) return;
  Value* rec = net_.accounts().current_character(p.acc);
  if (!rec) return;
  (*rec)["econ"] = Value(encode_blob(it->second.st.to_value()));
  net_.accounts().mark_dirty();
}

void Econ::send(uint32_t peer, const std::string& msg) {
  ServerPlayer* p = net_.player(peer);
  if (!p) return;
  net_.send(peer, call::s_econ, {state_of(peer, *p).public_value(), Value(msg)});
}

void Econ::send_econ(uint32_t peer) {
  ServerPlayer* p = net_.player(peer);
  if (!p) return;
  // A new state is stored at once, so the character keeps its starting gear for good.
  state_of(peer, *p);
  persist(peer, *p);
  send(peer);
}

// Must run while the player entry and the selected slot still exist, or the last state is not
// stored. The merchant stock and unclaimed loot go with the cache entry.
void Econ::peer_left(uint32_t peer) {
  if (ServerPlayer* p = net_.player(peer)) persist(peer, *p);
  cache_.erase(peer);
}

// Limits the sum of amounts per account and key over a sliding window. With a limit of 10 and
// entries of 4 and 3, asking for 4 is refused and asking for 3 is granted. A refusal leaves no
// entry, so it does not use up the window.
bool Econ::allow(const std::string& acc, const std::string& key, int64_t amount, int64_t limit) {
  const double t = net_.now();
  Window& w = windows_[acc][key];
  std::erase_if(w, [&](const auto& e) { return t - e.first >= WINDOW; });
  int64_t sum = 0;
  for (const auto& e : w) sum += e.second;
  if (sum + amount > limit) return false;
  w.emplace_back(t, amount);
  return true;
}

// Makes a new item from a description: only kind, rarity, item level, set and name are read from
// src, and the remaining properties come from the item makers here. Rarity and level are clamped
// to the caller's limits, and an unknown kind gives nothing.
std::optional<data::ItemRecord> Econ::remake(const Value& src, const std::string& cls, int max_ilvl,
                                             int max_rarity) {
  if (!src.is_dict()) return std::nullopt;
  const std::string kind = src.get_text("kind");
  const Value& r = src.get("rarity");
  const int rarity = int(std::clamp<int64_t>(r.is_number() ? r.as_int() : 0, 0, max_rarity));
  if (kind == data::kRuneKind) return data::make_rune(rng_, rarity);
  if (!data::is_item_kind(kind)) return std::nullopt;
  const Value& il = src.get("ilvl");
  // The inner max keeps the upper bound from falling below 1, as std::clamp requires ordered
  // bounds.
  const int ilvl = int(std::clamp<int64_t>(il.is_number() ? il.as_int(1) : 1, 1, std::max(1, max_ilvl)));
  const std::string set = src.get_text("set");
  const auto set_kinds = data::set_slots();
  // An unknown set, a kind that sets do not have or a rarity limit below 4 falls through to an
  // ordinary item. A set piece takes no notice of the rarity asked for.
  if (!set.empty() && data::find_set(set) && max_rarity >= 4 &&
      std::find(set_kinds.begin(), set_kinds.end(), kind) != set_kinds.end())
    return data::make_set(rng_, set, kind, ilvl, cls);
  data::ItemRecord it = data::make(rng_, kind, rarity, ilvl, cls);
  const std::string name = src.get_text("name");
  // A longer name is not cut; the item keeps the name it was made with.
  if (!name.empty() && utf8::length(name) <= 40) it.name = clean_text(name);
  return it;
}

void Econ::econ_op(uint32_t peer, const std::string& op, const Value& args) {
  ServerPlayer* pp = net_.player(peer);
  if (!pp || !pp->in_world) return;
  ServerPlayer& p = *pp;
  // Called for its effect: it makes sure the cache entry exists, as at would throw without one.
  state_of(peer, p);
  Cached& c = cache_.at(peer);
  std::string msg;
  if (!run(peer, p, c, op, args.is_list() ? args.as_list() : ValueList{}, msg)) return;
  persist(peer, p);
  send(peer, msg);
}

// True means the state is to be stored and sent, also when the request was refused with a text in
// msg. False ends the call with no reply.
bool Econ::run(uint32_t peer, ServerPlayer& p, Cached& c, const std::string& op, const ValueList& a,
               std::string& msg) {
  actors::HeroState& h = c.st.hero;
  auto& ev = actors::quiet_events();
  const int level = int(std::clamp<int64_t>(p.level, 1, actors::MAX_LEVEL));
  const std::string& cls = p.cls;
  auto bag_place = [&](size_t i) -> int {
    // The range is checked in 64 bits before narrowing, as 4294967296 cast to int first would pass
    // as place 0.
    const int64_t n = arg_int(a, i, -1);
    return n >= 0 && n < BAG ? int(n) : -1;
  };
  // Holds the field between 0 and MAX_COUNT; what goes beyond is lost.
  auto add = [&](int64_t& field, int64_t n) { field = std::clamp<int64_t>(field + n, 0, actors::MAX_COUNT); };

  if (op == "equip") {
    const int i = bag_place(0);
    if (i >= 0 && h.inventory[size_t(i)] && !h.inventory[size_t(i)]->is_rune())
      actors::equip_from_bag(h, i, ev);
    return true;
  }
  if (op == "unequip") {
    actors::unequip(h, arg_text(a, 0), ev);
    return true;
  }
  if (op == "sell") {
    const int i = bag_place(0);
    if (i >= 0 && h.inventory[size_t(i)]) {
      // Pays a third of the price, rounded down: an item priced 100 brings 33.
      add(h.gold, data::price(*h.inventory[size_t(i)]) / 3);
      h.inventory[size_t(i)].reset();
    }
    return true;
  }
  if (op == "disassemble") {
    const int i = bag_place(0);
    if (i >= 0) actors::disassemble(h, i, ev);
    return true;
  }
  if (op == "buy_potion") {
    if (h.gold >= 10) {
      h.gold -= 10;
      add(h.potions, 1);
    }
    return true;
  }
  if (op == "use_potion") {
    if (h.potions > 0) --h.potions;
    return true;
  }
  if (op == "stock") {
    // A new list replaces the old one, so places sent with buy_stock refer to the latest list. A
    // bought item leaves an empty place, which keeps the other indexes valid.
    c.stock.clear();
    for (data::ItemRecord& it : data::merchant_stock(rng_, level, cls)) c.stock.push_back(std::move(it));
    ValueList l;
    for (const auto& it : c.stock) l.push_back(it ? it->to_value() : Value());
    net_.send(peer, call::s_stock, {Value(std::move(l))});
    return true;
  }
  if (op == "buy_stock") {
    const int64_t i = arg_int(a, 0, -1);
    if (i < 0 || i >= int64_t(c.stock.size()) || !c.stock[size_t(i)]) return true;
    const int64_t cost = data::price(*c.stock[size_t(i)]);
    // The gold test comes first, so add_item runs only for an item the hero can pay for, and gold
    // is taken only once the item is in the bag.
    if (h.gold < cost || !actors::add_item(h, *c.stock[size_t(i)], ev)) {
      msg = "Ouro insuficiente ou mochila cheia.";
      return true;
    }
    h.gold -= cost;
    c.stock[size_t(i)].reset();
    return true;
  }
  if (op == "upgrade" || op == "enchant") {
    data::ItemRecord* it = actors::item_at(h, arg(a, 0));
    if (!it) return false;
    if (op == "upgrade") {
      switch (data::upgrade(*it, h.ether, h.gold, rng_)) {
        case data::ForgeResult::AtMax: msg = "Já está em +10."; break;
        case data::ForgeResult::NotEnough: msg = "Faltam Fragmentos de Éter ou ouro."; break;
        case data::ForgeResult::Ok:
          msg = data::fill("ok:Sucesso! %s agora é +%d.", {it->name, std::to_string(data::plus_of(*it))});
          break;
        case data::ForgeResult::Failed:
          msg = data::fill("Falhou! Só o material foi gasto; o item continua +%d.", {std::to_string(data::plus_of(*it))});
          break;
        case data::ForgeResult::NotAllowed: break;
      }
      return true;
    }
    if (it->is_rune()) return false;
    // An index out of range is moved to the nearest valid one: -2 becomes 0.
    const int slot = int(std::clamp<int64_t>(arg_int(a, 1, 0), 0, data::kMaxEnchants - 1));
    if (h.ether < data::enchant_cost(slot)) {
      msg = "Faltam Fragmentos de Éter.";
      return true;
    }
    if (data::enchant(*it, slot, h.ether, rng_) == data::ForgeResult::Ok) {
      // A slot past the end of the list means the enchantment was appended, so its entry is the
      // last: slot 2 on an item that now has two enchantments reads entry 1.
      const size_t k = std::min(size_t(slot), it->ench.size() - 1);
      msg = data::fill("ok:Encantado: +%d %s", {std::to_string(it->ench[k].v), it->ench[k].name});
    }
    return true;
  }
  if (op == "socket") {
    data::ItemRecord* it = actors::item_at(h, arg(a, 0));
    const int i = bag_place(1);
    if (it && i >= 0) actors::socket_rune(h, *it, i, ev);
    return true;
  }
  if (op == "pickup") {
    auto e = c.pending.find(arg_int(a, 0, -1));
    if (e == c.pending.end()) return false;
    if (net_.now() - e->second.t > PENDING_TTL) {
      c.pending.erase(e);
      return false;
    }
    if (e->second.item) {
      // With a full bag the entry stays pending, so the player can make room and ask again before
      // it expires.
      if (!actors::add_item(h, *e->second.item, ev)) {
        msg = "Mochila cheia.";
        return true;
      }
    }
    add(h.gold, e->second.gold);
    add(h.ether, e->second.ether);
    // Erasing the entry makes an id pay only once.
    c.pending.erase(e);
    return true;
  }
  if (op == "quest") {
    const std::string id = arg_text(a, 0);
    const data::QuestDef* q = data::find(id);
    if (!q) return false;
    const double t = net_.now();
    const Value& paid = c.st.quests.get(id);
    auto& acc_paid = quest_paid_[p.acc];
    auto last = acc_paid.find(id);
    // A quest that does not repeat is paid once per character, as its time is stored in that
    // character's state.
    if (!paid.is_null() && !q->repeat) return false;
    // A repeatable quest's wait holds for the account, whichever of its characters is paid.
    const double since = std::min(paid.is_number() ? t - paid.as_real() : 1e18,
                                  last != acc_paid.end() ? t - last->second : 1e18);
    // since is the shorter of the character's and the account's wait, with 1e18 standing for no
    // payment yet. Paid 500 ago on this character and 20 ago on another, the quest counts as paid
    // 20 ago.
    if (q->repeat && since < REPEAT_CD) return false;
    c.st.quests[id] = Value(t);
    acc_paid[id] = t;
    add(h.gold, q->gold);
    return true;
  }
  if (op == "grant") {
    const std::string source = arg_text(a, 0, "local");
    const Value& rec = arg(a, 1);
    const Value& none = Value::null_value();
    auto field = [&](const char* k) -> const Value& { return rec.is_dict() ? rec.get(k) : none; };
    // Caps what one call can ask for; a missing, negative or non-numeric amount becomes 0, which
    // skips that part of the grant.
    auto amount = [&](const char* k, int64_t most) {
      const Value& v = field(k);
      return std::clamp<int64_t>(v.is_number() ? v.as_int() : 0, 0, most);
    };
    const int64_t gold = amount("gold", LOCAL_GOLD_GRANT);
    // Each part of a grant is judged by itself. An amount that would pass the window's limit is
    // dropped whole, not trimmed to what is left.
    if (gold > 0 && allow(p.acc, "gold", gold, LOCAL_GOLD_WINDOW)) add(h.gold, gold);
    const int64_t ether = amount("ether", LOCAL_ETHER_GRANT);
    if (ether > 0 && allow(p.acc, "ether", ether, LOCAL_ETHER_WINDOW)) add(h.ether, ether);
    // The item is counted in the window before it is made, so one of unknown kind or one that
    // meets a full bag uses up a place too.
    if (field("item").is_dict() && allow(p.acc, "items", 1, LOCAL_ITEMS_WINDOW))
      if (auto it = remake(field("item"), cls, level + 3, source == "raide" ? 5 : 4))
        if (!actors::add_item(h, std::move(*it), ev)) msg = "Mochila cheia.";
    const int64_t potions = amount("potions", actors::MAX_COUNT);
    if (potions > 0 && allow(p.acc, "potions", potions, POTIONS_WINDOW)) add(h.potions, potions);
    return true;
  }
  if (op == "spend") {
    // Negative amounts become 0, so spending cannot add to a balance.
    const int64_t gold = std::max<int64_t>(0, arg_int(a, 0, 0)), ether = std::max<int64_t>(0, arg_int(a, 1, 0));
    // Both balances must suffice, or neither is charged.
    if (h.gold >= gold && h.ether >= ether) {
      h.gold -= gold;
      h.ether -= ether;
    } else {
      msg = "Ouro insuficiente.";
    }
    return true;
  }
  if (op == "shop_item") {
    const int64_t asked = std::max<int64_t>(0, arg_int(a, 0, 0));
    const Value& rec = arg(a, 1);
    // Only what a faction shop sells, at no less than its price: the item's kind and rarity
    // name the entry, and the entry's price is what is paid.
    const data::ShopEntry* entry = nullptr;
    // Among the matching entries the dearest one within the asked price is taken: with prices 100
    // and 300, asking 350 pays 300 and asking 200 pays 100.
    if (rec.is_dict())
      for (const auto& f : data::factions())
        for (const auto& s : data::faction_shop(f.id))
          if (s.purchasable() && !s.kind.empty() && s.kind == rec.get_text("kind") &&
              rec.get("rarity").is_number() && rec.get("rarity").as_int() == s.rarity && asked >= s.price &&
              (!entry || s.price > entry->price))
            entry = &s;
    if (!entry) return true;
    const int64_t cost = entry->price;
    if (h.gold < cost) {
      msg = "Ouro insuficiente.";
      return true;
    }
    // Checked before allow, so a full bag does not use up the cheap-purchase window.
    if (actors::free_bag_slots(h) == 0) {
      msg = "Mochila cheia.";
      return true;
    }
    if (cost < CHEAP_SHOP_PRICE && !allow(p.acc, "cheap_shop", 1, CHEAP_SHOP_WINDOW)) return true;
    // Gold is taken only if the item could be made. The level limit treats heroes below 10 as
    // level 10: level 4 allows item level 12, level 20 allows 22.
    if (auto it = remake(rec, cls, std::max(level, 10) + 2, 4)) {
      h.gold -= cost;
      actors::add_item(h, std::move(*it), ev);
    }
    return true;
  }
  if (op == "remove") {
    const int i = bag_place(0);
    if (i >= 0) h.inventory[size_t(i)].reset();
    return true;
  }
  // An unknown operation changes nothing and gets no answer.
  return false;
}

// Registers a reward piece by piece and returns the list that describes it. Separate ids let gold
// and ether be collected while a full bag holds back an item.
Value Econ::add_pending(uint32_t peer, ServerPlayer& p, const RolledReward& reward) {
  state_of(peer, p);
  Cached& c = cache_.at(peer);
  const double t = net_.now();
  // Unclaimed loot past its time is cleared out here, when the peer is given a new reward.
  std::erase_if(c.pending, [&](const auto& e) { return t - e.second.t > PENDING_TTL; });
  ValueList out;
  Pending g;
  g.t = t;
  g.gold = reward.gold;
  // The id is raised first and then reported. If the last id was 40, a reward with two items and
  // ether gives 41 for the gold, 42 and 43 for the items and 44 for the ether. The gold entry is
  // made even when the amount is 0.
  c.pending[++loot_ids_] = g;
  out.push_back(Value::dict({{"id", Value(loot_ids_)}, {"gold", Value(reward.gold)}}));
  for (const auto& it : reward.items) {
    Pending e;
    e.t = t;
    e.item = it;
    c.pending[++loot_ids_] = e;
    out.push_back(Value::dict({{"id", Value(loot_ids_)}, {"item", it.to_value()}}));
  }
  if (reward.ether > 0) {
    Pending e;
    e.t = t;
    e.ether = reward.ether;
    c.pending[++loot_ids_] = e;
    out.push_back(Value::dict({{"id", Value(loot_ids_)}, {"ether", Value(reward.ether)}}));
  }
  return Value(std::move(out));
}

}  // namespace vo::net
