// The overlay pass: the window's full-window pictures (render targets' pictures and textures)
// over the cleared window in tree order, each through its own picture shader; the 2D layer
// (Renderer::overlay) is drawn after them.
#include "platform/render/gl_impl.h"

namespace vo::render {

void Renderer::Impl::picture_pass(const std::vector<ScreenPicture*>& pics, glm::ivec2 ws, double real_time) {
  for (ScreenPicture* pic : pics) {
    if (!pic->visible) continue;
    GLuint tex = 0;
    glm::ivec2 src_size{1, 1};
    if (RenderTarget* src = pic->source.get()) {
      auto* g = static_cast<TargetGpu*>(src->gpu.get());
      if (!g || !g->has_picture) continue;
      // Blending a fully transparent picture as it is changes nothing.
      if (g->empty_picture && pic->blend && !pic->shader && pic->modulate == glm::vec4(1)) continue;
      tex = g->tex_out;
      src_size = g->size;
    } else if (pic->texture) {
      upload_texture(*pic->texture);
      tex = gl_name(*pic->texture);
      src_size = {pic->texture->width(), pic->texture->height()};
    } else {
      continue;
    }
    Program* p = fullscreen_program("picture", pic->shader.get());
    if (!p->id) continue;
    glUseProgram(p->id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    const GLint f =
        pic->filter == Filter::Nearest || pic->filter == Filter::NearestMipmap ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    p->set("SCREEN_TEXTURE", 0);
    p->set("SCREEN_SIZE", glm::vec2(src_size));
    p->set("PIXEL_SIZE", 1.0f / glm::vec2(src_size));
    p->set("VO_WINDOW_SIZE", glm::vec2(ws));
    p->set("VO_TIME", float(real_time));
    p->set("VO_MODULATE", pic->modulate);
    p->set("VO_PREMULTIPLIED", pic->source.get() ? 1 : 0);
    bind_params(*p, pic->params, 1);
    if (pic->blend) {
      glEnable(GL_BLEND);
      // A target drawn over a transparent clear holds colour already multiplied by its alpha.
      if (pic->source.get()) glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
      glDisable(GL_BLEND);
    }
    draw_fullscreen();
    stats->window_pictures++;
  }
}

}  // namespace vo::render
