#include "game/models/cells.h"

#include <algorithm>

namespace vo::models {

Color color_from(const Value& v, Color fallback) {
  if (v.is_vec3()) {
    glm::vec3 p = v.as_vec3();
    return {p.x, p.y, p.z, 1.0f};
  }
  if (v.is_list() && (v.size() == 3 || v.size() == 4)) {
    Color c{1, 1, 1, 1};
    for (size_t i = 0; i < v.size(); ++i) {
      if (!v.at(i).is_number()) return fallback;
      c[int(i)] = float(v.at(i).as_real());
    }
    return c;
  }
  return fallback;
}

Value color_value(Color c) { return Value(glm::vec3(c.r, c.g, c.b)); }

std::vector<uint64_t> PartCells::sorted_keys() const {
  std::vector<uint64_t> keys;
  keys.reserve(cells.size());
  for (const auto& [k, c] : cells) keys.push_back(k);
  std::sort(keys.begin(), keys.end());
  return keys;
}

}  // namespace vo::models
