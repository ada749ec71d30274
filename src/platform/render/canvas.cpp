/*
 * Turns drawing calls into one indexed triangle list and draws it with OpenGL. Shapes, pictures
 * and text all end in push, which applies the current transform, skips what is clipped away and
 * starts a new batch when the texture or clip changes. After begin and the drawing calls, upload
 * copies the list into the buffers, and draw issues one draw call per batch and empties the list.
 * The text textures, the GL objects and the byte copies that let upload send only changes outlive
 * a single picture.
 */
#include "platform/render/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <epoxy/gl.h>
#include <glm/gtc/constants.hpp>

#include "platform/render/gl_buffer_data.h"
#include "platform/render/renderer.h"

namespace vo::render {

Canvas2D::Canvas2D() { white_ = Texture::from_image(Image(1, 1, {255, 255, 255, 255}), false); }

Canvas2D::~Canvas2D() {
  release_gpu({vbo_, GpuHandle::Buffer});
  release_gpu({ibo_, GpuHandle::Buffer});
  release_gpu({vao_, GpuHandle::VertexArray});
  release_gpu({nearest_, GpuHandle::Sampler});
}

// The text cache and the copies of the buffers' bytes are kept, so an unchanged picture costs no
// new text textures and no vertex upload.
void Canvas2D::begin(glm::ivec2 size) {
  size_ = glm::max(size, glm::ivec2(1));
  clear_batch();
  clips_.clear();
  xf_ = glm::mat3(1.0f);
}

void Canvas2D::clear_batch() {
  verts_.clear();
  indices_.clear();
  batches_.clear();
  uploaded_ = false;
}

// The third component is dropped without a divide, so only affine transforms come out right.
glm::vec2 Canvas2D::xform(glm::vec2 p) const { return glm::vec2(xf_ * glm::vec3(p, 1.0f)); }

void Canvas2D::push(const Vertex* v, size_t n, Texture* tex, bool texel_exact) {
  if (n == 0) return;
  // A negative width marks "no clip" and a zero width or height means nothing is visible, so the
  // two must stay distinct.
  const glm::ivec4 clip = clips_.empty() ? glm::ivec4(0, 0, -1, -1) : clips_.back();
  if (clip.z == 0 || clip.w == 0) return;  // clipped away entirely
  if (!cheap_fills) {
    if (!tex) tex = white_.get();
    texel_exact = false;
  }
  // Only the last batch can be extended, because drawing order must hold: a shape, a text and
  // another shape make three batches, two shapes in a row make one.
  if (batches_.empty() || batches_.back().tex != tex || batches_.back().clip != clip)
    batches_.push_back({tex, clip, indices_.size(), 0, verts_.size()});
  Batch& b = batches_.back();
  // One inexact picture sends the whole batch back to the texture's own filter, since the sampler
  // is chosen per batch.
  b.texel_exact = b.texel_exact && texel_exact;
  for (size_t i = 0; i < n; ++i) {
    Vertex x = v[i];
    x.pos = xform(x.pos);
    // The same vertex among the batch's last few (bit for bit): named again.
    size_t at = verts_.size();
    // The search never goes back past the batch's own first vertex. With a window of 8, a batch
    // starting at vertex 5 and 20 vertices stored, vertices 19 down to 12 are compared; with 10
    // stored, 9 down to 5.
    const size_t from = !reuse_vertices ? at : std::max(b.first_vertex, at > kReuseWindow ? at - kReuseWindow : 0);
    for (size_t k = at; k-- > from;)
      if (std::memcmp(&verts_[k], &x, sizeof(Vertex)) == 0) {
        at = k;
        break;
      }
    if (at == verts_.size()) verts_.push_back(x);
    indices_.push_back(uint32_t(at));
  }
  // Counts indices, not stored vertices: a plain rectangle adds 6 here but stores only 4 vertices
  // when reuse is on.
  b.count += n;
}

void Canvas2D::triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec4 color) {
  const Vertex v[3] = {{a, {}, color}, {b, {}, color}, {c, {}, color}};
  push(v, 3, nullptr);
}

