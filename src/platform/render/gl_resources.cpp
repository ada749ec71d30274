// The renderer's GPU copies of textures, meshes and instance batches, and the frame buffers of
// render targets and of the shadow map.
#include <algorithm>
#include <cstring>

#include "core/clock.h"
#include "core/log.h"
#include "platform/render/gl_buffer_data.h"
#include "platform/render/gl_impl.h"

namespace vo::render {

namespace {
// Adds one upload to the frame's counters when it goes out of scope: its bytes and CPU time.
struct UploadTally {
  // May be null; the destructor then records nothing.
  FrameStats* stats;
  bool instances;
  // Taken at construction, so the tally has to be declared before the work it measures. The unit
  // is seconds: the destructor multiplies the difference by 1e3 to get milliseconds.
  double from = thread_cpu_time();
  int64_t bytes = 0;
  ~UploadTally() {
    if (!stats) return;
    stats->upload_ms += (thread_cpu_time() - from) * 1e3;
    stats->bytes_uploaded += bytes;
    ++(instances ? stats->instance_uploads : stats->surfaces_uploaded);
  }
};
}  // namespace

// Deletes at once, in whichever context is current. The handle's own context is not compared here,
// so the caller must have the right one current. GL ignores a zero name.
void delete_handle(const GpuHandle& h) {
  GLuint id = h.id;
  switch (h.kind) {
    case GpuHandle::Buffer:
      glDeleteBuffers(1, &id);
      break;
    case GpuHandle::VertexArray:
      glDeleteVertexArrays(1, &id);
      break;
    case GpuHandle::Texture:
      glDeleteTextures(1, &id);
      break;
    case GpuHandle::Framebuffer:
      glDeleteFramebuffers(1, &id);
      break;
    case GpuHandle::Renderbuffer:
      glDeleteRenderbuffers(1, &id);
      break;
    case GpuHandle::Sampler:
      glDeleteSamplers(1, &id);
      break;
    default:
      break;
  }
}

// Allocates level 0 alone, with undefined contents. The filter must therefore be one without
// mipmaps, or the texture is incomplete. The new texture stays bound to the active unit.
GLuint make_tex(glm::ivec2 size, GLint ifmt, GLenum fmt, GLenum type, GLint filter) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, ifmt, size.x, size.y, 0, fmt, type, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

// A zero argument leaves that attachment out. The new frame buffer stays bound, which
// make_shadow_map relies on when it sets the draw and read buffers.
GLuint make_fbo(GLuint color, GLuint depth) {
  GLuint f = 0;
  glGenFramebuffers(1, &f);
  glBindFramebuffer(GL_FRAMEBUFFER, f);
  if (color) glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  if (depth) glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
  return f;
}

// The names go to release_gpu together with the context they belong to: a glDelete call here would
// act on whichever context happens to be current when the last owner lets go.
PictureGpu::~PictureGpu() {
  release_gpu(GpuHandle{fbo, GpuHandle::Framebuffer, context});
  release_gpu(GpuHandle{fbo_finish, GpuHandle::Framebuffer, context});
  release_gpu(GpuHandle{tex, GpuHandle::Texture, context});
}

// Same route as for PictureGpu. Objects created on demand (copy, glow, occlusion) are handed over
// whether or not they were ever made.
TargetGpu::~TargetGpu() {
  auto rel = [&](GLuint id, GpuHandle::Kind k) { release_gpu(GpuHandle{id, k, context}); };
  rel(fbo_ms, GpuHandle::Framebuffer);
  rel(rb_color_ms, GpuHandle::Renderbuffer);
  rel(rb_depth_ms, GpuHandle::Renderbuffer);
  rel(fbo_hdr, GpuHandle::Framebuffer);
  rel(fbo_hdr_colour, GpuHandle::Framebuffer);
  rel(tex_hdr, GpuHandle::Texture);
  rel(tex_depth, GpuHandle::Texture);
  rel(fbo_out, GpuHandle::Framebuffer);
  rel(tex_out, GpuHandle::Texture);
  rel(fbo_copy, GpuHandle::Framebuffer);
  rel(tex_copy, GpuHandle::Texture);
  rel(tex_copy_depth, GpuHandle::Texture);
  for (int i = 0; i < 3; ++i) {
    rel(fbo_glow[i], GpuHandle::Framebuffer);
    rel(tex_glow[i], GpuHandle::Texture);
  }
  rel(fbo_ao, GpuHandle::Framebuffer);
  rel(tex_ao, GpuHandle::Texture);
  rel(fbo_glow_ao, GpuHandle::Framebuffer);
  rel(tex_glow_ao, GpuHandle::Texture);
}

// Brings the GPU copy in line with the pixels, filter and repeat of `t`, doing the least that has
// changed. An up-to-date texture returns early without being bound, so a caller cannot count on
// the binding afterwards.
void Renderer::Impl::upload_texture(Texture& t) {
  // A texture made elsewhere keeps its pixels and wrap mode; its filter is set on each call. The
  // mipmap filters fall back to their plain forms, since its storage may have no further levels.
  if (t.external()) {
    glBindTexture(GL_TEXTURE_2D, t.external());
    const bool nearest = t.filter == Filter::Nearest || t.filter == Filter::NearestMipmap;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    return;
  }
  // The new name made below starts with neither pixels nor parameters. Resetting both records
  // makes them be set again; ~0 can never equal a key built from a filter and the repeat bit.
  if (drop_foreign(t.gpu)) {
    t.gpu_revision = 0;
    t.gpu_filter_key = ~0ull;
  }
  // The filter sits in the low four bits and repeat in the fifth: a filter of value 2 with repeat
  // gives 18. Filter values must stay below 16 for the two not to mix.
  const uint64_t fkey = uint64_t(t.filter) | (t.repeat ? 16u : 0u);
  if (t.gpu.id && t.gpu_revision == t.revision() && t.gpu_filter_key == fkey) return;
  if (!t.gpu.id) {
    GLuint id = 0;
    glGenTextures(1, &id);
    t.gpu = made(id, GpuHandle::Texture);
  }
  glBindTexture(GL_TEXTURE_2D, t.gpu.id);
  const bool mip = t.filter == Filter::LinearMipmap || t.filter == Filter::NearestMipmap;
  if (t.gpu_revision != t.revision()) {
    const Image& img = t.image();
    // Rows are packed without padding, whatever alignment an earlier upload left set.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // An image without pixels becomes one white texel: the texture is complete, and multiplying by
    // it changes nothing.
    if (img.empty()) {
      const uint8_t px[4] = {255, 255, 255, 255};
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    } else {
      // With the sRGB format the GPU decodes colour to linear when sampling; alpha is left as it
      // is.
      glTexImage2D(GL_TEXTURE_2D, 0, t.srgb() ? GL_SRGB8_ALPHA8 : GL_RGBA8, img.width, img.height, 0,
                   GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    }
    // glTexImage2D replaced level 0 alone, so the smaller levels have to be built from the new
    // pixels.
    t.gpu_revision = t.revision();
    if (mip) glGenerateMipmap(GL_TEXTURE_2D);
  } else if (mip) {
    // The pixels are current but the filter or repeat changed. The levels may not exist yet,
    // because an upload under a plain filter does not build them, and a mipmap filter without them
    // would leave the texture incomplete.
    glGenerateMipmap(GL_TEXTURE_2D);
  }
  // Magnification has no mipmap modes, so only the minifying filter ever takes one.
  GLint minf = GL_LINEAR, magf = GL_LINEAR;
  switch (t.filter) {
    case Filter::Nearest:
      minf = magf = GL_NEAREST;
      break;
    case Filter::Linear:
      break;
    case Filter::LinearMipmap:
      minf = GL_LINEAR_MIPMAP_LINEAR;
      break;
    case Filter::NearestMipmap:
      minf = GL_NEAREST_MIPMAP_NEAREST;
      magf = GL_NEAREST;
      break;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minf);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magf);
  GLint wrap = t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  t.gpu_filter_key = fkey;
}

namespace {
// Whether the three vertices of every triangle of `d` carry one normal (as uploaded: a vertex
// without one has the upward normal).
bool flat_normals(const MeshData& d, Primitive primitive) {
  // The walk below takes elements in threes, which is right for separate triangles alone.
  if (primitive != Primitive::Triangles) return false;
  // The fallback must match the one upload_surface writes for a missing normal, or the answer
  // would describe other data than the GPU gets.
  auto normal = [&](size_t i) { return i < d.normals.size() ? d.normals[i] : glm::vec3(0, 1, 0); };
  const size_t elems = d.indices.empty() ? d.positions.size() : d.indices.size();
  auto vertex = [&](size_t k) { return d.indices.empty() ? k : size_t(d.indices[k]); };
  // Elements left over after the last whole triangle are ignored: with 7 elements, k is 0 and then
  // 3, and the seventh is never looked at.
  for (size_t k = 0; k + 2 < elems; k += 3) {
    const glm::vec3 a = normal(vertex(k));
    // Exact comparison: normals that differ by rounding alone count as not flat, which costs speed
    // but never changes the picture.
    if (normal(vertex(k + 1)) != a || normal(vertex(k + 2)) != a) return false;
  }
  return true;
}

// Whether every vertex of `d` has a grey, opaque colour as uploaded (a vertex without one is
// white).
bool grey_colors(const MeshData& d) {
  // A mesh with no colours passes, being white throughout. The alpha test makes every mesh that
  // passes here pass opaque_colors too.
  for (const glm::vec4& c : d.colors)
    if (c.r != c.g || c.g != c.b || c.a != 1.0f) return false;
  return true;
}

// Whether every vertex of `d` has an opaque colour as uploaded (a vertex without one is white).
bool opaque_colors(const MeshData& d) {
  for (const glm::vec4& c : d.colors)
    if (c.a != 1.0f) return false;
  return true;
}
}  // namespace

// Interleaves the surface's vertices into one buffer, with an index buffer if it has indices, and
// records the layout in its vertex array. The material does not change the vertex values; it
// decides whether triangles may be reordered by facing. The surface's vertex array is left bound
// after an upload, but not after an early return.
void Renderer::Impl::upload_surface(Mesh& mesh, size_t surface, const Material& m) {
  Mesh::Surface& s = mesh.surface(surface);
  const bool cull = owner->face_culling;
  // The single | is deliberate: || would stop at the first handle dropped and leave the others
  // naming objects of another context.
  if (drop_foreign(s.vao) | drop_foreign(s.vbo) | drop_foreign(s.ibo)) s.gpu_revision = 0;
  if (s.vao.id && s.gpu_revision != 0) {
    // A surface uploaded in class order while face culling is off, or in the stored order while
    // it was off, is uploaded again; one kept in the stored order for its material stays.
    if (cull ? s.gpu_order != Mesh::Surface::Stored : s.gpu_order != Mesh::Surface::Faced) return;
  }
  // Declared after the early return so that surfaces already in place are not counted. A surface
  // refused below still counts, with zero bytes.
  UploadTally tally{stats, false};
  const MeshData& d = s.data;
  const size_t n = d.positions.size();
  // What was learned from earlier data is cleared first, so a surface refused below keeps no stale
  // groups or flags.
  s.gpu_faces.clear();
  s.gpu_flat_normals = false;
  s.gpu_grey_colors = false;
  s.gpu_opaque_colors = false;
  // StoredKept means the stored order was chosen while culling was on; it becomes Faced below if a
  // sorted order is used.
  s.gpu_order = cull ? Mesh::Surface::StoredKept : Mesh::Surface::Stored;
  // An index past the vertices would make the GPU read outside the buffer: refuse the surface.
  for (uint32_t i : d.indices)
    if (i >= n) {
      // Logged the first time only: the revision set below is no longer zero if the same data
      // comes back after a culling change.
      if (!s.gpu_revision) log::printf("malha com índice %u fora de %zu vértices: superfície ignorada", i, n);
      // The zero count marks the surface as having nothing to draw, and upload_drawn skips it. The
      // non-zero revision and the vertex array made below let the early return above accept it, so
      // its indices are not scanned again at each draw.
      s.gpu_count = 0;
      s.gpu_revision = 1;
      if (!s.vao.id) {
        GLuint id = 0;
        glGenVertexArrays(1, &id);
        s.vao = made(id, GpuHandle::VertexArray);
      }
      return;
    }
  // Triangles whose order does not change the picture (opaque, depth-tested and depth-writing:
  // the nearest fragment wins whatever the order) and whose back faces GL culls go up ordered by
  // facing class within each run.
  const FaceOrder* faces = nullptr;
  if (cull) {
    if (order_free(m) && culled_by_gl(m) && s.primitive == Primitive::Triangles) {
      const FaceOrder& f = mesh.face_order(surface);
      // Without an axis to sort by, or without groups, sorting would gain nothing, and the stored
      // order is kept with gpu_faces empty.
      if (f.any_axis && !f.groups.empty()) {
        faces = &f;
        s.gpu_faces = f.groups;
        s.gpu_order = Mesh::Surface::Faced;
      }
    }
  }
  // Element k of the upload comes from element order(k) of the stored list.
  const size_t elems = d.indices.empty() ? n : d.indices.size();
  // Elements beyond the sorted triangles keep their place, so a list with an incomplete last
  // triangle still uploads in full.
  const size_t sorted_elems = faces ? size_t(faces->triangles.size()) * 3 : 0;
  // Whole triangles move and the corners inside each keep their order, which preserves the winding
  // that culling depends on. With triangles {2, 0, 1}, element 4 is corner 1 of the second
  // triangle drawn, which is stored triangle 0, so it comes from element 1.
  auto order = [&](size_t k) -> size_t {
    if (k >= sorted_elems) return k;
    return size_t(faces->triangles[k / 3]) * 3 + k % 3;
  };
  // Without indices the vertices themselves are moved. With them the vertices stay put and the
  // index list is rearranged instead; doing both would apply the order twice.
  const bool permute_vertices = faces && d.indices.empty();
  // These three are taken from the stored data: reordering moves whole triangles and alters no
  // vertex, so the answers hold for either order.
  s.gpu_flat_normals = flat_normals(d, s.primitive);
  s.gpu_grey_colors = grey_colors(d);
  s.gpu_opaque_colors = opaque_colors(d);
  std::vector<float> v;
  v.reserve(n * 16);
  for (size_t k = 0; k < n; ++k) {
    const size_t i = permute_vertices ? order(k) : k;
    glm::vec3 p = d.positions[i];
    // Attribute lists may be shorter than the positions; each vertex past the end of one gets that
    // attribute's default.
    glm::vec3 nn = i < d.normals.size() ? d.normals[i] : glm::vec3(0, 1, 0);
    glm::vec4 c = i < d.colors.size() ? d.colors[i] : glm::vec4(1);
    glm::vec2 uv = i < d.uvs.size() ? d.uvs[i] : glm::vec2(0);
    glm::vec4 cu = i < d.custom.size() ? d.custom[i] : glm::vec4(0);
    // The sequence here must agree with `comps` below: position, normal, colour, texture
    // coordinate, custom.
    const float vals[16] = {p.x, p.y, p.z,  nn.x, nn.y, nn.z, c.r,  c.g,
                            c.b, c.a, uv.x, uv.y, cu.x, cu.y, cu.z, cu.w};
    v.insert(v.end(), vals, vals + 16);
  }
  if (!s.vao.id) {
    GLuint id = 0;
    glGenVertexArrays(1, &id);
    s.vao = made(id, GpuHandle::VertexArray);
  }
  if (!s.vbo.id) {
    GLuint id = 0;
    glGenBuffers(1, &id);
    s.vbo = made(id, GpuHandle::Buffer);
  }
  // The vertex array has to be bound first, because it records the attribute pointers and the
  // index buffer binding set below.
  glBindVertexArray(s.vao.id);
  glBindBuffer(GL_ARRAY_BUFFER, s.vbo.id);
  buffer_data(GL_ARRAY_BUFFER, v.size() * sizeof(float), v.data(), GL_STATIC_DRAW);
  tally.bytes += int64_t(v.size() * sizeof(float));
  // Must equal the 16 floats written per vertex, 64 bytes.
  const GLsizei stride = GLsizei(kVertexUploadBytes);
  // Components of attributes 0 to 4, which therefore start at floats 0, 3, 6, 10 and 12 of each
  // vertex.
  const int comps[5] = {3, 3, 4, 2, 4};
  size_t off = 0;
  for (int a = 0; a < 5; ++a) {
    glEnableVertexAttribArray(GLuint(a));
    glVertexAttribPointer(GLuint(a), comps[a], GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(off * sizeof(float)));
    off += size_t(comps[a]);
  }
  if (!d.indices.empty()) {
    if (!s.ibo.id) {
      GLuint id = 0;
      glGenBuffers(1, &id);
      s.ibo = made(id, GpuHandle::Buffer);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo.id);
    const uint32_t* src = d.indices.data();
    std::vector<uint32_t> sorted;
    if (faces) {
      sorted.resize(elems);
      // Index values are copied unchanged, only their positions differ, so the vertex buffer needs
      // no matching change.
      for (size_t k = 0; k < elems; ++k) sorted[k] = d.indices[order(k)];
      src = sorted.data();
    }
    buffer_data(GL_ELEMENT_ARRAY_BUFFER, elems * sizeof(uint32_t), src, GL_STATIC_DRAW);
    tally.bytes += int64_t(elems * sizeof(uint32_t));
    s.gpu_count = uint32_t(elems);
  } else {
    s.gpu_count = uint32_t(n);
  }
  // Used as a flag: whoever changes the surface's data must set it back to zero for the change to
  // reach the GPU.
  s.gpu_revision = 1;
}

// Sends the instance data of the listed batches ahead of their draws. Items that are not batches
// have none and are passed over.
void Renderer::Impl::upload_drawn(const std::vector<DrawItem>& items, bool shadow_pass) {
  for (const DrawItem& it : items) {
    if (!it.multi) continue;
    // A surface its draw uploads (again) is left to the draw, with the material it takes there.
    const Mesh::Surface& s = it.mesh->surface(it.surface);
    if (s.data.empty() || !s.gpu_revision || s.gpu_count == 0) continue;
    upload_batch(it, shadow_pass);
  }
}

// The result tells which buffer to draw from: runs mean the block-ordered one, null with a subset
// means the subset's own, and null without one means the whole batch. The whole batch is brought
// up to date in each case. The pointer refers into the item's subset and lives no longer than its
// runs do.
const std::vector<MultiMeshInstance3D::InstanceRun>* Renderer::Impl::upload_batch(const DrawItem& it, bool shadow_pass) {
  const std::vector<MultiMeshInstance3D::InstanceRun>* runs = runs_of(it, shadow_pass);
  upload_instances(*it.multi);
  if (runs)
    upload_block_order(*it.multi);
  else if (it.subset)
    upload_subset(*it.multi, *it.subset);
  return runs;
}

// Null unless the item has runs, the owner allows them and base_instance is set. It uploads
// nothing, so it can be asked separately from upload_batch and gives the same answer.
const std::vector<MultiMeshInstance3D::InstanceRun>* Renderer::Impl::runs_of(const DrawItem& it, bool shadow_pass) const {
  static const Material kDefault;
  if (!it.subset || it.subset->runs.empty() || !owner->instance_runs || !base_instance) return nullptr;
  // The camera pass draws the runs in block order, not in the batch's: only where the order
  // cannot change the picture. A depth map is the nearest depth whatever the order.
  if (!shadow_pass && !order_free(it.material ? *it.material : kDefault)) return nullptr;
  return &it.subset->runs;
}

// Freshness is judged by gpu_block_serial and not by the batch's revision, so the serial has to
// change whenever the order, a transform or a colour does.
void Renderer::Impl::upload_block_order(MultiMeshInstance3D& mm) {
  drop_foreign(mm.gpu_block_buffer);
  if (mm.gpu_block_buffer.id && mm.gpu_block_uploaded == mm.gpu_block_serial) return;
  if (!mm.gpu_block_buffer.id) {
    GLuint id = 0;
    glGenBuffers(1, &id);
    mm.gpu_block_buffer = made(id, GpuHandle::Buffer);
  }
  fill_instances(mm, mm.gpu_block_buffer.id, &mm.gpu_block_order);
  mm.gpu_block_uploaded = mm.gpu_block_serial;
}

// Handles what has never been uploaded and leaves alone anything that is merely out of date.
void Renderer::Impl::upload_new(const DrawItem& it) {
  static const Material kDefault;
  Mesh::Surface& s = it.mesh->surface(it.surface);
  if (s.data.empty()) return;
  if (!s.gpu_revision) upload_surface(*it.mesh, it.surface, it.material ? *it.material : kDefault);
  // The count is read after the surface's upload: one refused for a bad index has zero, and its
  // instances are not sent.
  if (it.multi && !it.multi->gpu_buffer.id && s.gpu_count) upload_instances(*it.multi);
}

// A handle dropped as foreign has no name left, so the test below fails and a new buffer is made
// and filled, even if the revision is unchanged.
void Renderer::Impl::upload_instances(MultiMeshInstance3D& mm) {
  drop_foreign(mm.gpu_buffer);
  if (mm.gpu_buffer.id && mm.gpu_revision == mm.revision()) return;
  if (!mm.gpu_buffer.id) {
    GLuint id = 0;
    glGenBuffers(1, &id);
    mm.gpu_buffer = made(id, GpuHandle::Buffer);
  }
  fill_instances(mm, mm.gpu_buffer.id, nullptr);
  mm.gpu_revision = mm.revision();
}

// Unlike the whole batch, a subset carries a plain flag: whoever changes its indices or the
// instances behind them must clear `uploaded`.
void Renderer::Impl::upload_subset(MultiMeshInstance3D& mm, MultiMeshInstance3D::InstanceSubset& sub) {
  drop_foreign(sub.buffer);
  if (sub.buffer.id && sub.uploaded) return;
  if (!sub.buffer.id) {
    GLuint id = 0;
    glGenBuffers(1, &id);
    sub.buffer = made(id, GpuHandle::Buffer);
  }
  fill_instances(mm, sub.buffer.id, &sub.indices);
  sub.uploaded = true;
}

// Writes 20 floats per instance, the 16 of the matrix and 4 of linear colour, for the whole batch
// or for the indices in `only`, in their order. Those indices must lie within the batch; they are
// not checked.
void Renderer::Impl::fill_instances(MultiMeshInstance3D& mm, GLuint buffer, const std::vector<int>* only) {
  UploadTally tally{stats, true};
  const int n = only ? int(only->size()) : mm.instance_count();
  std::vector<glm::vec4>& linear = mm.gpu_linear_colors;
  // Converted colours are kept on the batch, indexed by instance. One conversion per revision then
  // serves the whole batch, its block order and its subsets.
  if (mm.gpu_linear_revision != mm.revision() || int(linear.size()) != mm.instance_count()) {
    linear.resize(size_t(mm.instance_count()));
    for (int i = 0; i < mm.instance_count(); ++i) linear[size_t(i)] = lin(mm.instance_color(i));
    mm.gpu_linear_revision = mm.revision();
  }
  // Shared scratch storage, reused to spare an allocation per upload. Each float is overwritten
  // below, so nothing left from an earlier batch gets through.
  std::vector<float>& v = scratch_floats;
  v.resize(size_t(n) * 20);
  for (int k = 0; k < n; ++k) {
    const int i = only ? (*only)[size_t(k)] : k;
    // Instance k = 2 has its matrix at float 40 and its colour at float 56.
    std::memcpy(&v[size_t(k) * 20], glm::value_ptr(mm.instance_transform(i)), 16 * sizeof(float));
    std::memcpy(&v[size_t(k) * 20 + 16], glm::value_ptr(linear[size_t(i)]), 4 * sizeof(float));
  }
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  tally.bytes = int64_t(v.size() * sizeof(float));
  buffer_data(GL_ARRAY_BUFFER, v.size() * sizeof(float), v.data(), GL_DYNAMIC_DRAW);
}
// Changes the vertex array bound at the time, so the mesh's own must be bound first. The mesh uses
// attributes 0 to 4 and instances 5 to 9.
void Renderer::Impl::bind_instances(GLuint buffer) {
  if (!buffer) {
    // With no instance buffer the five attributes are switched off, or the mesh would go on
    // reading the buffer of an earlier batch drawn with the same vertex array.
    for (GLuint a = 5; a <= 9; ++a) glDisableVertexAttribArray(a);
    return;
  }
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  // Must equal the 20 floats fill_instances writes per instance, 80 bytes.
  const GLsizei stride = GLsizei(kInstanceUploadBytes);
  for (GLuint a = 0; a < 5; ++a) {
    glEnableVertexAttribArray(5 + a);
    // A matrix takes four attributes, one per column, at bytes 0, 16, 32 and 48; the colour
    // follows at 64.
    glVertexAttribPointer(5 + a, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(size_t(a) * 4 * sizeof(float)));
    // Advances once per instance instead of once per vertex.
    glVertexAttribDivisor(5 + a, 1);
  }
}

// Points `g` at GPU objects that fit the target's size, sample count and context. A rebuild
// replaces the whole TargetGpu, so pointers kept from an earlier call must not be used after this
// one.
void Renderer::Impl::ensure_target(RenderTarget& t, TargetGpu*& g) {
  if (!t.gpu) t.gpu = std::make_shared<TargetGpu>();
  g = static_cast<TargetGpu*>(t.gpu.get());
  // Rounds down to 8, 4 or 2 samples, except that 1 becomes 2, then caps at what the context
  // offers: 5 gives 4, and 16 gives 8.
  int want = t.msaa <= 0 ? 0 : std::min(t.msaa >= 8 ? 8 : t.msaa >= 4 ? 4 : 2, max_samples);
  if (want < 2) want = 0;
  // A side of zero would make the frame buffers incomplete, so the least is one texel.
  const glm::ivec2 size = glm::clamp(t.size(), glm::ivec2(1), glm::ivec2(max_texture_size));
  if (g->fbo_out && g->size == size && g->samples == want && g->context == context) return;
  // Rebuild everything for the new size, sample count or context.
  t.gpu = std::make_shared<TargetGpu>();
  g = static_cast<TargetGpu*>(t.gpu.get());
  // Set before any object is created, since the destructor releases the names under this context.
  g->context = context;
  g->size = size;
  g->samples = want;
  g->tex_hdr = make_tex(size, GL_RGBA16F, GL_RGBA, GL_FLOAT, GL_LINEAR);
  g->tex_depth = make_tex(size, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, GL_NEAREST);
  g->fbo_hdr = make_fbo(g->tex_hdr, g->tex_depth);
  // The same colour without the depth, so a pass can draw into it while sampling tex_depth;
  // reading a texture attached to the frame buffer being drawn gives undefined results.
  g->fbo_hdr_colour = make_fbo(g->tex_hdr, 0);
  if (want) {
    glGenFramebuffers(1, &g->fbo_ms);
    glBindFramebuffer(GL_FRAMEBUFFER, g->fbo_ms);
    glGenRenderbuffers(1, &g->rb_color_ms);
    glBindRenderbuffer(GL_RENDERBUFFER, g->rb_color_ms);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, want, GL_RGBA16F, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, g->rb_color_ms);
    glGenRenderbuffers(1, &g->rb_depth_ms);
    glBindRenderbuffer(GL_RENDERBUFFER, g->rb_depth_ms);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, want, GL_DEPTH_COMPONENT24, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g->rb_depth_ms);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      log::printf("MSAA %dx indisponível para o alvo %s; sem multiamostragem", want, t.name().c_str());
      glDeleteFramebuffers(1, &g->fbo_ms);
      glDeleteRenderbuffers(1, &g->rb_color_ms);
      glDeleteRenderbuffers(1, &g->rb_depth_ms);
      g->fbo_ms = g->rb_color_ms = g->rb_depth_ms = 0;
      g->samples = 0;
    }
  }
  g->tex_out = make_tex(size, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_NEAREST);
  g->fbo_out = make_fbo(g->tex_out, 0);
  g->parts.assign(1, PixelRect{0, 0, size.x, size.y});
}

