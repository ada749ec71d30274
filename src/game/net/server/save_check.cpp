#include "game/net/server/save_check.h"

#include <algorithm>
#include <cmath>

#include <glm/vec3.hpp>

namespace vo::net {

namespace {

// A whole number from a value: reals are floored, anything else gives the fallback.
int64_t whole(const Value& v, int64_t fallback) {
  if (v.is_int()) return v.as_int();
  if (v.is_real()) {
    double r = v.as_real();
    if (!std::isfinite(r)) return fallback;
    return int64_t(std::clamp(std::floor(r), -1e15, 1e15));
  }
  return fallback;
}

}  // namespace

Value validate_save(const Value& data, const Value& stored) {
  Value out = data.clone();
  if (!out.is_dict()) out = Value::dict();
  const bool has_stored = stored.is_dict() && !stored.as_dict().empty();
  int64_t cap = has_stored ? whole(stored.get("level"), 1) + 5 : 3;
  int64_t level = std::clamp<int64_t>(whole(out.get("level"), 1), 1, 140);
  out["level"] = Value(std::min(level, std::max<int64_t>(cap, 1)));
  out["xp"] = Value(std::max<int64_t>(whole(out.get("xp"), 0), 0));
  int64_t ether_cap = (has_stored ? std::max<int64_t>(whole(stored.get("ether_level"), 0), 0) : 0) + 20;
  out["ether_level"] = Value(std::clamp<int64_t>(whole(out.get("ether_level"), 0), 0, ether_cap));
  for (auto key : {"gold", "ether", "potions", "inventory", "equipment"}) out.dict_mut().erase(key);
  const Value& pos = out.get("pos");
  if (!pos.is_null()) {
    glm::vec3 p = pos.as_vec3(glm::vec3(NAN));
    if (!pos.is_vec3() || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
      out.dict_mut().erase("pos");
  }
  return out;
}

}  // namespace vo::net
