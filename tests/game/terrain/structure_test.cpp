// What the construction passes leave in the model: the capital, the towns, roads, water, the
// landmarks, decoration and the chunk index.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "game/terrain/world.h"
#include "world_fixture.h"

using namespace vo::terrain;

namespace {
// The twelve tower centres of a wall ring of half-size R around c, corners first.
std::vector<std::pair<glm::ivec2, bool>> towers(glm::ivec2 c, int R) {
  std::vector<std::pair<glm::ivec2, bool>> out;
  for (glm::ivec2 o : {glm::ivec2{-R, -R}, glm::ivec2{R, -R}, glm::ivec2{-R, R}, glm::ivec2{R, R}}) out.push_back({c + o, true});
  for (glm::ivec2 g : {glm::ivec2{0, -R}, glm::ivec2{0, R}, glm::ivec2{-R, 0}, glm::ivec2{R, 0}}) {
    glm::ivec2 along = g.x == 0 ? glm::ivec2{1, 0} : glm::ivec2{0, 1};
    out.push_back({c + g + 5 * along, false});
    out.push_back({c + g - 5 * along, false});
  }
  return out;
}

bool has_fire(const World& w, float x, float y, float z) {
  for (const auto& f : w.fires())
    if (f == glm::vec3(x, y, z)) return true;
  return false;
}

// Gates of a wall ring: open up to gate_h, wall above up to top, merlons on the inner row.
void expect_gates(const World& w, glm::ivec2 c, int R, int gate_h, int top) {
  for (glm::ivec2 g : {glm::ivec2{0, -1}, glm::ivec2{0, 1}, glm::ivec2{-1, 0}, glm::ivec2{1, 0}}) {
    glm::ivec2 along = g.x == 0 ? glm::ivec2{1, 0} : glm::ivec2{0, 1};
    for (int a = -2; a <= 2; ++a)
      for (int t = 0; t <= 1; ++t) {
        glm::ivec2 col = c + (R + t) * g + a * along;
        if (w.is_wet(col.x, col.y)) continue;
        for (int y = 1; y <= gate_h; ++y) EXPECT_FALSE(w.has_extra(col.x, y, col.y)) << col.x << "," << y << "," << col.y;
        for (int y = gate_h + 1; y <= top; ++y) EXPECT_TRUE(w.has_extra(col.x, y, col.y)) << col.x << "," << y << "," << col.y;
        EXPECT_EQ(w.has_extra(col.x, top + 1, col.y), t == 0 && a % 2 == 0) << col.x << "," << col.y;
      }
  }
}
}  // namespace

TEST(Structures, CapitalGroundWallsGatesAndTowers) {
  const World& w = test::shared_world();
  for (int x = -37; x <= 37; ++x)
    for (int z = -37; z <= 37; ++z) {
      ASSERT_EQ(w.height_at(x, z), 0) << x << "," << z;
      const double l = std::hypot(x, z);
      const bool street = (std::abs(x) <= 1 || std::abs(z) <= 1) && l > 13;
      ASSERT_NE(w.top_at(x, z), PATH) << x << "," << z;
      if (street) {
        ASSERT_EQ(w.top_at(x, z), COBBLE);
        ASSERT_EQ(*w.road_dir(x, z), std::abs(z) <= 1 ? glm::dvec2(0, 1) : glm::dvec2(1, 0)) << x << "," << z;
      } else {
        ASSERT_FALSE(w.is_road(x, z)) << x << "," << z;  // ring columns off the streets and the plaza
      }
    }
  // Walls: stone at the foot, stone or brick up to 7; gates 5 wide and 5 high under the lintel.
  for (int i = -34; i <= 35; i += 7) {
    if (std::abs(i) <= 2 || w.is_wet(i, -34)) continue;
    for (int y = 1; y <= 7; ++y) {
      BlockId b = w.block_at(i, y, -34);
      EXPECT_TRUE(y <= 2 ? b == STONE : (b == STONE || b == BRICK)) << i << "," << y;
    }
  }
  expect_gates(w, {0, 0}, 34, 5, 7);
  // Towers: shell up to the platform, two arrow slits, a roof spire on corners, a fire on gate towers.
  for (const auto& [c, corner] : towers({0, 0}, 34)) {
    const int top = corner ? 11 : 10;
    EXPECT_FALSE(w.has_extra(c.x + 2, 6, c.y));
    EXPECT_FALSE(w.has_extra(c.x - 2, 6, c.y));
    EXPECT_TRUE(w.has_extra(c.x + 2, 5, c.y + 1));
    EXPECT_TRUE(w.has_extra(c.x, top, c.y)) << "roof platform";
    EXPECT_FALSE(w.has_extra(c.x, top - 1, c.y)) << "hollow inside";
    if (corner) {
      EXPECT_EQ(w.block_at(c.x, top + 5, c.y), ROOF);
      EXPECT_EQ(w.block_at(c.x + 3, top + 2, c.y - 3), ROOF);
    } else {
      EXPECT_TRUE(has_fire(w, c.x + 0.5f, float(top + 1), c.y + 0.5f));
    }
  }
  // The plaza's pillars and arch survive the ground pass; houses were built.
  for (glm::ivec2 p : {glm::ivec2{5, 5}, glm::ivec2{-5, 5}, glm::ivec2{5, -5}, glm::ivec2{-5, -5}}) EXPECT_TRUE(w.has_extra(p.x, 2, p.y));
  for (int x = -2; x <= 2; ++x) EXPECT_TRUE(w.has_extra(x, 5, -9));
  EXPECT_GT(w.house_count(), 0);
  EXPECT_LE(w.house_count(), 12);
  EXPECT_FALSE(w.is_safe(w.spawn_point().x + 40.0, w.spawn_point().z));
}

