// Joining meshes keeps every triangle (indices renumbered, plain lists numbered when they meet
// indexed ones, missing attributes filled), and a plain copy lists the same triangles in order.
#include <gtest/gtest.h>

#include "core/mesh_data.h"

namespace vo {
namespace {

// Two triangles over corners 0 to 3, sharing the diagonal from 0 to 2.
constexpr int kQuad[6] = {0, 2, 1, 0, 3, 2};

// An indexed part: four corners with normals, optional colours and no uvs.
MeshData quad(float x, bool colored) {
  MeshData m;
  m.add_quad_indices(0, kQuad);
  m.positions = {{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}};
  m.normals.assign(4, glm::vec3(0, 0, 1));
  if (colored) m.colors.assign(4, glm::vec4(0.5f));
  return m;
}

// A plain part without indices, carrying uvs but no normals or colours. Joined with a quad, each
// side lacks something the other has.
MeshData triangle(float x) {
  MeshData m;
  m.positions = {{x, 0, 1}, {x, 1, 1}, {x + 1, 0, 1}};
  m.uvs.assign(3, glm::vec2(0.25f));
  return m;
}

TEST(MeshData, AppendKeepsEveryTriangleInOrder) {
  struct Case {
    const char* name;
    std::vector<MeshData> parts;
  };
  const Case cases[] = {
      {"indexed after indexed", {quad(0, true), quad(5, true)}},
      {"plain after plain", {triangle(0), triangle(3)}},
      {"indexed after plain", {triangle(0), quad(5, false)}},
      {"plain after indexed", {quad(0, true), triangle(3), quad(7, false)}},
      {"into an empty mesh", {MeshData{}, quad(2, true), MeshData{}}},
  };
  // A shift other than zero shows that append moves the positions of each part.
  const glm::vec3 shift(0, 0, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshData all;
    MeshData want;  // the parts' triangles one after another, listed plainly
    for (const MeshData& p : c.parts) {
      all.append(p, shift);
      const MeshData flat = unindexed(p);
      for (size_t i = 0; i < flat.positions.size(); ++i) {
        want.positions.push_back(flat.positions[i] + shift);
        // Attributes a part lacks are expected as an upward normal, white and a zero uv.
        want.normals.push_back(flat.normals.empty() ? glm::vec3(0, 1, 0) : flat.normals[i]);
        want.colors.push_back(flat.colors.empty() ? glm::vec4(1) : flat.colors[i]);
        want.uvs.push_back(flat.uvs.empty() ? glm::vec2(0) : flat.uvs[i]);
      }
    }
    const size_t n = all.positions.size();
    // An attribute is either absent or present for every vertex; a partial array would pair values
    // with the wrong vertices.
    for (size_t size : {all.normals.size(), all.colors.size(), all.uvs.size()}) EXPECT_TRUE(size == 0 || size == n);
    const MeshData got = unindexed(all);
    // Asserted before the loop, which indexes both lists. Quad, triangle, quad makes 2 + 1 + 2 = 5
    // triangles, so 15 positions.
    ASSERT_EQ(all.triangle_count(), want.positions.size() / 3);
    ASSERT_EQ(got.positions.size(), want.positions.size());
    for (size_t i = 0; i < want.positions.size(); ++i) {
      EXPECT_EQ(got.positions[i], want.positions[i]) << i;
      // An attribute missing from the joined mesh is accepted and not compared.
      if (!got.normals.empty()) EXPECT_EQ(got.normals[i], want.normals[i]) << i;
      if (!got.colors.empty()) EXPECT_EQ(got.colors[i], want.colors[i]) << i;
      if (!got.uvs.empty()) EXPECT_EQ(got.uvs[i], want.uvs[i]) << i;
    }
  }
}

TEST(MeshData, PlainCopyOfAQuad) {
  const MeshData q = quad(0, true);
  EXPECT_EQ(q.vertex_count(), 4u);
  EXPECT_EQ(q.triangle_count(), 2u);
  const MeshData flat = unindexed(q);
  EXPECT_TRUE(flat.indices.empty());
  ASSERT_EQ(flat.positions.size(), 6u);
  // Each flat vertex is the corner its index names: entry 1 is corner 2, at (1, 1, 0).
  for (size_t k = 0; k < 6; ++k) EXPECT_EQ(flat.positions[k], q.positions[size_t(kQuad[k])]) << k;
  EXPECT_EQ(flat.colors.size(), 6u);
  // Flattening must not invent attributes the source lacks.
  EXPECT_TRUE(flat.uvs.empty());
}

}  // namespace
}  // namespace vo
