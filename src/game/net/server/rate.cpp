#include "game/net/server/rate.h"

namespace vo::net {

int RateLimit::recent(const std::string& key, double now) {
  auto it = uses_.find(key);
  if (it == uses_.end()) return 0;
  auto& q = it->second;
  while (!q.empty() && now - q.front() >= window_) q.pop_front();
  if (q.empty()) {
    uses_.erase(it);
    return 0;
  }
  return int(q.size());
}

bool RateLimit::take(const std::string& key, double now) {
  if (recent(key, now) >= limit_) return false;
  add(key, now);
  return true;
}

void RateLimit::add(const std::string& key, double now) {
  auto& q = uses_[key];
  q.push_back(now);
  while (q.size() > size_t(limit_ > 0 ? limit_ : 1)) q.pop_front();
  // Keys whose uses have all aged out are dropped now and then, so the map stays small.
  if (uses_.size() > 4096)
    for (auto i = uses_.begin(); i != uses_.end();)
      i = (i->second.empty() || now - i->second.back() >= window_) ? uses_.erase(i) : std::next(i);
}

}  // namespace vo::net