TEST(Structures, TownsAreFlatWalledAndDressed) {
  const World& w = test::shared_world();
  for (const TownPost& p : POSTS) {
    SCOPED_TRACE(std::string(region_id(p.region)));
    const glm::ivec2 c = p.site;
    const TownStyle* st = town_style(p.region);
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(w.region_at(c.x, c.y), p.region);
    EXPECT_TRUE(w.is_safe(c.x + 25.9, c.y));
    for (int x = -30; x <= 30; x += 3)
      for (int z = -30; z <= 30; z += 3)
        if (std::hypot(x, z) <= 30.5 && !w.is_wet(c.x + x, c.y + z)) {
          EXPECT_EQ(w.height_at(c.x + x, c.y + z), 0);
        }
    // Cobbled cross with road entries; the centre fire on its stone ring.
    EXPECT_EQ(w.top_at(c.x + 20, c.y), COBBLE);
    EXPECT_EQ(*w.road_dir(c.x + 20, c.y), glm::dvec2(0, 1));
    EXPECT_EQ(*w.road_dir(c.x, c.y - 20), glm::dvec2(1, 0));
    for (glm::ivec2 o : {glm::ivec2{1, 0}, glm::ivec2{-1, 0}, glm::ivec2{0, 1}, glm::ivec2{0, -1}}) EXPECT_EQ(w.block_at(c.x + o.x, 1, c.y + o.y), STONE);
    EXPECT_TRUE(has_fire(w, c.x + 0.5f, 1.0f, c.y + 0.5f));
    expect_gates(w, c, TOWN_R, 4, 6);
    for (const auto& [t, corner] : towers(c, TOWN_R)) {
      if (w.is_wet(t.x + 2, t.y)) continue;  // builders leave water alone
      EXPECT_EQ(w.block_at(t.x + 2, 6, t.y), st->tower) << "no arrow slits in towns " << t.x << "," << t.y;
      if (corner) {
        EXPECT_EQ(w.block_at(t.x, 10 + 5, t.y), st->roof);
      }
    }
    // Lamp posts: the frame block, LOG in place of CRYSTAL.
    const BlockId post = st->frame == CRYSTAL ? LOG : st->frame;
    int posts = 0;
    for (int t : {11, 18})
      for (glm::ivec2 d : {glm::ivec2{1, 0}, glm::ivec2{-1, 0}, glm::ivec2{0, 1}, glm::ivec2{0, -1}}) {
        glm::ivec2 col = c + t * d + 3 * glm::ivec2{-d.y, d.x};
        posts += w.block_at(col.x, 3, col.y) == post && has_fire(w, col.x + 0.5f, 4.0f, col.y + 0.5f);
      }
    EXPECT_GT(posts, 0);
  }
  EXPECT_EQ(w.block_at(290 + 5, 3, 290 + 5), CRYSTAL);  // the void town's pillars
}

TEST(Structures, RoadsStayOnLandAndReachTheGates) {
  const World& w = test::shared_world();
  const auto roads = w.road_entries();
  ASSERT_GT(roads.size(), 1000u);
  for (const auto& r : roads) {
    ASSERT_TRUE(in_bounds(r.col.x, r.col.y));
    ASSERT_FALSE(w.is_ocean(r.col.x, r.col.y)) << r.col.x << "," << r.col.y;
    ASSERT_NEAR(std::hypot(r.dir.x, r.dir.y), 1.0, 1e-9);
  }
  // Axis roads leave the four capital gates and end next to each town's street.
  for (glm::ivec2 u : {glm::ivec2{1, 0}, glm::ivec2{0, -1}, glm::ivec2{-1, 0}, glm::ivec2{0, 1}}) {
    EXPECT_TRUE(w.is_road(40 * u.x, 40 * u.y));
    EXPECT_TRUE(w.is_road(150 * u.x, 150 * u.y));
    EXPECT_TRUE(w.is_road(395 * u.x - 27 * u.x, 395 * u.y - 27 * u.y));
  }
  // The swamp and peak towns join the -z axis road.
  EXPECT_TRUE(w.is_road(0, -128) || w.is_road(1, -128) || w.is_road(-1, -128));
  EXPECT_TRUE(w.is_road(-100, -128) || w.is_road(-100, -127) || w.is_road(-100, -129));
}

