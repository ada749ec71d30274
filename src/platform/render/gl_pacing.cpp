#include "platform/render/gl_pacing.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace vo::render {

void GlProgress::open() {
  if (seen_ || !(epoxy_gl_version() >= 44 || epoxy_has_gl_extension("GL_ARB_buffer_storage"))) return;
  const GLbitfield map = GL_MAP_READ_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
  const uint32_t zero = 0;
  glGenBuffers(1, &buffer_);
  glBindBuffer(GL_COPY_WRITE_BUFFER, buffer_);
  glBufferStorage(GL_COPY_WRITE_BUFFER, sizeof zero, &zero, map | GL_DYNAMIC_STORAGE_BIT);
  seen_ = static_cast<uint32_t*>(glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, sizeof zero, map));
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
  if (!seen_) close();
}

void GlProgress::close() {
  if (!buffer_) return;
  if (seen_) {
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer_);
    glUnmapBuffer(GL_COPY_WRITE_BUFFER);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
  }
  glDeleteBuffers(1, &buffer_);
  buffer_ = 0;
  seen_ = nullptr;
}

void GlProgress::mark(uint32_t serial) {
  if (!seen_) return;
  // No draw reads the buffer, so GL writes it as soon as it comes to the command.
  glBindBuffer(GL_COPY_WRITE_BUFFER, buffer_);
  glBufferSubData(GL_COPY_WRITE_BUFFER, 0, sizeof serial, &serial);
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

uint32_t GlProgress::reached() const {
  return seen_ ? std::atomic_ref<uint32_t>(*seen_).load(std::memory_order_acquire) : 0;
}

void GlProgress::hand_over() {
  // A threaded driver hands its thread the commands in batches: a batch when it is full, or at a
  // flush. A software rasterizer's flush also starts drawing the scene built so far.
  glFlush();
}

bool GlProgress::wait(uint32_t serial, double timeout_ms) {
  if (!seen_) return true;
  hand_over();
  using clock = std::chrono::steady_clock;
  const auto until = clock::now() + std::chrono::duration<double, std::milli>(timeout_ms);
  // Marks count up and may wrap: a mark at or past `serial` is within half the range ahead.
  for (int tries = 0; int32_t(reached() - serial) < 0; ++tries) {
    if (clock::now() >= until) return false;
    // A few quick looks, then short sleeps that leave the cores to GL's threads.
    if (tries < 16)
      std::this_thread::yield();
    else
      std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return true;
}

}  // namespace vo::render
