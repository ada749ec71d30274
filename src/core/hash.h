// Small stable hashes used for seeding and digests (identical on every platform).
#pragma once
#include <cstdint>
#include <string_view>

namespace vo {

// Bernstein's djb2 over the bytes: h = h * 33 + c, starting at 5381, modulo 2^32.
uint32_t djb2(std::string_view s);
// A well-tested 32-bit finaliser (xorshift-multiply): every input bit reaches every output bit.
constexpr uint32_t mix32(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}
// Well-mixed unsigned hash of a pair of integers (e.g. a column or chunk), with an optional seed.
uint32_t hash_pair(int32_t a, int32_t b, uint32_t seed = 0);
// Real in [0, 1) from hash_pair.
double hash_pair_unit(int32_t a, int32_t b, uint32_t seed = 0);
// 64-bit FNV-1a, for digests of generated data.
struct Fnv64 {
  uint64_t h = 0xcbf29ce484222325ULL;
  void bytes(const void* data, size_t n);
  void u8(uint8_t v) { bytes(&v, 1); }
  void i32(int32_t v) { bytes(&v, 4); }
  void u32(uint32_t v) { bytes(&v, 4); }
  void i64(int64_t v) { bytes(&v, 8); }
  void f32(float v) { bytes(&v, 4); }
  void f64(double v) { bytes(&v, 8); }
  void text(std::string_view s) { u32(uint32_t(s.size())); bytes(s.data(), s.size()); }
};

}  // namespace vo
