// The transport library's heap. Its small objects (packets, queued commands, acknowledgements,
// the bytes of small received packets) come and go by the thousand every server tick, far more
// than the system heap's per-thread caches hold, so blocks of at most LARGEST bytes are kept in
// free lists of the calling thread by size class and reused; larger ones come from the system's
// heap. A block freed on another thread than the one that made it joins that thread's lists, so
// any thread may free any block; each thread keeps at most KEPT_BYTES a class (more than a
// server tick's packets and commands for 4000 peers hold at once) and hands its lists back to
// the system heap when it ends.
#pragma once
#include <cstddef>

namespace vo::transport::small_blocks {

inline constexpr size_t LARGEST = 512;
inline constexpr size_t KEPT_BYTES = 4u << 20;

// A block of at least `bytes` bytes (aligned for any object), or null when the system has none.
void* take(size_t bytes);
// Gives back a block from take() (null: nothing).
void give(void* block);

}  // namespace vo::transport::small_blocks
