#include "game/net/server/trade.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "core/utf8.h"
#include "game/actors/hero_rules.h"
#include "game/data/text_format.h"
#include "game/net/server/args.h"

namespace vo::net {

namespace {

double distance(const ServerPlayer& a, const ServerPlayer& b) {
  const double dx = double(a.pos.x) - b.pos.x, dy = double(a.pos.y) - b.pos.y, dz = double(a.pos.z) - b.pos.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The full text form of an item: any change of any field changes it.
std::string snapshot(const data::ItemRecord& it) { return it.to_value().to_text(); }

}  // namespace

void Trade::notice(uint32_t peer, const std::string& text) { net_.send(peer, call::s_notice, {Value(text)}); }

Value Trade::view(const Record& r, uint32_t side, bool theirs) {
  ServerPlayer* p = net_.player(side);
  const Offer& o = r.offer.at(side);
  ValueList items, idx;
  if (p) {
    const actors::HeroState& h = econ_.state_of(side, *p).hero;
    for (int i : o.items) {
      idx.push_back(Value(i));
      if (const auto& it = h.inventory[size_t(i)]) {
        Value v = it->to_value();
        // Names the other player typed reach this one as text, never as markup.
        if (theirs && v.has("name")) v["name"] = Value(utf8::escape_markup(it->name));
        items.push_back(std::move(v));
      }
    }
  }
  auto flag = [&](const std::map<uint32_t, bool>& m) {
    auto f = m.find(side);
    return f != m.end() && f->second;
  };
  return Value::dict({{"name", Value(p ? p->name : std::string("?"))},
                      {"items", Value(std::move(items))},
                      {"idx", Value(std::move(idx))},
                      {"gold", Value(o.gold)},
                      {"lock", Value(flag(r.lock))},
                      {"ok", Value(flag(r.ok))}});
}

void Trade::send_state(const Record& r) {
  for (uint32_t side : {r.a, r.b}) {
    if (!net_.player(side)) continue;
    Value st = Value::dict({{"me", view(r, side, false)}, {"them", view(r, r.other(side), true)}, {"open", Value(true)}});
    net_.send(side, call::s_trade, {std::move(st), Value("")});
  }
}

void Trade::end(std::shared_ptr<Record> r, const std::string& message) {
  trades_.erase(r->a);
  trades_.erase(r->b);
  for (uint32_t side : {r->a, r->b})
    if (net_.player(side)) net_.send(side, call::s_trade, {Value::dict({{"open", Value(false)}}), Value(message)});
}

void Trade::peer_left(uint32_t peer) {
  auto it = trades_.find(peer);
  if (it != trades_.end()) end(it->second, "O outro jogador saiu: troca cancelada.");
  ops_.forget("peer " + std::to_string(peer));
  invites_.forget("peer " + std::to_string(peer));
}

void Trade::op(uint32_t peer, const std::string& name, const Value& args) {
  ServerPlayer* pp = net_.player(peer);
  if (!pp || !pp->in_world) return;
  static constexpr std::string_view known[] = {"invite", "accept", "decline", "offer", "lock", "confirm", "cancel"};
  if (std::find(std::begin(known), std::end(known), name) == std::end(known)) return;
  const double now = net_.now();
  const std::string key = "peer " + std::to_string(peer);
  if (!ops_.take(key, now)) return notice(peer, msg::TOO_MANY_OPS);
  ServerPlayer& p = *pp;
  const ValueList& a = args.is_list() ? args.as_list() : ValueList{};
  auto mine = trades_.find(peer);
  std::shared_ptr<Record> r = mine != trades_.end() ? mine->second : nullptr;

  if (name == "invite") {
    if (!invites_.take(key, now)) return notice(peer, msg::TOO_MANY_OPS);
    const int64_t other_id = arg_int(a, 0, -1);
    ServerPlayer* q = other_id > 0 && other_id <= int64_t(UINT32_MAX) ? net_.player(uint32_t(other_id)) : nullptr;
    if (!q || uint32_t(other_id) == peer || !q->in_world) return notice(peer, "Jogador não encontrado.");
    const uint32_t other = uint32_t(other_id);
    if (r || in_trade(other)) return notice(peer, "Um de vocês já está numa troca.");
    if (q->inst != p.inst || distance(p, *q) > TRADE_DIST)
      return notice(peer, data::fill("Chegue mais perto de %s para trocar.", {q->name}));
    q->trade_invite = peer;
    net_.send(other, call::s_trade_invite, {Value(int64_t(peer)), Value(p.name)});
    return notice(peer, data::fill("Convite de troca enviado para %s.", {q->name}));
  }
  if (name == "accept") {
    const int64_t from = arg_int(a, 0, -1);
    if (from <= 0 || from > int64_t(UINT32_MAX)) return;
    const uint32_t inviter = uint32_t(from);
    ServerPlayer* q = net_.player(inviter);
    if (!q || p.trade_invite != from || r || in_trade(inviter)) return;
    p.trade_invite = 0;
    auto rec = std::make_shared<Record>();
    rec->a = inviter;
    rec->b = peer;
    rec->offer[inviter] = {};
    rec->offer[peer] = {};
    trades_[inviter] = rec;
    trades_[peer] = rec;
    return send_state(*rec);
  }
  if (name == "decline") {
    const int64_t from = arg_int(a, 0, -1);
    const bool pending = p.trade_invite != 0 && p.trade_invite == from;
    p.trade_invite = 0;
    if (pending && net_.player(uint32_t(from))) notice(uint32_t(from), data::fill("%s recusou a troca.", {p.name}));
    return;
  }
  if (!r) return;
  if (name == "offer") {
    const actors::HeroState& h = econ_.state_of(peer, p).hero;
    Offer o;
    for (const Value& e : arg(a, 0).as_list()) {
      if (int(o.items.size()) >= TRADE_MAX_ITEMS) break;
      if (!e.is_number()) continue;
      const int64_t i = e.as_int(-1);
      if (i < 0 || i >= BAG || !h.inventory[size_t(i)]) continue;
      if (std::find(o.items.begin(), o.items.end(), int(i)) != o.items.end()) continue;
      o.items.push_back(int(i));
      o.snap.push_back(snapshot(*h.inventory[size_t(i)]));
    }
    o.gold = std::clamp<int64_t>(arg_int(a, 1, 0), 0, h.gold);
    r->offer[peer] = std::move(o);
    r->lock.clear();
    r->ok.clear();
    return send_state(*r);
  }
  if (name == "lock") {
    r->lock[peer] = true;
    return send_state(*r);
  }
  if (name == "confirm") {
    if (!r->lock[r->a] || !r->lock[r->b]) return;
    r->ok[peer] = true;
    if (r->ok[r->a] && r->ok[r->b]) return swap(r);
    return send_state(*r);
  }
  if (name == "cancel") return end(r, data::fill("%s cancelou a troca.", {p.name}));
}

void Trade::swap(std::shared_ptr<Record> r) {
  ServerPlayer* pa = net_.player(r->a);
  ServerPlayer* pb = net_.player(r->b);
  if (!pa || !pb) return end(r, "A troca foi cancelada (um jogador saiu).");
  if (distance(*pa, *pb) > 2.0 * TRADE_DIST) return end(r, "Vocês se afastaram: troca cancelada.");
  actors::HeroState& ha = econ_.state_of(r->a, *pa).hero;
  actors::HeroState& hb = econ_.state_of(r->b, *pb).hero;
  const Offer& oa = r->offer[r->a];
  const Offer& ob = r->offer[r->b];
  for (auto [h, o] : {std::pair{&ha, &oa}, std::pair{&hb, &ob}}) {
    if (h->gold < o->gold) return end(r, "Ouro insuficiente: troca cancelada.");
    for (size_t k = 0; k < o->items.size(); ++k) {
      const auto& it = h->inventory[size_t(o->items[k])];
      if (!it || snapshot(*it) != o->snap[k]) return end(r, "Um item mudou na mochila: troca cancelada.");
    }
  }
  const int na = int(oa.items.size()), nb = int(ob.items.size());
  if (actors::free_bag_slots(ha) + na < nb || actors::free_bag_slots(hb) + nb < na)
    return end(r, "Mochila cheia: troca cancelada.");
  std::vector<data::ItemRecord> from_a, from_b;
  for (int i : oa.items) {
    from_a.push_back(std::move(*ha.inventory[size_t(i)]));
    ha.inventory[size_t(i)].reset();
  }
  for (int i : ob.items) {
    from_b.push_back(std::move(*hb.inventory[size_t(i)]));
    hb.inventory[size_t(i)].reset();
  }
  for (auto& it : from_a) actors::add_item(hb, std::move(it));
  for (auto& it : from_b) actors::add_item(ha, std::move(it));
  ha.gold = std::clamp<int64_t>(ha.gold + ob.gold - oa.gold, 0, actors::MAX_COUNT);
  hb.gold = std::clamp<int64_t>(hb.gold + oa.gold - ob.gold, 0, actors::MAX_COUNT);
  log::printf("SERVIDOR troca: %s ↔ %s (%d itens / %lld ouro ↔ %d itens / %lld ouro)",
              clean_text(pa->name).c_str(), clean_text(pb->name).c_str(), na, (long long)oa.gold, nb,
              (long long)ob.gold);
  econ_.persist(r->a, *pa);
  econ_.persist(r->b, *pb);
  econ_.send(r->a);
  econ_.send(r->b);
  end(r, "ok:Troca concluída!");
}

}  // namespace vo::net
