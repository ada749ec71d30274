// World generation: the procedural field and the construction passes, in their fixed order.
#include "game/terrain/generator.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/hash.h"
#include "core/log.h"
#include "game/data/professions.h"

namespace vo::terrain {

namespace {
constexpr double PI = 3.14159265358979323846;
// Bits of a column's entry in flags_. The setters below add them with |=, and nothing in the
// passes takes one off again: a column whose extras are removed keeps F_EXTRA, and a bridged
// column stays wet.
constexpr uint8_t F_WET = 1, F_LAKE = 2, F_EXTRA = 4;

// X_MAX and Z_MAX are exclusive, so the last valid column is X_MAX - 1. A write past the border is
// not dropped but lands on the nearest border column, so a caller that wants it skipped has to
// test in_bounds itself, as road_curve does.
int clamp_x(int x) { return std::clamp(x, X_MIN, X_MAX - 1); }
int clamp_z(int z) { return std::clamp(z, Z_MIN, Z_MAX - 1); }
}  // namespace

// ---- model writes ------------------------------------------------------------------------------

void Generator::set_hov(int x, int z, int h) {
  // Heights are kept in an int8_t. The clamp stops larger values from wrapping round, and it also
  // means that -128 can't be stored through here.
  w_.hov_[World::col_index(clamp_x(x), clamp_z(z))] = int8_t(std::clamp(h, -127, 127));
}

// AIR in tov_ stands for "no override" (compute_field fills the array with it), so setting AIR
// here is the same as clear_tov.
void Generator::set_tov(int x, int z, BlockId b) { w_.tov_[World::col_index(clamp_x(x), clamp_z(z))] = b; }
void Generator::clear_tov(int x, int z) { w_.tov_[World::col_index(clamp_x(x), clamp_z(z))] = AIR; }

// Keeps three structures in step: extra_ (the records), extra_alive_ (one flag per record) and
// extra_index_ (cell key to position in both). x and z are clamped before the key is made, so that
// the key and the stored cell agree; y is taken as given.
void Generator::set_extra(int x, int y, int z, BlockId b) {
  x = clamp_x(x);
  z = clamp_z(z);
  uint64_t key = World::cell_key(x, y, z);
  auto it = w_.extra_index_.find(key);
  if (it != w_.extra_index_.end()) {
    w_.extra_[it->second].block = b;  // a later write replaces the block in place
    return;
  }
  // The size before push_back is the position the new record gets, so the index entry has to be
  // made first.
  w_.extra_index_.emplace(key, uint32_t(w_.extra_.size()));
  w_.extra_.push_back({{x, y, z}, b});
  w_.extra_alive_.push_back(1);
  ++w_.extra_live_;
  w_.flags_[World::col_index(x, z)] |= F_EXTRA;
}

// Marks the record dead instead of erasing it from extra_, since erasing would shift the positions
// that extra_index_ holds for later records. With the key gone, a later set_extra on the same cell
// appends a new record. Removing an empty cell does nothing.
void Generator::remove_extra(int x, int y, int z) {
  x = clamp_x(x);
  z = clamp_z(z);
  auto it = w_.extra_index_.find(World::cell_key(x, y, z));
  if (it == w_.extra_index_.end()) return;
  w_.extra_alive_[it->second] = 0;
  w_.extra_index_.erase(it);
  --w_.extra_live_;
}

// A column's water is a 32-bit mask with one bit per layer, WATER_Y_MIN being bit 0. Layers
// outside the range are ignored without notice. The range may span at most 32 layers, as a shift
// by 32 or more is undefined.
void Generator::set_water(int x, int y, int z, bool on) {
  if (y < WATER_Y_MIN || y > WATER_Y_MAX) return;
  uint32_t bit = 1u << (y - WATER_Y_MIN);
  uint32_t& m = w_.water_[World::col_index(clamp_x(x), clamp_z(z))];
  m = on ? (m | bit) : (m & ~bit);
}

void Generator::set_wet(int x, int z) { w_.flags_[World::col_index(clamp_x(x), clamp_z(z))] |= F_WET; }
void Generator::set_lake(int x, int z) { w_.flags_[World::col_index(clamp_x(x), clamp_z(z))] |= F_LAKE; }

// dir points across the road, not along it: road_curve passes the normal of its segment, and
// bridges() walks along dir to find where the railings go. A column has at most one live entry; a
// second road through it just replaces the direction.
void Generator::set_road(int x, int z, glm::dvec2 dir) {
  x = clamp_x(x);
  z = clamp_z(z);
  int32_t& idx = w_.road_idx_[World::col_index(x, z)];
  if (idx >= 0) {
    w_.roads_[size_t(idx)].dir = dir;
    return;
  }
  // idx refers into road_idx_, not roads_, so it stays valid when push_back reallocates roads_.
  idx = int32_t(w_.roads_.size());
  w_.roads_.push_back({{x, z}, dir});
  w_.road_alive_.push_back(1);
}

// As with extras, the record stays in roads_ and is marked dead, so the positions held in
// road_idx_ for other columns remain right.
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
  // Works in two sweeps because a column's top block depends on the heights of its +x and +z
  // neighbours, which the first sweep must have finished. Results are gathered in local arrays and
  // moved into the world at the end.
  const size_t n = size_t(WORLD_W) * size_t(WORLD_W);
  std::vector<uint8_t> region(n);
  std::vector<int8_t> h(n);
  std::vector<double> coast(n);  // -1 where the column has not needed it yet
  for (int z = Z_MIN; z < Z_MAX; ++z)
    for (int x = X_MIN; x < X_MAX; ++x) {
      size_t i = World::col_index(x, z);
      World::Coast c{&w_, double(x), double(z)};
      RegionId r = w_.region_raw(x, z, c);
      region[i] = uint8_t(r);
      h[i] = int8_t(w_.procedural_height_raw(x, z, r, c));
      // Keeps the coast value if the region or height step worked it out, so the second sweep can
      // start from it instead of computing it again.
      coast[i] = c.v;
    }
  std::vector<uint8_t> top(n);
  // Neighbours past the +x and +z borders have no entry in h, so their height is computed
  // directly. For the last column, x + 1 is X_MAX, which is outside the array.
  auto hat = [&](int x, int z) { return in_bounds(x, z) ? int(h[World::col_index(x, z)]) : w_.procedural_height(x, z); };
  for (int z = Z_MIN; z < Z_MAX; ++z)
    for (int x = X_MIN; x < X_MAX; ++x) {
      size_t i = World::col_index(x, z);
      World::Coast c{&w_, double(x), double(z), coast[i]};
      top[i] = w_.procedural_top_raw(x, z, RegionId(region[i]), h[i], hat(x + 1, z), hat(x, z + 1), c);
    }
  w_.region_ = std::move(region);
  w_.proc_h_ = std::move(h);
  w_.proc_top_ = std::move(top);
  // Resets the override layers to "nothing written". This has to come before the first
  // construction pass, because it would wipe whatever a pass had put there.
  w_.hov_.assign(n, World::NO_HOV);
  w_.tov_.assign(n, AIR);
  w_.water_.assign(n, 0u);
  w_.flags_.assign(n, 0);
  w_.road_idx_.assign(n, -1);
}


// ---- helpers -----------------------------------------------------------------------------------

namespace {
using dvec2 = glm::dvec2;
using ivec2 = glm::ivec2;

double len(dvec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
double len(double x, double z) { return std::sqrt(x * x + z * z); }
// A zero vector gives zero back rather than a division by zero, so two equal points yield no
// direction instead of NaN.
dvec2 unit(dvec2 v) {
  double l = len(v);
  return l > 0.0 ? v / l : dvec2(0.0);
}
// Nearest integer, halves away from zero.
int rnd(double v) { return int(std::round(v)); }
ivec2 rnd(dvec2 v) { return {rnd(v.x), rnd(v.y)}; }
double sgn(double v) { return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0); }

// vs ends up as the record's voxel_size and solid as its collider. Models that are not in the
// table get the fallbacks of the two lookup functions below, 0.06 and 0.
struct DecorSize {
  std::string_view model;
  float vs, solid;
};
constexpr DecorSize DECOR_TABLE[] = {
    {"barrel", 0.055f, 0.35f},       {"crate", 0.05f, 0.4f},
    {"crates_multiple", 0.06f, 0.6f}, {"market_stall", 0.11f, 1.2f},
    {"banner", 0.09f, 0.0f},         {"blacksmith_sign", 0.07f, 0.0f},
    {"corpse_skeleton", 0.06f, 0.0f}, {"fishing_statue_w_rod_mossy", 0.1f, 1.2f},
    {"fishing_statue_w_rod", 0.1f, 1.2f}, {"gravestone_1", 0.06f, 0.4f},
    {"gravestone_2weathered", 0.05f, 0.4f}, {"gravestone_3", 0.055f, 0.4f},
    {"gravestone_1weathered", 0.06f, 0.4f}, {"torch_long", 0.07f, 0.0f},
    {"torch_long_blue", 0.07f, 0.0f}, {"rope_tied_wood_pole_thing", 0.06f, 0.0f},
    {"sword_rusty", 0.06f, 0.0f},    {"book_open", 0.05f, 0.0f},
};

// The four axis directions in the order the builders walk them.
constexpr ivec2 AXES[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
// Gate directions in the order banners are placed.
constexpr ivec2 GATES[4] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};

// A region without a post yields the first entry of POSTS, so a road asked for such a region would
// lead to that site.
const TownPost& post_of(RegionId r) {
  for (const auto& p : POSTS)
    if (p.region == r) return p;
  return POSTS[0];
}

}  // namespace

