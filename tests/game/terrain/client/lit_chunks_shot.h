// The streamed 3 x 3 chunks around the world's start point in a render target of their own, lit
// by a shadow-casting sun, seen by a camera on a turning rig, drawn in a real off-screen window:
// what picture tests that compare two ways of drawing the same scene build from.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <glm/trigonometric.hpp>

#include "game/terrain/client/voxel_terrain.h"
#include "game/terrain/world_fixture.h"
#include "platform/gfx/gl_env.h"
#include "platform/render/nodes.h"
#include "platform/render/renderer.h"

namespace vo::terrain::test {

// One 320 x 180 off-screen window for these tests.
inline render::GraphicsContext& shot_window() {
  static render::GraphicsContext ctx(render::WindowOptions::offscreen(320, 180));
  static render::GraphicsContext& kept = render::testing::release_when_tests_end(ctx);
  return kept;
}

// A camera for the rig: its projection, its turn about the vertical and its pitch (degrees).
struct ShotView {
  render::Projection projection;
  float yaw, pitch;
};

// "yaw 37" or "yaw 20 perspective", for a test's trace.
inline std::string view_label(const ShotView& v) {
  return "yaw " + std::to_string(int(v.yaw)) + (v.projection == render::Projection::Perspective ? " perspective" : "");
}

// The picture's file name for a view under the build directory: PREFIX37.png, PREFIX20_perspective.png.
inline std::string view_file(const std::string& prefix, const ShotView& v) {
  return std::string(VOLMIR_BUILD_DIR) + "/" + prefix + std::to_string(int(v.yaw)) +
         (v.projection == render::Projection::Perspective ? "_perspective" : "") + ".png";
}

// A picture of the target and the renderer's counts for it.
struct Shot {
  render::Image pic;
  render::FrameStats stats;
};

// The pixels in which two pictures of one size differ.
inline int pixels_differing(const render::Image& a, const render::Image& b) {
  int differ = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) differ += a.pixel(x, y) != b.pixel(x, y);
  return differ;
}

// The pixels bright enough in green to be lit ground or leaves (the scene fills the picture).
inline int lit_pixels(const render::Image& a) {
  int lit = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) lit += a.pixel(x, y).g > 40;
  return lit;
}

struct LitChunksShot {
  SceneTree tree;
  render::RenderTarget* target = tree.root()->add<render::RenderTarget>("Shot", glm::ivec2{320, 180});
  render::DirectionalLight3D* sun = nullptr;
  Node3D* rig = nullptr;
  Node3D* pitch = nullptr;
  render::Camera3D* cam = nullptr;
  VoxelTerrain* terrain = nullptr;
  const glm::vec3 start = shared_world_handle()->spawn_point();

  LitChunksShot() {
    target->own_world = true;
    target->update = render::UpdateMode::Disabled;
    target->msaa = 4;
    auto env = std::make_shared<render::Environment>();
    env->background = render::Background::ClearColor;
    env->clear_color = {0.1f, 0.1f, 0.12f, 1};
    env->ambient_color = {0.45f, 0.45f, 0.5f};
    target->environment = env;
    sun = target->add<render::DirectionalLight3D>("Sun");
    sun->shadow_enabled = true;
    sun->look_at(glm::vec3(0.5f, -1.0f, 0.8f));
    rig = target->add<Node3D>("Rig");
    pitch = rig->add<Node3D>("Pitch");
    cam = pitch->add<render::Camera3D>("Cam");
    cam->make_current(target);
    terrain = target->add<VoxelTerrain>();
    terrain->set_world(shared_world_handle());
    terrain->update_stream(start, 9, false);
  }

  Shot shoot(render::Renderer& renderer) {
    renderer.render_target(*target);
    return Shot{renderer.read_back(*target), renderer.stats()};
  }

  // The rig at `at` turned to `v`: an orthographic camera 40 units back (15 units of view), a
  // perspective one 14 units back.
  void look(const ShotView& v, glm::vec3 at) {
    rig->set_position(at);
    rig->set_rotation_y(glm::radians(v.yaw));
    pitch->set_rotation({glm::radians(v.pitch), 0.0f, 0.0f});
    cam->projection = v.projection;
    cam->size = 15.0f;
    cam->near = 0.1f;
    cam->far = 120.0f;
    cam->set_position(v.projection == render::Projection::Perspective ? glm::vec3(0, 0, 14) : glm::vec3(0, 0, 40));
  }
};

}  // namespace vo::terrain::test
