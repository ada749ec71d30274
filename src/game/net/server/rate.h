// Sliding-window rate limits: per key, the times of the recent uses, pruned on each check; a
// use that would pass the limit is refused whole. Not thread-safe: each owner keeps its own.
#pragma once
#include <deque>
#include <map>
#include <string>

namespace vo::net {

class RateLimit {
 public:
  RateLimit(int limit, double window) : limit_(limit), window_(window) {}
  // The uses of `key` still inside the window at time `now`.
  int recent(const std::string& key, double now);
  // True and counted when one more use of `key` fits at `now`; false (not counted) otherwise.
  bool take(const std::string& key, double now);
  // Counts a use without checking.
  void add(const std::string& key, double now);
  void forget(const std::string& key) { uses_.erase(key); }
  int limit() const { return limit_; }

 private:
  int limit_;
  double window_;
  std::map<std::string, std::deque<double>> uses_;
};

}  // namespace vo::net
