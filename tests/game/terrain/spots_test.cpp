// Monster and gathering spots: every rejection rule holds for every spot, ids follow the list,
// the camp spots close the list.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "game/data/professions.h"
#include "game/terrain/spot_records.h"
#include "game/terrain/world.h"
#include "world_fixture.h"

using namespace vo::terrain;

namespace {
// Ground under a spot must be one of the ground types or bare stone; both tests apply this to the
// top block of the column.
bool spot_top(BlockId b) { return is_ground_type(b) || b == STONE; }
}  // namespace

TEST(Spots, RegionSpotsObeyEveryRuleAndCampSpotsComeLast) {
  const World& w = test::shared_world();
  const auto& spots = w.enemy_spots();
  ASSERT_GE(spots.size(), 15u);
  ASSERT_LE(spots.size(), 689u);
  // The last 15 entries are the camp spots, five for each of three camps. The lower bound asserted
  // above keeps this unsigned subtraction from wrapping, and the upper bound is the sum of the
  // region counts below plus these 15: 674 + 15 = 689.
  const size_t regional = spots.size() - 15;
  std::map<RegionId, int> per_region;
  for (size_t i = 0; i < spots.size(); ++i) {
    const EnemySpot& s = spots[i];
    ASSERT_EQ(s.id, int(i));
    EXPECT_FALSE(s.enemy.valid());
    EXPECT_EQ(s.respawn, 0.0);
    if (i >= regional) continue;
    // Floor, not a plain cast, recovers the column: a spot in column -3 stands at -2.5, which a
    // cast would turn into -2.
    const int x = int(std::floor(s.pos.x)), z = int(std::floor(s.pos.z));
    SCOPED_TRACE(::testing::Message() << "spot " << i << " at " << x << "," << z);
    const RegionInfo& r = region_info(s.region);
    EXPECT_EQ(w.region_at(x, z), s.region);
    EXPECT_FALSE(in_city(x, z));
    EXPECT_FALSE(w.is_wet(x, z));
    EXPECT_FALSE(w.is_shore(x, z));
    EXPECT_FALSE(w.is_safe(x, z));
    EXPECT_TRUE(spot_top(w.top_at(x, z)));
    // Exact equality needs the same arithmetic as the spot: the height sum is made in double and
    // then narrowed. Column (-3, 7) at height 2 gives (-2.5, 3.3, 7.5).
    EXPECT_EQ(s.pos, glm::vec3(x + 0.5f, float(w.height_at(x, z) + 1.3), z + 0.5f));
    EXPECT_GE(s.level, r.low);
    EXPECT_LE(s.level, r.high);
    bool listed = false;
    for (const auto& k : region_kinds(s.region)) listed |= k.kind == s.kind;
    EXPECT_TRUE(listed) << s.kind;
    // Columns run from -L to L - 1, and a spot keeps four columns away from either end, so x and z
    // stay within -236..235 for inner regions and -596..595 for outer ones.
    const int L = r.outer() ? 600 : 240;
    EXPECT_TRUE(x >= -L + 4 && x <= L - 5 && z >= -L + 4 && z <= L - 5);
    // Progress: near the capital the lowest levels, at the ring's edge the top ones.
    if (s.region == RegionId::Campos && std::hypot(x, z) <= 40) {
      EXPECT_LE(s.level, 2);
    }
    // The larger of |x| and |z| measures distance in square rings; from 225 outward an inner
    // region may fall at most one level short of its top.
    if (!r.outer() && s.region != RegionId::Campos && std::max(std::abs(x), std::abs(z)) >= 225) {
      EXPECT_GE(s.level, r.high - 1);
    }
    ++per_region[s.region];
  }
  // Regions come in table order and hold at most their count.
  const int counts[16] = {24, 32, 32, 32, 30, 28, 32, 32, 56, 56, 52, 56, 56, 52, 52, 52};
  for (size_t i = 1; i < regional; ++i) EXPECT_LE(int(spots[i - 1].region), int(spots[i].region));
  // Indexing the map creates a zero for a region that got no spots, so an empty region passes
  // here. Only Campos must reach its full count.
  for (int r = 0; r < 16; ++r) EXPECT_LE(per_region[RegionId(r)], counts[r]);
  EXPECT_EQ(per_region[RegionId::Campos], 24);
  // The 15 camp spots: vale brutes of level 14..20 round the three camps.
  for (size_t i = regional; i < spots.size(); ++i) {
    const EnemySpot& s = spots[i];
    // Integer division picks the camp and the remainder the place on its circle: offset 7 is camp
    // 1, k = 2, angle 2.6, about (-3.0, +1.8) from the centre. The centre's y holds world z.
    const glm::ivec2 c = GOBLIN_CAMPS[(i - regional) / 5];
    const int k = int(i - regional) % 5;
    EXPECT_EQ(s.region, RegionId::Vale);
    EXPECT_EQ(s.kind, "bruto");
    EXPECT_GE(s.level, 14);
    EXPECT_LE(s.level, 20);
    EXPECT_NEAR(s.pos.x, c.x + 3.5 * std::cos(1.3 * k), 1e-4);
    EXPECT_NEAR(s.pos.z, c.y + 3.5 * std::sin(1.3 * k), 1e-4);
  }
  // campos_spots: the campos spots in list order, never a camp spot.
  std::vector<glm::vec3> campos;
  for (const auto& s : spots)
    if (s.region == RegionId::Campos) campos.push_back(s.pos);
  EXPECT_EQ(w.campos_spots(), campos);
  EXPECT_EQ(campos.size(), 24u);
  // The record as a dictionary, as the server's monster part reads it.
  const vo::Value v = to_value(spots.back());
  EXPECT_EQ(v.get_int("id"), int64_t(spots.size() - 1));
  EXPECT_EQ(v.get_int("level"), spots.back().level);
  EXPECT_EQ(v.get_text("kind"), "bruto");
  EXPECT_EQ(v.get_text("region"), "vale");
}

