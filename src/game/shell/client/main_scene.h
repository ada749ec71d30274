// The client's main scene: start-up order, the two render targets with their full-window
// pictures, the graphics options, the start mode, the screenshot, the world entry and the shell's
// own input. Everything it creates is its child.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/value.h"
#include "game/frontend/client/char_creator.h"
#include "game/frontend/client/class_select.h"
#include "game/frontend/client/loading_screen.h"
#include "game/frontend/client/login_screen.h"
#include "game/frontend/client/slot_screen.h"
#include "game/services/services.h"
#include "game/shell/cli.h"
#include "game/shell/crash_report.h"
#include "game/shell/client/message_box.h"
#include "game/shell/client/overlay_item.h"
#include "game/shell/world_setup.h"
#include "platform/render/nodes.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/scene/node.h"

namespace vo::input {
struct InputEvent;
class Input;
}
namespace vo::net {
class NetClient;
}
namespace vo::ui {
class Layer;
}

namespace vo::shell {

// The render layer that only the label camera sees.
inline constexpr uint32_t LABEL_LAYER = 2;

// Builds the play world for `_start` under `parent` (the world render target) and returns its root;
// the handle names the parts the shell reaches. The default builds the world hub.
struct WorldHandle {
  Node* root = nullptr;
  render::Camera3D* camera = nullptr;
  render::DirectionalLight3D* sun = nullptr;
  Node3D* outline_quad = nullptr;
  std::function<bool()> has_hero;
  // Loaded chunks among the 3 x 3 around the hero (9 when it cannot tell, as in an instance).
  std::function<int()> loaded_chunks;
  // The camera's orthographic size that the hub eases toward.
  std::function<double()> cam_size;
  std::function<void(double)> set_cam_size;
  // The terrain's load radius in chunks (the "dist" option).
  std::function<void(int)> set_load_radius;
  // The world's HUD: whether there is one, whether a window of it is open, its layout, its
  // banner and log, its visibility and the `hudoff` hook (children a to b hidden, every child's
  // name returned).
  std::function<bool()> has_hud, hud_window_open;
  std::function<void(const std::string&)> set_hud_mode, hud_log;
  std::function<void(const std::string&, double)> hud_message;
  std::function<void(bool)> show_hud;
  std::function<std::vector<std::string>(int, int)> hud_off;
  // The `open` hook: opens the HUD's window of that name.
  std::function<void(const std::string&)> open_window;
  // Online play: enters the server's world with the chosen character's record; and the network
  // self-test's walk for a client letter, calling back once it met the other client.
  std::function<void(net::NetClient&, const Value&)> go_online;
  std::function<void(net::NetClient&, const std::string&, std::function<void()>)> net_test_walk;
};
using WorldBuilder = std::function<WorldHandle(Node* parent, const world::StartValues& start)>;

class Settings;
class Sfx;

// What the client program hands to the main scene. Without an options store the scene keeps one
// of its own; without a sound service, Net service or input it does without them.
struct ShellServices {
  Settings* settings = nullptr;
  Sfx* sfx = nullptr;
  net::NetClient* net = nullptr;
  input::Input* input = nullptr;
  services::Controls* controls = nullptr;  // the input as the world reads it
};

class MainScene : public Node {
 public:
  MainScene(CommandLine cli, render::Window* window, render::Renderer* renderer, ShellServices services = {});
  ~MainScene() override;

  const CommandLine& cli() const { return cli_; }
  void set_world_builder(WorldBuilder b) { world_builder_ = std::move(b); }

  // Applies every graphics option (start-up, world entry, the options window, the watchdog).
  void apply_settings();
  void resize();
  // Enters the world (once per run); with a server character's record, online.
  void start(const std::string& class_id, ValueDict appearance = {}, const Value& net_char = Value());

  // The front end: each screen frees the one before it; none is open once the world starts.
  void open_login();
  void open_slots(Value slots = {});
  void open_select();
  void open_creator(const std::string& class_id);
  frontend::LoginScreen* login_screen() const { return login_.get(); }
  frontend::SlotScreen* slots_screen() const { return slots_ui_.get(); }
  frontend::ClassSelect* select_screen() const { return select_.get(); }
  frontend::CharCreator* creator_screen() const { return creator_.get(); }
  frontend::LoadingScreen* loading_screen() const { return loading_.get(); }
  // The server's record of the chosen or created hero; empty offline.
  const Value& net_char() const { return net_char_; }
  // Whether the flow waits for the server's answer to a selection or creation.
  bool waiting_for_char() const { return waiting_ != CharWait::None; }
  // A modal message; printed to the console as well.
  void alert(const std::string& text);
  const std::string& last_alert() const { return last_alert_; }
  // The box on top that takes input, or null.
  MessageBox* open_box() const;

  // Input events before anything else sees them: a message box, then the widget layers (topmost
  // first) may take them; the shell's own keys and the wheel zoom act on what is left.
  void handle_event(input::InputEvent& e);
  // Window close request or application pause: the flag goes, saves happen.
  void on_close_request();
  void on_pause();
  void on_resume();
  // Called by the frame loop after the frame is drawn and before it is presented.
  void after_draw();

