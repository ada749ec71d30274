// Hero experience: what each level needs, and the ether levels past the top level.
#pragma once
#include <cstdint>

namespace vo::data {

inline constexpr int kMaxLevel = 140;

// Experience needed to pass level L (L below 1 counts as 1).
int64_t xp_at(int level);
// Experience needed for the next ether level, at the given ether level.
int64_t ether_needed(int ether_level);

}  // namespace vo::data
