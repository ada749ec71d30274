#include "game/shell/client/client_app.h"

#include <chrono>
#include <memory>
#include <thread>

#include <SDL.h>

#include "core/clock.h"
#include "core/log.h"
#include "game/net/client.h"
#include "game/shell/client/main_scene.h"
#include "game/shell/client/platform_bridge.h"
#include "game/shell/settings.h"
#include "game/shell/sfx.h"
#include "platform/render/renderer.h"
#include "platform/render/resources.h"
#include "platform/render/window.h"

namespace vo::shell {

namespace {

net::NetClient* g_net = nullptr;

std::unique_ptr<Sfx> make_sound_service(audio::Audio& a) {
  auto volumes = [] {
    Settings& s = settings();
    return Sfx::Volumes{s.get_v("vol_sfx").as_real(1.0), s.get_v("vol_voice").as_real(1.0),
                        s.get_v("vol_music").as_real(0.75)};
  };
  return std::make_unique<Sfx>(std::make_unique<AudioSoundBackend>(a), render::asset_path("assets/audio"),
                               volumes, [] { return mono_time() * 1000.0; });
}

}  // namespace

net::NetClient* net_service() { return g_net; }
void set_net_service(net::NetClient* n) { g_net = n; }

int run_client(int argc, char** argv) {
  log::open();
  log::printf("Volmir Online %s", VOLMIR_VERSION);
  CommandLine cli = CommandLine::parse(argc, argv);

  std::string err;
  render::WindowOptions wo;
  // A screenshot needs real drawing, also in runs that are otherwise headless (tests).
  if (cli.has("shot")) wo.mode = render::GraphicsMode::Gl;
  auto window = render::Window::open(wo, &err);
  if (!err.empty()) log::printf("janela: %s", err.c_str());
  render::Renderer renderer(window.get());

  std::unique_ptr<audio::Audio> audio = audio::Audio::open();
  log::printf("áudio: %s", audio->backend_name());
  std::unique_ptr<Sfx> sfx = make_sound_service(*audio);
  set_sfx_service(sfx.get());
  sfx->start();

  int code = 0;
  {
    input::Input in;
    set_client_input(&in);
    InputControls controls(in, window.get());
    set_client_controls(&controls);
    net::NetClient net(net::client_settings());  // "volmir/default_server", "volmir/fallback_ip"
    set_net_service(&net);
    SceneTree tree;
    auto* main = static_cast<MainScene*>(
        tree.set_scene(std::make_unique<MainScene>(std::move(cli), window.get(), &renderer)));
    double last = mono_time();
    while (!tree.quit_requested()) {
      in.begin_frame();
      in.pixel_scale = window->pixels_per_point();  // pointer positions in drawable pixels on dense screens
      if (!in.pump([&](const SDL_Event& e) { window->handle_event(e); })) tree.quit(0);
      double now = mono_time();
      double dt = std::min(now - last, 0.25);
      last = now;
      net.process(dt);
      tree.step(dt);
      sfx->frame(dt);  // runs whatever the tree's pause state
      renderer.draw_frame(tree);
      main->after_draw();
      window->swap();
      // Frame-rate cap.
      const double frame = 1.0 / std::max(1, main->fps_cap());
      const double spent = mono_time() - now;
      if (spent < frame) std::this_thread::sleep_for(std::chrono::duration<double>(frame - spent));
    }
    code = tree.exit_code();
    // The tree goes first (declared last), while the services its nodes use still exist.
  }
  set_client_input(nullptr);
  set_client_controls(nullptr);
  set_net_service(nullptr);
  set_sfx_service(nullptr);
  log::close();
  return code;
}

}  // namespace vo::shell
