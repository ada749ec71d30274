#include "platform/transport/small_blocks.h"

#include <array>
#include <cstdint>
#include <cstdlib>

namespace vo::transport::small_blocks {

namespace {

// Every block starts with a header that names its class, so that give() needs only the pointer;
// the header keeps the block aligned as the system heap's are.
constexpr size_t HEADER = alignof(std::max_align_t);
constexpr size_t STEP = 32;
constexpr size_t CLASSES = LARGEST / STEP;
constexpr uint32_t LARGE = UINT32_MAX;  // from the system heap, given back to it

struct Header {
  uint32_t cls;
};
static_assert(sizeof(Header) <= HEADER);

struct Free {
  Free* next;
};

// The calling thread's free lists. Once they are gone (the thread ending), what it takes and
// gives goes to the system heap.
thread_local bool lists_gone = false;
struct Lists {
  std::array<Free*, CLASSES> head{};
  std::array<uint32_t, CLASSES> count{};
  ~Lists() {
    lists_gone = true;
    for (Free*& h : head)
      while (h) {
        Free* next = h->next;
        std::free(reinterpret_cast<unsigned char*>(h) - HEADER);
        h = next;
      }
  }
};
thread_local Lists lists;

constexpr size_t class_bytes(size_t cls) { return (cls + 1) * STEP; }
constexpr uint32_t most_kept(size_t cls) { return uint32_t(KEPT_BYTES / (class_bytes(cls) + HEADER)); }

void* from_heap(size_t bytes, uint32_t cls) {
  void* raw = std::malloc(HEADER + bytes);
  if (!raw) return nullptr;
  static_cast<Header*>(raw)->cls = cls;
  return static_cast<unsigned char*>(raw) + HEADER;
}

}  // namespace

void* take(size_t bytes) {
  if (bytes > LARGEST || lists_gone) return from_heap(bytes, LARGE);
  const size_t cls = bytes == 0 ? 0 : (bytes - 1) / STEP;
  Lists& l = lists;
  if (Free* f = l.head[cls]) {
    l.head[cls] = f->next;
    --l.count[cls];
    return f;
  }
  return from_heap(class_bytes(cls), uint32_t(cls));
}

void give(void* block) {
  if (!block) return;
  unsigned char* raw = static_cast<unsigned char*>(block) - HEADER;
  const uint32_t cls = reinterpret_cast<Header*>(raw)->cls;
  if (cls == LARGE || lists_gone) {
    std::free(raw);
    return;
  }
  Lists& l = lists;
  if (l.count[cls] >= most_kept(cls)) {
    std::free(raw);
    return;
  }
  Free* f = static_cast<Free*>(block);
  f->next = l.head[cls];
  l.head[cls] = f;
  ++l.count[cls];
}

}  // namespace vo::transport::small_blocks
