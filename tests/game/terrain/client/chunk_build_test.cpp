#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>

#include "game/terrain/client/chunk_build.h"

namespace vo::terrain {
namespace {

// The procedural continent without the generation passes: heights, tops, regions and noise.
const World& field_world() {
  static World* w = [] {
    auto* world = new World();
    world->seed_fields(WORLD_SEED);
    return world;
  }();
  return *w;
}

// Every model is a unit cube except the ids listed as missing; counts the loads.
struct FakeModels {
  std::vector<std::string> missing;
  std::map<std::string, int> loads;
  ModelCache cache{[this](const std::string& id, float) -> PropMeshPtr {
    ++loads[id];
    for (const auto& m : missing)
      if (m == id) return nullptr;
    auto p = std::make_shared<PropMesh>();
    p->solid.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    p->hi = glm::vec3(1.0f);
    return p;
  }};
};

bool same(const ChunkBuild& a, const ChunkBuild& b) {
  if (a.terrain.positions != b.terrain.positions || a.terrain.colors != b.terrain.colors ||
      a.terrain.indices != b.terrain.indices)
    return false;
  if (a.props.batches.size() != b.props.batches.size()) return false;
  for (size_t i = 0; i < a.props.batches.size(); ++i)
    if (a.props.batches[i].id != b.props.batches[i].id || a.props.batches[i].xforms != b.props.batches[i].xforms)
      return false;
  if (a.props.colliders.size() != b.props.colliders.size()) return false;
  for (size_t i = 0; i < a.props.colliders.size(); ++i)
    if (a.props.colliders[i].centre != b.props.colliders[i].centre) return false;
  return a.grass.xforms == b.grass.xforms && a.grass.tints == b.grass.tints &&
         a.props.crystals.size() == b.props.crystals.size();
}

// Chunks of several regions: the capital, meadow, forest ring, rift lands, forges and far south.
const ChunkCoord SAMPLE[] = {{0, 0}, {-1, -1}, {2, 1}, {0, -5}, {3, 5}, {-3, 5}, {0, 12}, {-6, -5}};

TEST(ChunkBuild, RebuildGivesTheSameChunk) {
  FakeModels m1, m2;
  for (ChunkCoord c : SAMPLE) {
    ChunkBuild a = build_chunk(field_world(), c, {}, m1.cache);
    ChunkBuild b = build_chunk(field_world(), c, {}, m2.cache);
    EXPECT_TRUE(same(a, b)) << c.x << "," << c.z;
    EXPECT_FALSE(a.terrain.empty());
  }
  // Each model id was loaded once for the whole run.
  for (auto& [id, n] : m1.loads) EXPECT_EQ(n, 1) << id;
}

TEST(ChunkBuild, PropsKeepAwayFromTheCapitalAndSafeZones) {
  FakeModels m;
  int trees = 0, grass_near = 0;
  for (int cx = -2; cx <= 1; ++cx)
    for (int cz = -2; cz <= 1; ++cz) {
      ChunkBuild b = build_chunk(field_world(), {cx, cz}, {}, m.cache);
      trees += b.props.trees;
      for (const PropBatch& pb : b.props.batches) {
        if (!is_tree_id(pb.id)) continue;
        for (const glm::mat4& x : pb.xforms) {
          glm::vec3 p(x[3]);
          EXPECT_GE(std::hypot(std::floor(p.x), std::floor(p.z)), 15.0);
          EXPECT_FALSE(field_world().is_safe(std::floor(p.x), std::floor(p.z))) << p.x << "," << p.z;
        }
      }
      for (const glm::mat4& x : b.grass.xforms) {
        if (in_city(x[3].x, x[3].z)) ++grass_near;
      }
    }
  EXPECT_GT(trees, 0);
  EXPECT_GT(grass_near, 0);  // grass grows in the capital square on grassy tops
}

TEST(ChunkBuild, MissingModelsAreLeftOutAndRemembered) {
  FakeModels m;
  m.missing = {"pedra", "carvalho"};
  int rocks = 0;
  for (ChunkCoord c : SAMPLE) {
    ChunkBuild b = build_chunk(field_world(), c, {}, m.cache);
    rocks += b.props.rocks;
    for (const PropBatch& pb : b.props.batches) {
      EXPECT_NE(pb.id, "pedra");
      EXPECT_NE(pb.id, "carvalho");
      EXPECT_TRUE(pb.mesh);
      EXPECT_FALSE(pb.xforms.empty());
    }
    // Rock colliders stay even without the model: only rocks above scale 0.9 have one.
    for (const PropCollider& col : b.props.colliders) EXPECT_GT(col.radius, 0.29f);
  }
  EXPECT_GT(rocks, 0);
  EXPECT_EQ(m.loads["pedra"], 1);
}

TEST(ChunkBuild, GrassOptionThinsTheSameBlades) {
  FakeModels m;
  ChunkBuild full = build_chunk(field_world(), {2, 1}, {1.0f, false}, m.cache);
  ASSERT_FALSE(full.grass.empty());
  EXPECT_EQ(full.grass.visible, int(full.grass.xforms.size()));
  for (float g : {0.25f, 0.5f}) {
    ChunkBuild b = build_chunk(field_world(), {2, 1}, {g, false}, m.cache);
    EXPECT_EQ(b.grass.xforms, full.grass.xforms);
    EXPECT_EQ(b.grass.visible, int(double(b.grass.xforms.size()) * g));
  }
  ChunkBuild none = build_chunk(field_world(), {2, 1}, {0.0f, false}, m.cache);
  EXPECT_TRUE(none.grass.empty());
  EXPECT_EQ(none.grass.visible, 0);
  // Blades stand on their column's ground, between 0.35 and 0.8 tall.
  for (const glm::mat4& x : full.grass.xforms) {
    glm::vec3 p(x[3]);
    EXPECT_EQ(p.y, float(field_world().height_at(int(std::floor(p.x)), int(std::floor(p.z))) + 1));
    float h = x[1].y;  // the blade tip's height: h cos(tilt)
    EXPECT_GE(h, 0.35f * std::cos(0.25f) - 1e-4f);
    EXPECT_LE(h, 0.8f + 1e-4f);
  }
}

TEST(ChunkBuild, WaterfallAndFireEffects) {
  WaterfallFx fx = waterfall_fx({{10.5f, 6.85f, 3.5f}, {1, 0, 0}, 2.5f});
  EXPECT_EQ(fx.splash_particles, 28);
  EXPECT_FLOAT_EQ(fx.sheet_centre.y + fx.sheet_size.y / 2, 6.85f);  // upper edge at the top point
  EXPECT_NEAR(fx.yaw, std::atan2(1.0f, 0.0f), 1e-6);
  EXPECT_FLOAT_EQ(fx.splash_pos.x, 10.8f);
  FireFx many = fire_fx({1, 2, 3}, false), few = fire_fx({1, 2, 3}, true);
  EXPECT_EQ(many.light_range, 8.0f);
  EXPECT_TRUE(many.sparks);
  EXPECT_EQ(few.light_range, 4.5f);
  EXPECT_FALSE(few.sparks);
  EXPECT_FLOAT_EQ(many.light_pos.y, 3.2f);
}

TEST(ChunkBuild, OceanCoversWholeOuterChunks) {
  FakeModels m;
  // The corner chunk lies beyond the coast, partly outside the world square.
  ChunkBuild b = build_chunk(field_world(), {18, 18}, {}, m.cache);
  EXPECT_EQ(b.water.positions.size(), size_t(32 * 32 * 4));
  EXPECT_EQ(b.water.indices.size(), size_t(32 * 32 * 6));
  for (const glm::vec3& p : b.water.positions) EXPECT_FLOAT_EQ(p.y, -0.15f);
  for (const glm::vec3& n : b.water.normals) EXPECT_EQ(n, glm::vec3(0, 1, 0));
  EXPECT_TRUE(b.water.uvs.empty());
  ChunkBuild inland = build_chunk(field_world(), {0, 0}, {}, m.cache);
  EXPECT_TRUE(inland.water.empty());
}

}  // namespace
}  // namespace vo::terrain
