#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "game/terrain/client/voxel_terrain.h"
#include "game/terrain/world_fixture.h"
#include "game/terrain/map_image.h"
#include "platform/collision/collision.h"
#include "platform/render/nodes.h"

namespace vo::terrain {
namespace {

// Steps the tree until `done` holds or about five seconds have passed.
template <class F>
bool run_until(SceneTree& tree, F done) {
  for (int i = 0; i < 1000 && !done(); ++i) {
    tree.step(1.0 / 60.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

TEST(VoxelTerrain, SetupBuildsNineChunksWithMeshAndCollision) {
  SceneTree tree;
  auto* t = tree.root()->add<VoxelTerrain>();
  t->set_world(test::shared_world_handle());
  const glm::vec3 start = test::shared_world_handle()->spawn_point();
  t->update_stream(start, 9, false);
  EXPECT_EQ(t->chunk_count(), 9u);
  EXPECT_EQ(t->loaded_around(start, 1), 9);
  Node3D* c = t->chunk_node(chunk_of(start));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->name(), "chunk_0_0");
  EXPECT_NE(c->find_child("terrain", false), nullptr);
  EXPECT_NE(c->find_child("collision", false), nullptr);
  // The ground is solid in the collision world: a ray down from above hits the top face.
  const int h = test::shared_world_handle()->height_at(0, 3);
  RayHit hit = tree.collision().raycast({0.5f, 30.0f, 3.5f}, {0.5f, -10.0f, 3.5f}, kLayerStatic);
  ASSERT_TRUE(hit.hit);
  EXPECT_NEAR(hit.point.y, float(h + 1), 1e-3f);
  // The capital chunk has its fires and the grass joins the group.
  EXPECT_GT(tree.group_size("grass"), 0u);
  // The weather's wind reaches the blade shared by every chunk's grass.
  t->set_wind(2.5f);
  auto* grass = dynamic_cast<render::MultiMeshInstance3D*>(tree.group("grass").front());
  ASSERT_TRUE(grass && grass->mesh && grass->mesh->surface_count() == 1);
  const render::ParamValue* wind = grass->mesh->surface(0).material->params.get("wind");
  ASSERT_NE(wind, nullptr);
  EXPECT_FLOAT_EQ(std::get<float>(*wind), 2.5f);
}

TEST(VoxelTerrain, WorkerStreamsOneChunkAtATimeAndFreesBeyondTheRadius) {
  SceneTree tree;
  auto* t = tree.root()->add<VoxelTerrain>();
  t->set_world(test::shared_world_handle());
  const glm::vec3 start = test::shared_world_handle()->spawn_point();
  t->update_stream(start, 9, false);
  bool ok = run_until(tree, [&] {
    t->update_stream(start, 1, true);
    return t->chunk_count() >= 25;
  });
  EXPECT_TRUE(ok);
  // Moving far away frees the old chunks at once and streams new ones.
  const glm::vec3 far = start + glm::vec3(32.0f * 8, 0.0f, 0.0f);
  t->update_stream(far, 1, true);
  tree.step(1.0 / 60.0);
  EXPECT_FALSE(t->is_loaded_at(start));
  EXPECT_TRUE(run_until(tree, [&] {
    t->update_stream(far, 1, true);
    return t->is_loaded_at(far);
  }));
}

std::vector<std::string> child_names(const Node& n) {
  std::vector<std::string> out;
  for (const auto& c : n.children()) out.push_back(c->name());
  std::sort(out.begin(), out.end());
  return out;
}

// Chunks from the worker are loaded (collision in place) when they arrive and shown piece by
// piece within the show budget; in the end each holds what a chunk built at once holds.
TEST(VoxelTerrain, WorkerChunksAreShownWithinTheBudgetAndNothingIsLost) {
  SceneTree tree;
  auto* t = tree.root()->add<VoxelTerrain>();
  t->set_world(test::shared_world_handle());
  const ShowQueue::Budget budget{2, 256 * 1024};
  t->set_show_budget(budget);
  const glm::vec3 start = test::shared_world_handle()->spawn_point();
  t->update_stream(start, 9, false);
  int frames_showing = 0;
  bool collision_first = false;
  const bool ok = run_until(tree, [&] {
    t->update_stream(start, 1, true);
    const VoxelTerrain::Shown& s = t->last_shown();
    EXPECT_LE(s.pieces, budget.pieces);
    if (s.pieces > 1) EXPECT_LE(s.bytes, budget.bytes);
    if (s.pieces > 0) ++frames_showing;
    EXPECT_LE(s.waiting, 2u);
    // A chunk that is loaded has its collision before any of its pieces shows.
    for (ChunkCoord c : t->streamer().loaded()) {
      Node3D* n = t->chunk_node(c);
      if (n && n->find_child("collision", false) && !n->find_child("terrain", false)) collision_first = true;
    }
    return t->chunk_count() >= 25 && s.waiting == 0 && s.pieces == 0;
  });
  ASSERT_TRUE(ok);
  EXPECT_TRUE(collision_first);
  EXPECT_GT(frames_showing, 16);  // 16 chunks, each of several pieces, over more frames than chunks
  // The same chunks built at once hold the same nodes.
  SceneTree other;
  auto* whole = other.root()->add<VoxelTerrain>();
  whole->set_world(test::shared_world_handle());
  for (ChunkCoord c : t->streamer().loaded()) {
    if (std::abs(c.x - chunk_of(start).x) <= 1 && std::abs(c.z - chunk_of(start).z) <= 1) continue;
    whole->update_stream(start + glm::vec3(float(c.x - chunk_of(start).x) * 32.0f, 0.0f,
                                           float(c.z - chunk_of(start).z) * 32.0f),
                         1, false);
    ASSERT_NE(whole->chunk_node(c), nullptr);
    EXPECT_EQ(child_names(*t->chunk_node(c)), child_names(*whole->chunk_node(c)));
  }
}

TEST(VoxelTerrain, MapImageReplacesTheBlankTextureInPlace) {
  SceneTree tree;
  auto* t = tree.root()->add<VoxelTerrain>();
  t->set_world(test::shared_world_handle());
  ASSERT_NE(t->map_texture, nullptr);
  render::Texture* tex = t->map_texture.get();
  EXPECT_EQ(tex->width(), MAP_SIZE);
  EXPECT_FALSE(t->map_ready());
  EXPECT_TRUE(run_until(tree, [&] { return t->map_ready(); }));
  EXPECT_EQ(t->map_texture.get(), tex);  // views holding the texture see the finished map
  EXPECT_EQ(tex->image().rgba, build_map_image(*test::shared_world_handle()));
}

TEST(VoxelTerrain, FreeingTheTerrainWithAJobInFlightIsSafe) {
  for (int round = 0; round < 3; ++round) {
    SceneTree tree;
    auto* t = tree.root()->add<VoxelTerrain>();
    t->set_world(test::shared_world_handle());
    t->update_stream(test::shared_world_handle()->spawn_point(), 1, true);
    EXPECT_TRUE(t->streamer().job_busy());
    // Freed while its job runs: the result must be dropped, not attached to a dead node.
    t->queue_free();
    for (int i = 0; i < 30; ++i) {
      tree.step(1.0 / 60.0);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(tree.root()->child_count(), 0u);
  }
}

// Every water face lies on the surface level (0.85) or on whole cells, has water behind it, and
// has neither water nor a block (terrain or a bridge deck) in front of it; no bottoms.
void expect_sound_water(const World& w, ChunkCoord c) {
  const WorldGround g(w);
  const ChunkBlocks cb = chunk_blocks(g, c.x, c.z);
  const MeshData m = unindexed(water_mesh_chunk(w, cb));
  ASSERT_FALSE(m.empty());
  for (size_t i = 0; i < m.positions.size(); i += 6) {
    glm::vec3 centre(0.0f);
    for (int k = 0; k < 6; ++k) {
      const float y = m.positions[i + size_t(k)].y, frac = y - std::floor(y);
      EXPECT_TRUE(frac < 1e-4f || std::abs(frac - 0.85f) < 1e-4f) << y;
      centre += m.positions[i + size_t(k)];
    }
    centre /= 6.0f;
    const glm::vec3 n = m.normals[i];
    EXPECT_NE(n, glm::vec3(0, -1, 0));
    if (std::abs(centre.y + 0.15f) < 1e-4f && n.y > 0.5f && w.is_ocean(std::floor(centre.x), std::floor(centre.z)))
      continue;  // the sea's flat quads
    const glm::ivec3 a(glm::floor(centre - n * 0.3f)), b(glm::floor(centre + n * 0.3f));
    EXPECT_TRUE(w.is_water(a.x, a.y, a.z)) << a.x << "," << a.y << "," << a.z;
    EXPECT_FALSE(w.is_water(b.x, b.y, b.z));
    EXPECT_FALSE(solid_local(cb, g, b.x, b.y, b.z)) << b.x << "," << b.y << "," << b.z;
  }
}

TEST(ChunkWater, SurfacesStopAtTheLevelAndNeverFaceBlocks) {
  const World& w = *test::shared_world_handle();
  ASSERT_FALSE(w.falls().empty());
  const ChunkCoord fall_chunk = chunk_of(w.falls().front().top);
  expect_sound_water(w, fall_chunk);
  {
    const ChunkBlocks cb = chunk_blocks(WorldGround(w), fall_chunk.x, fall_chunk.z);
    EXPECT_FALSE(chunk_waterfalls(w, cb).empty());
  }
  // Chunks where a bridge deck stands next to water.
  int bridges = 0;
  for (const ExtraBlock& e : w.extra_blocks()) {
    if (e.block != PLANK || bridges >= 2) continue;
    bool wet_side = false;
    for (int f = 0; f < 6; ++f) {
      const glm::ivec3 n = face_normal(f);
      wet_side = wet_side || w.is_water(e.cell.x + n.x, e.cell.y + n.y, e.cell.z + n.z);
    }
    if (!wet_side) continue;
    expect_sound_water(w, {chunk_of(e.cell.x), chunk_of(e.cell.z)});
    ++bridges;
  }
  EXPECT_GT(bridges, 0);
}

TEST(VoxelTerrain, StandalonePieceHasMeshAndCollision) {
  SceneTree tree;
  auto* t = tree.root()->add<VoxelTerrain>("Piece");
  std::vector<ExtraBlock> floor;
  for (int x = 0; x < 4; ++x)
    for (int z = 0; z < 4; ++z) floor.push_back({{x, 0, z}, COBBLE});
  t->build_from(floor);
  EXPECT_NE(t->find_child("piece", false), nullptr);
  ASSERT_NE(t->terrain_mat, nullptr);
  RayHit hit = tree.collision().raycast({1.5f, 5.0f, 1.5f}, {1.5f, -5.0f, 1.5f}, kLayerStatic);
  ASSERT_TRUE(hit.hit);
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
}

}  // namespace
}  // namespace vo::terrain
