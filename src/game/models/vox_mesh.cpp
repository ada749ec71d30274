#include "game/models/vox_mesh.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>

#include "game/models/vox_file.h"

namespace vo::models {

const glm::ivec3 kDirs[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
const glm::ivec3 kFaces[6][4] = {
    {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},  // +x
    {{0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {0, 0, 0}},  // -x
    {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},  // +y
    {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},  // -y
    {{1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}},  // +z
    {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}},  // -z
};
const float kAo[4] = {0.55f, 0.72f, 0.86f, 1.0f};

namespace {

constexpr float kShade[6] = {0.93f, 0.93f, 1.08f, 0.72f, 1.0f, 1.0f};

// Occlusion level of a face corner: an index into kAo, 3 for an open corner.
int ao_level(bool side1, bool side2, bool diagonal) {
  return (side1 && side2) ? 0 : 3 - (int(side1) + int(side2) + int(diagonal));
}

template <class Occ>
int ao_with(Occ occ, glm::ivec3 g, glm::ivec3 n, glm::ivec3 corner) {
  glm::ivec3 steps[2];
  int k = 0;
  for (int axis = 0; axis < 3; ++axis) {
    if (n[axis] != 0) continue;
    glm::ivec3 s{0, 0, 0};
    s[axis] = corner[axis] == 1 ? 1 : -1;
    steps[k++] = s;
  }
  glm::ivec3 f = g + n;
  bool s1 = occ(f + steps[0]);
  bool s2 = occ(f + steps[1]);
  bool c = occ(f + steps[0] + steps[1]);
  return ao_level(s1, s2, c);
}

// Occupancy of one part's drawable cells over its bounds plus a border of one cell.
struct Grid {
  glm::ivec3 lo{0}, dim{0};
  std::vector<uint8_t>& occ;
  bool at(glm::ivec3 c) const {
    glm::ivec3 d = c - lo;
    if (d.x < 0 || d.y < 0 || d.z < 0 || d.x >= dim.x || d.y >= dim.y || d.z >= dim.z) return false;
    return occ[size_t((d.x * dim.y + d.y) * dim.z + d.z)] != 0;
  }
};

constexpr int kOrder[6] = {0, 2, 1, 0, 3, 2};  // a quad's corners as two triangles

constexpr glm::vec4 kWhite{1.0f};
constexpr glm::vec4 kUntinted{0.0f};  // a shared corner no quad has tinted yet

// Appends one quad (corners in the order of kFaces) as four vertices of its own and the six
// indices of its two triangles; `tinted` (the solid surface) gives them the neutral tint.
void push_quad(MeshData& m, const glm::vec3* p, const glm::vec4* c, glm::vec3 n, bool tinted) {
  const size_t at = m.positions.size();
  m.add_quad_indices(uint32_t(at), kOrder);
  m.positions.resize(at + 4);
  m.normals.resize(at + 4);
  m.colors.resize(at + 4);
  glm::vec3* P = m.positions.data() + at;
  glm::vec3* N = m.normals.data() + at;
  glm::vec4* C = m.colors.data() + at;
  for (int v = 0; v < 4; ++v) {
    P[v] = p[v];
    N[v] = n;
    C[v] = c[v];
  }
  if (tinted) m.custom.resize(at + 4, kWhite);
}

void reserve_quads(MeshData& m, size_t quads, bool tinted) {
  m.positions.reserve(quads * 4);
  m.normals.reserve(quads * 4);
  m.colors.reserve(quads * 4);
  if (tinted) m.custom.reserve(quads * 4);
  m.indices.reserve(quads * 6);
}

// The vertices of one direction's quads on the solid surface, by corner point (cell units) and
// occlusion level: quads that meet at a point with the same level there take the same vertex.
class CornerTable {
 public:
  // Empties the table for at most `points` corner points. Slots of earlier uses are told apart
  // by their stamp, so emptying clears nothing unless the table grows.
  void reset(size_t points) {
    size_t cap = 64;
    while (cap < points + points / 3) cap *= 2;
    if (++stamp_ == 0 || cap > slots_.size()) {
      slots_.assign(std::max(cap, slots_.size()), Slot{});
      stamp_ = 1;
    }
    mask_ = std::min(cap, slots_.size()) - 1;
  }
  // The vertex slot of point p at level l: ~0u while none was made. `near` places the point's
  // slot (the points of a plane row by row, neighbours in nearby slots: the quads of a row and
  // the row before read few cache lines).
  uint32_t& at(glm::ivec3 p, uint32_t near, int l) {
    size_t h = near & mask_;
    for (;; h = (h + 1) & mask_) {
      Slot& s = slots_[h];
      if (s.stamp != stamp_) {
        s = Slot{p, stamp_, {~0u, ~0u, ~0u, ~0u}};
        return s.v[l];
      }
      if (s.p == p) return s.v[l];
    }
  }

 private:
  struct Slot {
    glm::ivec3 p{0};
    uint32_t stamp = 0;
    uint32_t v[4] = {~0u, ~0u, ~0u, ~0u};
  };
  std::vector<Slot> slots_;
  size_t mask_ = 0;
  uint32_t stamp_ = 0;
};

// A face's occlusion: the level (index into kAo) of corner k in bits 2k, 2k + 1.
constexpr unsigned kOpenCorners = 0xff;
int corner_level(uint8_t ao, int k) { return (ao >> (2 * k)) & 3; }

// Shade of the face in direction `dir`, with the rim brightening of a cell open on three or
// more sides.
float face_shade(int dir, bool rim) { return kShade[dir] * (rim ? 1.06f : 1.0f); }

// A face's corner colours: a glowing cell's colour as it is, else the cell colour times the
// corner's occlusion and the face's shade, clamped to 1.
void face_colors(Color col, uint8_t ao, bool glow, int dir, bool rim, glm::vec4* c) {
  const float shade = face_shade(dir, rim);
  for (int k = 0; k < 4; ++k) {
    if (glow) {
      c[k] = {col.r, col.g, col.b, 1.0f};
    } else {
      float f = kAo[corner_level(ao, k)] * shade;
      c[k] = {std::min(col.r * f, 1.0f), std::min(col.g * f, 1.0f), std::min(col.b * f, 1.0f), 1.0f};
    }
  }
}

// One visible face waiting to be merged: everything its look depends on besides the direction
// and surface it is kept under.
struct Face {
  glm::ivec3 g;
  Color col;
  uint8_t ao;
  bool rim;
  bool same_look(const Face& o) const { return col == o.col && ao == o.ao && rim == o.rim; }
};

// Takes the visible faces of one part, cell by cell in x, y, z order, and writes them to the
// part mesh: each face as it comes, or (merging) kept per surface and direction and merged plane
// by plane when the part is done.
class FaceSink {
 public:
  FaceSink(PartMesh& out, glm::vec3 pivot, float vs, MeshOptions opt)
      : out_(out), pivot_(pivot), vs_(vs), merge_(opt.merge || opt.shape_only),
        shape_only_(opt.shape_only), faces_(scratch()) {
    for (auto& surface : faces_)
      for (auto& dir : surface) dir.clear();
  }

  bool merging() const { return merge_; }

  void reserve(size_t solid, size_t glow) {
    for (int s = 0; s < 2; ++s) {
      reserve_quads(s ? out_.glow : out_.solid, s ? glow : solid, s == 0);
    }
  }

  void add(glm::ivec3 g, int dir, Color col, uint8_t ao, bool glow, bool rim) {
    if (merge_) {
      // Filled in place: copying a freshly built one stalls on the partly written copy.
      Face& f = faces_[glow && !shape_only_][dir].emplace_back();
      f.g = g;
      if (shape_only_) {  // every face alike: one neutral look
        f.col = Color(1.0f);
        f.ao = uint8_t(kOpenCorners);
        f.rim = false;
        return;
      }
      f.col = col;
      f.ao = ao;
      f.rim = rim;
      return;
    }
    glm::vec4 c[4];
    face_colors(col, ao, glow, dir, rim, c);
    const glm::vec3 base = (glm::vec3(g) - pivot_) * vs_;
    glm::vec3 p[4];
    for (int k = 0; k < 4; ++k) p[k] = base + glm::vec3(kFaces[dir][k]) * vs_;
    push_quad(glow ? out_.glow : out_.solid, p, c, glm::vec3(kDirs[dir]), !glow);
  }

  void finish() {
    if (!merge_) return;
    for (int s = 0; s < 2; ++s) {
      thread_local std::vector<Rect> rects;
      rects.clear();
      for (int d = 0; d < 6; ++d) merge_direction(faces_[s][d], d, rects);
      MeshData& m = s ? out_.glow : out_.solid;
      reserve_quads(m, rects.size(), s == 0);
      thread_local CornerTable corners;
      for (size_t i = 0; i < rects.size(); ++i) {
        const Rect& r = rects[i];
        if (s == 0 && (i == 0 || rects[i - 1].d != r.d)) {  // a new direction: no shared corner
          size_t n = i;
          while (n < rects.size() && rects[n].d == r.d) ++n;
          corners.reset(4 * (n - i));
        }
        emit(r, faces_[s][r.d][r.face], s != 0, m, corners);
      }
      for (glm::vec4& t : m.custom)
        if (t == kUntinted) t = kWhite;  // no triangle ends on it: its tint is never read
    }
  }

 private:
  using Buckets = std::vector<Face>[2][6];  // [glow][direction]
  static Buckets& scratch() {
    thread_local Buckets b;  // reused by every part meshed on this thread
    return b;
  }

  // A merged quad of direction d: cells [u0, u1) x [v0, v1) of slice s, drawn with the corner
  // colours of one of its faces. along_u / along_v: that face's colours do not change along that
  // in-plane axis, so a quad stretched along it interpolates them exactly as the single faces do
  // (both triangles of a face see the same linear blend).
  struct Rect {
    int d, s, v0, v1, u0, u1;
    uint32_t face;
    bool along_u, along_v;
  };

  static int axis_u(int a) { return a == 2 ? 1 : 2; }
  static int axis_v(int a) { return a == 0 ? 1 : 0; }

  // Writes one merged quad. A glowing quad, and a solid one whose colour reaches 1 at a corner
  // (clamped there, so not a product of one colour and the corner shades), gets four vertices
  // of its own with its corner colours. Any other solid quad draws its colour times the face
  // shade as the tint of its corners 1 and 2 (the last vertices of its two triangles) over the
  // occlusion of each corner as the vertex colour: the same colours, and a corner vertex serves
  // every quad of the direction meeting at that point with the same occlusion there, unless it
  // carries another quad's different tint (then the quad takes a copy of its own).
  void emit(const Rect& r, const Face& f, bool glow, MeshData& m, CornerTable& corners) const {
    const int a = r.d / 2, ua = axis_u(a), va = axis_v(a);
    glm::ivec3 g[4];
    glm::vec3 p[4];
    for (int k = 0; k < 4; ++k) {
      const glm::ivec3& fk = kFaces[r.d][k];
      const int cs = r.s + fk[a];
      const int cu = fk[ua] ? r.u1 : r.u0, cv = fk[va] ? r.v1 : r.v0;
      g[k] = a == 0 ? glm::ivec3(cs, cv, cu) : a == 1 ? glm::ivec3(cv, cs, cu) : glm::ivec3(cv, cu, cs);
      // Built whole: lanes written one by one at a run-time index stall the vector load after.
      p[k] = (glm::vec3(g[k]) - pivot_) * vs_;
    }
    const glm::vec3 n(kDirs[r.d]);
    const float shade = face_shade(r.d, f.rim);
    bool clamps = false;
    for (int k = 0; k < 4 && !glow; ++k) {
      const float fk = kAo[corner_level(f.ao, k)] * shade;
      clamps = clamps || f.col.r * fk > 1.0f || f.col.g * fk > 1.0f || f.col.b * fk > 1.0f;
    }
    if (glow || clamps) {
      glm::vec4 c[4];
      face_colors(f.col, f.ao, glow, r.d, f.rim, c);
      push_quad(m, p, c, n, !glow);
      return;
    }
    uint32_t v[4];
    for (int k = 0; k < 4; ++k) {
      const int level = corner_level(f.ao, k);
      const uint32_t near = uint32_t(g[k][ua]) + uint32_t(g[k][va]) * 67u + uint32_t(g[k][a]) * 4099u;
      uint32_t& slot = corners.at(g[k], near, level);
      if (slot == ~0u) {
        slot = uint32_t(m.positions.size());
        m.positions.push_back(p[k]);
        m.normals.push_back(n);
        m.colors.push_back({kAo[level], kAo[level], kAo[level], 1.0f});
        m.custom.push_back(kUntinted);
      }
      v[k] = slot;
    }
    const glm::vec4 tint{f.col.r * shade, f.col.g * shade, f.col.b * shade, 1.0f};
    for (const int k : {1, 2}) {
      const uint32_t i = v[k];
      if (m.custom[i] == kUntinted) {
        m.custom[i] = tint;
      } else if (m.custom[i] != tint) {
        v[k] = uint32_t(m.positions.size());
        m.positions.push_back(m.positions[i]);
        m.normals.push_back(n);
        m.colors.push_back(m.colors[i]);
        m.custom.push_back(tint);
      }
    }
    for (int k = 0; k < 6; ++k) m.indices.push_back(v[kOrder[k]]);
  }

  // Merges the faces of one surface and direction into quads. Within a slice faces come in rows
  // (v) and along a row (u) in increasing order: the x, y, z order of the cells, with the two
  // in-plane axes taken in that order. Neighbours along a row that look alike and do not change
  // along u join into runs; a run continues the quad of the row before when both span the same
  // cells, look alike and do not change along v.
  void merge_direction(const std::vector<Face>& faces, int d, std::vector<Rect>& out) {
    if (faces.empty()) return;
    const int a = d / 2, va = axis_v(a), ua = axis_u(a);
    // Corners of a face paired along u (same v) and along v (same u).
    int pu[2][2], pv[2][2], nu = 0, nv = 0;
    for (int k = 0; k < 4; ++k)
      for (int j = k + 1; j < 4; ++j) {
        const glm::ivec3 &fk = kFaces[d][k], &fj = kFaces[d][j];
        if (fk[va] == fj[va]) pu[nu][0] = k, pu[nu++][1] = j;
        if (fk[ua] == fj[ua]) pv[nv][0] = k, pv[nv++][1] = j;
      }
    // Faces by slice, keeping their order within a slice: counted into place when the slices
    // span a small range (always on a dense grid), else sorted.
    thread_local std::vector<uint32_t> order, first;
    order.resize(faces.size());
    int lo = faces[0].g[a], hi = lo;
    for (const Face& f : faces) {
      lo = std::min(lo, f.g[a]);
      hi = std::max(hi, f.g[a]);
    }
    if (size_t(hi - lo) <= 4 * faces.size() + 256) {
      first.assign(size_t(hi - lo) + 2, 0);
      for (const Face& f : faces) ++first[size_t(f.g[a] - lo) + 1];
      for (size_t k = 1; k < first.size(); ++k) first[k] += first[k - 1];
      for (size_t i = 0; i < faces.size(); ++i) order[first[size_t(faces[i].g[a] - lo)]++] = uint32_t(i);
    } else {
      for (size_t i = 0; i < faces.size(); ++i) order[i] = uint32_t(i);
      std::stable_sort(order.begin(), order.end(),
                       [&](uint32_t x, uint32_t y) { return faces[x].g[a] < faces[y].g[a]; });
    }

    auto look = [&](const Rect& x, const Rect& y) { return faces[x.face].same_look(faces[y.face]); };
    thread_local std::vector<Rect> open, next, row;
    open.clear();
    row.clear();
    int rs = 0, rv = 0;  // slice and row of `row`
    // Ends the current row: its runs continue the open quads of the row before (same slice)
    // where they can, every other open quad is finished.
    auto end_row = [&] {
      next.clear();
      size_t p = 0;
      const bool below = !open.empty() && open[0].s == rs && open[0].v1 == rv;
      for (const Rect& r : row) {
        if (below) {
          while (p < open.size() && open[p].u0 < r.u0) out.push_back(open[p++]);
          if (p < open.size() && open[p].u0 == r.u0 && open[p].u1 == r.u1 && open[p].along_v &&
              r.along_v && look(open[p], r)) {
            open[p].v1 = rv + 1;
            next.push_back(open[p++]);
            continue;
          }
        }
        next.push_back(r);
      }
      for (; p < open.size(); ++p) out.push_back(open[p]);
      open.swap(next);
      row.clear();
    };
    for (const uint32_t i : order) {
      const Face& f = faces[i];
      const glm::ivec3 g = f.g;
      if (row.empty() || g[a] != rs || g[va] != rv) {
        if (!row.empty()) end_row();
        rs = g[a];
        rv = g[va];
      }
      bool along_u = true, along_v = true;
      for (int k = 0; k < nu; ++k)
        along_u = along_u && corner_level(f.ao, pu[k][0]) == corner_level(f.ao, pu[k][1]);
      for (int k = 0; k < nv; ++k)
        along_v = along_v && corner_level(f.ao, pv[k][0]) == corner_level(f.ao, pv[k][1]);
      const int u = g[ua];
      Rect* last = row.empty() ? nullptr : &row.back();
      if (last && last->u1 == u && last->along_u && along_u && faces[last->face].same_look(f))
        last->u1 = u + 1;
      else
        row.push_back(Rect{d, rs, rv, rv + 1, u, u + 1, i, along_u, along_v});
    }
    end_row();
    out.insert(out.end(), open.begin(), open.end());
  }

  PartMesh& out_;
  glm::vec3 pivot_;
  float vs_;
  bool merge_;
  bool shape_only_;
  Buckets& faces_;
};

std::string num_text(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", double(v));
  return buf;
}

std::mutex g_cache_mu;
std::map<std::string, ModelPtr> g_cache;

}  // namespace

float corner_ao(const PartCells& part, glm::ivec3 g, glm::ivec3 n, glm::ivec3 corner) {
  auto occ = [&](glm::ivec3 c) {
    const Color* p = part.find(c);
    return p && !is_marker(*p);
  };
  return kAo[ao_with(occ, g, n, corner)];
}

namespace {

struct Drawable {
  std::vector<std::pair<glm::ivec3, Color>> cells;
  glm::ivec3 lo{kCellLimit}, hi{-kCellLimit};
  void add(glm::ivec3 g, Color c) {
    cells.emplace_back(g, c);
    lo = glm::min(lo, g);
    hi = glm::max(hi, g);
  }
};

PartMesh mesh_drawable(const Drawable& dr, glm::vec3 pivot, float vs, MeshOptions opt);

}  // namespace

PartMesh mesh_part(const PartCells& part, glm::vec3 pivot, float vs, MeshOptions opt) {
  Drawable dr;
  dr.cells.reserve(part.cells.size());
  for (const auto& [k, c] : part.cells)
    if (!is_marker(c)) dr.add(cell_of(k), c);
  return mesh_drawable(dr, pivot, vs, opt);
}

namespace {

// The faces of the cell at `g` that `open(d)` says face an empty neighbour along kDirs[d], each
// with the occlusion `corner(d, c)` of its four corners (none for a glowing colour); a cell with
// three or more open faces is a rim cell.
template <class Open, class Corner>
void emit_cell(FaceSink& sink, glm::ivec3 g, Color col, Open open, Corner corner) {
  bool is_open[6];
  int open_count = 0;
  for (int d = 0; d < 6; ++d) {
    is_open[d] = open(d);
    open_count += is_open[d];
  }
  if (open_count == 0) return;
  const bool rim = open_count >= 3;
  const bool glow = is_glowing(col);
  for (int d = 0; d < 6; ++d) {
    if (!is_open[d]) continue;
    unsigned ao = kOpenCorners;
    if (!glow) {
      ao = 0;
      for (int c = 0; c < 4; ++c) ao |= unsigned(corner(d, c)) << (2 * c);
    }
    sink.add(g, d, col, uint8_t(ao), glow, rim);
  }
}

// The same faces, shades and occlusion as the dense grid below, from a cell map: for parts whose
// bounds are mostly empty (a model file may place a few cells at opposite corners of a large box),
// where a dense grid would cost memory and time out of all proportion to the cells.
void mesh_sparse(const Drawable& dr, FaceSink& sink) {
  CellMap cells;
  cells.reserve(dr.cells.size());
  for (const auto& [g, c] : dr.cells) cells.try_emplace(cell_key(g), c);
  std::vector<uint64_t> keys;
  keys.reserve(cells.size());
  for (const auto& e : cells) keys.push_back(e.first);
  std::sort(keys.begin(), keys.end());  // x, then y, then z: the dense grid's order
  auto occ = [&](glm::ivec3 c) { return cells.count(cell_key(c)) != 0; };
  for (uint64_t k : keys) {
    const glm::ivec3 g = cell_of(k);
    emit_cell(
        sink, g, cells.at(k), [&](int d) { return !occ(g + kDirs[d]); },
        [&](int d, int c) { return ao_with(occ, g, kDirs[d], kFaces[d][c]); });
  }
}

// A dense grid costs one byte and one colour per cell of the bounds: kept for bounds of at most
// this many cells, and at most kDensePerCell times the part's own cells (plus a small allowance).
constexpr uint64_t kDenseMaxVolume = 1u << 22;
constexpr uint64_t kDensePerCell = 64;
constexpr uint64_t kDenseAllowance = 1u << 16;

void mesh_dense(const Drawable& dr, FaceSink& sink);

PartMesh mesh_drawable(const Drawable& dr, glm::vec3 pivot, float vs, MeshOptions opt) {
  PartMesh out;
  if (dr.cells.empty()) return out;
  FaceSink sink(out, pivot, vs, opt);
  uint64_t volume = 1;
  for (int a = 0; a < 3; ++a) volume *= uint64_t(int64_t(dr.hi[a]) - dr.lo[a] + 3);
  if (volume > kDenseMaxVolume || volume > kDensePerCell * dr.cells.size() + kDenseAllowance)
    mesh_sparse(dr, sink);
  else
    mesh_dense(dr, sink);
  sink.finish();
  return out;
}

void mesh_dense(const Drawable& dr, FaceSink& sink) {
  // A dense grid over the bounds plus a border of one cell: occupancy for neighbour and corner
  // tests, and the cell colours in x, y, z order (the order faces are emitted in).
  // Scratch buffers reused by every call on this thread (the chunk worker meshes many models).
  thread_local std::vector<uint8_t> occ_buf;
  thread_local std::vector<Color> dense;
  Grid grid{dr.lo - 1, dr.hi - dr.lo + 3, occ_buf};
  const size_t n = size_t(grid.dim.x) * size_t(grid.dim.y) * size_t(grid.dim.z);
  grid.occ.assign(n, 0);
  if (dense.size() < n) dense.resize(n);  // read only where `occ` is set, so never cleared
  for (const auto& [g, c] : dr.cells) {
    glm::ivec3 d = g - grid.lo;
    size_t i = size_t((d.x * grid.dim.y + d.y) * grid.dim.z + d.z);
    grid.occ[i] = 1;
    dense[i] = c;
  }
  auto color_at = [&](size_t i) -> const Color& { return dense[i]; };
  const int sx = grid.dim.y * grid.dim.z, sy = grid.dim.z;
  const int step[6] = {sx, -sx, sy, -sy, 1, -1};
  if (!sink.merging()) {
    // Count faces first so the arrays are allocated once.
    size_t faces[2] = {0, 0};
    for (size_t i = 0; i < n; ++i) {
      if (!grid.occ[i]) continue;
      int open = 0;
      for (int d = 0; d < 6; ++d) open += grid.occ[size_t(int64_t(i) + step[d])] == 0;
      faces[is_glowing(color_at(i))] += size_t(open);
    }
    sink.reserve(faces[0], faces[1]);
  }
  // Corner occlusion reads three cells in front of the face (two sides and the diagonal); with the
  // border cell they are always inside the grid, so their offsets from the cell are fixed.
  int ao_off[6][4][3];
  for (int d = 0; d < 6; ++d)
    for (int c = 0; c < 4; ++c) {
      glm::ivec3 st[2];
      int k = 0;
      for (int axis = 0; axis < 3; ++axis) {
        if (kDirs[d][axis] != 0) continue;
        glm::ivec3 v{0, 0, 0};
        v[axis] = kFaces[d][c][axis] == 1 ? 1 : -1;
        st[k++] = v;
      }
      auto off = [&](glm::ivec3 v) { return v.x * sx + v.y * sy + v.z; };
      ao_off[d][c][0] = off(kDirs[d] + st[0]);
      ao_off[d][c][1] = off(kDirs[d] + st[1]);
      ao_off[d][c][2] = off(kDirs[d] + st[0] + st[1]);
    }
  const uint8_t* occ = grid.occ.data();
  for (int x = 1; x < grid.dim.x - 1; ++x)
    for (int y = 1; y < grid.dim.y - 1; ++y)
      for (int z = 1; z < grid.dim.z - 1; ++z) {
        size_t i = size_t((x * grid.dim.y + y) * grid.dim.z + z);
        if (!grid.occ[i]) continue;
        emit_cell(
            sink, grid.lo + glm::ivec3(x, y, z), color_at(i),
            [&](int d) { return occ[int64_t(i) + step[d]] == 0; },
            [&](int d, int c) {
              const int* o = ao_off[d][c];
              return ao_level(occ[int64_t(i) + o[0]], occ[int64_t(i) + o[1]], occ[int64_t(i) + o[2]]);
            });
      }
}

}  // namespace

AssembledModel assemble(const std::vector<PartCells>& parts, float target_height,
                        float voxel_size, MeshOptions opt) {
  AssembledModel model;
  glm::ivec3 lo(kCellLimit), hi(-kCellLimit);
  bool any = false;
  int leg_low = kCellLimit;
  struct Info {
    bool drawable = false;
    glm::ivec3 plo{kCellLimit}, phi{-kCellLimit};
    glm::vec3 marker_sum{0.0f};
    int markers = 0;
  };
  std::vector<Info> info(parts.size());
  std::vector<Drawable> drawables(parts.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    const PartCells& p = parts[i];
    bool leg = p.name.rfind("leg", 0) == 0;
    drawables[i].cells.reserve(p.cells.size());
    for (const auto& [k, c] : p.cells) {
      glm::ivec3 g = cell_of(k);
      if (is_marker(c)) {
        info[i].marker_sum += glm::vec3(g) + 0.5f;
        info[i].markers++;
        continue;
      }
      drawables[i].add(g, c);
      info[i].drawable = true;
      info[i].plo = glm::min(info[i].plo, g);
      info[i].phi = glm::max(info[i].phi, g);
      lo = glm::min(lo, g);
      hi = glm::max(hi, g);
      any = true;
      if (leg) leg_low = std::min(leg_low, g.y);
    }
  }
  if (!any) return model;
  float vs = target_height > 0.0f ? target_height / float(hi.y - lo.y + 1) : voxel_size;
  int feet = leg_low != kCellLimit ? leg_low : lo.y;
  glm::vec3 origin{float(lo.x + hi.x + 1) / 2.0f, float(feet), float(lo.z + hi.z + 1) / 2.0f};
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!info[i].drawable) continue;
    const PartCells& p = parts[i];
    const Info& in = info[i];
    glm::vec3 pivot;
    if (in.markers > 0) {
      pivot = in.marker_sum / float(in.markers);
    } else {
      pivot.x = float(in.plo.x + in.phi.x + 1) / 2.0f;
      pivot.z = float(in.plo.z + in.phi.z + 1) / 2.0f;
      bool hangs = p.name.rfind("arm", 0) == 0 || p.name.rfind("leg", 0) == 0;
      pivot.y = hangs ? float(in.phi.y + 1) : float(in.plo.y);
    }
    AssembledPart ap;
    ap.name = p.name;
    ap.mesh = mesh_drawable(drawables[i], pivot, vs, opt);
    ap.pivot = (pivot - origin) * vs;
    model.parts.push_back(std::move(ap));
  }
  model.height = float(hi.y - lo.y + 1) * vs;
  return model;
}

