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
}  // namespace vo
