// A scene for pictures taken by tests: a clear-colour environment with ambient light, one sun,
// an off-screen target and an orthographic camera looking at a point.
#pragma once
#include <algorithm>
#include <memory>
#include <string>

#include <glm/geometric.hpp>

#include "platform/gfx/gl_env.h"
#include "platform/render/nodes.h"
#include "platform/scene/node.h"

namespace vo::render::testing {

// Two pictures of one size side by side: the pixels of `a` that stand out from the background
// colour `clear` (something was drawn there) and the pixels where a channel of `a` and `b`
// differs by more than `tolerance`.
struct PictureDiff {
  int drawn = 0, differ = 0;
};
inline PictureDiff compare_pictures(const Image& a, const Image& b, glm::vec3 clear, int tolerance = 0) {
  PictureDiff d;
  const glm::ivec3 bg = glm::ivec3(clear * 255.0f + 0.5f);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const glm::ivec3 pa(a.pixel(x, y)), pb(b.pixel(x, y));
      d.drawn += glm::length(glm::vec3(pa - bg)) > 24.0f;
      const glm::ivec3 e = glm::abs(pa - pb);
      d.differ += std::max({e.x, e.y, e.z}) > tolerance;
    }
  return d;
}

// Keeps both pictures of a comparison that failed as `<stem>_<name_a>.png` and
// `<stem>_<name_b>.png` in the tests' output folder, to be looked at.
inline void save_picture_pair(const std::string& stem, const Image& a, const char* name_a, const Image& b,
                              const char* name_b) {
  a.save_png(out_path((stem + "_" + name_a + ".png").c_str()).string());
  b.save_png(out_path((stem + "_" + name_b + ".png").c_str()).string());
}

struct PictureScene {
  SceneTree tree;
  RenderTarget* target = nullptr;
  DirectionalLight3D* sun = nullptr;
  Camera3D* cam = nullptr;

  PictureScene(glm::ivec2 size, glm::vec4 clear, float view_height, glm::vec3 eye, glm::vec3 at) {
    Node* root = tree.root();
    auto env = std::make_shared<Environment>();
    env->background = Background::ClearColor;
    env->clear_color = clear;
    env->ambient_color = {0.5f, 0.5f, 0.55f};
    root->add<WorldEnvironment>("Env", env);
    target = root->add<RenderTarget>("Shot", size);
    target->msaa = 4;
    sun = root->add<DirectionalLight3D>("Sun");
    sun->energy = 1.1f;
    sun->look_at(glm::vec3(0.6f, -1.0f, 1.0f));
    cam = root->add<Camera3D>("Cam");
    cam->size = view_height;
    cam->near = 1;
    cam->far = 200;
    cam->set_position(eye);
    cam->look_at(at);
    cam->make_current(target);
  }
  // Renders the target and saves the picture as `file` in the build folder.
  Image shoot(const std::string& file) {
    Renderer& renderer = *GlEnv::get().renderer;
    renderer.render_target(*target);
    Image pic = renderer.read_back(*target);
    EXPECT_TRUE(pic.save_png(out_path(file.c_str()).string())) << file;
    return pic;
  }
  // The picture with `mesh` alone added to the scene (taken away again afterwards).
  Image shoot_mesh(const MeshRef& mesh) {
    Renderer& renderer = *GlEnv::get().renderer;
    auto* node = tree.root()->add<MeshInstance3D>(mesh, nullptr, "Under");
    renderer.render_target(*target);
    Image pic = renderer.read_back(*target);
    node->queue_free();
    tree.step(0.0);
    return pic;
  }
  glm::ivec2 pixel_of(glm::vec3 world, const Image& pic) const {
    return glm::ivec2(cam->world_to_pixel(world, glm::ivec2(pic.width, pic.height)));
  }
  // Pixels of `pic` within `half` of where `world` is drawn whose colour (0..255) passes `pred`.
  template <class Pred>
  int count_near(const Image& pic, glm::vec3 world, int half, Pred pred) const {
    const glm::ivec2 c = pixel_of(world, pic);
    int n = 0;
    for (int y = c.y - half; y < c.y + half; ++y)
      for (int x = c.x - half; x < c.x + half; ++x)
        if (pic.contains(x, y) && pred(glm::vec3(pic.pixel(x, y)))) ++n;
    return n;
  }
};

}  // namespace vo::render::testing
