// Batches culled instance by instance and drawn as runs of their block-ordered instances (from one
// upload of the batch) draw, in a real off-screen window, the picture of the instances kept
// uploaded on their own: the streamed chunks around the start point (terrain, props, grass) and
// a shuffled batch of tinted boxes, lit by a shadow-casting sun, from a camera turning a full
// circle and from perspective cameras. Turning uploads no instances through the runs, and a
// batch whose instances changed is drawn with its new ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "game/terrain/client/lit_chunks_shot.h"

namespace vo::terrain {
namespace {

using test::pixels_differing;
using test::Shot;

TEST(InstanceRunsPicture, RunsOfBlockOrderDrawThePictureOfTheKeptInstancesUploaded) {
  if (!test::shot_window().gl()) GTEST_SKIP() << "no OpenGL 3.3 window";
  render::Renderer& renderer = *test::shot_window().renderer;
  test::LitChunksShot scene;
  ASSERT_EQ(scene.terrain->chunk_count(), 9u);
  const glm::vec3 start = scene.start;

  // 40 x 40 boxes over the ground around the start point, stored shuffled, each tinted.
  constexpr int kSide = 40;
  const glm::vec3 at = start + glm::vec3(0, 1.5f, 0);
  auto* batch = scene.target->add<render::MultiMeshInstance3D>("Boxes");
  batch->mesh = render::Mesh::from_data(render::mesh_box({0.3f, 0.3f, 0.3f}));
  batch->material_override = render::make_lit({1, 1, 1, 1});
  batch->use_colors = true;
  batch->set_instance_count(kSide * kSide);
  std::vector<int> cell(size_t(kSide * kSide));
  for (size_t i = 0; i < cell.size(); ++i) cell[i] = int(i);
  std::shuffle(cell.begin(), cell.end(), std::mt19937(7));
  auto place = [&](float shift) {
    for (int i = 0; i < kSide * kSide; ++i) {
      const int c = cell[size_t(i)];
      const glm::vec3 p = at + glm::vec3(-20.0f + float(c % kSide) + shift, 0.4f * float(c % 3), -20.0f + float(c / kSide));
      batch->set_instance_transform(i, glm::rotate(glm::translate(glm::mat4(1), p), 0.3f * float(c % 5), {0, 1, 0}));
      batch->set_instance_color(i, {0.3f + 0.7f * float(c % 7) / 6.0f, 0.3f + 0.7f * float(c % 4) / 3.0f, 0.8f, 1});
    }
  };
  place(0.0f);

  auto shoot = [&](bool runs) {
    renderer.instance_runs = runs;
    return scene.shoot(renderer);
  };
  const test::ShotView views[] = {{render::Projection::Orthographic, 0, -46},   {render::Projection::Orthographic, 45, -46},
                                  {render::Projection::Orthographic, 90, -46},  {render::Projection::Orthographic, 160, -46},
                                  {render::Projection::Orthographic, 215, -46}, {render::Projection::Orthographic, 300, -30},
                                  {render::Projection::Perspective, 20, -35},   {render::Projection::Perspective, 200, -8}};
  // Twice round: the second time every culled batch has been drawn from its block order once.
  for (int round = 0; round < 2; ++round) {
    for (const test::ShotView& v : views) {
      SCOPED_TRACE(test::view_label(v) + " round " + std::to_string(round));
      scene.look(v, at);
      const Shot kept = shoot(false), runs = shoot(true);
      ASSERT_EQ(kept.pic.width, 320);
      ASSERT_EQ(runs.pic.width, 320);
      // Culling left instances out, and the same instances reached the picture.
      EXPECT_GT(runs.stats.instances_culled, 0);
      EXPECT_EQ(runs.stats.instances_culled, kept.stats.instances_culled);
      EXPECT_GE(runs.stats.triangles, kept.stats.triangles);
      // A new view uploads the instances kept of each culled batch; through the runs, nothing
      // once each batch has been drawn from its block order.
      EXPECT_GT(kept.stats.instance_uploads, 0);
      if (round == 1) {
        EXPECT_EQ(runs.stats.instance_uploads, 0);
      }
      EXPECT_EQ(pixels_differing(kept.pic, runs.pic), 0);
      runs.pic.save_png(test::view_file("instance_runs_", v));
    }
  }

  // The instances change: the runs draw the new ones, as their own upload does.
  scene.look(views[1], at);
  const Shot before = shoot(true);
  place(0.5f);
  const Shot runs = shoot(true), kept = shoot(false);
  EXPECT_GT(runs.stats.instance_uploads, 0);
  EXPECT_GT(pixels_differing(before.pic, runs.pic), 500);
  EXPECT_EQ(pixels_differing(kept.pic, runs.pic), 0);
  renderer.instance_runs = true;
}

}  // namespace
}  // namespace vo::terrain
