#include "core/noise.h"

#include <cmath>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VO_NOISE_AVX2 1
#endif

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
alignas(64) constexpr Grad kGrads[24] = {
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

inline double simplex_at(double x, double y, uint32_t seed) {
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

}  // namespace

Noise2::Noise2(int64_t seed, Params p) : p_(p) { set_seed(seed); }

void Noise2::set_seed(int64_t seed) {
  seed_ = seed;
  build_octaves(oct_);
}

double Noise2::simplex_seeded(double x, double y, uint32_t seed) const {
  return simplex_at(x, y, seed);
}

double Noise2::simplex(double x, double y) const {
  return simplex_seeded(x, y, uint32_t(seed_) ^ uint32_t(uint64_t(seed_) >> 32) * 0x9E3779B9U);
}

#ifdef VO_NOISE_AVX2
namespace {

// The octaves of one fractal sum evaluated side by side, four to a 256-bit register, in double
// precision. Every lane performs the operations of simplex_seeded() in the same order (no fused
// multiply-add: the target is plain AVX2 and contraction is off), so each lane's result has the
// same bits as the scalar one; the octaves are then summed in order.
#define VO_AVX2 __attribute__((target("avx2")))
#define VO_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

// The scalar finaliser of grad_at() on eight hashes at once, then the multiply-shift onto the
// 24 directions, (h * 24) >> 32 = 3 * (h >> 29) + ((3 * (h mod 2^29)) >> 29), as a byte offset
// into kGrads.
VO_AVX2_INLINE __m256i grad_offsets(__m256i h) {
  h = _mm256_xor_si256(h, _mm256_srli_epi32(h, 15));
  h = _mm256_mullo_epi32(h, _mm256_set1_epi32(0x2c1b3c6d));
  h = _mm256_xor_si256(h, _mm256_srli_epi32(h, 12));
  __m256i hi = _mm256_srli_epi32(h, 29);
  __m256i lo = _mm256_and_si256(h, _mm256_set1_epi32(0x1FFFFFFF));
  hi = _mm256_add_epi32(hi, _mm256_add_epi32(hi, hi));
  lo = _mm256_srli_epi32(_mm256_add_epi32(lo, _mm256_add_epi32(lo, lo)), 29);
  return _mm256_slli_epi32(_mm256_add_epi32(hi, lo), 4);  // 16 bytes per direction
}

// Four (x, y) gradient pairs, 16 bytes each, loaded one by one and transposed; on the CPUs we run
// on this is quicker than gathers.
VO_AVX2_INLINE void load_grads(const uint32_t* off, __m256d& gx, __m256d& gy) {
  const char* base = reinterpret_cast<const char*>(kGrads);
  auto pair = [base](uint32_t o) { return _mm_load_pd(reinterpret_cast<const double*>(base + o)); };
  __m256d p02 = _mm256_insertf128_pd(_mm256_castpd128_pd256(pair(off[0])), pair(off[2]), 1);
  __m256d p13 = _mm256_insertf128_pd(_mm256_castpd128_pd256(pair(off[1])), pair(off[3]), 1);
  gx = _mm256_unpacklo_pd(p02, p13);
  gy = _mm256_unpackhi_pd(p02, p13);
}

VO_AVX2_INLINE __m256d corner4(__m256d dx, __m256d dy, __m256d gx, __m256d gy) {
  __m256d t = _mm256_sub_pd(_mm256_sub_pd(_mm256_set1_pd(0.5), _mm256_mul_pd(dx, dx)),
                            _mm256_mul_pd(dy, dy));
  t = _mm256_and_pd(_mm256_cmp_pd(t, _mm256_setzero_pd(), _CMP_GT_OQ), t);  // +0 otherwise
  t = _mm256_mul_pd(t, t);
  return _mm256_mul_pd(_mm256_mul_pd(t, t),
                       _mm256_add_pd(_mm256_mul_pd(gx, dx), _mm256_mul_pd(gy, dy)));
}

// fast_floor() per lane for |v| < 2^31, where it is floor(v) (with +0 for a zero: the scalar
// code goes through an integer). The caller guarantees the range.
VO_AVX2_INLINE __m256d floor4(__m256d v) {
  return _mm256_add_pd(_mm256_round_pd(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC),
                       _mm256_setzero_pd());
}

VO_AVX2_INLINE __m256d simplex4(__m256d x, __m256d y, __m128i seed) {
  const __m256d g2 = _mm256_set1_pd(kG2), one = _mm256_set1_pd(1.0);
  __m256d s = _mm256_mul_pd(_mm256_add_pd(x, y), _mm256_set1_pd(kF2));
  __m256d fi = floor4(_mm256_add_pd(x, s)), fj = floor4(_mm256_add_pd(y, s));

  // Lattice hashes: i * A ^ j * B ^ seed for the three corners, with (i + 1) * A = i * A + A.
  const __m128i ka = _mm_set1_epi32(0x27d4eb2d), kb = _mm_set1_epi32(0x165667b1);
  __m128i ai = _mm_mullo_epi32(_mm256_cvttpd_epi32(fi), ka);
  __m128i bj = _mm_mullo_epi32(_mm256_cvttpd_epi32(fj), kb);
  __m128i ai1 = _mm_add_epi32(ai, ka), bj1 = _mm_add_epi32(bj, kb);

  __m256d t = _mm256_mul_pd(_mm256_add_pd(fi, fj), g2);
  __m256d x0 = _mm256_sub_pd(x, _mm256_sub_pd(fi, t)), y0 = _mm256_sub_pd(y, _mm256_sub_pd(fj, t));
  __m256d upper = _mm256_cmp_pd(x0, y0, _CMP_GT_OQ);  // i1 = 1, j1 = 0
  // The low 32 bits of each 64-bit mask pick the middle corner's lattice point.
  __m128i up = _mm256_castsi256_si128(
      _mm256_permutevar8x32_epi32(_mm256_castpd_si256(upper), _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
  __m128i h1 = _mm_xor_si128(_mm_xor_si128(_mm_blendv_epi8(ai, ai1, up), _mm_blendv_epi8(bj1, bj, up)), seed);
  __m256i h02 = _mm256_set_m128i(_mm_xor_si128(_mm_xor_si128(ai1, bj1), seed), _mm_xor_si128(_mm_xor_si128(ai, bj), seed));
  alignas(32) uint32_t off[12];
  _mm256_store_si256(reinterpret_cast<__m256i*>(off), grad_offsets(h02));
  _mm_store_si128(reinterpret_cast<__m128i*>(off + 8),
                  _mm256_castsi256_si128(grad_offsets(_mm256_castsi128_si256(h1))));

  __m256d i1 = _mm256_and_pd(upper, one), j1 = _mm256_andnot_pd(upper, one);
  __m256d x1 = _mm256_add_pd(_mm256_sub_pd(x0, i1), g2), y1 = _mm256_add_pd(_mm256_sub_pd(y0, j1), g2);
  const __m256d g2x2 = _mm256_set1_pd(2.0 * kG2);
  __m256d x2 = _mm256_add_pd(_mm256_sub_pd(x0, one), g2x2), y2 = _mm256_add_pd(_mm256_sub_pd(y0, one), g2x2);

  __m256d gx0, gy0, gx1, gy1, gx2, gy2;
  load_grads(off, gx0, gy0);
  load_grads(off + 4, gx2, gy2);
  load_grads(off + 8, gx1, gy1);
  __m256d n = _mm256_add_pd(_mm256_add_pd(corner4(x0, y0, gx0, gy0), corner4(x1, y1, gx1, gy1)),
                            corner4(x2, y2, gx2, gy2));
  // The clamp as min/max: the same as the scalar comparisons for the finite values that in-range
  // lanes give.
  __m256d v = _mm256_mul_pd(n, _mm256_set1_pd(kScale));
  return _mm256_min_pd(_mm256_max_pd(v, _mm256_set1_pd(-1.0)), one);
}

// Four octaves from the lane arrays: amplitude times the kernel at the scaled coordinates.
VO_AVX2_INLINE __m256d octaves4(__m256d vx, __m256d vy, const double* f, const double* a,
                                const uint32_t* s) {
  __m256d vf = _mm256_loadu_pd(f);
  return _mm256_mul_pd(_mm256_loadu_pd(a),
                       simplex4(_mm256_mul_pd(vx, vf), _mm256_mul_pd(vy, vf),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(s))));
}

// Adds the first n lanes of r to sum, in lane order.
VO_AVX2_INLINE double add_lanes(double sum, __m256d r, int n) {
  __m128d lo = _mm256_castpd256_pd128(r), hi = _mm256_extractf128_pd(r, 1);
  sum += _mm_cvtsd_f64(lo);
  if (n > 1) sum += _mm_cvtsd_f64(_mm_unpackhi_pd(lo, lo));
  if (n > 2) sum += _mm_cvtsd_f64(hi);
  if (n > 3) sum += _mm_cvtsd_f64(_mm_unpackhi_pd(hi, hi));
  return sum;
}

// The fractal sum of 2 to 8 octaves: four octaves per vector; a fifth octave alone is done by
// the scalar kernel, which runs alongside. Lanes past the last octave are computed (on zero
// frequencies) but not summed.
VO_AVX2 double fbm_avx2(double x, double y, const double* f, const double* a, const uint32_t* s,
                        int count, double norm) {
  const __m256d vx = _mm256_set1_pd(x), vy = _mm256_set1_pd(y);
  double sum = add_lanes(0.0, octaves4(vx, vy, f, a, s), count < 4 ? count : 4);
  if (count == 5)
    sum += a[4] * simplex_at(x * f[4], y * f[4], s[4]);
  else if (count > 5)
    sum = add_lanes(sum, octaves4(vx, vy, f + 4, a + 4, s + 4), count - 4);
  return norm > 0.0 ? sum / norm : 0.0;
}

// fbm at four points at once, one point per lane, octave after octave: each lane performs
// fbm_reference()'s operations in its order, including the running sum and the division.
VO_AVX2 void fbm4_avx2(const double* xs, const double* ys, double* out, const double* f,
                       const double* a, const uint32_t* s, int count, double norm) {
  const __m256d vx = _mm256_loadu_pd(xs), vy = _mm256_loadu_pd(ys);
  __m256d sum = _mm256_setzero_pd();
  for (int o = 0; o < count; ++o) {
    __m256d vf = _mm256_set1_pd(f[o]);
    __m256d r = simplex4(_mm256_mul_pd(vx, vf), _mm256_mul_pd(vy, vf), _mm_set1_epi32(int(s[o])));
    sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_set1_pd(a[o]), r));
  }
  _mm256_storeu_pd(out, norm > 0.0 ? _mm256_div_pd(sum, _mm256_set1_pd(norm)) : _mm256_setzero_pd());
}

bool cpu_has_avx2() {
  static const bool ok = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return ok;
}

}  // namespace
#endif