TEST(Spots, GatheringSpotsObeyEveryRuleAndTheFixedThreeComeLast) {
  const World& w = test::shared_world();
  const auto& spots = w.gather_spots();
  ASSERT_GE(spots.size(), 3u);
  const size_t drawn = spots.size() - 3;
  std::map<std::pair<std::string, std::string>, int> per_kind;
  // One cursor runs through the whole list without being reset, so each table entry has to find
  // its spots exactly where the previous entry stopped.
  size_t i = 0;
  for (const auto& row : vo::data::nodes_by_region()) {
    const RegionId r = *region_from_id(row.region);
    for (const auto& [kind, count] : row.nodes) {
      int n = 0;
      // The bound on i comes first, so the fixed three are never taken for drawn ones. The run
      // ends at the first spot of another kind or region, or once count is reached; a short run
      // then fails the count check below.
      for (; i < drawn && spots[i].kind == kind && w.region_at(std::floor(spots[i].pos.x), std::floor(spots[i].pos.z)) == r && n < count; ++i, ++n) {
        const GatherSpot& g = spots[i];
        const int x = int(std::floor(g.pos.x)), z = int(std::floor(g.pos.z));
        SCOPED_TRACE(::testing::Message() << "gather spot " << i << " at " << x << "," << z);
        const int h = w.height_at(x, z);
        EXPECT_GE(std::hypot(x, z), 10.0);
        EXPECT_FALSE(w.is_wet(x, z));
        EXPECT_FALSE(w.is_shore(x, z));
        EXPECT_TRUE(spot_top(w.top_at(x, z)));
        EXPECT_FALSE(w.has_extra(x, h + 1, z));
        EXPECT_EQ(g.pos, glm::vec3(x + 0.5f, float(h + 1.0), z + 0.5f));
      }
      EXPECT_EQ(n, count) << row.region << " " << kind;
    }
  }
  EXPECT_EQ(i, drawn) << "every drawn spot belongs to its region and kind, in table order";
  const char* fixed[3] = {"veio_cobre", "erva_musgo", "veio_cobre"};
  for (int k = 0; k < 3; ++k) {
    const GatherSpot& g = spots[drawn + k];
    // The fixed spots lie on a circle of radius 44 at angles 0.9, 1.5 and 2.1; for k = 1 that is
    // about (3.61, 44.39) with the half-column shift.
    const double a = 0.9 + 0.6 * k;
    EXPECT_EQ(g.kind, fixed[k]);
    EXPECT_NEAR(g.pos.x, 44.0 * std::cos(a) + 0.5, 1e-4);
    EXPECT_NEAR(g.pos.z, 44.0 * std::sin(a) + 0.5, 1e-4);
  }
}
