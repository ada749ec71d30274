// A period counted in frame times, on a fake clock: the frames' lengths are given, and the
// periods that came are counted.
#include <gtest/gtest.h>

#include <vector>

#include "core/clock.h"

namespace vo {
namespace {

struct Frames {
  const char* what;
  double frame;  // every frame's length
  int frames;
  // A stall of this many seconds added to frame `stall_at` (none when 0).
  double stall;
  int stall_at;
  int every_nth;  // a period of 0.1 s is due every this many frames (outside the stall)
};

TEST(Every, CountsEachPeriodFromZeroAndAStallMakesOneDue) {
  const Frames cases[] = {
      // The time past a period is not carried over: 30 ms frames reach 0.1 s on the fourth.
      {"30 ms frames", 0.03, 400, 0.0, 0, 4},
      {"45 ms frames", 0.045, 300, 0.0, 0, 3},
      // Frames longer than the period: one a frame, never two.
      {"250 ms frames", 0.25, 40, 0.0, 0, 1},
      // A stall of 2.05 s: its frame is due once, not the 20 periods it missed, and the next
      // period counts from it.
      {"a stall", 0.03, 200, 2.05, 101, 4},
  };
  for (const Frames& c : cases) {
    SCOPED_TRACE(c.what);
    Every every(0.1);
    int since = 0;  // frames since the last due one (or the start, or the stall)
    for (int f = 0; f < c.frames; ++f) {
      const bool stall = c.stall > 0.0 && f == c.stall_at;
      const bool d = every.due(c.frame + (stall ? c.stall : 0.0));
      ++since;
      if (stall) {
        EXPECT_TRUE(d);
      } else {
        EXPECT_EQ(d, since == c.every_nth) << "frame " << f;
      }
      if (d) since = 0;
    }
  }
}

TEST(Every, DueNowMakesTheNextFrameDue) {
  Every every(0.1);
  EXPECT_FALSE(every.due(0.01));
  every.due_now();
  EXPECT_TRUE(every.due(0.0));
  EXPECT_FALSE(every.due(0.05));
  EXPECT_TRUE(every.due(0.05));
}

}  // namespace
}  // namespace vo
