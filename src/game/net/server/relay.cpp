#include "game/net/server/relay.h"

#include <algorithm>
#include <array>

#include "game/net/protocol.h"

namespace vo::net {

Relay::Relay()
    : info_ch_(calls().find(call::s_player_info)->channel),
      gone_ch_(calls().find(call::s_player_gone)->channel),
      states_ch_(calls().find(call::s_states)->channel) {
  // One call's bytes besides its entries: what every batch costs before its first entry, with
  // room for its count to grow (a varint count below 2^21 takes at most two bytes more).
  call_overhead_ = calls().encode(call::s_states, {Value(ValueList{})}).size() + 2;
}

uint32_t Relay::join(uint32_t peer, const Value& info) {
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = uint32_t(members_++);
    slots_.emplace_back();
    seen_mark_.push_back(0);
    known_mark_.push_back(0);
    key_.push_back(0);
    sent_.push_back(0);
  }
  Member& m = slots_[slot];
  m.peer = peer;
  m.live = true;
  m.listed = false;
  m.entry.clear();
  m.known_n = 0;
  m.gone = calls().encode(call::s_player_gone, {Value(int64_t(peer))});
  set_info(slot, info);
  return slot;
}

void Relay::set_info(uint32_t slot, const Value& info) {
  if (slot >= slots_.size() || !slots_[slot].live) return;
  Member& m = slots_[slot];
  m.info = calls().encode(call::s_player_info, {Value(int64_t(m.peer)), info});
}

void Relay::place(uint32_t slot, const PlayerState& state, bool open_world) {
  if (slot >= slots_.size() || !slots_[slot].live) return;
  Member& m = slots_[slot];
  m.listed = open_world;
  m.x = state.pos.x;
  m.z = state.pos.z;
  m.entry.clear();
  state.encode_into(m.entry);
}

void Relay::leave(uint32_t slot, Out& out) {
  if (slot >= slots_.size() || !slots_[slot].live) return;
  Member& gone = slots_[slot];
  // Whoever holds its info, which is whoever it held the info of (being in view is mutual), is
  // told once; every list is searched, so none keeps a slot that will be reused.
  for (Member& m : slots_) {
    if (!m.live || &m == &gone) continue;
    const std::span<Known> known = known_of(m);
    auto at = std::find_if(known.begin(), known.end(), [&](const Known& k) { return k.slot == slot; });
    if (at == known.end()) continue;
    std::move(at + 1, known.end(), at);
    --m.known_n;
    out.send(m.peer, gone_ch_, gone.gone);
  }
  gone.live = false;
  gone.listed = false;
  gone.known_n = 0;
  free_.push_back(slot);
}

std::vector<uint32_t> Relay::known_peers(uint32_t slot) const {
  std::vector<uint32_t> out;
  if (slot < slots_.size())
    for (const Known& k : std::span<const Known>(known_.data() + slots_[slot].known_at, slots_[slot].known_n))
      out.push_back(slots_[k.slot].peer);
  return out;
}

namespace {

// Orders keys that are nearly in order already (a viewer's last order with the newcomers at the
// end) by insertion, in about one pass; past a few moves an element it hands over to std::sort.
void sort_nearly(std::vector<RelayGrid::Near>& v) {
  const size_t budget = 8 * v.size() + 64;
  size_t moves = 0;
  for (size_t i = 1; i < v.size(); ++i) {
    const RelayGrid::Near x = v[i];
    size_t j = i;
    for (; j > 0 && v[j - 1] > x; --j) v[j] = v[j - 1];
    v[j] = x;
    moves += i - j;
    if (moves > budget) {
      std::sort(v.begin(), v.end());
      return;
    }
  }
}

}  // namespace