float decor_voxel_size(std::string_view model) {
  for (const auto& d : DECOR_TABLE)
    if (d.model == model) return d.vs;
  return 0.06f;
}

float decor_collider(std::string_view model) {
  for (const auto& d : DECOR_TABLE)
    if (d.model == model) return d.solid;
  return 0.0f;
}

// Places a prop only if its column is dry and the cell just above the ground is free; otherwise it
// is dropped without notice. The test is made once, at this moment, so walls, houses and lamps
// must be built before the props around them. The stored y is 0 whatever the ground height.
void Generator::deco(std::string_view model, double x, double z, double yaw) {
  // floor, not a cast: -4.5 lies in column -5, while truncation would test column -4.
  int cx = int(std::floor(x)), cz = int(std::floor(z));
  if (w_.is_wet(cx, cz) || w_.block_at(cx, w_.height_at(cx, cz) + 1, cz) != AIR) return;
  DecorRecord r;
  r.model = std::string(model);
  r.pos = glm::vec3(float(x), 0.0f, float(z));
  r.yaw = float(yaw);
  r.voxel_size = decor_voxel_size(model);
  r.collider = decor_collider(model);
  w_.decor_.push_back(std::move(r));
}

void Generator::flatten(dvec2 c, double r, int level) {
  int n = int(std::ceil(r));
  int bx = rnd(c.x), bz = rnd(c.y);
  for (int x = -n; x <= n; ++x)
    for (int z = -n; z <= n; ++z)
      if (len(x, z) <= r) set_hov(bx + x, bz + z, level);
}

// level is the ground height: the stones and the fire sit one layer above it. The 0.5 puts the
// fire in the middle of the centre column.
void Generator::fire_ring(ivec2 c, int level) {
  for (const auto& a : AXES) set_extra(c.x + a.x, level + 1, c.y + a.y, STONE);
  w_.fires_.push_back({float(c.x + 0.5), float(level + 1), float(c.y + 0.5)});
}

// Picks the axis with the largest dot product with the direction to target. The comparison is
// strict, so ties go to the earlier entry of AXES: for a target exactly along (1, 1), +x and +z
// both score 0.71 and +x wins. If both points coincide the result is also +x.
ivec2 Generator::best_gate(dvec2 c, dvec2 target) const {
  dvec2 dir = unit(target - c);
  ivec2 best = AXES[0];
  double bd = -1e300;
  for (const auto& a : AXES) {
    double d = a.x * dir.x + a.y * dir.y;
    if (d > bd) {
      bd = d;
      best = a;
    }
  }
  return best;
}

// ---- springs, lakes, rivers --------------------------------------------------------------------

void Generator::plateau(dvec2 c, double r, int add) {
  // The level comes from the procedural height, so overrides left by earlier passes don't raise or
  // lower the plateau.
  const int cx = rnd(c.x), cz = rnd(c.y);
  const int level = w_.procedural_height(cx, cz) + add;
  // The margin of 2 lets the scan reach columns beyond r that a negative noise value pulls inside
  // the wobbling edge.
  const int n = int(std::ceil(r)) + 2;
  for (int x = -n; x <= n; ++x)
    for (int z = -n; z <= n; ++z) {
      int kx = cx + x, kz = cz + z;
      double d = len(x, z) + 2.0 * w_.noise_.get(4.0 * kx, 4.0 * kz);
      if (d > r) continue;
      set_hov(kx, kz, level);
      // One draw from the world's shared generator per column of the plateau. Changing the radius
      // or the shape therefore shifts the random results of the passes that run later.
      set_tov(kx, kz, w_.rng_.randf() < 0.25 ? MOSS : STONE);
    }
}

void Generator::lake(dvec2 c, double r) {
  const int cx = rnd(c.x), cz = rnd(c.y);
  const int n = int(std::ceil(r)) + 2;
  // First sweep: the water surface is the lowest ground within r, so the lake doesn't stand above
  // the land it replaces. The start value is simply larger than a height can be. Heights must be
  // read in full before the second sweep starts changing them.
  int level = 1 << 20;
  for (int x = -n; x <= n; ++x)
    for (int z = -n; z <= n; ++z)
      if (len(x, z) <= r) level = std::min(level, w_.height_at(cx + x, cz + z));
  for (int x = -n; x <= n; ++x)
    for (int z = -n; z <= n; ++z) {
      int kx = cx + x, kz = cz + z;
      double d = len(x, z) + 1.2 * w_.noise_.get(3.0 * kx, 3.0 * kz);
      if (d <= r) {
        // The middle is two layers deep and the edge one. With level 3 and r = 10, columns with d
        // under 5.5 get bed 1 and water at 2 and 3; those further out get bed 2 and water at 3.
        int bed = d < 0.55 * r ? level - 2 : level - 1;
        set_hov(kx, kz, bed);
        set_tov(kx, kz, d > 0.7 * r ? SAND : DIRT);
        set_wet(kx, kz);
        // The lake flag, unlike the wet flag, tells a river that it has reached a lake and may end
        // there.
        set_lake(kx, kz);
        for (int y = bed + 1; y <= level; ++y) set_water(kx, y, kz, true);
      } else if (d <= r + 2.0) {
        // Raises low ground just outside the water to the surface level so that the lake has a
        // closed rim. Higher ground is left as it is.
        if (w_.height_at(kx, kz) < level) set_hov(kx, kz, level);
        if (d <= r + 1.0) set_tov(kx, kz, SAND);
      }
    }
}

// Bends a river point round the settlements: first out of a square of half-size 42 round the
// capital, then out of a circle round each post and the outpost. The square pushes along the
// larger coordinate, so (30, 10) becomes (42, 10) and (20, -30) becomes (20, -42).
dvec2 Generator::avoid_towns(dvec2 p) const {
  if (std::fabs(p.x) < 42.0 && std::fabs(p.y) < 42.0) {
    if (std::fabs(p.x) > std::fabs(p.y))
      p.x = 42.0 * sgn(p.x);
    else
      p.y = 42.0 * sgn(p.y);
  }
  auto push = [&](dvec2 c, double r) {
    dvec2 d = p - c;
    double l = len(d);
    // Points outside the circle stay where they are; those inside move straight out to its edge.
    if (l < r) p = c + unit(d) * r;
  };
  for (const auto& t : POSTS) push(dvec2(t.site), 35.0);
  push(OUTPOST, 19.0);
  return p;
}

// f is the upstream point and g the downstream one. The fall sits halfway between them, near the
// top of the upper water layer, and drop is a positive number of layers.
void Generator::add_fall(dvec2 f, dvec2 g, int level, int drop) {
  dvec2 e = unit(g - f);
  FallRecord r;
  r.top = glm::vec3(float((f.x + g.x) / 2.0 + 0.5), float(level + 0.85), float((f.y + g.y) / 2.0 + 0.5));
  r.dir = glm::vec3(float(e.x), 0.0f, float(e.y));
  r.drop = float(drop);
  w_.falls_.push_back(r);
}

