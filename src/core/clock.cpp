/*
 * Reads the system, steady and per-thread clocks as seconds in a double, and adds up frame times
 * towards a period.
 */
#include "core/clock.h"

#include <time.h>

#include <chrono>
#include <cmath>

namespace vo {

double unix_time() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

double thread_cpu_time() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double mono_time() {
  using namespace std::chrono;
  // Set by the first call, which therefore returns about 0.
  static const auto start = steady_clock::now();
  return duration<double>(steady_clock::now() - start).count();
}

// Floor puts times before 1970 on the right day: -1 s gives day -1, where a plain cast would give
// 0.
int64_t day_number(double unix_seconds) { return int64_t(std::floor(unix_seconds / 86400.0)); }

bool Every::due(double dt) {
  t_ += dt;
  if (!(t_ >= period_)) return false;
  t_ = 0.0;  // the time past the period is not carried over
  return true;
}

}  // namespace vo