// Below this, |x| + |y| times the largest frequency keeps every skewed lattice coordinate well
// inside the 32-bit range that fast_floor() is exact in; beyond it (and for NaN) fbm takes the
// scalar path.
constexpr double kVectorReach = 1073741824.0;  // 2^30

void Noise2::build_octaves(Octaves& o) const {
  o = Octaves();
  o.p = p_;
  o.seed = seed_;
  uint32_t seed = uint32_t(seed_) ^ uint32_t(uint64_t(seed_) >> 32) * 0x9E3779B9U;
  double freq = p_.frequency, amp = 1.0;
  int oct = p_.octaves < 1 ? 1 : p_.octaves;
  bool finite = true;
  for (int k = 0; k < oct; ++k) {  // the same sequence of operations as fbm_reference()
    if (k < 8) {
      o.f[k] = freq;
      o.a[k] = amp;
      o.s[k] = seed;
      finite = finite && std::isfinite(freq);
      o.reach = std::fabs(freq) > o.reach ? std::fabs(freq) : o.reach;
    }
    o.norm += amp;
    freq *= p_.lacunarity;
    amp *= p_.gain;
    seed = seed * 0x01000193U + 0x9E3779B9U;
  }
  for (int k = oct; k < 8; ++k) o.f[k] = o.a[k] = 0.0, o.s[k] = 0;
  o.count = oct <= 8 && finite ? oct : 0;
}

static bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool Noise2::octaves_current(const Octaves& o) const {
  return o.seed == seed_ && o.p.octaves == p_.octaves && same_bits(o.p.frequency, p_.frequency) &&
         same_bits(o.p.lacunarity, p_.lacunarity) && same_bits(o.p.gain, p_.gain);
}

const Noise2::Octaves& Noise2::current_octaves(Octaves& scratch) const {
  if (octaves_current(oct_)) return oct_;
  build_octaves(scratch);
  return scratch;
}

double Noise2::fbm(double x, double y) const {
#ifdef VO_NOISE_AVX2
  if (cpu_has_avx2()) {
    Octaves fresh;
    const Octaves* o = &current_octaves(fresh);
    // A single octave is quicker on the scalar path.
    if (o->count > 1 && (std::fabs(x) + std::fabs(y)) * o->reach < kVectorReach)
      return fbm_avx2(x, y, o->f, o->a, o->s, o->count, o->norm);
  }
#endif
  return fbm_reference(x, y);
}

void Noise2::fbm_many(const double* xs, const double* ys, double* out, size_t n) const {
  size_t k = 0;
#ifdef VO_NOISE_AVX2
  if (cpu_has_avx2() && n >= 4) {
    Octaves fresh;
    const Octaves* o = &current_octaves(fresh);
    if (o->count > 0) {
      for (; k + 4 <= n; k += 4) {
        bool near = true;  // false for NaN as well
        for (size_t j = k; j < k + 4; ++j)
          near = near && (std::fabs(xs[j]) + std::fabs(ys[j])) * o->reach < kVectorReach;
        if (near) {
          fbm4_avx2(xs + k, ys + k, out + k, o->f, o->a, o->s, o->count, o->norm);
        } else {
          for (size_t j = k; j < k + 4; ++j) out[j] = fbm_reference(xs[j], ys[j]);
        }
      }
    }
  }
#endif
  for (; k < n; ++k) out[k] = fbm(xs[k], ys[k]);
}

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
