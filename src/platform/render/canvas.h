// Canvas2D: immediate 2D drawing in window pixels (origin top-left) for the widget kit and the
// HUD: filled and outlined rectangles, triangles, polygons, polylines with width, circles, arcs,
// pictures and text in the default font, with clip rectangles and a 2D transform. Commands are
// batched and drawn by `flush` (call it inside Renderer::overlay), or uploaded by `upload` and drawn
// later by `draw`; without OpenGL they are only counted.
#pragma once
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/render/resources.h"
#include "platform/render/text.h"

namespace vo::render {

class Renderer;

class Canvas2D {
 public:
  Canvas2D();
  ~Canvas2D();
  Canvas2D(const Canvas2D&) = delete;
  Canvas2D& operator=(const Canvas2D&) = delete;

  // Starts a new picture of `size` pixels (drops what was not flushed).
  void begin(glm::ivec2 size);
  glm::ivec2 size() const { return size_; }

  void rect(glm::vec2 pos, glm::vec2 size, glm::vec4 color);
  void rect_outline(glm::vec2 pos, glm::vec2 size, glm::vec4 color, float width = 1.0f);
  void triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec4 color);
  // Any simple polygon (convex or not), filled.
  void polygon(const std::vector<glm::vec2>& points, glm::vec4 color);
  void line(glm::vec2 a, glm::vec2 b, glm::vec4 color, float width = 1.0f);
  void polyline(const std::vector<glm::vec2>& points, glm::vec4 color, float width = 1.0f, bool closed = false);
  void circle(glm::vec2 center, float radius, glm::vec4 color, int segments = 32);
  // Arc outline from angle a0 to a1 (radians, clockwise on screen as y grows down).
  void arc(glm::vec2 center, float radius, float a0, float a1, glm::vec4 color, float width = 1.0f,
           int segments = 32);
  // A picture; uv = (u0, v0, u1, v1).
  void image(const TextureRef& tex, glm::vec2 pos, glm::vec2 size, glm::vec4 modulate = {1, 1, 1, 1},
             glm::vec4 uv = {0, 0, 1, 1});
  // Whether nearest sampling draws a picture of `tex` with corners `p` and `p + s` and texture
  // corners `uv` (as `image` takes them) as the texture's own filter does: a texture sampled
  // nearest without repeating, or one texel a pixel, each pixel's centre on a texel's centre,
  // under the current transform.
  bool texel_centres(const Texture& tex, glm::vec2 p, glm::vec2 s, glm::vec4 uv) const;
  // Text with its top-left corner at `pos`; returns its size in pixels.
  glm::vec2 text(std::string_view text, glm::vec2 pos, float px, glm::vec4 color, const Font* font = nullptr);
  glm::vec2 measure_text(std::string_view text, float px, const Font* font = nullptr) const;
  // Text in `color` over its outline grown by `outline` pixels in `outline_color` (colours drawn
  // as given). `anchor_x` places `pos` along the picture's width: 0 its left edge, 0.5 its
  // centre; `pos.y` is its top. Returns its size in pixels.
  glm::vec2 outlined_text(std::string_view text, glm::vec2 pos, float px, glm::vec4 color, int outline,
                          glm::vec4 outline_color, float anchor_x = 0.0f, const Font* font = nullptr);

  // Clip rectangles (intersected with the enclosing one) and a transform for what follows.
  void push_clip(glm::vec2 pos, glm::vec2 size);
  void pop_clip();
  void set_transform(const glm::mat3& m) { xf_ = m; }
  // Lines, polylines, arcs and circles get a one-pixel fading fringe.
  bool antialias = true;
  // A pushed vertex equal to one of the last few of its batch is named again instead of sent
  // again (see flush); off: every vertex is sent as pushed. The picture is the same either way.
  bool reuse_vertices = true;
  // Shapes are drawn in their vertex colours without sampling a texture, and pictures that
  // nearest sampling draws as their filter does are sampled nearest (see texel_centres); off:
  // every pixel samples its texture through its filter, shapes a white texel. The picture is the
  // same either way.
  bool cheap_fills = true;
  const glm::mat3& transform() const { return xf_; }

