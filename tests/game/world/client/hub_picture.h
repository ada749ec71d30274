// A hub at noon drawn through the test window into a 320 x 180 world picture, without the sun's
// shadow, ambient occlusion and glow, so that what a test changes is what changes in the picture.
#pragma once
#include <filesystem>

#include "core/files.h"
#include "game/world/client/world_hub.h"
#include "platform/gfx/gl_env.h"

namespace vo::world::test {

struct HubPicture {
  SceneTree tree;
  render::RenderTarget* vp = nullptr;
  WorldHub* hub = nullptr;
  // The options store reads its file from `data_dir` under the temporary folder.
  HubPicture(const char* data_dir, float cam_size, services::Services services = {}) {
    files::set_data_dir(std::filesystem::temp_directory_path() / data_dir);
    vp = tree.root()->add<render::RenderTarget>("World3D", glm::ivec2(320, 180));
    StartValues sv;
    sv.hour = 12.0;
    sv.cam_size = cam_size;
    hub = vp->add<WorldHub>(sv, services);
    hub->sky().sun->shadow_enabled = false;
    hub->sky().env->ssao_enabled = false;
    hub->sky().env->glow_enabled = false;
  }
  ~HubPicture() { tree.root()->remove_child(vp); }
  void steps(int n) {
    for (int i = 0; i < n; ++i) tree.step(1.0 / 60.0);
  }
  render::Image draw() {
    render::testing::GlEnv::get().renderer->draw_frame(tree);
    return vp->read_picture();
  }
};

}  // namespace vo::world::test
