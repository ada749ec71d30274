// Inside the renderer: its OpenGL objects and the passes that draw with them. Each pass has its
// own file (pass_*.cpp); programs, uploads and the one draw of an item are shared by all of
// them. What to draw and in which order comes from the front end (front_end.h).
#pragma once
#include <epoxy/gl.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/front_end.h"
#include "platform/render/gl_pacing.h"
#include "platform/render/renderer.h"

namespace vo::render {

inline glm::vec3 lin(glm::vec3 c) { return srgb_to_linear(c); }
inline glm::vec4 lin(glm::vec4 c) { return {srgb_to_linear(glm::vec3(c)), c.a}; }

// Whether the triangles of one draw with `m` give the same picture in any order: opaque,
// depth-tested and depth-writing, so that the nearest fragment wins (exact depth ties aside).
inline bool order_free(const Material& m) { return !m.transparent() && !m.no_depth_test && m.depth_write; }

// Whether GL culls the back faces of what `m` draws as the mesh gives them (not double-sided,
// not a billboard, no custom vertex code that may move vertices).
bool culled_by_gl(const Material& m);

GLuint make_tex(glm::ivec2 size, GLint ifmt, GLenum fmt, GLenum type, GLint filter);
GLuint make_fbo(GLuint color, GLuint depth);
// Scissored to `r` (the scissor test must be on).
inline void scissor(const PixelRect& r) { glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0); }
void delete_handle(const GpuHandle& h);
// Whether something besides the target holds its texture: a material or a control may sample
// its picture.
bool texture_held(RenderTarget& t);

// What a target's finish needs of its scene: the environment, the occlusion's camera and where
// the scene was drawn (`parts`, when only parts of the picture were).
struct FinishInput {
  Environment env;
  bool ssao_on = false;
  glm::mat4 cam_proj{1.0f};
  bool in_parts = false;
  std::vector<PixelRect> parts;
};

// Per-target GL objects, of the renderer context `context`.
struct TargetGpu {
  uint32_t context = 0;
  glm::ivec2 size{0, 0};
  int samples = 0;
  GLuint fbo_ms = 0, rb_color_ms = 0, rb_depth_ms = 0;
  GLuint fbo_hdr = 0, tex_hdr = 0, tex_depth = 0;
  GLuint fbo_hdr_colour = 0;  // tex_hdr alone, for items that sample tex_depth while they draw
  GLuint fbo_out = 0, tex_out = 0;
  GLuint fbo_copy = 0, tex_copy = 0, tex_copy_depth = 0;
  // The glow at a quarter of the size: [0] the finished glow, [1] the five passes' other texture,
  // [2] the two passes' rows, laid out in blocks of `glow_block` glow columns (glow.glsl).
  GLuint fbo_glow[3] = {0, 0, 0}, tex_glow[3] = {0, 0, 0};
  glm::ivec2 glow_size{0, 0}, glow_rows_size{0, 0};
  int glow_block = 0;
  GLuint fbo_ao = 0, tex_ao = 0;  // ambient occlusion at half the size
  glm::ivec2 ao_size{0, 0};
  // The glow's rows (their strip at the origin) and the ambient occlusion (from row glow_ao_row
  // up, from the left edge) in one picture, drawn in one scene (Renderer::occlusion_with_glow);
  // ao_in_glow: the last finish's occlusion is there.
  GLuint fbo_glow_ao = 0, tex_glow_ao = 0;
  glm::ivec2 glow_ao_size{0, 0};
  int glow_ao_row = 0;
  bool ao_in_glow = false;
  bool has_picture = false;
  bool empty_picture = false;  // the picture is fully transparent black (nothing was in view)
  // Where the picture may differ from transparent black: the whole picture, or, when only parts
  // of it were drawn (`partial`), those parts.
  std::vector<PixelRect> parts;
  bool partial = false;
  // The last scene's finish runs in the window, as the one picture that shows the target blends
  // it there (Renderer::finish_in_window): the 8-bit picture still holds an earlier finish, and
  // is brought up to date from `window_finish` when it is read.
  bool window_finished = false;
  FinishInput window_finish;
  ~TargetGpu();
  GLuint scene_fbo() const { return samples > 0 ? fbo_ms : fbo_hdr; }
};