void Relay::tick(Out& out) {
  ++tick_;
  grid_.clear();
  for (uint32_t s = 0; s < slots_.size(); ++s) {
    const Member& m = slots_[s];
    if (m.live && m.listed) grid_.add(s, m.x, m.z, m.entry);
  }
  grid_.finish();
  known_next_.clear();
  // Those outside the open world see nobody; the others go cell by cell, each cell's
  // neighbourhood found once for everyone in it.
  for (uint32_t s = 0; s < slots_.size(); ++s)
    if (slots_[s].live && !slots_[s].listed) {
      near_.clear();
      tell(s, out);
    }
  RelayGrid::Runs runs{};
  for (uint32_t at = 0; at < grid_.size(); ++at) {
    if (at == 0 || !grid_.same_cell(at, at - 1)) runs = grid_.runs_around(at);
    const uint32_t s = grid_.slot(at);
    grid_.near(runs, s, grid_.x(at), grid_.z(at), VIEW, near_);
    tell(s, out);
  }
  known_.swap(known_next_);
}

void Relay::tell(uint32_t s, Out& out) {
  Member& v = slots_[s];
  // Marks of this viewer's stamp tell, per slot, who is in view now (with its key) and whose info
  // it held. Those gone are told first, then every info before the states of the same tick, so
  // that a new avatar exists when its first state arrives.
  const uint64_t stamp = ++stamp_;
  size_t bytes = call_overhead_;
  for (RelayGrid::Near n : near_) {
    const uint32_t at = RelayGrid::at_of(n), q = grid_.slot(at);
    seen_mark_[q] = stamp;
    key_[q] = n;
    bytes += grid_.entry_size(at);
  }
  // The order of the last tick first, so that ordering them again moves few.
  order_.clear();
  for (const Known& k : known_of(v)) {
    if (seen_mark_[k.slot] == stamp) {
      known_mark_[k.slot] = stamp;
      order_.push_back(key_[k.slot]);
    } else {
      out.send(v.peer, gone_ch_, slots_[k.slot].gone);
    }
  }
  for (RelayGrid::Near n : near_) {
    const uint32_t q = grid_.slot(RelayGrid::at_of(n));
    if (known_mark_[q] == stamp) continue;
    out.send(v.peer, info_ch_, slots_[q].info);
    sent_[q] = 0;
    order_.push_back(n);
  }
  sort_nearly(order_);
  batch_.clear();
  const uint32_t known_at = uint32_t(known_next_.size());
  if (bytes <= transport::MAX_DATAGRAM) {
    // Everyone in view fits one datagram.
    for (RelayGrid::Near n : order_) {
      const uint32_t at = RelayGrid::at_of(n);
      known_next_.push_back({grid_.slot(at), tick_});
      batch_.push_back(grid_.entry(at));
    }
  } else {
    pick_batch(v);
  }
  v.known_at = known_at;
  v.known_n = uint32_t(order_.size());
  if (!batch_.empty()) {
    calls().encode_list_into(call::s_states, batch_, packet_);
    out.send(v.peer, states_ch_, packet_);
  }
}

void Relay::pick_batch(const Member& v) {
  // By the ticks each has waited since its last state (newcomers the longest): those that waited
  // longer than some age all fit, and those of that age go nearest first while they fit.
  for (const Known& k : known_of(v)) sent_[k.slot] = k.sent;
  view_.resize(order_.size());
  InView* e = view_.data();
  uint32_t top = 0;
  for (RelayGrid::Near n : order_) {
    const uint32_t at = RelayGrid::at_of(n), q = grid_.slot(at);
    const uint32_t sent = sent_[q], size = uint32_t(grid_.entry_size(at));
    const uint32_t age = std::min<uint32_t>(sent == 0 ? MOST_AGE : tick_ - sent, MOST_AGE);
    *e++ = {at, q, sent, size, age};
    by_age_[age] += size;
    top = std::max(top, age);
  }
  size_t room = transport::MAX_DATAGRAM - call_overhead_;
  uint32_t age = top;
  for (; age > 0 && by_age_[age] <= room; --age) room -= by_age_[age];
  std::fill(by_age_.begin(), by_age_.begin() + top + 1, 0u);
  for (const InView& w : view_) {
    bool taken = w.age > age;
    if (!taken && w.age == age && w.size <= room) {
      taken = true;
      room -= w.size;
    }
    known_next_.push_back({w.slot, taken ? tick_ : w.sent});
    if (taken) batch_.push_back(grid_.entry(w.at));
  }
}

}  // namespace vo::net
