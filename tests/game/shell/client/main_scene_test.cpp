// The main scene in a real off-screen window, with a small stand-in world.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/config.h"
#include "core/files.h"
#include <SDL.h>

#include "game/shell/client/main_scene.h"
#include "game/shell/client/platform_bridge.h"
#include "game/shell/settings.h"
#include "platform/gfx/gl_env.h"
#include "platform/render/text.h"
#include "game/shell/temp_dir_test.h"

using namespace vo;
using namespace vo::shell;
namespace fs = std::filesystem;

namespace {

// A world of one clear colour, with a sun, an outline quad and one chunk's grass.
struct FakeWorld {
  // Black unless a test changes it, so bright pixels in a picture can only come from labels, boxes
  // or other things drawn over the world.
  glm::vec4 sky{0, 0, 0, 1};
  // Borrowed from the scene tree: null until build() runs, and valid only while the tree built for
  // this world lives.
  render::MultiMeshInstance3D* grass = nullptr;
  // The zoom callbacks read and write this number alone; the camera node keeps its own size.
  double cam_size = 15.0;
  // Builds the nodes under `parent`, which owns them, and returns raw pointers to them. The zoom
  // callbacks capture `this`, so they may be called only while this FakeWorld is alive.
  WorldHandle build(Node* parent) {
    WorldHandle h;
    auto* root = parent->add<Node3D>("World");
    auto* cam = root->add<render::Camera3D>("Camera");
    // Differs from `cam_size` on purpose: the label camera is later expected at 17, which proves
    // it follows this node and not the 15 of the zoom callbacks.
    cam->size = 17.0f;
    cam->set_position({3, 20, 9});
    auto env = std::make_shared<render::Environment>();
    env->background = render::Background::ClearColor;
    env->clear_color = sky;
    cam->environment = env;
    cam->make_current();
    h.sun = root->add<render::DirectionalLight3D>("Sun");
    h.outline_quad = root->add<Node3D>("Outline");
    grass = root->add<render::MultiMeshInstance3D>("Grass");
    // Large enough to show the density setting as a plain count: 1000 at the default, 250 at grass
    // index 1.
    grass->set_instance_count(1000);
    // No field of the handle set here points at the grass, so the scene must find it through the
    // tree, where this group marks it.
    grass->add_to_group("grass");
    h.root = root;
    h.camera = cam;
    h.has_hero = [] { return true; };
    h.cam_size = [this] { return cam_size; };
    h.set_cam_size = [this](double v) { cam_size = v; };
    return h;
  }
};

using Gl = render::testing::GlEnv;

// Runs a MainScene in the shared GL window with a data folder of its own. The tree owns the scene;
// the tests hold borrowed pointers into it.
class MainSceneGl : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    files::set_data_dir(dir_);
  }
  // The scene is destroyed while the fixture's settings and folder still exist, since it was
  // handed pointers to the former.
  void TearDown() override {
    tree_.reset();
    TempDirTest::TearDown();
  }
  // Starts a scene and returns it already running: the "class" option takes it past the login
  // screen, so callers can expect the world at once. The pointer dies with `tree_`, that is at the
  // next start() or reset. `w` is held by reference and must outlive the builder's use.
  MainScene* start(FakeWorld& w, std::vector<std::pair<std::string, std::string>> options = {}) {
    CommandLine cli;
    cli.set("class", "guardiao");
    for (const auto& [k, v] : options) cli.set(k, v);
    auto scene = std::make_unique<MainScene>(cli, Gl::get().window.get(), Gl::get().renderer.get(),
                                             ShellServices{&settings_, nullptr, nullptr, input_});
    // Must come before set_scene(), which starts the scene and with it the world.
    scene->set_world_builder([&w](Node* parent, const world::StartValues&) { return w.build(parent); });
    tree_ = std::make_unique<SceneTree>();
    return static_cast<MainScene*>(tree_->set_scene(std::move(scene)));
  }
  // Steps and draws in fixed 0.1 s frames, at no real-time pace. The sum of 0.1s is inexact:
  // frames(0.5) makes 5 steps, but frames(1.0) makes 11, because ten additions give slightly less
  // than 1.0.
  void frames(double seconds) {
    for (double t = 0; t < seconds; t += 0.1) {
      tree_->step(0.1);
      Gl::get().renderer->draw_frame(*tree_);
    }
  }
  // The services the scene is handed, as the client program hands them.
  Settings& settings() { return settings_; }
  // Takes effect at the next start(), which copies the pointer into the services. The caller keeps
  // ownership.
  void set_client_input(input::Input* in) { input_ = in; }
  Settings settings_{DeviceInfo::detect()};
  input::Input* input_ = nullptr;
  // Declared last, so it is destroyed before the settings its scene points to.
  std::unique_ptr<SceneTree> tree_;
};

}  // namespace

