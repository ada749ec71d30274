// The shadow pass: the sun's depth map of the casters the front end fitted to the view, nearest
// the sun first, with a slope-scaled offset against acne.
#include "platform/render/gl_impl.h"

namespace vo::render {

void Renderer::Impl::shadow_pass(const ShadowFit& fit, const View& v, const LightSetup& ls, int size) {
  ensure_shadow(size);
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
  glViewport(0, 0, size, size);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  begin_pass();
  for (const DrawItem& d : fit.casters) draw_item(d, v, ls, true, fit.light_vp);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

}  // namespace vo::render
