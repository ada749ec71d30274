#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include <glm/geometric.hpp>

#include "game/terrain/client/atlas.h"
#include "game/terrain/client/chunk_mesh.h"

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

size_t faces(const MeshData& m) { return m.triangle_count() / 2; }

// Faces whose normal is n and whose first vertex lies in cell (x, y, z).
struct FaceHit {
  int count = 0;
  std::vector<float> shades;  // the AO shade of each of the face's six vertices
  int tile = -1;
};
FaceHit face_at(const MeshData& indexed, glm::ivec3 cell, glm::vec3 n) {
  const MeshData m = unindexed(indexed);
  FaceHit hit;
  for (size_t f = 0; f + 5 < m.positions.size(); f += 6) {
    if (m.normals[f] != n) continue;
    glm::vec3 lo = m.positions[f];
    for (int k = 1; k < 6; ++k) lo = glm::min(lo, m.positions[f + size_t(k)]);
    if (glm::ivec3(glm::floor(lo + 0.01f)) + glm::ivec3(glm::min(n, glm::vec3(0))) != cell &&
        glm::ivec3(glm::floor(lo + 0.01f)) - glm::ivec3(glm::max(n, glm::vec3(0))) != cell)
      continue;
    ++hit.count;
    hit.shades.clear();
    for (int k = 0; k < 6; ++k) hit.shades.push_back(m.colors[f + size_t(k)].r);
    hit.tile = int(m.uvs[f].x * atlas::NT);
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
    EXPECT_EQ(m.colors[i], glm::vec4(1.0f));
    EXPECT_EQ(int(m.uvs[i].x * atlas::NT), int(TX_GRASS_TOP));
  }
  // Each face is four vertices shared by its two triangles.
  EXPECT_EQ(m.vertex_count(), 4 * 1024u);
  EXPECT_EQ(m.indices.size(), 6 * 1024u);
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

TEST(ChunkMesh, TrianglesAreClockwiseFromOutsideAndUvsStayInTheirTile) {
  Fixture g;
  g.h[{5, 5}] = 2;
  g.h[{20, 7}] = -1;
  MeshData m = unindexed(mesh_chunk(chunk_blocks(g, 0, 0), g));
  for (size_t i = 0; i + 2 < m.positions.size(); i += 3) {
    glm::vec3 c = glm::cross(m.positions[i + 1] - m.positions[i], m.positions[i + 2] - m.positions[i]);
    ASSERT_LT(glm::dot(c, m.normals[i]), 0.0f) << "triangle " << i / 3;
    int tile = int(m.uvs[i].x * atlas::NT);
    for (int k = 0; k < 3; ++k) {
      float u = m.uvs[i + size_t(k)].x * atlas::NT - float(tile);
      ASSERT_GT(u, 0.0f);
      ASSERT_LT(u, 1.0f);
    }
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
  EXPECT_EQ(lit + half, 6);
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
  for (const glm::vec4& c : lone.colors) EXPECT_EQ(c, glm::vec4(1.0f));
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