// A full-window picture's own pass at the size of its source (ScreenPicture::per_source_pixel).
struct PictureGpu {
  uint32_t context = 0;
  glm::ivec2 size{0, 0};
  GLuint fbo = 0, tex = 0;
  // The frame (Renderer::Impl::frame_serial) and shader with which its source's finish ran the
  // picture's shader into `tex` (0: never).
  uint64_t finished_frame = 0, finished_shader = 0;
  // That finish's frame buffer: the source's picture and `tex`, attached anew each time (either
  // may have been made anew since).
  GLuint fbo_finish = 0;
  ~PictureGpu();
};

struct Program {
  GLuint id = 0;
  // The pass whose per-pass uniforms (camera, lights, fog) the program holds now.
  uint64_t pass_stamp = 0;
  std::unordered_map<std::string, GLint> locs;
  std::unordered_map<const char*, GLint> literal_locs;  // keyed by the literal's address
  GLint loc(const std::string& name) {
    auto it = locs.find(name);
    if (it != locs.end()) return it->second;
    GLint l = glGetUniformLocation(id, name.c_str());
    locs.emplace(name, l);
    return l;
  }
  GLint loc(const char* literal) {
    auto it = literal_locs.find(literal);
    if (it != literal_locs.end()) return it->second;
    GLint l = glGetUniformLocation(id, literal);
    literal_locs.emplace(literal, l);
    return l;
  }
  void set(const char* n, float v) { glUniform1f(loc(n), v); }
  void set(const char* n, int v) { glUniform1i(loc(n), v); }
  void set(const char* n, glm::vec2 v) { glUniform2fv(loc(n), 1, glm::value_ptr(v)); }
  void set(const char* n, glm::vec3 v) { glUniform3fv(loc(n), 1, glm::value_ptr(v)); }
  void set(const char* n, glm::vec4 v) { glUniform4fv(loc(n), 1, glm::value_ptr(v)); }
  void set(const char* n, const glm::mat4& v) { glUniformMatrix4fv(loc(n), 1, GL_FALSE, glm::value_ptr(v)); }
};

struct PointInfo {
  glm::vec3 pos;
  glm::vec3 color;  // linear, energy and fade applied
  float range;
  float attenuation;
};

// The lights, fog and shadow map of one camera pass, as the surface programs take them.
struct LightSetup {
  glm::vec3 ambient{0};
  int dir_count = 0;
  glm::vec3 dir_dir[4];
  glm::vec3 dir_color[4];
  int shadow_light = -1;
  glm::mat4 shadow_matrix{1.0f};
  float shadow_bias = 0.03f;
  int fog_mode = 0;
  glm::vec3 fog_color{0};
  glm::vec3 fog_params{0};
  std::vector<PointInfo> points;
  GLuint screen_tex = 0, screen_depth = 0;
};

// What a surface program is built for beyond its material: the lights as compile-time constants
// (a software rasterizer runs every loop pass and branch for whole blocks of pixels, and indexes
// arrays by a variable lane by lane), and what the mesh drawn lets the pixels skip.
struct DrawVariant {
  int dirs = 0;           // sun lights of the pass (LightSetup::dir_count)
  int shadow_light = -1;  // the one whose shadow map is sampled, -1: none (no shadow code)
  int points = 0;         // point lights of the draw
  bool points_linear = false;  // all of them fade with the exponent 1 (no power a pixel)
  int fog_mode = 0;       // LightSetup::fog_mode (a material without fog takes none)
  // Every triangle's vertices share one normal (Mesh::Surface::gpu_flat_normals): the normal is
  // not interpolated, and the shadow map coordinate is interpolated from the vertices.
  bool flat_normals = false;
  // Every vertex's colour is grey and opaque (Mesh::Surface::gpu_grey_colors): one value a
  // vertex carries it, where nothing but the mesh sets the colour.
  bool grey_colors = false;
  // Every vertex's colour is opaque (Mesh::Surface::gpu_opaque_colors).
  bool opaque_colors = false;
};