std::vector<PartCells> pre_shade(std::vector<PartCells> parts) {
  // Recolouring never changes which cells exist, so the presence tests can read the part that
  // is being changed.
  for (PartCells& p : parts)
    for (auto& [k, c] : p.cells) {
      if (c.a < 0.0f || c.a > 1.5f) continue;
      glm::ivec3 g = cell_of(k);
      if (!p.has(g + glm::ivec3(0, 1, 0))) c = lighten(c, 0.07f);
      else if (!p.has(g - glm::ivec3(0, 1, 0))) c = darken(c, 0.1f);
    }
  return parts;
}

std::string cache_key(const std::string& path, float target_height, float voxel_size) {
  return path + "|" + num_text(target_height) + "|" + num_text(voxel_size);
}

ModelPtr build_cached(const std::string& path, float target_height, float voxel_size) {
  std::string key = cache_key(path, target_height, voxel_size);
  {
    std::lock_guard<std::mutex> g(g_cache_mu);
    auto it = g_cache.find(key);
    if (it != g_cache.end()) return it->second;
  }
  VoxRecord rec = read_vox_file(path);
  if (rec.empty()) return nullptr;
  auto model = std::make_shared<const AssembledModel>(
      assemble(to_part_cells(rec), target_height, voxel_size));
  std::lock_guard<std::mutex> g(g_cache_mu);
  g_cache[key] = model;  // two threads that missed together built equal models; the later wins
  return model;
}

size_t cache_size() {
  std::lock_guard<std::mutex> g(g_cache_mu);
  return g_cache.size();
}

PartMesh merge_parts(const AssembledModel& m) {
  PartMesh out;
  for (const AssembledPart& p : m.parts) {
    out.solid.append(p.mesh.solid, p.pivot);
    out.glow.append(p.mesh.glow, p.pivot);
  }
  return out;
}

std::optional<PartMesh> merged_mesh_data(std::string_view id, float voxel_size) {
  if (!has_model(id)) return std::nullopt;
  ModelPtr m = build_cached(path_for(id), 0.0f, voxel_size);
  if (!m || m->empty()) return std::nullopt;
  return merge_parts(*m);
}

std::pair<glm::vec3, glm::vec3> mesh_bounds(const MeshData& m) {
  if (m.positions.empty()) return {glm::vec3(0), glm::vec3(0)};
  glm::vec3 lo = m.positions[0], hi = m.positions[0];
  for (const auto& p : m.positions) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo, hi};
}

}  // namespace vo::models
