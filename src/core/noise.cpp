#include "core/noise.h"

#include <cmath>

#include "core/hash.h"

namespace vo {

// 2D simplex noise on a skewed triangular lattice. Corner gradients come from a hash of the
// lattice point and the seed (12 directions evenly spaced on the circle), and each corner
// contributes (r² - d²)⁴ · (g · d), which is smooth (C² continuous) across cells.

namespace {

constexpr double kF2 = 0.36602540378443864676;  // (sqrt(3) - 1) / 2
constexpr double kG2 = 0.21132486540518711775;  // (3 - sqrt(3)) / 6

struct Grad {
  double x, y;
};
// 24 unit directions, 15 degrees apart.
constexpr Grad kGrads[24] = {
    {1.0, 0.0},           {0.96592582628, 0.25881904510},  {0.86602540378, 0.5},
    {0.70710678119, 0.70710678119},  {0.5, 0.86602540378},  {0.25881904510, 0.96592582628},
    {0.0, 1.0},           {-0.25881904510, 0.96592582628}, {-0.5, 0.86602540378},
    {-0.70710678119, 0.70710678119}, {-0.86602540378, 0.5}, {-0.96592582628, 0.25881904510},
    {-1.0, 0.0},          {-0.96592582628, -0.25881904510}, {-0.86602540378, -0.5},
    {-0.70710678119, -0.70710678119}, {-0.5, -0.86602540378}, {-0.25881904510, -0.96592582628},
    {0.0, -1.0},          {0.25881904510, -0.96592582628},  {0.5, -0.86602540378},
    {0.70710678119, -0.70710678119}, {0.86602540378, -0.5}, {0.96592582628, -0.25881904510},
};

inline const Grad& grad_at(int32_t i, int32_t j, uint32_t seed) {
  uint32_t h = uint32_t(i) * 0x27d4eb2dU ^ uint32_t(j) * 0x165667b1U ^ seed;
  h ^= h >> 15;
  h *= 0x2c1b3c6dU;
  h ^= h >> 12;
  // Multiply-shift maps the hash uniformly onto the 24 directions.
  return kGrads[(uint64_t(h) * 24u) >> 32];
}

// floor() without a library call (plain SSE2 has no rounding instruction).
inline int32_t fast_floor(double v) {
  int32_t i = int32_t(v);
  return v < double(i) ? i - 1 : i;
}

inline double corner(double dx, double dy, const Grad& g) {
  double t = 0.5 - dx * dx - dy * dy;
  t = t > 0.0 ? t : 0.0;  // branch-free: the sign is unpredictable
  t *= t;
  return t * t * (g.x * dx + g.y * dy);
}

// Scales the raw sum to [-1, 1]: the maximum of the kernel sum for unit gradients is about
// 1/99.2; the value is clamped so that no rounding can step outside.
constexpr double kScale = 99.204334582718712976990005025589;

}  // namespace

Noise2::Noise2(int64_t seed, Params p) : p_(p) { set_seed(seed); }

void Noise2::set_seed(int64_t seed) { seed_ = seed; }

double Noise2::simplex_seeded(double x, double y, uint32_t seed) const {
  double s = (x + y) * kF2;
  int32_t i = fast_floor(x + s), j = fast_floor(y + s);
  double fi = double(i), fj = double(j);
  double t = (fi + fj) * kG2;
  double x0 = x - (fi - t), y0 = y - (fj - t);
  int32_t i1 = int32_t(x0 > y0), j1 = 1 - i1;
  double x1 = x0 - i1 + kG2, y1 = y0 - j1 + kG2;
  double x2 = x0 - 1.0 + 2.0 * kG2, y2 = y0 - 1.0 + 2.0 * kG2;
  double n = corner(x0, y0, grad_at(i, j, seed)) + corner(x1, y1, grad_at(i + i1, j + j1, seed)) +
             corner(x2, y2, grad_at(i + 1, j + 1, seed));
  double v = n * kScale;
  return v > 1.0 ? 1.0 : (v < -1.0 ? -1.0 : v);
}

double Noise2::simplex(double x, double y) const {
  return simplex_seeded(x, y, uint32_t(seed_) ^ uint32_t(uint64_t(seed_) >> 32) * 0x9E3779B9U);
}

double Noise2::fbm(double x, double y) const { return fbm_reference(x, y); }

double Noise2::fbm_reference(double x, double y) const {
  uint32_t seed = uint32_t(seed_) ^ uint32_t(uint64_t(seed_) >> 32) * 0x9E3779B9U;
  double freq = p_.frequency, amp = 1.0, sum = 0.0, norm = 0.0;
  int oct = p_.octaves < 1 ? 1 : p_.octaves;
  for (int o = 0; o < oct; ++o) {
    sum += amp * simplex_seeded(x * freq, y * freq, seed);
    norm += amp;
    freq *= p_.lacunarity;
    amp *= p_.gain;
    seed = seed * 0x01000193U + 0x9E3779B9U;  // each octave its own lattice
  }
  return norm > 0.0 ? sum / norm : 0.0;
}

}  // namespace vo
