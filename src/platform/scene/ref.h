// WeakRef / Ref<T>: handles to nodes that read as empty once the node is freed. Nodes are owned by
// their parent; everything else (timers, tweens, signals, routines, other nodes) refers to them
// through these handles.
#pragma once
#include <cstddef>
#include <type_traits>

#include "platform/jobs/life_token.h"

namespace vo {

class Node;

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* node);  // defined in node.h (needs Node)
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& o) : token_(o.token()), ptr_(o.unsafe_ptr()) {}

  // The node, or nullptr once it has been freed.
  T* get() const { return token_.alive() ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool valid() const { return get() != nullptr; }
  void reset() { *this = Ref(); }

  const LifeToken& token() const { return token_; }
  // The stored pointer without the liveness check (for identity comparisons only).
  T* unsafe_ptr() const { return ptr_; }

  template <class U>
  bool operator==(const Ref<U>& o) const {
    return get() == o.get();
  }
  bool operator==(const T* p) const { return get() == p; }

 private:
  LifeToken token_;
  T* ptr_ = nullptr;
};

using WeakRef = Ref<Node>;

}  // namespace vo
