// How far GL has run the commands queued so far, seen without waiting for it. A threaded driver
// runs the commands on its own thread; a call that returns something from GL (any glGet*, an
// error read, a fence) makes the caller wait until that thread has run everything queued. A mark
// is a write of a number into a 4-byte buffer that stays mapped: the write is queued like any
// command, and the number shows in the mapping once GL has run it, so the caller can wait for a
// point earlier in the queue while GL keeps running what follows it.
#pragma once
#include <epoxy/gl.h>

#include <cstdint>

namespace vo::render {

class GlProgress {
 public:
  // Makes the buffer in the current context. Without buffer storage (GL 4.4 or
  // ARB_buffer_storage) there are no marks: mark() does nothing and wait() returns at once.
  void open();
  void close();
  bool on() const { return seen_ != nullptr; }
  // Queues mark `serial`.
  void mark(uint32_t serial);
  // Hands GL what is queued, so that a threaded driver's thread runs it without waiting for more
  // commands behind it.
  static void hand_over();
  // The last mark GL has run (0 before any).
  uint32_t reached() const;
  // Hands GL what is queued and waits until it has run mark `serial` (or a later one), for at
  // most `timeout_ms`: true when it has (or there are no marks), false when the time ran out.
  bool wait(uint32_t serial, double timeout_ms);

 private:
  GLuint buffer_ = 0;
  uint32_t* seen_ = nullptr;
};

}  // namespace vo::render
