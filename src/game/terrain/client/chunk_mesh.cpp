#include "game/terrain/client/chunk_mesh.h"

#include <algorithm>
#include <compare>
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

// One quad of facing fi from cell `base`, `size` blocks along each axis (1 along the normal):
// four corners with the face's normal, the shade of each corner and the block-unit uv the
// shader repeats the tile by.
void put_quad(MeshData& m, const FaceInfo& fi, glm::vec3 base, glm::vec3 size, const float shade[4],
              float tile_u) {
  m.add_quad_indices(uint32_t(m.positions.size()), fi.order.data());
  const float su = size[fi.axis_u], sv = size[fi.axis_v];
  for (int k = 0; k < 4; ++k) {
    const CornerInfo& ci = fi.corners[size_t(k)];
    m.positions.push_back(base + ci.pos * size);
    m.normals.push_back(fi.normal);
    m.colors.emplace_back(shade[k], tile_u, 0.0f, 1.0f);
    m.uvs.emplace_back(ci.u * su, ci.v * sv);
  }
}

// How a face's corner shades let it merge without changing the shade at any point: the
// triangles interpolate the corners, so a merged quad shades exactly as its faces did when the
// shade is even over it, or changes only across a strip of faces (along v for a strip along u,
// along u for a strip along v).
enum class Spread : int { Even, AcrossV, AcrossU };

// A face waiting to be merged with the faces beside it in its plane that show the same tile
// shaded the same way.
struct Pending {
  uint32_t group;
  int f;
  int slice;  // the cell's coordinate along the normal
  Spread spread;
  int v, u;      // the cell's coordinates along the face's v and u axes
  uint32_t key;  // 1 + tile + NT * (first shade + 4 * second shade), the shades as AO values
  auto operator<=>(const Pending&) const = default;
};

// Emits every visible face of the cells that `each` visits, culling and shading through `solid`.
// `group_of(x, z, normal)` names the group (0 .. groups - 1) a face goes into: the faces come out
// group by group. Within a group, the faces of one plane and tile are merged: evenly shaded ones
// into rectangles, ones whose shade changes only along one axis into strips along the other
// (the tile repeats across a merged quad block by block); any other face stays a quad of its own.
template <class Each, class Solid, class Group>
MeshData emit(size_t reserve_faces, size_t groups, Each&& each, Solid&& solid, Group&& group_of) {
  const auto& info = face_info();
  std::vector<MeshData> parts(groups);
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
        float shade[4];
        for (int i = 0; i < 4; ++i) {
          const CornerInfo& ci = fi.corners[size_t(i)];
          shade[i] = AO_LEVELS[size_t(value[int(ci.u) + 2 * int(ci.v)])];
        }
        put_quad(parts[group], fi, glm::vec3(c), glm::vec3(1.0f), shade, float(tile) / float(atlas::NT));
        continue;
      }
      pending.push_back({group, f, c[fi.axis_n], spread, c[fi.axis_v], c[fi.axis_u], k});
    }
  });
  // Plane by plane: the faces on a grid over the plane's extent, covered by rectangles (strips
  // of height one for faces shaded unevenly, the grid laid along v for strips along v).
  std::sort(pending.begin(), pending.end());
  std::vector<uint32_t> grid;
  for (size_t i = 0; i < pending.size();) {
    const Pending& p0 = pending[i];
    size_t j = i;
    int u_lo = p0.u, u_hi = p0.u, v_lo = p0.v, v_hi = p0.v;
    for (; j < pending.size() && pending[j].group == p0.group && pending[j].f == p0.f &&
           pending[j].slice == p0.slice && pending[j].spread == p0.spread;
         ++j) {
      u_lo = std::min(u_lo, pending[j].u);
      u_hi = std::max(u_hi, pending[j].u);
      v_hi = pending[j].v;
    }
    const bool along_v = p0.spread == Spread::AcrossU;
    const int w = along_v ? v_hi - v_lo + 1 : u_hi - u_lo + 1;
    const int h = along_v ? u_hi - u_lo + 1 : v_hi - v_lo + 1;
    grid.assign(size_t(w) * size_t(h), 0);
    for (size_t k = i; k < j; ++k) {
      const int gu = pending[k].u - u_lo, gv = pending[k].v - v_lo;
      grid[along_v ? size_t(gu) * size_t(w) + size_t(gv) : size_t(gv) * size_t(w) + size_t(gu)] = pending[k].key;
    }
    const FaceInfo& fi = info[size_t(p0.f)];
    MeshData& m = parts[p0.group];
    const int max_h = p0.spread == Spread::Even ? h : 1;
    merge_rects(grid, w, h, max_h, [&](int gx, int gy, int gw, int gh, uint32_t key) {
      const int u = along_v ? gy : gx, v = along_v ? gx : gy;
      const int rw = along_v ? gh : gw, rh = along_v ? gw : gh;
      glm::vec3 base, size(1.0f);
      base[fi.axis_n] = float(p0.slice);
      base[fi.axis_u] = float(u_lo + u);
      base[fi.axis_v] = float(v_lo + v);
      size[fi.axis_u] = float(rw);
      size[fi.axis_v] = float(rh);
      const int tile = int((key - 1) % atlas::NT), first = int((key - 1) / atlas::NT % 4),
                second = int((key - 1) / atlas::NT / 4);
      float shade[4];
      for (int k = 0; k < 4; ++k) {
        const CornerInfo& ci = fi.corners[size_t(k)];
        const bool far = along_v ? ci.u > 0.0f : ci.v > 0.0f;
        shade[k] = AO_LEVELS[size_t(far ? second : first)];
      }
      put_quad(m, fi, base, size, shade, float(tile) / float(atlas::NT));
    });
    i = j;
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
  return emit(size_t(CHUNK * CHUNK * 2), size_t(G * G), each, solid, group_of);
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
  return emit(cells.size(), 1, each, solid, [](int, int, glm::ivec3) { return size_t(0); });
}

}  // namespace vo::terrain