  // Draws the batched commands into the bound framebuffer (GL only) and clears the batch. The
  // triangles go indexed: a vertex equal to one of the last few of its batch (the corners two
  // triangles of a quad share, a fan's rim) is named again instead of sent again, so the vertex
  // shader runs on it once; the triangles and their order are those pushed.
  void flush(Renderer* renderer);
  // The two halves of flush: `upload` sends the batch's vertices and indices (only the bytes that
  // differ from the last upload) and its textures to GL; `draw` draws the uploaded batch into the
  // bound framebuffer and clears it. Commands added between them are dropped.
  void upload(Renderer* renderer);
  void draw(Renderer* renderer);
  // Bytes sent to GL by the last upload.
  size_t uploaded_bytes() const { return uploaded_bytes_; }
  // Vertices sent and indices (three a triangle) of what is batched.
  size_t vertex_count() const { return verts_.size(); }
  size_t index_count() const { return indices_.size(); }
  size_t batch_count() const { return batches_.size(); }

 private:
  struct Vertex {
    glm::vec2 pos, uv;
    glm::vec4 color;
  };
  struct Batch {
    Texture* tex;  // null: shapes alone, in their vertex colours (see push)
    glm::ivec4 clip;  // x, y, w, h in pixels; w < 0: none
    size_t first, count;  // its indices
    size_t first_vertex;  // its vertices start here (none is named by another batch)
    // Nearest sampling draws it as its texture's filter does (texel_centres holds for all its
    // pictures, as for the glyphs, drawn one texel a pixel on whole pixels): it is drawn so, at a
    // fraction of the software rasterizer's cost of filtering.
    bool texel_exact = true;
  };
  // How many of a batch's last vertices a new one is compared with.
  static constexpr size_t kReuseWindow = 8;
  // `texel_exact`: nearest sampling draws these vertices as `tex`'s filter does (see Batch).
  // Shapes go with a null `tex`: batches of their vertex colours alone.
  void push(const Vertex* v, size_t n, Texture* tex, bool texel_exact = true);
  void clear_batch();
  // Sends `data` into `buffer`, keeping what equals `last` (the buffer's content).
  size_t send(uint32_t target, uint32_t buffer, const void* data, size_t bytes, std::vector<uint8_t>& last);

  void quad(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d, glm::vec4 ca, glm::vec4 cb, glm::vec4 cc,
            glm::vec4 cd);
  glm::vec2 xform(glm::vec2 p) const;
  // The cached picture of `key`, made by `make` when missing (least recently used dropped).
  Texture* cached_text(const std::string& key, const std::function<Image()>& make);
  void textured_quad(Texture* t, glm::vec2 pos, glm::vec4 color);

  glm::ivec2 size_{1, 1};
  glm::mat3 xf_{1.0f};
  std::vector<glm::ivec4> clips_;
  std::vector<Vertex> verts_;
  std::vector<uint32_t> indices_;
  std::vector<Batch> batches_;
  TextureRef white_;
  struct TextEntry {
    TextureRef tex;
    std::list<std::string>::iterator lru;
  };
  std::unordered_map<std::string, TextEntry> text_cache_;
  std::list<std::string> text_lru_;
  bool uploaded_ = false;  // the batch is in the buffers
  size_t uploaded_bytes_ = 0;
  // What the buffers hold.
  std::vector<uint8_t> sent_verts_, sent_indices_;
  uint32_t vao_ = 0, vbo_ = 0, ibo_ = 0;
  uint32_t nearest_ = 0;  // a sampler object: nearest, clamped
  // The canvas programs for textures without and with sRGB decoding and for shapes, and their
  // uniforms.
  static constexpr int kPrograms = 3;
  uint32_t program_[kPrograms] = {};
  int loc_size_[kPrograms] = {-1, -1, -1}, loc_tex_[kPrograms] = {-1, -1, -1};
};

}  // namespace vo::render
