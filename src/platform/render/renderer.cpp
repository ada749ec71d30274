#include "platform/render/renderer.h"

#include <algorithm>
#include <optional>

#include "core/clock.h"
#include "core/log.h"
#include "platform/render/gl_impl.h"

namespace vo::render {

namespace {
// Live renderers, newest last: the newest is the current one.
std::vector<Renderer*>& live_renderers() {
  static std::vector<Renderer*> v;
  return v;
}
}  // namespace

void Renderer::Impl::render_scene(RenderTarget& t, SceneTree* tree, int shadow_size, SceneDrawn& out) {
  TargetGpu* g = nullptr;
  ensure_target(t, g);
  out = SceneDrawn{};
  out.target = &t;
  out.g = g;
  std::optional<TimedPass> culling(std::in_place, *this, RenderPass::Culling, false);
  const double culling_from = thread_cpu_time();
  bool culling_open = true;
  auto end_culling = [&] {
    if (culling_open) stats->culling_ms += (thread_cpu_time() - culling_from) * 1e3;
    culling_open = false;
    culling.reset();
  };
  // The world: the target's own subtree, or the tree's shared 3D world.
  SceneData& sd = scene;
  sd.clear();
  Node* root = t.own_world ? static_cast<Node*>(&t) : (tree ? tree->root() : t.parent());
  if (!root) root = &t;
  collect_scene(root, sd);
  Camera3D* cam = t.camera();
  if (!cam) cam = sd.current_camera;
  static const Environment kDefaultEnv;
  const Environment* env = (cam && cam->environment) ? cam->environment.get()
                           : sd.env                  ? sd.env
                           : t.environment           ? t.environment.get()
                                                     : &kDefaultEnv;

  const glm::ivec2 size = g->size;
  glm::vec4 clear = lin(env->clear_color);
  if (t.transparent_bg)
    clear.a = 0.0f;
  else
    clear.a = env->background == Background::Sky ? 1.0f : clear.a;
  // Only the parts of the picture that will be finished need clearing.
  const std::vector<PixelRect>* parts = nullptr;
  auto clear_scene = [&](bool shadowed = false) {
    glViewport(0, 0, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, g->scene_fbo());
    if (shadowed) settle_sampled_shadow(shadow_size);
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glDepthMask(GL_TRUE);
    if (!parts) {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      return;
    }
    glEnable(GL_SCISSOR_TEST);
    for (const PixelRect& r : *parts) {
      scissor(r);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
  };
  // A transparent target with nothing in view over a black clear finishes as a fully transparent
  // picture (tone mapping keeps black black): its picture is cleared once, with no pass drawn.
  const bool may_skip = t.transparent_bg && clear == glm::vec4(0) && !env->adjust_enabled;
  last_objects = 0;

  const bool ssao_on = cam && env->ssao_enabled && env->ssao_intensity > 0.0f;
  glm::mat4 cam_proj(1.0f);
  if (cam) {
    const View v = view_of(*cam, size);
    cam_proj = v.proj;
    // Items this camera sees.
    items.clear();
    build_items(sd, cam, v, items);

    LightSetup ls;
    ls.ambient = lin(env->ambient_color) * env->ambient_energy;
    DirectionalLight3D* shadow_sun = nullptr;
    for (DirectionalLight3D* s : sd.suns) {
      if (ls.dir_count >= 4 || (s->cull_mask & cam->cull_mask) == 0) continue;
      ls.dir_dir[ls.dir_count] = glm::normalize(s->direction());
      ls.dir_color[ls.dir_count] = lin(s->color) * s->energy;
      if (!shadow_sun && s->shadow_enabled && s->energy > 0.0f && t.shadows && shadow_size > 0) {
        shadow_sun = s;
        ls.shadow_light = ls.dir_count;
        ls.shadow_bias = s->shadow_bias;
      }
      ++ls.dir_count;
    }
    for (PointLight3D* pl : sd.points) {
      if ((pl->cull_mask & cam->cull_mask) == 0) continue;
      float fade = pl->fade_factor(v.cam_pos);
      if (fade <= 0.0f || pl->energy <= 0.0f || pl->range <= 0.0f) continue;
      ls.points.push_back({pl->global_position(), lin(pl->color) * pl->energy * fade, pl->range,
                           std::max(0.01f, pl->attenuation)});
    }
    if (env->fog_enabled) {
      ls.fog_mode = env->fog_mode == FogMode::Depth ? 1 : 2;
      ls.fog_color = lin(env->fog_color);
      ls.fog_params = {env->fog_begin, env->fog_end, env->fog_density};
    }

    // What the camera sees: boxes against the view volume, large batches instance by instance,
    // meshes grouped in columns run by run.
    front.split_visible(items, v, sets, *stats, owner->view_runs);

    // The sun's shadow map covers what the camera sees of the shadow receivers up to the light's
    // shadow distance, and holds the casters between them and the sun.
    const bool fitted = shadow_sun && front.fit_shadow(shadow_sun->direction(), shadow_sun->shadow_max_distance, v,
                                                       items, {&sets.opaque, &sets.blended, &sets.screen},
                                                       shadow_size, shadow_fit, *stats);
    last_objects = int(sets.opaque.size() + sets.screen.size() + sets.blended.size());
    end_culling();
    owner->swap_due();
    // What came into the scene goes to GL in its first frame, in view or not: what streams in at
    // a bounded rate (the terrain's chunks) is then uploaded at that rate, not all at once later
    // when the camera turns toward it.
    for (const DrawItem& it : items) upload_new(it);
    for (const std::vector<DrawItem>* set : {&sets.opaque, &sets.screen, &sets.blended}) upload_drawn(*set, false);
    if (may_skip && last_objects == 0) {
      if (!g->empty_picture) {
        glBindFramebuffer(GL_FRAMEBUFFER, g->fbo_out);
        glViewport(0, 0, size.x, size.y);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
      }
      g->empty_picture = true;
      g->window_finished = false;
      g->partial = false;
      g->parts.clear();
      g->has_picture = true;
      if (TextureRef tex = t.texture()) tex->set_external(g->tex_out, g->size);
      out.finished = true;
      return;
    }
    // A transparent target over a black clear whose items cover only parts of its picture (the
    // labels) draws and finishes those parts alone: the finish reads no neighbouring pixels
    // there (no anti-aliasing, occlusion or glow), so each part comes out as a whole picture
    // would, and the rest stays fully transparent.
    const bool glow_on = env->glow_enabled && env->glow_intensity > 0.0f;
    if (owner->draw_in_parts && may_skip && g->samples == 0 && !t.fxaa && !ssao_on && !glow_on &&
        screen_rects(sets, v, 2, kMaxParts, parts_scratch))
      parts = &parts_scratch;
    if (parts) stats->picture_parts += int(parts->size());
    if (fitted) {
      ls.shadow_matrix = shadow_fit.light_vp;
      TimedPass timed(*this, RenderPass::Shadow);
      shadow_pass(shadow_fit, v, ls, shadow_size);
    } else {
      ls.shadow_light = -1;
    }
    // Cleared after the shadow pass, so that the clear opens the scene the world is drawn in: a
    // software rasterizer clears its tiles there as it starts them, where a clear flushed alone
    // (by the shadow map's frame buffer) writes the whole picture out and has the next scene read
    // it back. The wait for a shadow map drawn in this frame comes before it.
    clear_scene(ls.shadow_light >= 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, ls.shadow_light >= 0 ? shadow_sample_tex : dummy_shadow_tex);
    glActiveTexture(GL_TEXTURE0);

    {
      TimedPass timed(*this, RenderPass::Opaque);
      world_pass(sets.opaque, v, ls, *env, sd, *cam, env->background == Background::Sky && !t.transparent_bg);
    }
    TimedPass timed(*this, RenderPass::Transparent);
    outline_pass(sets.screen, *g, v, ls);
    label_pass(sets.blended, v, ls);
  }
  end_culling();
  if (!cam) clear_scene();
  g->empty_picture = false;
  out.in.env = *env;
  out.in.ssao_on = ssao_on;
  out.in.cam_proj = cam_proj;
  out.in.in_parts = parts != nullptr;
  if (parts) out.in.parts = *parts;
}

void Renderer::Impl::finish_scene(SceneDrawn& s) {
  if (s.finished || !s.target) return;
  s.finished = true;
  TargetGpu& g = *s.g;
  if (window_finish_picture(*s.target, g, s.in)) {
    // The picture pass finishes it into the window; the 8-bit picture waits until it is read.
    g.window_finished = true;
    g.window_finish = std::move(s.in);
    g.has_picture = true;
    if (TextureRef tex = s.target->texture()) tex->set_external(g.tex_out, g.size);
    return;
  }
  g.window_finished = false;
  TimedPass timed(*this, RenderPass::Post);
  post_pass(*s.target, g, s.in.env, s.in.ssao_on, s.in.cam_proj, s.in.in_parts ? &s.in.parts : nullptr);
  glActiveTexture(GL_TEXTURE0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::Impl::finish_picture_now(RenderTarget& t, TargetGpu& g) {
  if (!g.window_finished) return;
  g.window_finished = false;
  const FinishInput& in = g.window_finish;
  post_pass(t, g, in.env, in.ssao_on, in.cam_proj, in.in_parts ? &in.parts : nullptr);
  glActiveTexture(GL_TEXTURE0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

Renderer::Renderer(Window* window) : window_(window) {
  live_renderers().push_back(this);
  if (!window || window->is_null()) return;
  window->make_current();
  impl_ = std::make_unique<Impl>();
  impl_->owner = this;
  impl_->context = gpu_context_open();
  impl_->stats = &stats_;
  impl_->progress.open();
  glGenVertexArrays(1, &impl_->empty_vao);
  glGetIntegerv(GL_MAX_SAMPLES, &impl_->max_samples);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &impl_->max_texture_size);
  GLint alpha_bits = 0;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE,
                                        &alpha_bits);
  impl_->window_alpha = glGetError() == GL_NO_ERROR && alpha_bits >= 8;
  impl_->max_texture_size = std::max(64, impl_->max_texture_size);
  impl_->base_instance = epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_base_instance");
  const uint8_t px[4] = {0, 0, 0, 0};
  glGenTextures(1, &impl_->white_tex);
  glBindTexture(GL_TEXTURE_2D, impl_->white_tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  impl_->dummy_shadow_tex =
      make_tex({1, 1}, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  // The voxel meshers wind front faces clockwise; everything we build follows them.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_PROGRAM_POINT_SIZE);
}

Renderer::~Renderer() {
  std::erase(live_renderers(), this);
  swap_due();
  if (!impl_) return;
  // Its objects are deleted in its own context, whichever window drew last.
  window_->make_current();
  for (auto& h : take_released_gpu(impl_->context)) delete_handle(h);
  gpu_context_close(impl_->context);
  impl_->release_timers();
  impl_->progress.close();
  for (auto& [k, p] : impl_->programs)
    if (p->id) glDeleteProgram(p->id);
  glDeleteVertexArrays(1, &impl_->empty_vao);
  glDeleteTextures(1, &impl_->white_tex);
  glDeleteTextures(1, &impl_->dummy_shadow_tex);
  if (impl_->shadow_tex) glDeleteTextures(1, &impl_->shadow_tex);
  if (impl_->shadow_fbo) glDeleteFramebuffers(1, &impl_->shadow_fbo);
  if (impl_->shadow_live_tex) glDeleteTextures(1, &impl_->shadow_live_tex);
  if (impl_->shadow_live_fbo) glDeleteFramebuffers(1, &impl_->shadow_live_fbo);
  impl_->release_corners();
  if (impl_->depth_copy_sampler) glDeleteSamplers(1, &impl_->depth_copy_sampler);
}

Renderer* Renderer::current() { return live_renderers().empty() ? nullptr : live_renderers().back(); }

uint32_t Renderer::texture_id(Texture& t) {
  if (!impl_) return 0;
  impl_->upload_texture(t);
  return Impl::gl_name(t);
}

uint32_t Renderer::builtin_program(const std::string& name, const std::string& defines) {
  if (!impl_) return 0;
  Program* p = impl_->program("builtin:" + name + ":" + defines, [&] {
    const std::string& body = impl_->engine_source(name);
    return std::make_pair("#version 330 core\n#define VO_VERTEX\n" + defines + body,
                          "#version 330 core\n#define VO_FRAGMENT\n" + defines + body);
  });
  return p->id;
}

int Renderer::failed_shaders() const { return impl_ ? impl_->failed_programs : 0; }

int Renderer::max_msaa() const { return impl_ ? impl_->max_samples : 0; }

std::string Renderer::gl_renderer() const {
  if (!impl_) return {};
  const GLubyte* r = glGetString(GL_RENDERER);
  return r ? reinterpret_cast<const char*>(r) : "";
}

bool texture_held(RenderTarget& t) {
  const TextureRef tex = t.texture();
  return tex.use_count() > 2;  // the target's own and this one
}

namespace {
void collect_targets(Node* n, std::vector<RenderTarget*>& out, std::vector<ScreenPicture*>& pics) {
  // Hidden 3D branches hold no pictures, but targets inside still render (they have their own
  // update mode).
  if (auto* t = node_as<RenderTarget>(n)) out.push_back(t);
  if (auto* p = node_as<ScreenPicture>(n)) pics.push_back(p);
  for (auto& c : n->children()) collect_targets(c.get(), out, pics);
}
}  // namespace

void Renderer::render_target(RenderTarget& target) {
  if (!impl_) {
    target.mark_rendered();
    target.frame_rendered.emit();
    return;
  }
  window_->make_current();
  if (!in_frame_) stats_ = FrameStats();
  impl_->stats = &stats_;
  Impl::SceneDrawn s;
  impl_->scene_of_target(target, target.tree() ? target.tree() : tree_, shadow_size_, s);
  impl_->finish_target(s);
}

void Renderer::Impl::scene_of_target(RenderTarget& t, SceneTree* tree, int shadow_size, SceneDrawn& s) {
  const int draws_before = stats->draw_calls;
  render_scene(t, tree, shadow_size, s);
  s.objects = last_objects;
  s.draw_calls = stats->draw_calls - draws_before;
}

void Renderer::Impl::finish_target(SceneDrawn& s) {
  RenderTarget& t = *s.target;
  const int draws_before = stats->draw_calls;
  finish_scene(s);
  t.last_drawn = {s.objects, s.draw_calls + stats->draw_calls - draws_before};
  stats->targets++;
  t.mark_rendered();
  t.frame_rendered.emit();
}

void Renderer::draw_frame(SceneTree& tree) {
  tree_ = &tree;
  stats_ = FrameStats();
  in_frame_ = true;
  std::vector<RenderTarget*> targets;
  std::vector<ScreenPicture*> pics;
  collect_targets(tree.root(), targets, pics);
  if (impl_) {
    window_->make_current();
    for (auto& h : take_released_gpu(impl_->context)) delete_handle(h);
    impl_->time = tree.real_time();
    impl_->stats = &stats_;
    impl_->begin_timed_frame();
  }
  // Weak handles: a target's frame signal may free other targets.
  std::vector<Ref<RenderTarget>> refs(targets.begin(), targets.end());
  if (impl_) {
    impl_->frame_serial++;
    impl_->frame_pictures = &pics;
    impl_->frame_window = window_->size();
    if (overlay && overlay_prepare) overlay_prepare(impl_->frame_window);
  }
  // Every target's scene first, then their finishes in the same order: a finish waits until its
  // scene's pixels are drawn, so the scenes after the first are queued while the first is
  // rasterized, and one wait serves them all. A target whose picture something else holds (a
  // material or a control samples its texture) is finished before the next target draws, which
  // may read it.
  std::vector<std::pair<Ref<RenderTarget>, Impl::SceneDrawn>> drawn;
  std::vector<GLuint> overlay_reads;
  for (auto& r : refs) {
    RenderTarget* t = r.get();
    if (!t || t->update == UpdateMode::Disabled) continue;
    if (!impl_) {
      render_target(*t);
      continue;
    }
    drawn.emplace_back(r, Impl::SceneDrawn{});
    impl_->scene_of_target(*t, t->tree() ? t->tree() : tree_, shadow_size_, drawn.back().second);
    if (texture_held(*t)) {
      impl_->finish_target(drawn.back().second);
      drawn.pop_back();
      // What holds it may be the 2D layer.
      if (auto* g = static_cast<TargetGpu*>(t->gpu.get()); g && g->has_picture) overlay_reads.push_back(g->tex_out);
    }
  }
  // Reading GL's errors waits until GL has run everything queued: where the frame waits anyway.
  const uint32_t pace_mark = uint32_t(impl_ ? impl_->frame_serial : 0);
  const bool read_errors = impl_ && frame_ % kErrorCheckFrames == 0;
  if (read_errors)
    read_gl_errors();
  else if (impl_ && frame_pacing)
    impl_->progress.mark(pace_mark);
  for (auto& [r, s] : drawn)
    if (r.get()) impl_->finish_target(s);
  swap_due();
  if (impl_) {
    impl_->frame_pictures = nullptr;
    const glm::ivec2 ws = window_->size();
    {
      Impl::TimedPass timed(*impl_, RenderPass::Post);
      impl_->picture_pass(pics, ws, tree.real_time(), clear_color, overlay_reads);
    }
    glDisable(GL_BLEND);
    if (overlay) {
      Impl::TimedPass timed(*impl_, RenderPass::Overlay2D);
      overlay(ws);
    }
    glActiveTexture(GL_TEXTURE0);
    // GL keeps an error until it is read, so reading every kErrorCheckFrames frames still reports
    // each one; reading it every frame would make a threaded driver finish all queued work first.
    // The frame ends when GL has run its scenes (frame_pacing), with the rest handed to GL to run
    // meanwhile; the time limit only keeps a driver that never runs the mark from holding the
    // frame.
    if (frame_pacing && !read_errors)
      impl_->progress.wait(pace_mark, 100.0);
    else if (frame_pacing)
      GlProgress::hand_over();
  }
  in_frame_ = false;
  ++frame_;
  frame_drawn.emit();
}

void Renderer::present() {
  swap_due();
  present_due_ = window_ != nullptr;
}

void Renderer::swap_due() {
  if (!present_due_) return;
  present_due_ = false;
  window_->make_current();
  window_->swap();
}

void Renderer::read_gl_errors() {
  if (!impl_) return;
  window_->make_current();
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
    if (gl_errors_++ < 8) log::printf("erro de OpenGL 0x%04x até o quadro %llu", e, (unsigned long long)frame_);
  }
}

int Renderer::gl_errors() {
  read_gl_errors();
  return gl_errors_;
}

Image Renderer::read_back(RenderTarget& target) {
  if (!impl_) return {};
  auto* g = static_cast<TargetGpu*>(target.gpu.get());
  if (!g || !g->has_picture) return {};
  window_->make_current();
  impl_->finish_picture_now(target, *g);
  Image img(g->size.x, g->size.y);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g->fbo_out);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, g->size.x, g->size.y, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  img.flip_vertical();
  return img;
}

std::vector<uint16_t> Renderer::read_shadow_map(bool live) {
  if (!impl_ || !impl_->shadow_tex || !impl_->shadow_cache.valid) return {};
  if (!live && impl_->kept_map_late) return {};  // the kept map takes its casters over the next frames
  return read_depth_map(live ? impl_->shadow_live_tex : impl_->shadow_tex);
}

std::vector<uint16_t> Renderer::read_sampled_shadow_map() {
  if (!impl_ || !impl_->shadow_tex || !impl_->shadow_cache.valid) return {};
  return read_depth_map(impl_->shadow_sample_tex);
}

std::vector<uint16_t> Renderer::read_depth_map(unsigned tex) {
  if (!tex) return {};
  window_->make_current();
  const int n = impl_->shadow_tex_size;
  std::vector<uint16_t> out(size_t(n) * size_t(n));
  GLint align = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &align);
  glBindTexture(GL_TEXTURE_2D, tex);
  glPixelStorei(GL_PACK_ALIGNMENT, 2);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, out.data());
  glPixelStorei(GL_PACK_ALIGNMENT, align);
  glBindTexture(GL_TEXTURE_2D, 0);
  return out;
}

void Renderer::drop_shadow_map() {
  if (impl_) impl_->shadow_cache.valid = false;
}

Image Renderer::read_window() {
  if (!impl_) return {};
  window_->make_current();
  const glm::ivec2 ws = window_->size();
  Image img(ws.x, ws.y);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, ws.x, ws.y, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  img.flip_vertical();
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

bool Renderer::save_window_png(const std::filesystem::path& path, std::string* error) {
  Image img = read_window();
  if (img.empty()) {
    if (error) *error = "no window picture (null renderer)";
    return false;
  }
  return img.save_png(path, error);
}

}  // namespace vo::render