void Canvas2D::rect(glm::vec2 p, glm::vec2 s, glm::vec4 color) {
  triangle(p, {p.x + s.x, p.y}, p + s, color);
  triangle(p, p + s, {p.x, p.y + s.y}, color);
}

// The side bars leave out the corners, so a translucent colour is not blended twice there. A 10 by
// 10 outline of width 1 has two 10 by 1 bars and two 1 by 8 bars.
void Canvas2D::rect_outline(glm::vec2 p, glm::vec2 s, glm::vec4 color, float w) {
  rect(p, {s.x, w}, color);
  rect({p.x, p.y + s.y - w}, {s.x, w}, color);
  rect({p.x, p.y + w}, {w, s.y - 2 * w}, color);
  rect({p.x + s.x - w, p.y + w}, {w, s.y - 2 * w}, color);
}

namespace {
float cross2(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }
// The point is inside when the three cross products do not have mixed signs, which works for
// either winding. A point on an edge gives a zero and counts as inside.
bool inside_tri(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
  const float d1 = cross2(b - a, p - a), d2 = cross2(c - b, p - b), d3 = cross2(a - c, p - c);
  const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}
}  // namespace

// Repeatedly cuts off a convex corner whose triangle holds no other remaining point, until three
// points are left. Five points give two ears and one last triangle. Fewer than three points draw
// nothing.
void Canvas2D::polygon(const std::vector<glm::vec2>& pts, glm::vec4 color) {
  if (pts.size() < 3) return;
  // Ear clipping (our polygons are small: a few dozen points at most).
  std::vector<size_t> idx(pts.size());
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
  float area = 0;
  // Sums twice the signed area; only its sign is used, to tell which turn direction is convex for
  // this winding.
  for (size_t i = 0; i < pts.size(); ++i) area += cross2(pts[i], pts[(i + 1) % pts.size()]);
  const float orient = area >= 0 ? 1.0f : -1.0f;
  size_t guard = 0;
  // Each pass removes one point or ends the loop; the guard is a second bound on the number of
  // passes.
  while (idx.size() > 3 && guard++ < pts.size() * pts.size()) {
    bool cut = false;
    for (size_t i = 0; i < idx.size(); ++i) {
      const size_t ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i], ic = idx[(i + 1) % idx.size()];
      const glm::vec2 a = pts[ia], b = pts[ib], c = pts[ic];
      if (cross2(b - a, c - b) * orient <= 0) continue;  // reflex corner
      bool empty = true;
      // A point lying on the candidate's edge also blocks the cut, as inside_tri includes edges.
      for (size_t j : idx)
        if (j != ia && j != ib && j != ic && inside_tri(pts[j], a, b, c)) {
          empty = false;
          break;
        }
      if (!empty) continue;
      triangle(a, b, c, color);
      // Positions after i shift with the erase, so the scan starts again from the first corner.
      idx.erase(idx.begin() + long(i));
      cut = true;
      break;
    }
    if (!cut) break;  // degenerate input: draw what is left as a fan
  }
  // Also draws the last triangle of the normal case, when exactly three points remain.
  for (size_t i = 1; i + 1 < idx.size(); ++i) triangle(pts[idx[0]], pts[idx[i]], pts[idx[i + 1]], color);
}

// The corners go round the perimeter and the split runs from a to c, so each colour stays with its
// corner.
void Canvas2D::quad(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d, glm::vec4 ca, glm::vec4 cb,
                    glm::vec4 cc, glm::vec4 cd) {
  const glm::vec2 u{0.0f};
  const Vertex v[6] = {{a, u, ca}, {b, u, cb}, {c, u, cc}, {a, u, ca}, {c, u, cc}, {d, u, cd}};
  push(v, 6, nullptr);
}

