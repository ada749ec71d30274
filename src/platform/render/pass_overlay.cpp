// The overlay pass: the window's full-window pictures (render targets' pictures and textures)
// over the cleared window in tree order, each through its own picture shader; the 2D layer
// (Renderer::overlay) is drawn after them.
#include <algorithm>
#include <cmath>

#include "platform/render/gl_impl.h"

namespace vo::render {

namespace {
// One picture as the window shows it this frame.
struct Shown {
  ScreenPicture* pic;
  GLuint tex;
  glm::ivec2 src_size;
  const std::vector<PixelRect>* parts;  // drawn in these parts of its source alone
  GLint filter;
  bool staged;  // its shader runs at the source's size (PictureGpu), stretched to the window
  bool ready = true;  // its programs built
  const TargetGpu* finish = nullptr;  // its source's finish runs here (TargetGpu::window_finished)
};
}  // namespace

bool Renderer::Impl::staged_shader(const ScreenPicture& pic, GLint filter, glm::ivec2 src, glm::ivec2 ws,
                                   bool parts) {
  return pic.per_source_pixel && pic.shader && filter == GL_NEAREST && src != ws && !parts;
}

PictureGpu& Renderer::Impl::picture_gpu(ScreenPicture& pic, glm::ivec2 size) {
  auto* pg = static_cast<PictureGpu*>(pic.gpu.get());
  if (!pg || pg->size != size || pg->context != context) {
    pic.gpu = std::make_shared<PictureGpu>();
    pg = static_cast<PictureGpu*>(pic.gpu.get());
    pg->context = context;
    pg->size = size;
    pg->tex = make_tex(size, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_NEAREST);
    pg->fbo = make_fbo(pg->tex, 0);
  }
  return *pg;
}

void Renderer::Impl::set_picture_uniforms(Program& p, const ScreenPicture& pic, glm::ivec2 src, glm::ivec2 ws,
                                          double real_time, int unit) {
  p.set("SCREEN_SIZE", glm::vec2(src));
  p.set("PIXEL_SIZE", 1.0f / glm::vec2(src));
  p.set("VO_WINDOW_SIZE", glm::vec2(ws));
  p.set("VO_TIME", float(real_time));
  p.set("VO_MODULATE", pic.modulate);
  p.set("VO_PREMULTIPLIED", pic.source.get() ? 1 : 0);
  bind_params(p, pic.params, unit);
}

ScreenPicture* Renderer::Impl::picture_in_finish(const RenderTarget& t, glm::ivec2 size) {
  if (!owner->finish_pictures || !frame_pictures) return nullptr;
  for (ScreenPicture* pic : *frame_pictures) {
    if (!pic->visible || pic->source.get() != &t) continue;
    const GLint f =
        pic->filter == Filter::Nearest || pic->filter == Filter::NearestMipmap ? GL_NEAREST : GL_LINEAR;
    // Inside the finish the source's picture is being drawn: a shader that reads it is left to
    // the picture's own pass.
    if (staged_shader(*pic, f, size, frame_window, false) &&
        pic->shader->code().find("SCREEN_TEXTURE") == std::string::npos)
      return pic;
  }
  return nullptr;
}

void Renderer::Impl::settle_reads(const std::vector<GLuint>& pictures) {
  if (pictures.empty()) return;
  Program* p = program("settle", [&] {
    const std::string& body = engine_source("settle");
    return std::make_pair("#version 330 core\n#define VO_VERTEX\n" + body,
                          "#version 330 core\n#define VO_FRAGMENT\n" + body);
  });
  if (!p->id) return;
  glUseProgram(p->id);
  glBindVertexArray(empty_vao);
  constexpr int kReads = 4;
  static const char* const kNames[kReads] = {"SRC0", "SRC1", "SRC2", "SRC3"};
  for (size_t i = 0; i < pictures.size(); i += kReads) {
    for (int k = 0; k < kReads; ++k) {
      glActiveTexture(GLenum(GL_TEXTURE0 + k));
      glBindTexture(GL_TEXTURE_2D, i + k < pictures.size() ? pictures[i + k] : white_tex);
      p->set(kNames[k], k);
    }
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
  for (int k = kReads - 1; k >= 0; --k) {
    glActiveTexture(GLenum(GL_TEXTURE0 + k));
    glBindTexture(GL_TEXTURE_2D, 0);
  }
}

void Renderer::Impl::picture_pass(const std::vector<ScreenPicture*>& pics, glm::ivec2 ws, double real_time,
                                  glm::vec4 clear_color, const std::vector<GLuint>& overlay_reads) {
  std::vector<Shown> shown;
  for (ScreenPicture* pic : pics) {
    if (!pic->visible) continue;
    GLuint tex = 0;
    glm::ivec2 src_size{1, 1};
    const std::vector<PixelRect>* parts = nullptr;
    const TargetGpu* finish = nullptr;
    if (RenderTarget* src = pic->source.get()) {
      auto* g = static_cast<TargetGpu*>(src->gpu.get());
      if (!g || !g->has_picture) continue;
      // A finish left to the window is run here only for a picture that blends it as it is.
      const bool as_is = pic->blend && !pic->shader && pic->modulate == glm::vec4(1);
      if (g->window_finished && (!as_is || g->size != ws)) finish_picture_now(*src, *g);
      // Blending a fully transparent picture as it is changes nothing.
      if (g->empty_picture && as_is) continue;
      tex = g->tex_out;
      src_size = g->size;
      // Blended as it is, a picture drawn in parts changes the window inside them alone.
      if (g->partial && as_is) parts = &g->parts;
      if (g->window_finished) {
        finish = g;
        parts = g->window_finish.in_parts ? &g->window_finish.parts : nullptr;
      }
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
    shown.push_back({pic, tex, src_size, parts, f, !finish && staged_shader(*pic, f, src_size, ws, parts != nullptr),
                     true, finish});
  }
  auto use = [&](Program* p, const Shown& s) {
    glUseProgram(p->id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s.tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, s.filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, s.filter);
    p->set("SCREEN_TEXTURE", 0);
    set_picture_uniforms(*p, *s.pic, s.src_size, ws, real_time, 1);
  };
  // The staged shaders first, each into its own picture: the window is cleared and drawn after
  // them, in one go.
  glDisable(GL_BLEND);
  for (Shown& s : shown) {
    if (!s.staged) continue;
    PictureGpu& pg = picture_gpu(*s.pic, s.src_size);
    // Its source's finish ran the shader this frame.
    if (pg.finished_frame == frame_serial && pg.finished_shader == s.pic->shader->id()) continue;
    Program* p = fullscreen_program("picture", s.pic->shader.get());
    s.ready = p->id != 0;
    if (!s.ready) continue;
    use(p, s);
    glBindFramebuffer(GL_FRAMEBUFFER, pg.fbo);
    glViewport(0, 0, s.src_size.x, s.src_size.y);
    draw_fullscreen();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, ws.x, ws.y);
  // The window is cleared unless the first picture drawn is opaque and whole: that one writes
  // every pixel of it, and nothing drawn into the window reads or tests its depth.
  const Shown* first = nullptr;
  for (const Shown& s : shown)
    if (s.ready && (s.staged || fullscreen_program("picture", s.pic->shader.get())->id)) {
      first = &s;
      break;
    }
  // A target's blended picture alone over an opaque whole one goes first, over transparent black,
  // and the opaque one under it (Renderer::premultiplied_first): it adds its colour and the opaque
  // one adds its own times one minus the alpha the first left, the sums of the first over it.
  // With the window's reads made before its clear (Renderer::settle_window_reads) no draw waits,
  // and the opaque picture goes first as it is: no clear, and no blend over the whole window.
  const Shown* top = nullptr;
  if (owner->premultiplied_first && !owner->settle_window_reads && window_alpha && first && !first->pic->blend) {
    auto drawn_by_program = [&](const Shown& s) {
      return s.staged ? ws % s.src_size == glm::ivec2(0) && stretch_program()->id
                      : fullscreen_program("picture", s.pic->shader.get())->id != 0;
    };
    std::vector<const Shown*> rest;
    for (const Shown& s : shown)
      if (&s != first && s.ready) rest.push_back(&s);
    if (rest.size() == 1 && rest[0] > first && rest[0]->pic->blend && rest[0]->pic->source.get() &&
        !rest[0]->staged && drawn_by_program(*first))
      top = rest[0];
  }
  if (owner->settle_window_reads) {
    // The pictures this scene reads, each once: the pictures' sources and the 2D layer's.
    std::vector<GLuint>& reads = settle_scratch;
    reads.clear();
    auto add = [&](GLuint tex) {
      if (tex && std::find(reads.begin(), reads.end(), tex) == reads.end()) reads.push_back(tex);
    };
    for (const Shown& s : shown) {
      if (!s.ready) continue;
      if (s.finish) add(s.finish->tex_hdr);
      else if (s.staged) add(static_cast<PictureGpu*>(s.pic->gpu.get())->tex);
      else if (s.pic->source.get()) add(s.tex);
    }
    for (GLuint tex : overlay_reads) add(tex);
    settle_reads(reads);
  }
  if (!first || first->pic->blend || first->parts || top) {
    glClearColor(top ? 0.0f : clear_color.r, top ? 0.0f : clear_color.g, top ? 0.0f : clear_color.b,
                 top ? 0.0f : clear_color.a);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // The opaque picture under the top one: it adds itself where the window is still uncovered.
  auto opaque_blend = [&] {
    if (!top) {
      glDisable(GL_BLEND);
      return;
    }
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_ONE_MINUS_DST_ALPHA, GL_ONE, GL_ONE_MINUS_DST_ALPHA, GL_ONE);
  };
  std::vector<const Shown*> order;
  stats->opaque_picture_under = top != nullptr;
  if (top) order = {top, first};
  else
    for (const Shown& s : shown) order.push_back(&s);
  for (const Shown* next : order) {
    const Shown& s = *next;
    if (!s.ready) continue;
    ScreenPicture* pic = s.pic;
    Program* p = nullptr;
    if (s.staged) {
      auto* pg = static_cast<PictureGpu*>(pic->gpu.get());
      if (!pic->blend) {
        // The stretch of an opaque picture is a plain nearest copy (the same texel for each
        // window pixel as the picture program's): by a whole factor the stretch program, else
        // the driver's copy.
        Program* sp = ws % s.src_size == glm::ivec2(0) ? stretch_program() : nullptr;
        if (sp && sp->id) {
          opaque_blend();
          glUseProgram(sp->id);
          glActiveTexture(GL_TEXTURE0);
          glBindTexture(GL_TEXTURE_2D, pg->tex);
          sp->set("SRC", 0);
          glBindVertexArray(empty_vao);
          glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
          stats->draw_calls++;
        } else {
          glBindFramebuffer(GL_READ_FRAMEBUFFER, pg->fbo);
          glBlitFramebuffer(0, 0, s.src_size.x, s.src_size.y, 0, 0, ws.x, ws.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
          glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        }
        stats->window_pictures++;
        continue;
      }
      // The stretch: the plain picture program over the shader's result, which already holds the
      // modulation.
      p = fullscreen_program("picture");
      if (!p->id) continue;
      use(p, s);
      glBindTexture(GL_TEXTURE_2D, pg->tex);
      p->set("VO_MODULATE", glm::vec4(1));
      p->set("VO_PREMULTIPLIED", 0);
    } else if (s.finish) {
      // The source's finish, on the values its 8-bit picture would store: what the picture program
      // gives for that picture as it is (a whole factor of one, no modulation).
      const FinishInput& in = s.finish->window_finish;
      p = finish_program(nullptr, finish_steps(in.env, false, false, false) + "#define VO_STORED_OUT\n");
      if (!p->id) continue;
      glUseProgram(p->id);
      set_finish_uniforms(*p, in.env, s.finish->tex_hdr, s.src_size, 0.0f, 0, 0.0f, nullptr);
      glActiveTexture(GL_TEXTURE0);
    } else {
      p = fullscreen_program("picture", pic->shader.get());
      if (!p->id) continue;
      use(p, s);
    }
    if (pic->blend) {
      glEnable(GL_BLEND);
      // A target drawn over a transparent clear holds colour already multiplied by its alpha.
      if (pic->source.get()) glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
      opaque_blend();
    }
    if (s.parts) {
      // Each part stretched to the window, one pixel wider on each side for the filter's reach
      // (transparent black there blends to nothing).
      glEnable(GL_SCISSOR_TEST);
      const glm::vec2 k = glm::vec2(ws) / glm::vec2(s.src_size);
      for (const PixelRect& r : *s.parts) {
        // A finish run here covers its parts exactly: its scene holds nothing outside them.
        PixelRect w = s.finish ? r
                               : PixelRect{int(std::floor(float(r.x0) * k.x)) - 1, int(std::floor(float(r.y0) * k.y)) - 1,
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
