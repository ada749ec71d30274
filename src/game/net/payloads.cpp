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
  if (!v.is_list() || v.size() < 5 || !v.at(0).is_int() || !v.at(1).is_number() ||
      !v.at(2).is_number() || !v.at(3).is_bool())
    return std::nullopt;
  MobState m;
  m.id = v.at(0).as_int();
  m.hp = v.at(1).as_int();
  m.max_hp = v.at(2).as_int();
  m.alive = v.at(3).as_bool();
  m.night = v.at(4).as_bool();
  return m;
}

}  // namespace vo::net