TEST(Structures, WaterLakeLevelsBridgesAndFalls) {
  const World& w = test::shared_world();
  struct Lake {
    int x, z;
    double r;
  };
  const Lake lakes[] = {{22, 46, 7.5},   {185, -95, 9},   {150, 60, 10},  {-45, -160, 6},
                        {75, -125, 8},   {-175, -160, 10}, {-100, 62, 8}, {330, -255, 9},
                        {-255, -335, 9}, {110, 360, 8},   {-380, 90, 8},  {60, -470, 7}};
  for (const Lake& l : lakes) {
    SCOPED_TRACE(::testing::Message() << "lake " << l.x << "," << l.z);
    std::map<int, int> levels;  // water level -> columns
    int cols = 0;
    for (int x = -13; x <= 13; ++x)
      for (int z = -13; z <= 13; ++z) {
        const int kx = l.x + x, kz = l.z + z;
        if (!w.is_lake(kx, kz) || std::hypot(x, z) > l.r + 2) continue;
        ++cols;
        ASSERT_TRUE(w.is_wet(kx, kz));
        auto lv = w.water_level(kx, kz);
        if (!lv) {
          // Only a bridge (deck or railing) takes a lake column's last water cell.
          EXPECT_TRUE(w.has_extra(kx, w.height_at(kx, kz) + 1, kz) || w.has_extra(kx, w.height_at(kx, kz) + 2, kz));
          continue;
        }
        if (!w.is_road(kx, kz)) ++levels[*lv];
        EXPECT_LT(w.height_at(kx, kz), *lv);
        for (int y = w.height_at(kx, kz) + 1; y <= *lv; ++y) EXPECT_TRUE(w.is_water(kx, y, kz) || w.has_extra(kx, y, kz));
      }
    EXPECT_GT(cols, 20);
    ASSERT_FALSE(levels.empty());
    // Rivers may join and their beds lie lower, but the lake's own surface is one level.
    EXPECT_GT(levels.rbegin()->second * 2, cols / 2);
  }
  // Every wet road column carries a plank deck flush with the water, and nothing wet above it.
  int wet_roads = 0;
  for (const auto& r : w.road_entries()) {
    const int x = r.col.x, z = r.col.y;
    if (!w.is_wet(x, z)) continue;
    ++wet_roads;
    int deck = -100;
    for (int y = 10; y >= -4; --y)
      if (w.block_at(x, y, z) == PLANK) {
        deck = y;
        break;
      }
    ASSERT_NE(deck, -100) << "no deck at " << x << "," << z;
    for (int y = deck; y <= 10; ++y) EXPECT_FALSE(w.is_water(x, y, z));
  }
  EXPECT_EQ(wet_roads, w.bridge_decks());
  EXPECT_GT(wet_roads, 0);
  // Builders leave water alone: the only blocks on wet columns are bridge decks, side logs and
  // railings, within the water's depth (at most two cells) plus the railing.
  for (const auto& e : w.extra_blocks()) {
    const int x = e.cell.x, z = e.cell.z;
    if (!w.is_wet(x, z)) continue;
    EXPECT_TRUE(e.block == PLANK || e.block == LOG) << block_name(e.block) << " at " << x << "," << e.cell.y << "," << z;
    EXPECT_GT(e.cell.y, w.height_at(x, z)) << x << "," << z;
    EXPECT_LE(e.cell.y, w.height_at(x, z) + 3) << x << "," << z;
  }
  ASSERT_FALSE(w.falls().empty());
  for (const auto& f : w.falls()) {
    EXPECT_GT(f.drop, 0.0f);
    EXPECT_FLOAT_EQ(f.dir.y, 0.0f);
    EXPECT_NEAR(std::hypot(f.dir.x, f.dir.z), 1.0, 1e-5);
    EXPECT_NEAR(f.top.y - std::floor(f.top.y), 0.85, 1e-5);
  }
  // Swamp pools: water at y = 0 over height -1 in the deep swamp only.
  int pools = 0;
  for (int x = -600; x <= -101; x += 2)
    for (int z = -600; z <= -101; z += 2)
      if (w.is_wet(x, z) && !w.is_lake(x, z) && w.top_at(x, z) == MUD && w.height_at(x, z) == -1) {
        ++pools;
        EXPECT_EQ(w.region_at(x, z), RegionId::Pantano);
        EXPECT_GE(std::min(-x, -z), 116);
      }
  EXPECT_GT(pools, 50);
}

