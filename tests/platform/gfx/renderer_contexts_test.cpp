// Windows opened one after another in one program, each with its own renderer and GL context,
// while meshes and textures outlive them (the voxel model caches are kept for the whole
// program): each window draws the kept resources from objects of its own context, and a mesh an
// earlier window drew, freed while a later one draws, takes none of the later one's objects.
#include <memory>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "platform/gfx/picture_scene.h"

namespace vo::render {
namespace {

using testing::compare_pictures;
using testing::PictureScene;

constexpr glm::vec4 kClear{0.1f, 0.12f, 0.2f, 1.0f};

TextureRef checker() {
  Image img(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      img.set_pixel(x, y, ((x ^ y) & 2) ? glm::u8vec4(240, 220, 60, 255) : glm::u8vec4(40, 90, 200, 255));
  auto t = Texture::from_image(std::move(img));
  t->filter = Filter::Nearest;
  return t;
}

TEST(RendererContexts, KeptResourcesDrawTheSameInEachNewWindow) {
  // Kept across the windows: an indexed box (drawn alone and as a batch) and a textured quad.
  const MeshRef kept_box = Mesh::from_data(mesh_box({1.5f, 2.5f, 1.5f}));
  auto textured = make_lit({1, 1, 1, 1});
  textured->texture = checker();
  textured->double_sided = true;
  const MeshRef kept_quad = Mesh::from_data(mesh_quad({3.0f, 3.0f}), textured);
  MeshRef previous;  // drawn by the last window, freed while the next one draws
  Image first;
  for (int window = 0; window < 3; ++window) {
    SCOPED_TRACE("window " + std::to_string(window));
    GraphicsContext gc(WindowOptions::offscreen(320, 180));
    ASSERT_TRUE(gc.gl()) << "no OpenGL 3.3 window";
    PictureScene scene({160, 96}, kClear, 14.0f, {9, 11, 13}, {0, 0.5f, 0});
    scene.sun->shadow_enabled = true;
    Node* root = scene.tree.root();
    // Made anew for each window, first: their GL names are the ones the kept resources and
    // `previous` held in the window before.
    root->add<MeshInstance3D>(Mesh::from_data(mesh_box({12, 0.5f, 12})), make_lit({0.5f, 0.7f, 0.4f, 1}), "Floor")
        ->set_position({0, -0.25f, 0});
    const MeshRef own = Mesh::from_data(mesh_box({1, 1, 1}));
    root->add<MeshInstance3D>(own, make_lit({0.9f, 0.3f, 0.3f, 1}), "Own")->set_position({-3, 0.5f, 3});
    root->add<MeshInstance3D>(kept_box, make_lit({0.8f, 0.5f, 0.3f, 1}), "Kept")->set_position({-2, 1.25f, -2});
    auto* batch = root->add<MultiMeshInstance3D>("Batch");
    batch->mesh = kept_box;
    batch->material_override = make_lit({0.3f, 0.6f, 0.9f, 1});
    batch->set_instance_count(3);
    for (int i = 0; i < 3; ++i)
      batch->set_instance_transform(i, glm::translate(glm::mat4(1.0f), glm::vec3(2.5f, 1.25f, -3.0f + 2.5f * float(i))));
    root->add<MeshInstance3D>(kept_quad, nullptr, "Quad")->set_position({0, 1.5f, 2});

    auto shoot = [&] {
      gc.renderer->render_target(*scene.target);
      return gc.renderer->read_back(*scene.target);
    };
    const Image before = shoot();
    previous.reset();
    const Image after = shoot();
    ASSERT_EQ(before.width, 160);
    ASSERT_EQ(after.width, 160);
    EXPECT_TRUE(before.save_png(testing::out_path(("contexts_window" + std::to_string(window) + ".png").c_str()).string()));
    if (window == 0) {
      first = before;
      EXPECT_GT(compare_pictures(first, first, glm::vec3(kClear)).drawn, 160 * 96 / 4);
    }
    EXPECT_EQ(compare_pictures(before, first, glm::vec3(kClear)).differ, 0);
    EXPECT_EQ(compare_pictures(after, first, glm::vec3(kClear)).differ, 0);
    previous = own;
  }
}

}  // namespace
}  // namespace vo::render