// Made when first needed. No size test is required, because ensure_target replaces the whole
// TargetGpu when the size changes.
void Renderer::Impl::ensure_copy(TargetGpu& g) {
  if (g.fbo_copy) return;
  g.tex_copy = make_tex(g.size, GL_RGBA16F, GL_RGBA, GL_FLOAT, GL_LINEAR);
  // Same depth format as tex_depth, as a depth blit between the two requires.
  g.tex_copy_depth =
      make_tex(g.size, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, GL_NEAREST);
  g.fbo_copy = make_fbo(g.tex_copy, g.tex_copy_depth);
}

void Renderer::Impl::ensure_glow(TargetGpu& g) {
  // A quarter of the target each way, rounded down but at least one texel.
  glm::ivec2 s = glm::max(g.size / 4, glm::ivec2(1));
  if (g.fbo_glow[0] && g.glow_size == s) return;
  // The rows pass's texture: the glow's columns transposed, 16 of them (more where the row of
  // blocks would pass the largest texture) a block, the blocks side by side: a strip a few
  // texels high whose pixels a software rasterizer's tiles share among all its threads.
  int block = 16;
  while (block < s.x && s.y * ((s.x + block - 1) / block) > max_texture_size) block *= 2;
  // A glow narrower than a block has a single block of its own width.
  g.glow_block = std::min(block, s.x);
  // A glow of 200 x 150 needs 13 blocks of 16 columns, giving a strip of 1950 x 16. One of 1920 x
  // 1080 with a limit of 16384 doubles the block up to 128: 15 blocks, 16200 x 128.
  g.glow_rows_size = {s.y * ((s.x + g.glow_block - 1) / g.glow_block), g.glow_block};
  for (int i = 0; i < 3; ++i) {
    if (g.fbo_glow[i]) glDeleteFramebuffers(1, &g.fbo_glow[i]);
    if (g.tex_glow[i]) glDeleteTextures(1, &g.tex_glow[i]);
    // The first two are at the glow's size; the third is the transposed strip.
    g.tex_glow[i] = make_tex(i == 2 ? g.glow_rows_size : s, GL_RGBA16F, GL_RGBA, GL_FLOAT, GL_LINEAR);
    g.fbo_glow[i] = make_fbo(g.tex_glow[i], 0);
  }
  g.glow_size = s;
}

