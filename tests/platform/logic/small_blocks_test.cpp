// The transport library's heap: blocks of every size are whole and aligned, and a small block
// given back is the next one of its class taken (on this thread, and on the thread that gave it
// when another thread made it).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "platform/transport/small_blocks.h"

using namespace vo::transport;

namespace {

bool aligned(const void* p) { return reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t) == 0; }

TEST(SmallBlocks, BlocksAreWholeAlignedAndReusedByClass) {
  struct Case {
    size_t bytes, again;  // a size taken and given, then a size taken again
    bool same;            // whether the second take reuses the first block
  };
  const Case cases[] = {
      {0, 1, true},       {1, 32, true},       {48, 40, true},   {72, 96, true},
      {96, 97, false},    {500, 512, true},    {512, 481, true}, {513, 513, false},
      {4096, 4096, false}, {1, 33, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytes << " then " << c.again);
    void* a = small_blocks::take(c.bytes);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(aligned(a));
    std::memset(a, 0xab, c.bytes);
    small_blocks::give(a);
    void* b = small_blocks::take(c.again);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(aligned(b));
    std::memset(b, 0xcd, c.again);
    if (c.same) EXPECT_EQ(a, b);
    // Large blocks come from the system heap, which may hand the same one back: only small
    // blocks of another class are known to differ.
    if (!c.same && c.bytes <= small_blocks::LARGEST && c.again <= small_blocks::LARGEST) EXPECT_NE(a, b);
    small_blocks::give(b);
  }
  small_blocks::give(nullptr);
}

TEST(SmallBlocks, ABlockMadeOnOneThreadIsReusedWhereItWasGiven) {
  std::vector<void*> made;
  std::thread([&] {
    for (int i = 0; i < 100; ++i) made.push_back(small_blocks::take(96));
  }).join();
  for (void* p : made) small_blocks::give(p);
  std::set<void*> given(made.begin(), made.end()), again;
  for (int i = 0; i < 100; ++i) again.insert(small_blocks::take(96));
  EXPECT_EQ(again, given);
  for (void* p : again) small_blocks::give(p);
}

}  // namespace