void Canvas2D::line(glm::vec2 a, glm::vec2 b, glm::vec4 color, float w) {
  glm::vec2 d = b - a;
  const float len = std::sqrt(d.x * d.x + d.y * d.y);
  // A line without length has no direction, and the division below would not be finite.
  if (len <= 1e-6f) return;
  const glm::vec2 n = glm::vec2(-d.y, d.x) / len;
  if (!antialias) {
    const glm::vec2 h = n * (w * 0.5f);
    quad(a + h, b + h, b - h, a - h, color, color, color, color);
    return;
  }
  // A solid core and a one-pixel fringe on each side fading to transparent.
  const float core = std::max(0.0f, w * 0.5f - 0.5f), outer = w * 0.5f + 0.5f;
  glm::vec4 clear = color;
  // Only alpha goes to zero; keeping the colour stops the fringe from darkening as it fades, since
  // blending multiplies by alpha.
  clear.a = 0.0f;
  const glm::vec2 hc = n * core, ho = n * outer;
  if (core > 0.0f) quad(a + hc, b + hc, b - hc, a - hc, color, color, color, color);
  glm::vec4 inner = color;
  if (core <= 0.0f) inner.a *= std::min(1.0f, w);  // hairlines: thinner lines are fainter
  quad(a + hc, b + hc, b + ho, a + ho, inner, inner, clear, clear);
  quad(a - hc, b - hc, b - ho, a - ho, inner, inner, clear, clear);
}

// Joints are drawn only for widths above 2. An open line has none at its two ends, a closed one
// has one at every point.
void Canvas2D::polyline(const std::vector<glm::vec2>& pts, glm::vec4 color, float w, bool closed) {
  if (pts.size() < 2) return;
  for (size_t i = 0; i + 1 < pts.size(); ++i) line(pts[i], pts[i + 1], color, w);
  if (closed) line(pts.back(), pts.front(), color, w);
  // Round-ish joints: fill the gaps with small squares at inner points.
  if (w > 2.0f)
    for (size_t i = closed ? 0 : 1; i < (closed ? pts.size() : pts.size() - 1); ++i)
      circle(pts[i], w * 0.5f, color, 8);
}

void Canvas2D::circle(glm::vec2 c, float r, glm::vec4 color, int seg) {
  seg = std::max(3, seg);
  // With antialiasing a radius of 4 is solid to 3.5 and fades out at 4.5. Below a radius of 0.5
  // the core shrinks to the centre and only the fading ring shows.
  const float core = antialias ? std::max(0.0f, r - 0.5f) : r;
  glm::vec4 clear = color;
  clear.a = 0.0f;
  for (int i = 0; i < seg; ++i) {
    // The end angle of one segment uses the same expression as the start of the next, so their rim
    // corners match bit for bit and push can reuse them.
    const float a0 = glm::two_pi<float>() * i / seg, a1 = glm::two_pi<float>() * (i + 1) / seg;
    const glm::vec2 d0(std::cos(a0), std::sin(a0)), d1(std::cos(a1), std::sin(a1));
    triangle(c, c + d0 * core, c + d1 * core, color);
    if (antialias) quad(c + d0 * core, c + d1 * core, c + d1 * (r + 0.5f), c + d0 * (r + 0.5f), color, color, clear, clear);
  }
}

void Canvas2D::arc(glm::vec2 c, float r, float a0, float a1, glm::vec4 color, float w, int seg) {
  // At least one segment, which also keeps the division by seg valid. An a1 below a0 simply runs
  // the arc the other way.
  seg = std::max(1, seg);
  std::vector<glm::vec2> pts;
  for (int i = 0; i <= seg; ++i) {
    const float a = a0 + (a1 - a0) * float(i) / float(seg);
    pts.push_back(c + glm::vec2(std::cos(a), std::sin(a)) * r);
  }
  polyline(pts, color, w, false);
}

