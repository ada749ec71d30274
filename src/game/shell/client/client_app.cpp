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

std::unique_ptr<Sfx> make_sound_service(audio::Audio& a, Settings& settings) {
  auto volumes = [&settings] {
    return Sfx::Volumes{settings.get_v("vol_sfx").as_real(1.0), settings.get_v("vol_voice").as_real(1.0),
                        settings.get_v("vol_music").as_real(0.75)};
  };
  return std::make_unique<Sfx>(std::make_unique<AudioSoundBackend>(a), render::asset_path("assets/audio"),
                               volumes, [] { return mono_time() * 1000.0; });
}

}  // namespace

int run_client(int argc, char** argv) {
  log::open();
  log::printf("Volmir Online %s", VOLMIR_VERSION);
  CommandLine cli = CommandLine::parse(argc, argv);

  std::string err;
  render::WindowOptions wo;
  // A screenshot needs real drawing, also in runs that are otherwise headless (tests).
  if (cli.has("shot")) wo.mode = render::GraphicsMode::Gl;
  // "--window=WxH": the window's size in pixels (the front end and the HUD are laid out for it).
  if (cli.has("window")) {
    if (auto size = split_size(cli.text("window"))) {
      wo.width = size->first;
      wo.height = size->second;
    } else {
      log::printf("opção --window=%s recusada: use LARGURAxALTURA, de 160 a 8192; usando o padrão",
                  cli.text("window").c_str());
    }
  }
  // "--glthread=0": the driver's work stays on the program's thread (Mesa's threaded dispatch off).
  if (cli.has("glthread")) wo.threaded_gl = cli.whole("glthread", 1) != 0;
  auto window = render::Window::open(wo, &err);
  if (!err.empty()) log::printf("janela: %s", err.c_str());
  render::Renderer renderer(window.get());

  std::unique_ptr<audio::Audio> audio = audio::Audio::open();
  log::printf("áudio: %s", audio->backend_name());
  Settings settings(DeviceInfo::detect());
  std::unique_ptr<Sfx> sfx = make_sound_service(*audio, settings);
  sfx->start();

  int code = 0;
  {
    input::Input in;
    InputControls controls(in, window.get());
    net::NetClient net(net::client_settings());  // "volmir/default_server", "volmir/fallback_ip"
    SceneTree tree;
    auto* main = static_cast<MainScene*>(tree.set_scene(std::make_unique<MainScene>(
        std::move(cli), window.get(), &renderer, ShellServices{&settings, sfx.get(), &net, &in, &controls})));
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
      renderer.present();
      // Frame-rate cap.
      const double frame = 1.0 / std::max(1, main->fps_cap());
      const double spent = mono_time() - now;
      if (spent < frame) std::this_thread::sleep_for(std::chrono::duration<double>(frame - spent));
    }
    code = tree.exit_code();
    // The tree goes first (declared last), while the services its nodes use still exist.
  }
  log::close();
  return code;
}

}  // namespace vo::shell
