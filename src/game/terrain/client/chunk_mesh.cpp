#include "game/terrain/client/chunk_mesh.h"

#include <algorithm>
#include <unordered_map>

#include <glm/geometric.hpp>

#include "core/rect_merge.h"

#include "game/terrain/client/atlas.h"

namespace vo::terrain {
namespace {

struct Face {
  glm::ivec3 n;
  std::array<glm::ivec3, 4> c;  // corners, counter-clockwise seen from outside
};

constexpr std::array<Face, 6> FACES{{
    {{1, 0, 0}, {{{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}}},
    {{-1, 0, 0}, {{{0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {0, 0, 0}}}},
    {{0, 1, 0}, {{{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}}},
    {{0, -1, 0}, {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}}},
    {{0, 0, 1}, {{{1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}}}},
    {{0, 0, -1}, {{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}}},
}};
constexpr int BOTTOM = 3;

// Per face and corner: the three AO probe offsets from the cell (side 1, side 2, diagonal), the
// corner position and its place on the face in block units (u along the face's first axis, v
// along its second, v down the block on side faces).
struct CornerInfo {
  glm::ivec3 s1, s2, d;
  glm::vec3 pos;
  float u, v;
};
struct FaceInfo {
  glm::vec3 normal;
  std::array<int, 6> order;
  std::array<CornerInfo, 4> corners;
  int axis_n, axis_u, axis_v;  // the normal's axis and the axes u and v run along
};

std::array<FaceInfo, 6> make_face_info() {
  std::array<FaceInfo, 6> out{};
  for (int f = 0; f < 6; ++f) {
    const Face& fc = FACES[size_t(f)];
    FaceInfo& fi = out[size_t(f)];
    fi.normal = glm::vec3(fc.n);
    glm::vec3 c0(fc.c[0]), c1(fc.c[1]), c2(fc.c[2]);
    glm::vec3 cr = glm::cross(c1 - c0, c2 - c0);
    // Both triangles wound clockwise as seen from outside.
    if (glm::dot(cr, fi.normal) < 0.0f) fi.order = {0, 1, 2, 0, 2, 3};
    else fi.order = {0, 2, 1, 0, 3, 2};
    int axes[2], k = 0;
    for (int a = 0; a < 3; ++a)
      if (fc.n[a] == 0) axes[k++] = a;
    fi.axis_n = fc.n.x != 0 ? 0 : (fc.n.y != 0 ? 1 : 2);
    fi.axis_u = fc.n.x != 0 ? 2 : 0;
    fi.axis_v = fc.n.y != 0 ? 2 : 1;
    for (int i = 0; i < 4; ++i) {
      const glm::ivec3& c = fc.c[size_t(i)];
      glm::ivec3 st1(0), st2(0);
      st1[axes[0]] = c[axes[0]] > 0 ? 1 : -1;
      st2[axes[1]] = c[axes[1]] > 0 ? 1 : -1;
      CornerInfo& ci = fi.corners[size_t(i)];
      ci.s1 = fc.n + st1;
      ci.s2 = fc.n + st2;
      ci.d = fc.n + st1 + st2;
      ci.pos = glm::vec3(c);
      ci.u = float(c[fi.axis_u]);
      ci.v = fc.n.y != 0 ? float(c[fi.axis_v]) : 1.0f - float(c[fi.axis_v]);
    }
  }
  return out;
}

const std::array<FaceInfo, 6>& face_info() {
  static const std::array<FaceInfo, 6> info = make_face_info();
  return info;
}

// A face or a merged rectangle of faces: facing f from cell `base`, `size` blocks along each axis
// (1 along the normal), with the shade of each corner (in the face's corner order) and the atlas u
// where its tile begins.
struct Quad {
  int f;
  glm::ivec3 base, size;
  std::array<float, 4> shade;
  float tile_u;
};

// The lattice points that are quad corners, over a box of the lattice.
class CornerSet {
 public:
  explicit CornerSet(const std::vector<std::vector<Quad>>& parts) {
    bool any = false;
    for (const auto& quads : parts)
      for (const Quad& q : quads) {
        lo_ = any ? glm::min(lo_, q.base) : q.base;
        hi_ = any ? glm::max(hi_, q.base + q.size) : q.base + q.size;
        any = true;
      }
    dim_ = hi_ - lo_ + 1;
    if (!any) return;
    bits_.assign(size_t(dim_.x) * size_t(dim_.y) * size_t(dim_.z), 0);
    const auto& info = face_info();
    for (const auto& quads : parts)
      for (const Quad& q : quads)
        for (const CornerInfo& ci : info[size_t(q.f)].corners) bits_[index(corner(q, ci))] = 1;
  }
  bool has(glm::ivec3 p) const { return bits_[index(p)] != 0; }
  static glm::ivec3 corner(const Quad& q, const CornerInfo& ci) {
    return q.base + glm::ivec3(ci.pos) * q.size;
  }

 private:
  size_t index(glm::ivec3 p) const {
    const glm::ivec3 l = p - lo_;
    return (size_t(l.y) * size_t(dim_.z) + size_t(l.z)) * size_t(dim_.x) + size_t(l.x);
  }
  glm::ivec3 lo_{0}, hi_{0}, dim_{0};
  std::vector<uint8_t> bits_;
};

// Writes quad q. A corner of another quad (or, on an edge `all_points` names, every lattice
// point) inside one of its edges becomes a vertex of that edge too, so that edges meet vertex to
// vertex and no crack opens where a long edge passes a corner; such a quad is a fan of triangles
// from a corner whose edges have no such point, a zipper between its two opposite edges that
// have them, or else a fan from its centre. Position, uv (blocks across the quad) and shade are
// affine over the quad, so any vertex takes them exactly.
// Lists put_quad reuses from quad to quad.
struct QuadScratch {
  std::vector<glm::ivec3> points;
  std::vector<uint32_t> ring, a, b;
};

template <class AllPoints>
void put_quad(MeshData& m, const Quad& q, const CornerSet& corners, AllPoints&& all_points, QuadScratch& scratch) {
  const FaceInfo& fi = face_info()[size_t(q.f)];
  glm::ivec3 c[4];
  for (int k = 0; k < 4; ++k) c[k] = CornerSet::corner(q, fi.corners[size_t(k)]);
  // The points inside each edge c[k] -> c[k + 1], in order: points[edge[k] .. edge[k + 1]).
  std::vector<glm::ivec3>& points = scratch.points;
  points.clear();
  size_t edge[5];
  for (int k = 0; k < 4; ++k) {
    edge[k] = points.size();
    const glm::ivec3 a = c[k], b = c[(k + 1) % 4];
    const glm::ivec3 d = glm::sign(b - a);
    const int len = std::abs(b.x - a.x) + std::abs(b.y - a.y) + std::abs(b.z - a.z);
    const bool every = len > 1 && all_points(a, b);
    for (int t = 1; t < len; ++t) {
      const glm::ivec3 p = a + d * t;
      if (every || corners.has(p)) points.push_back(p);
    }
  }
  edge[4] = points.size();
  auto clean = [&](int k) { return edge[k] == edge[k + 1]; };
  const size_t extra = points.size();
  const uint32_t first = uint32_t(m.positions.size());
  const glm::vec3 origin(q.base);
  const float top_v = float(q.base[fi.axis_v] + q.size[fi.axis_v]);
  const bool side = fi.axis_n != 1;
  auto vertex = [&](glm::vec3 p) {
    const float u = p[fi.axis_u] - origin[fi.axis_u];
    const float v = side ? top_v - p[fi.axis_v] : p[fi.axis_v] - origin[fi.axis_v];
    m.positions.push_back(p);
    m.normals.push_back(fi.normal);
    m.uvs.emplace_back(u, v);
  };
  auto shade_at = [&](int edge, float t) {  // t from c[edge] to c[edge + 1]
    return q.shade[size_t(edge)] + (q.shade[size_t((edge + 1) % 4)] - q.shade[size_t(edge)]) * t;
  };
  if (extra == 0) {
    m.add_quad_indices(first, fi.order.data());
    for (int k = 0; k < 4; ++k) {
      vertex(glm::vec3(c[k]));
      m.colors.emplace_back(q.shade[size_t(k)], q.tile_u, 0.0f, 1.0f);
    }
    return;
  }
  // The boundary in corner order, with where each edge starts in it.
  std::vector<uint32_t>& ring = scratch.ring;
  ring.clear();
  size_t starts[4];
  for (int k = 0; k < 4; ++k) {
    starts[k] = ring.size();
    ring.push_back(uint32_t(m.positions.size()));
    vertex(glm::vec3(c[k]));
    m.colors.emplace_back(q.shade[size_t(k)], q.tile_u, 0.0f, 1.0f);
    for (size_t i = edge[k]; i < edge[k + 1]; ++i) {
      ring.push_back(uint32_t(m.positions.size()));
      vertex(glm::vec3(points[i]));
      const glm::ivec3 e = c[(k + 1) % 4] - c[k];
      const float len = float(std::abs(e.x) + std::abs(e.y) + std::abs(e.z));
      const glm::ivec3 dp = points[i] - c[k];
      const float t = float(std::abs(dp.x) + std::abs(dp.y) + std::abs(dp.z)) / len;
      m.colors.emplace_back(shade_at(k, t), q.tile_u, 0.0f, 1.0f);
    }
  }
  // Clockwise as seen from outside, like the face's own two triangles.
  auto tri = [&](uint32_t a, uint32_t b, uint32_t d) {
    const glm::vec3 cr = glm::cross(m.positions[b] - m.positions[a], m.positions[d] - m.positions[a]);
    if (glm::dot(cr, fi.normal) > 0.0f) std::swap(b, d);
    m.indices.insert(m.indices.end(), {a, b, d});
  };
  const size_t n = ring.size();
  for (int k = 0; k < 4; ++k) {
    // A corner whose two edges (k - 1 -> k and k -> k + 1) are clean: a fan from it.
    if (clean(k) && clean((k + 3) % 4)) {
      const size_t s0 = starts[k];
      for (size_t i = 1; i + 1 < n; ++i) tri(ring[s0], ring[(s0 + i) % n], ring[(s0 + i + 1) % n]);
      return;
    }
  }
  for (int k = 0; k < 2; ++k) {
    // Points on edges k and k + 2 alone: a zipper between the two, which run opposite ways.
    if (!clean(k + 1) || !clean((k + 3) % 4)) continue;
    std::vector<uint32_t>& a = scratch.a;
    std::vector<uint32_t>& b = scratch.b;
    a.assign(ring.begin() + ptrdiff_t(starts[k]), ring.begin() + ptrdiff_t(starts[k + 1] + 1));
    b.clear();
    for (size_t i = starts[k + 2]; i <= starts[k + 2] + (edge[k + 3] - edge[k + 2]) + 1; ++i) b.push_back(ring[i % n]);
    std::reverse(b.begin(), b.end());  // now from the corner beside a's start
    const int ax = std::abs(c[(k + 1) % 4].x - c[k].x) > 0 ? 0 : std::abs(c[(k + 1) % 4].y - c[k].y) > 0 ? 1 : 2;
    auto at = [&](uint32_t v) { return std::abs(m.positions[v][ax] - m.positions[a[0]][ax]); };
    size_t i = 0, j = 0;
    while (i + 1 < a.size() || j + 1 < b.size()) {
      if (j + 1 >= b.size() || (i + 1 < a.size() && at(a[i + 1]) <= at(b[j + 1]))) {
        tri(a[i], b[j], a[i + 1]);
        ++i;
      } else {
        tri(a[i], b[j], b[j + 1]);
        ++j;
      }
    }
    return;
  }
  // Points on three or four edges (an evenly shaded rectangle): a fan from its centre.
  const uint32_t centre = uint32_t(m.positions.size());
  vertex(glm::vec3(c[0] + c[2]) * 0.5f);
  m.colors.emplace_back(q.shade[0], q.tile_u, 0.0f, 1.0f);
  for (size_t i = 0; i < n; ++i) tri(centre, ring[i], ring[(i + 1) % n]);
}

// How a face's corner shades let it merge without changing the shade at any point: the
// triangles interpolate the corners, so a merged quad shades exactly as its faces did when the
// shade is even over it, or changes only across a strip of faces (along v for a strip along u,
// along u for a strip along v).
enum class Spread : int { Even, AcrossV, AcrossU };

// A face waiting to be merged with the faces beside it in its plane that show the same tile
// shaded the same way.
struct Pending {
  uint64_t plane;  // group, facing, spread and the cell's coordinate along the normal, packed
  int v, u;        // the cell's coordinates along the face's v and u axes
  uint32_t key;    // 1 + tile + NT * (first shade + 4 * second shade), the shades as AO values
};
uint64_t plane_of(uint32_t group, int f, Spread spread, int slice) {
  return (uint64_t(group) << 40) | (uint64_t(f) << 36) | (uint64_t(spread) << 32) |
         uint64_t(uint32_t(slice) ^ 0x80000000u);
}

// Emits every visible face of the cells that `each` visits, culling and shading through `solid`.
// `group_of(x, z, normal)` names the group (0 .. groups - 1) a face goes into: the faces come out
// group by group. Within a group, the faces of one plane and tile are merged: evenly shaded ones
// into rectangles, ones whose shade changes only along one axis into strips along the other
// (the tile repeats across a merged quad block by block); any other face stays a quad of its own.
template <class Each, class Solid, class Group, class AllPoints>
MeshData emit(size_t reserve_faces, size_t groups, Each&& each, Solid&& solid, Group&& group_of,
              AllPoints&& all_points) {
  const auto& info = face_info();
  std::vector<std::vector<Quad>> quads(groups);
  std::vector<Pending> pending;
  pending.reserve(reserve_faces);
  each([&](int x, int y, int z, BlockId t) {
    for (int f = 0; f < 6; ++f) {
      if (f == BOTTOM && t != LEAVES) continue;
      const FaceInfo& fi = info[size_t(f)];
      const glm::ivec3 n = FACES[size_t(f)].n;
      if (solid(x + n.x, y + n.y, z + n.z)) continue;
      const int tile = tile_of(t, f);
      // The AO value at each corner of the face's uv square (index u + 2 v).
      int value[4];
      for (int i = 0; i < 4; ++i) {
        const CornerInfo& ci = fi.corners[size_t(i)];
        const bool a = solid(x + ci.s1.x, y + ci.s1.y, z + ci.s1.z);
        const bool b = solid(x + ci.s2.x, y + ci.s2.y, z + ci.s2.z);
        value[int(ci.u) + 2 * int(ci.v)] =
            a && b ? 0 : 3 - int(a) - int(b) - int(solid(x + ci.d.x, y + ci.d.y, z + ci.d.z));
      }
      const uint32_t group = uint32_t(group_of(x, z, n));
      const glm::ivec3 c{x, y, z};
      auto key = [&](int first, int second) { return uint32_t(1 + tile + atlas::NT * (first + 4 * second)); };
      Spread spread;
      uint32_t k;
      if (value[0] == value[1] && value[2] == value[3]) {
        spread = value[0] == value[2] ? Spread::Even : Spread::AcrossV;
        k = key(value[0], value[2]);
      } else if (value[0] == value[2] && value[1] == value[3]) {
        spread = Spread::AcrossU;
        k = key(value[0], value[1]);
      } else {
        Quad q{f, c, glm::ivec3(1), {}, float(tile) / float(atlas::NT)};
        for (int i = 0; i < 4; ++i) {
          const CornerInfo& ci = fi.corners[size_t(i)];
          q.shade[size_t(i)] = AO_LEVELS[size_t(value[int(ci.u) + 2 * int(ci.v)])];
        }
        quads[group].push_back(q);
        continue;
      }
      pending.push_back({plane_of(group, f, spread, c[fi.axis_n]), c[fi.axis_v], c[fi.axis_u], k});
    }
  });
  // Plane by plane: the faces on a grid over the plane's extent, covered by rectangles (strips
  // of height one for faces shaded unevenly, the grid laid along v for strips along v).
  std::sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) { return a.plane < b.plane; });
  std::vector<uint32_t> grid;
  for (size_t i = 0; i < pending.size();) {
    const Pending& p0 = pending[i];
    size_t j = i;
    int u_lo = p0.u, u_hi = p0.u, v_lo = p0.v, v_hi = p0.v;
    for (; j < pending.size() && pending[j].plane == p0.plane; ++j) {
      u_lo = std::min(u_lo, pending[j].u);
      u_hi = std::max(u_hi, pending[j].u);
      v_lo = std::min(v_lo, pending[j].v);
      v_hi = std::max(v_hi, pending[j].v);
    }
    const uint32_t group = uint32_t(p0.plane >> 40);
    const int f = int((p0.plane >> 36) & 15);
    const Spread spread = Spread((p0.plane >> 32) & 15);
    const int slice = int(uint32_t(p0.plane) ^ 0x80000000u);
    const bool along_v = spread == Spread::AcrossU;
    const int w = along_v ? v_hi - v_lo + 1 : u_hi - u_lo + 1;
    const int h = along_v ? u_hi - u_lo + 1 : v_hi - v_lo + 1;
    grid.assign(size_t(w) * size_t(h), 0);
    for (size_t k = i; k < j; ++k) {
      const int gu = pending[k].u - u_lo, gv = pending[k].v - v_lo;
      grid[along_v ? size_t(gu) * size_t(w) + size_t(gv) : size_t(gv) * size_t(w) + size_t(gu)] = pending[k].key;
    }
    const FaceInfo& fi = info[size_t(f)];
    const int max_h = spread == Spread::Even ? h : 1;
    merge_rects(grid, w, h, max_h, [&](int gx, int gy, int gw, int gh, uint32_t key) {
      const int u = along_v ? gy : gx, v = along_v ? gx : gy;
      const int rw = along_v ? gh : gw, rh = along_v ? gw : gh;
      const int tile = int((key - 1) % atlas::NT), first = int((key - 1) / atlas::NT % 4),
                second = int((key - 1) / atlas::NT / 4);
      Quad q{f, glm::ivec3(0), glm::ivec3(1), {}, float(tile) / float(atlas::NT)};
      q.base[fi.axis_n] = slice;
      q.base[fi.axis_u] = u_lo + u;
      q.base[fi.axis_v] = v_lo + v;
      q.size[fi.axis_u] = rw;
      q.size[fi.axis_v] = rh;
      for (int k = 0; k < 4; ++k) {
        const CornerInfo& ci = fi.corners[size_t(k)];
        const bool far = along_v ? ci.u > 0.0f : ci.v > 0.0f;
        q.shade[size_t(k)] = AO_LEVELS[size_t(far ? second : first)];
      }
      quads[group].push_back(q);
    });
    i = j;
  }
  const CornerSet corners(quads);
  QuadScratch scratch;
  std::vector<MeshData> parts(groups);
  for (size_t g = 0; g < groups; ++g) {
    MeshData& m = parts[g];
    m.positions.reserve(quads[g].size() * 5);
    m.normals.reserve(quads[g].size() * 5);
    m.colors.reserve(quads[g].size() * 5);
    m.uvs.reserve(quads[g].size() * 5);
    m.indices.reserve(quads[g].size() * 7);
    for (const Quad& q : quads[g]) put_quad(m, q, corners, all_points, scratch);
  }
  if (groups == 1) return std::move(parts[0]);
  size_t vertices = 0, elements = 0;
  for (const MeshData& m : parts) {
    vertices += m.positions.size();
    elements += m.indices.size();
  }
  MeshData out;
  out.positions.reserve(vertices);
  out.normals.reserve(vertices);
  out.colors.reserve(vertices);
  out.uvs.reserve(vertices);
  out.indices.reserve(elements);
  for (const MeshData& m : parts) out.append(m);
  return out;
}

}  // namespace

glm::ivec3 face_normal(int f) { return FACES[size_t(f)].n; }
const std::array<glm::ivec3, 4>& face_corners(int f) { return FACES[size_t(f)].c; }
const std::array<int, 6>& face_order(int f) { return face_info()[size_t(f)].order; }

ChunkBlocks::ChunkBlocks(int cx, int cz, int y_lo, int y_hi)
    : cx_(cx), cz_(cz), y_lo_(y_lo), y_hi_(y_hi) {
  if (y_hi_ >= y_lo_) cells_.assign(size_t(y_hi_ - y_lo_ + 1) * CHUNK * CHUNK, AIR);
}

size_t ChunkBlocks::count() const {
  return size_t(std::count_if(cells_.begin(), cells_.end(), [](uint8_t b) { return b != AIR; }));
}

ChunkBlocks chunk_blocks(const GroundSource& g, int cx, int cz) {
  const int x0 = cx * CHUNK, z0 = cz * CHUNK;
  // Heights of the chunk's columns and their ring of side neighbours.
  constexpr int W = CHUNK + 2;
  std::array<int, W * W> hs;
  auto hidx = [](int lx, int lz) { return size_t(lz + 1) * W + size_t(lx + 1); };
  for (int lz = -1; lz <= CHUNK; ++lz) {
    for (int lx = -1; lx <= CHUNK; ++lx) {
      const bool corner = (lx < 0 || lx == CHUNK) && (lz < 0 || lz == CHUNK);
      hs[hidx(lx, lz)] = corner ? 0 : g.height_at(x0 + lx, z0 + lz);
    }
  }
  std::array<int, CHUNK * CHUNK> lo, hi;
  int y_lo = INT32_MAX, y_hi = INT32_MIN;
  for (int lz = 0; lz < CHUNK; ++lz) {
    for (int lx = 0; lx < CHUNK; ++lx) {
      const size_t i = size_t(lz) * CHUNK + size_t(lx);
      if (!in_bounds(x0 + lx, z0 + lz)) {
        lo[i] = 1;
        hi[i] = 0;
        continue;
      }
      const int h = hs[hidx(lx, lz)];
      int l = h;
      static constexpr int SIDES[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
      for (const auto& s : SIDES) {
        const int nx = lx + s[0], nz = lz + s[1];
        const int nh = in_bounds(x0 + nx, z0 + nz) ? hs[hidx(nx, nz)] : h - 4;
        l = std::min(l, nh);
      }
      lo[i] = l;
      hi[i] = h;
      y_lo = std::min(y_lo, l);
      y_hi = std::max(y_hi, h);
    }
  }
  const auto extra = g.extra_in_chunk(cx, cz);
  for (const ExtraBlock& e : extra) {
    y_lo = std::min(y_lo, e.cell.y);
    y_hi = std::max(y_hi, e.cell.y);
  }
  if (y_lo > y_hi) return ChunkBlocks(cx, cz, 0, -1);
  ChunkBlocks cb(cx, cz, y_lo, y_hi);
  for (int lz = 0; lz < CHUNK; ++lz) {
    for (int lx = 0; lx < CHUNK; ++lx) {
      const size_t i = size_t(lz) * CHUNK + size_t(lx);
      if (lo[i] > hi[i]) continue;
      const int x = x0 + lx, z = z0 + lz, h = hi[i];
      const BlockId top = g.top_at(x, z);
      for (int y = lo[i]; y <= h; ++y) {
        cb.set(x, y, z, y == h ? top : (y >= h - 2 ? DIRT : STONE));
      }
    }
  }
  for (const ExtraBlock& e : extra) {
    if (cb.in_columns(e.cell.x, e.cell.z) && e.block != AIR) cb.set(e.cell.x, e.cell.y, e.cell.z, e.block);
  }
  return cb;
}

int tile_of(BlockId b, int f) {
  const bool top = f == 2, bottom = f == 3;
  auto tbs = [&](int t, int bo, int s) { return top ? t : (bottom ? bo : s); };
  switch (b) {
    case GRASS: return tbs(TX_GRASS_TOP, TX_DIRT, TX_GRASS_SIDE);
    case DIRT: return tbs(TX_GROUND, TX_DIRT, TX_DIRT);
    case PATH: return tbs(TX_PATH, TX_DIRT, TX_DIRT);
    case FOREST: return tbs(TX_FOREST, TX_DIRT, TX_DIRT);
    case HEATH: return tbs(TX_HEATH, TX_DIRT, TX_DIRT);
    case MUD: return tbs(TX_MUD, TX_DIRT, TX_DIRT);
    case JUNGLE: return tbs(TX_JUNGLE, TX_DIRT, TX_DIRT);
    case SAVANA: return tbs(TX_SAVANA, TX_DIRT, TX_DIRT);
    case LOG: return tbs(TX_LOG_TOP, TX_LOG_TOP, TX_LOG_SIDE);
    case ASH: return tbs(TX_ASH, TX_BASALT, TX_BASALT);
    case RIFT: return tbs(TX_RIFT, TX_BASALT, TX_BASALT);
    case VOID: return tbs(TX_VOID, TX_BASALT, TX_BASALT);
    case COBBLE: return tbs(TX_COBBLE, TX_STONE, TX_STONE);
    case SNOW: return tbs(TX_SNOW, TX_STONE, TX_STONE);
    case NECRO: return tbs(TX_NECRO, TX_STONE, TX_STONE);
    case REDSAND: return tbs(TX_REDSAND, TX_CANYON, TX_CANYON);
    case CANYON: return tbs(TX_REDSAND, TX_CANYON, TX_CANYON);
    case LEAVES: return TX_LEAVES;
    case PLANK: return TX_PLANK;
    case BRICK: return TX_BRICK;
    case SAND: return TX_SAND;
    case MOSS: return TX_MOSS;
    case BASALT: return TX_BASALT;
    case LAVA: return TX_LAVA;
    case CRYSTAL: return TX_CRYSTAL;
    case ROOF: return TX_ROOF;
    case PLASTER: return TX_PLASTER;
    case ICE: return TX_ICE;
    default: return TX_STONE;
  }
}

bool solid_local(const ChunkBlocks& cb, const GroundSource& g, int x, int y, int z) {
  if (cb.in_columns(x, z)) return cb.has(x, y, z);
  return g.solid_at(x, y, z);
}

MeshData mesh_chunk(const ChunkBlocks& cb, const GroundSource& g) {
  const int x0 = cb.x0(), z0 = cb.z0();
  auto each = [&](auto&& visit) {
    for (int y = cb.y_lo(); y <= cb.y_hi(); ++y)
      for (int z = z0; z < z0 + CHUNK; ++z)
        for (int x = x0; x < x0 + CHUNK; ++x) {
          const BlockId b = cb.at(x, y, z);
          if (b != AIR) visit(x, y, z, b);
        }
  };
  auto solid = [&](int x, int y, int z) { return solid_local(cb, g, x, y, z); };
  // Faces grouped by the COLUMN x COLUMN column holding their centre, so that each column is one
  // contiguous run of triangles the renderer can cull on its own. A face on the chunk's +x or +z
  // side lies on the next column's edge: those form a fifth row of groups.
  constexpr int G = CHUNK / COLUMN + 1;
  auto group_of = [&](int x, int z, glm::ivec3 n) {
    const int gx = (x - x0 + (n.x > 0 ? 1 : 0)) / COLUMN;
    const int gz = (z - z0 + (n.z > 0 ? 1 : 0)) / COLUMN;
    return size_t(gz) * G + size_t(gx);
  };
  // The next chunk merges its faces on its own: an edge on the chunk's border takes a vertex at
  // every block, so the faces on both sides meet vertex to vertex whatever either merged.
  auto on_border = [&](glm::ivec3 a, glm::ivec3 b) {
    return (a.x == b.x && (a.x == x0 || a.x == x0 + CHUNK)) || (a.z == b.z && (a.z == z0 || a.z == z0 + CHUNK));
  };
  return emit(size_t(CHUNK * CHUNK * 2), size_t(G * G), each, solid, group_of, on_border);
}

namespace {
uint64_t key_of(int x, int y, int z) {
  return (uint64_t(uint32_t(x + (1 << 20))) << 42) | (uint64_t(uint32_t(y + (1 << 20))) << 21) |
         uint64_t(uint32_t(z + (1 << 20)));
}
}  // namespace

MeshData mesh_blocks(std::span<const ExtraBlock> blocks) {
  // Later entries replace earlier ones; cells keep the order of their first appearance.
  std::unordered_map<uint64_t, size_t> index;
  std::vector<ExtraBlock> cells;
  index.reserve(blocks.size());
  cells.reserve(blocks.size());
  for (const ExtraBlock& e : blocks) {
    auto [it, fresh] = index.emplace(key_of(e.cell.x, e.cell.y, e.cell.z), cells.size());
    if (fresh) cells.push_back(e);
    else cells[it->second].block = e.block;
  }
  auto each = [&](auto&& visit) {
    for (const ExtraBlock& e : cells)
      if (e.block != AIR) visit(e.cell.x, e.cell.y, e.cell.z, e.block);
  };
  auto solid = [&](int x, int y, int z) {
    auto it = index.find(key_of(x, y, z));
    return it != index.end() && cells[it->second].block != AIR;
  };
  return emit(cells.size(), 1, each, solid, [](int, int, glm::ivec3) { return size_t(0); },
              [](glm::ivec3, glm::ivec3) { return false; });
}

}  // namespace vo::terrain
