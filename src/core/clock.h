// Wall-clock and monotonic time helpers.
#pragma once
#include <cstdint>

namespace vo {
// Unix time in seconds as a real.
double unix_time();
// Monotonic seconds since an arbitrary start.
double mono_time();
// CPU seconds the calling thread has used (its time on a core, not the time it waited).
double thread_cpu_time();
// Whole days since 1970-01-01 00:00 UTC.
int64_t day_number(double unix_seconds);

// A period counted in frame times: each frame's due(dt) adds the frame's length and says whether
// a whole period has come; the count then starts again from 0, the time past the period not
// carried over (the relay's broadcast and the client's state report keep that rule), so a stall
// makes one period due, never a burst of them frame after frame.
class Every {
 public:
  explicit Every(double period) : period_(period) {}
  bool due(double dt);
  // The next due() is due whatever its frame's length.
  void due_now() { t_ = period_; }

 private:
  double period_;
  double t_ = 0.0;
};
}  // namespace vo
