/*
 * Computes the experience curve and carries a gain through it. add_xp pays for levels first and
 * hands what is left to the ether counter, so one large gain can cross from one to the other.
 */
#include "game/data/experience.h"

#include <cmath>

#include "game/data/text_format.h"

namespace vo::data {

int64_t xp_at(int level) {
  const double l = level < 1 ? 1.0 : double(level);
  // The need is the experience of one kill times a number of kills: level 1 gives 25 × 12.6 = 315.
  // From level 50 the kill count follows a steeper power curve.
  const double mob = 25.0 * (0.7 + 0.3 * l);
  const double kills = l < 50.0 ? 12.0 + 0.6 * l : 42.0 * (1.0 + std::pow((l - 49.0) / 18.0, 1.65));
  // Cut toward zero; a level far past the cap saturates instead of overflowing.
  return trunc_whole(mob * kills);
}

int64_t ether_needed(int ether_level) {
  return 2500 + 150 * int64_t(ether_level < 0 ? 0 : ether_level);
}

XpGain add_xp(XpState& s, int64_t n) {
  XpGain g;
  if (n <= 0) return g;
  auto gain_ether = [&](int64_t amount) {
    s.ether_xp += amount;
    while (s.ether_xp >= ether_needed(s.ether_level)) {
      s.ether_xp -= ether_needed(s.ether_level);
      ++s.ether_level;
      ++g.ether_levels;
    }
  };
  if (s.level < 1) s.level = 1;
  if (s.level >= kMaxLevel) {
    s.level = kMaxLevel;
    gain_ether(n);
    return g;
  }
  s.xp += n;
  // The need is read again after each level: 400 experience at a fresh level 1 pays 315 and leaves
  // 85 at level 2.
  while (s.level < kMaxLevel && s.xp >= xp_at(s.level)) {
    s.xp -= xp_at(s.level);
    ++s.level;
    ++g.levels;
  }
  // At the top level progress is held in ether_xp alone, so the remainder moves there and xp is
  // cleared.
  if (s.level == kMaxLevel) {
    g.reached_max = true;
    const int64_t rest = s.xp;
    s.xp = 0;
    if (rest > 0) gain_ether(rest);
  }
  return g;
}

}  // namespace vo::data