struct Renderer::Impl {
  std::map<std::string, std::unique_ptr<Program>> programs;
  std::map<std::string, std::string> engine_sources;
  std::unordered_map<uint64_t, Program*> surface_cache;
  GLuint empty_vao = 0;
  GLuint shadow_fbo = 0, shadow_tex = 0;
  int shadow_tex_size = 0;
  GLuint white_tex = 0;
  GLuint dummy_shadow_tex = 0;
  int max_samples = 0;
  int max_texture_size = 4096;
  // The driver draws instanced calls from a base instance (GL 4.2 or ARB_base_instance).
  bool base_instance = false;
  double time = 0;
  FrameStats* stats = nullptr;
  Renderer* owner = nullptr;
  // The context whose GL objects this renderer makes (gpu_context_open).
  uint32_t context = 0;
  GpuHandle made(GLuint id, GpuHandle::Kind kind) const { return GpuHandle{id, kind, context}; }
  // A handle of another context (a resource drawn by an earlier renderer) is let go and emptied,
  // so that the object is made anew in this one; true when that happened.
  bool drop_foreign(GpuHandle& h) const {
    if (!h.id || h.context == context) return false;
    release_gpu(h);
    h = {};
    return true;
  }
  int failed_programs = 0;
  FrontEnd front;
  int last_objects = 0;  // draw items the last target's camera kept
  // Reused from frame to frame.
  SceneData scene;
  std::vector<DrawItem> items;
  VisibleSets sets;
  ShadowFit shadow_fit;
  std::vector<float> scratch_floats;
  // Starts a pass: programs take their per-pass uniforms again at their first draw in it.
  uint64_t pass_stamp = 0;
  GLuint bound_program = 0;

  // Where GL has got to in the frame's commands (Renderer::frame_pacing).
  GlProgress progress;

  // ---- pass timers (gl_timers.cpp) ----
  // Timer queries of the last few frames, read back a few frames late so that nothing waits.
  static constexpr int kTimerFrames = 4;
  std::vector<std::pair<RenderPass, GLuint>> timer_queries[kTimerFrames];
  std::vector<GLuint> free_queries;
  int timer_slot = 0;
  // Starts a frame's timing: the oldest frame's GPU times go into `stats`.
  void begin_timed_frame();
  void release_timers();
  // Times one pass while alive (nothing when the owner's pass_timers is off); `gpu` also wraps
  // it in a GPU timer query.
  class TimedPass {
   public:
    TimedPass(Impl& impl, RenderPass pass, bool gpu = true);
    ~TimedPass();
    TimedPass(const TimedPass&) = delete;
    TimedPass& operator=(const TimedPass&) = delete;

   private:
    Impl& impl_;
    RenderPass pass_;
    bool on_;
    GLuint query_ = 0;
    int64_t t0_ = 0;
  };

  // ---- programs (gl_programs.cpp) ----
  const std::string& engine_source(const std::string& name);
  // Builds (once) the program for a key from its complete vertex and fragment sources.
  Program* program(const std::string& key, const std::function<std::pair<std::string, std::string>()>& make);
  // A surface program variant; `shadow` for the shadow pass, `lights` what its lighting code is
  // built for.
  Program* surface_program(const Material& m, bool instanced, bool instance_color, bool shadow,
                           const DrawVariant& variant = {});
  // A full-screen program of an engine shader (`defines` put before its source pick its variant).
  Program* fullscreen_program(const std::string& name, const Shader* user = nullptr, const std::string& defines = {});
  // The finish (finish.glsl) with the steps `defines` name; with `picture`, the finish that also
  // runs that window picture shader's step into a second output (picture.glsl inside it).
  Program* finish_program(const Shader* picture, const std::string& defines);
  void draw_fullscreen();
  // A picture stretched over the whole frame buffer by a whole factor, nearest (stretch.glsl:
  // a quad, drawn as a strip of four vertices).
  Program* stretch_program();
  // Rectangles of a depth map written into the depth of the bound frame buffer (depth_copy.glsl).
  Program* depth_copy_program();