bool Canvas2D::texel_centres(const Texture& tex, glm::vec2 p, glm::vec2 s, glm::vec4 uv) const {
  // A mipmapped texture may mix in a smaller level, and the sampler clamps.
  if (tex.filter == Filter::LinearMipmap || tex.filter == Filter::NearestMipmap) return false;
  const glm::vec2 size{float(std::max(1, tex.width())), float(std::max(1, tex.height()))};
  // Texture corners in texels: u from 0.25 to 0.75 on a 64-texel width becomes 16 to 48.
  const glm::vec2 t0 = glm::vec2(uv.x, uv.y) * size, t1 = glm::vec2(uv.z, uv.w) * size;
  constexpr float kEps = 1e-3f;
  for (int k = 0; k < 2; ++k)
    if (std::min(t0[k], t1[k]) < -kEps || std::max(t0[k], t1[k]) > size[k] + kEps) return false;
  // Nearest filtering already matches at any scale or position once the corners lie within the
  // texture.
  if (tex.filter == Filter::Nearest && !tex.repeat) return true;
  // One texel a pixel: an axis-aligned transform without scaling, whole-pixel corners, texture
  // corners on texel corners, and as many texels as pixels along each side.
  if (xf_[0][0] != 1.0f || xf_[1][1] != 1.0f || xf_[0][1] != 0.0f || xf_[1][0] != 0.0f) return false;
  const glm::vec2 a = xform(p), b = xform(p + s);
  if (a != glm::floor(a) || b != glm::floor(b)) return false;
  for (int k = 0; k < 2; ++k) {
    if (std::abs(t0[k] - std::round(t0[k])) > kEps || std::abs(t1[k] - std::round(t1[k])) > kEps) return false;
    // Absolute lengths let a mirrored picture pass: 32 texels on 32 pixels match in either
    // direction, 32 on 64 do not.
    if (std::abs(std::abs(t1[k] - t0[k]) - std::abs(b[k] - a[k])) > kEps) return false;
  }
  return true;
}

// A null texture draws the white texel, which makes a plain rectangle in the colour m.
void Canvas2D::image(const TextureRef& tex, glm::vec2 p, glm::vec2 s, glm::vec4 m, glm::vec4 uv) {
  Texture* t = tex ? tex.get() : white_.get();
  // Swapped before the vertices and the texel test are built, so both see the same corners: {0, 0,
  // 1, 1} becomes {0, 1, 1, 0}.
  if (t->external()) std::swap(uv.y, uv.w);  // a target's picture has its first row at the bottom
  const Vertex v[6] = {{p, {uv.x, uv.y}, m},
                       {{p.x + s.x, p.y}, {uv.z, uv.y}, m},
                       {p + s, {uv.z, uv.w}, m},
                       {p, {uv.x, uv.y}, m},
                       {p + s, {uv.z, uv.w}, m},
                       {{p.x, p.y + s.y}, {uv.x, uv.w}, m}};
  push(v, 6, t, texel_centres(*t, p, s, uv));
}

glm::vec2 Canvas2D::measure_text(std::string_view text, float px, const Font* font) const {
  FontRef def;
  if (!font) {
    // The local reference keeps the default font alive while the raw pointer is used.
    def = Font::default_font();
    font = def.get();
  }
  return font ? glm::vec2(font->measure(text, px)) : glm::vec2(0);
}

Texture* Canvas2D::cached_text(const std::string& key, const std::function<Image()>& make) {
  auto it = text_cache_.find(key);
  if (it != text_cache_.end()) {
    // Splicing moves the entry to the front without invalidating the iterator stored in the map.
    text_lru_.splice(text_lru_.begin(), text_lru_, it->second.lru);
    return it->second.tex.get();
  }
  if (text_cache_.size() >= 512) {
    // The map entry goes first, because its key is read from the list node that is removed next.
    text_cache_.erase(text_lru_.back());
    text_lru_.pop_back();
  }
  auto tex = Texture::from_image(make(), false);
  tex->filter = Filter::Nearest;
  // Must precede the map insert below, which stores begin() as this entry's own position.
  text_lru_.push_front(key);
  Texture* raw = tex.get();
  text_cache_[key] = {std::move(tex), text_lru_.begin()};
  return raw;
}

void Canvas2D::textured_quad(Texture* t, glm::vec2 pos, glm::vec4 color) {
  const glm::vec2 s{float(t->width()), float(t->height())};
  const Vertex v[6] = {{pos, {0, 0}, color},          {{pos.x + s.x, pos.y}, {1, 0}, color},
                       {pos + s, {1, 1}, color},      {pos, {0, 0}, color},
                       {pos + s, {1, 1}, color},      {{pos.x, pos.y + s.y}, {0, 1}, color}};
  push(v, 6, t, texel_centres(*t, pos, s, {0, 0, 1, 1}));
}