// The world is drawn into a scaled target and the names into one of full window size. Options are
// first checked at their defaults, then changed on the running scene through apply_settings().
TEST_F(MainSceneGl, TargetsFollowTheOptions) {
  ASSERT_TRUE(Gl::get().ok()) << "no OpenGL 3.3 window";
  FakeWorld w;
  MainScene* m = start(w);
  ASSERT_TRUE(m->world_started());
  // Kept for the comparisons below and to restore the window, which other tests share.
  const glm::ivec2 win = Gl::get().window->size();
  EXPECT_EQ(m->viewport()->size(), win / 2);  // the default resolution 0.5
  EXPECT_EQ(m->label_vp()->size(), win);
  ASSERT_NE(m->view()->shader, nullptr);
  EXPECT_EQ(m->view()->filter, render::Filter::Nearest);
  EXPECT_EQ(w.grass->visible_count(), 1000);
  // The world camera must skip the label layer, or names would be drawn a second time in the
  // scaled picture.
  EXPECT_EQ(m->world_camera_mask() & LABEL_LAYER, 0u);
  frames(0.2);
  EXPECT_TRUE(m->label_view()->visible);
  EXPECT_EQ(m->label_cam()->size, 17.0f);
  EXPECT_EQ(m->label_cam()->cull_mask, LABEL_LAYER);
  EXPECT_TRUE(m->world_sun()->shadow_enabled);
  EXPECT_EQ(Gl::get().renderer->shadow_map_size(), 4096);

  // A label made by any part after start-up draws only in the label pass.
  auto* label = w.grass->parent()->add<render::Label3D>("Name", "Aldric");
  // No frame has run since the label was added, so it was moved to its layer on joining the tree,
  // not by a later step.
  EXPECT_EQ(label->layers, LABEL_LAYER);
  EXPECT_FALSE(label->cast_shadow);

  // The very object the scene points to. Setting an index does not touch the picture until
  // apply_settings() runs.
  Settings& s = settings();
  s.set_index("style", 1);
  s.set_index("res", 3);
  s.set_index("grass", 1);
  s.set_index("shadows", 0);
  s.set_index("outline", 1);
  m->apply_settings();
  EXPECT_EQ(m->view()->shader, nullptr);
  EXPECT_EQ(m->view()->filter, render::Filter::Linear);
  EXPECT_EQ(m->viewport()->size(), win);
  // Index 1 keeps a quarter of the blades: 1000 / 4 = 250.
  EXPECT_EQ(w.grass->visible_count(), 250);
  EXPECT_FALSE(m->world_sun()->shadow_enabled);
  EXPECT_EQ(Gl::get().renderer->shadow_map_size(), 4096);  // left alone
  EXPECT_FALSE(static_cast<Node3D*>(w.grass->parent()->find_child("Outline"))->visible());
  EXPECT_FALSE(m->fps_label()->visible);
  s.set_index("show_fps", 1);
  m->apply_settings();
  frames(0.6);
  EXPECT_TRUE(m->fps_label()->visible);
  EXPECT_EQ(m->fps_text(), "FPS 10");  // ten frames of 0.1 s each second
  // Drawn over the black world: white text from 30 pixels left of the centre, 4 from the top.
  render::Image shown = Gl::get().renderer->read_window();
  shown.save_png(render::testing::out_path("fps_label.png"));
  int white = 0, elsewhere = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < win.x; ++x) {
      // The background is black, so the red channel alone tells a white pixel.
      const bool lit = shown.pixel(x, y).r > 200;
      const bool in_label = x >= win.x / 2 - 30 && x < win.x / 2 + 60 && y >= 4;
      (in_label ? white : elsewhere) += lit;
    }
  EXPECT_GT(white, 20);
  EXPECT_EQ(elsewhere, 0);

  // The window shrinks: both targets follow, never below 64 x 36.
  Gl::get().window->set_size({100, 50});
  s.set_index("res", 0);
  m->apply_settings();
  // Both sides meet the floor: even at half scale 100 x 50 would give 50 x 25. The label target is
  // not scaled and keeps the window's size.
  EXPECT_EQ(m->viewport()->size(), glm::ivec2(64, 36));
  EXPECT_EQ(m->label_vp()->size(), glm::ivec2(100, 50));
  Gl::get().window->set_size(win);
}

