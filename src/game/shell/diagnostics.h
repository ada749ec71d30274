// Developer diagnostics printed by the main scene: grouped counts and the slow-frame rule.
#pragma once
#include <map>
#include <string>

namespace vo::shell {

// "name=count" entries, the largest groups first (ties by name), at most `most`, joined by spaces.
std::string top_counts(const std::map<std::string, int>& counts, size_t most);

// A frame slower than this many seconds is printed by `framelog`.
inline constexpr double kSlowFrame = 0.05;
// Seconds of frame time between two `perf` reports.
inline constexpr double kPerfPeriod = 4.0;

// Resident memory of this process in bytes (0 when the system does not say).
size_t resident_bytes();

}  // namespace vo::shell
