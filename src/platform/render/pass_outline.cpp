// The outline pass: items that read the picture drawn so far (the outline quad). Those that
// sample its colour draw over a copy of its colour and depth (SCREEN_TEXTURE, DEPTH_TEXTURE);
// when every item reads the depth alone, they draw straight into the picture and sample its own
// depth texture, which is then no attachment of the frame buffer they draw into. A copy asks the
// driver to finish the whole world pass first; reading the depth where it lies does not.
#include <algorithm>

#include "platform/render/gl_impl.h"

namespace vo::render {

void Renderer::Impl::outline_pass(std::vector<DrawItem>& screen, TargetGpu& g, const View& v, LightSetup& ls) {
  if (screen.empty()) return;
  const glm::ivec2 size = g.size;
  const bool colour = std::any_of(screen.begin(), screen.end(),
                                  [](const DrawItem& d) { return d.material && d.material->reads_screen; });
  if (colour || g.samples > 0) {
    // A multisampled depth is resolved into the copy; colour readers get the colour as well.
    ensure_copy(g);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.scene_fbo());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.fbo_copy);
    if (colour) glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, g.scene_fbo());
    ls.screen_tex = g.tex_copy;
    ls.screen_depth = g.tex_copy_depth;
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo_hdr_colour);
    ls.screen_tex = 0;
    ls.screen_depth = g.tex_depth;
  }
  sort_screen(screen);
  for (auto& it : screen) draw_item(it, v, ls, false, {});
  glBindFramebuffer(GL_FRAMEBUFFER, g.scene_fbo());
}

}  // namespace vo::render