// With antialiasing index 3 (4 samples) the scene looks at its picture after 1.5 s. An all-black
// one is taken as a failure and drops the option to index 1; a bright sky keeps it at 3.
TEST_F(MainSceneGl, BlackPictureUnderMultisamplingFallsBackToFxaa) {
  ASSERT_TRUE(Gl::get().ok()) << "no OpenGL 3.3 window";
  struct Case {
    glm::vec4 sky;
    int aa_after;
  };
  const Case cases[] = {{{0, 0, 0, 1}, 1}, {{0.8f, 0.8f, 0.9f, 1}, 3}};
  for (const Case& c : cases) {
    // Written anew for each case, because the first one leaves 1 in this file. It must exist
    // before start(), which loads it.
    ASSERT_TRUE(files::write_atomic(dir_ / "opcoes.cfg",
                                    std::string_view("[opcoes]\naa=3\n[seguras]\naa=3\n[estado]\npendente=false\nversao=2\n")));
    FakeWorld w;
    w.sky = c.sky;
    MainScene* m = start(w);
    EXPECT_EQ(m->viewport()->msaa, 4);
    EXPECT_DOUBLE_EQ(m->black_check_timer(), 1.5);
    // 12 steps, 1.2 s: short of the 1.5 s check. The 5 steps below bring it to 1.7 s.
    frames(1.2);
    EXPECT_EQ(settings().index("aa"), 3);  // not before 1.5 s
    frames(0.5);
    EXPECT_EQ(settings().index("aa"), c.aa_after);
    ConfigFile f;
    // Read back from disk: the fallback has to reach both sections, not just the settings in
    // memory.
    ASSERT_TRUE(f.load(dir_ / "opcoes.cfg"));
    EXPECT_EQ(f.get("opcoes", "aa").as_int(), c.aa_after);
    EXPECT_EQ(f.get("seguras", "aa").as_int(), c.aa_after);
    if (c.aa_after == 1) {
      EXPECT_EQ(m->viewport()->msaa, 0);
      EXPECT_TRUE(m->viewport()->fxaa);
    }
    // Holds for both cases: a picture that passes uses up the timer too.
    EXPECT_LE(m->black_check_timer(), 0.0);
  }
}

// No frame is stepped here, so every result below comes straight from feed().
TEST_F(MainSceneGl, ShellInputZoomsAndSwitchesTheLayout) {
  ASSERT_TRUE(Gl::get().ok()) << "no OpenGL 3.3 window";
  input::Input in;
  // Before start(), which hands the pointer to the scene.
  set_client_input(&in);
  FakeWorld w;
  MainScene* m = start(w);
  auto wheel = [&](float y) {
    input::InputEvent e;
    e.type = input::InputEvent::WheelMove;
    e.wheel = {0.0f, y};
    in.feed(e);
  };
  for (int i = 0; i < 10; ++i) wheel(1.0f);
  // Ten notches of 1.5 from 15 would reach 0; the zoom stops at 10. One notch back then gives
  // 11.5.
  EXPECT_EQ(w.cam_size, 10.0);
  wheel(-1.0f);
  EXPECT_EQ(w.cam_size, 11.5);
  EXPECT_TRUE(in.map.has_action("quests"));

  auto key = [&](int sc, bool repeat) {
    input::InputEvent e;
    e.type = input::InputEvent::KeyDown;
    e.scancode = sc;
    e.repeat = repeat;
    in.feed(e);
  };
  EXPECT_EQ(m->hud_mode(), "pc");
  key(SDL_SCANCODE_F10, false);
  key(SDL_SCANCODE_F10, true);  // a held key switches once
  EXPECT_EQ(m->hud_mode(), "mobile");
  key(SDL_SCANCODE_F10, false);
  EXPECT_EQ(m->hud_mode(), "pc");

  // The back button: the exit box opens, a second press hides it; "Continuar" keeps playing,
  // "Sair" quits.
  input::InputEvent back;
  back.type = input::InputEvent::GoBack;
  in.feed(back);
  EXPECT_TRUE(m->exit_box_showing());
  in.feed(back);
  EXPECT_FALSE(m->exit_box_showing());
  auto click = [&](const BoxRect& r) {
    input::InputEvent e;
    e.type = input::InputEvent::MouseDown;
    e.button = 1;
    // The layout is in window pixels, so the middle of a button's rectangle is a valid click
    // position.
    e.position = glm::vec2(r.pos + r.size / 2);
    in.feed(e);
    return e.handled;
  };
  in.feed(back);
  ASSERT_EQ(m->exit_box()->layout().buttons.size(), 2u);
  wheel(1.0f);  // the box keeps the wheel from the camera
  EXPECT_EQ(w.cam_size, 11.5);
  click(m->exit_box()->layout().buttons[1]);
  EXPECT_FALSE(m->exit_box_showing());
  EXPECT_FALSE(tree_->quit_requested());
  in.feed(back);
  click(m->exit_box()->layout().buttons[0]);
  EXPECT_TRUE(tree_->quit_requested());
  // `in` is a local and dies before TearDown(), so the scene that points to it has to go first.
  tree_.reset();
  set_client_input(nullptr);
}