// Walks from a to b in half steps and lays a channel whose surface can stay level or go down, but
// not up. Each step finds its columns, lowers the surface if the ground asks for it, records a
// waterfall at a drop, then digs the bed and closes the banks. It ends on joining a lake or
// shortly past b.
void Generator::river(dvec2 a, dvec2 b) {
  const dvec2 e = unit(b - a);
  const dvec2 q(-e.y, e.x);
  const double T = len(b - a);
  const ivec2 start = rnd(a);
  int s = w_.height_at(start.x, start.y);
  // If there is water near ground level at the start, the river takes over its surface, so one
  // that begins in a lake leaves at the lake's level. Otherwise it begins at ground height and the
  // rule further down lowers it.
  for (int y = s + 4; y >= s - 3; --y)
    if (w_.is_water(start.x, y, start.y)) {
      s = y;
      break;
    }
  int prev_s = s;
  dvec2 prev_p = a;
  double t = 0.0;
  std::vector<ivec2> bed;
  // Runs 4 past b so that the channel reaches into the target lake instead of stopping on its
  // shore.
  while (t < T + 4.0) {
    t += 0.5;
    // The slow sine makes the curves, up to 5 columns to the side. The second one is 0 at t = 0
    // and at T, so the sway fades out and the river still meets both end points. The clamp keeps
    // it at 0 in the stretch beyond b.
    double bend = 5.0 * std::sin(0.09 * t) * std::sin(PI * std::clamp(t / T, 0.0, 1.0));
    dvec2 p = avoid_towns(a + t * e + bend * q);
    ivec2 k = rnd(p);
    // The first 3 units are exempt, or a river starting in a lake would end in it at once. After
    // that the search goes from the current surface down 7 layers; a lake surface below the river
    // gets a closing waterfall. If no water is found in that span, the river carries on.
    if (t > 3.0 && w_.is_lake(k.x, k.y)) {
      bool joined = false;
      for (int j = s; j >= s - 7; --j)
        if (w_.is_water(k.x, j, k.y)) {
          if (j < prev_s) add_fall(prev_p, p, prev_s, prev_s - j);
          joined = true;
          break;
        }
      if (joined) return;
    }
    bed.clear();
    // Four samples across the flow. After rounding, several may hit the same column, hence the
    // duplicate test. Columns that are already wet are left out, so this river doesn't dig up its
    // own earlier steps or other water.
    for (double wv : {-1.6, -0.6, 0.6, 1.6}) {
      ivec2 c = rnd(p + wv * q);
      if (w_.is_wet(c.x, c.y) || std::find(bed.begin(), bed.end(), c) != bed.end()) continue;
      bed.push_back(c);
    }
    // Nothing new to dig here. s, prev_s and prev_p stay unchanged, so the next fall is measured
    // from the last stretch really laid.
    if (bed.empty()) continue;
    int m = 1 << 20;
    for (const auto& c : bed) m = std::min(m, w_.height_at(c.x, c.y));
    // Keeps the surface at least one layer below the lowest ground it crosses. With s = 5 and
    // lowest ground 4, s becomes 3: the fall drops 2, the bed goes to 2 and the water lies at 3.
    if (m <= s) s = m - 1;
    // Drops within the first unit are not recorded as waterfalls, because there the surface is
    // still settling from the starting height.
    if (s < prev_s && t > 1.0) add_fall(prev_p, p, prev_s, prev_s - s);
    for (const auto& c : bed) {
      set_wet(c.x, c.y);
      set_hov(c.x, c.y, s - 1);
      set_tov(c.x, c.y, w_.rng_.randf() < 0.3 ? STONE : SAND);
      set_water(c.x, s, c.y, true);
    }
    // The banks: dry ground lower than the surface is raised to it, so the water has a side to lie
    // against. About half of the bank columns turn to sand, except roads, which keep their
    // surface.
    for (double wv : {-2.6, 2.6}) {
      ivec2 c = rnd(p + wv * q);
      if (!w_.is_wet(c.x, c.y) && w_.height_at(c.x, c.y) < s) set_hov(c.x, c.y, s);
      if (!w_.is_wet(c.x, c.y) && !w_.is_road(c.x, c.y) && w_.rng_.randf() < 0.5) set_tov(c.x, c.y, SAND);
    }
    prev_s = s;
    prev_p = p;
  }
}

void Generator::swamp_pools() {
  for (int x = -600; x <= -101; ++x)
    for (int z = -600; z <= -101; ++z) {
      // Columns that an earlier pass has shaped are skipped, so this must run after the passes
      // whose ground it should respect. The last test also drops a border strip: (-110, -300) is
      // skipped because 110 is under 116.
      if (w_.is_wet(x, z) || w_.has_hov(x, z) || w_.region_at(x, z) != RegionId::Pantano || std::min(-x, -z) < 116)
        continue;
      if (w_.forest_.get(1.4 * x, 1.4 * z) > 0.4) {
        set_wet(x, z);
        // Bed at -1 and water at 0 give a pool one layer deep.
        set_hov(x, z, -1);
        set_tov(x, z, MUD);
        set_water(x, 0, z, true);
      }
    }
}

void Generator::bridges() {
  int decks = 0;
  // Goes through the road entries, so it needs the final set of roads and waters; a road or river
  // laid afterwards would get no bridge.
  const std::vector<RoadEntry> entries = w_.road_entries();
  for (const auto& r : entries) {
    const ivec2 k = r.col;
    if (!w_.is_wet(k.x, k.y)) continue;
    auto lv = w_.water_level(k.x, k.y);
    if (!lv) continue;
    // The plank takes the place of the surface water in the same layer, so the deck lies level
    // with the water. The column keeps its wet flag, which still keeps props and buildings off it.
    set_water(k.x, *lv, k.y, false);
    set_extra(k.x, *lv, k.y, PLANK);
    ++decks;
    // The direction across the road, along which both sides are searched for the railing.
    const dvec2 q = *w_.road_dir(k.x, k.y);
    for (int sigma : {-1, 1})
      for (int step = 1; step <= 2; ++step) {
        // Steps outward to the first column that is not road. From the edge of a three-wide road
        // that is step 1, from the middle step 2. If that column still has water it gets a log and
        // a rail block on top; on dry land the search stops without a railing.
        ivec2 rk = rnd(dvec2(k) + double(sigma * step) * q);
        if (w_.is_road(rk.x, rk.y)) continue;
        auto rl = w_.water_level(rk.x, rk.y);
        if (!w_.is_wet(rk.x, rk.y) || !rl) break;
        set_water(rk.x, *rl, rk.y, false);
        set_extra(rk.x, *rl, rk.y, LOG);
        set_extra(rk.x, *rl + 1, rk.y, (rk.x + rk.y) % 3 == 0 ? LOG : PLANK);
        break;
      }
  }
  w_.bridge_decks_ = decks;
  log::printf("pontes: %d tábuas", decks);
}

// ---- capital, houses, roads, towns -------------------------------------------------------------

void Generator::plaza() {
  auto& rng = w_.rng_;
  // Levels a disc of radius 13 to height 0. city_ground() leaves this same disc alone, which is
  // why the paving laid here survives it.
  for (int x = -13; x <= 13; ++x)
    for (int z = -13; z <= 13; ++z) {
      double l = len(x, z);
      if (l > 13.0) continue;
      set_hov(x, z, 0);
      // Paves a ring from 4.5 to 6.5 and a centre of radius 1.8. The columns between keep their
      // natural top.
      if ((l >= 4.5 && l <= 6.5) || l < 1.8) set_tov(x, z, rng.randf() > 0.15 ? BRICK : MOSS);
    }
  for (ivec2 p : {ivec2{5, 5}, ivec2{-5, 5}, ivec2{5, -5}, ivec2{-5, -5}}) {
    int h = int(rng.randi_range(2, 4));
    for (int y = 1; y <= h; ++y) set_extra(p.x, y, p.y, rng.randf() < 0.3 ? MOSS : BRICK);
  }
  // A gateway: two posts four blocks high at x = -2 and 2, joined by a beam of five blocks at
  // height 5.
  for (int y = 1; y <= 4; ++y) {
    set_extra(-2, y, -9, BRICK);
    set_extra(2, y, -9, BRICK);
  }
  for (int x = -2; x <= 2; ++x) set_extra(x, 5, -9, rng.randf() < 0.35 ? MOSS : BRICK);
}

