// Signal<Args...>: a small typed list of callbacks. A slot connected with an owner (a node's
// WeakRef or any LifeToken) is skipped and removed once the owner is gone. Connecting or
// disconnecting from inside a callback is safe: slots added during an emit first run on the next.
#pragma once
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/jobs/life_token.h"
#include "platform/scene/ref.h"

namespace vo {

namespace detail {
struct SlotState {
  bool connected = true;
  bool once = false;
  Owner owner;
  bool live() const { return connected && owner.alive(); }
};
}  // namespace detail

// A handle to one connection; copying it does not copy the connection.
class Connection {
 public:
  Connection() = default;
  explicit Connection(std::weak_ptr<detail::SlotState> s) : state_(std::move(s)) {}
  void disconnect() {
    if (auto s = state_.lock()) s->connected = false;
    state_.reset();
  }
  bool connected() const {
    auto s = state_.lock();
    return s && s->live();
  }

 private:
  std::weak_ptr<detail::SlotState> state_;
};

// Disconnects when it goes out of scope.
class ScopedConnection {
 public:
  ScopedConnection() = default;
  ScopedConnection(Connection c) : c_(std::move(c)) {}
  ScopedConnection(ScopedConnection&& o) noexcept : c_(std::exchange(o.c_, Connection())) {}
  ScopedConnection& operator=(ScopedConnection&& o) noexcept {
    if (this != &o) {
      c_.disconnect();
      c_ = std::exchange(o.c_, Connection());
    }
    return *this;
  }
  ScopedConnection(const ScopedConnection&) = delete;
  ScopedConnection& operator=(const ScopedConnection&) = delete;
  ~ScopedConnection() { c_.disconnect(); }
  void disconnect() { c_.disconnect(); }
  bool connected() const { return c_.connected(); }

 private:
  Connection c_;
};

template <class... Args>
class Signal {
 public:
  using Fn = std::function<void(Args...)>;

  Signal() = default;
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  Connection connect(Fn fn) { return add(std::move(fn), Owner(), false); }
  // The slot lives as long as `owner` (a node) does.
  template <class T>
  Connection connect(const Ref<T>& owner, Fn fn) {
    return add(std::move(fn), Owner(owner.token()), false);
  }
  Connection connect(const LifeToken& owner, Fn fn) { return add(std::move(fn), Owner(owner), false); }
  // Owner given as a node pointer: `sig.connect(this, ...)` inside a node.
  template <class T>
  Connection connect(T* owner, Fn fn) {
    return connect(Ref<T>(owner), std::move(fn));
  }
  // Runs at most once, then disconnects itself.
  Connection connect_once(Fn fn) { return add(std::move(fn), Owner(), true); }
  template <class T>
  Connection connect_once(const Ref<T>& owner, Fn fn) {
    return add(std::move(fn), Owner(owner.token()), true);
  }

  // A callback may destroy the signal itself (e.g. by freeing its node at once): the emit then
  // stops without touching it again.
  void emit(Args... args) {
    if (slots_.empty()) return;
    if (!alive_) alive_ = std::make_shared<bool>(true);
    std::shared_ptr<bool> alive = alive_;
    ++emitting_;
    const size_t n = slots_.size();  // slots connected during this emit wait for the next one
    for (size_t i = 0; i < n; ++i) {
      auto st = slots_[i].state;  // keep the state alive across the call
      if (!st->live()) continue;
      if (st->once) st->connected = false;
      Fn fn = slots_[i].fn;  // the slot list may grow during the call
      fn(args...);
      if (!*alive) return;
    }
    if (--emitting_ == 0) compact();
  }
  void operator()(Args... args) { emit(std::forward<Args>(args)...); }

  // Connected slots whose owner is still alive.
  size_t count() const {
    size_t c = 0;
    for (auto& s : slots_) c += s.state->live() ? 1 : 0;
    return c;
  }
  bool empty() const { return count() == 0; }
  void disconnect_all() {
    for (auto& s : slots_) s.state->connected = false;
    if (emitting_ == 0) slots_.clear();
  }
  ~Signal() {
    for (auto& s : slots_) s.state->connected = false;
    if (alive_) *alive_ = false;
  }

 private:
  struct Slot {
    Fn fn;
    std::shared_ptr<detail::SlotState> state;
  };
  Connection add(Fn fn, Owner owner, bool once) {
    auto st = std::make_shared<detail::SlotState>();
    st->owner = std::move(owner);
    st->once = once;
    if (emitting_ == 0) compact();
    slots_.push_back(Slot{std::move(fn), st});
    return Connection(st);
  }
  void compact() {
    std::erase_if(slots_, [](const Slot& s) { return !s.state->live(); });
  }
  std::vector<Slot> slots_;
  int emitting_ = 0;
  std::shared_ptr<bool> alive_;  // made on the first emit; false once the signal is destroyed
};

}  // namespace vo