// A white name plate straight ahead of the camera shows over the black world, and `nolabels`
// leaves it out of the window.
TEST_F(MainSceneGl, NolabelsLeavesFloatingLabelsOutOfTheWindow) {
  ASSERT_TRUE(Gl::get().ok()) << "no OpenGL 3.3 window";
  struct Case {
    bool nolabels;
    bool plate_shown;
  } cases[] = {{false, true}, {true, false}};
  for (const Case& c : cases) {
    FakeWorld w;
    MainScene* m = start(w, c.nolabels ? std::vector<std::pair<std::string, std::string>>{{"nolabels", "1"}}
                                       : std::vector<std::pair<std::string, std::string>>{});
    ASSERT_TRUE(m->world_started());
    auto* plate = w.grass->parent()->add<render::Label3D>("Plate", "Lobo Cinzento");
    plate->pixel_size = 0.05f;
    plate->set_position({3, 20, -10});
    frames(1.0);  // past the loading screen's fade
    EXPECT_EQ(m->label_view()->visible, !c.nolabels);
    render::Image shown = Gl::get().renderer->read_window();
    // An empty picture would count no lit pixels and let the `nolabels` case pass without testing
    // anything.
    ASSERT_FALSE(shown.empty());
    shown.save_png(render::testing::out_path(c.nolabels ? "nolabels.png" : "labels.png"));
    int lit = 0;
    for (int y = 0; y < shown.height; ++y)
      for (int x = 0; x < shown.width; ++x) lit += shown.pixel(x, y).r > 200;
    if (c.plate_shown)
      EXPECT_GT(lit, 50) << "the plate draws";
    else
      EXPECT_EQ(lit, 0) << "nothing of the plate reaches the window";
    tree_.reset();
  }
}

// `perf` reports every 4 s of frame time: the frames per second, the frame's draws, and each
// target's own objects and draws; `framelog` names every frame slower than 50 ms.
TEST_F(MainSceneGl, PerfAndFramelogReports) {
  ASSERT_TRUE(Gl::get().ok()) << "no OpenGL 3.3 window";
  FakeWorld w;
  MainScene* m = start(w, {{"perf", "1"}, {"framelog", "1"}});
  auto* box = w.grass->parent()->add<render::MeshInstance3D>(
      render::Mesh::from_data(render::mesh_box({2, 2, 2})), render::make_lit({1, 1, 1, 1}), "Box");
  box->set_position({3, 20, -10});  // straight ahead of the camera
  ASSERT_TRUE(m->world_started());
  ::testing::internal::CaptureStdout();
  // 42 steps, 4.2 s: past the first report at 4 s and far from a second.
  frames(4.15);
  const std::string out = ::testing::internal::GetCapturedStdout();
  // Each step is 100 ms, twice the 50 ms limit.
  EXPECT_NE(out.find("FRAME lento 100 ms"), std::string::npos) << out;
  const size_t perf = out.find("PERF fps=10 mem=");
  ASSERT_NE(perf, std::string::npos) << out;
  EXPECT_EQ(out.find("PERF", perf + 1), std::string::npos) << "one report in 4 s";
  // -1 marks a number that was not read; sscanf must fill all six.
  int wo = -1, wd = -1, lo = -1, ld = -1, to = -1, td = -1;
  const size_t vp = out.find("VIEWPORTS ");
  ASSERT_NE(vp, std::string::npos) << out;
  ASSERT_EQ(std::sscanf(out.c_str() + vp, "VIEWPORTS mundo: obj=%d draw=%d nomes: obj=%d draw=%d tela: obj=%d draw=%d",
                        &wo, &wd, &lo, &ld, &to, &td),
            6)
      << out.substr(vp, 120);
  EXPECT_GE(wo, 1);     // the box
  EXPECT_GT(wd, wo);    // and the finishing pass
  EXPECT_EQ(lo, 0);     // no label in view
  EXPECT_GE(to, 1);     // the world's picture over the window
  EXPECT_GE(td, to);
}