TEST(Structures, LandmarksDecorationNotesAndChunkIndex) {
  const World& w = test::shared_world();
  // Goblin camps: flat ring with four one-post openings; the outpost: four two-post openings.
  auto openings = [&](glm::ivec2 c, double r, int n, int level) {
    int open = 0;
    bool prev = true;
    int first = -1;
    for (int a = 0; a < n; ++a) {
      double th = 2.0 * 3.14159265358979323846 * a / n;
      int x = c.x + int(std::round(r * std::cos(th))), z = c.y + int(std::round(r * std::sin(th)));
      bool post = w.block_at(x, level + 1, z) == LOG;
      if (a == 0) first = post;
      if (!post && prev) ++open;
      prev = post;
    }
    if (!prev && !first) --open;  // an opening across a = 0 counted twice
    return open;
  };
  for (const auto& c : GOBLIN_CAMPS) EXPECT_EQ(openings(c, 6.5, 28, w.height_at(c.x, c.y)), 4);
  EXPECT_EQ(openings({0, -170}, 13.0, 36, 0), 4);
  // The forge hold stands on level 1 with walls from y = 2; the rift monument's spire is 8 high.
  EXPECT_EQ(w.height_at(FORGE_HOLD.x, FORGE_HOLD.y), 1);
  EXPECT_EQ(w.block_at(FORGE_HOLD.x + 12, 2, FORGE_HOLD.y + 5), BASALT);
  EXPECT_EQ(w.block_at(RIFT_MONUMENT.x, 8, RIFT_MONUMENT.y), CRYSTAL);
  EXPECT_FALSE(w.has_extra(RIFT_MONUMENT.x, 9, RIFT_MONUMENT.y));
  EXPECT_TRUE(w.in_clear_zone(CITADEL.x + 14.9, CITADEL.y));

  // The grave: a mossy 7 x 7 plot, its note and its three models.
  for (int x = -3; x <= 3; ++x)
    for (int z = -3; z <= 3; ++z) EXPECT_EQ(w.top_at(-306 + x, 333 + z), MOSS);
  ASSERT_EQ(w.notes().size(), 1u);
  EXPECT_EQ(w.notes()[0].text, "Aqui descansa Harnoval\n\"Nunca desista!\"");
  EXPECT_EQ(w.notes()[0].pos, glm::vec3(-305.5f, 0.0f, 334.4f));

  // No decoration stands on water or on a block; sizes come from the tables.
  ASSERT_GT(w.decor().size(), 50u);
  int stalls = 0;
  for (const auto& d : w.decor()) {
    int x = int(std::floor(d.pos.x)), z = int(std::floor(d.pos.z));
    EXPECT_FALSE(w.is_wet(x, z)) << d.model;
    EXPECT_FALSE(w.has_extra(x, w.height_at(x, z) + 1, z)) << d.model << " at " << x << "," << z;
    EXPECT_FLOAT_EQ(d.voxel_size, decor_voxel_size(d.model));
    EXPECT_FLOAT_EQ(d.collider, decor_collider(d.model));
    stalls += d.model == "market_stall";
  }
  EXPECT_GE(stalls, 3 + 2 * 4);  // the capital's three and the four market towns' pairs
  // The chunk index holds every placed block and record once, in its own chunk, in order.
  size_t blocks = 0, records = 0;
  for (int cz = CHUNK_MIN; cz <= CHUNK_MAX; ++cz)
    for (int cx = CHUNK_MIN; cx <= CHUNK_MAX; ++cx) {
      for (const auto& e : w.extra_in_chunk(cx, cz)) {
        ASSERT_EQ(chunk_of(e.cell.x), cx);
        ASSERT_EQ(chunk_of(e.cell.z), cz);
        ASSERT_EQ(w.block_at(e.cell.x, e.cell.y, e.cell.z), e.block);
      }
      for (const auto& d : w.decor_in_chunk(cx, cz)) ASSERT_EQ(chunk_of(int(std::floor(d.pos.x))), cx);
      blocks += w.extra_in_chunk(cx, cz).size();
      records += w.decor_in_chunk(cx, cz).size();
    }
  EXPECT_EQ(blocks, w.extra_count());
  EXPECT_EQ(records, w.decor().size());
  EXPECT_TRUE(w.extra_in_chunk(19, 0).empty());
}
