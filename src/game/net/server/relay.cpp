#include "game/net/server/relay.h"

#include <algorithm>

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
    const std::span<uint32_t> known = known_of(m);
    auto at = std::find(known.begin(), known.end(), slot);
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
    for (uint32_t k : std::span<const uint32_t>(known_.data() + slots_[slot].known_at, slots_[slot].known_n))
      out.push_back(slots_[k].peer);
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
  for (RelayGrid::Near n : near_) {
    const uint32_t q = grid_.slot(RelayGrid::at_of(n));
    seen_mark_[q] = stamp;
    key_[q] = n;
  }
  // The order of the last tick first, so that ordering them again moves few.
  order_.clear();
  for (uint32_t k : known_of(v)) {
    if (seen_mark_[k] == stamp) {
      known_mark_[k] = stamp;
      order_.push_back(key_[k]);
    } else {
      out.send(v.peer, gone_ch_, slots_[k].gone);
    }
  }
  for (RelayGrid::Near n : near_) {
    const uint32_t q = grid_.slot(RelayGrid::at_of(n));
    if (known_mark_[q] == stamp) continue;
    out.send(v.peer, info_ch_, slots_[q].info);
    order_.push_back(n);
  }
  sort_nearly(order_);
  v.known_at = uint32_t(known_next_.size());
  v.known_n = uint32_t(order_.size());
  // Nearest first; each batch fits one datagram and the rest follows in further batches.
  batch_.clear();
  size_t bytes = call_overhead_;
  for (RelayGrid::Near n : order_) {
    const uint32_t at = RelayGrid::at_of(n);
    known_next_.push_back(grid_.slot(at));
    const std::span<const uint8_t> e = grid_.entry(at);
    if (!batch_.empty() && bytes + e.size() > transport::MAX_DATAGRAM) {
      calls().encode_list_into(call::s_states, batch_, packet_);
      out.send(v.peer, states_ch_, packet_);
      batch_.clear();
      bytes = call_overhead_;
    }
    bytes += e.size();
    batch_.push_back(e);
  }
  if (!batch_.empty()) {
    calls().encode_list_into(call::s_states, batch_, packet_);
    out.send(v.peer, states_ch_, packet_);
  }
}

}  // namespace vo::net
