// The post-processing pass: multisampling resolved, glow blurred at a quarter of the size, ambient
// occlusion from depth at half the size, and the finish (tone mapping, adjustments, FXAA) into the
// target's 8-bit picture.
#include <algorithm>
#include <array>

#include "platform/render/gl_impl.h"

namespace vo::render {

namespace {
// The filmic curve of finish.glsl, for its value at the white point (the same for every pixel).
float filmic(float x) {
  const float A = 0.22f, B = 0.30f, C = 0.10f, D = 0.20f, E = 0.01f, F = 0.30f;
  return ((x * (A * x + C * B) + D * E) / (x * (A * x + B) + D * F)) - E / F;
}

// The glow's two rounds of 9-tap blurs of one direction (glow.glsl: taps 1.5 texels apart read
// filtered, so each round weighs 13 texels) as one kernel of 25 texels: `kernel` away from the
// edges, `edge` (25 weights for each of the texels 0 .. 5 from the first edge) where the reads of
// both rounds are clamped to the edge, for a size of at least 18 texels (no texel within reach
// of both edges).
struct GlowKernel {
  std::array<float, 25> kernel{};
  std::array<float, 150> edge{};
};

const GlowKernel& glow_kernel() {
  static const GlowKernel k = [] {
    const float w[5] = {0.227027f, 0.1945946f, 0.1216216f, 0.054054f, 0.016216f};
    // One round: the tap at 1.5 t texels weighs the texels it falls between (t odd) or on.
    double a[13] = {};
    a[6] = w[0];
    for (int t = 1; t < 5; ++t)
      for (int s = -1; s <= 1; s += 2) {
        const int x2 = 3 * t * s;  // twice the tap's offset
        if (x2 % 2 == 0) {
          a[6 + x2 / 2] += w[t];
        } else {
          a[6 + (x2 - 1) / 2] += w[t] * 0.5;
          a[6 + (x2 + 1) / 2] += w[t] * 0.5;
        }
      }
    GlowKernel out;
    double kern[25] = {}, edge[150] = {};
    for (int m = -6; m <= 6; ++m)
      for (int n = -6; n <= 6; ++n) kern[m + n + 12] += a[m + 6] * a[n + 6];
    for (int d = 0; d < 6; ++d)
      for (int m = -6; m <= 6; ++m) {
        const int q = std::max(d + m, 0);  // the first round's texel, clamped
        for (int n = -6; n <= 6; ++n) edge[d * 25 + std::max(q + n, 0) - d + 12] += a[m + 6] * a[n + 6];
      }
    for (int i = 0; i < 25; ++i) out.kernel[size_t(i)] = float(kern[i]);
    for (int i = 0; i < 150; ++i) out.edge[size_t(i)] = float(edge[i]);
    return out;
  }();
  return k;
}
}  // namespace

void Renderer::Impl::post_pass(RenderTarget& t, TargetGpu& g, const Environment& env, bool ssao_on,
                               const glm::mat4& cam_proj, const std::vector<PixelRect>* parts) {
  const glm::ivec2 size = g.size;
  // Resolve multisampling.
  if (g.samples > 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.fbo_ms);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.fbo_hdr);
    glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (ssao_on) glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  }
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);

  // Ambient occlusion at half the size, read filtered by the finish: drawn in the scene of the
  // glow's rows when both run (into the picture they share, above the rows), else in its own.
  const bool ao = ssao_on;
  Program* ao_program = nullptr;
  const std::string ao_defines = cam_proj[3][3] == 1.0f && cam_proj[2][3] == 0.0f ? "#define VO_ORTHO\n" : "";
  if (ao) {
    ensure_ao(g);
    ao_program = fullscreen_program("ssao", nullptr, ao_defines);
    if (!ao_program->id) ao_program = nullptr;
  }
  // The occlusion drawn into the bound frame buffer with its first texel at `origin`.
  auto draw_ao = [&](Program* p, glm::ivec2 origin) {
    glUseProgram(p->id);
    glViewport(origin.x, origin.y, g.ao_size.x, g.ao_size.y);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.tex_depth);
    p->set("DEPTH", 0);
    p->set("SSAO", glm::vec2(env.ssao_radius, env.ssao_intensity));
    p->set("PROJ", cam_proj);
    p->set("INV_PROJ", glm::inverse(cam_proj));
    p->set("TEXEL", 1.0f / glm::vec2(size));
    glUniform2i(p->loc("AO_ORIGIN"), origin.x, origin.y);
    draw_fullscreen();
  };
  g.ao_in_glow = false;

  // Glow.
  float glow = 0.0f;
  if (env.glow_enabled && env.glow_intensity > 0.0f) {
    ensure_glow(g);
    const glm::ivec2 gs = g.glow_size;
    Program* rows = nullptr;
    Program* columns = nullptr;
    if (owner->glow_two_passes && gs.x >= 18 && gs.y >= 18) {
      rows = fullscreen_program("glow", nullptr, "#define VO_GLOW_ROWS\n");
      columns = fullscreen_program("glow", nullptr, "#define VO_GLOW_COLUMNS\n");
      if (!rows->id || !columns->id) rows = columns = nullptr;
    }
    // The occlusion joins the rows' scene: the program that stores what an 8-bit picture would.
    Program* ao_joined = nullptr;
    if (rows && ao_program && owner->occlusion_with_glow) {
      ao_joined = fullscreen_program("ssao", nullptr, ao_defines + "#define VO_STORED8\n");
      if (!ao_joined->id) ao_joined = nullptr;
      else ensure_glow_ao(g);
    }
    if (rows) {
      const GlowKernel& k = glow_kernel();
      glActiveTexture(GL_TEXTURE0);
      for (Program* q : {rows, columns}) {
        glUseProgram(q->id);
        q->set("SRC", 0);
        glUniform2i(q->loc("GLOW_SIZE"), gs.x, gs.y);
        q->set("BLOCK", g.glow_block);
        glUniform1fv(q->loc("KERNEL"), 25, k.kernel.data());
        glUniform1fv(q->loc("EDGE"), 150, k.edge.data());
      }
      glUseProgram(rows->id);
      rows->set("THRESHOLD", env.glow_threshold);
      rows->set("BLOOM", env.glow_bloom);
      glBindFramebuffer(GL_FRAMEBUFFER, ao_joined ? g.fbo_glow_ao : g.fbo_glow[2]);
      if (ao_joined) {
        // Both draws' reads (the world's picture and depth) waited for at once, before the first:
        // the occlusion's own first read would otherwise end the scene with the rows alone.
        settle_reads({g.tex_hdr, g.tex_depth});
        glUseProgram(rows->id);
        glActiveTexture(GL_TEXTURE0);
      }
      glViewport(0, 0, g.glow_rows_size.x, g.glow_rows_size.y);
      glBindTexture(GL_TEXTURE_2D, g.tex_hdr);
      if (ao_joined) {
        // Each draw kept to its own part of the shared picture.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, g.glow_rows_size.x, g.glow_rows_size.y);
        draw_fullscreen();
        glScissor(0, g.glow_ao_row, g.ao_size.x, g.ao_size.y);
        draw_ao(ao_joined, {0, g.glow_ao_row});
        glDisable(GL_SCISSOR_TEST);
        g.ao_in_glow = true;
      } else {
        draw_fullscreen();
      }
      glUseProgram(columns->id);
      glBindFramebuffer(GL_FRAMEBUFFER, g.fbo_glow[0]);
      glViewport(0, 0, gs.x, gs.y);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, ao_joined ? g.tex_glow_ao : g.tex_glow[2]);
      draw_fullscreen();
      glow = env.glow_intensity;
    }
    Program* p = rows ? nullptr : fullscreen_program("glow", nullptr, "#define VO_GLOW_BRIGHT\n");
    Program* blur = rows ? nullptr : fullscreen_program("glow");
    if (p && p->id && blur->id) {
      glUseProgram(p->id);
      glViewport(0, 0, g.glow_size.x, g.glow_size.y);
      glActiveTexture(GL_TEXTURE0);
      p->set("SRC", 0);
      glBindFramebuffer(GL_FRAMEBUFFER, g.fbo_glow[0]);
      glBindTexture(GL_TEXTURE_2D, g.tex_hdr);
      p->set("THRESHOLD", env.glow_threshold);
      p->set("BLOOM", env.glow_bloom);
      draw_fullscreen();
      p = blur;
      glUseProgram(p->id);
      p->set("SRC", 0);
      const glm::vec2 texel = 1.0f / glm::vec2(g.glow_size);
      for (int pass = 0; pass < 2; ++pass) {
        glBindFramebuffer(GL_FRAMEBUFFER, g.fbo_glow[1]);
        glBindTexture(GL_TEXTURE_2D, g.tex_glow[0]);
        p->set("STEP", glm::vec2(texel.x * 1.5f, 0));
        draw_fullscreen();
        glBindFramebuffer(GL_FRAMEBUFFER, g.fbo_glow[0]);
        glBindTexture(GL_TEXTURE_2D, g.tex_glow[1]);
        p->set("STEP", glm::vec2(0, texel.y * 1.5f));
        draw_fullscreen();
      }
      glow = env.glow_intensity;
    }
  }

  // The occlusion in a scene of its own.
  if (ao_program && !g.ao_in_glow) {
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo_ao);
    draw_ao(ao_program, {0, 0});
  }

  // Finish into the 8-bit picture, and with it the shader of the window picture that shows it
  // staged (its picture at this size) on the value the 8-bit picture stores.
  ScreenPicture* pic = parts ? nullptr : picture_in_finish(t, size);
  const std::string steps = finish_steps(env, t.fxaa, ao, glow > 0, g.ao_in_glow);
  Program* p = finish_program(pic ? pic->shader.get() : nullptr, steps);
  if (pic && !p->id) {
    pic = nullptr;
    p = finish_program(nullptr, steps);
  }
  if (pic) {
    PictureGpu& pg = picture_gpu(*pic, size);
    if (!pg.fbo_finish) {
      glGenFramebuffers(1, &pg.fbo_finish);
      glBindFramebuffer(GL_FRAMEBUFFER, pg.fbo_finish);
      const GLenum both[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
      glDrawBuffers(2, both);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, pg.fbo_finish);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.tex_out, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, pg.tex, 0);
    pg.finished_frame = frame_serial;
    pg.finished_shader = pic->shader->id();
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo_out);
  }
  glViewport(0, 0, size.x, size.y);
  if (p->id) {
    glUseProgram(p->id);
    set_finish_uniforms(*p, env, g.tex_hdr, size, glow, g.tex_glow[0], ao ? env.ssao_intensity : 0.0f, &g);
    if (pic) set_picture_uniforms(*p, *pic, size, frame_window, time, 3);
    if (parts) {
      // What the last picture held outside the new parts goes back to transparent black.
      glEnable(GL_SCISSOR_TEST);
      glClearColor(0, 0, 0, 0);
      for (const PixelRect& r : g.parts) {
        scissor(r);
        glClear(GL_COLOR_BUFFER_BIT);
      }
      for (const PixelRect& r : *parts) {
        scissor(r);
        draw_fullscreen();
      }
      glDisable(GL_SCISSOR_TEST);
    } else {
      draw_fullscreen();
    }
  }
  g.partial = parts != nullptr;
  if (parts)
    g.parts = *parts;
  else
    g.parts.assign(1, PixelRect{0, 0, size.x, size.y});
  g.has_picture = true;
  if (TextureRef tex = t.texture()) tex->set_external(g.tex_out, g.size);
}

