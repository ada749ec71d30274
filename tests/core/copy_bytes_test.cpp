// The short-run copy writes exactly the bytes memcpy writes, at every length around its cases,
// and nothing beside them.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "core/copy_bytes.h"

TEST(CopyBytes, CopiesEveryLengthExactly) {
  std::vector<uint8_t> src(80);
  std::iota(src.begin(), src.end(), uint8_t(1));
  for (size_t n = 0; n <= 70; ++n) {
    std::vector<uint8_t> got(n + 8, 0xEE), want(n + 8, 0xEE);
    vo::copy_bytes(got.data() + 4, src.data() + 3, n);
    if (n > 0) std::memcpy(want.data() + 4, src.data() + 3, n);
    EXPECT_EQ(got, want) << n;
  }
}