// Lays a road three columns wide from a to b. da and db are unit vectors pointing out of each end
// towards the road, so the db of a road arriving from the west is -x. Straight pieces at both ends
// make it leave gates squarely, and a cubic Bezier curve joins them.
void Generator::road_curve(dvec2 a, dvec2 da, dvec2 b, dvec2 db) {
  const double dist = len(b - a);
  const double straight = std::min(10.0, 0.2 * dist);
  const dvec2 a2 = a + straight * da, b2 = b + straight * db;
  const double handle = 0.4 * len(b2 - a2);
  // About two curve samples per unit of distance, so the segments are short enough to look round;
  // at least 8 for very short roads.
  const int n = std::max(8, int(2.0 * dist));
  const dvec2 p0 = a2, p1 = a2 + handle * da, p2 = b2 + handle * db, p3 = b2;
  std::vector<dvec2> pts;
  pts.reserve(size_t(n) + 3);
  pts.push_back(a);
  for (int i = 0; i <= n; ++i) {
    double u = double(i) / n, v = 1.0 - u;
    pts.push_back(v * v * v * p0 + 3.0 * v * v * u * p1 + 3.0 * v * u * u * p2 + u * u * u * p3);
  }
  pts.push_back(b);
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    dvec2 d = pts[i + 1] - pts[i];
    double L = len(d);
    // Coinciding points have no direction; dividing by L would give NaN.
    if (L < 0.01) continue;
    dvec2 e = d / L, q(-e.y, e.x);
    // The position is computed from a whole-number counter, so no rounding error builds up along
    // the segment. The half-unit step is there to leave no gaps between rounded columns.
    for (int si = 0;; ++si) {
      double s = 0.5 * si;
      if (s > L) break;
      dvec2 p = pts[i] + s * e;
      for (int wv = -1; wv <= 1; ++wv) {
        int x = rnd(p.x + wv * q.x), z = rnd(p.y + wv * q.y);
        // set_road and set_tov would clamp an outside column onto the border, so it must be
        // rejected here. Roads also stop at the ocean.
        if (!in_bounds(x, z) || w_.is_ocean(x, z)) continue;
        // Where an earlier pass changed the height, such as a plateau, its surface block is kept.
        // The column still becomes a road, so it counts for bridges and for the tests with
        // is_road.
        bool keep_top = w_.has_hov(x, z) && w_.height_at(x, z) != w_.procedural_height(x, z);
        if (!keep_top) set_tov(x, z, PATH);
        set_road(x, z, q);
      }
    }
  }
}

void Generator::roads() {
  // Distances from a centre at which roads begin: VR for the capital, TR for the posts. Each of
  // the four axis roads runs to its post, then leaves it on the far side and goes on to 540.
  const double VR = 37.0, TR = 27.0;
  const std::pair<ivec2, RegionId> axes[4] = {
      {{1, 0}, RegionId::Deserto}, {{0, -1}, RegionId::Ancestral}, {{-1, 0}, RegionId::Canions}, {{0, 1}, RegionId::Savana}};
  for (const auto& [ui, reg] : axes) {
    dvec2 u(ui), t(post_of(reg).site);
    road_curve(VR * u, u, t - TR * u, -u);
    road_curve(t + TR * u, u, 540.0 * u, -u);
  }
  // Links the outer posts in a closed ring; the modulo joins the last one back to the first. Each
  // road uses the gates that best face the other town.
  for (size_t i = 0; i < OUTER.size(); ++i) {
    dvec2 a(post_of(OUTER[i].region).site), b(post_of(OUTER[(i + 1) % OUTER.size()].region).site);
    dvec2 ga(best_gate(a, b)), gb(best_gate(b, a));
    road_curve(a + TR * ga, ga, b + TR * gb, gb);
  }
  // These two posts are tied to the line x = 0 at their own z, rather than straight to another
  // town.
  for (RegionId reg : {RegionId::Pantano, RegionId::Picos}) {
    dvec2 t(post_of(reg).site), target(0.0, t.y);
    dvec2 g(best_gate(t, target));
    road_curve(t + TR * g, g, target, -unit(target - t));
  }
}

// (ax, az) is the column in the world and (x, z) the same column relative to the town's centre.
// Returns true if it belongs to one of the two crossing streets or the ring, so that the caller
// can pave the rest differently.
bool Generator::street(int ax, int az, int x, int z, double ring_lo, double ring_hi) {
  const double l = len(x, z);
  if (!(std::abs(x) <= 1 || std::abs(z) <= 1 || (l > ring_lo && l < ring_hi))) return false;
  set_tov(ax, az, COBBLE);
  // Ring columns off the two streets get no road entry.
  if (std::abs(z) <= 1)
    set_road(ax, az, {0.0, 1.0});
  else if (std::abs(x) <= 1)
    set_road(ax, az, {1.0, 0.0});
  return true;
}

void Generator::lamps(glm::ivec2 c, std::initializer_list<int> ts, BlockId post) {
  for (int t : ts)
    for (const auto& dir : AXES) {
      // t columns out along a direction and 3 to the side, which clears the three-wide street. The
      // sideways vector is the direction turned by 90 degrees, so for t = 10 the lamps stand at
      // (10, 3), (-10, -3), (-3, 10) and (3, -10).
      const ivec2 col = c + t * dir + 3 * ivec2{-dir.y, dir.x};
      // Assumes ground at height 0, so layer 1 is the first free one. Lamps that would stand in
      // water or inside a building are left out, which is why houses come first.
      if (w_.is_wet(col.x, col.y) || w_.block_at(col.x, 1, col.y) != AIR) continue;
      for (int y = 1; y <= 3; ++y) set_extra(col.x, y, col.y, post);
      w_.fires_.push_back({float(col.x + 0.5), 4.0f, float(col.y + 0.5)});
    }
}

// Both ends are included. Callers pass a house's footprint widened by one column, so that the
// roof's overhang stays clear of water too.
bool Generator::any_wet(int x0, int z0, int x1, int z1) const {
  for (int x = x0; x <= x1; ++x)
    for (int z = z0; z <= z1; ++z)
      if (w_.is_wet(x, z)) return true;
  return false;
}

void Generator::city_ground() {
  for (int x = -CITY_LAND; x <= CITY_LAND; ++x)
    for (int z = -CITY_LAND; z <= CITY_LAND; ++z) {
      double l = len(x, z);
      // The plaza has already shaped this disc.
      if (l <= 13.0) continue;
      set_hov(x, z, 0);
      // Clears what roads() laid inside the city before street() enters the two straight streets
      // again; in the other order it would delete them. The PATH tops go too, so the natural top
      // shows once more.
      remove_road(x, z);
      if (w_.has_tov(x, z) && w_.top_at(x, z) == PATH) clear_tov(x, z);
      if (!street(x, z, x, z, 13.0, 15.2) && std::abs(x) <= CITY_R && std::abs(z) <= CITY_R &&
          (std::abs(x) == 2 || std::abs(z) == 2))
        set_tov(x, z, BRICK);  // kerbs along both streets
    }
}

// A wall two columns thick around c: t = 0 is the ring at distance R and t = 1 the one outside it.
// Wet columns are left open from bottom to top.
void Generator::wall_ring(ivec2 c, int R, int top, int gate_h, BlockId block, bool draws) {
  for (int i = -R; i <= R + 1; ++i)
    for (int side = 0; side < 4; ++side)
      for (int t = 0; t <= 1; ++t) {
        ivec2 o = side == 0 ? ivec2{i, -R - t} : side == 1 ? ivec2{i, R + t} : side == 2 ? ivec2{-R - t, i} : ivec2{R + t, i};
        int x = c.x + o.x, z = c.y + o.y;
        if (w_.is_wet(x, z)) continue;
        const int a = i;
        // Gates are five wide, in the middle of each side. They are open up to gate_h and the wall
        // runs on above: with top 7 and gate_h 5, layers 6 and 7 close over the opening.
        const bool gate = std::abs(a) <= 2;
        for (int y = 1; y <= top; ++y) {
          if (gate && y <= gate_h) continue;
          BlockId b = block;
          // Draws are taken only when draws is set, so the plain town walls leave the shared
          // random sequence untouched.
          if (draws && y >= 3) b = w_.rng_.randf() < 0.7 ? STONE : BRICK;
          set_extra(x, y, z, b);
        }
        // Battlements on the inner ring, on every second column.
        if (t == 0 && a % 2 == 0) set_extra(x, top + 1, z, block);
      }
}

