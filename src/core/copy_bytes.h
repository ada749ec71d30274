// memcpy for the short runs of bytes records and calls are made of (keys, names, encoded
// entries), without a library call for any run up to 32 bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vo {

inline void copy_bytes(uint8_t* dst, const void* from, size_t n) {
  const auto* src = static_cast<const uint8_t*>(from);
  if (n >= 16 && n <= 32) {
    std::memcpy(dst, src, 16);
    std::memcpy(dst + n - 16, src + n - 16, 16);
  } else if (n >= 8 && n < 16) {
    std::memcpy(dst, src, 8);
    std::memcpy(dst + n - 8, src + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(dst, src, 4);
    std::memcpy(dst + n - 4, src + n - 4, 4);
  } else if (n < 4) {
    for (size_t i = 0; i < n; ++i) dst[i] = src[i];
  } else {
    std::memcpy(dst, src, n);
  }
}

}  // namespace vo