// The colour is left out of the cache key because it is applied through the vertices, so the same
// text in two colours shares one texture. Empty text or a missing font draws nothing and returns a
// zero size.
glm::vec2 Canvas2D::text(std::string_view text, glm::vec2 pos, float px, glm::vec4 color, const Font* font) {
  FontRef def;
  if (!font) {
    def = Font::default_font();
    font = def.get();
  }
  if (!font || text.empty()) return {0, 0};
  std::string key = std::to_string(reinterpret_cast<uintptr_t>(font)) + ":" + std::to_string(px) + ":";
  key += text;
  Texture* t = cached_text(key, [&] { return font->rasterize(text, px); });
  textured_quad(t, pos, color);
  return {float(t->width()), float(t->height())};
}

glm::vec2 Canvas2D::outlined_text(std::string_view text, glm::vec2 pos, float px, glm::vec4 color, int outline,
                                  glm::vec4 outline_color, float anchor_x, const Font* font) {
  FontRef def;
  if (!font) {
    def = Font::default_font();
    font = def.get();
  }
  if (!font || text.empty()) return {0, 0};
  char style[160];
  // Both colours and the outline are part of the key, since they are baked into the picture; that
  // is also why it is drawn in plain white below.
  std::snprintf(style, sizeof style, "%p:%g:%d:%g,%g,%g,%g:%g,%g,%g,%g:", static_cast<const void*>(font), px,
                outline, color.r, color.g, color.b, color.a, outline_color.r, outline_color.g, outline_color.b,
                outline_color.a);
  std::string key = style;
  key += text;
  Texture* t = cached_text(key, [&] { return render_text_image(*font, text, px, outline, color, outline_color); });
  const glm::vec2 s{float(t->width()), float(t->height())};
  // Rounding the shift down keeps a whole-pixel position whole: a width of 101 with anchor 0.5
  // moves left by 50, not 50.5.
  textured_quad(t, {pos.x - std::floor(s.x * anchor_x), pos.y}, {1, 1, 1, 1});
  return s;
}

// The clip is stored in window pixels, so a later set_transform does not move it.
void Canvas2D::push_clip(glm::vec2 pos, glm::vec2 size) {
  const glm::vec2 a = xform(pos), b = xform(pos + size);
  glm::ivec4 c{int(std::floor(std::min(a.x, b.x))), int(std::floor(std::min(a.y, b.y))),
               int(std::ceil(std::abs(b.x - a.x))), int(std::ceil(std::abs(b.y - a.y)))};
  if (!clips_.empty() && clips_.back().z >= 0) {
    const glm::ivec4 o = clips_.back();
    const int x0 = std::max(c.x, o.x), y0 = std::max(c.y, o.y);
    const int x1 = std::min(c.x + c.z, o.x + o.z), y1 = std::min(c.y + c.w, o.y + o.w);
    // Clips {0, 0, 100, 100} and {80, 80, 50, 50} give {80, 80, 20, 20}. Rectangles that do not
    // meet get a zero size, never a negative one that would read as "no clip".
    c = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  }
  clips_.push_back(c);
}

void Canvas2D::pop_clip() {
  // A pop without a matching push is ignored; batches already made keep their own copy of the
  // clip.
  if (!clips_.empty()) clips_.pop_back();
}

void Canvas2D::flush(Renderer* r) {
  upload(r);
  draw(r);
}

size_t Canvas2D::send(uint32_t target, uint32_t buffer, const void* data, size_t bytes, std::vector<uint8_t>& last) {
  const auto* p = static_cast<const uint8_t*>(data);
  glBindBuffer(target, buffer);
  // A whole upload (a new size, or a span that a fading screen stretches over every vertex) goes
  // as buffer_data sends it: past kUploadPiece in pieces a threaded driver queues without waiting.
  auto whole = [&] {
    buffer_data(target, bytes, p, GL_DYNAMIC_DRAW);
    // The copy must mirror the buffer exactly, or later comparisons would leave stale bytes on the
    // GPU.
    last.assign(p, p + bytes);
    return bytes;
  };
  if (bytes != last.size()) return whole();
  // The same size: only the span from the first to the last byte that differs.
  size_t first = 0, end = bytes;
  while (first < bytes && p[first] == last[first]) ++first;
  if (first == bytes) return 0;
  while (end > first && p[end - 1] == last[end - 1]) --end;
  if (end - first > kUploadPiece) return whole();
  // If the first and last differing bytes are 96 and 127, 32 bytes go out at offset 96.
  glBufferSubData(target, GLintptr(first), GLsizeiptr(end - first), p + first);
  std::memcpy(last.data() + first, p + first, end - first);
  return end - first;
}

