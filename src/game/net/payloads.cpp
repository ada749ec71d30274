#include "game/net/payloads.h"

namespace vo::net {

Value PlayerState::to_value() const {
  return Value::list({Value(id), Value(pos), Value(yaw), Value(anim), Value(mount)});
}

std::optional<PlayerState> PlayerState::from_value(const Value& v) {
  if (!v.is_list() || v.size() < 5) return std::nullopt;
  PlayerState s;
  s.id = v.at(0).as_int();
  s.pos = v.at(1).as_vec3();
  s.yaw = v.at(2).as_real();
  s.anim = int(v.at(3).as_int());
  s.mount = v.at(4).as_text();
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
  if (m.id < 0 || m.hp < 0 || m.hp > m.max_hp || (m.alive && m.hp <= 0)) return std::nullopt;
  return m;
}

namespace {
// A whole number of 0 or more under `key`, 0 when absent; false when present and not one.
bool read_count(const ValueDict& d, std::string_view key, int64_t& out) {
  const Value* v = d.find(key);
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
      if (!le.item) continue;
    }
    r.loot.push_back(std::move(le));
  }
  return r;
}

}  // namespace vo::net
