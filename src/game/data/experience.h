// Hero experience: what each level needs, and the ether levels past the top level.
#pragma once
#include <cstdint>

namespace vo::data {

inline constexpr int kMaxLevel = 140;

// Experience needed to pass level L (L below 1 counts as 1).
int64_t xp_at(int level);
// Experience needed for the next ether level, at the given ether level.
int64_t ether_needed(int ether_level);

// A hero's progress: level 1..140 with experience inside it, then ether levels without end.
struct XpState {
  int level = 1;
  int64_t xp = 0;
  int ether_level = 0;
  int64_t ether_xp = 0;
};

struct XpGain {
  int levels = 0;        // levels gained
  int ether_levels = 0;  // ether levels gained
  bool reached_max = false;  // this gain reached the top level
};

// Adds n experience (already multiplied by any bonus): levels up while the experience covers
// the level's need; at the top level the rest, and everything after, fills ether levels.
XpGain add_xp(XpState& s, int64_t n);

}  // namespace vo::data