// A hollow tower of five by five columns with a closed top layer. Corner towers get a spire; the
// others carry a fire on the platform. It is built over the wall, and its blocks replace wall
// blocks in the same cells.
void Generator::tower(ivec2 c, int top, bool corner, BlockId block, bool draws, BlockId spire, bool slits) {
  for (int dx = -2; dx <= 2; ++dx)
    for (int dz = -2; dz <= 2; ++dz) {
      int x = c.x + dx, z = c.y + dz;
      if (w_.is_wet(x, z)) continue;
      bool shell = std::abs(dx) == 2 || std::abs(dz) == 2;
      for (int y = 1; y <= top; ++y) {
        if (!shell && y != top) continue;
        set_extra(x, y, z, draws ? (w_.rng_.randf() < 0.75 ? STONE : BRICK) : block);
      }
      if (shell && (dx + dz) % 2 == 0) set_extra(x, top + 1, z, block);
    }
  // The openings are cut after the shell is up, by taking blocks back out at height 6 on the +x
  // and -x sides.
  if (slits) {
    remove_extra(c.x + 2, 6, c.y);
    remove_extra(c.x - 2, 6, c.y);
  }
  // Like the shell, the spire and the platform fire leave water columns alone (a tower at a
  // lake's edge would otherwise hang roof blocks over the water where its shell is missing).
  if (corner) {
    for (int s = 0; s <= 3; ++s) {
      // Four square rings that shrink from 7 to 5, 3 and 1 columns as they rise. For top = 11 they
      // lie at heights 13 to 16.
      int ring = 3 - s;
      for (int dx = -ring; dx <= ring; ++dx)
        for (int dz = -ring; dz <= ring; ++dz)
          if (std::max(std::abs(dx), std::abs(dz)) == ring && !w_.is_wet(c.x + dx, c.y + dz))
            set_extra(c.x + dx, top + 2 + s, c.y + dz, spire);
    }
  } else if (!w_.is_wet(c.x, c.y)) {
    w_.fires_.push_back({float(c.x + 0.5), float(top + 1), float(c.y + 0.5)});
  }
}

// The twelve tower sites of a wall ring of half-size R: corners, then five cells to each side
// of every gate centre.
static std::vector<std::pair<ivec2, bool>> tower_sites(int R) {
  std::vector<std::pair<ivec2, bool>> out;
  for (ivec2 c : {ivec2{-R, -R}, ivec2{R, -R}, ivec2{-R, R}, ivec2{R, R}}) out.push_back({c, true});
  for (ivec2 g : {ivec2{0, -R}, ivec2{0, R}, ivec2{-R, 0}, ivec2{R, 0}}) {
    // Runs along the wall at this gate. A tower reaches 2 columns from its centre, so at distance
    // 5 it covers columns 3 to 7 and begins right beside the opening, which spans -2 to 2.
    ivec2 along = g.x == 0 ? ivec2{1, 0} : ivec2{0, 1};
    out.push_back({g + 5 * along, false});
    out.push_back({g - 5 * along, false});
  }
  return out;
}

// Builds walls, gable roof and perhaps a chimney, on ground at height 0. x0 and z0 are world
// columns, but cx and cz give the house's position relative to its town's centre and serve only to
// choose the door's side.
bool Generator::house(int x0, int z0, int w, int d, int cx, int cz) {
  // house_style_ is set while a town builds its houses; when it is null the default blocks of the
  // capital are used.
  const BlockId base = house_style_ ? house_style_->base : STONE;
  const BlockId frame = house_style_ ? house_style_->frame : LOG;
  const BlockId fill = house_style_ ? house_style_->fill : PLASTER;
  const BlockId roof = house_style_ ? house_style_->roof : ROOF;
  const int x1 = x0 + w - 1, z1 = z0 + d - 1;
  // The door goes in the wall facing the centre, on the axis where the house lies further out. A
  // house at (24, 14) gets it in its x0 wall.
  ivec2 door = std::abs(cx) > std::abs(cz) ? ivec2{cx > 0 ? x0 : x1, (z0 + z1) / 2}
                                           : ivec2{(x0 + x1) / 2, cz > 0 ? z0 : z1};
  for (int x = x0; x <= x1; ++x)
    for (int z = z0; z <= z1; ++z) {
      bool edge_x = x == x0 || x == x1, edge_z = z == z0 || z == z1;
      if (!edge_x && !edge_z) continue;
      bool corner = edge_x && edge_z;
      bool is_door = x == door.x && z == door.y;
      for (int y = 1; y <= 4; ++y) {
        if (is_door && y <= 2) continue;
        // Windows: every third column starting next to a corner, left open at height 3. A wall of
        // 7 has them at offsets 1 and 4; a wall of 5 just at 1, since offset 4 is the corner.
        if (y == 3 && !corner && !is_door &&
            (((x - x0) % 3 == 1 && x > x0 && x < x1) || ((z - z0) % 3 == 1 && z > z0 && z < z1)))
          continue;
        BlockId b = y == 1 ? base : ((corner || y == 4) ? frame : fill);
        set_extra(x, y, z, b);
      }
    }
  // Gable roof: a along the ridge, b across it.
  const bool along_x = w >= d;
  // The roof sticks out one column beyond the walls on all four sides.
  const int a0 = (along_x ? x0 : z0) - 1, a1 = (along_x ? x1 : z1) + 1;
  const int b0 = (along_x ? z0 : x0) - 1, b1 = (along_x ? z1 : x1) + 1;
  auto put = [&](int a, int y, int b, BlockId blk) {
    if (along_x) set_extra(a, y, b, blk); else set_extra(b, y, a, blk);
  };
  auto empty = [&](int a, int y, int b) {
    return (along_x ? w_.block_at(a, y, b) : w_.block_at(b, y, a)) == AIR;
  };
  int layers = 0;
  // The two slopes start at opposite eaves and move one in and one up per layer until they meet.
  // With d = 5 and the ridge along x, the span is 7, giving 4 layers at heights 5 to 8.
  for (int s = 0; b0 + s <= b1 - s; ++s, ++layers) {
    int y = 5 + s;
    for (int a = a0; a <= a1; ++a) {
      put(a, y, b0 + s, roof);
      put(a, y, b1 - s, roof);
    }
    // Fills the triangles above the two end walls, between the slopes. The check for an empty cell
    // keeps blocks that are already there.
    for (int a : {a0 + 1, a1 - 1})
      for (int b = b0 + s + 1; b < b1 - s; ++b)
        if (empty(a, y, b)) put(a, y, b, fill);
  }
  // The chimney rises two blocks above the ridge: with 4 layers it spans heights 5 to 10.
  if (w_.rng_.randf() < 0.55)
    for (int y = 5; y <= 5 + layers + 1; ++y) set_extra(x0 + 1, y, z0 + 1, BRICK);
  return true;
}

void Generator::city() {
  auto& rng = w_.rng_;
  wall_ring({0, 0}, CITY_R, 7, 5, STONE, true);
  int towers = 0;
  for (const auto& [c, corner] : tower_sites(CITY_R)) {
    tower(c, corner ? 11 : 10, corner, STONE, true, ROOF, true);
    ++towers;
  }
  struct Protected {
    double x, z, r;
  };
  // Circles that houses must keep away from. The first one surrounds the ruin that ruins() has
  // already built at (-18, -16).
  const Protected prot[] = {{-18, -16, 6.5}, {-9, 8, 4.0}, {9.5, 8.5, 4.0}, {3.5, -2.5, 3.0}};
  int houses = 0;
  for (int gx : {-31, -21, -11, -1, 9, 19, 29})
    for (int gz : {-31, -21, -11, -1, 9, 19, 29}) {
      int cx = gx + 5, cz = gz + 5;
      // Lot centres run from -26 to 34 in steps of 10. Those at -6 and 4 are too close to a
      // street, and 19 keeps the surroundings of the plaza open; (14, 14) is 19.8 away and just
      // passes.
      if (std::abs(cx) < 7 || std::abs(cz) < 7 || len(cx, cz) < 19.0) continue;
      int w = int(rng.randi_range(5, 7));
      int d = int(rng.randi_range(5, 6));
      int x0 = cx - w / 2, z0 = cz - d / 2;
      // The size was drawn before this test, so a lot rejected here has still used two random
      // numbers. Moving the test up would change the houses that follow.
      if (!(x0 >= -31 && z0 >= -31 && x0 + w <= 31 && z0 + d <= 31)) continue;
      bool bad = false;
      for (const auto& p : prot)
        if (len(cx - p.x, cz - p.z) < p.r + 4.0) bad = true;
      if (bad || any_wet(x0 - 1, z0 - 1, x0 + w, z0 + d)) continue;
      if (house(x0, z0, w, d, cx, cz)) ++houses;
    }
  lamps({0, 0}, {10, 19, 28}, LOG);
  deco("fishing_statue_w_rod_mossy", 7.5, -7.5, -0.75 * PI);
  deco("blacksmith_sign", 6.0, 4.5, 0.5 * PI);
  deco("market_stall", -4.5, 17.5, 0.0);
  deco("market_stall", 4.5, 17.5, PI);
  deco("market_stall", 17.5, -4.5, 0.5 * PI);
  deco("torch_long_blue", -21.0, -11.5);
  deco("torch_long_blue", -15.0, -11.5);
  for (const auto& g : GATES) {
    ivec2 along = g.x == 0 ? ivec2{1, 0} : ivec2{0, 1};
    for (int s : {-1, 1})
      deco("banner", 32.0 * g.x + 4.0 * s * along.x + 0.5, 32.0 * g.y + 4.0 * s * along.y + 0.5,
           std::atan2(double(g.x), double(g.y)));
  }
  // A generator of its own with a fixed seed, so the number of props here can change without
  // disturbing the world's random sequence.
  Pcg32 crates(777);
  for (int i = 0; i < 26; ++i) {
    double a = crates.randf() * 2.0 * PI;
    double d = crates.randf_range(16.0, 31.0);
    double x = std::cos(a) * d, z = std::sin(a) * d;
    // Leaves the two main streets free.
    if (std::fabs(x) < 3.0 || std::fabs(z) < 3.0) continue;
    double p = crates.randf();
    const char* model = p < 0.45 ? "barrel" : (p < 0.8 ? "crate" : "crates_multiple");
    deco(model, x, z, crates.randf() * 2.0 * PI);
  }
  w_.house_count_ = houses;
  log::printf("Valmont: muralha, %d torres e %d casas", towers, houses);
}

