// PCG32 (XSH-RR) with our own range mapping; the only random source of seeded generation.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vo {

class Pcg32 {
 public:
  explicit Pcg32(uint64_t seed = 0x853c49e6748fea9bULL, uint64_t stream = 0xda3e39cb94b95bdbULL) {
    this->seed(seed, stream);
  }
  void seed(uint64_t seed, uint64_t stream = 0xda3e39cb94b95bdbULL);
  uint32_t next_u32();
  uint64_t next_u64() { return (uint64_t(next_u32()) << 32) | next_u32(); }
  // Real in [0, 1) with 53 random bits.
  double randf();
  // Real in [lo, hi) (lo when lo == hi).
  double randf_range(double lo, double hi) { return lo + (hi - lo) * randf(); }
  // Integer in [lo, hi], both ends included; the ends may come in either order.
  int64_t randi_range(int64_t lo, int64_t hi);
  // Integer in [0, n) for n > 0 (0 for n <= 0), without modulo bias.
  uint32_t below(uint32_t n);
  // True with probability p.
  bool chance(double p) { return randf() < p; }
  template <class T>
  void shuffle(std::vector<T>& v) {
    for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[below(uint32_t(i))]);
  }
  template <class T>
  const T& pick(const std::vector<T>& v) { return v[below(uint32_t(v.size()))]; }

  uint64_t state() const { return state_; }
  uint64_t increment() const { return inc_; }
  void set_state(uint64_t state, uint64_t inc) { state_ = state; inc_ = inc | 1u; }

 private:
  uint64_t state_ = 0;
  uint64_t inc_ = 1;
};

}  // namespace vo
