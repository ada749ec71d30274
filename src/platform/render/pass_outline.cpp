// The outline pass: items that read the picture drawn so far (the outline quad) draw over a
// copy of its colour and depth, which they sample as SCREEN_TEXTURE and DEPTH_TEXTURE.
#include "platform/render/gl_impl.h"

namespace vo::render {

void Renderer::Impl::outline_pass(std::vector<DrawItem>& screen, TargetGpu& g, const View& v, LightSetup& ls) {
  if (screen.empty()) return;
  const glm::ivec2 size = g.size;
  ensure_copy(g);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g.scene_fbo());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.fbo_copy);
  glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, g.scene_fbo());
  ls.screen_tex = g.tex_copy;
  ls.screen_depth = g.tex_copy_depth;
  sort_screen(screen);
  for (auto& it : screen) draw_item(it, v, ls, false, {});
}

}  // namespace vo::render
