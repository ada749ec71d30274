/*
 * Converts the records of the batched messages to and from wire values, and checks what comes in.
 * PlayerState reads leniently and MobState strictly, while MobReward keeps whatever parts are
 * usable. StateReport::read takes a shortcut from packet bytes to record without building values.
 */
#include "game/net/payloads.h"

#include <cmath>

#include "core/value_flat.h"
#include "game/net/protocol.h"

namespace vo::net {

Value PlayerState::to_value() const {
  return Value::list({Value(id), Value(pos), Value(yaw), Value(anim), Value(mount)});
}

// Field order and count must stay in step with to_value() and from_value(), which read and write
// by position.
void PlayerState::encode_into(std::vector<uint8_t>& out) const {
  FlatWriter w(out);
  w.list(5);
  w.whole(id);
  w.vec3(pos);
  w.real(yaw);
  w.whole(anim);
  w.text(mount);
}

std::optional<PlayerState> PlayerState::from_value(const Value& v) {
  // Entries beyond the fifth are ignored.
  if (!v.is_list() || v.size() < 5) return std::nullopt;
  PlayerState s;
  s.id = v.at(0).as_int();
  s.pos = v.at(1).as_vec3();
  s.yaw = v.at(2).as_real();
  s.anim = int(v.at(3).as_int());
  s.mount = v.at(4).as_text();
  return s;
}

StateReport StateReport::from_args(const ValueList& a) {
  return {a[0].as_vec3(), a[1].as_real(), a[2].as_int(), a[3].as_text(), a[4].as_text()};
}

std::optional<StateReport> StateReport::read(std::span<const uint8_t> packet, const DecodeLimits& limits) {
  // The call id comes first, low byte first: 0x34 0x12 reads as 0x1234. The total limit counts
  // only what follows these two bytes.
  if (packet.size() < 2 || uint16_t(packet[0] | packet[1] << 8) != call::c_state ||
      packet.size() - 2 > limits.max_total)
    return std::nullopt;
  FlatReader r(packet.subspan(2), limits.max_text);
  StateReport s;
  uint64_t n = 0;
  // at_end() also refuses a packet with bytes left over after the fifth argument.
  if (!r.list(n) || n != 5 || !r.vec3(s.pos) || !r.number(s.yaw) || !r.whole(s.anim) ||
      !r.text(s.mount) || !r.text(s.inst) || !r.at_end())
    return std::nullopt;
  if (!std::isfinite(s.pos.x) || !std::isfinite(s.pos.y) || !std::isfinite(s.pos.z) || !std::isfinite(s.yaw))
    return std::nullopt;
  return s;
}

Value MobState::to_value() const {
  return Value::list({Value(id), Value(hp), Value(max_hp), Value(alive), Value(night)});
}

std::optional<MobState> MobState::from_value(const Value& v) {
  if (!v.is_list() || v.size() < 5 || !v.at(0).is_int() || !v.at(1).is_int() || !v.at(2).is_int() ||
      !v.at(3).is_bool())
    return std::nullopt;
  MobState m;
  m.id = v.at(0).as_int();
  m.hp = v.at(1).as_int();
  m.max_hp = v.at(2).as_int();
  m.alive = v.at(3).as_bool();
  m.night = v.at(4).as_bool();
  // Since hp is 0 or more and at most max_hp, max_hp cannot be negative either. A dead monster may
  // have 0 hp, a living one may not.
  if (m.id < 0 || m.hp < 0 || m.hp > m.max_hp || (m.alive && m.hp <= 0)) return std::nullopt;
  return m;
}

namespace {
// A whole number of 0 or more under `key`, 0 when absent; false when present and not one.
bool read_count(const ValueDict& d, std::string_view key, int64_t& out) {
  const Value* v = d.find(key);
  // An absent key leaves `out` alone, so the 0 comes from the caller's field default.
  if (!v) return true;
  if (!v->is_int() || v->as_int() < 0) return false;
  out = v->as_int();
  return true;
}
}  // namespace

std::optional<MobReward> MobReward::from_value(const Value& v) {
  if (!v.is_dict() || v.as_dict().empty()) return std::nullopt;
  const ValueDict& d = v.as_dict();
  MobReward r;
  // A bad experience value costs only the experience; the loot is still read.
  if (!read_count(d, "xp", r.xp)) r.xp = 0;
  const Value* loot = d.find("loot");
  if (!loot || !loot->is_list()) return r;
  for (const Value& e : loot->as_list()) {
    if (!e.is_dict()) continue;
    const ValueDict& ed = e.as_dict();
    const Value* id = ed.find("id");
    LootEntry le;
    if (!id || !id->is_int() || id->as_int() < 0) continue;
    le.id = id->as_int();
    if (!read_count(ed, "gold", le.gold) || !read_count(ed, "ether", le.ether)) continue;
    if (const Value* it = ed.find("item")) {
      le.item = data::ItemRecord::from_value(*it);
      // An unreadable item drops the whole entry, its gold and ether included.
      if (!le.item) continue;
    }
    r.loot.push_back(std::move(le));
  }
  return r;
}

}  // namespace vo::net
