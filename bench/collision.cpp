// Collision costs: one mover sliding over a terrain chunk, and a voxel ray through 64 cells.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/collision/collision.h"

namespace {

// A 32 x 32 chunk of rolling ground between heights 4 and 12 (column tops are integer).
vo::BlockGrid terrain_chunk() {
  vo::BlockGrid g({0, 0, 0}, {32, 24, 32});
  for (int x = 0; x < 32; ++x)
    for (int z = 0; z < 32; ++z) {
      int h = 8 + int(std::lround(3.0 * std::sin(x * 0.31) + 2.0 * std::cos(z * 0.23 + x * 0.05)));
      for (int y = 0; y < h; ++y) g.set({x, y, z}, true);
    }
  return g;
}

void BM_MoveAndSlideOverChunk(benchmark::State& state) {
  vo::CollisionWorld world;
  world.add_grid(terrain_chunk(), {0, 0, 0});
  vo::BodyDesc d;
  d.layer = vo::kLayerHero;
  d.mask = vo::kLayerStatic;
  vo::BodyId hero = world.add_mover({16.0f, 14.0f, 16.0f}, 0.4f, 1.8f, d);
  const double dt = 1.0 / 60.0;
  glm::vec3 v(0.0f);
  double a = 0.0;
  for (auto _ : state) {
    // run in a wide circle at hero speed, hopping when a ledge blocks the way
    a += 0.01;
    v.x = float(5.5 * std::cos(a));
    v.z = float(5.5 * std::sin(a));
    const vo::MoveResult& last = world.last_move(hero);
    if (last.on_floor && last.on_wall) v.y = 7.6f;
    else if (!last.on_floor) v.y -= float(24.0 * dt);
    vo::MoveResult r = world.move_and_slide(hero, v, dt);
    v.y = r.velocity.y;
    glm::vec3 p = r.position;
    if (p.x < 2 || p.x > 30 || p.z < 2 || p.z > 30 || p.y < 0) world.set_position(hero, {16, 14, 16});
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_MoveAndSlideOverChunk);

void BM_RayThrough64Cells(benchmark::State& state) {
  vo::CollisionWorld world;
  vo::BlockGrid g({0, 0, 0}, {64, 8, 64});
  g.set({63, 1, 0}, true);  // the only solid cell, 64 cells along the ray
  world.add_grid(std::move(g), {0, 0, 0});
  glm::vec3 from(0.5f, 1.5f, 0.5f), to(70.0f, 1.5f, 0.5f);
  for (auto _ : state) {
    vo::RayHit h = world.raycast(from, to, vo::kLayerStatic);
    benchmark::DoNotOptimize(h);
  }
}
BENCHMARK(BM_RayThrough64Cells);

}  // namespace
