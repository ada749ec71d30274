// The facing class of a triangle from its winding, and a surface's draw order by class: within
// each column run, stably, so that runs keep their bounds and their triangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/render/resources.h"

namespace vo::render {
namespace {

TEST(FaceOrder, ClassOfATriangleFollowsItsWinding) {
  struct Case {
    glm::vec3 a, b, c;
    FaceClass want;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, FaceClass::PosX},  // (b - a) x (c - a) = +x
      {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, FaceClass::NegX},  // the same triangle wound the other way
      {{5, 2, 5}, {5, 2, 6}, {6, 2, 5}, FaceClass::PosY},
      {{5, 2, 5}, {6, 2, 5}, {5, 2, 6}, FaceClass::NegY},
      {{0, 0, 3}, {1, 0, 3}, {0, 1, 3}, FaceClass::PosZ},
      {{0, 0, 3}, {0, 1, 3}, {1, 0, 3}, FaceClass::NegZ},
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0.01f}, FaceClass::Other},  // slanted
      {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, FaceClass::Other},      // degenerate
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, FaceClass::Other},
  };
  for (const Case& c : cases) EXPECT_EQ(int(face_class(c.a, c.b, c.c)), int(c.want)) << c.a.x << "," << c.b.x;
}

// Each run's triangles are that run's own, by class, in their stored order within a class.
void expect_runs_sorted(const Mesh& mesh, size_t expected_groups) {
  const FaceOrder& f = mesh.face_order(0);
  const MeshData& d = mesh.surface(0).data;
  ASSERT_EQ(f.groups.size(), expected_groups);
  const auto& runs = mesh.runs(0);
  auto point = [&](uint32_t t, int j) { return d.positions[d.indices.empty() ? 3 * t + j : d.indices[3 * t + j]]; };
  uint32_t next = 0;
  for (size_t g = 0; g < f.groups.size(); ++g) {
    const FaceGroup& grp = f.groups[g];
    EXPECT_EQ(grp.first(), next);
    if (!runs.empty()) {
      EXPECT_EQ(grp.first(), runs[g].first);
      EXPECT_EQ(grp.end(), runs[g].first + runs[g].count);
    }
    for (int c = 0; c < kFaceClasses; ++c) {
      uint32_t last = 0;
      for (uint32_t e = grp.start[c]; e < grp.start[c + 1]; e += 3) {
        const uint32_t t = f.triangles[e / 3];
        EXPECT_GE(t, grp.first() / 3);
        EXPECT_LT(t, grp.end() / 3);
        EXPECT_EQ(int(face_class(point(t, 0), point(t, 1), point(t, 2))), c);
        if (e > grp.start[c]) {
          EXPECT_GT(t, last);
        }
        last = t;
      }
    }
    next = grp.end();
  }
  EXPECT_EQ(size_t(next), (d.indices.empty() ? d.positions.size() : d.indices.size()) / 3 * 3);
  std::vector<uint32_t> all = f.triangles;
  std::sort(all.begin(), all.end());
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], uint32_t(i));
}

TEST(FaceOrder, RunsKeepTheirTrianglesOrderedByClass) {
  // Boxes in three columns of the world grid, one after the other, as plain triangles.
  MeshData boxes;
  for (float x : {2.0f, 4.0f, 11.0f, 13.0f, 20.0f}) {
    MeshData b = mesh_box({1, 1, 1});
    for (auto& p : b.positions) boxes.positions.push_back(p + glm::vec3(x, 0, 3));
    boxes.normals.insert(boxes.normals.end(), b.normals.begin(), b.normals.end());
  }
  const MeshRef plain = Mesh::from_data(boxes);
  ASSERT_EQ(plain->runs(0).size(), 3u);
  expect_runs_sorted(*plain, 3);
  EXPECT_TRUE(plain->face_order(0).any_axis);

  // The same as an indexed surface (vertices shared through indexes), and a sphere as one run.
  MeshData indexed;
  indexed.positions = boxes.positions;
  for (uint32_t i = 0; i < boxes.positions.size(); ++i) indexed.indices.push_back(uint32_t(boxes.positions.size()) - 1 - i);
  const MeshRef by_index = Mesh::from_data(indexed);
  expect_runs_sorted(*by_index, 3);
  MeshData ball = mesh_sphere(1.0f, 6, 8);
  for (auto& p : ball.positions) p += glm::vec3(4, 0, 4);
  const MeshRef round = Mesh::from_data(ball);
  expect_runs_sorted(*round, 1);

  // Lines have no faces.
  auto lines = std::make_shared<Mesh>();
  lines->add_surface(boxes, nullptr, Primitive::Lines);
  EXPECT_TRUE(lines->face_order(0).groups.empty());
}

}  // namespace
}  // namespace vo::render
