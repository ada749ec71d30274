// The ground queries at points well inside and exactly on the borders of their rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "game/data/monster_kinds.h"
#include "game/terrain/world.h"
#include "world_fixture.h"

using namespace vo::terrain;

TEST(Queries, BoundsCityAndZonesAtTheirBorders) {
  const World& w = test::shared_world();
  struct B {
    int x, z;
    bool in;
  };
  for (const B& b : {B{-600, -600, true}, B{599, 599, true}, B{600, 0, false}, B{0, -601, false}, B{-601, 5, false}})
    EXPECT_EQ(in_bounds(b.x, b.z), b.in) << b.x << "," << b.z;

  struct C {
    double x, z;
    bool city;
  };
  for (const C& c : {C{0, 0, true}, C{37, 37, true}, C{-37, -37, true}, C{37.5, 0, false}, C{0, -37.5, false},
                     C{37.99, 10, false}})
    EXPECT_EQ(in_city(c.x, c.z), c.city) << c.x << "," << c.z;

  // A point exactly on a zone's radius is outside it.
  const ZoneRecord z{{10.0, -4.0}, 5.0};
  EXPECT_TRUE(z.contains(10.0, -4.0));
  EXPECT_TRUE(z.contains(14.999, -4.0));
  EXPECT_FALSE(z.contains(15.0, -4.0));
  EXPECT_FALSE(z.contains(10.0, 1.0));

  // Safe: the capital square (whatever the height), the outpost's circle, a town's circle.
  struct S {
    double x, z;
    bool safe;
  };
  const double px = -148, pz = -128;  // the swamp town
  for (const S& s : {S{37, -37, true}, S{0, -170 + 14.9, true}, S{0, -170 - 15.0, false}, S{px + 25.9, pz, true},
                     S{px + 26.0, pz, false}, S{-120 + 11.9, 172, true}, S{300, 0, false}})
    EXPECT_EQ(w.is_safe(s.x, s.z), s.safe) << s.x << "," << s.z;
  EXPECT_TRUE(w.is_safe(glm::vec3(3.0f, 50.0f, 3.0f)));
  // Clear zones reach further than the safe zone of a town.
  EXPECT_TRUE(w.in_clear_zone(px + 29.9, pz));
  EXPECT_FALSE(w.in_clear_zone(px + 30.0, pz));
  EXPECT_TRUE(w.in_clear_zone(-37, 37));
}

TEST(Queries, RegionsInsideEverySectorAndNeverSeaInTheInnerSquare) {
  const World& w = test::shared_world();
  struct P {
    double x, z;
    RegionId r;
  };
  const P pts[] = {
      {0, 0, RegionId::Campos},        {60, -60, RegionId::Campos},       {160, 0, RegionId::Vale},
      {0, -160, RegionId::Bosque},     {-160, 0, RegionId::Charneca},     {-175, -175, RegionId::Pantano},
      {175, -175, RegionId::Picos},    {-100, 175, RegionId::Forjas},     {100, 175, RegionId::Fendas},
      {160, 60, RegionId::Vale},       {-160, 60, RegionId::Charneca},    {400, 0, RegionId::Deserto},
      {300, 300, RegionId::Vazio},     {0, 400, RegionId::Savana},        {-300, 300, RegionId::Necropole},
      {-400, 0, RegionId::Canions},    {-300, -300, RegionId::Selva},     {0, -400, RegionId::Ancestral},
      {300, -300, RegionId::Geleira},  {700, 0, RegionId::Mar},           {0, -640, RegionId::Mar},
      {-450, -450, RegionId::Mar},
  };
  for (const P& p : pts) EXPECT_EQ(w.region_at(p.x, p.z), p.r) << p.x << "," << p.z;
  // Points from outside (a peer's position) that are not numbers or are absurdly far are sea.
  const double nan = std::nan("");
  for (const P& p : {P{nan, 0, RegionId::Mar}, P{0, INFINITY, RegionId::Mar}, P{1e300, -1e300, RegionId::Mar}}) {
    EXPECT_EQ(w.region_at(p.x, p.z), p.r);
    EXPECT_FALSE(in_city(p.x, p.z));
    EXPECT_FALSE(w.is_safe(p.x, p.z));
  }
  for (auto [x, z] : {std::pair{INT32_MIN, 0}, std::pair{0, INT32_MAX}, std::pair{INT32_MAX, INT32_MIN}}) {
    EXPECT_EQ(w.height_at(x, z), -2);
    EXPECT_EQ(w.top_at(x, z), SAND);
    EXPECT_FALSE(w.solid_at(x, 1, z));
  }

  // The warp moves borders by at most 10 cells: every column within 230 of the centre (max-norm)
  // is an inner region, every column between 250 and 480 an outer land region, and the sea only
  // starts beyond the shortest coast radius.
  for (int z = -600; z < 600; z += 2)
    for (int x = -600; x < 600; x += 2) {
      const int m = std::max(std::abs(x), std::abs(z));
      const RegionInfo& r = region_info(w.region_at(x, z));
      if (m <= 230) { ASSERT_FALSE(r.outer()) << x << "," << z; }
      if (m >= 250 && std::hypot(x, z) <= 480) { ASSERT_TRUE(r.outer() && r.region != RegionId::Mar) << x << "," << z; }
      if (m <= 70) { ASSERT_EQ(r.region, RegionId::Campos) << x << "," << z; }
      // Whole columns read the stored region; any other point computes it.
      if (m < 590 && (x % 16) == 0) { ASSERT_EQ(w.region_at(x + 1e-9, z), r.region) << x << "," << z; }
    }
}

