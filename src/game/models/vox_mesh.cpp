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

template <class Occ>
float ao_with(Occ occ, glm::ivec3 g, glm::ivec3 n, glm::ivec3 corner) {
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
  if (s1 && s2) return kAo[0];
  return kAo[3 - (int(s1) + int(s2) + int(c))];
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

// Writes one face's six vertices (corners 0, 2, 1 and 0, 3, 2) at `at` in the arrays.
void emit_face(MeshData& m, size_t at, glm::ivec3 g, int dir, glm::vec3 pivot, float vs, Color col,
               const float* ao, bool glow, float shade_rim) {
  static const int order[6] = {0, 2, 1, 0, 3, 2};
  const glm::vec3 n(kDirs[dir]);
  const glm::vec3 base = (glm::vec3(g) - pivot) * vs;
  glm::vec3 p[4];
  glm::vec4 c[4];
  for (int k = 0; k < 4; ++k) {
    p[k] = base + glm::vec3(kFaces[dir][k]) * vs;
    if (glow) {
      c[k] = {col.r, col.g, col.b, 1.0f};
    } else {
      float f = ao[k] * shade_rim;
      c[k] = {std::min(col.r * f, 1.0f), std::min(col.g * f, 1.0f), std::min(col.b * f, 1.0f), 1.0f};
    }
  }
  glm::vec3* P = m.positions.data() + at;
  glm::vec3* N = m.normals.data() + at;
  glm::vec4* C = m.colors.data() + at;
  for (int v = 0; v < 6; ++v) {
    P[v] = p[order[v]];
    N[v] = n;
    C[v] = c[order[v]];
  }
}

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
  return ao_with(occ, g, n, corner);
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

PartMesh mesh_drawable(const Drawable& dr, glm::vec3 pivot, float vs);

}  // namespace

PartMesh mesh_part(const PartCells& part, glm::vec3 pivot, float vs) {
  Drawable dr;
  dr.cells.reserve(part.cells.size());
  for (const auto& [k, c] : part.cells)
    if (!is_marker(c)) dr.add(cell_of(k), c);
  return mesh_drawable(dr, pivot, vs);
}

namespace {

// The same faces, shades and occlusion as the dense grid below, from a cell map: for parts whose
// bounds are mostly empty (a model file may place a few cells at opposite corners of a large box),
// where a dense grid would cost memory and time out of all proportion to the cells.
PartMesh mesh_sparse(const Drawable& dr, glm::vec3 pivot, float vs) {
  PartMesh out;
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
    const Color col = cells.at(k);
    bool open[6];
    int open_count = 0;
    for (int d = 0; d < 6; ++d) {
      open[d] = !occ(g + kDirs[d]);
      open_count += open[d];
    }
    if (open_count == 0) continue;
    const float rim = open_count >= 3 ? 1.06f : 1.0f;
    const bool glow = is_glowing(col);
    MeshData& m = glow ? out.glow : out.solid;
    for (int d = 0; d < 6; ++d) {
      if (!open[d]) continue;
      float ao[4] = {1, 1, 1, 1};
      if (!glow)
        for (int c = 0; c < 4; ++c) ao[c] = ao_with(occ, g, kDirs[d], kFaces[d][c]);
      const size_t at = m.positions.size();
      m.positions.resize(at + 6);
      m.normals.resize(at + 6);
      m.colors.resize(at + 6);
      emit_face(m, at, g, d, pivot, vs, col, ao, glow, kShade[d] * rim);
    }
  }
  return out;
}

// A dense grid costs one byte and one colour per cell of the bounds: kept for bounds of at most
// this many cells, and at most kDensePerCell times the part's own cells (plus a small allowance).
constexpr uint64_t kDenseMaxVolume = 1u << 22;
constexpr uint64_t kDensePerCell = 64;
constexpr uint64_t kDenseAllowance = 1u << 16;

PartMesh mesh_drawable(const Drawable& dr, glm::vec3 pivot, float vs) {
  PartMesh out;
  if (dr.cells.empty()) return out;
  {
    uint64_t volume = 1;
    for (int a = 0; a < 3; ++a) volume *= uint64_t(int64_t(dr.hi[a]) - dr.lo[a] + 3);
    if (volume > kDenseMaxVolume || volume > kDensePerCell * dr.cells.size() + kDenseAllowance)
      return mesh_sparse(dr, pivot, vs);
  }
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
  // Count faces first so the arrays are allocated once.
  size_t faces[2] = {0, 0};
  for (size_t i = 0; i < n; ++i) {
    if (!grid.occ[i]) continue;
    int open = 0;
    for (int d = 0; d < 6; ++d) open += grid.occ[size_t(int64_t(i) + step[d])] == 0;
    faces[is_glowing(color_at(i))] += size_t(open);
  }
  for (int s = 0; s < 2; ++s) {
    MeshData& m = s ? out.glow : out.solid;
    m.positions.resize(faces[s] * 6);
    m.normals.resize(faces[s] * 6);
    m.colors.resize(faces[s] * 6);
  }
  size_t cursor[2] = {0, 0};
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
        const Color col = color_at(i);
        glm::ivec3 g = grid.lo + glm::ivec3(x, y, z);
        bool open[6];
        int open_count = 0;
        for (int d = 0; d < 6; ++d) {
          open[d] = grid.occ[size_t(int64_t(i) + step[d])] == 0;
          open_count += open[d];
        }
        if (open_count == 0) continue;
        float rim = open_count >= 3 ? 1.06f : 1.0f;
        bool glow = is_glowing(col);
        MeshData& m = glow ? out.glow : out.solid;
        for (int d = 0; d < 6; ++d) {
          if (!open[d]) continue;
          float ao[4] = {1, 1, 1, 1};
          if (!glow)
            for (int c = 0; c < 4; ++c) {
              const int* o = ao_off[d][c];
              bool s1 = occ[int64_t(i) + o[0]], s2 = occ[int64_t(i) + o[1]], dg = occ[int64_t(i) + o[2]];
              ao[c] = (s1 && s2) ? kAo[0] : kAo[3 - (int(s1) + int(s2) + int(dg))];
            }
          emit_face(m, cursor[glow], g, d, pivot, vs, col, ao, glow, kShade[d] * rim);
          cursor[glow] += 6;
        }
      }
  return out;
}

}  // namespace

AssembledModel assemble(const std::vector<PartCells>& parts, float target_height,
                        float voxel_size) {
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
    ap.mesh = mesh_drawable(drawables[i], pivot, vs);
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
  auto append = [](MeshData& dst, const MeshData& src, glm::vec3 shift) {
    for (size_t i = 0; i < src.positions.size(); ++i) {
      dst.positions.push_back(src.positions[i] + shift);
      dst.normals.push_back(src.normals[i]);
      dst.colors.push_back(src.colors[i]);
    }
  };
  for (const AssembledPart& p : m.parts) {
    append(out.solid, p.mesh.solid, p.pivot);
    append(out.glow, p.mesh.glow, p.pivot);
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