  StartMode start_mode() const { return mode_; }
  bool world_started() const { return world_.root != nullptr; }
  render::RenderTarget* viewport() const { return viewport_; }
  render::RenderTarget* label_vp() const { return label_vp_; }
  render::ScreenPicture* view() const { return view_; }
  render::ScreenPicture* label_view() const { return label_view_; }
  FpsLabel* fps_label() const { return fps_lbl_; }
  const std::string& fps_text() const { return fps_lbl_->text; }
  render::Camera3D* label_cam() const { return label_cam_; }
  double black_check_timer() const { return black_check_t_; }
  uint32_t world_camera_mask() const { return world_.camera ? world_.camera->cull_mask : 0u; }
  render::DirectionalLight3D* world_sun() const { return world_.sun; }
  int fps_cap() const { return fps_cap_; }
  bool show_fps() const { return show_fps_; }
  double fps() const { return fps_; }
  const std::string& hud_mode() const { return hud_mode_; }
  bool exit_box_showing() const { return exit_dlg_ && exit_dlg_->showing(); }
  MessageBox* exit_box() const { return exit_dlg_; }
  // The phone's back button (the platform no longer quits on it).
  void on_back_press();

 protected:
  void ready() override;
  void process(double dt) override;

 private:
  void build_targets();
  void pick_start_mode();
  // The network self-test's login and character steps, then the world entry online.
  void start_net_test();
  // Online play from the world entry: the server's world with `net_char`, the lost-connection
  // notice and, for the self-test, its walk.
  void enter_online(const Value& net_char);
  void check_black();
  void follow_world_camera();
  void update_fps_label(double dt);
  // The 2D layer over the window: the widget layers, then the visible overlay items among the
  // children, in order. Painted and uploaded at the frame's start (prepare_overlay), then drawn
  // when the renderer asks.
  void prepare_overlay(glm::ivec2 window_size);
  void draw_overlay(glm::ivec2 window_size);
  void paint_overlay(glm::ivec2 window_size);
  bool overlay_painted_ = false;
  std::vector<ui::Layer*> ui_layers() const;
  // `perf` and `framelog` reports while the world exists.
  void diagnostics();
  void alert_hud(const std::string& text, double seconds);
  // Online: asks the server to save the character now. Returns whether it did.
  bool save_before_leaving();
  Settings& settings() const { return *services_.settings; }
  bool has_hud() const { return world_.has_hud && world_.has_hud(); }
  bool hud_window_open() const { return world_.hud_window_open && world_.hud_window_open(); }
  // The `nohud` and `hudoff` start hooks.
  void hud_hooks();
  // The `open` hook, after the online entry (3.5 s later with `taptest`).
  void open_hook();
  // Screen flow.
  void close_front();
  void play_menu_music();
  void on_slot_play(int slot);
  void on_slot_create(int slot);
  void on_creator_done(const Value& app);
  void on_char_result(bool ok, const std::string& msg, const Value& data);
  void watch_connection();
  // The loading screen's gate: progress from the loaded ground; closes it when it stands.
  void loading_gate();
  void start_from_front(const std::string& class_id, ValueDict appearance);

  CommandLine cli_;
  render::Window* window_;
  render::Renderer* renderer_;
  std::unique_ptr<Settings> own_settings_;
  ShellServices services_;
  WorldBuilder world_builder_;
  StartMode mode_ = StartMode::Login;

  render::RenderTarget* viewport_ = nullptr;
  render::ScreenPicture* view_ = nullptr;
  render::ShaderRef post_;
  render::RenderTarget* label_vp_ = nullptr;
  render::Camera3D* label_cam_ = nullptr;
  render::ScreenPicture* label_view_ = nullptr;
  uint64_t size_serial_ = 0;
  std::unique_ptr<render::Canvas2D> canvas_;
  FpsLabel* fps_lbl_ = nullptr;
  int overlay_items_ = 0, overlay_draws_ = 0;  // what the last 2D layer drew
  double fps_t_ = 0.0;
  int fps_frames_ = 0;
  double last_real_ = -1.0;
  double perf_t_ = 0.0;
  int perf_frames_ = 0;

  WorldHandle world_;
  bool started_ = false;
  ScopedConnection lost_c_;
  std::string last_alert_;

  ShotPlan shot_;
  double elapsed_ = 0.0;
  bool shot_done_ = false;
  bool shot_due_ = false;

  double black_check_t_ = -1.0;
  bool show_fps_ = false;
  double fps_ = 0.0;
  int fps_cap_ = 120;
  double gate_t_ = -1.0;  // loading gate: seconds since it opened; negative when closed
  Ref<frontend::LoginScreen> login_;
  Ref<frontend::SlotScreen> slots_ui_;
  Ref<frontend::ClassSelect> select_;
  Ref<frontend::CharCreator> creator_;
  Ref<frontend::LoadingScreen> loading_;
  Value net_char_;
  enum class CharWait { None, Play, Create };
  CharWait waiting_ = CharWait::None;
  std::string create_class_;
  bool net_session_ = false;  // the front end is logged in to a server
  // A start from the front end waits two frames behind the loading screen.
  int start_frames_ = -1;
  std::string start_class_;
  ValueDict start_app_;
  std::string hud_mode_ = "pc";
  int cancel_frames_ = 0;  // frames until the back button's cancel press is released
  MessageBox* exit_dlg_ = nullptr;  // created at the first back press that needs it
  std::vector<Ref<MessageBox>> alerts_;

  std::unique_ptr<BackgroundPost> crash_post_;
  std::unique_ptr<CrashReporter> crash_;
};

// Whether this run has no display of its own (no crash report, no flag).
bool headless_run(const render::Window* window);

}  // namespace vo::shell
