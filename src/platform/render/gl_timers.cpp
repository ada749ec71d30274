// Per-pass timers: CPU time around each pass, and GPU time through GL_TIME_ELAPSED queries whose
// results are read a few frames later (by then the GPU has finished them, so nothing stalls).
#include <chrono>

#include "platform/render/gl_impl.h"

namespace vo::render {

namespace {
int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

const char* render_pass_name(RenderPass p) {
  switch (p) {
    case RenderPass::Culling: return "culling";
    case RenderPass::Shadow: return "shadow";
    case RenderPass::Opaque: return "opaque";
    case RenderPass::Transparent: return "transparent";
    case RenderPass::Post: return "post";
    case RenderPass::Overlay2D: return "2d";
  }
  return "?";
}

void Renderer::Impl::begin_timed_frame() {
  // Must run before the frame's first TimedPass, since passes file their queries under timer_slot.
  // The slot moved onto was last filled kTimerFrames calls ago; with 4 slots, slot 3 wraps round
  // to 0.
  timer_slot = (timer_slot + 1) % kTimerFrames;
  auto& oldest = timer_queries[timer_slot];
  if (oldest.empty()) return;
  for (auto& [pass, q] : oldest) {
    GLuint64 ns = 0;
    // GL_QUERY_RESULT waits when the result isn't ready yet, so only the age of the slot keeps
    // this loop from blocking.
    glGetQueryObjectui64v(q, GL_QUERY_RESULT, &ns);
    // Added rather than assigned, as the same pass may be timed more than once in a frame.
    stats->gpu_ms[int(pass)] += double(ns) / 1e6;
    free_queries.push_back(q);
  }
  stats->gpu_timed = true;
  oldest.clear();
}

void Renderer::Impl::release_timers() {
  for (auto& frame : timer_queries)
    for (auto& [pass, q] : frame) free_queries.push_back(q);
  if (!free_queries.empty()) glDeleteQueries(GLsizei(free_queries.size()), free_queries.data());
  free_queries.clear();
}

Renderer::Impl::TimedPass::TimedPass(Impl& impl, RenderPass pass, bool gpu)
    : impl_(impl), pass_(pass), on_(impl.owner->pass_timers) {
  // on_ is fixed at construction, so flipping pass_timers in mid-pass can't leave a query begun
  // but never ended.
  if (!on_) return;
  t0_ = now_ns();
  if (!gpu) return;
  if (impl_.free_queries.empty()) {
    glGenQueries(1, &query_);
  } else {
    query_ = impl_.free_queries.back();
    impl_.free_queries.pop_back();
  }
  // GL allows one active GL_TIME_ELAPSED query at a time, so passes timed on the GPU must not
  // nest.
  glBeginQuery(GL_TIME_ELAPSED, query_);
}

Renderer::Impl::TimedPass::~TimedPass() {
  if (!on_) return;
  // Waiting for the GPU before the clock is read makes cpu_ms include the GPU's work in serial
  // mode.
  if (impl_.owner->pass_timers_serial) glFinish();
  if (query_) {
    glEndQuery(GL_TIME_ELAPSED);
    impl_.timer_queries[impl_.timer_slot].push_back({pass_, query_});
  }
  impl_.stats->cpu_ms[int(pass_)] += double(now_ns() - t0_) / 1e6;
}

}  // namespace vo::render