void Generator::town(ivec2 c, RegionId region) {
  const TownStyle* st = town_style(region);
  // A region without a style gets no town at all, and no zones either.
  if (!st) return;
  const int R = TOWN_R;
  for (int x = -31; x <= 31; ++x)
    for (int z = -31; z <= 31; ++z)
      if (len(x, z) <= 30.5 && !w_.is_wet(c.x + x, c.y + z)) set_hov(c.x + x, c.y + z, 0);
  w_.clear_zones_.push_back({dvec2(c), 30.0});
  w_.safe_zones_.push_back({dvec2(c), 26.0});
  for (int x = -28; x <= 28; ++x)
    for (int z = -28; z <= 28; ++z) {
      int ax = c.x + x, az = c.y + z;
      if (w_.is_wet(ax, az)) continue;
      // Same order as in the capital: old road entries go first, then street() enters the town's
      // own streets.
      remove_road(ax, az);
      if (!street(ax, az, x, z, 7.5, 9.5) && std::abs(x) <= R && std::abs(z) <= R) set_tov(ax, az, st->ground);
    }
  wall_ring(c, R, 6, 4, st->wall, false);
  for (const auto& [o, corner] : tower_sites(R)) tower(c + o, corner ? 10 : 9, corner, st->tower, false, st->roof, false);
  // Borrowed for the houses of this town and set back to null after the loop, so that a later
  // house() call falls back to the default blocks.
  house_style_ = st;
  for (int gx : {-21, -12, -3, 6, 15})
    for (int gz : {-21, -12, -3, 6, 15}) {
      int hx = gx + 4, hz = gz + 4;
      // Lot centres are -17, -8, 1, 10 and 19. Those at 1 lie on a street, (-8, 10) is 12.8 from
      // the middle and is dropped, (10, 10) is 14.1 away and stays.
      if (std::abs(hx) < 6 || std::abs(hz) < 6 || len(hx, hz) < 13.0) continue;
      int w = int(w_.rng_.randi_range(5, 6));
      int d = int(w_.rng_.randi_range(4, 6));
      int x0 = hx - w / 2, z0 = hz - d / 2;
      if (!(x0 >= -21 && z0 >= -21 && x0 + w <= 21 && z0 + d <= 21)) continue;
      if (any_wet(c.x + x0 - 1, c.y + z0 - 1, c.x + x0 + w, c.y + z0 + d)) continue;
      // The corner is given in world columns but the last two arguments relative to the town, so
      // that the door faces this town's centre and not the capital.
      house(c.x + x0, c.y + z0, w, d, hx, hz);
    }
  house_style_ = nullptr;
  fire_ring(c, 0);
  lamps(c, {11, 18}, st->frame == CRYSTAL ? LOG : st->frame);
  // Comes after walls, houses and lamps because deco() refuses occupied columns.
  decorate_town(c, R, region);
  if (region == RegionId::Vazio)
    for (ivec2 o : {ivec2{5, 5}, ivec2{-5, 5}, ivec2{5, -5}, ivec2{-5, -5}})
      for (int y = 1; y <= 3; ++y) set_extra(c.x + o.x, y, c.y + o.y, CRYSTAL);
}

void Generator::decorate_town(ivec2 c, int R, RegionId region) {
  // Seeded from the site, so a town's props don't draw on the shared sequence and don't depend on
  // the order in which towns are built.
  Pcg32 rng(hash_pair(c.x, c.y));
  for (const auto& g : GATES) {
    ivec2 along = g.x == 0 ? ivec2{1, 0} : ivec2{0, 1};
    for (int s : {-1, 1})
      deco("banner", c.x + (R - 2) * g.x + 4.0 * s * along.x + 0.5, c.y + (R - 2) * g.y + 4.0 * s * along.y + 0.5,
           std::atan2(double(g.x), double(g.y)));
  }
  bool market = region == RegionId::Savana || region == RegionId::Deserto || region == RegionId::Canions ||
                region == RegionId::Selva;
  // Four regions have a market in any case; for the others it is an even chance. The draw is made
  // just for those others.
  if (!market) market = rng.randf() < 0.5;
  if (market) {
    deco("market_stall", c.x - 4.5, c.y + 15.5, 0.0);
    deco("market_stall", c.x + 4.5, c.y + 15.5, PI);
  }
  for (int i = 0; i < 14; ++i) {
    double a = rng.randf() * 2.0 * PI;
    double d = rng.randf_range(10.5, 21.0);
    double x = c.x + d * std::cos(a), z = c.y + d * std::sin(a);
    if (std::fabs(x - c.x) < 2.5 || std::fabs(z - c.y) < 2.5) continue;
    double p = rng.randf();
    const char* model = p < 0.45 ? "barrel" : (p < 0.8 ? "crate" : "crates_multiple");
    deco(model, x, z, rng.randf() * 2.0 * PI);
  }
  const char* torch = (region == RegionId::Necropole || region == RegionId::Vazio) ? "torch_long_blue" : "torch_long";
  for (ivec2 o : {ivec2{3, 9}, ivec2{-3, -9}, ivec2{9, -3}, ivec2{-9, 3}})
    deco(torch, c.x + o.x + 0.5, c.y + o.y + 0.5);
  if (region == RegionId::Necropole) {
    const char* graves[3] = {"gravestone_1", "gravestone_2weathered", "gravestone_3"};
    for (int i = 0; i < 8; ++i) {
      // Each grave lies at a random angle on a circle of radius 18, turned by that angle, with the
      // three models used in turn.
      double a = rng.randf() * 2.0 * PI;
      deco(graves[i % 3], c.x + 18.0 * std::cos(a), c.y + 18.0 * std::sin(a), a);
    }
  }
}

// ---- landmarks ---------------------------------------------------------------------------------

void Generator::ring_ruin(dvec2 c, double r, int h1, int h2) {
  // Six samples per unit of radius, a little under the circumference, so that about one falls on
  // each column of the ring. A quarter of them are left out as gaps.
  const int n = int(6.0 * r);
  for (int a = 0; a < n; ++a) {
    if (w_.rng_.randf() < 0.25) continue;
    double th = 2.0 * PI * a / n;
    ivec2 col = rnd(c + r * dvec2(std::cos(th), std::sin(th)));
    // Read per column, so the wall follows uneven ground.
    int G = w_.height_at(col.x, col.y);
    int h = int(w_.rng_.randi_range(h1, h2));
    for (int y = G + 1; y <= G + h; ++y) set_extra(col.x, y, col.y, w_.rng_.randf() < 0.35 ? MOSS : BRICK);
  }
}

void Generator::ruins() {
  ring_ruin({22, 18}, 3.0, 1, 3);
  ring_ruin({-18, -16}, 3.5, 1, 3);
  ring_ruin({50, 40}, 4.0, 1, 3);
}

void Generator::goblin_camp(ivec2 c) {
  // Taken before flattening: the camp keeps the height of its centre column, and everything in it
  // is built from L upwards.
  const int L = w_.height_at(c.x, c.y);
  flatten(dvec2(c), 7.5, L);
  w_.clear_zones_.push_back({dvec2(c), 8.5});
  for (int x = -6; x <= 6; ++x)
    for (int z = -6; z <= 6; ++z)
      if (len(x, z) < 6.5) set_tov(c.x + x, c.y + z, DIRT);
  for (int a = 0; a <= 27; ++a) {
    // Of 28 positions on the circle, 0, 7, 14 and 21 stay open as four entrances.
    if (a % 7 == 0) continue;
    double th = 2.0 * PI * a / 28.0;
    ivec2 col = c + rnd(6.5 * dvec2(std::cos(th), std::sin(th)));
    int top = L + (a % 2 == 0 ? 2 : 3);
    for (int y = L + 1; y <= top; ++y) set_extra(col.x, y, col.y, LOG);
  }
  fire_ring(c, L);
}

