// The renderer: draws every off-screen render target of a scene tree that is due, then the
// window's full-window pictures and the 2D overlay. With a null window it draws nothing but keeps
// the targets' frame counters moving, so code that waits for frames works in tests.
//
// Conventions: front faces are CLOCKWISE (the voxel meshers' winding; glFrontFace(GL_CW) is set
// once); colours given by nodes and materials are sRGB and lit in linear space; targets keep a
// linear HDR picture that a finishing pass tone-maps into their 8-bit picture.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/render/image.h"
#include "platform/render/nodes.h"
#include "platform/render/window.h"
#include "platform/scene/node.h"

namespace vo::render {

// The passes of a frame that the renderer times when asked (Renderer::pass_timers): the front
// end's culling and shadow fit, the shadow map, the opaque world and sky, the outline and blended
// items (transparent surfaces, water, labels), post-processing with the window's pictures (the
// upscale), and the 2D layer.
enum class RenderPass { Culling, Shadow, Opaque, Transparent, Post, Overlay2D };
inline constexpr int kRenderPasses = 6;
const char* render_pass_name(RenderPass p);

struct FrameStats {
  int draw_calls = 0;
  // Triangles of the items drawn, and those of them sent to GL: the faces that face away from
  // the view for a whole item are left out before the vertex shader (Renderer::face_culling).
  int64_t triangles = 0;
  int64_t triangles_sent = 0;
  int targets = 0;
  int shadow_draws = 0;
  int64_t shadow_triangles = 0;
  int64_t shadow_triangles_sent = 0;
  // Instances of multi-instance meshes left out of a pass by culling (camera and shadow passes).
  int64_t instances_culled = 0;
  int64_t shadow_instances_culled = 0;
  // Shadow maps drawn anew, and kept from an earlier frame because nothing in them changed.
  int shadow_maps_drawn = 0;
  int shadow_maps_kept = 0;
  // Kept maps that took the casters, instances or runs they lacked, drawn over what they held.
  int shadow_maps_topped_up = 0;
  // Kept maps that took, over the frames after a redraw, the still casters of the map sampled in
  // that redraw, drawn anew with the moving casters in it (Renderer::shadow_direct_redraws).
  int shadow_maps_drawn_late = 0;
  // Casters that moved or changed lately, drawn each frame over a copy of the kept map.
  int shadow_moving_casters = 0;
  // Rectangles of targets drawn in parts (Renderer::draw_in_parts).
  int picture_parts = 0;
  // The window's own pass: the full-window pictures drawn, and whether the opaque one went under
  // the other (Renderer::premultiplied_first).
  int window_pictures = 0;
  bool opaque_picture_under = false;
  // Uploads this frame, made on the main thread at an item's first draw or after it changed:
  // mesh surfaces and instance buffers (whole batches and culled subsets), the bytes handed to
  // GL, and the CPU milliseconds they took (building the buffers and the GL calls).
  int surfaces_uploaded = 0;
  int instance_uploads = 0;
  int64_t bytes_uploaded = 0;
  double upload_ms = 0;
  // CPU milliseconds of the front end this frame (the scene walk, culling and the shadow fit),
  // measured whether or not the pass timers are on.
  double culling_ms = 0;
  // With pass timers on: CPU milliseconds of each pass this frame, and GPU milliseconds of each
  // from the newest frame whose timer queries have come back (all 0 where the driver has none).
  double cpu_ms[kRenderPasses] = {};
  double gpu_ms[kRenderPasses] = {};
  bool gpu_timed = false;
};

class Renderer {
 public:
  // A GL renderer for a GL window (made current), a null renderer otherwise.
  explicit Renderer(Window* window);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // The newest renderer still alive (nullptr: none); when it goes, the one before it is current.
  static Renderer* current();

  bool is_null() const { return impl_ == nullptr; }
  Window* window() const { return window_; }

  // Renders the due targets of the tree, then the window's pictures and the overlay. Does not
  // present: call present() after (a screenshot must be read before it).
  void draw_frame(SceneTree& tree);
  // Shows the frame draw_frame drew last, through the window's swap, made when the next
  // draw_frame has sorted its first target's scene, just before that scene is queued (or before
  // the window is drawn, without one; at the latest at the next present() or when the renderer
  // goes). A software rasterizer's swap waits until GL has run everything queued and copies the
  // picture to the screen on this thread: made then, it finds the frame's finishes and 2D layer
  // run while the next frame was stepped and sorted. Until then the window's frame buffer still
  // holds the frame (read_window reads it).
  void present();
  // Renders one target now, whatever its update mode (the icon forge's "one frame on request").
  void render_target(RenderTarget& target);
  // The target's last finished picture, rows top to bottom; empty when null or never rendered.
  Image read_back(RenderTarget& target);
  // The window's current back buffer (after draw_frame, before swap).
  Image read_window();
  bool save_window_png(const std::filesystem::path& path, std::string* error = nullptr);