TEST(Queries, HeightTopAndSolidInsideAndOutsideTheSquare) {
  const World& w = test::shared_world();
  // Outside the square: the sea, heights -1 or -2, SAND, solid up to y = 0 only.
  for (auto [x, z] : {std::pair{700, 0}, std::pair{-1000, -1000}, std::pair{600, 599}, std::pair{0, -601}}) {
    EXPECT_TRUE(w.height_at(x, z) == -1 || w.height_at(x, z) == -2) << x << "," << z;
    EXPECT_EQ(w.top_at(x, z), SAND);
    EXPECT_TRUE(w.solid_at(x, 0, z));
    EXPECT_FALSE(w.solid_at(x, 1, z));
  }
  // Inside: solid up to and including the height; placed blocks win above it.
  EXPECT_TRUE(w.solid_at(50, w.height_at(50, 50), 50));
  EXPECT_FALSE(w.solid_at(50, w.height_at(50, 50) + 1, 50) && !w.has_extra(50, w.height_at(50, 50) + 1, 50));
  const auto blocks = w.extra_blocks();
  ASSERT_FALSE(blocks.empty());
  for (size_t i = 0; i < blocks.size(); i += 97) {
    const Cell& c = blocks[i].cell;
    EXPECT_TRUE(w.solid_at(c)) << c.x << "," << c.y << "," << c.z;
    EXPECT_EQ(w.block_at(c.x, c.y, c.z), blocks[i].block);
    // Far above or below a placed block there is only air (no cell aliases another).
    for (int dy : {1 << 20, -(1 << 20), 1 << 30})
      EXPECT_EQ(w.block_at(c.x, c.y + dy, c.z), AIR) << c.x << "," << c.y << "+" << dy << "," << c.z;
    EXPECT_FALSE(w.solid_at(c.x, c.y + (1 << 20), c.z));
  }
  // The corner tower's slit at y = 6 is open, the shell below it is stone or brick.
  EXPECT_FALSE(w.solid_at(-32, 6, -34));
  EXPECT_TRUE(w.solid_at(-32, 5, -34));

  // Every ocean column is shore; the inner 160 x 160 square is flat wherever nothing overrides it.
  for (int z = -600; z < 600; z += 3)
    for (int x = -600; x < 600; x += 3) {
      if (w.is_ocean(x, z)) { ASSERT_TRUE(w.is_shore(x, z)) << x << "," << z; }
      if (std::abs(x) < 80 && std::abs(z) < 80 && !w.has_hov(x, z)) { ASSERT_EQ(w.height_at(x, z), 0) << x << "," << z; }
      if (!w.has_hov(x, z)) { ASSERT_EQ(w.height_at(x, z), w.procedural_height(x, z)); }
      if (!w.has_tov(x, z)) { ASSERT_EQ(w.top_at(x, z), w.procedural_top(x, z)); }
    }
  // The stored field equals the rules computed afresh (the edge of the square included).
  World fresh;
  fresh.seed_fields(WORLD_SEED);
  for (auto [x, z] : {std::pair{599, 599}, std::pair{-600, -600}, std::pair{599, 0}, std::pair{150, -180},
                      std::pair{-130, 180}, std::pair{410, 77}, std::pair{-222, 333}, std::pair{77, 555}}) {
    EXPECT_EQ(fresh.procedural_height(x, z), w.procedural_height(x, z)) << x << "," << z;
    EXPECT_EQ(fresh.procedural_top(x, z), w.procedural_top(x, z)) << x << "," << z;
    EXPECT_EQ(fresh.region_at(x, z), w.region_at(x, z)) << x << "," << z;
  }
}