void Renderer::Impl::ensure_ao(TargetGpu& g) {
  if (g.fbo_ao) return;  // a target's objects are made anew when its size changes
  // Half size rounded up, so an odd last row or column is still covered: 801 gives 401.
  g.ao_size = (g.size + 1) / 2;
  g.tex_ao = make_tex(g.ao_size, GL_R8, GL_RED, GL_UNSIGNED_BYTE, GL_LINEAR);
  g.fbo_ao = make_fbo(g.tex_ao, 0);
}

// Needs ensure_glow and ensure_ao to have run for this target, as it reads the sizes they set.
void Renderer::Impl::ensure_glow_ao(TargetGpu& g) {
  // The rows' strip at the origin, the occlusion above it from its left edge, starting on an even
  // row, so that the rasterizer's 2 x 2 blocks (whose neighbours give the occlusion's screen-space
  // derivatives) pair its rows as in its own picture.
  g.glow_ao_row = (g.glow_rows_size.y + 1) / 2 * 2;
  // As wide as the wider of the two. A 1950 x 16 strip with a 400 x 300 occlusion gives 1950 x
  // 316.
  const glm::ivec2 s{std::max(g.ao_size.x, g.glow_rows_size.x), g.glow_ao_row + g.ao_size.y};
  if (g.fbo_glow_ao && g.glow_ao_size == s) return;
  if (g.fbo_glow_ao) glDeleteFramebuffers(1, &g.fbo_glow_ao);
  if (g.tex_glow_ao) glDeleteTextures(1, &g.tex_glow_ao);
  g.tex_glow_ao = make_tex(s, GL_RGBA16F, GL_RGBA, GL_FLOAT, GL_LINEAR);
  g.fbo_glow_ao = make_fbo(g.tex_glow_ao, 0);
  g.glow_ao_size = s;
}

