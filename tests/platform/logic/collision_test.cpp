// Collision on small block fixtures: landing, sliding, tunnelling, holes, floor flags and snap,
// shapes, rays, overlaps by mask, debris and bodies of freed nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "platform/collision/bodies.h"
#include "platform/collision/collision.h"
#include "platform/scene/node.h"

namespace vo {
namespace {

constexpr double kStep = 1.0 / 60.0;
constexpr float kGravity = 24.0f;

// A 16 x 8 x 16 block region whose bottom row (y = 0) is solid: the floor's top is y = 1.
BlockGrid floor_grid() {
  BlockGrid g({0, 0, 0}, {16, 8, 16});
  for (int x = 0; x < 16; ++x)
    for (int z = 0; z < 16; ++z) g.set({x, 0, z}, true);
  return g;
}

struct World : ::testing::Test {
  CollisionWorld world;
  BodyId ground = kNoBody;
  BodyDesc hero_desc() {
    BodyDesc d;
    d.layer = kLayerHero;
    d.mask = kLayerStatic | kLayerMonster;
    return d;
  }
  void make_ground(BlockGrid g) { ground = world.add_grid(std::move(g), {0, 0, 0}); }
  // Runs steps of a mover under gravity (none while on the floor) with a horizontal velocity.
  MoveResult run(BodyId m, glm::vec3 v, int steps) {
    MoveResult r = world.last_move(m);
    for (int i = 0; i < steps; ++i) {
      if (!r.on_floor) v.y -= kGravity * float(kStep);
      r = world.move_and_slide(m, v, kStep);
      v.y = r.velocity.y;
    }
    return r;
  }
};

TEST_F(World, CapsuleLandsOnFloorAndStaysOnIt) {
  make_ground(floor_grid());
  BodyId hero = world.add_mover({8.5f, 5.0f, 8.5f}, 0.4f, 1.8f, hero_desc());
  MoveResult r = run(hero, {0, 0, 0}, 60);
  EXPECT_TRUE(r.on_floor);
  EXPECT_NEAR(r.position.y, 1.0f, 1e-3f);
  EXPECT_EQ(r.floor_normal, glm::vec3(0, 1, 0));
  EXPECT_NE(std::find(r.touched.begin(), r.touched.end(), ground), r.touched.end());
  // Standing still with no vertical speed keeps the floor flag frame after frame.
  for (int i = 0; i < 5; ++i) {
    r = world.move_and_slide(hero, {0, 0, 0}, kStep);
    EXPECT_TRUE(r.on_floor);
  }
  // A jump leaves the floor at once.
  r = world.move_and_slide(hero, {0, 8, 0}, kStep);
  EXPECT_FALSE(r.on_floor);
  EXPECT_GT(r.position.y, 1.1f);
}

TEST_F(World, SlidesAlongWallAndNeverTunnels) {
  BlockGrid g = floor_grid();
  for (int y = 1; y <= 3; ++y)
    for (int z = 0; z < 16; ++z) g.set({10, y, z}, true);  // a one-block wall at x = 10
  make_ground(std::move(g));
  BodyId hero = world.add_mover({8.0f, 1.0f, 3.0f}, 0.4f, 1.8f, hero_desc());
  MoveResult r = run(hero, {5, 0, 3}, 60);
  EXPECT_LE(r.position.x, 10.0f - 0.4f + 1e-4f);
  EXPECT_GT(r.position.x, 9.5f);
  EXPECT_NEAR(r.position.z, 6.0f, 0.05f);  // the z part of the motion is kept
  EXPECT_TRUE(r.on_wall);
  EXPECT_EQ(r.wall_normal, glm::vec3(-1, 0, 0));
  EXPECT_TRUE(r.on_floor);

  for (float speed : {30.0f, 200.0f, 2000.0f}) {
    world.set_position(hero, {8.0f, 1.0f, 8.0f});
    r = world.move_and_slide(hero, {speed, 0, 0}, kStep);
    EXPECT_LT(r.position.x, 10.0f) << speed;
  }
  world.set_position(hero, {12.0f, 1.0f, 8.0f});  // from the other side, moving -x
  r = world.move_and_slide(hero, {-2000.0f, 0, 0}, kStep);
  EXPECT_GT(r.position.x, 11.0f);
}

// The game climbs one-block steps by a hop (vertical speed 7.6) when it pushes into a wall on the
// floor: the flags must allow that, and the hop must carry the body onto the step.
TEST_F(World, HopOnWallContactClimbsOneBlockStep) {
  BlockGrid g = floor_grid();
  for (int x = 8; x < 16; ++x)
    for (int z = 0; z < 16; ++z) g.set({x, 1, z}, true);  // the ground rises one block at x = 8
  make_ground(std::move(g));
  BodyId hero = world.add_mover({6.0f, 1.0f, 8.0f}, 0.32f, 1.5f, hero_desc());
  glm::vec3 v(5.5f, 0.0f, 0.0f);
  MoveResult r;
  bool hopped = false;
  for (int i = 0; i < 90; ++i) {
    if (r.on_floor && r.on_wall) {
      v.y = 7.6f;
      hopped = true;
    } else if (!r.on_floor) {
      v.y -= kGravity * float(kStep);
    }
    v.x = 5.5f;
    r = world.move_and_slide(hero, v, kStep);
    v.y = r.velocity.y;
  }
  EXPECT_TRUE(hopped);
  EXPECT_TRUE(r.on_floor);
  EXPECT_NEAR(r.position.y, 2.0f, 1e-3f);
  EXPECT_GT(r.position.x, 9.0f);
}

TEST_F(World, HolesSwallowOnlyWhatFits) {
  struct Case {
    const char* what;
    int hole;        // hole of hole x hole cells with its low corner at (6, 6)
    float radius;
    float x, z;      // where the mover stands
    bool falls;
  };
  const Case cases[] = {
      {"narrow body over a one-cell hole falls in", 1, 0.4f, 6.5f, 6.5f, true},
      {"body straddling the hole's edge stays up", 1, 0.4f, 6.0f, 6.5f, false},
      {"body wider than the hole stays up", 1, 0.6f, 6.5f, 6.5f, false},
      {"wide hole swallows", 3, 0.4f, 7.5f, 7.5f, true},
      {"beside the wide hole stays up", 3, 0.4f, 5.5f, 7.5f, false},
  };
  for (const Case& c : cases) {
    CollisionWorld w;
    BlockGrid g = floor_grid();
    for (int x = 6; x < 6 + c.hole; ++x)
      for (int z = 6; z < 6 + c.hole; ++z) g.set({x, 0, z}, false);
    w.add_grid(std::move(g), {0, 0, 0});
    BodyId m = w.add_mover({c.x, 1.0f, c.z}, c.radius, 1.8f, hero_desc());
    glm::vec3 v(0.0f);
    MoveResult r;
    for (int i = 0; i < 60; ++i) {
      if (!r.on_floor) v.y -= kGravity * float(kStep);
      r = w.move_and_slide(m, v, kStep);
      v.y = r.velocity.y;
    }
    EXPECT_EQ(r.position.y < 0.5f, c.falls) << c.what << " y=" << r.position.y;
  }
}

TEST_F(World, CeilingStopsJumpAndSnapFollowsSmallDropsOnly) {
  BlockGrid g = floor_grid();
  g.set({4, 3, 4}, true);  // a block overhead: bottom at y = 3
  make_ground(std::move(g));
  BodyId hero = world.add_mover({4.5f, 1.0f, 4.5f}, 0.4f, 1.8f, hero_desc());
  world.move_and_slide(hero, {0, 0, 0}, kStep);
  MoveResult r = world.move_and_slide(hero, {0, 40, 0}, kStep);
  EXPECT_TRUE(r.on_ceiling);
  EXPECT_LE(r.position.y + 1.8f, 3.0f + 1e-4f);
  EXPECT_LE(r.velocity.y, 0.0f);

  // A thin slab 0.25 high: walking off it snaps down to the floor; off a block ledge it falls.
  world.add_box({10.0f, 1.125f, 10.0f}, {1.0f, 0.125f, 1.0f});
  BodyId walker = world.add_mover({10.0f, 1.25f, 10.0f}, 0.4f, 1.8f, hero_desc());
  r = run(walker, {0, 0, 0}, 3);
  ASSERT_TRUE(r.on_floor);
  EXPECT_NEAR(r.position.y, 1.25f, 1e-3f);
  r = run(walker, {4, 0, 0}, 30);
  EXPECT_TRUE(r.on_floor);
  EXPECT_NEAR(r.position.y, 1.0f, 1e-3f);

  CollisionWorld w2;
  BlockGrid ledge = floor_grid();
  for (int x = 0; x < 8; ++x)
    for (int z = 0; z < 16; ++z) ledge.set({x, 1, z}, true);  // a step one block high
  w2.add_grid(std::move(ledge), {0, 0, 0});
  BodyId m = w2.add_mover({7.5f, 2.0f, 8.0f}, 0.4f, 1.8f, hero_desc());
  w2.move_and_slide(m, {0, 0, 0}, kStep);
  ASSERT_TRUE(w2.last_move(m).on_floor);
  r = w2.move_and_slide(m, {60, 0, 0}, kStep);  // one unit: clear of the edge
  EXPECT_FALSE(r.on_floor);
  EXPECT_GT(r.position.y, 1.5f);
  // Landing on the step early in a fast move and leaving it later in the same move: airborne.
  BodyId fast = w2.add_mover({7.5f, 2.02f, 4.0f}, 0.32f, 1.5f, hero_desc());
  r = w2.move_and_slide(fast, {60, -3, 0}, kStep);
  EXPECT_GT(r.position.x, 8.4f);
  EXPECT_FALSE(r.on_floor);
}

TEST_F(World, ShapesBlockAndReportTheirNodes) {
  make_ground(floor_grid());
  SceneTree tree;
  Node* npc = tree.root()->add<Node>("Npc");
  npc->add_to_group("no_step");
  BodyDesc d;
  d.node = WeakRef(npc);
  BodyId pillar = world.add_cylinder({8.0f, 1.0f, 8.0f}, 0.5f, 2.0f, d);
  BodyId hero = world.add_mover({5.0f, 1.0f, 8.0f}, 0.4f, 1.8f, hero_desc());
  MoveResult r = run(hero, {5, 0, 0}, 40);
  EXPECT_LE(r.position.x, 8.0f - 0.9f + 1e-3f);
  EXPECT_TRUE(r.on_wall);
  ASSERT_NE(std::find(r.touched.begin(), r.touched.end(), pillar), r.touched.end());
  EXPECT_TRUE(world.node(pillar)->is_in_group("no_step"));

  // A box turned 45 degrees: approaching along +x meets its corner at centre - half * sqrt 2.
  BodyId crate = world.add_box({8.0f, 1.5f, 3.0f}, {0.5f, 0.5f, 0.5f}, glm::quarter_pi<float>());
  world.set_position(hero, {5.0f, 1.0f, 3.0f});
  r = run(hero, {5, 0, 0}, 40);
  EXPECT_LT(r.position.x, 8.0f - 0.7071f);
  EXPECT_NE(std::find(r.touched.begin(), r.touched.end(), crate), r.touched.end());

  // Once the owning node is freed the body no longer blocks.
  npc->queue_free();
  tree.step(0.0);
  EXPECT_EQ(world.node(pillar), nullptr);
  world.set_position(hero, {5.0f, 1.0f, 8.0f});
  r = run(hero, {5, 0, 0}, 60);
  EXPECT_GT(r.position.x, 9.0f);
}

TEST_F(World, MoversBlockByMask) {
  make_ground(floor_grid());
  BodyDesc monster;
  monster.layer = kLayerMonster;
  monster.mask = kLayerStatic | kLayerHero | kLayerMonster;
  BodyId a = world.add_mover({4.0f, 1.0f, 8.0f}, 0.5f, 1.8f, monster);
  world.add_mover({7.0f, 1.0f, 8.0f}, 0.5f, 1.8f, monster);
  BodyDesc shard;
  shard.layer = kLayerDebris;
  shard.mask = kLayerStatic;
  BodyId s = world.add_mover({4.0f, 1.0f, 4.0f}, 0.5f, 1.8f, shard);
  world.add_mover({7.0f, 1.0f, 4.0f}, 0.5f, 1.8f, monster);
  MoveResult ra = run(a, {5, 0, 0}, 60);
  MoveResult rs = run(s, {5, 0, 0}, 60);
  EXPECT_LE(ra.position.x, 6.0f + 1e-3f);  // stopped by the other monster
  EXPECT_GT(rs.position.x, 8.0f);          // shards pass through monsters
}

TEST_F(World, RaysHitTheRightCellFace) {
  BlockGrid g({-4, 0, -4}, {8, 4, 8});
  g.set({0, 0, 0}, true);
  g.set({2, 1, 0}, true);
  g.set({-3, 0, -3}, true);
  BodyId grid = world.add_grid(std::move(g), {0, 0, 0});
  struct Case {
    const char* what;
    glm::vec3 from, to;
    bool hit;
    glm::ivec3 cell;
    glm::vec3 normal;
    glm::vec3 point;
  };
  const Case cases[] = {
      {"down onto a top face", {0.5f, 5, 0.5f}, {0.5f, -5, 0.5f}, true, {0, 0, 0}, {0, 1, 0}, {0.5f, 1, 0.5f}},
      {"along +x into a side", {-2, 1.5f, 0.5f}, {6, 1.5f, 0.5f}, true, {2, 1, 0}, {-1, 0, 0}, {2, 1.5f, 0.5f}},
      {"along -x from outside the grid", {9, 0.5f, 0.5f}, {-9, 0.5f, 0.5f}, true, {0, 0, 0}, {1, 0, 0}, {1, 0.5f, 0.5f}},
      {"along -z into a side", {0.5f, 0.5f, 3}, {0.5f, 0.5f, -3}, true, {0, 0, 0}, {0, 0, 1}, {0.5f, 0.5f, 1}},
      {"diagonal down", {-1.5f, 2.0f, -1.5f}, {-3.5f, 0.0f, -3.5f}, true, {-3, 0, -3}, {0, 1, 0}, {-2.5f, 1, -2.5f}},
      {"stops short", {0.5f, 5, 0.5f}, {0.5f, 1.5f, 0.5f}, false, {}, {}, {}},
      {"misses above", {-4, 3.5f, 0.5f}, {4, 3.5f, 0.5f}, false, {}, {}, {}},
  };
  for (const Case& c : cases) {
    RayHit h = world.raycast(c.from, c.to, kLayerStatic);
    ASSERT_EQ(h.hit, c.hit) << c.what;
    if (!c.hit) continue;
    EXPECT_EQ(h.body, grid) << c.what;
    EXPECT_TRUE(h.has_cell) << c.what;
    EXPECT_EQ(h.cell, c.cell) << c.what;
    EXPECT_EQ(h.normal, c.normal) << c.what;
    EXPECT_NEAR(glm::distance(h.point, c.point), 0.0f, 1e-4f) << c.what;
    EXPECT_NEAR(h.distance, glm::distance(c.from, c.point), 1e-4f) << c.what;
  }
  // The nearest of grid and shapes wins; masks and exclusions filter.
  BodyId box = world.add_box({0.5f, 3.0f, 0.5f}, {0.5f, 0.25f, 0.5f}, 0.0f, {kLayerMonster, 0, {}, 0});
  RayHit h = world.raycast({0.5f, 5, 0.5f}, {0.5f, -5, 0.5f}, kLayerStatic | kLayerMonster);
  EXPECT_EQ(h.body, box);
  EXPECT_NEAR(h.point.y, 3.25f, 1e-4f);
  EXPECT_FALSE(h.has_cell);
  h = world.raycast({0.5f, 5, 0.5f}, {0.5f, -5, 0.5f}, kLayerStatic | kLayerMonster, box);
  EXPECT_EQ(h.body, grid);
  h = world.raycast({0.5f, 5, 0.5f}, {0.5f, -5, 0.5f}, kLayerHero);
  EXPECT_FALSE(h.hit);

  // A long thin box turned a quarter about Y lies along z: a ray along +x 1.5 off its centre hits
  // its side at centre.x - 0.5 with the normal -x; an upright cylinder's side gives a radial normal.
  world.add_box({20.0f, 1.0f, 20.0f}, {2.0f, 0.5f, 0.5f}, glm::half_pi<float>(), {kLayerMonster, 0, {}, 0});
  h = world.raycast({15.0f, 1.0f, 21.5f}, {25.0f, 1.0f, 21.5f}, kLayerMonster);
  ASSERT_TRUE(h.hit);
  EXPECT_NEAR(h.point.x, 19.5f, 1e-4f);
  EXPECT_NEAR(glm::distance(h.normal, glm::vec3(-1, 0, 0)), 0.0f, 1e-4f);
  world.add_cylinder({30.0f, 0.0f, 30.0f}, 1.0f, 2.0f, {kLayerMonster, 0, {}, 0});
  h = world.raycast({30.0f, 1.0f, 25.0f}, {30.0f, 1.0f, 35.0f}, kLayerMonster);
  ASSERT_TRUE(h.hit);
  EXPECT_NEAR(h.point.z, 29.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(h.normal, glm::vec3(0, 0, -1)), 0.0f, 1e-4f);
  h = world.raycast({30.0f, 5.0f, 30.5f}, {30.0f, -5.0f, 30.5f}, kLayerMonster);
  EXPECT_NEAR(h.point.y, 2.0f, 1e-4f);  // the top cap
  EXPECT_EQ(h.normal, glm::vec3(0, 1, 0));
}

TEST_F(World, OverlapQueriesFilterByMask) {
  make_ground(floor_grid());
  BodyDesc hero = hero_desc();
  BodyDesc monster{kLayerMonster, kLayerStatic, {}, 0};
  BodyId h = world.add_mover({5.0f, 1.0f, 5.0f}, 0.4f, 1.8f, hero);
  BodyId m1 = world.add_mover({6.0f, 1.0f, 5.0f}, 0.4f, 1.8f, monster);
  BodyId m2 = world.add_cylinder({20.0f, 1.0f, 20.0f}, 0.5f, 2.0f, monster);  // far away
  BodyId crate = world.add_box({5.0f, 1.5f, 6.5f}, {0.5f, 0.5f, 0.5f});

  auto sorted = [](std::vector<BodyId> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(world.overlap_sphere({5.5f, 2.0f, 5.0f}, 1.0f, kLayerMonster), std::vector<BodyId>{m1});
  EXPECT_EQ(sorted(world.overlap_sphere({5.5f, 2.0f, 5.0f}, 1.0f, kLayerMonster | kLayerHero)),
            sorted({h, m1}));
  EXPECT_EQ(world.overlap_sphere({5.5f, 2.0f, 5.0f}, 1.0f, kLayerMonster | kLayerHero, m1),
            std::vector<BodyId>{h});
  // The floor's top is y = 1: a sphere resting on it does not touch it, one dipping in does.
  EXPECT_TRUE(world.overlap_sphere({2.0f, 1.5f, 2.0f}, 0.49f, kLayerStatic).empty());
  EXPECT_EQ(world.overlap_sphere({2.0f, 1.4f, 2.0f}, 0.5f, kLayerStatic), std::vector<BodyId>{ground});
  EXPECT_EQ(sorted(world.overlap_box({5.0f, 2.0f, 6.5f}, {0.3f, 0.3f, 0.3f}, kLayerStatic)),
            sorted({crate}));
  // A box turned 45 degrees: a query in the corner of its bounds misses it, one at a tip hits.
  BodyId diamond = world.add_box({12.0f, 2.0f, 12.0f}, {1.0f, 1.0f, 1.0f}, glm::quarter_pi<float>(),
                                 {kLayerMonster, 0, {}, 0});
  EXPECT_TRUE(world.overlap_box({13.2f, 2.0f, 13.2f}, {0.1f, 0.1f, 0.1f}, kLayerMonster).empty());
  EXPECT_EQ(world.overlap_box({13.3f, 2.0f, 12.0f}, {0.1f, 0.1f, 0.1f}, kLayerMonster),
            std::vector<BodyId>{diamond});
  EXPECT_TRUE(world.overlap_sphere({13.2f, 2.0f, 13.2f}, 0.2f, kLayerMonster).empty());
  EXPECT_EQ(world.overlap_capsule({13.3f, 0.5f, 12.0f}, 0.1f, 1.0f, kLayerMonster),
            std::vector<BodyId>{diamond});
  EXPECT_EQ(world.overlap_capsule({20.0f, 0.5f, 20.4f}, 0.3f, 1.0f, kLayerMonster),
            std::vector<BodyId>{m2});
  EXPECT_TRUE(world.point_solid({3.5f, 0.5f, 3.5f}, kLayerStatic));
  EXPECT_FALSE(world.point_solid({3.5f, 1.5f, 3.5f}, kLayerStatic));
}

TEST_F(World, DebrisFallsBouncesAndRests) {
  make_ground(floor_grid());
  std::vector<DebrisBox> boxes(2);
  boxes[0].position = {4.0f, 4.0f, 4.0f};
  boxes[0].half = glm::vec3(0.1f);
  boxes[1].position = {6.0f, 2.0f, 6.0f};
  boxes[1].velocity = {40.0f, 0.0f, 0.0f};  // thrown hard toward a wall
  boxes[1].half = glm::vec3(0.15f);
  boxes[1].spin = {8.0f, -8.0f, 4.0f};
  world.add_box({12.0f, 3.0f, 8.0f}, {0.5f, 2.0f, 8.0f});
  bool bounced = false;
  for (int i = 0; i < 600; ++i) {
    float vy_before = boxes[0].velocity.y;
    world.step_debris(boxes, kStep);
    if (vy_before < 0 && boxes[0].velocity.y > 0) bounced = true;
  }
  EXPECT_TRUE(bounced);
  for (auto& b : boxes) {
    EXPECT_TRUE(b.resting);
    EXPECT_NEAR(b.position.y, 1.0f + b.half.y, 0.01f);
  }
  EXPECT_LT(boxes[1].position.x, 11.5f);  // never passed into the wall
  EXPECT_EQ(boxes[1].spin, glm::vec3(0.0f));
  EXPECT_NE(boxes[1].rotation, glm::vec3(0.0f));
}

TEST(CharacterBody, FollowsNodeAndUnregistersWithIt) {
  SceneTree tree;
  auto* level = tree.root()->add<StaticBody3D>("Level");
  level->set_position({100.0f, 0.0f, 0.0f});
  level->add_grid(floor_grid());
  auto* hero = tree.root()->add<CharacterBody3D>("Hero", 0.4f, 1.8f);
  hero->set_collision(kLayerHero, kLayerStatic);
  hero->set_position({108.0f, 3.0f, 8.0f});
  for (int i = 0; i < 60; ++i) {
    if (!hero->is_on_floor()) hero->velocity.y -= kGravity * float(kStep);
    hero->move_and_slide(kStep);
  }
  EXPECT_TRUE(hero->is_on_floor());
  EXPECT_NEAR(hero->position().y, 1.0f, 1e-3f);
  ASSERT_EQ(hero->touched_nodes().size(), 1u);
  EXPECT_EQ(hero->touched_nodes()[0], level);
  size_t bodies = tree.collision().body_count();
  EXPECT_EQ(bodies, 2u);
  level->queue_free();
  hero->queue_free();
  tree.step(0.0);
  EXPECT_EQ(tree.collision().body_count(), 0u);
}

TEST(CollisionWorld, StaleIdsNeverReachNewBodies) {
  CollisionWorld w;
  BodyId first = w.add_box({0, 0, 0}, {1, 1, 1});
  w.remove(first);
  bool aliased = false;
  for (int i = 0; i < 10000; ++i) {  // e.g. props appearing and going one at a time
    BodyId id = w.add_box({float(i), 0, 0}, {1, 1, 1});
    aliased = aliased || id == first;
    w.remove(id);
  }
  EXPECT_FALSE(aliased);
  EXPECT_FALSE(w.exists(first));
  w.set_position(first, {5, 5, 5});  // harmless on a stale id
  w.remove(first);
  EXPECT_EQ(w.body_count(), 0u);
}

// Positions can come from the network or from a broken formula: non-finite or absurd numbers are
// refused or ignored, never turned into out-of-range cell indexes.
TEST_F(World, NonFiniteAndHugeInputsAreHarmless) {
  make_ground(floor_grid());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(world.add_box({nan, 0, 0}, {1, 1, 1}), kNoBody);
  EXPECT_EQ(world.add_mover({0, inf, 0}, 0.4f, 1.8f, hero_desc()), kNoBody);
  BodyId hero = world.add_mover({4.5f, 1.0f, 4.5f}, 0.4f, 1.8f, hero_desc());
  world.set_position(hero, {nan, 1, 1});
  EXPECT_EQ(world.position(hero), glm::vec3(4.5f, 1.0f, 4.5f));
  for (glm::vec3 v : {glm::vec3(nan, 0, 0), glm::vec3(0, -inf, 0), glm::vec3(1e30f, 0, 1e30f)}) {
    MoveResult r = world.move_and_slide(hero, v, kStep);
    EXPECT_TRUE(std::isfinite(r.position.x) && std::isfinite(r.position.y) && std::isfinite(r.position.z));
    world.set_position(hero, {4.5f, 1.0f, 4.5f});
  }
  EXPECT_FALSE(world.raycast({nan, 0, 0}, {1, 1, 1}, kLayerStatic).hit);
  EXPECT_TRUE(world.overlap_sphere({0, inf, 0}, 1.0f, kLayerStatic).empty());
  EXPECT_EQ(world.overlap_box({0, 0, 0}, {1e30f, 2, 1e30f}, kLayerHero), std::vector<BodyId>{hero});
  EXPECT_FALSE(world.point_solid({nan, nan, nan}, kLayerStatic));
  std::vector<DebrisBox> junk(1);
  junk[0].position = {nan, 0, 0};
  world.step_debris(junk, kStep);
}

TEST(StaticBody, FollowsItsPlacedNodeBeforePhysics) {
  SceneTree tree;
  auto* piece = tree.root()->add<Node3D>("Crypt");
  piece->add<StaticBody3D>("collision")->add_grid(floor_grid());
  piece->set_position({0.0f, -50.0f, 0.0f});  // placed after it was built
  RayHit h = tree.collision().raycast({4.5f, 10.0f, 4.5f}, {4.5f, -100.0f, 4.5f}, kLayerStatic);
  ASSERT_TRUE(h.hit);
  EXPECT_NEAR(h.point.y, 1.0f, 1e-4f);  // not moved yet
  tree.step(1.0 / 60);
  h = tree.collision().raycast({4.5f, 10.0f, 4.5f}, {4.5f, -100.0f, 4.5f}, kLayerStatic);
  ASSERT_TRUE(h.hit);
  EXPECT_NEAR(h.point.y, -49.0f, 1e-4f);
}

}  // namespace
}  // namespace vo
