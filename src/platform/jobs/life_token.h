// LifeToken: a shared flag that reads "alive" until its owner revokes it. Nodes carry one (revoked
// when the node is freed); worker results, timers and signal slots check it before they run.
#pragma once
#include <atomic>
#include <memory>

namespace vo {

class LifeToken {
 public:
  LifeToken() = default;  // an empty token: never alive
  static LifeToken make() { return LifeToken(std::make_shared<std::atomic<bool>>(true)); }

  bool alive() const { return flag_ && flag_->load(std::memory_order_acquire); }
  explicit operator bool() const { return alive(); }
  // Revokes the token for every copy. Safe from any thread.
  void revoke() const {
    if (flag_) flag_->store(false, std::memory_order_release);
  }
  bool empty() const { return !flag_; }
  bool same_as(const LifeToken& o) const { return flag_ == o.flag_; }

 private:
  explicit LifeToken(std::shared_ptr<std::atomic<bool>> f) : flag_(std::move(f)) {}
  std::shared_ptr<std::atomic<bool>> flag_;
};

// An optional owner: without one, what it guards always runs; with one, only while it lives.
class Owner {
 public:
  Owner() = default;
  Owner(LifeToken token) : set_(true), token_(std::move(token)) {}
  bool alive() const { return !set_ || token_.alive(); }
  bool has_owner() const { return set_; }

 private:
  bool set_ = false;
  LifeToken token_;
};

}  // namespace vo
