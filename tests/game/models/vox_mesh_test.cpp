// The mesher and model assembly: faces, shades, corner occlusion, pivots, scale, the build
// cache and merged meshes.
#include <gtest/gtest.h>

#include <filesystem>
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

TEST(VoxMesh, SingleCellFacesShadesPivotAndHeight) {
  PartCells torso = part_of("torso", {{0, 0, 0}}, {0.5f, 0.4f, 0.9f, 1});
  AssembledModel m = assemble({torso}, 0.0f, 0.05f);
  ASSERT_EQ(m.parts.size(), 1u);
  const MeshData& s = m.parts[0].mesh.solid;
  EXPECT_EQ(s.positions.size(), 36u);  // six faces, six vertices each
  EXPECT_TRUE(m.parts[0].mesh.glow.empty());
  EXPECT_EQ(m.parts[0].pivot, glm::vec3(0));
  EXPECT_FLOAT_EQ(m.height, 0.05f);
  // Face order +x, -x, +y, -y, +z, -z; all corners unoccluded, rim 1.06.
  const float k[6] = {0.9858f, 0.9858f, 1.1448f, 0.7632f, 1.06f, 1.06f};
  for (int f = 0; f < 6; ++f) {
    const glm::vec4 c = s.colors[size_t(f * 6)];
    EXPECT_NEAR(c.r, std::min(0.5f * k[f], 1.0f), 1e-5) << f;
    EXPECT_NEAR(c.b, std::min(0.9f * k[f], 1.0f), 1e-5) << f;
    EXPECT_EQ(s.normals[size_t(f * 6)], glm::vec3(kDirs[f]));
  }
  // Vertices relative to the pivot (0.5, 0, 0.5) in world units.
  auto [lo, hi] = mesh_bounds(s);
  EXPECT_NEAR(lo.x, -0.025f, 1e-6);
  EXPECT_NEAR(hi.y, 0.05f, 1e-6);
  // Winding: corners (0, 2, 1) are clockwise seen from outside (normal opposite the CCW normal).
  glm::vec3 a = s.positions[0], b = s.positions[1], c = s.positions[2];
  EXPECT_LT(glm::dot(glm::cross(b - a, c - a), s.normals[0]), 0.0f);
}

TEST(VoxMesh, HiddenFacesGlowAndMarkers) {
  EXPECT_EQ(mesh_part(part_of("x", {{0, 0, 0}, {1, 0, 0}}), {0, 0, 0}, 1, kUnmerged).solid.positions.size(), 60u);
  // A glowing cell keeps its colour on every face and hides its solid neighbour's face.
  PartCells p = part_of("x", {{0, 0, 0}});
  p.cells[cell_key(1, 0, 0)] = {0.3f, 0.6f, 0.9f, 2.0f};
  p.cells[cell_key(0, 5, 0)] = kMarker;  // markers never draw nor hide
  PartMesh pm = mesh_part(p, {0, 0, 0}, 1, kUnmerged);
  EXPECT_EQ(pm.solid.positions.size(), 30u);
  ASSERT_EQ(pm.glow.positions.size(), 30u);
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
  ASSERT_EQ(pm.solid.positions.size(), 2 * n - 6);  // the glowing cell hides one face of the copy
  EXPECT_EQ(pm.glow.positions.size(), 30u);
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
  bool found = false;
  for (size_t i = 0; i < pm.solid.positions.size(); ++i)
    if (pm.solid.normals[i] == glm::vec3(0, 1, 0) && pm.solid.positions[i] == glm::vec3(0, 1, 0)) {
      EXPECT_NEAR(pm.solid.colors[i].r, 0.5f * 0.55f * 1.08f * 1.06f, 1e-5);
      found = true;
    }
  EXPECT_TRUE(found);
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