TEST_F(MainSceneGl, AlertShowsAModalBoxUntilConfirmed) {
  ASSERT_TRUE(Gl::get().ok()) << "no OpenGL 3.3 window";
  input::Input in;
  set_client_input(&in);
  FakeWorld w;
  // A white world, so that the dark panel stands out in the pixel checks.
  w.sky = {1, 1, 1, 1};
  MainScene* m = start(w);
  m->alert("Esse nome já existe. Escolha outro.");
  MessageBox* box = m->open_box();
  ASSERT_NE(box, nullptr);
  frames(0.1);
  render::Image pic = Gl::get().renderer->read_window();
  ASSERT_FALSE(pic.empty());
  pic.save_png(render::testing::out_path("message_box.png"));
  // Used only before Return closes the box, since `l` may refer into it.
  const BoxLayout& l = box->layout();
  EXPECT_EQ(l.panel.size, glm::ivec2(420, 150));
  EXPECT_EQ(l.panel.pos + l.panel.size / 2, pic.width > 0 ? glm::ivec2(pic.width, pic.height) / 2 : glm::ivec2(0));
  // The button lies along the bottom of the panel, drawn where the layout says.
  ASSERT_EQ(l.buttons.size(), 1u);
  EXPECT_GT(l.buttons[0].pos.y, l.panel.pos.y + l.panel.size.y / 2);
  // Four pixels in from the corner, to stay clear of the caption.
  glm::u8vec4 inside = pic.pixel(l.buttons[0].pos.x + 4, l.buttons[0].pos.y + 4);
  EXPECT_NEAR(inside.g, 92, 6);
  EXPECT_LT(inside.r, 100);
  glm::u8vec4 above = pic.pixel(l.panel.pos.x + 6, l.panel.pos.y + 6);
  EXPECT_LT(above.r + above.g + above.b, 150);  // the dark panel over the white world
  input::InputEvent ret;
  ret.type = input::InputEvent::KeyDown;
  ret.scancode = SDL_SCANCODE_RETURN;
  in.feed(ret);
  frames(0.1);
  EXPECT_EQ(m->open_box(), nullptr);
  // The text outlives the box it was shown in.
  EXPECT_EQ(m->last_alert(), "Esse nome já existe. Escolha outro.");
  tree_.reset();
  set_client_input(nullptr);
}

// Pure arithmetic, no window: (1280 - 360) / 2 = 460 and (720 - 140) / 2 = 290.
TEST(MessageBoxLayout, CentredAndScaled) {
  BoxLayout l = layout_box({1280, 720}, {360, 140}, 2, 1.0f);
  EXPECT_EQ(l.panel.pos, glm::ivec2(460, 290));
  ASSERT_EQ(l.buttons.size(), 2u);
  EXPECT_EQ(l.buttons[0].pos.y, l.buttons[1].pos.y);
  EXPECT_LT(l.buttons[0].pos.x + l.buttons[0].size.x, l.buttons[1].pos.x);
  EXPECT_TRUE(l.panel.contains(glm::vec2(l.buttons[1].pos + l.buttons[1].size)));
  BoxLayout big = layout_box({1280, 720}, {360, 140}, 1, 1.4f);
  // The scale applies to the panel: 360 x 1.4 = 504, 140 x 1.4 = 196.
  EXPECT_EQ(big.panel.size, glm::ivec2(504, 196));
  BoxLayout tiny = layout_box({200, 100}, {420, 150}, 1, 1.0f);
  EXPECT_EQ(tiny.panel.size, glm::ivec2(200, 100));  // never larger than the window
  EXPECT_EQ(tiny.panel.pos, glm::ivec2(0, 0));
}
