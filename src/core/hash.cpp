/*
 * Folds bytes or integer pairs into fixed-width hashes, relying on unsigned arithmetic that wraps.
 */
#include "core/hash.h"

namespace vo {

uint32_t djb2(std::string_view s) {
  uint32_t h = 5381;
  // Reading each char as unsigned stops bytes above 127 from sign-extending, which would change h
  // where char is signed.
  for (unsigned char c : s) h = h * 33u + c;
  return h;
}

uint32_t hash_pair(int32_t a, int32_t b, uint32_t seed) {
  uint32_t h = mix32(uint32_t(a) * 0x9E3779B1U + seed);
  h = mix32(h ^ (uint32_t(b) * 0x85EBCA77U + 0x165667B1U));
  return h;
}

double hash_pair_unit(int32_t a, int32_t b, uint32_t seed) {
  return double(hash_pair(a, b, seed)) * (1.0 / 4294967296.0);
}

void Fnv64::bytes(const void* data, size_t n) {
  auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 0x100000001b3ULL;
  }
}

}  // namespace vo