void Canvas2D::upload(Renderer* r) {
  uploaded_bytes_ = 0;
  if (!r || r->is_null() || verts_.empty()) return;
  if (!program_[0]) {
    const char* defines[kPrograms] = {"", "#define CANVAS_SRGB\n", "#define CANVAS_SHAPES\n"};
    for (int k = 0; k < kPrograms; ++k) program_[k] = r->builtin_program("canvas", defines[k]);
    if (std::find(std::begin(program_), std::end(program_), 0u) != std::end(program_)) {
      // All or none: the first program doubles as the "ready" mark, so a partial set is cleared
      // and the next upload tries again. The early return leaves uploaded_ false, and draw then
      // drops the batch.
      std::fill(std::begin(program_), std::end(program_), 0u);
      return;
    }
    for (int k = 0; k < kPrograms; ++k) {
      loc_size_[k] = glGetUniformLocation(program_[k], "CANVAS_SIZE");
      loc_tex_[k] = glGetUniformLocation(program_[k], "CANVAS_TEXTURE");
    }
  }
  if (!nearest_) {
    glGenSamplers(1, &nearest_);
    glSamplerParameteri(nearest_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(nearest_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(nearest_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(nearest_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    // The vertex array must be bound first, as it records the index buffer and the attribute
    // layout set up next.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
  }
  // Bound before sending, because binding the index buffer changes whichever vertex array is
  // current.
  glBindVertexArray(vao_);
  uploaded_bytes_ = send(GL_ARRAY_BUFFER, vbo_, verts_.data(), verts_.size() * sizeof(Vertex), sent_verts_) +
                    send(GL_ELEMENT_ARRAY_BUFFER, ibo_, indices_.data(), indices_.size() * sizeof(uint32_t),
                         sent_indices_);
  // Asks for each texture's id now, so that the textures' upload falls in this half and not in
  // draw.
  for (const Batch& b : batches_)
    if (b.tex) r->texture_id(*b.tex);
  uploaded_ = true;
}

void Canvas2D::draw(Renderer* r) {
  if (!r || r->is_null() || verts_.empty() || !uploaded_) {
    clear_batch();
    return;
  }
  for (int k = 0; k < kPrograms; ++k) {
    glUseProgram(program_[k]);
    glUniform2f(loc_size_[k], float(size_.x), float(size_.y));
    glUniform1i(loc_tex_[k], 0);
  }
  // The loop above leaves the last program in use, so the first batch switches only if it needs
  // another.
  int used = kPrograms - 1;
  glBindVertexArray(vao_);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that coverage adds up in the target: 0.5 over 0.5 gives 0.75,
  // where the colour factors would give 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  for (const Batch& b : batches_) {
    if (b.clip.z >= 0) {
      glEnable(GL_SCISSOR_TEST);
      // GL counts scissor rows from the bottom: in a 600-pixel-high picture, a clip at y 100 with
      // height 50 starts at 450.
      glScissor(b.clip.x, size_.y - (b.clip.y + b.clip.w), b.clip.z, b.clip.w);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    if (b.tex) {
      glBindTexture(GL_TEXTURE_2D, r->texture_id(*b.tex));
      // A bound sampler object overrides the texture's own filter and wrap settings; 0 brings them
      // back.
      glBindSampler(0, b.texel_exact ? nearest_ : 0);
    }
    // The numbers follow the order of the defines in upload: 2 for shapes, 1 for sRGB textures, 0
    // for the rest.
    const int k = !b.tex ? 2 : b.tex->srgb() ? 1 : 0;
    if (k != used) glUseProgram(program_[used = k]);
    glDrawElements(GL_TRIANGLES, GLsizei(b.count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(b.first * sizeof(uint32_t)));
  }
  // Left bound, the sampler would also override the filters of whatever is drawn next from this
  // texture unit.
  glBindSampler(0, 0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  clear_batch();
}

}  // namespace vo::render
