#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include <glm/geometric.hpp>

#include "game/terrain/client/atlas.h"
#include "game/terrain/client/chunk_mesh.h"
#include "game/terrain/client/unit_faces.h"
#include "game/terrain/world_fixture.h"

namespace vo::terrain {
namespace {

// A ground fixture: flat height 0 of GRASS unless a column says otherwise, plus placed blocks.
struct Fixture final : GroundSource {
  std::map<std::pair<int, int>, int> h;
  std::vector<ExtraBlock> extra;
  int height_at(int x, int z) const override {
    auto it = h.find({x, z});
    return it == h.end() ? 0 : it->second;
  }
  BlockId top_at(int, int) const override { return GRASS; }
  bool solid_at(int x, int y, int z) const override {
    for (const ExtraBlock& e : extra)
      if (e.cell == Cell{x, y, z}) return true;
    return in_bounds(x, z) ? y <= height_at(x, z) : y <= 0;
  }
  std::span<const ExtraBlock> extra_in_chunk(int, int) const override { return extra; }
};

// Block faces the mesh shows (a merged quad counts each block it covers).
size_t faces(const MeshData& m) { return test::one_quad_a_block(m).triangle_count() / 2; }

int tile_of_vertex(const MeshData& m, size_t i) { return int(std::lround(m.colors[i].g * atlas::NT)); }

// The cell a block-sized face with normal n and lowest corner lo belongs to.
glm::ivec3 cell_of_face(glm::vec3 lo, glm::vec3 n) {
  return glm::ivec3(glm::floor(lo + 0.01f)) - glm::ivec3(glm::max(n, glm::vec3(0)));
}

// The block faces with normal n the mesh shows for cell (x, y, z).
struct FaceHit {
  int count = 0;
  std::vector<float> shades;  // the AO shade at each of the face's four corners
  int tile = -1;
};
FaceHit face_at(const MeshData& merged, glm::ivec3 cell, glm::vec3 n) {
  const MeshData m = test::one_quad_a_block(merged);
  const glm::vec3 plane = glm::vec3(cell) + glm::max(n, glm::vec3(0));
  FaceHit hit;
  for (size_t q = 0; q + 3 < m.positions.size(); q += 4) {
    if (m.normals[q] != n) continue;
    glm::vec3 lo = m.positions[q], hi = lo;
    for (size_t k = 1; k < 4; ++k) {
      lo = glm::min(lo, m.positions[q + k]);
      hi = glm::max(hi, m.positions[q + k]);
    }
    bool covers = true;
    for (int a = 0; a < 3; ++a) {
      if (n[a] != 0.0f) covers = covers && lo[a] == plane[a];
      else covers = covers && lo[a] <= float(cell[a]) && float(cell[a]) + 1.0f <= hi[a];
    }
    if (!covers) continue;
    ++hit.count;
    hit.shades.clear();
    for (size_t k = 0; k < 4; ++k) hit.shades.push_back(m.colors[q + k].r);
    hit.tile = tile_of_vertex(m, q);
  }
  return hit;
}

TEST(ChunkMesh, FlatChunkHasOneCellAndOneLitTopPerColumn) {
  Fixture g;
  ChunkBlocks cb = chunk_blocks(g, 0, 0);
  EXPECT_EQ(cb.count(), 1024u);
  MeshData m = mesh_chunk(cb, g);
  EXPECT_EQ(faces(m), 1024u);
  ASSERT_EQ(m.normals.size(), m.positions.size());
  ASSERT_EQ(m.uvs.size(), m.positions.size());
  for (size_t i = 0; i < m.positions.size(); ++i) {
    EXPECT_EQ(m.normals[i], glm::vec3(0, 1, 0));
    EXPECT_EQ(m.colors[i].r, 1.0f);
    EXPECT_EQ(tile_of_vertex(m, i), int(TX_GRASS_TOP));
  }
  // The even tops of a column are one quad, its uv running over the column's eight blocks.
  // Inside the chunk the quads meet corner to corner: four vertices and two triangles each. An
  // edge on the chunk's border takes a vertex at every block (seven more), and a quad with such
  // an edge is a fan from a corner away from the border: the 12 quads on the border add 4 x 14 +
  // 8 x 7 vertices and as many triangles.
  EXPECT_EQ(m.vertex_count(), 16u * 4u + 4u * 14u + 8u * 7u);
  EXPECT_EQ(m.triangle_count(), 16u * 2u + 4u * 14u + 8u * 7u);
  for (size_t i = 0; i < m.positions.size(); ++i) {
    const glm::vec3 p = m.positions[i];
    for (const auto [uv, at] : {std::pair{m.uvs[i].x, p.x}, std::pair{m.uvs[i].y, p.z}}) {
      const float in_column = std::fmod(at, float(COLUMN));
      EXPECT_TRUE(uv == in_column || (in_column == 0.0f && uv == float(COLUMN))) << uv << " at " << at;
    }
  }
}

// The faces come column by column: the triangles whose centre lies in one COLUMN x COLUMN
// column of the world grid are contiguous, with faces on a chunk side in the next column.
TEST(ChunkMesh, FacesComeColumnByColumn) {
  Fixture g;
  // Steps across column and chunk borders give side faces on both edges of a column.
  for (int z = 0; z < CHUNK; ++z) {
    g.h[{7, z}] = 2;
    g.h[{8, z}] = -1;
    g.h[{31, z}] = 3;
    g.h[{0, z}] = 1;
  }
  g.extra.push_back({{16, 1, 15}, LOG});
  for (const auto& c : {std::pair{0, 0}, std::pair{1, 0}}) {
    const MeshData m = unindexed(mesh_chunk(chunk_blocks(g, c.first, c.second), g));
    ASSERT_FALSE(m.empty());
    std::vector<std::pair<int, int>> order;
    for (size_t t = 0; t + 2 < m.positions.size(); t += 3) {
      const glm::vec3 lo = glm::min(m.positions[t], glm::min(m.positions[t + 1], m.positions[t + 2]));
      const glm::vec3 hi = glm::max(m.positions[t], glm::max(m.positions[t + 1], m.positions[t + 2]));
      const glm::vec3 mid = (lo + hi) * 0.5f;
      const std::pair<int, int> col{int(std::floor(mid.x / COLUMN)), int(std::floor(mid.z / COLUMN))};
      if (order.empty() || order.back() != col) order.push_back(col);
    }
    std::vector<std::pair<int, int>> distinct = order;
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end())
        << "a column's triangles are split, chunk " << c.first << "," << c.second;
    EXPECT_LE(order.size(), size_t((CHUNK / COLUMN + 1) * (CHUNK / COLUMN + 1)));
  }
}

TEST(ChunkMesh, TrianglesAreClockwiseFromOutsideAndUvsCountBlocks) {
  Fixture g;
  g.h[{5, 5}] = 2;
  g.h[{20, 7}] = -1;
  const MeshData q = mesh_chunk(chunk_blocks(g, 0, 0), g);
  MeshData m = unindexed(q);
  for (size_t i = 0; i + 2 < m.positions.size(); i += 3) {
    glm::vec3 c = glm::cross(m.positions[i + 1] - m.positions[i], m.positions[i + 2] - m.positions[i]);
    ASSERT_LT(glm::dot(c, m.normals[i]), 0.0f) << "triangle " << i / 3;
  }
  // The uv counts blocks from 0 across a quad: u along x (along z on x faces), v along z on
  // tops and bottoms and down the side on side faces; one tile of the atlas a triangle.
  for (size_t t = 0; t + 2 < q.indices.size(); t += 3) {
    const uint32_t a = q.indices[t];
    const glm::vec3 n = q.normals[a];
    const int au = n.x != 0.0f ? 2 : 0, av = n.y != 0.0f ? 2 : 1;
    for (size_t k = 0; k < 3; ++k) {
      const uint32_t b = q.indices[t + k];
      const glm::vec3 d = q.positions[b] - q.positions[a];
      EXPECT_EQ(q.uvs[b].x - q.uvs[a].x, d[au]);
      EXPECT_EQ(q.uvs[b].y - q.uvs[a].y, n.y != 0.0f ? d[av] : -d[av]);
      EXPECT_GE(q.uvs[b].x, 0.0f);
      EXPECT_GE(q.uvs[b].y, 0.0f);
      EXPECT_EQ(tile_of_vertex(q, b), tile_of_vertex(q, a));
    }
    EXPECT_GE(tile_of_vertex(q, a), 0);
    EXPECT_LT(tile_of_vertex(q, a), atlas::NT);
  }
}

TEST(ChunkMesh, RaisedColumnShadesItsNeighbours) {
  Fixture g;
  g.h[{5, 5}] = 1;
  MeshData m = mesh_chunk(chunk_blocks(g, 0, 0), g);
  EXPECT_EQ(faces(m), 1024u + 4u);
  // The top east of the raised column: its two west corners touch one side cell.
  FaceHit east = face_at(m, {6, 0, 5}, {0, 1, 0});
  ASSERT_EQ(east.count, 1);
  int lit = 0, half = 0;
  for (float s : east.shades) {
    if (s == 1.0f) ++lit;
    if (s == AO_LEVELS[2]) ++half;
  }
  EXPECT_EQ(lit + half, 4);
  EXPECT_GT(half, 0);
  // Diagonal neighbour: only its one corner touches the raised cell, through the diagonal.
  FaceHit diag = face_at(m, {6, 0, 6}, {0, 1, 0});
  ASSERT_EQ(diag.count, 1);
  EXPECT_EQ(*std::min_element(diag.shades.begin(), diag.shades.end()), AO_LEVELS[2]);
}

TEST(ChunkMesh, AoOfTwoSidesIsDarkestEvenWithAnEmptyDiagonal) {
  // Standalone: a floor block with walls on +x and +z above it, diagonal corner open.
  std::vector<ExtraBlock> b = {{{0, 0, 0}, STONE}, {{1, 1, 0}, STONE}, {{0, 1, 1}, STONE}};
  MeshData m = mesh_blocks(b);
  FaceHit top = face_at(m, {0, 0, 0}, {0, 1, 0});
  ASSERT_EQ(top.count, 1);
  EXPECT_EQ(*std::min_element(top.shades.begin(), top.shades.end()), AO_LEVELS[0]);
  // A lone block: five faces, no underside, all open.
  std::vector<ExtraBlock> one = {{{3, 3, 3}, PLANK}};
  MeshData lone = mesh_blocks(one);
  EXPECT_EQ(faces(lone), 5u);
  for (const glm::vec4& c : lone.colors) EXPECT_EQ(c.r, 1.0f);
  // Different blocks side by side hide both faces between them; a later entry replaces one.
  std::vector<ExtraBlock> pair = {{{0, 0, 0}, ICE}, {{1, 0, 0}, STONE}, {{1, 0, 0}, CRYSTAL}};
  MeshData pm = mesh_blocks(pair);
  EXPECT_EQ(faces(pm), 8u);
  EXPECT_EQ(face_at(pm, {1, 0, 0}, {0, 1, 0}).tile, int(TX_CRYSTAL));
}

TEST(ChunkMesh, UndergroundFacesInsideTheChunkButNotAcrossItsBorder) {
  struct Case {
    const char* name;
    int px;          // the column next to a pit; the pit lies at px - 1
    int faces_east;  // its +x faces below the ground
  };
  // Inside the chunk the east neighbour is stored only from its own lowest neighbour up, so the
  // cells under it count as empty; across the border the world is solid down to the height.
  const Case cases[] = {{"inside", 10, 2}, {"border", 31, 0}};
  for (const Case& k : cases) {
    Fixture g;
    g.h[{k.px - 1, 10}] = -2;
    MeshData m = mesh_chunk(chunk_blocks(g, 0, 0), g);
    int n = 0;
    for (int y : {-2, -1}) n += face_at(m, {k.px, y, 10}, {1, 0, 0}).count;
    EXPECT_EQ(n, k.faces_east) << k.name;
    // Its west side faces the pit in both cases.
    EXPECT_EQ(face_at(m, {k.px, -1, 10}, {-1, 0, 0}).count + face_at(m, {k.px, 0, 10}, {-1, 0, 0}).count,
              2)
        << k.name;
  }
}

TEST(ChunkMesh, WorldEdgeFillsDownFourAndShowsItsOuterSide) {
  Fixture g;
  g.h[{599, 3}] = 2;
  ChunkBlocks cb = chunk_blocks(g, 18, 0);
  EXPECT_FALSE(cb.has(600, 0, 3));
  EXPECT_TRUE(cb.has(599, -2, 3));
  EXPECT_FALSE(cb.has(599, -3, 3));
  MeshData m = mesh_chunk(cb, g);
  int outer = 0;
  for (int y = -3; y <= 3; ++y) outer += face_at(m, {599, y, 3}, {1, 0, 0}).count;
  EXPECT_EQ(outer, 5);  // y = -2 .. 2
  // Flat edge columns show their side from -4 to 0.
  int flat = 0;
  for (int y = -5; y <= 1; ++y) flat += face_at(m, {599, y, 10}, {1, 0, 0}).count;
  EXPECT_EQ(flat, 5);
}

TEST(ChunkMesh, BuiltBlocksReplaceAndCull) {
  Fixture g;
  g.extra = {{{5, 0, 5}, BRICK},   // replaces the grass top
             {{8, 1, 8}, PLANK},   // stands on the ground: hides its top, shows no underside
             {{12, 4, 12}, LEAVES}, {{11, 3, 12}, STONE}};
  ChunkBlocks cb = chunk_blocks(g, 0, 0);
  EXPECT_EQ(cb.at(5, 0, 5), BRICK);
  MeshData m = mesh_chunk(cb, g);
  EXPECT_EQ(face_at(m, {5, 0, 5}, {0, 1, 0}).tile, int(TX_BRICK));
  EXPECT_EQ(face_at(m, {8, 0, 8}, {0, 1, 0}).count, 0);
  EXPECT_EQ(face_at(m, {8, 1, 8}, {0, -1, 0}).count, 0);
  EXPECT_EQ(face_at(m, {8, 1, 8}, {0, 1, 0}).tile, int(TX_PLANK));
  FaceHit under = face_at(m, {12, 4, 12}, {0, -1, 0});
  ASSERT_EQ(under.count, 1);
  EXPECT_EQ(under.tile, int(TX_LEAVES));
  // The stone below and west of the leaves darkens the underside's west corners.
  EXPECT_EQ(*std::min_element(under.shades.begin(), under.shades.end()), AO_LEVELS[2]);
  EXPECT_EQ(*std::max_element(under.shades.begin(), under.shades.end()), 1.0f);
  EXPECT_EQ(face_at(m, {11, 3, 12}, {0, -1, 0}).count, 0);
}

// A wall of five blocks on flat ground: its long sides (shaded darker at the foot, evenly
// along the wall) are one strip each, whose foot also takes the corners of the ground's quads
// there as vertices; the even ground beside it merges into rectangles.
TEST(ChunkMesh, WallSideIsOneStripDarkerAtItsFoot) {
  Fixture g;
  for (int x = 2; x < 7; ++x) g.extra.push_back({{x, 1, 10}, STONE});
  const MeshData m = mesh_chunk(chunk_blocks(g, 0, 0), g);
  EXPECT_EQ(faces(m), 1024u - 5u + 5u + 5u + 5u + 2u);  // tops moved up, two long sides, two ends
  for (const glm::vec3 n : {glm::vec3(0, 0, 1), glm::vec3(0, 0, -1)}) {
    std::set<uint32_t> vertices;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
      if (m.normals[m.indices[t]] == n)
        for (size_t k = 0; k < 3; ++k) vertices.insert(m.indices[t + k]);
    EXPECT_GE(vertices.size(), 4u) << "side " << n.z;
    EXPECT_LE(vertices.size(), 4u + 4u) << "side " << n.z;
    for (int x = 2; x < 7; ++x) {
      const FaceHit side = face_at(m, {x, 1, 10}, n);
      ASSERT_EQ(side.count, 1);
      EXPECT_FLOAT_EQ(*std::min_element(side.shades.begin(), side.shades.end()), AO_LEVELS[1]);
      EXPECT_FLOAT_EQ(*std::max_element(side.shades.begin(), side.shades.end()), 1.0f);
    }
  }
  EXPECT_LT(m.vertex_count(), 4u * 80u);
}

// On generated chunks the merged quads stand for every exposed face once, each with its block's
// tile and the shade of a face of its own at every corner, and merging saves at least a third
// of the vertices.
TEST(ChunkMesh, MergedQuadsCoverEachExposedFaceOnce) {
  const World& w = test::shared_world();
  const WorldGround g(w);
  const int cx = test::start_chunk().x, cz = test::start_chunk().y;
  for (const auto& c : {std::pair{cx, cz}, std::pair{cx + 1, cz - 1}, std::pair{cx - 2, cz + 1}}) {
    SCOPED_TRACE(testing::Message() << "chunk " << c.first << "," << c.second);
    const ChunkBlocks cb = chunk_blocks(g, c.first, c.second);
    const MeshData m = mesh_chunk(cb, g);
    const MeshData unit = test::one_quad_a_block(m);
    EXPECT_LT(m.vertex_count() * 3, unit.vertex_count() * 2);
    // Each block's corners take occlusion levels from the merged triangles over it.
    for (const glm::vec4& col : unit.colors) {
      float nearest = 9.0f;
      for (float l : AO_LEVELS) nearest = std::min(nearest, std::abs(col.r - l));
      EXPECT_LT(nearest, 1e-5f) << col.r;
    }
    auto solid = [&](glm::ivec3 p) { return solid_local(cb, g, p.x, p.y, p.z); };
    std::set<std::tuple<int, int, int, int>> seen;
    for (size_t q = 0; q + 3 < unit.positions.size(); q += 4) {
      const glm::vec3 n = unit.normals[q];
      int f = 0;
      while (f < 6 && glm::vec3(face_normal(f)) != n) ++f;
      ASSERT_LT(f, 6);
      glm::vec3 lo = unit.positions[q];
      for (size_t k = 1; k < 4; ++k) lo = glm::min(lo, unit.positions[q + k]);
      const glm::ivec3 cell = cell_of_face(lo, n);
      ASSERT_TRUE(cb.has(cell.x, cell.y, cell.z));
      EXPECT_FALSE(solid(cell + face_normal(f)));
      EXPECT_EQ(tile_of_vertex(unit, q), tile_of(cb.at(cell.x, cell.y, cell.z), f));
      EXPECT_TRUE(seen.insert({cell.x, cell.y, cell.z, f}).second) << "a face drawn twice";
    }
    size_t exposed = 0;
    for (int y = cb.y_lo(); y <= cb.y_hi(); ++y)
      for (int z = cb.z0(); z < cb.z0() + CHUNK; ++z)
        for (int x = cb.x0(); x < cb.x0() + CHUNK; ++x)
          for (int f = 0; f < 6; ++f)
            if (cb.has(x, y, z) && (f != 3 || cb.at(x, y, z) == LEAVES) &&
                !solid(glm::ivec3(x, y, z) + face_normal(f)))
              ++exposed;
    EXPECT_EQ(seen.size(), exposed);
  }
}

TEST(ChunkMesh, TileChoiceByFace) {
  EXPECT_EQ(tile_of(GRASS, 2), TX_GRASS_TOP);
  EXPECT_EQ(tile_of(GRASS, 3), TX_DIRT);
  EXPECT_EQ(tile_of(GRASS, 0), TX_GRASS_SIDE);
  EXPECT_EQ(tile_of(LOG, 3), TX_LOG_TOP);
  EXPECT_EQ(tile_of(CANYON, 2), TX_REDSAND);
  EXPECT_EQ(tile_of(STONE, 4), TX_STONE);
  EXPECT_EQ(tile_of(AIR, 2), TX_STONE);
}

}  // namespace
}  // namespace vo::terrain