void Generator::outpost() {
  const ivec2 c = rnd(OUTPOST);
  flatten(OUTPOST, 14.0, 0);
  w_.clear_zones_.push_back({OUTPOST, 15.0});
  for (int x = -14; x <= 14; ++x)
    for (int z = -14; z <= 14; ++z) {
      double l = len(x, z);
      if (l < 6.5)
        set_tov(c.x + x, c.y + z, PLANK);
      else if (l < 14.0)
        set_tov(c.x + x, c.y + z, FOREST);
    }
  for (int a = 0; a <= 35; ++a) {
    // Skips two posts in every nine, which leaves four openings, each two posts wide, in the
    // circle of 36.
    if (a % 9 < 2) continue;
    double th = 2.0 * PI * a / 36.0;
    ivec2 col = c + rnd(13.0 * dvec2(std::cos(th), std::sin(th)));
    for (int y = 1; y <= 3; ++y) set_extra(col.x, y, col.y, LOG);
    if (a % 3 == 0) set_extra(col.x, 4, col.y, LEAVES);
  }
  fire_ring(c + ivec2{0, 3}, 0);
}

void Generator::citadel() {
  const ivec2 c = CITADEL;
  auto& rng = w_.rng_;
  flatten(dvec2(c), 18.0, 0);
  w_.clear_zones_.push_back({dvec2(c), 15.0});
  for (int x = -12; x <= 12; ++x)
    for (int z = -12; z <= 12; ++z) {
      int ax = c.x + x, az = c.y + z;
      // Inner columns just get a floor. What gets past this block is the outline where x or z is
      // 12 off the centre, and that becomes the wall.
      if (std::abs(x) < 12 && std::abs(z) < 12) {
        if (std::abs(x) < 11 && std::abs(z) < 11) set_tov(ax, az, (x + z) % 3 == 0 ? MOSS : BRICK);
        continue;
      }
      if (std::abs(x) < 3 && z == 12) continue;  // the gate
      if (rng.randf() < 0.2) continue;           // a gap
      int h = int(rng.randi_range(2, 5));
      for (int y = 1; y <= h; ++y) set_extra(ax, y, az, rng.randf() < 0.3 ? MOSS : BRICK);
    }
  for (ivec2 o : {ivec2{-12, -12}, ivec2{12, -12}, ivec2{-12, 12}, ivec2{12, 12}})
    for (int dx = -1; dx <= 1; ++dx)
      for (int dz = -1; dz <= 1; ++dz) {
        // Each of the nine columns of a corner tower gets its own height, from 4 to 7 blocks,
        // which gives a broken top.
        int n = int(rng.randi_range(5, 8));
        for (int y = 1; y <= n - 1; ++y)
          set_extra(c.x + o.x + dx, y, c.y + o.y + dz, rng.randf() < 0.7 ? STONE : BRICK);
      }
}

void Generator::forge_hold() {
  const ivec2 c = FORGE_HOLD;
  // This site lies at height 1, not 0, so its blocks start at layer 2.
  flatten(dvec2(c), 15.0, 1);
  w_.clear_zones_.push_back({dvec2(c), 15.0});
  w_.safe_zones_.push_back({dvec2(c), 12.0});
  for (int x = -12; x <= 12; ++x)
    for (int z = -12; z <= 12; ++z) {
      int ax = c.x + x, az = c.y + z;
      if (std::abs(x) < 12 && std::abs(z) < 12) {
        set_tov(ax, az, (std::abs(x) < 2 || std::abs(z) < 2) ? PATH : BRICK);
        continue;
      }
      if (std::abs(x) < 3 && std::abs(z) == 12) continue;  // the two gates
      for (int y = 2; y <= 4; ++y)
        set_extra(ax, y, az, (y < 4 || (x + z) % 2 == 0) ? BASALT : BRICK);
    }
  const ivec2 corners[4] = {{-7, -7}, {7, -7}, {-7, 7}, {7, 7}};
  for (ivec2 o : corners) {
    ivec2 f = c + o;
    // A hearth in each quarter: a basalt slab at layer 2, one brick on it, and the fire above that
    // at height 4.
    for (int dx = -1; dx <= 1; ++dx)
      for (int dz = -1; dz <= 1; ++dz) set_extra(f.x + dx, 2, f.y + dz, BASALT);
    set_extra(f.x, 3, f.y, BRICK);
    w_.fires_.push_back({float(f.x + 0.5), 4.0f, float(f.y + 0.5)});
  }
  for (ivec2 o : {ivec2{-12, -12}, ivec2{12, -12}, ivec2{-12, 12}, ivec2{12, 12}})
    for (int dx = -1; dx <= 1; ++dx)
      for (int dz = -1; dz <= 1; ++dz)
        for (int y = 2; y <= 7; ++y) set_extra(c.x + o.x + dx, y, c.y + o.y + dz, BASALT);
}

void Generator::rift_monument() {
  const ivec2 c = RIFT_MONUMENT;
  flatten(dvec2(c), 13.0, 0);
  w_.clear_zones_.push_back({dvec2(c), 13.0});
  for (int x = -11; x <= 11; ++x)
    for (int z = -11; z <= 11; ++z) {
      double l = len(x, z);
      if (l >= 11.0) continue;
      set_tov(c.x + x, c.y + z, (x == z || l < 2.0) ? CRYSTAL : RIFT);
    }
  for (int a = 0; a <= 9; ++a) {
    double th = 2.0 * PI * a / 10.0;
    ivec2 col = c + rnd(9.0 * dvec2(std::cos(th), std::sin(th)));
    // Heights repeat 2, 3, 4, 5 round the circle.
    for (int y = 1; y <= 2 + a % 4; ++y) set_extra(col.x, y, col.y, CRYSTAL);
  }
  // The centre spire steps down from 8 blocks in the middle to 6 beside it and 4 at the corners.
  for (int dx = -1; dx <= 1; ++dx)
    for (int dz = -1; dz <= 1; ++dz)
      for (int y = 1; y <= 8 - 2 * (std::abs(dx) + std::abs(dz)); ++y) set_extra(c.x + dx, y, c.y + dz, CRYSTAL);
}

void Generator::easter_egg() {
  const ivec2 p{-306, 333};
  const int h = w_.height_at(p.x, p.y);
  for (int x = -3; x <= 3; ++x)
    for (int z = -3; z <= 3; ++z) {
      // Levels the patch to the height of its centre column, read before the loop changes it.
      set_hov(p.x + x, p.y + z, h);
      set_tov(p.x + x, p.y + z, MOSS);
    }
  w_.clear_zones_.push_back({dvec2(p), 7.0});
  deco("gravestone_2weathered", -305.5, 333.5, 0.3);
  deco("corpse_skeleton", -305.4, 335.2, 1.2);
  deco("sword_rusty", -307.4, 334.6, 0.8);
  w_.notes_.push_back({glm::vec3(-305.5f, 0.0f, 334.4f), "Aqui descansa Harnoval\n\"Nunca desista!\""});
}

// Copies the live extras and the props into one list per chunk. They are copies, so an extra or
// prop added or removed after this pass would not show up in the lists.
void Generator::index_extras() {
  const size_t n = size_t(CHUNKS_PER_SIDE) * size_t(CHUNKS_PER_SIDE);
  w_.extra_chunks_.assign(n, {});
  w_.decor_chunks_.assign(n, {});
  auto slot = [](int x, int z) -> long {
    int cx = chunk_of(x), cz = chunk_of(z);
    if (!in_chunk_range(cx, cz)) return -1;
    // Row by row: z chooses the row and x the place in it, both counted from CHUNK_MIN. Chunks out
    // of range give -1 and their records are left out.
    return long(cz - CHUNK_MIN) * CHUNKS_PER_SIDE + (cx - CHUNK_MIN);
  };
  for (size_t i = 0; i < w_.extra_.size(); ++i) {
    if (!w_.extra_alive_[i]) continue;
    const auto& e = w_.extra_[i];
    long s = slot(e.cell.x, e.cell.z);
    if (s >= 0) w_.extra_chunks_[size_t(s)].push_back(e);
  }
  for (const auto& d : w_.decor_) {
    long s = slot(int(std::floor(d.pos.x)), int(std::floor(d.pos.z)));
    if (s >= 0) w_.decor_chunks_[size_t(s)].push_back(d);
  }
}