  // ---- resources and targets (gl_resources.cpp) ----
  void upload_texture(Texture& t);
  static GLuint gl_name(const Texture& t) { return t.external() ? t.external() : t.gpu.id; }
  // Uploads a surface when needed: ordered by facing class (Mesh::face_order) when face culling
  // is on and the order cannot change what `m` draws.
  void upload_surface(Mesh& mesh, size_t surface, const Material& m);
  void upload_instances(MultiMeshInstance3D& mm);
  // Uploads what an item draws that never went to GL (its surface, its batch's instances); what
  // changed after its first upload waits for its next draw.
  void upload_new(const DrawItem& it);
  // Uploads the batch instances and culled instance subsets that the items' draws would upload
  // (those that changed), of surfaces already uploaded. Called before a pass is queued: a
  // threaded driver runs an upload this large only once everything queued before it has run, so
  // one in the middle of a pass would hold this thread until the work queued ahead of it is done.
  void upload_drawn(const std::vector<DrawItem>& items, bool shadow_pass);
  void upload_subset(MultiMeshInstance3D& mm, MultiMeshInstance3D::InstanceSubset& sub);
  // The runs of the batch's block-ordered instances that a culled item is drawn as in a pass
  // (Renderer::instance_runs), or null: the item draws its uploaded subset (or the whole batch).
  const std::vector<MultiMeshInstance3D::InstanceRun>* runs_of(const DrawItem& it, bool shadow_pass) const;
  // Uploads the batch's instances in block order (MultiMeshInstance3D::gpu_block_order) when
  // that order was made anew since.
  void upload_block_order(MultiMeshInstance3D& mm);
  // Uploads what an item's instanced draw in a pass reads, when it changed: the batch's instances,
  // and its block order or its culled subset; returns the runs it is drawn as (runs_of).
  const std::vector<MultiMeshInstance3D::InstanceRun>* upload_batch(const DrawItem& it, bool shadow_pass);
  // Writes the transforms and linear colours of the batch's instances (all, or those listed);
  // the linear colours are kept in the batch for its revision.
  void fill_instances(MultiMeshInstance3D& mm, GLuint buffer, const std::vector<int>* only);
  void bind_instances(GLuint buffer);
  void ensure_target(RenderTarget& t, TargetGpu*& g);
  void ensure_copy(TargetGpu& g);
  void ensure_glow(TargetGpu& g);
  void ensure_ao(TargetGpu& g);
  // The picture the glow's rows and the occlusion share (after ensure_glow and ensure_ao).
  void ensure_glow_ao(TargetGpu& g);
  void ensure_shadow(int size);

  // ---- one draw (gl_draw.cpp) ----
  void begin_pass() {
    ++pass_stamp;
    bound_program = 0;
  }
  void set_material_state(const Material& m, bool shadow_pass);
  int bind_params(Program& p, const ShaderParams& params, int unit);
  void draw_item(const DrawItem& it, const View& v, const LightSetup& ls, bool shadow_pass,
                 const glm::mat4& light_vp);
  // The facing classes (bit c: FaceClass c) that face away from `view_proj` for the whole item,
  // every instance of a batch included: GL would cull all their triangles.
  uint8_t away_classes(const glm::mat4& view_proj, const DrawItem& it);
  // The stretches of one draw call (glMultiDraw*).
  std::vector<GLint> multi_first;
  std::vector<GLsizei> multi_count;
  std::vector<const void*> multi_offsets;
  // Stretches of a surface drawn with one set of point lights (bits over the item's candidates).
  struct LightRun {
    uint32_t first, count;
    uint64_t mask;
  };
  std::vector<LightRun> light_runs;