void Renderer::Impl::set_finish_uniforms(Program& p, const Environment& env, GLuint hdr, glm::ivec2 size, float glow,
                                         GLuint glow_tex, float ao, const TargetGpu* g) {
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, hdr);
  p.set("HDR", 0);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, glow > 0 ? glow_tex : white_tex);
  p.set("GLOW", 1);
  p.set("GLOW_INTENSITY", glow);
  p.set("EXPOSURE", env.exposure);
  p.set("FILMIC_WHITE", filmic(std::max(env.white, 0.1f) * 2.0f));
  p.set("ADJUST", env.adjust_enabled ? glm::vec3(env.brightness, env.contrast, env.saturation) : glm::vec3(1));
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, ao > 0 && g ? (g->ao_in_glow ? g->tex_glow_ao : g->tex_ao) : white_tex);
  p.set("AO", 2);
  p.set("AO_INTENSITY", ao);
  if (ao > 0 && g && g->ao_in_glow) {
    // The occlusion's place in the shared picture: its share of the width and of the height,
    // where its rows start; the centres of its last column and first row (its own picture's
    // edges, where reads clamp).
    const glm::vec2 s(g->glow_ao_size);
    const float y0 = float(g->glow_ao_row);
    p.set("AO_PLACE", glm::vec3(glm::vec2(g->ao_size) / s, y0 / s.y));
    p.set("AO_CLAMP", glm::vec2((float(g->ao_size.x) - 0.5f) / s.x, (y0 + 0.5f) / s.y));
  }
  p.set("TEXEL", 1.0f / glm::vec2(size));
}

