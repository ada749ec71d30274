// The terrain material on a real off-screen window: an open block top (occlusion shade 1.0)
// shows the atlas tile in the same colours as the engine's own textured material.
#include <gtest/gtest.h>

#include "game/terrain/client/atlas.h"
#include "game/terrain/client/chunk_mesh.h"
#include "game/terrain/client/voxel_terrain.h"
#include "platform/render/nodes.h"
#include "platform/gfx/gl_env.h"
#include "platform/render/renderer.h"

namespace vo::terrain {
namespace {

render::GraphicsContext& gl_env() {
  static render::GraphicsContext ctx(render::WindowOptions::offscreen(320, 180));
  static render::GraphicsContext& kept = render::testing::release_when_tests_end(ctx);
  return kept;
}

// Mean colour of the block top seen straight from above, lit only by a white ambient.
glm::vec3 top_colour(BlockId b, bool terrain_shader) {
  SceneTree tree;
  auto* target = tree.root()->add<render::RenderTarget>("Stage", glm::ivec2{64, 64});
  target->own_world = true;
  target->update = render::UpdateMode::Disabled;
  auto env = std::make_shared<render::Environment>();
  env->background = render::Background::ClearColor;
  env->clear_color = {0, 0, 0, 1};
  env->ambient_color = {1, 1, 1};
  target->environment = env;
  auto* cam = target->add<render::Camera3D>("Cam");
  cam->size = 0.6f;  // well inside the top face
  cam->near = 0.1f;
  cam->far = 50.0f;
  cam->set_position({0.5f, 10.0f, 0.5f});
  cam->look_at({0.5f, 0.0f, 0.5f}, {0, 0, -1});
  cam->make_current(target);

  auto* piece = target->add<VoxelTerrain>("Piece");
  const ExtraBlock block{{0, 0, 0}, b};
  piece->build_from(std::span(&block, 1));
  if (!terrain_shader) {
    // The same faces and atlas through the engine's plain textured material: each block face's
    // uv (0..1 over the block) taken to its tile in the atlas, within the tile's margin.
    auto mat = render::make_lit({1, 1, 1, 1});
    mat->texture = piece->atlas;
    auto* mi = dynamic_cast<render::MeshInstance3D*>(piece->find_child("piece", false));
    if (mi) {
      MeshData d = mi->mesh->surface(0).data;
      for (size_t i = 0; i < d.uvs.size(); ++i)
        d.uvs[i] = {d.colors[i].g + (0.002f + 0.996f * d.uvs[i].x) / float(atlas::NT), 0.002f + 0.996f * d.uvs[i].y};
      mi->mesh = render::Mesh::from_data(std::move(d));
      mi->material_override = mat;
    }
  }
  target->request_frame();
  gl_env().renderer->draw_frame(tree);
  render::Image img = target->read_picture();
  glm::vec3 sum(0.0f);
  int n = 0;
  for (int y = 8; y < 56; ++y)
    for (int x = 8; x < 56; ++x) {
      const glm::u8vec4 p = img.pixel(x, y);
      sum += glm::vec3(p) / 255.0f;
      ++n;
    }
  return n ? sum / float(n) : sum;
}

TEST(TerrainPicture, OpenTopShowsTheAtlasColours) {
  if (!gl_env().gl()) GTEST_SKIP() << "no OpenGL 3.3 window";
  for (BlockId b : {GRASS, SAND, COBBLE, LAVA}) {
    const glm::vec3 plain = top_colour(b, false);
    const glm::vec3 terrain = top_colour(b, true);
    SCOPED_TRACE(block_name(b).data());
    EXPECT_GT(plain.r + plain.g + plain.b, 0.3f);  // something was drawn
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(terrain[c], plain[c], 0.03f) << "channel " << c;
  }
}

}  // namespace
}  // namespace vo::terrain
