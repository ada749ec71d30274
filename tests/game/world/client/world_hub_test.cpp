#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "core/files.h"
#include "game/world/client/world_hub.h"
#include "game/world/npc_places.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

namespace vo::world {
namespace {

// A real off-screen window drawing the hub into a small world picture.
struct Stage {
  std::unique_ptr<render::Window> window;
  std::unique_ptr<render::Renderer> renderer;
  SceneTree tree;
  render::RenderTarget* vp = nullptr;
  WorldHub* hub = nullptr;

  explicit Stage(StartValues sv) {
    // The options store reads its file from a folder of its own.
    files::set_data_dir(std::filesystem::temp_directory_path() / "volmir_world_hub_test");
    render::WindowOptions o;
    o.mode = render::GraphicsMode::Gl;
    o.hidden = true;
    o.width = 320;
    o.height = 180;
    window = render::Window::open(o);
    renderer = std::make_unique<render::Renderer>(window.get());
    vp = tree.root()->add<render::RenderTarget>("World3D", glm::ivec2(320, 180));
    hub = vp->add<WorldHub>(std::move(sv));
  }
  ~Stage() { tree.root()->remove_child(vp); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      tree.step(1.0 / 60.0);
      renderer->draw_frame(tree);
    }
  }
  float luminance() { return vp->average_luminance(9); }
};

TEST(WorldHub, BuildsTheStartAreaAndNightIsDarker) {
  StartValues sv;
  sv.hour = 12.0;
  Stage s(sv);
  ASSERT_TRUE(s.hub->built());
  // The nine chunks around the start are built before the first frame.
  EXPECT_EQ(s.hub->loaded_chunks(), 9);
  EXPECT_EQ(s.hub->streaming().vox->chunk_count(), 9u);
  EXPECT_EQ(s.hub->streaming().terrain_mats.size(), 1u);
  EXPECT_FALSE(s.hub->sky().is_night());
  EXPECT_NEAR(s.hub->rig().camera->size, 15.0f, 1e-6);
  if (s.window->is_null()) GTEST_SKIP() << "no GL context";
  s.frames(3);
  const float noon = s.luminance();
  const char* dir = std::getenv("VOLMIR_SHOT_DIR");
  if (dir) s.vp->read_picture().save_png(std::string(dir) + "/hub_noon.png");
  EXPECT_GT(noon, 0.15f);
  // Streaming goes on in the background, one chunk at a time.
  s.hub->sky().set_hour(23.0);
  s.frames(3);
  const float night = s.luminance();
  EXPECT_TRUE(s.hub->sky().is_night());
  EXPECT_LT(night, noon * 0.7f);
  if (dir) s.vp->read_picture().save_png(std::string(dir) + "/hub_night.png");
}

// Share of the picture's pixels that pass a colour test.
template <class F>
double share(const render::Image& img, F pass) {
  int n = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (pass(img.pixelf(x, y))) ++n;
  return img.width * img.height > 0 ? double(n) / (img.width * img.height) : 0.0;
}

TEST(WorldHub, WaterAndFiresShow) {
  struct Case {
    const char* name;
    glm::dvec2 at;
    double hour;
    bool (*pass)(glm::vec4);
    double least;
  };
  const Case cases[] = {
      {"lake at noon", {-40.0, -160.0}, 12.0, [](glm::vec4 c) { return c.b > c.r + 0.2f && c.b > c.g; }, 0.05},
      {"capital fires at night", {0.5, 3.5}, 23.0, [](glm::vec4 c) { return c.r > 0.85f && c.g > 0.6f && c.b < 0.7f; },
       0.002},
  };
  for (const Case& k : cases) {
    StartValues sv;
    sv.test_at = k.at;
    sv.hour = k.hour;
    Stage s(sv);
    if (s.window->is_null()) GTEST_SKIP() << "no GL context";
    s.frames(3);
    render::Image img = s.vp->read_picture();
    EXPECT_GE(share(img, k.pass), k.least) << k.name;
  }
}

TEST(WorldHub, StartValuesAndTestAtMoveTheStart) {
  StartValues sv;
  sv.test_at = glm::dvec2(100.5, -40.25);
  sv.cam_yaw = 90.0;
  sv.cam_size = 20.0;
  Stage s(sv);
  glm::vec3 p = s.hub->start_point();
  EXPECT_FLOAT_EQ(p.x, 100.5f);
  EXPECT_FLOAT_EQ(p.z, -40.25f);
  EXPECT_FLOAT_EQ(p.y, float(s.hub->streaming().vox->world().height_at(100, -41)) + 1.5f);
  EXPECT_TRUE(s.hub->streaming().vox->is_loaded_at(p));
  EXPECT_DOUBLE_EQ(s.hub->rig().cam_yaw_target, 90.0);
  s.frames(2);
  EXPECT_NEAR(s.hub->rig().camera->size, 20.0f, 5.0f);
}

TEST(WorldHub, UnusableStartValuesKeepTheDefaults) {
  StartValues sv;
  sv.hour = std::nan("");
  sv.cam_size = 0.0;
  sv.cam_yaw = INFINITY;
  sv.test_at = glm::dvec2(std::nan(""), 3.0);
  WorldHub a(sv);
  EXPECT_DOUBLE_EQ(a.sky().hour(), 17.0);
  EXPECT_DOUBLE_EQ(a.rig().cam_size, 15.0);
  EXPECT_DOUBLE_EQ(a.rig().cam_yaw, 45.0);
  EXPECT_FALSE(start_column(a.start()).has_value());
  sv.hour = 30.5;
  sv.test_at = glm::dvec2(1e40, -2.0);
  WorldHub b(sv);
  EXPECT_DOUBLE_EQ(b.sky().hour(), 6.5);
  ASSERT_TRUE(start_column(b.start()).has_value());
  EXPECT_DOUBLE_EQ(start_column(b.start())->x, 1.0e6);
}

TEST(WorldHub, CameraGlidesToItsTargetsOnWholeTexels) {
  Stage s(StartValues{});
  WorldHub& h = *s.hub;
  h.rig().turn(2);  // two presses of "cam_right"
  h.rig().cam_size = 24.0;
  h.step(1.0 / 60.0);
  EXPECT_NEAR(h.rig().cam_yaw, 45.0 + 90.0 * 10.0 / 60.0, 1e-6);
  EXPECT_NEAR(h.rig().camera->size, 15.0f + 9.0f * 10.0f / 60.0f, 1e-4);
  // Below 10 frames per second the camera jumps straight to its targets.
  h.step(0.2);
  EXPECT_NEAR(h.rig().cam_yaw, 135.0, 1e-9);
  EXPECT_NEAR(h.rig().camera->size, 24.0f, 1e-5);
  // The rig stands on whole texels of the 180-pixel-tall picture.
  const float texel = h.rig().camera->size / 180.0f;
  glm::mat3 B(h.rig().camera->global_transform());
  B = glm::mat3(glm::normalize(B[0]), glm::normalize(B[1]), glm::normalize(B[2]));
  glm::vec3 l = glm::transpose(B) * h.rig().cam_rig->position();
  EXPECT_NEAR(std::remainder(l.x, texel), 0.0f, 1e-3f);
  EXPECT_NEAR(std::remainder(l.y, texel), 0.0f, 1e-3f);
  // The clock runs at 24 hours per day length.
  const double before = h.sky().hour();
  h.step(120.0);
  EXPECT_NEAR(h.sky().hour(), std::fmod(before + 1.0, 24.0), 1e-9);
}

TEST(WorldHub, CharactersAndPortalsStandAtTheirPlaces) {
  StartValues sv;
  sv.test_at = glm::dvec2(3.5, 5.0);
  Stage s(sv);
  WorldInteraction* in = s.hub->interaction();
  ASSERT_TRUE(in);
  const auto places = npc_places();
  ASSERT_EQ(in->npcs.size(), places.size());
  for (size_t i = 0; i < places.size(); ++i) {
    Npc* n = in->npcs[i].get();
    ASSERT_TRUE(n);
    EXPECT_EQ(n->npc_id, places[i].id);
    EXPECT_EQ(n->global_position(), npc_world_position(places[i], s.hub->streaming().vox->world())) << n->npc_id;
  }
  EXPECT_EQ(in->npc("brann")->plate->text(), "Brann, Mercador");
  EXPECT_TRUE(in->npc("hilda")->smithy);
  // Seven portals: crypt, home stone, raid and the four deep dungeons, each on dry ground.
  std::vector<std::string> labels;
  for (Node* n : s.tree.group(kInteractableGroup))
    if (auto* p = dynamic_cast<Portal*>(n)) labels.push_back(p->label_text);
  ASSERT_EQ(labels.size(), 7u);
  EXPECT_EQ(labels[0], "[F] Entrar na Cripta do Musgo");
  EXPECT_EQ(labels[3], "[F] Entrar: Catacumbas de Malachar");
  for (const auto& [id, cell] : in->deep_entries)
    EXPECT_FALSE(s.hub->streaming().vox->world().is_wet(cell.x, cell.y)) << id;
  // The hero walks into the forge keeper for a second and a half: it never climbs onto her.
  actors::HeroBody* hero = s.hub->hero().body();
  ASSERT_TRUE(hero);
  const glm::vec3 hilda = in->npc("hilda")->global_position();
  s.hub->teleport_player(hilda + glm::vec3(0.0f, 0.0f, 1.6f));
  s.tree.step(1.0 / 60.0);
  const float y0 = hero->position().y;
  const glm::vec3 local = glm::transpose(s.hub->rig().cam_basis()) * glm::vec3(0.0f, 0.0f, -1.0f);
  float top = y0;
  for (int i = 0; i < 90; ++i) {
    hero->input.keys = glm::vec2(local.x, local.z);
    s.tree.step(1.0 / 60.0);
    top = std::max(top, hero->position().y);
  }
  EXPECT_LT(top, y0 + 0.2f);
  EXPECT_GT(hero->position().z, hilda.z);  // stopped by her box, in front of her
  // Near her, the key's target and the button's word are hers.
  EXPECT_TRUE(in->npc("hilda")->near_player());
  EXPECT_EQ(in->interact_label(), "Forja");
}

}  // namespace
}  // namespace vo::world