namespace {
// A square depth map sampled with comparison, with its framebuffer.
void make_shadow_map(int size, GLuint& tex, GLuint& fbo) {
  tex = make_tex({size, size}, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, GL_LINEAR);
  // Sampling then returns the result of comparing a reference depth with the stored one, and 1
  // means the reference is no farther. The linear filter blends those results, not the depths.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  fbo = make_fbo(0, tex);
  // With no colour attached, the frame buffer must name no draw or read buffer to be complete.
  // Both settings belong to the frame buffer make_fbo has just bound.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
}
}  // namespace

// Remakes the shadow map when its size changes and discards whatever was tied to the old one. The
// live map is deleted here too, and comes back only through ensure_live_shadow.
void Renderer::Impl::ensure_shadow(int size) {
  if (shadow_tex && shadow_tex_size == size) return;
  // The cached contents go with the old texture, so nothing may be reused from it.
  shadow_cache.valid = false;
  for (GLuint* t : {&shadow_tex, &shadow_live_tex})
    if (*t) glDeleteTextures(1, t);
  for (GLuint* f : {&shadow_fbo, &shadow_live_fbo})
    if (*f) glDeleteFramebuffers(1, f);
  shadow_live_tex = shadow_live_fbo = 0;
  live_map_base = 0;
  // The corner frame buffers have the old maps attached and are looked up by texture name. GL may
  // give a deleted name to a new texture, so a stale entry could pass for a match.
  release_corners();
  make_shadow_map(size, shadow_tex, shadow_fbo);
  shadow_tex_size = size;
}

