// The mesher and model assembly: faces, shades, corner occlusion, pivots, scale, the build
// cache and merged meshes.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <thread>

#include "core/files.h"
#include "game/models/vox_file.h"
#include "game/models/vox_mesh.h"

namespace vo::models {
namespace {

// Tests of face counts and face order read the unmerged mesher: one quad per visible cell side.
constexpr MeshOptions kUnmerged{.merge = false};

PartCells part_of(std::string name, std::vector<glm::ivec3> cells, Color c = {0.5f, 0.5f, 0.5f, 1}) {
  PartCells p;
  p.name = std::move(name);
  for (auto g : cells) p.cells[cell_key(g)] = c;
  return p;
}

// The colour element k of a mesh draws at its vertex: the vertex colour times the tint of the
// last vertex of the element's triangle (white without tints).
glm::vec4 drawn_at(const MeshData& m, size_t k) {
  const glm::vec4 tint = m.custom.empty() ? glm::vec4(1.0f) : m.custom[m.vertex_of(k - k % 3 + 2)];
  return m.colors[m.vertex_of(k)] * tint;
}

TEST(VoxMesh, SingleCellFacesShadesPivotAndHeight) {
  PartCells torso = part_of("torso", {{0, 0, 0}}, {0.5f, 0.4f, 0.9f, 1});
  AssembledModel m = assemble({torso}, 0.0f, 0.05f);
  ASSERT_EQ(m.parts.size(), 1u);
  const MeshData& s = m.parts[0].mesh.solid;
  EXPECT_EQ(s.positions.size(), 24u);  // six faces, four vertices and six indices each
  EXPECT_EQ(s.indices.size(), 36u);
  EXPECT_TRUE(m.parts[0].mesh.glow.empty());
  EXPECT_EQ(m.parts[0].pivot, glm::vec3(0));
  EXPECT_FLOAT_EQ(m.height, 0.05f);
  // Face order +x, -x, +y, -y, +z, -z; all corners unoccluded, rim 1.06.
  const float k[6] = {0.9858f, 0.9858f, 1.1448f, 0.7632f, 1.06f, 1.06f};
  for (int f = 0; f < 6; ++f) {
    const glm::vec4 c = drawn_at(s, size_t(f * 6));
    EXPECT_NEAR(c.r, std::min(0.5f * k[f], 1.0f), 1e-5) << f;
    EXPECT_NEAR(c.b, std::min(0.9f * k[f], 1.0f), 1e-5) << f;
    EXPECT_EQ(s.normals[size_t(f * 4)], glm::vec3(kDirs[f]));
  }
  // Vertices relative to the pivot (0.5, 0, 0.5) in world units.
  auto [lo, hi] = mesh_bounds(s);
  EXPECT_NEAR(lo.x, -0.025f, 1e-6);
  EXPECT_NEAR(hi.y, 0.05f, 1e-6);
  // Winding: corners (0, 2, 1) are clockwise seen from outside (normal opposite the CCW normal).
  glm::vec3 a = s.positions[s.indices[0]], b = s.positions[s.indices[1]], c = s.positions[s.indices[2]];
  EXPECT_LT(glm::dot(glm::cross(b - a, c - a), s.normals[0]), 0.0f);
}

// The colour the mesh draws at `q` on a face with normal `n`: interpolated over the triangle that
// holds it, times that triangle's tint; nullopt when no triangle of that normal holds it.
std::optional<glm::vec4> color_at(const MeshData& indexed, glm::vec3 n, glm::vec3 q) {
  const MeshData m = unindexed(indexed);
  for (size_t t = 0; t + 2 < m.positions.size(); t += 3) {
    if (m.normals[t] != n) continue;
    const glm::vec3 a = m.positions[t], b = m.positions[t + 1], c = m.positions[t + 2];
    if (std::abs(glm::dot(q - a, n)) > 1e-4f) continue;
    const glm::vec3 cr = glm::cross(b - a, c - a);
    const float area = glm::dot(cr, -n);
    const float wa = glm::dot(glm::cross(c - b, q - b), -n) / area;
    const float wb = glm::dot(glm::cross(a - c, q - c), -n) / area;
    const float wc = 1.0f - wa - wb;
    if (wa < -1e-4f || wb < -1e-4f || wc < -1e-4f) continue;
    const glm::vec4 tint = m.custom.empty() ? glm::vec4(1.0f) : m.custom[t + 2];  // the last vertex's
    return (m.colors[t] * wa + m.colors[t + 1] * wb + m.colors[t + 2] * wc) * tint;
  }
  return std::nullopt;
}

float area_of(const MeshData& indexed, glm::vec3 n) {
  const MeshData m = unindexed(indexed);
  float sum = 0;
  for (size_t t = 0; t + 2 < m.positions.size(); t += 3)
    if (m.normals[t] == n)
      sum += glm::length(glm::cross(m.positions[t + 1] - m.positions[t], m.positions[t + 2] - m.positions[t])) / 2;
  return sum;
}

TEST(VoxMesh, MergedFacesDrawTheSameSurfaceWithFewerTriangles) {
  auto block = [](glm::ivec3 lo, glm::ivec3 hi, Color c, PartCells& p) {
    for (int x = lo.x; x <= hi.x; ++x)
      for (int y = lo.y; y <= hi.y; ++y)
        for (int z = lo.z; z <= hi.z; ++z) p.cells[cell_key(x, y, z)] = c;
  };
  const Color grey{0.5f, 0.5f, 0.5f, 1}, red{0.8f, 0.2f, 0.1f, 1}, glow{0.3f, 0.9f, 0.6f, 2.0f};
  struct Case {
    const char* name;
    PartCells part;
    bool fewer;   // whether merging must save triangles
    bool shares;  // whether merged quads must share corner vertices
  };
  std::vector<Case> cases;
  {
    PartCells p;
    block({0, 0, 0}, {5, 3, 4}, grey, p);
    cases.push_back({"box", p, true, false});
  }
  {
    // A step and a wall on a floor: occlusion shades stripes along the inner edges.
    PartCells p;
    block({0, 0, 0}, {7, 0, 7}, grey, p);
    block({0, 1, 0}, {7, 3, 0}, red, p);
    block({3, 1, 3}, {5, 1, 5}, grey, p);
    cases.push_back({"floor_wall_step", p, true, true});
  }
  {
    // A glowing strip in a slab; a marker among the cells.
    PartCells p;
    block({0, 0, 0}, {6, 1, 6}, grey, p);
    block({2, 2, 0}, {2, 2, 6}, glow, p);
    p.cells[cell_key(4, 2, 4)] = kMarker;
    cases.push_back({"glow_strip", p, true, true});
  }
  {
    // A ragged ball with holes and two colours (every cell of a tree crown looks different).
    PartCells p;
    for (int x = 0; x < 10; ++x)
      for (int y = 0; y < 10; ++y)
        for (int z = 0; z < 10; ++z) {
          float dx = (x - 4.5f) / 5, dy = (y - 4.5f) / 5, dz = (z - 4.5f) / 5;
          if (dx * dx + dy * dy + dz * dz > 1.0f || (x * 7 + y * 13 + z * 5) % 11 == 0) continue;
          p.cells[cell_key(x, y, z)] = (x + y) % 5 == 0 ? red : grey;
        }
    cases.push_back({"ragged_ball", p, false, true});
  }
  {
    // Pre-shaded hero cells: tops lighter, bottoms darker.
    PartCells p;
    block({0, 0, 0}, {3, 5, 2}, red, p);
    cases.push_back({"pre_shaded", pre_shade({p})[0], true, true});
  }
  {
    // A near-white slab with a ledge: its open top corners reach full brightness (clamped), the
    // occluded ones by the ledge stay below it.
    PartCells p;
    block({0, 0, 0}, {6, 0, 6}, Color{0.95f, 0.93f, 0.97f, 1}, p);
    block({0, 1, 0}, {6, 1, 1}, grey, p);
    cases.push_back({"bright_ledge", p, true, true});
  }
  {
    // Two blocks far apart: meshed from the cell map instead of a dense grid.
    PartCells p;
    block({0, 0, 0}, {3, 2, 3}, grey, p);
    block({900, 700, 800}, {902, 703, 801}, red, p);
    p.cells[cell_key(901, 704, 800)] = glow;
    cases.push_back({"far_apart", p, true, false});
  }
  const glm::vec3 pivot{1.5f, 0.0f, 2.0f};
  const float vs = 0.25f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PartMesh plain = mesh_part(c.part, pivot, vs, kUnmerged);
    const PartMesh merged = mesh_part(c.part, pivot, vs);
    // The same cells added in the opposite order mesh to the same arrays.
    PartCells reversed;
    reversed.name = c.part.name;
    std::vector<std::pair<uint64_t, Color>> cells;
    for (const auto& [k, col] : c.part.cells) cells.emplace_back(k, col);
    for (auto it = cells.rbegin(); it != cells.rend(); ++it) reversed.cells[it->first] = it->second;
    const PartMesh again = mesh_part(reversed, pivot, vs);
    // Merged by shape alone (for depth passes): one surface covering exactly the same faces.
    const PartMesh shape = mesh_part(c.part, pivot, vs, MeshOptions{.shape_only = true});
    EXPECT_TRUE(shape.glow.empty());
    EXPECT_LE(shape.solid.triangle_count(), merged.solid.triangle_count() + merged.glow.triangle_count());
    for (int d = 0; d < 6; ++d) {
      const glm::vec3 n(kDirs[d]);
      EXPECT_NEAR(area_of(shape.solid, n), area_of(plain.solid, n) + area_of(plain.glow, n), 1e-3f) << d;
    }
    for (const MeshData* indexed : {&plain.solid, &plain.glow}) {
      const MeshData m = unindexed(*indexed);
      for (size_t f = 0; f < m.positions.size(); f += 6) {
        const glm::vec3 centre = (m.positions[f] + m.positions[f + 1] + m.positions[f + 2] + m.positions[f + 4]) / 4.0f;
        EXPECT_TRUE(color_at(shape.solid, m.normals[f], centre).has_value()) << f;
      }
    }
    for (int s = 0; s < 2; ++s) {
      const MeshData a = unindexed(s ? plain.glow : plain.solid);
      const MeshData& indexed = s ? merged.glow : merged.solid;
      const MeshData& b2 = s ? again.glow : again.solid;
      EXPECT_EQ(indexed.positions, b2.positions);
      EXPECT_EQ(indexed.colors, b2.colors);
      EXPECT_EQ(indexed.custom, b2.custom);
      EXPECT_EQ(indexed.indices, b2.indices);
      ASSERT_EQ(indexed.normals.size(), indexed.positions.size());
      ASSERT_EQ(indexed.colors.size(), indexed.positions.size());
      // The solid surface carries a tint a vertex; glowing quads keep four vertices of their own.
      ASSERT_EQ(indexed.custom.size(), s ? 0u : indexed.positions.size());
      ASSERT_EQ(indexed.indices.size() % 6, 0u);
      for (uint32_t i : indexed.indices) ASSERT_LT(i, indexed.positions.size());
      if (s) EXPECT_EQ(indexed.positions.size() * 3, indexed.indices.size() * 2);
      else if (c.shares) EXPECT_LT(indexed.positions.size() * 3, indexed.indices.size() * 2);
      const MeshData b = unindexed(indexed);
      EXPECT_LE(b.triangle_count(), a.triangle_count());
      if (c.fewer && a.triangle_count() > 12) {  // more than one cell
        EXPECT_LT(b.triangle_count(), a.triangle_count());
      }
      // Front faces stay clockwise seen from outside.
      for (size_t t = 0; t + 2 < b.positions.size(); t += 3)
        EXPECT_LT(glm::dot(glm::cross(b.positions[t + 1] - b.positions[t], b.positions[t + 2] - b.positions[t]), b.normals[t]), 0.0f) << t;
      for (int d = 0; d < 6; ++d) {
        const glm::vec3 n(kDirs[d]);
        EXPECT_NEAR(area_of(b, n), area_of(a, n), 1e-3f) << d;  // no face lost, none overlapping
      }
      // Every cell face draws the same colours: at its centre and near its corners.
      for (size_t f = 0; f < a.positions.size(); f += 6) {
        const glm::vec3 n = a.normals[f];
        const glm::vec3 p0 = a.positions[f], p2 = a.positions[f + 1], p1 = a.positions[f + 2], p3 = a.positions[f + 4];
        const glm::vec3 centre = (p0 + p1 + p2 + p3) / 4.0f;
        for (glm::vec3 q : {centre, glm::mix(centre, p0, 0.8f), glm::mix(centre, p1, 0.8f), glm::mix(centre, p2, 0.8f), glm::mix(centre, p3, 0.8f)}) {
          auto want = color_at(a, n, q);
          auto got = color_at(b, n, q);
          ASSERT_TRUE(want && got) << f;
          EXPECT_NEAR(glm::length(*want - *got), 0.0f, 1e-5f) << "face " << f / 6;
        }
      }
    }
  }
}

TEST(VoxMesh, HiddenFacesGlowAndMarkers) {
  EXPECT_EQ(mesh_part(part_of("x", {{0, 0, 0}, {1, 0, 0}}), {0, 0, 0}, 1, kUnmerged).solid.triangle_count(), 20u);
  // A glowing cell keeps its colour on every face and hides its solid neighbour's face.
  PartCells p = part_of("x", {{0, 0, 0}});
  p.cells[cell_key(1, 0, 0)] = {0.3f, 0.6f, 0.9f, 2.0f};
  p.cells[cell_key(0, 5, 0)] = kMarker;  // markers never draw nor hide
  PartMesh pm = mesh_part(p, {0, 0, 0}, 1, kUnmerged);
  EXPECT_EQ(pm.solid.triangle_count(), 10u);
  ASSERT_EQ(pm.glow.triangle_count(), 10u);
  for (const auto& c : pm.glow.colors) EXPECT_EQ(c, glm::vec4(0.3f, 0.6f, 0.9f, 1.0f));
}

TEST(VoxMesh, FarApartCellsMeshLikeACompactPart) {
  // Two copies of a small cluster at opposite corners of a large, empty box (as a model file may
  // place them) mesh exactly like each copy alone: same faces, shades and occlusion, in order.
  const std::vector<glm::ivec3> cluster = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
  const glm::ivec3 far{600, 500, 700};
  std::vector<glm::ivec3> both = cluster;
  for (auto g : cluster) both.push_back(g + far);
  PartCells p = part_of("x", both);
  p.cells[cell_key(far + glm::ivec3(2, 0, 0))] = {0.9f, 0.2f, 0.1f, 2.0f};  // a glowing cell there
  PartMesh alone = mesh_part(part_of("x", cluster), {0, 0, 0}, 0.5f, kUnmerged);
  PartMesh pm = mesh_part(p, {0, 0, 0}, 0.5f, kUnmerged);
  const size_t n = alone.solid.positions.size();
  ASSERT_GT(n, 0u);
  ASSERT_EQ(pm.solid.positions.size(), 2 * n - 4);  // the glowing cell hides one face of the copy
  EXPECT_EQ(pm.glow.triangle_count(), 10u);
  ASSERT_EQ(pm.solid.indices.size(), 2 * alone.solid.indices.size() - 6);
  for (size_t k = 0; k < alone.solid.indices.size(); ++k) EXPECT_EQ(pm.solid.indices[k], alone.solid.indices[k]);
  for (size_t i = 0; i < n; ++i) {
    EXPECT_EQ(pm.solid.positions[i], alone.solid.positions[i]);
    EXPECT_EQ(pm.solid.normals[i], alone.solid.normals[i]);
    EXPECT_EQ(pm.solid.colors[i], alone.solid.colors[i]);
  }
}

TEST(VoxMesh, CornerOcclusionTable) {
  // Top face (+y) of cell (0,0,0), corner (0,1,0): its sides lie at (-1,1,0) and (0,1,-1), the
  // diagonal at (-1,1,-1).
  struct Case {
    std::vector<glm::ivec3> extra;
    float ao;
  } cases[] = {
      {{}, 1.0f},
      {{{-1, 1, -1}}, 0.86f},
      {{{-1, 1, 0}}, 0.86f},
      {{{-1, 1, 0}, {-1, 1, -1}}, 0.72f},
      {{{-1, 1, 0}, {0, 1, -1}}, 0.55f},
      {{{-1, 1, 0}, {0, 1, -1}, {-1, 1, -1}}, 0.55f},
  };
  for (const auto& c : cases) {
    std::vector<glm::ivec3> cells = {{0, 0, 0}};
    cells.insert(cells.end(), c.extra.begin(), c.extra.end());
    PartCells p = part_of("x", cells);
    EXPECT_FLOAT_EQ(corner_ao(p, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}), c.ao) << c.extra.size();
  }
  // The mesher applies it: two side cells above make the corner vertex 0.55 of the lone top.
  PartCells p = part_of("x", {{0, 0, 0}, {-1, 1, 0}, {0, 1, -1}});
  PartMesh pm = mesh_part(p, {0, 0, 0}, 1);
  const std::optional<glm::vec4> c = color_at(pm.solid, {0, 1, 0}, {0, 1, 0});
  ASSERT_TRUE(c.has_value());
  EXPECT_NEAR(c->r, 0.5f * 0.55f * 1.08f * 1.06f, 1e-5);
}

