// Buffer storage written so that a threaded driver queues it: such a driver queues the data of a
// call up to about 8 KB, and a larger call waits until everything queued before it has run.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <epoxy/gl.h>

namespace vo::render {

// Buffer data goes to GL in calls of at most this many bytes.
inline constexpr size_t kUploadPiece = 8000;

// `bytes` of `data` as the new storage of the buffer bound at `target`. Past kUploadPiece the
// storage is made first and written in pieces: fresh storage, which no queued draw reads, so
// that no piece waits for one either.
inline void buffer_data(GLenum target, size_t bytes, const void* data, GLenum usage) {
  if (bytes <= kUploadPiece) {
    glBufferData(target, GLsizeiptr(bytes), data, usage);
    return;
  }
  glBufferData(target, GLsizeiptr(bytes), nullptr, usage);
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t at = 0; at < bytes; at += kUploadPiece)
    glBufferSubData(target, GLintptr(at), GLsizeiptr(std::min(kUploadPiece, bytes - at)), p + at);
}

}  // namespace vo::render
