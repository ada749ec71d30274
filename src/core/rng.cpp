/*
 * Advances a 64-bit linear congruential state and derives integers and reals from its permuted
 * output. Each next_u32 moves the state, so the order of calls decides the results.
 */
#include "core/rng.h"

namespace vo {

void Pcg32::seed(uint64_t seed, uint64_t stream) {
  state_ = 0;
  // The low bit keeps the increment odd, which the full 2^64 period requires.
  inc_ = (stream << 1u) | 1u;
  next_u32();
  state_ += seed;
  next_u32();
}

uint32_t Pcg32::next_u32() {
  uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
  uint32_t rot = uint32_t(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
}

double Pcg32::randf() {
  uint64_t bits = next_u64() >> 11;  // 53 bits
  return double(bits) * (1.0 / 9007199254740992.0);
}

uint32_t Pcg32::below(uint32_t n) {
  if (n == 0) return 0;
  // Lemire's nearly divisionless method with rejection: unbiased.
  uint64_t m = uint64_t(next_u32()) * n;
  uint32_t low = uint32_t(m);
  if (low < n) {
    // This is 2^32 mod n in 32-bit arithmetic: for n = 6 it is 4, so low values 0 to 3 are
    // redrawn.
    uint32_t threshold = uint32_t(-n) % n;
    while (low < threshold) {
      m = uint64_t(next_u32()) * n;
      low = uint32_t(m);
    }
  }
  return uint32_t(m >> 32);
}

int64_t Pcg32::randi_range(int64_t lo, int64_t hi) {
  if (lo > hi) std::swap(lo, hi);
  uint64_t span = uint64_t(hi) - uint64_t(lo);
  // A span of 2^32 - 1 is left to the wide path, because span + 1 would wrap to 0 as a uint32_t.
  if (span < 0xffffffffULL) return lo + int64_t(below(uint32_t(span + 1)));
  // Wide ranges: rejection on 64 bits.
  if (span == UINT64_MAX) return int64_t(next_u64());
  uint64_t n = span + 1, limit = UINT64_MAX - (UINT64_MAX % n);
  uint64_t r;
  do r = next_u64();
  while (r >= limit);
  return int64_t(uint64_t(lo) + r % n);
}

}  // namespace vo