TEST(VoxMesh, PivotRules) {
  // Markers: the mean of their centres, even outside the drawable cells.
  PartCells a = part_of("arm_l", {{0, 0, 0}, {0, 1, 0}});
  for (glm::ivec3 m : {glm::ivec3(4, 4, 4), glm::ivec3(6, 4, 4), glm::ivec3(5, 7, 4)}) a.cells[cell_key(m)] = kMarker;
  PartCells leg = part_of("leg_r", {{0, -3, 0}, {1, -3, 0}});
  PartCells stick = part_of("stick", {{0, -9, 0}});  // hangs below the soles
  PartCells markers_only;
  markers_only.name = "head";
  markers_only.cells[cell_key(0, 9, 0)] = kMarker;
  AssembledModel m = assemble({a, leg, stick, markers_only}, 0.0f, 1.0f);
  ASSERT_EQ(m.parts.size(), 3u);  // the marker-only part is left out
  // Origin: x (0 + 1 + 1) / 2 = 1, feet row -3 (legs only), z (0 + 0 + 1) / 2 = 0.5.
  EXPECT_EQ(m.parts[0].pivot, glm::vec3(5.5f, 5.5f, 4.5f) - glm::vec3(1, -3, 0.5f));
  // Without markers: arms and legs hang from their top face, others sit on their bottom face.
  EXPECT_EQ(m.parts[1].pivot, glm::vec3(1, -2, 0.5f) - glm::vec3(1, -3, 0.5f));
  EXPECT_EQ(m.parts[2].pivot, glm::vec3(0.5f, -9, 0.5f) - glm::vec3(1, -3, 0.5f));
  EXPECT_FLOAT_EQ(m.height, 11.0f);  // rows -9..1
  // No leg: the model stands on its lowest row; a target height fixes the scale.
  AssembledModel t = assemble({part_of("rock", {{0, 2, 0}, {0, 5, 0}})}, 2.0f, 0.05f);
  EXPECT_FLOAT_EQ(t.height, 2.0f);
  EXPECT_FLOAT_EQ(t.parts[0].pivot.y, 0.0f);
  EXPECT_TRUE(assemble({markers_only}).empty());
}

