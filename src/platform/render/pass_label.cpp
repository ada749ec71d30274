// The label pass: blended items (text labels, water, particles) back to front over the opaque
// world, without writing depth.
#include "platform/render/gl_impl.h"

namespace vo::render {

void Renderer::Impl::label_pass(std::vector<DrawItem>& blended, const View& v, const LightSetup& ls) {
  sort_blended(blended);
  for (auto& it : blended) draw_item(it, v, ls, false, {});
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace vo::render
