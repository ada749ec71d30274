// World generation: the procedural field and the construction passes, in their fixed order.
#include "game/terrain/generator.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/hash.h"
#include "core/log.h"

namespace vo::terrain {

namespace {
constexpr double PI = 3.14159265358979323846;
constexpr uint8_t F_WET = 1, F_LAKE = 2, F_EXTRA = 4;

int clamp_x(int x) { return std::clamp(x, X_MIN, X_MAX - 1); }
int clamp_z(int z) { return std::clamp(z, Z_MIN, Z_MAX - 1); }
}  // namespace

// ---- model writes ------------------------------------------------------------------------------

void Generator::set_hov(int x, int z, int h) {
  w_.hov_[World::col_index(clamp_x(x), clamp_z(z))] = int8_t(std::clamp(h, -127, 127));
}

void Generator::set_tov(int x, int z, BlockId b) { w_.tov_[World::col_index(clamp_x(x), clamp_z(z))] = b; }
void Generator::clear_tov(int x, int z) { w_.tov_[World::col_index(clamp_x(x), clamp_z(z))] = AIR; }

void Generator::set_extra(int x, int y, int z, BlockId b) {
  x = clamp_x(x);
  z = clamp_z(z);
  uint64_t key = World::cell_key(x, y, z);
  auto it = w_.extra_index_.find(key);
  if (it != w_.extra_index_.end()) {
    w_.extra_[it->second].block = b;  // a later write replaces the block in place
    return;
  }
  w_.extra_index_.emplace(key, uint32_t(w_.extra_.size()));
  w_.extra_.push_back({{x, y, z}, b});
  w_.extra_alive_.push_back(1);
  ++w_.extra_live_;
  w_.flags_[World::col_index(x, z)] |= F_EXTRA;
}

void Generator::remove_extra(int x, int y, int z) {
  x = clamp_x(x);
  z = clamp_z(z);
  auto it = w_.extra_index_.find(World::cell_key(x, y, z));
  if (it == w_.extra_index_.end()) return;
  w_.extra_alive_[it->second] = 0;
  w_.extra_index_.erase(it);
  --w_.extra_live_;
}

void Generator::set_water(int x, int y, int z, bool on) {
  if (y < WATER_Y_MIN || y > WATER_Y_MAX) return;
  uint32_t bit = 1u << (y - WATER_Y_MIN);
  uint32_t& m = w_.water_[World::col_index(clamp_x(x), clamp_z(z))];
  m = on ? (m | bit) : (m & ~bit);
}

void Generator::set_wet(int x, int z) { w_.flags_[World::col_index(clamp_x(x), clamp_z(z))] |= F_WET; }
void Generator::set_lake(int x, int z) { w_.flags_[World::col_index(clamp_x(x), clamp_z(z))] |= F_LAKE; }

void Generator::set_road(int x, int z, glm::dvec2 dir) {
  x = clamp_x(x);
  z = clamp_z(z);
  int32_t& idx = w_.road_idx_[World::col_index(x, z)];
  if (idx >= 0) {
    w_.roads_[size_t(idx)].dir = dir;
    return;
  }
  idx = int32_t(w_.roads_.size());
  w_.roads_.push_back({{x, z}, dir});
  w_.road_alive_.push_back(1);
}

void Generator::remove_road(int x, int z) {
  x = clamp_x(x);
  z = clamp_z(z);
  int32_t& idx = w_.road_idx_[World::col_index(x, z)];
  if (idx < 0) return;
  w_.road_alive_[size_t(idx)] = 0;
  idx = -1;
}

// ---- the procedural field ----------------------------------------------------------------------

void Generator::compute_field() {
  const size_t n = size_t(WORLD_W) * size_t(WORLD_W);
  std::vector<uint8_t> region(n);
  std::vector<int8_t> h(n);
  for (int z = Z_MIN; z < Z_MAX; ++z)
    for (int x = X_MIN; x < X_MAX; ++x) {
      size_t i = World::col_index(x, z);
      RegionId r = w_.region_at(x, z);
      region[i] = uint8_t(r);
      h[i] = int8_t(w_.procedural_height_raw(x, z, r));
    }
  std::vector<uint8_t> top(n);
  auto hat = [&](int x, int z) {
    return in_bounds(x, z) ? int(h[World::col_index(x, z)]) : w_.procedural_height_raw(x, z, w_.region_at(x, z));
  };
  for (int z = Z_MIN; z < Z_MAX; ++z)
    for (int x = X_MIN; x < X_MAX; ++x) {
      size_t i = World::col_index(x, z);
      top[i] = w_.procedural_top_raw(x, z, RegionId(region[i]), h[i], hat(x + 1, z), hat(x, z + 1));
    }
  w_.region_ = std::move(region);
  w_.proc_h_ = std::move(h);
  w_.proc_top_ = std::move(top);
  w_.hov_.assign(n, World::NO_HOV);
  w_.tov_.assign(n, AIR);
  w_.water_.assign(n, 0u);
  w_.flags_.assign(n, 0);
  w_.road_idx_.assign(n, -1);
}

void Generator::run() {
  compute_field();
}

void World::generate(int64_t seed) {
  auto t0 = std::chrono::steady_clock::now();
  // A world is generated once; a second call starts from an empty model.
  extra_.clear(); extra_alive_.clear(); extra_index_.clear(); extra_live_ = 0;
  roads_.clear(); road_alive_.clear(); falls_.clear(); fires_.clear();
  safe_zones_.clear(); clear_zones_.clear(); decor_.clear(); notes_.clear();
  extra_chunks_.clear(); decor_chunks_.clear(); enemy_spots_.clear(); gather_spots_.clear();
  region_.clear(); proc_h_.clear(); proc_top_.clear();
  house_count_ = 0; bridge_decks_ = 0;
  seed_fields(seed);
  Generator g(*this);
  g.run();
  generated_ = true;
  generation_ms_ = int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count());
  log::printf("mundo preparado em %d ms (%d pontos de inimigos, %d cachoeiras)", generation_ms_,
              int(enemy_spots_.size()), int(falls_.size()));
}

}  // namespace vo::terrain