  // The kept shadow map's depth texels (16-bit, rows from the bottom); empty when there is none.
  // `live`: the live map's (the kept map with the moving casters drawn over it) as last drawn.
  std::vector<uint16_t> read_shadow_map(bool live = false);
  // The texels of the shadow map the last frame's world sampled (the live or the kept map).
  std::vector<uint16_t> read_sampled_shadow_map();
  // The next frame draws the kept shadow map anew, over the same fit.
  void drop_shadow_map();
  // Shadow map size in pixels for directional shadows (0 turns them off everywhere).
  void set_shadow_map_size(int size) { shadow_size_ = size < 0 ? 0 : size; }
  int shadow_map_size() const { return shadow_size_; }
  // Times each pass of a frame on the CPU, and on the GPU through timer queries where the driver
  // offers them (FrameStats::cpu_ms, gpu_ms).
  bool pass_timers = false;
  // With the pass timers on, waits at the end of each pass until the GPU has finished it, so the
  // CPU times are each pass's whole cost one after another. A software rasterizer works behind
  // the calls (vertex work on the calling thread, pixels on its own threads, both after the
  // call returns), so its timer queries do not tell the passes apart; this does, at the cost of
  // the overlap between passes.
  bool pass_timers_serial = false;
  // Voxel surfaces go to the GPU ordered by facing class within each column run, and each draw
  // (camera and shadow passes) leaves out the classes facing away from its view for the whole
  // item, which GL would cull after running the vertex shader on them. The picture is the same
  // either way; off: surfaces are uploaded in their stored order and drawn whole.
  bool face_culling = true;
  // A batch culled instance by instance is drawn as runs of its instances in block order
  // (MultiMeshInstance3D::gpu_block_order), from a buffer uploaded once for its instances, where
  // the driver draws from a base instance and the order cannot change the picture (opaque
  // depth-written surfaces, the shadow map); off, or elsewhere: the instances kept are uploaded
  // each time they change. The picture is the same either way.
  bool instance_runs = true;
  // A mesh grouped column by column (a terrain chunk) partly in the camera's view is drawn
  // without its column runs wholly outside the view, whose triangles GL would clip away after
  // running the vertex shader on them. The picture is the same either way; off: such a mesh
  // is drawn whole.
  bool view_runs = true;
  // A transparent target over a black clear whose items cover only parts of its picture (the
  // labels over the world) draws, finishes and shows those parts alone; off: every picture whole.
  // The window's picture is the same either way.
  bool draw_in_parts = true;
  // A window picture whose shader runs at its source target's size (ScreenPicture::
  // per_source_pixel) runs it inside that target's finish, into its own picture beside the
  // target's, on the value the target's 8-bit picture stores: one pass, one frame-buffer switch
  // and one wait for the finished picture fewer. Off: the picture's pass reads the finished
  // picture. The window's picture is the same either way.
  bool finish_pictures = true;
  // A target at the window's size whose picture is shown by one blended window picture alone,
  // as it is (the labels), and whose finish reads no neighbouring pixels, has its finish run
  // straight into the window by that picture's pass, on the values its 8-bit picture would store:
  // one pass and one wait for a drawn picture fewer. Its own picture is finished when it is read.
  // Off: the finish draws the target's picture, which the window picture then blends. The
  // window's picture is the same either way.
  bool finish_in_window = true;
  // A blended window picture of a target (colour multiplied by alpha) shown alone over an opaque
  // whole one drawn by a program (the labels over the world) goes into the window first, over
  // transparent black, and the opaque one under it, weighted by what the first leaves uncovered:
  // the same sums, so the same window. A software rasterizer that waits for everything queued
  // whenever a draw reads a picture some scene drew then waits once, at the first draw, for the
  // finished pictures, instead of again at the second for the stretch of the opaque picture over
  // the whole window. Needs a window frame buffer with alpha, and settle_window_reads off (with it
  // no draw of the window waits, and the opaque picture goes first). Off: the opaque picture
  // first, the other over it.
  bool premultiplied_first = true;
  // Before the window is cleared, a draw of no pixels reads the pictures that its pictures and the
  // 2D layer read (pictures the frame's targets drew): a software rasterizer that finishes what is
  // queued at the first draw reading such a picture makes that wait there, and the window's clear,
  // pictures and 2D layer are one scene. Off: the wait comes at the first picture's draw, and the
  // clear alone is a scene of its own. On, the opaque whole picture under a blended one goes
  // first (premultiplied_first is not needed): no clear, and the blend only where the blended
  // picture covers. The window's picture is the same either way.
  bool settle_window_reads = true;
  // A kept shadow map that lacks still casters needed now (or some of their instances or runs)
  // takes just those, drawn over what it holds; off: it is drawn anew. The map is the same either
  // way where the view samples it.
  bool shadow_top_ups = true;
  // The live shadow map takes the kept map's texels under the last moving casters through a draw
  // the rasterizer runs among the others, before a top-up is drawn into the kept map (which then
  // goes into the live map too); off: through frame-buffer blits after the kept map is drawn (a
  // software rasterizer finishes everything queued first and copies on one thread). A whole copy
  // is a blit either way. The map is the same either way.
  bool shadow_copy_draws = true;
  // draw_frame ends once GL has run the frame's scenes (every target's passes up to its finish),
  // not earlier: with a threaded driver the frame's calls return as soon as they are queued, and
  // a caller runs ahead until a call that needs GL's answer (or a full queue) makes it wait for
  // everything queued, at a place that moves from frame to frame. The one wait at the same place
  // every frame leaves GL the finishes and the 2D layer to run while the next frame is stepped
  // and its scenes are sorted. Off: no wait of its own.
  bool frame_pacing = true;
  // A frame whose kept shadow map is drawn anew while casters move draws the still and the moving
  // casters straight into the map it samples, and the kept map (still casters only) from the same
  // casters over the next frames, a part a frame, while the fit holds them: no whole copy of the
  // kept map. Off: the kept map is drawn, copied whole into the live map, and the moving casters
  // drawn over the copy. The sampled map is the same either way.
  bool shadow_direct_redraws = true;
  // The glow's bright pass and its two rounds of horizontal and vertical blurs run as two passes
  // at the glow's size: the rows, whose reads take the bright value straight from the picture,
  // and the columns, each with both rounds' kernels composed (glow.glsl): two scenes for a
  // software rasterizer, each of which ends with a frame-buffer change and is drawn by all its
  // threads, in place of five. Off (or a glow under 18 texels a side): the five passes. The glow
  // is the same either way, but for the rounding of the textures between the passes.
  bool glow_two_passes = true;
  // With the glow in two passes, the ambient occlusion is drawn in the scene of the glow's rows,
  // above them in one picture of 16-bit floats (both read only the world's picture), on the value
  // its 8-bit picture would store: one scene fewer. Off: the occlusion in its own 8-bit picture
  // and scene. The picture is the same either way within a level (the finish's filtered read of
  // the occlusion rounds differently).
  bool occlusion_with_glow = true;
  // Point lights applied to one draw (nearest first).
  int max_point_lights_per_draw = 8;
  int max_msaa() const;
  // Shader programs that failed to compile or link so far (each logged once).
  int failed_shaders() const;
  // OpenGL errors seen so far (the first few are logged): read in every kErrorCheckFrames-th
  // frame once its scenes are queued, and here, which reads what is pending first.
  int gl_errors();
  static constexpr uint64_t kErrorCheckFrames = 64;
  std::string gl_renderer() const;

