// Leaving out the column runs of the terrain's chunks that lie wholly outside the camera's view
// changes no pixel: the streamed chunks around the start point (terrain with its point lights,
// props, grass, water), lit by a shadow-casting sun, drawn in a real off-screen window with those
// runs drawn and left out, from the game's orthographic camera at several yaws and from
// perspective cameras, near and far. The chunks partly in view send fewer triangles.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/terrain/client/lit_chunks_shot.h"

namespace vo::terrain {
namespace {

TEST(ViewRunsPicture, LeavingOutRunsOutsideTheViewKeepsEveryPixel) {
  if (!test::shot_window().gl()) GTEST_SKIP() << "no OpenGL 3.3 window";
  render::Renderer& renderer = *test::shot_window().renderer;
  test::LitChunksShot scene;
  ASSERT_EQ(scene.terrain->chunk_count(), 9u);
  const glm::vec3 at = scene.start + glm::vec3(0, 1, 0);
  // A torch near the start point: the runs it reaches draw with it, the others without.
  auto* torch = scene.target->add<render::PointLight3D>("Torch");
  torch->set_position(at + glm::vec3(2, 1.5f, 1));
  torch->range = 6.0f;
  torch->energy = 2.0f;

  auto shoot = [&](bool runs) {
    renderer.view_runs = runs;
    return scene.shoot(renderer);
  };
  const test::ShotView views[] = {{render::Projection::Orthographic, 0, -46},   {render::Projection::Orthographic, 37, -46},
                                  {render::Projection::Orthographic, 90, -46},  {render::Projection::Orthographic, 200, -46},
                                  {render::Projection::Orthographic, 315, -30}, {render::Projection::Perspective, 20, -35},
                                  {render::Projection::Perspective, 200, -8},   {render::Projection::Perspective, 120, -60}};
  for (const test::ShotView& v : views) {
    const bool ortho = v.projection == render::Projection::Orthographic;
    SCOPED_TRACE(test::view_label(v));
    scene.look(v, at);
    const test::Shot whole = shoot(false), runs = shoot(true);
    ASSERT_EQ(whole.pic.width, 320);
    ASSERT_EQ(runs.pic.width, 320);
    // The game's camera sees a small part of the chunks around it.
    EXPECT_LT(runs.stats.triangles, ortho ? whole.stats.triangles * 9 / 10 : whole.stats.triangles);
    EXPECT_LT(runs.stats.triangles_sent, whole.stats.triangles_sent);
    EXPECT_GT(test::lit_pixels(whole.pic), 320 * 180 / 2) << "the scene fills the picture";
    const int differ = test::pixels_differing(whole.pic, runs.pic);
    EXPECT_EQ(differ, 0);
    runs.pic.save_png(test::view_file("view_runs_", v));
    if (differ) whole.pic.save_png(test::view_file("view_runs_whole_", v));
  }
  renderer.view_runs = true;
}

}  // namespace
}  // namespace vo::terrain