// The size is not compared with an existing live map's. ensure_shadow drops that map on a change,
// so it must run first, with the same size.
void Renderer::Impl::ensure_live_shadow(int size) {
  if (shadow_live_tex) return;
  make_shadow_map(size, shadow_live_tex, shadow_live_fbo);
  live_map_base = 0;
}

// Returns a frame buffer that draws into just the corner of depth map `tex` at its origin, big
// enough for `extent`. GL limits drawing to the area common to the attachments, so a small colour
// buffer beside the depth map shrinks the surface although no colour is written. The result is not
// always bound on return, and it stays owned by map_corners.
GLuint Renderer::Impl::corner_fbo(GLuint tex, GLuint whole, glm::ivec2 extent, int size) {
  // Rounds up to whole steps, at least one and at most the map's side, so that slightly different
  // extents share a buffer. Were the step 256, 300 would give 512 and 0 would give 256.
  auto step = [&](int v) { return std::min(size, std::max(1, (v + kCornerStep - 1) / kCornerStep) * kCornerStep); };
  const glm::ivec2 want(step(extent.x), step(extent.y));
  // The corner is the whole map, so its ordinary frame buffer does.
  if (want == glm::ivec2(size)) return whole;
  auto texels = [](glm::ivec2 s) { return double(s.x) * double(s.y); };
  auto pick = map_corners.end();
  for (auto it = map_corners.begin(); it != map_corners.end(); ++it) {
    // A buffer serves if it covers both sides and is not wasteful: its area may be at most
    // kCornerSlack times the wanted one. Among those that serve, the smallest is taken.
    if (it->size.x < want.x || it->size.y < want.y || texels(it->size) > kCornerSlack * texels(want)) continue;
    if (pick == map_corners.end() || texels(it->size) < texels(pick->size)) pick = it;
  }
  if (pick == map_corners.end()) {
    if (map_corners.size() < size_t(kCornerBuffers)) {
      map_corners.emplace_back();
      glGenRenderbuffers(1, &map_corners.back().colour);
      pick = map_corners.end() - 1;
    } else {
      // The list is full: the front entry, the one unused for longest, gives up its storage.
      pick = map_corners.begin();
    }
    // New storage for the same name: the frame buffers that hold it take its size.
    glBindRenderbuffer(GL_RENDERBUFFER, pick->colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_R8, want.x, want.y);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    pick->size = want;
  }
  // Moves the chosen entry to the back and keeps the others in order, so the front stays the least
  // recently used: picking A from A, B, C leaves B, C, A. `pick` no longer points at it
  // afterwards.
  std::rotate(pick, pick + 1, map_corners.end());
  MapCorner& c = map_corners.back();
  int k = 0;
  while (k < 2 && c.tex[k] && c.tex[k] != tex) ++k;
  if (k == 2) {  // a third map: the frame buffer of the first goes to it
    k = 0;
    // The second map keeps its slot and its frame buffer; only the first slot is emptied and
    // refilled below.
    glDeleteFramebuffers(1, &c.fbo[0]);
    c.tex[0] = c.fbo[0] = 0;
  }
  // An empty slot needs a frame buffer of its own; a slot already holding `tex` is returned as it
  // is.
  if (!c.tex[k]) {
    c.tex[k] = tex;
    glGenFramebuffers(1, &c.fbo[k]);
    glBindFramebuffer(GL_FRAMEBUFFER, c.fbo[k]);
    // Attached for its size alone: the draw buffer is set to none below.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, c.colour);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
  }
  return c.fbo[k];
}

// Deletes directly, so the context that made these objects must be current. Frame buffers returned
// earlier by corner_fbo are invalid afterwards, except the whole map's, which is not kept here.
void Renderer::Impl::release_corners() {
  for (const MapCorner& c : map_corners) {
    for (GLuint f : c.fbo)
      if (f) glDeleteFramebuffers(1, &f);
    glDeleteRenderbuffers(1, &c.colour);
  }
  map_corners.clear();
}

}  // namespace vo::render