std::string Renderer::Impl::finish_steps(const Environment& env, bool fxaa, bool ao, bool glow, bool ao_in_glow) {
  std::string steps = "#define VO_TONEMAP " + std::to_string(int(env.tonemap)) + "\n";
  if (fxaa) steps += "#define VO_FXAA\n";
  if (ao) steps += ao_in_glow ? "#define VO_AO\n#define VO_AO_IN_GLOW\n" : "#define VO_AO\n";
  if (glow) steps += "#define VO_GLOW\n";
  return steps;
}

const ScreenPicture* Renderer::Impl::window_finish_picture(RenderTarget& t, const TargetGpu& g,
                                                           const FinishInput& in) {
  if (!owner->finish_in_window || !frame_pictures || g.samples > 0 || t.fxaa || in.ssao_on) return nullptr;
  if ((in.env.glow_enabled && in.env.glow_intensity > 0.0f) || g.size != frame_window) return nullptr;
  if (texture_held(t)) return nullptr;  // something else may sample the target's own picture
  const ScreenPicture* shown = nullptr;
  for (const ScreenPicture* pic : *frame_pictures) {
    if (!pic->visible || pic->source.get() != &t) continue;
    if (shown || !pic->blend || pic->shader || pic->modulate != glm::vec4(1)) return nullptr;
    shown = pic;
  }
  return shown;
}

}  // namespace vo::render