  // ---- passes ----
  // The sun's depth map of the fitted casters: still ones kept while they hold what the view
  // needs, moving ones drawn over a copy each frame (pass_shadow.cpp).
  void shadow_pass(const ShadowFit& fit, const View& v, const LightSetup& ls, int size);
  // What the shadow map holds: its light view-projection and, by caster key, what was drawn.
  struct ShadowCache {
    bool valid = false;
    int size = 0;
    bool face_culling = false;  // Renderer::face_culling when it was drawn
    GLuint tex = 0;
    glm::mat4 light_vp{1.0f};
    struct Drawn {
      bool all_instances = true, all_ranges = true;
      std::vector<int> instances;
      std::vector<MeshRun> ranges;
    };
    std::unordered_map<uint64_t, Drawn> drawn;
  };
  ShadowCache shadow_cache;
  std::unordered_set<uint64_t> scratch_keys;
  std::vector<MeshRun> need_ranges;
  // A caster's identity and everything about it that the shadow pass draws (mesh, transform,
  // instances, material values its shadow program reads); `animated` is set when that program
  // reads the time.
  uint64_t caster_key(const DrawItem& d, bool& animated);
  // The key of a caster of the current shadow pass (its track's, as split_moving found it).
  uint64_t pass_key(const DrawItem& d);
  // Whether the kept map holds the still casters needed now (Current), holds them but for some
  // casters, instances or runs that can be drawn into it (TopUp: those are left in `top_up`), or
  // must be drawn anew (a new light view-projection or map, something drawn in it moved, changed
  // or went).
  enum class KeptMap { Current, TopUp, Redraw };
  KeptMap kept_map_state(const glm::mat4& light_vp, const std::vector<DrawItem>& casters, int size);
  std::vector<DrawItem> top_up;
  std::vector<MeshRun> missing_ranges;
  // Starts the record of a kept map drawn anew; record_drawn adds what was drawn into it.
  void remember_shadow_map(const glm::mat4& light_vp, int size);
  void record_drawn(const std::vector<DrawItem>& casters);
  // Moving casters: those whose key changed within the last kSettleFrames shadow passes, and those
  // whose shadow program reads the time. The kept map (shadow_tex) holds the others; the moving
  // ones are drawn each frame over a copy of it (shadow_live_tex), which the surfaces then sample
  // (shadow_sample_tex). Only the live map's texels under the last moving casters differ from
  // the kept map, so only those are copied back before the next frame's are drawn; a top-up of the
  // kept map in a frame that draws the live map is drawn into both.
  static constexpr uint64_t kSettleFrames = 30;
  struct CasterTrack {
    uint64_t key = 0;
    uint64_t changed = 0;  // shadow pass in which the key last changed (0: never)
    uint64_t seen = 0;     // shadow pass in which the caster was last a candidate
    Ref<VisualInstance3D> node;  // the caster's node, to tell a freed one from a new one at its address
  };
  std::unordered_map<uint64_t, CasterTrack> caster_tracks;  // by node and surface
  uint64_t shadow_passes = 0;
  GLuint shadow_live_fbo = 0, shadow_live_tex = 0, shadow_sample_tex = 0;
  uint64_t kept_map_draws = 0;     // times the kept map was drawn
  uint64_t live_map_base = 0;      // the drawing of the kept map the live map copies (0: none)
  std::vector<PixelRect> live_rects;  // where the live map may differ from the kept map
  // A kept map owed (Renderer::shadow_direct_redraws): the record (shadow_cache) is of the casters
  // in `late_still` (the still casters of a redraw and the top-ups since), which the live map
  // holds with the moving casters over them; the kept map's texture holds the first `late_next`
  // of them. Their runs and instance subsets are copies (the front end's lists are made anew each
  // frame), so that later frames can draw them. The kept map takes them in about kLateParts frames.
  // Twelve: a share of a twelfth of a full drawing (of a 4096 map on a software rasterizer about
  // 0.7 ms of its threads) costs a frame little, and the kept map is whole within a fifth of a
  // second, before a turning camera's fit moves again.
  static constexpr int kLateParts = 12;
  bool kept_map_late = false;
  size_t late_next = 0;
  std::vector<DrawItem> late_still, late_draw;
  std::vector<MeshRun> late_ranges;  // the runs of late_still (range_first indexes this list)
  std::deque<MultiMeshInstance3D::InstanceSubset> late_subsets;
  // Adds copies of `casters` to those the kept map owes; drop_late forgets them all.
  void keep_late(const std::vector<DrawItem>& casters);
  void drop_late();
  // The owed casters as this frame's draw items (their runs added to the front end's list).
  const std::vector<DrawItem>& late_items();
  // The texels of a `size` map under one caster (with a margin for rasterisation).
  PixelRect caster_rect(const DrawItem& d, const glm::mat4& light_vp, int size);
  // For a mesh grouped column by column (not a batch): `d` with only the runs it draws whose
  // texels (with that margin) meet `box`, their stretches added to the front end's list (none
  // left: range_count 0); false for any other item.
  bool runs_within(const DrawItem& d, const PixelRect& box, const glm::mat4& light_vp, int size, DrawItem& out);
  std::vector<MeshRun> drawn_ranges, kept_ranges;
  std::vector<DrawItem> still_casters, moving_casters;
  std::unordered_set<uint64_t> moving_keys;
  // Splits the fit's casters into still and moving ones and updates their tracks.
  void split_moving(const ShadowFit& fit);
  // The texels of a `size` map under the casters (with a margin for rasterisation); rectangles
  // that overlap or touch become their box.
  void caster_rects(const std::vector<DrawItem>& casters, const glm::mat4& light_vp, int size,
                    std::vector<PixelRect>& out);
  void ensure_live_shadow(int size);
  // A frame buffer that draws into the corner [0, w) x [0, h) of the `size` shadow map `tex`
  // alone (`whole` draws into all of it), for drawing that stays below `extent` (w and h at least
  // its x and y rounded up to kCornerStep): the map's depth with a colour buffer of that size that
  // nothing draws into. A frame buffer is as large as its smallest attachment, and a software
  // rasterizer walks every 64 x 64 tile of it in each scene, drawn or not (4096 tiles for a
  // 4096^2 map).
  GLuint corner_fbo(GLuint tex, GLuint whole, glm::ivec2 extent, int size);
  void release_corners();
  static constexpr int kCornerStep = 256;
  // A software rasterizer zeroes a colour buffer's storage when it is given (a byte a texel: 4-16 MB
  // for a corner of a 4096^2 map), and the memory of one freed seldom goes back to the system:
  // two colour buffers, shared by both maps' corners, keep their names and take new sizes. A
  // drawing takes the smallest that holds its extent if that has at most kCornerSlack times the
  // texels of the extent's own size (a few more tiles walked cost less than new storage); else the
  // one used longest ago takes that size. Kept names also spare the wait for a threaded driver
  // that making new ones costs.
  static constexpr int kCornerBuffers = 2;
  static constexpr double kCornerSlack = 1.5;
  struct MapCorner {
    glm::ivec2 size{0};
    GLuint colour = 0;
    GLuint tex[2] = {0, 0};  // the maps whose depth frame buffers with this colour buffer are made
    GLuint fbo[2] = {0, 0};
  };
  std::vector<MapCorner> map_corners;  // the latest used last
  std::vector<PixelRect> top_up_rects;
  std::vector<PixelRect> moving_rects;
  // Copies the rectangles of the `size` depth map `src` into the depth of the bound frame buffer
  // by draws the rasterizer runs among the others (a blit of depth waits for everything queued and
  // copies on one thread). `src` is read through depth_copy_sampler: no comparison, no filter.
  void copy_depth_rects(GLuint src, const std::vector<PixelRect>& rects, int size);
  // Binds the copy program reading the `size` depth map `src` (false: there is none).
  bool use_depth_copy(GLuint src, int size);
  // The world's first draw that samples a shadow map drawn in this frame has a software
  // rasterizer finish everything queued, the world's scene begun so far with it, so that the
  // world's clear runs as a scene of its own; a draw of no pixels that reads the sampled map
  // has that wait made before the clear opens the world's scene (the world's frame buffer bound).
  void settle_sampled_shadow(int size);
  GLuint depth_copy_sampler = 0;
  // The first draw into a frame buffer that reads a picture some scene of the frame drew has a
  // software rasterizer finish everything queued, and with it the scene begun so far in that frame
  // buffer (its clear alone, or its draws up to there), so that the frame buffer's picture is made
  // in two scenes. Draws of no pixels that read `pictures` (settle.glsl) make that wait while the
  // bound frame buffer's scene holds nothing yet (Renderer::settle_window_reads).
  void settle_reads(const std::vector<GLuint>& pictures);
  std::vector<GLuint> settle_scratch;
  // Opaque items front to back, then the sky behind them (pass_world.cpp).
  void world_pass(std::vector<DrawItem>& opaque, const View& v, const LightSetup& ls, const Environment& env,
                  const SceneData& sd, const Camera3D& cam, bool sky);
  // Items that read the picture drawn so far (outlines): over a copy of its colour and depth, or,
  // when they read its depth alone, over the picture itself (pass_outline.cpp).
  void outline_pass(std::vector<DrawItem>& screen, TargetGpu& g, const View& v, LightSetup& ls);
  // Blended items back to front: labels, water, particles (pass_label.cpp).
  void label_pass(std::vector<DrawItem>& blended, const View& v, const LightSetup& ls);
  // Resolve, glow and the finish into the 8-bit picture (pass_post.cpp).
  // With `parts`, the finish runs inside them alone and the rest of the picture is left transparent
  // black.
  void post_pass(RenderTarget& t, TargetGpu& g, const Environment& env, bool ssao_on, const glm::mat4& cam_proj,
                 const std::vector<PixelRect>* parts);
  // The finish program's uniforms: the picture `hdr` of `size`, the glow (0: none) and occlusion
  // (0: none) pictures; the occlusion's picture is that of `g` (ao_in_glow: its place in the
  // picture it shares with the glow's rows).
  void set_finish_uniforms(Program& p, const Environment& env, GLuint hdr, glm::ivec2 size, float glow,
                           GLuint glow_tex, float ao, const TargetGpu* g);
  // The defines of the finish's steps.
  static std::string finish_steps(const Environment& env, bool fxaa, bool ao, bool glow, bool ao_in_glow = false);
  // The one visible window picture that shows `t`, when the picture pass can run t's finish
  // straight into the window (Renderer::finish_in_window), else null.
  const ScreenPicture* window_finish_picture(RenderTarget& t, const TargetGpu& g, const FinishInput& in);
  // Brings a target's 8-bit picture up to date after finishes that ran in the window.
  void finish_picture_now(RenderTarget& t, TargetGpu& g);
  // The rectangles of a target drawn in parts, at most this many a frame.
  static constexpr size_t kMaxParts = 12;
  std::vector<PixelRect> parts_scratch;
  // The window's full-window pictures over the window cleared to `clear_color` (pass_overlay.cpp);
  // the 2D layer follows them. Pictures whose shader runs at their source's size run it first, so
  // that the window is drawn in one go. A target's blended picture alone over an opaque whole one
  // may go first, with the opaque one under it (Renderer::premultiplied_first).
  // `overlay_reads`: the pictures of targets that the 2D layer may read, drawn this frame.
  void picture_pass(const std::vector<ScreenPicture*>& pics, glm::ivec2 window_size, double real_time,
                    glm::vec4 clear_color, const std::vector<GLuint>& overlay_reads);
  // The window's frame buffer has an alpha channel (a picture can be drawn under another).
  bool window_alpha = false;
  // Whether a picture's shader runs at its source's size (`src`) into its own picture, which is
  // then stretched over the window (`ws`): it depends on the source pixel alone, the stretch is
  // nearest and changes the size, and the picture is not shown in parts.
  static bool staged_shader(const ScreenPicture& pic, GLint filter, glm::ivec2 src, glm::ivec2 ws, bool parts);
  // The picture's own picture at `size` (made anew when the size changes).
  PictureGpu& picture_gpu(ScreenPicture& pic, glm::ivec2 size);
  // The picture program's uniforms for `pic` from a source of `src` pixels; its own parameters
  // from texture unit `unit` on.
  void set_picture_uniforms(Program& p, const ScreenPicture& pic, glm::ivec2 src, glm::ivec2 ws, double real_time,
                            int unit);
  // The window's pictures of the frame being drawn, and the window's size (draw_frame sets them
  // while it renders the targets): a target's finish runs the shader of the staged picture that
  // shows it (Renderer::finish_pictures).
  const std::vector<ScreenPicture*>* frame_pictures = nullptr;
  glm::ivec2 frame_window{0, 0};
  uint64_t frame_serial = 0;
  // The staged picture of the frame whose shader `t`'s finish runs, or null.
  ScreenPicture* picture_in_finish(const RenderTarget& t, glm::ivec2 size);

  // A target's scene drawn, with what its finish needs (renderer.cpp).
  struct SceneDrawn {
    RenderTarget* target = nullptr;
    TargetGpu* g = nullptr;
    bool finished = false;  // nothing left to run (the scene left a fully transparent picture)
    FinishInput in;
    int objects = 0, draw_calls = 0;  // draw items the camera kept; draw calls of the scene
  };
  // One target's scene: the front end's sets, then the passes up to the finish (renderer.cpp).
  void render_scene(RenderTarget& t, SceneTree* tree, int shadow_size, SceneDrawn& out);
  // Post-processing into the 8-bit picture of a scene render_scene drew.
  void finish_scene(SceneDrawn& s);
  // render_scene with the target's counts; finish_scene, then the target's counts, its frame
  // and its signal.
  void scene_of_target(RenderTarget& t, SceneTree* tree, int shadow_size, SceneDrawn& s);
  void finish_target(SceneDrawn& s);
};

}  // namespace vo::render
