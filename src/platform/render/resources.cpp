/*
 * Keeps the CPU side of textures, shaders, materials and meshes, and collects the GL names they
 * drop. Destructors and Mesh::clear pass handles through release_gpu into one locked list, and
 * take_released_gpu gives them back to a renderer that has opened a context. Textures and meshes
 * count revisions, and a mesh caches its pieces, runs and face orders against that count, so an
 * in-place edit needs Mesh::changed() before they are read again. face_order builds on runs, while
 * pieces cuts the mesh on its own grid. The mesh builders at the end go through add_quad and
 * add_tri, which turn counter-clockwise corners into stored clockwise triangles.
 */
#include "platform/render/resources.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include <glm/gtc/constants.hpp>

#include "core/files.h"
#include "core/log.h"

namespace vo::render {

namespace {
// The handles released since their renderers last took them, and the contexts still open. The
// list is made on first use and never destroyed: resources held by static caches of other files
// are freed at program exit, after this file's statics would be gone, and their releases must
// still land somewhere valid.
struct ReleaseList {
  // Guards every field below; is_open takes no lock itself, so its caller must already hold this
  // one.
  std::mutex mu;
  std::vector<GpuHandle> handles;
  std::vector<uint32_t> open;
  // Starts at 1 because 0 in a handle means that it belongs to no particular context.
  uint32_t next_context = 1;
  bool is_open(uint32_t c) const { return std::find(open.begin(), open.end(), c) != open.end(); }
};
ReleaseList& released() {
  static ReleaseList* list = new ReleaseList();
  return *list;
}
// Starts at 1, so no resource gets 0, the id of a Shader that was never given one.
std::atomic<uint64_t> g_next_id{1};
}  // namespace

uint32_t gpu_context_open() {
  ReleaseList& r = released();
  std::lock_guard<std::mutex> lk(r.mu);
  r.open.push_back(r.next_context);
  return r.next_context++;
}

void gpu_context_close(uint32_t context) {
  ReleaseList& r = released();
  std::lock_guard<std::mutex> lk(r.mu);
  std::erase(r.open, context);
  // Handles still queued for this context go too: their names mean nothing in another context,
  // where they could belong to other objects.
  std::erase_if(r.handles, [&](const GpuHandle& h) { return h.context == context; });
}

void release_gpu(GpuHandle h) {
  // Empty handles are ignored, so resources that were never uploaded can be released without a
  // check.
  if (h.id == 0 || h.kind == GpuHandle::None) return;
  ReleaseList& r = released();
  std::lock_guard<std::mutex> lk(r.mu);
  // A resource may outlive its renderer, so a handle of a closed context is dropped here. Handles
  // of context 0 skip the test and are queued even when no context is open.
  if (h.context != 0 && !r.is_open(h.context)) return;
  r.handles.push_back(h);
}

std::vector<GpuHandle> take_released_gpu(uint32_t context) {
  ReleaseList& r = released();
  std::lock_guard<std::mutex> lk(r.mu);
  std::vector<GpuHandle> mine;
  // The predicate runs once per handle, so it can copy the handle out while deciding to remove it.
  // Handles of other contexts stay queued for their own renderers.
  std::erase_if(r.handles, [&](const GpuHandle& h) {
    if (h.context != 0 && h.context != context) return false;
    mine.push_back(h);
    return true;
  });
  return mine;
}

uint64_t next_resource_id() { return g_next_id.fetch_add(1); }

std::filesystem::path asset_path(const std::filesystem::path& p) {
  std::error_code ec;
  // Absolute paths return without a disk check. The error_code overload keeps a failing lookup
  // from throwing.
  if (p.is_absolute() || std::filesystem::exists(p, ec)) return p;
#ifdef VOLMIR_SOURCE_DIR
  auto alt = std::filesystem::path(VOLMIR_SOURCE_DIR) / p;
  if (std::filesystem::exists(alt, ec)) return alt;
#endif
  // Nothing was found: the path goes back unchanged, so the caller's own load fails and its log
  // line shows the name that was asked for.
  return p;
}

// --- colour --------------------------------------------------------------------------------

float srgb_to_linear(float c) {
  // The curve is a straight line near black and a power above it. For example 0.5 takes the power
  // branch and gives about 0.214.
  if (c <= 0.04045f) return c / 12.92f;
  return std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float linear_to_srgb(float c) {
  // Negative input also takes this branch, which keeps it away from pow, where a negative base
  // with a fractional exponent gives NaN. Values above 1 are not clamped.
  if (c <= 0.0031308f) return c * 12.92f;
  return 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}
glm::vec3 srgb_to_linear(glm::vec3 c) {
  return {srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b)};
}

// --- textures ------------------------------------------------------------------------------

Texture::~Texture() { release_gpu(gpu); }

std::shared_ptr<Texture> Texture::from_image(Image img, bool srgb) {
  auto t = std::make_shared<Texture>();
  t->image_ = std::move(img);
  t->srgb_ = srgb;
  return t;
}

std::shared_ptr<Texture> Texture::load(const std::filesystem::path& path, bool srgb) {
  std::string err;
  Image img = Image::load(asset_path(path), &err);
  if (img.empty()) {
    log::printf("textura ausente: %s (%s)", path.string().c_str(), err.c_str());
    img = Image(1, 1, {255, 0, 255, 255});
  }
  return from_image(std::move(img), srgb);
}

// Stores the name without taking ownership: the destructor releases only gpu, never external_.
// While the name is nonzero, width() and height() report this size instead of the image's.
void Texture::set_external(uint32_t gl_name, glm::ivec2 size) {
  external_ = gl_name;
  ext_size_ = size;
}

void Texture::set_image(Image img) {
  image_ = std::move(img);
  // The revision moves away from any value noted at an earlier upload, which is how a changed
  // picture can be told from one already uploaded.
  ++revision_;
}

// --- shaders -------------------------------------------------------------------------------

namespace {
// Finds "fn(" and steps back over spaces and tabs to look for "void". A plain call to vertex(v)
// does not count, nor does "void my_vertex(", since the text just before the match is "my_". A
// line break after void, or a space before the parenthesis, hides a definition.
bool declares(const std::string& code, const char* fn) {
  // A definition "void <fn>(" anywhere in the text (comments aside, good enough for our files).
  size_t pos = 0;
  const std::string needle = std::string(fn) + "(";
  while ((pos = code.find(needle, pos)) != std::string::npos) {
    size_t b = pos;
    while (b > 0 && (code[b - 1] == ' ' || code[b - 1] == '\t')) --b;
    if (b >= 4 && code.compare(b - 4, 4, "void") == 0) return true;
    pos += needle.size();
  }
  return false;
}
std::mutex g_shader_mu;
std::map<std::string, std::weak_ptr<Shader>> g_shader_cache;
}  // namespace

std::shared_ptr<Shader> Shader::from_code(std::string code, std::string name) {
  auto s = std::make_shared<Shader>();
  s->code_ = std::move(code);
  s->name_ = std::move(name);
  s->loaded_ = true;
  s->has_vertex_ = declares(s->code_, "vertex");
  s->has_fragment_ = declares(s->code_, "fragment");
  s->has_post_ = declares(s->code_, "post");
  // A plain substring search over the whole source, comments included, so true means "may set it".
  // Without a fragment function the three flags stay false.
  s->sets_roughness_ = s->has_fragment_ && s->code_.find("roughness") != std::string::npos;
  s->sets_normal_ = s->has_fragment_ && s->code_.find("normal") != std::string::npos;
  s->sets_alpha_ = s->has_fragment_ && s->code_.find("alpha") != std::string::npos;
  s->id_ = next_resource_id();
  return s;
}

std::shared_ptr<Shader> Shader::load(std::string_view path) {
  std::string key(path);
  {
    // The lock covers only the lookup and is released before the file is read, so a slow disk does
    // not hold up other threads asking for cached shaders.
    std::lock_guard<std::mutex> lk(g_shader_mu);
    auto it = g_shader_cache.find(key);
    if (it != g_shader_cache.end())
      if (auto s = it->second.lock()) return s;
  }
  std::filesystem::path p(key);
  // "fire" becomes "fire.glsl". The cache key stays the path as given, so those two spellings are
  // separate entries.
  if (!p.has_extension()) p += ".glsl";
  auto text = files::read_text(asset_path(p));
  std::shared_ptr<Shader> s;
  if (text) {
    s = from_code(std::move(*text), key);
  } else {
    log::printf("shader ausente: %s", p.string().c_str());
    // The placeholder keeps loaded_ false and has its own id. It is cached like a real shader, so
    // the file is not looked for again while someone holds it.
    s = std::make_shared<Shader>();
    s->name_ = key;
    s->id_ = next_resource_id();
  }
  std::lock_guard<std::mutex> lk(g_shader_mu);
  // The cache holds weak pointers and does not keep shaders alive; once the last user lets go, the
  // next load reads the file again and replaces the expired entry.
  g_shader_cache[key] = s;
  return s;
}

void ShaderParams::set(std::string_view name, ParamValue v) {
  for (auto& [k, val] : items_)
    if (k == name) {
      // Replacing in place keeps the name's position in the list.
      val = std::move(v);
      return;
    }
  items_.emplace_back(std::string(name), std::move(v));
}

const ParamValue* ShaderParams::get(std::string_view name) const {
  // The pointer returned leads into the vector, so it must not be kept across a set() that adds a
  // name or across an erase().
  for (auto& [k, val] : items_)
    if (k == name) return &val;
  return nullptr;
}

void ShaderParams::erase(std::string_view name) {
  std::erase_if(items_, [&](auto& kv) { return kv.first == name; });
}

MaterialRef make_unshaded(glm::vec4 color, Blend blend) {
  auto m = std::make_shared<Material>();
  m->unshaded = true;
  m->albedo = color;
  m->blend = blend;
  m->cast_shadow = false;
  return m;
}

MaterialRef make_lit(glm::vec4 color) {
  auto m = std::make_shared<Material>();
  m->albedo = color;
  return m;
}

MaterialRef make_shader_material(ShaderRef shader) {
  auto m = std::make_shared<Material>();
  m->shader = std::move(shader);
  return m;
}

// --- meshes --------------------------------------------------------------------------------

void Aabb::add(glm::vec3 p) {
  // The first point sets both corners. Growing from the default zeros would pull the origin into
  // the box: a lone point at (5, 5, 5) would give lo (0, 0, 0).
  if (!valid) {
    lo = hi = p;
    valid = true;
    return;
  }
  lo = glm::min(lo, p);
  hi = glm::max(hi, p);
}

void Aabb::merge(const Aabb& o) {
  // An empty box still has zero corners, and adding them would stretch this one to the origin.
  if (!o.valid) return;
  add(o.lo);
  add(o.hi);
}

Aabb Aabb::transformed(const glm::mat4& m) const {
  Aabb r;
  if (!valid) return r;
  for (int i = 0; i < 8; ++i) {
    // The bits of i pick the corner: i = 5 gives hi.x, lo.y, hi.z. All eight are needed because a
    // rotation can make any of them the extreme one.
    glm::vec3 c{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    // w is dropped without a divide, so m has to be an affine transform.
    r.add(glm::vec3(m * glm::vec4(c, 1.0f)));
  }
  return r;
}

Mesh::~Mesh() {
  for (auto& s : surfaces_) release_surface(s);
}

void Mesh::release_surface(Surface& s) {
  release_gpu(s.vao);
  release_gpu(s.vbo);
  release_gpu(s.ibo);
  // Cleared handles are ignored by release_gpu, so a second release of the surface queues nothing
  // twice.
  s.vao = s.vbo = s.ibo = {};
  s.gpu_revision = 0;
}

std::shared_ptr<Mesh> Mesh::from_data(MeshData data, MaterialRef material) {
  auto m = std::make_shared<Mesh>();
  m->add_surface(std::move(data), std::move(material));
  return m;
}

void Mesh::add_surface(MeshData data, MaterialRef material, Primitive primitive) {
  Surface s;
  s.data = std::move(data);
  s.material = std::move(material);
  s.primitive = primitive;
  for (auto& p : s.data.positions) aabb_.add(p);
  surfaces_.push_back(std::move(s));
  ++revision_;
}

void Mesh::set_material(size_t surface, MaterialRef m) {
  // An index out of range is ignored. The revision stays as it is, since the cached pieces, runs
  // and face orders depend on geometry alone.
  if (surface < surfaces_.size()) surfaces_[surface].material = std::move(m);
}

void Mesh::clear() {
  // Handles have no destructor of their own, so they must be queued before the surfaces are erased
  // or their GL objects would never be deleted.
  for (auto& s : surfaces_) release_surface(s);
  surfaces_.clear();
  aabb_ = {};
  ++revision_;
}

void Mesh::changed() {
  // The box is rebuilt from nothing because add() can only grow it, and an edit may have moved
  // points inwards.
  aabb_ = {};
  for (auto& s : surfaces_) {
    for (auto& p : s.data.positions) aabb_.add(p);
    // Mesh revisions start at 1, so 0 matches none of them.
    s.gpu_revision = 0;
  }
  ++revision_;
}

const std::vector<Aabb>& Mesh::pieces() const {
  // The cached revision starts at 0 and revision_ at 1, so the first call builds. Filling the
  // cache from a const method takes no lock, so calls on one mesh must not overlap.
  if (pieces_revision_ == revision_) return pieces_;
  pieces_revision_ = revision_;
  pieces_.clear();
  if (!aabb_.valid) return pieces_;
  const glm::vec3 size = aabb_.hi - aabb_.lo;
  // A width of 20 gives ceil(2.5) = 3 cells; a flat mesh gives 0, raised to 1 so that the grid is
  // never empty.
  const int nx = std::max(1, int(std::ceil(size.x / kPieceSize)));
  const int nz = std::max(1, int(std::ceil(size.z / kPieceSize)));
  if (nx * nz <= 2) {
    pieces_.push_back(aabb_);
    return pieces_;
  }
  std::vector<Aabb> cells(size_t(nx) * size_t(nz));
  auto cell = [&](glm::vec3 c) -> Aabb& {
    // A centre on the far edge would land one cell past the end: at 16 of a width of 16, 16 / 8 =
    // 2, clamped to the last cell, 1.
    const int ix = std::clamp(int((c.x - aabb_.lo.x) / kPieceSize), 0, nx - 1);
    const int iz = std::clamp(int((c.z - aabb_.lo.z) / kPieceSize), 0, nz - 1);
    return cells[size_t(iz) * size_t(nx) + size_t(ix)];
  };
  for (const Surface& s : surfaces_) {
    const auto& pos = s.data.positions;
    const auto& idx = s.data.indices;
    const size_t n = idx.empty() ? pos.size() : idx.size();
    auto at = [&](size_t k) -> const glm::vec3* {
      const size_t i = idx.empty() ? k : size_t(idx[k]);
      return i < pos.size() ? &pos[i] : nullptr;
    };
    const size_t step = s.primitive == Primitive::Triangles ? 3 : s.primitive == Primitive::Lines ? 2 : 1;
    // Leftover elements that do not fill a whole primitive are skipped: 7 indices make two
    // triangles.
    for (size_t k = 0; k + step <= n; k += step) {
      glm::vec3 c(0);
      bool ok = true;
      for (size_t j = 0; j < step; ++j) {
        const glm::vec3* p = at(k + j);
        if (!p) ok = false;
        else c += *p / float(step);
      }
      if (!ok) continue;
      Aabb& box = cell(c);
      // The box takes the whole primitive, not just its centre, so neighbouring boxes may overlap
      // but together they enclose everything counted.
      for (size_t j = 0; j < step; ++j) box.add(*at(k + j));
    }
  }
  for (const Aabb& b : cells)
    if (b.valid) pieces_.push_back(b);
  // Points exist but no primitive was usable, for instance with bad indices only, so the whole box
  // stands in.
  if (pieces_.empty()) pieces_.push_back(aabb_);
  return pieces_;
}

const std::vector<MeshRun>& Mesh::runs(size_t surface) const {
  // The index is not checked and must be below surface_count(). The reference returned points into
  // the surface, so it lasts only until surfaces are added or cleared.
  const Surface& s = surfaces_[surface];
  if (s.runs_revision == revision_) return s.runs;
  // Marked before the work, so the early exits below are cached too and an ungrouped mesh is not
  // scanned again until it changes.
  s.runs_revision = revision_;
  s.runs.clear();
  if (s.primitive != Primitive::Triangles) return s.runs;
  const auto& pos = s.data.positions;
  const auto& idx = s.data.indices;
  const size_t n = (idx.empty() ? pos.size() : idx.size()) / 3 * 3;
  glm::ivec2 key(0);
  for (size_t k = 0; k < n; k += 3) {
    Aabb tri;
    for (size_t j = 0; j < 3; ++j) {
      const size_t i = idx.empty() ? k + j : size_t(idx[k + j]);
      if (i < pos.size()) tri.add(pos[i]);
    }
    if (!tri.valid) continue;  // bad indexes draw nothing
    const glm::vec3 c = tri.center();
    // floor keeps columns apart around zero: x = -3 gives -1, where a plain cast would give 0 and
    // merge it with x = 3.
    const glm::ivec2 col(int(std::floor(c.x / kPieceSize)), int(std::floor(c.z / kPieceSize)));
    if (s.runs.empty() || col != key) {
      if (s.runs.size() == kMaxRuns) {
        s.runs.clear();
        return s.runs;
      }
      // A run also takes any skipped triangles before it, so the runs cover the list.
      const uint32_t first = s.runs.empty() ? 0 : s.runs.back().first + s.runs.back().count;
      // The count starts with just the skipped elements and is completed below. With two triangles
      // in one column and a third in the next, the runs are {0, 6} and {6, 3}.
      s.runs.push_back({first, uint32_t(k) - first, Aabb()});
      key = col;
    }
    MeshRun& r = s.runs.back();
    r.count = uint32_t(k + 3) - r.first;
    r.box.merge(tri);
  }
  if (s.runs.size() < 2) s.runs.clear();
  return s.runs;
}

FaceClass face_class(glm::vec3 a, glm::vec3 b, glm::vec3 c) {
  const glm::vec3 n = glm::cross(b - a, c - a);
  const glm::vec3 m = glm::abs(n);
  // k is the axis with the largest normal component; ties go to x, then y.
  const int k = m.x >= m.y && m.x >= m.z ? 0 : m.y >= m.z ? 1 : 2;
  const float big = m[k], rest = std::max(m[(k + 1) % 3], m[(k + 2) % 3]);
  // The negated comparison also catches NaN, and a triangle without area has big = 0, so both
  // become Other.
  if (!(big > 0.0f) || !std::isfinite(big) || rest > big * 1e-3f) return FaceClass::Other;
  // Relies on the enum's order, positive before negative for each axis: a normal of (0, -4, 0.001)
  // has k = 1 and gives 2 + 1 = 3, NegY.
  return FaceClass(2 * k + (n[k] < 0.0f ? 1 : 0));
}

const FaceOrder& Mesh::face_order(size_t surface) const {
  const Surface& s = surfaces_[surface];
  if (s.faces_revision == revision_) return s.faces;
  // Fetched first, since the groups must follow the same cuts as the runs; sorting across a cut
  // would mix columns and make the run boxes wrong.
  const std::vector<MeshRun>& runs = this->runs(surface);
  s.faces_revision = revision_;
  FaceOrder& f = s.faces;
  f.groups.clear();
  f.triangles.clear();
  f.any_axis = false;
  if (s.primitive != Primitive::Triangles) return f;
  const auto& pos = s.data.positions;
  const auto& idx = s.data.indices;
  const uint32_t n = uint32_t((idx.empty() ? pos.size() : idx.size()) / 3 * 3);
  auto classify = [&](uint32_t t) {
    glm::vec3 p[3];
    for (uint32_t j = 0; j < 3; ++j) {
      const size_t i = idx.empty() ? size_t(3 * t + j) : size_t(idx[3 * t + j]);
      // A triangle with a bad index has no facing, so it goes to Other and keeps its place in the
      // order.
      if (i >= pos.size()) return FaceClass::Other;
      p[j] = pos[i];
    }
    return face_class(p[0], p[1], p[2]);
  };
  std::vector<uint8_t> cls(n / 3);
  for (uint32_t t = 0; t < n / 3; ++t) {
    cls[t] = uint8_t(classify(t));
    if (cls[t] != uint8_t(FaceClass::Other)) f.any_axis = true;
  }
  f.triangles.reserve(n / 3);
  // A counting sort of each run's triangles by class, stable.
  auto add_group = [&](uint32_t first, uint32_t count) {
    FaceGroup g;
    uint32_t per[kFaceClasses] = {};
    for (uint32_t t = first / 3; t < (first + count) / 3; ++t) ++per[cls[t]];
    g.start[0] = first;
    // Running sums turn counts into element offsets: a run at 6 with two PosX and one NegX gives
    // 6, 12, 15, and 15 for the remaining entries.
    for (int c = 0; c < kFaceClasses; ++c) g.start[c + 1] = g.start[c] + 3 * per[c];
    for (int c = 0; c < kFaceClasses; ++c)
      for (uint32_t t = first / 3; t < (first + count) / 3; ++t)
        if (cls[t] == c) f.triangles.push_back(t);
    f.groups.push_back(g);
  };
  if (runs.empty()) {
    // An empty run list means the surface is drawn whole, so it becomes one group.
    if (n) add_group(0, n);
  } else {
    for (const MeshRun& r : runs) add_group(r.first, r.count);
  }
  return f;
}

size_t Mesh::triangle_count() const {
  size_t n = 0;
  for (auto& s : surfaces_)
    if (s.primitive == Primitive::Triangles) n += s.data.triangle_count();
  return n;
}

// Faces are emitted clockwise as seen from outside (the renderer's front-face rule).
namespace {
// A quad is four vertices and six indices; a mesh holding quads is indexed throughout.
void add_quad(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
  // a b c d counter-clockwise seen from outside; drawn as (a, c, b) (a, d, c): clockwise.
  static constexpr int kOrder[6] = {0, 2, 1, 0, 3, 2};
  // Earlier add_tri calls may have left vertices without indices. They are given their own numbers
  // first, because an indexed mesh draws only what its list names.
  if (m.indices.empty())
    for (size_t i = 0; i < m.positions.size(); ++i) m.indices.push_back(uint32_t(i));
  // The base is the vertex count before the corners are added, so this has to come before the
  // insert.
  m.add_quad_indices(uint32_t(m.positions.size()), kOrder);
  m.positions.insert(m.positions.end(), {a, b, c, d});
  m.normals.insert(m.normals.end(), {n, n, n, n});
  // With a at the lower left, v is 1 along the bottom edge and 0 along the top.
  m.uvs.insert(m.uvs.end(), {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
}
void add_tri(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 na, glm::vec3 nb,
             glm::vec3 nc) {
  // a b c counter-clockwise seen from outside; stored clockwise.
  if (!m.indices.empty())
    for (uint32_t k = 0; k < 3; ++k) m.indices.push_back(uint32_t(m.positions.size()) + k);
  // Swapping b and c reverses the winding; the normals below are swapped the same way to stay with
  // their corners.
  m.positions.insert(m.positions.end(), {a, c, b});
  m.normals.insert(m.normals.end(), {na, nc, nb});
  m.uvs.insert(m.uvs.end(), {glm::vec2(0), glm::vec2(0), glm::vec2(0)});
}
}  // namespace

MeshData mesh_box(glm::vec3 size) {
  MeshData m;
  const glm::vec3 h = size * 0.5f;
  const float x0 = -h.x, x1 = h.x, y0 = -h.y, y1 = h.y, z0 = -h.z, z1 = h.z;
  add_quad(m, {x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {1, 0, 0});
  add_quad(m, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {-1, 0, 0});
  add_quad(m, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0}, {0, 1, 0});
  add_quad(m, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, {0, -1, 0});
  add_quad(m, {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {0, 0, 1});
  add_quad(m, {x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {0, 0, -1});
  return m;
}

MeshData mesh_quad(glm::vec2 size) {
  MeshData m;
  const glm::vec2 h = size * 0.5f;
  add_quad(m, {-h.x, -h.y, 0}, {h.x, -h.y, 0}, {h.x, h.y, 0}, {-h.x, h.y, 0}, {0, 0, 1});
  return m;
}

MeshData mesh_cylinder(float r, float height, int seg) {
  MeshData m;
  // At least three sides: with two, d0 and d1 would be opposite and their sum, normalized below
  // for the side normal, would have almost no length.
  seg = std::max(3, seg);
  const float y0 = -height * 0.5f, y1 = height * 0.5f;
  for (int i = 0; i < seg; ++i) {
    float a0 = glm::two_pi<float>() * i / seg, a1 = glm::two_pi<float>() * (i + 1) / seg;
    glm::vec3 d0{std::cos(a0), 0, std::sin(a0)}, d1{std::cos(a1), 0, std::sin(a1)};
    // Side (counter-clockwise from outside: bottom a0 -> bottom a1 -> top a1 -> top a0 runs
    // clockwise with +angle about y as seen from outside, so list it reversed).
    add_quad(m, d1 * r + glm::vec3(0, y0, 0), d0 * r + glm::vec3(0, y0, 0),
             d0 * r + glm::vec3(0, y1, 0), d1 * r + glm::vec3(0, y1, 0),
             glm::normalize(d0 + d1));
    // The caps are fans around a centre vertex. They have vertices of their own because their
    // normals point along y, unlike the sides'.
    add_tri(m, {0, y1, 0}, d1 * r + glm::vec3(0, y1, 0), d0 * r + glm::vec3(0, y1, 0), {0, 1, 0},
            {0, 1, 0}, {0, 1, 0});
    add_tri(m, {0, y0, 0}, d0 * r + glm::vec3(0, y0, 0), d1 * r + glm::vec3(0, y0, 0),
            {0, -1, 0}, {0, -1, 0}, {0, -1, 0});
  }
  return m;
}

MeshData mesh_torus(float inner, float outer, int rings, int sides) {
  MeshData m;
  rings = std::max(3, rings);
  sides = std::max(3, sides);
  // R runs from the centre to the middle of the tube and t is the tube's radius: inner 1 and outer
  // 3 give R = 2 and t = 1.
  const float R = (inner + outer) * 0.5f, t = (outer - inner) * 0.5f;
  auto pt = [&](int i, int j, glm::vec3* n) {
    float a = glm::two_pi<float>() * i / rings, b = glm::two_pi<float>() * j / sides;
    glm::vec3 dir{std::cos(a), 0, std::sin(a)};
    *n = dir * std::cos(b) + glm::vec3(0, std::sin(b), 0);
    // The normal is the direction from the tube's middle to the point, so neighbouring faces share
    // normals and shade smoothly.
    return dir * R + *n * t;
  };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < sides; ++j) {
      glm::vec3 n00, n10, n11, n01;
      glm::vec3 p00 = pt(i, j, &n00), p10 = pt(i + 1, j, &n10), p11 = pt(i + 1, j + 1, &n11),
                p01 = pt(i, j + 1, &n01);
      add_tri(m, p00, p01, p11, n00, n01, n11);
      add_tri(m, p00, p11, p10, n00, n11, n10);
    }
  return m;
}

MeshData mesh_sphere(float r, int rings, int seg) {
  MeshData m;
  rings = std::max(2, rings);
  seg = std::max(3, seg);
  auto pt = [&](int i, int j) {
    float th = glm::pi<float>() * i / rings, ph = glm::two_pi<float>() * j / seg;
    // Points lie on the unit sphere, so each one serves as its own normal and is scaled by r only
    // for the position.
    return glm::vec3(std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph));
  };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < seg; ++j) {
      glm::vec3 a = pt(i, j), b = pt(i + 1, j), c = pt(i + 1, j + 1), d = pt(i, j + 1);
      // In the first ring a and d are both the top pole, so this triangle has no area there and
      // only the second one shows.
      add_tri(m, a * r, d * r, c * r, a, d, c);
      add_tri(m, a * r, c * r, b * r, a, c, b);
    }
  return m;
}

}  // namespace vo::render
