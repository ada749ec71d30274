// The cell map: inserts through growth, erasing while iterating, tombstone reuse, equality that
// ignores insertion order, and packed keys at the range ends.
#include <gtest/gtest.h>

#include <map>

#include "core/rng.h"
#include "game/models/cells.h"

namespace vo::models {
namespace {

TEST(CellMap, BehavesLikeAnOrderedReference) {
  CellMap m;
  std::map<uint64_t, Color> ref;
  Pcg32 rng(3);
  for (int step = 0; step < 40000; ++step) {
    glm::ivec3 g{int(rng.randi_range(-40, 40)), int(rng.randi_range(-40, 40)), int(rng.randi_range(-5, 5))};
    uint64_t k = cell_key(g);
    Color c{float(step), 0, 0, 1};
    switch (rng.below(4)) {
      case 0: m[k] = c; ref[k] = c; break;
      case 1: m.try_emplace(k, c); ref.try_emplace(k, c); break;
      case 2: EXPECT_EQ(m.erase(k), ref.erase(k)); break;
      default: EXPECT_EQ(m.count(k), ref.count(k)); break;
    }
  }
  ASSERT_EQ(m.size(), ref.size());
  for (const auto& [k, c] : ref) EXPECT_EQ(m.at(k), c);
  size_t seen = 0;
  for (const auto& [k, c] : m) seen += ref.count(k);
  EXPECT_EQ(seen, ref.size());
  // Erase every entry with an even x while iterating.
  for (auto it = m.begin(); it != m.end();) {
    if (cell_of(it->first).x % 2 == 0) it = m.erase(it);
    else ++it;
  }
  for (auto it = ref.begin(); it != ref.end();) {
    if (cell_of(it->first).x % 2 == 0) it = ref.erase(it);
    else ++it;
  }
  EXPECT_EQ(m.size(), ref.size());
  // Equal maps built in other orders compare equal; one changed colour does not.
  CellMap other;
  for (auto it = ref.rbegin(); it != ref.rend(); ++it) other[it->first] = it->second;
  EXPECT_TRUE(m == other);
  other[ref.begin()->first].g = 0.5f;
  EXPECT_FALSE(m == other);
  EXPECT_THROW(m.at(cell_key(999, 999, 999)), std::out_of_range);
  for (glm::ivec3 g : {glm::ivec3(-kCellLimit), glm::ivec3(kCellLimit - 1), glm::ivec3(0)})
    EXPECT_EQ(cell_of(cell_key(g)), g);
}

}  // namespace
}  // namespace vo::models