TEST(VoxMesh, PreShadeLightensTopsAndDarkensBottoms) {
  PartCells p = part_of("x", {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}, {0.5f, 0.5f, 0.5f, 1});
  p.cells[cell_key(3, 0, 0)] = {0.5f, 0.5f, 0.5f, 2.0f};
  p.cells[cell_key(5, 0, 0)] = kMarker;
  PartCells s = pre_shade({p})[0];
  EXPECT_FLOAT_EQ(s.find({0, 2, 0})->r, 0.5f + 0.5f * 0.07f);
  EXPECT_FLOAT_EQ(s.find({0, 0, 0})->r, 0.45f);
  EXPECT_FLOAT_EQ(s.find({0, 1, 0})->r, 0.5f);
  EXPECT_EQ(*s.find({3, 0, 0}), Color(0.5f, 0.5f, 0.5f, 2.0f));
  EXPECT_EQ(*s.find({5, 0, 0}), kMarker);
}

TEST(VoxMesh, BuildCacheKeyedByPathHeightAndSize) {
  auto dir = std::filesystem::temp_directory_path() / "volmir_models_cache";
  std::filesystem::create_directories(dir);
  VoxWriteInput in;
  VoxModel m;
  m.size = {2, 2, 2};
  m.data = {0, 0, 0, 1, 1, 0, 0, 1};
  in.models.push_back(m);
  in.palette[0] = {200, 100, 50, 255};
  std::string path = (dir / "cube.vox").string();
  ASSERT_TRUE(files::write_atomic(path, write_vox(in)));

  ModelPtr a, b;
  std::thread t1([&] { a = build_cached(path, 0, 0.05f); });
  std::thread t2([&] { b = build_cached(path, 0, 0.05f); });
  t1.join();
  t2.join();
  ASSERT_TRUE(a && b);
  ModelPtr c = build_cached(path, 0, 0.05f);
  EXPECT_TRUE(c == a || c == b);  // a stored model is the same object for every later caller
  EXPECT_EQ(build_cached(path, 0, 0.05f), c);
  ModelPtr d = build_cached(path, 0, 0.1f);
  EXPECT_NE(d, c);
  EXPECT_EQ(cache_key(path, 0, 0.0625f), path + "|0|0.0625");
  EXPECT_EQ(build_cached((dir / "missing.vox").string()), nullptr);

  set_dir_override(dir.string() + "/");
  auto merged = merged_mesh_data("cube");
  set_dir_override("");
  ASSERT_TRUE(merged.has_value());
  EXPECT_TRUE(merged->glow.empty());  // no glowing cells: one surface
  auto [lo, hi] = mesh_bounds(merged->solid);
  EXPECT_FLOAT_EQ(lo.y, 0.0f);  // at rest on its feet row, centred across
  EXPECT_FLOAT_EQ(lo.x, -hi.x);
}

}  // namespace
}  // namespace vo::models
