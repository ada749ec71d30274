#include "game/data/experience.h"

#include <cmath>

namespace vo::data {

int64_t xp_at(int level) {
  const double l = level < 1 ? 1.0 : double(level);
  const double mob = 25.0 * (0.7 + 0.3 * l);
  const double kills = l < 50.0 ? 12.0 + 0.6 * l : 42.0 * (1.0 + std::pow((l - 49.0) / 18.0, 1.65));
  return int64_t(std::trunc(mob * kills));
}

int64_t ether_needed(int ether_level) {
  return 2500 + 150 * int64_t(ether_level < 0 ? 0 : ether_level);
}

}  // namespace vo::data
