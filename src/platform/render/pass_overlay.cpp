// The overlay pass: the window's full-window pictures (render targets' pictures and textures)
// over the cleared window in tree order, each through its own picture shader; the 2D layer
// (Renderer::overlay) is drawn after them.
#include <algorithm>
#include <cmath>

#include "platform/render/gl_impl.h"

namespace vo::render {

void Renderer::Impl::picture_pass(const std::vector<ScreenPicture*>& pics, glm::ivec2 ws, double real_time) {
  for (ScreenPicture* pic : pics) {
    if (!pic->visible) continue;
    GLuint tex = 0;
    glm::ivec2 src_size{1, 1};
    const std::vector<PixelRect>* parts = nullptr;
    if (RenderTarget* src = pic->source.get()) {
      auto* g = static_cast<TargetGpu*>(src->gpu.get());
      if (!g || !g->has_picture) continue;
      // Blending a fully transparent picture as it is changes nothing.
      if (g->empty_picture && pic->blend && !pic->shader && pic->modulate == glm::vec4(1)) continue;
      tex = g->tex_out;
      src_size = g->size;
      // Blended as it is, a picture drawn in parts changes the window inside them alone.
      if (g->partial && pic->blend && !pic->shader && pic->modulate == glm::vec4(1)) parts = &g->parts;
    } else if (pic->texture) {
      upload_texture(*pic->texture);
      tex = gl_name(*pic->texture);
      src_size = {pic->texture->width(), pic->texture->height()};
    } else {
      continue;
    }
    const GLint f =
        pic->filter == Filter::Nearest || pic->filter == Filter::NearestMipmap ? GL_NEAREST : GL_LINEAR;
    // A shader that depends on the source pixel alone runs at the source's size, into a picture
    // that is then stretched as it is (nearest, so each window pixel shows its source pixel's
    // result).
    const bool staged = pic->per_source_pixel && pic->shader && f == GL_NEAREST && src_size != ws && !parts;
    Program* p = fullscreen_program("picture", pic->shader.get());
    if (!p->id) continue;
    glUseProgram(p->id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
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
    if (staged) {
      auto* pg = static_cast<PictureGpu*>(pic->gpu.get());
      if (!pg || pg->size != src_size) {
        pic->gpu = std::make_shared<PictureGpu>();
        pg = static_cast<PictureGpu*>(pic->gpu.get());
        pg->size = src_size;
        pg->tex = make_tex(src_size, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_NEAREST);
        pg->fbo = make_fbo(pg->tex, 0);
        glBindTexture(GL_TEXTURE_2D, tex);  // making the picture bound its texture in the source's place
      }
      glBindFramebuffer(GL_FRAMEBUFFER, pg->fbo);
      glViewport(0, 0, src_size.x, src_size.y);
      glDisable(GL_BLEND);
      draw_fullscreen();
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glViewport(0, 0, ws.x, ws.y);
      if (!pic->blend) {
        // The stretch of an opaque picture is a plain nearest copy (the same texel for each
        // window pixel as the picture program's), which the driver does on its fastest path.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, pg->fbo);
        glBlitFramebuffer(0, 0, src_size.x, src_size.y, 0, 0, ws.x, ws.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        stats->window_pictures++;
        continue;
      }
      // The stretch: the plain picture program over the shader's result, which already holds the
      // modulation.
      p = fullscreen_program("picture");
      if (!p->id) continue;
      glUseProgram(p->id);
      glBindTexture(GL_TEXTURE_2D, pg->tex);
      p->set("SCREEN_TEXTURE", 0);
      p->set("VO_MODULATE", glm::vec4(1));
      p->set("VO_PREMULTIPLIED", 0);
    }
    if (pic->blend) {
      glEnable(GL_BLEND);
      // A target drawn over a transparent clear holds colour already multiplied by its alpha.
      if (pic->source.get()) glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
      glDisable(GL_BLEND);
    }
    if (parts) {
      // Each part stretched to the window, one pixel wider on each side for the filter's reach
      // (transparent black there blends to nothing).
      glEnable(GL_SCISSOR_TEST);
      const glm::vec2 k = glm::vec2(ws) / glm::vec2(src_size);
      for (const PixelRect& r : *parts) {
        PixelRect w{int(std::floor(float(r.x0) * k.x)) - 1, int(std::floor(float(r.y0) * k.y)) - 1,
                    int(std::ceil(float(r.x1) * k.x)) + 1, int(std::ceil(float(r.y1) * k.y)) + 1};
        w = {std::max(w.x0, 0), std::max(w.y0, 0), std::min(w.x1, ws.x), std::min(w.y1, ws.y)};
        if (w.empty()) continue;
        scissor(w);
        draw_fullscreen();
      }
      glDisable(GL_SCISSOR_TEST);
    } else {
      draw_fullscreen();
    }
    stats->window_pictures++;
  }
}

}  // namespace vo::render