TEST(Queries, TablesAndKindLookups) {
  EXPECT_EQ(REGIONS.size(), 17u);
  EXPECT_EQ(REGIONS.front().id, "campos");
  EXPECT_EQ(region_info(RegionId::Pantano).name, "Pântano de Morrow");
  EXPECT_EQ(region_info(RegionId::Mar).low, 1);
  EXPECT_EQ(region_from_id("vazio"), RegionId::Vazio);
  EXPECT_FALSE(region_from_id("nada").has_value());
  struct K {
    const char* kind;
    RegionId r;
  };
  for (const K& k : {K{"goblin", RegionId::Campos}, K{"bruto", RegionId::Vale}, K{"lich", RegionId::Necropole},
                     K{"arauto", RegionId::Vazio}, K{"rei_goblin", RegionId::Campos}, K{"", RegionId::Campos}})
    EXPECT_EQ(region_of_kind(k.kind), k.r) << k.kind;
  // Every kind a region spawns exists in the monster table.
  for (const auto& r : REGIONS)
    for (const auto& k : region_kinds(r.region)) EXPECT_NE(vo::data::find_monster_kind(k.kind), nullptr) << k.kind;
  EXPECT_TRUE(region_kinds(RegionId::Mar).empty());
  int ground = 0;
  for (int b = 0; b < BLOCK_COUNT; ++b) ground += is_ground_type(BlockId(b));
  EXPECT_EQ(ground, 15);
  EXPECT_TRUE(is_ground_type(SAVANA));
  EXPECT_FALSE(is_ground_type(STONE));
  EXPECT_EQ(town_style(RegionId::Vazio)->frame, CRYSTAL);
  EXPECT_EQ(town_style(RegionId::Campos), nullptr);
  EXPECT_FLOAT_EQ(decor_voxel_size("market_stall"), 0.11f);
  EXPECT_FLOAT_EQ(decor_voxel_size("unknown_model"), 0.06f);
  EXPECT_FLOAT_EQ(decor_collider("banner"), 0.0f);
  EXPECT_FLOAT_EQ(decor_collider("unknown_model"), 0.0f);
  struct Ch {
    int v, c;
  };
  for (const Ch& c : {Ch{0, 0}, Ch{31, 0}, Ch{32, 1}, Ch{-1, -1}, Ch{-32, -1}, Ch{-33, -2}, Ch{-600, -19}, Ch{599, 18}})
    EXPECT_EQ(chunk_of(c.v), c.c) << c.v;

  const World& w = test::shared_world();
  EXPECT_EQ(w.biome_at(400, 0), "deserto");
  for (auto b : {w.biome_at(10, 10), w.biome_at(-50, 30), w.biome_at(20, -60)})
    EXPECT_TRUE(b == "flores" || b == "bosquete" || b == "campo") << b;
  EXPECT_FLOAT_EQ(w.spawn_point().x, 0.5f);
  EXPECT_FLOAT_EQ(w.spawn_point().y, float(w.height_at(0, 3)) + 1.5f);
}