// ---- spots -------------------------------------------------------------------------------------

void Generator::enemy_spots() {
  // Wanted number of spots per region, in the order of REGIONS; the two must be kept in step.
  static constexpr int COUNTS[16] = {24, 32, 32, 32, 30, 28, 32, 32, 56, 56, 52, 56, 56, 52, 52, 52};
  auto& rng = w_.rng_;
  for (int ri = 0; ri < 16; ++ri) {
    const RegionInfo& info = REGIONS[size_t(ri)];
    const auto kinds = region_kinds(info.region);
    int W = 0;
    for (const auto& k : kinds) W += k.weight;
    const int L = info.outer() ? X_MAX : CORE;
    int placed = 0;
    // Tries random columns until the count is reached. The cap ends the loop where a region offers
    // few valid columns, which then simply gets fewer spots.
    for (int attempt = 0; attempt < 9000 && placed < COUNTS[ri]; ++attempt) {
      int x = int(rng.randi_range(-L + 4, L - 5));
      int z = int(rng.randi_range(-L + 4, L - 5));
      if (w_.region_at(x, z) != info.region || in_city(x, z) || w_.is_wet(x, z) || w_.is_shore(x, z) ||
          w_.is_safe(x, z))
        continue;
      BlockId top = w_.top_at(x, z);
      if (!is_ground_type(top) && top != STONE) continue;
      const double dist = len(x, z);
      // t goes from 0 at a region's near side to 1 at its far side and sets the level between low
      // and high. In Campos, a distance of 77.5 gives 37.5 / 75 = 0.5. In the outer regions it
      // reaches 1 ten columns before the coast radius.
      double t;
      if (info.region == RegionId::Campos)
        t = std::clamp((dist - 40.0) / 75.0, 0.0, 1.0);
      else if (!info.outer())
        t = std::clamp((std::max(std::abs(x), std::abs(z)) - 85) / 140.0, 0.0, 1.0);
      else
        t = std::clamp((dist - 240.0) / (w_.coast_r(x, z) - 250.0), 0.0, 1.0);
      int level = rnd(info.low + (info.high - info.low) * t) + int(rng.randi_range(-1, 1));
      level = std::clamp(level, info.low, info.high);
      // Weighted choice: subtract weights until the draw is used up. With weights 5, 3 and 2, a
      // draw of 6 leaves 1 after the first and falls below 0 at the second, which is taken.
      int r = int(rng.randi_range(1, W));
      std::string_view kind = kinds.empty() ? std::string_view{} : kinds.back().kind;
      for (const auto& k : kinds) {
        r -= k.weight;
        if (r <= 0) {
          kind = k.kind;
          break;
        }
      }
      EnemySpot s;
      // The id is the spot's position in the list, so spots must keep being appended and not
      // reordered.
      s.id = int(w_.enemy_spots_.size());
      s.pos = glm::vec3(float(x + 0.5), float(w_.height_at(x, z) + 1.3), float(z + 0.5));
      s.region = info.region;
      s.kind = std::string(kind);
      s.level = level;
      w_.enemy_spots_.push_back(std::move(s));
      ++placed;
    }
  }
  for (const auto& c : GOBLIN_CAMPS)
    for (int i = 0; i <= 4; ++i) {
      // Five spots on a circle of radius 3.5, inside the palisade at 6.5. They skip the filters
      // used above.
      dvec2 p = dvec2(c) + 3.5 * dvec2(std::cos(1.3 * i), std::sin(1.3 * i));
      EnemySpot s;
      s.id = int(w_.enemy_spots_.size());
      s.pos = glm::vec3(float(p.x), float(w_.height_at(int(p.x), int(p.y)) + 1.3), float(p.y));
      s.region = RegionId::Vale;
      s.kind = "bruto";
      s.level = int(rng.randi_range(14, 20));
      w_.enemy_spots_.push_back(std::move(s));
    }
}

void Generator::gather_spots() {
  auto& rng = w_.rng_;
  for (const auto& row : data::nodes_by_region()) {
    const std::optional<RegionId> region = region_from_id(row.region);
    // A row whose region id is unknown is passed over.
    if (!region) continue;
    const RegionInfo& info = region_info(*region);
    const int L = info.outer() ? X_MAX : CORE;
    for (const auto& [kind, count] : row.nodes) {
      int placed = 0;
      for (int attempt = 0; attempt < 6000 && placed < count; ++attempt) {
        int x = int(rng.randi_range(-L + 4, L - 5));
        int z = int(rng.randi_range(-L + 4, L - 5));
        if (w_.region_at(x, z) != *region || len(x, z) < 10.0 || w_.is_wet(x, z) || w_.is_shore(x, z)) continue;
        BlockId top = w_.top_at(x, z);
        if (!is_ground_type(top) && top != STONE) continue;
        int h = w_.height_at(x, z);
        // Needs the finished buildings: a node must not stand inside a wall or a prop block.
        if (w_.block_at(x, h + 1, z) != AIR) continue;
        GatherSpot g;
        g.pos = glm::vec3(float(x + 0.5), float(h + 1.0), float(z + 0.5));
        g.kind = std::string(kind);
        w_.gather_spots_.push_back(std::move(g));
        ++placed;
      }
    }
  }
  // Three fixed nodes near the capital, at radius 44, the middle one a different kind. They are
  // added in addition to the counted ones and without the column tests.
  for (int i = 0; i <= 2; ++i) {
    double a = 0.9 + 0.6 * i;
    dvec2 q = 44.0 * dvec2(std::cos(a), std::sin(a));
    GatherSpot g;
    g.pos = glm::vec3(float(q.x + 0.5), float(w_.height_at(int(q.x), int(q.y)) + 1.0), float(q.y + 0.5));
    g.kind = i == 1 ? "erva_musgo" : "veio_cobre";
    w_.gather_spots_.push_back(std::move(g));
  }
}

// ---- the pass order ----------------------------------------------------------------------------

void Generator::run() {
  // The order of the passes is part of the result. They read the heights, waters and roads left by
  // earlier ones and most share one random sequence, so moving or adding a pass can change
  // everything after it. The field must come first, since it resets the override layers.
  compute_field();
  plateau({40, -42}, 9.0, 2);
  plaza();
  roads();
  // After roads(), because it clears the road entries inside the city and lays the streets.
  city_ground();
  // A river's target lake has to exist before the river is dug, or the river would find nothing to
  // join.
  lake({22, 46}, 7.5);
  river({40, -42}, {22, 46});
  ruins();
  city();
  plateau({205, -185}, 11.0, 4);
  lake({185, -95}, 9.0);
  lake({150, 60}, 10.0);
  river({205, -185}, {185, -95});
  river({185, -84}, {150, 60});
  for (const auto& c : GOBLIN_CAMPS) goblin_camp(c);
  lake({-45, -160}, 6.0);
  lake({75, -125}, 8.0);
  river({-37, -158}, {75, -125});
  outpost();
  lake({-175, -160}, 10.0);
  lake({-100, 62}, 8.0);
  river({-171.5, -149.5}, {-100, 62});
  swamp_pools();
  citadel();
  forge_hold();
  rift_monument();
  lake({330, -255}, 9.0);
  river({338, -262}, {440, -370});
  lake({-255, -335}, 9.0);
  river({-262, -343}, {-335, -440});
  lake({110, 360}, 8.0);
  river({110, 369}, {150, 560});
  lake({-380, 90}, 8.0);
  river({-389, 92}, {-570, 140});
  lake({60, -470}, 7.0);
  // Towns level ground and replace road entries, so they come after the roads and rivers and
  // before the bridges.
  for (const auto& p : POSTS) town(p.site, p.region);
  w_.safe_zones_.push_back({{0.0, 0.0}, 15.0});
  w_.safe_zones_.push_back({OUTPOST, 15.0});
  bridges();
  easter_egg();
  // The last pass that writes extras or props has run by now; the spot passes below just read the
  // ground.
  index_extras();
  enemy_spots();
  gather_spots();
  w_.spawn_point_ = glm::vec3(0.5f, float(w_.height_at(0, 3) + 1.5), 3.5f);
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
  // Set only once all passes are through, so it stands for a complete world.
  generated_ = true;
  generation_ms_ = int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count());
  log::printf("mundo preparado em %d ms (%d pontos de inimigos, %d cachoeiras)", generation_ms_,
              int(enemy_spots_.size()), int(falls_.size()));
}

}  // namespace vo::terrain