  // For code that draws with OpenGL itself (the 2D canvas): the texture's GL name after
  // uploading it when needed, and a program built from shaders/engine/<name>.glsl with the
  // `defines` lines ahead of it in both stages. 0 when null.
  uint32_t texture_id(Texture& t);
  uint32_t builtin_program(const std::string& name, const std::string& defines = {});

  const FrameStats& stats() const { return stats_; }
  // Frames drawn by draw_frame.
  uint64_t frame() const { return frame_; }
  Signal<> frame_drawn;
  // Drawn last, over the pictures, with the window's framebuffer bound (2D controls).
  std::function<void(glm::ivec2 window_size)> overlay;
  // Called first in draw_frame, before any target renders, with the window's size: readies what
  // `overlay` draws (painted and uploaded), so that its upload is queued ahead of the frame's
  // passes instead of behind the post chain that waits for the world's pixels.
  std::function<void(glm::ivec2 window_size)> overlay_prepare;
  // Window clear colour behind the pictures.
  glm::vec4 clear_color{0, 0, 0, 1};

  struct Impl;

 private:
  // The depth texels of one of the shadow map textures.
  std::vector<uint16_t> read_depth_map(unsigned tex);
  Window* window_ = nullptr;
  std::unique_ptr<Impl> impl_;
  FrameStats stats_;
  uint64_t frame_ = 0;
  int shadow_size_ = 2048;
  SceneTree* tree_ = nullptr;
  bool in_frame_ = false;
  bool present_due_ = false;  // present() was called and the swap is still to be made
  // Makes the swap present() left to be made.
  void swap_due();
  int gl_errors_ = 0;
  void read_gl_errors();
};

// A window with its renderer, for programs that draw without a display (tests, benchmarks).
struct GraphicsContext {
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;

  explicit GraphicsContext(const WindowOptions& options)
      : window(Window::open(options)), renderer(std::make_unique<Renderer>(window.get())) {}
  // True when OpenGL runs (not the null renderer).
  bool gl() const { return window && !window->is_null() && renderer && !renderer->is_null(); }
};

}  // namespace vo::render
