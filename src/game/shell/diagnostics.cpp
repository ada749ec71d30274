/*
 * Turns a map of counts into one ranked line of text and reads the process's resident memory from
 * Linux's /proc.
 */
#include "game/shell/diagnostics.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace vo::shell {

std::string top_counts(const std::map<std::string, int>& counts, size_t most) {
  std::vector<std::pair<std::string, int>> v(counts.begin(), counts.end());
  // The map yields names in order and the sort is stable, which is what keeps ties sorted by name.
  std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string out;
  for (size_t i = 0; i < v.size() && i < most; ++i) {
    if (!out.empty()) out += ' ';
    out += v[i].first + "=" + std::to_string(v[i].second);
  }
  return out;
}

size_t resident_bytes() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long size = 0, resident = 0;
  int n = std::fscanf(f, "%lu %lu", &size, &resident);
  std::fclose(f);
  long page = sysconf(_SC_PAGE_SIZE);
  // The kernel counts in pages: 1000 pages of 4096 bytes give 4096000.
  return n == 2 && page > 0 ? size_t(resident) * size_t(page) : 0;
}

}  // namespace vo::shell
