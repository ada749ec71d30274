// The fixed rate driven by frame times, on a fake clock: the frames' lengths are given, and the
// periods that came are counted against the time that passed.
#include <gtest/gtest.h>

#include <vector>

#include "core/clock.h"

namespace vo {
namespace {

struct Frames {
  const char* what;
  std::vector<double> pattern;  // frame lengths, repeated
  int frames;
  // A stall of this many seconds after frame `stall_at` (none when 0).
  double stall;
  int stall_at;
  int want;  // periods of 0.1 s due in all
};

TEST(Every, KeepsItsRateWhateverTheFramesAndDropsWhatAStallMissed) {
  const Frames cases[] = {
      // 60 frames a second: ten periods a second, not one every seventh frame.
      {"60 frames a second", {1.0 / 60.0}, 600, 0.0, 0, 100},
      {"45 ms frames", {0.045}, 200, 0.0, 0, 90},
      {"uneven frames", {0.012, 0.031, 0.019, 0.007, 0.026}, 500, 0.0, 0, 95},
      // Frames longer than the period: one a frame, never two.
      {"250 ms frames", {0.25}, 40, 0.0, 0, 40},
      // A stall of 2.05 s: its frame is due once, not the 20 periods it missed again and again
      // in the frames after it (10 s of frames: 100 periods, and the stall's one); the next
      // period starts from it.
      {"a stall", {0.02}, 500, 2.05, 200, 101},
  };
  for (const Frames& c : cases) {
    SCOPED_TRACE(c.what);
    Every every(0.1);
    int due = 0, in_a_row = 0, most_in_a_row = 0;
    bool stall_due = false;
    int next_after_stall = -1;
    for (int f = 0; f < c.frames; ++f) {
      double dt = c.pattern[size_t(f) % c.pattern.size()];
      if (c.stall > 0.0 && f == c.stall_at) dt += c.stall;
      const bool d = every.due(dt);
      due += d;
      in_a_row = d ? in_a_row + 1 : 0;
      if (c.stall > 0.0 && f == c.stall_at) stall_due = d;
      if (c.stall > 0.0 && f > c.stall_at && d && next_after_stall < 0) next_after_stall = f;
      // Frames shorter than the period never see two due in a row.
      if (c.stall == 0.0 && c.pattern[0] < 0.1) most_in_a_row = std::max(most_in_a_row, in_a_row);
    }
    EXPECT_NEAR(due, c.want, 1);
    if (c.stall == 0.0 && c.pattern[0] < 0.1) EXPECT_EQ(most_in_a_row, 1);
    if (c.stall > 0.0) {
      EXPECT_TRUE(stall_due);
      EXPECT_EQ(next_after_stall, c.stall_at + 5);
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
