/*
 * Brings the client's scene up, enters the world and does the shell's share of every frame.
 * ready() loads the options before it builds the render targets, because their sizes come from
 * those options, and it picks the start mode last, since that step may enter the world at once.
 * start() gets a WorldHandle from the world builder; its callbacks may be empty, so the code here
 * tests each one before calling it. Within a frame, process() runs first, then the two overlay
 * callbacks held by the renderer, then after_draw(), which writes the screenshot that process() or
 * the self-test marked as due.
 */
#include "game/shell/client/main_scene.h"

#include <cstdio>
#include <cxxabi.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <typeinfo>

#include <SDL.h>
#include <epoxy/gl.h>
#include <glm/trigonometric.hpp>

#include "core/files.h"
#include "core/log.h"
#include "game/models/appearance.h"
#include "game/models/vox_file.h"
#include "game/net/client.h"
#include "game/shell/client/client_app.h"
#include "game/shell/client/net_test.h"
#include "game/shell/client/platform_bridge.h"
#include "game/shell/diagnostics.h"
#include "game/shell/graphics_plan.h"
#include "platform/ui/layer.h"
#include "game/shell/settings.h"
#include "game/shell/sfx.h"
#include "game/shell/shell_input.h"
#include "game/windows/client/hud_windows.h"
#include "game/world/client/hud.h"
#include "game/world/client/net_test_walk.h"
#include "game/world/client/world_hub.h"
#include "platform/input/input.h"
#include "platform/render/text.h"
#include "platform/scene/timers.h"

namespace vo::shell {

namespace {

// Used twice: ready() sends it to the log, and start() shows it on the HUD, which does not exist
// until the world does.
const char* const kRecoveredText =
    "O jogo fechou com as opções gráficas anteriores: voltamos às que funcionavam.";

// The node's class name without its namespaces ("MeshInstance3D", "WorldHub").
std::string kind_of(const Node* n) {
  int status = 0;
  const char* raw = typeid(*n).name();
  // The demangler returns a malloc buffer that the caller frees. On failure d is null, which free
  // accepts, and the raw name is used instead. The text must be copied into s before the buffer
  // goes.
  char* d = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
  std::string s = status == 0 && d ? d : raw;
  std::free(d);
  size_t colon = s.rfind("::");
  return colon == std::string::npos ? s : s.substr(colon + 2);
}

// Calls fn on the node itself and then on its descendants, each parent before its children, so a
// count made with it includes the starting node.
void walk(const Node* n, const std::function<void(const Node*)>& fn) {
  fn(n);
  for (const auto& c : n->children()) walk(c.get(), fn);
}

// False for a node that is not a VisualInstance3D, so timers, layers and plain group nodes never
// count as objects in the PERF line.
bool shown(const Node* n) {
  auto* v = dynamic_cast<const render::VisualInstance3D*>(n);
  return v && v->is_visible_in_tree();
}

// Joins the system name and the kernel release, as in "Linux 6.1.0"; empty when uname fails, so
// the crash report still goes on without it.
std::string os_version() {
  struct utsname u {};
  if (uname(&u) != 0) return "";
  return std::string(u.sysname) + " " + u.release;
}

// The world hub with the start values of the command line, the options store, the sounds and the
// program's controls.
WorldHandle hub_world(Node* parent, const world::StartValues& s, const services::Services& services) {
  // The override has to be in place before the hub is created, or whatever the hub loads while it
  // is being built would still use the normal folder.
  if (s.novox) models::set_dir_override("__sem_vox__/");
  auto* hub = parent->add<world::WorldHub>(s, services, windows::make_hud_windows);
  WorldHandle h;
  h.root = hub;
  h.camera = hub->rig().camera;
  h.sun = hub->sky().sun;
  h.outline_quad = hub->rig().outline_quad;
  // The callbacks below keep a bare pointer to the hub, so the handle must not be called once the
  // hub is freed. They ask for hub->hud() at each call instead of keeping it, because there may be
  // no HUD; the call then does nothing or returns an empty result.
  h.has_hero = [hub] { return hub->hero().has_hero(); };
  h.loaded_chunks = [hub] { return hub->loaded_chunks(); };
  h.cam_size = [hub] { return hub->rig().cam_size; };
  h.set_cam_size = [hub](double v) { hub->rig().cam_size = v; };
  h.set_load_radius = [hub](int r) { hub->streaming().set_load_radius(r); };
  h.has_hud = [hub] { return hub->hud() != nullptr; };
  h.hud_window_open = [hub] { return hub->hud() && hub->hud()->ui_open(); };
  h.set_hud_mode = [hub](const std::string& m) {
    if (world::Hud* hud = hub->hud()) hud->set_mode(m);
  };
  h.hud_log = [hub](const std::string& t) {
    if (world::Hud* hud = hub->hud()) hud->log_msg(t);
  };
  h.hud_message = [hub](const std::string& t, double s) {
    if (world::Hud* hud = hub->hud()) hud->message(t, s);
  };
  h.show_hud = [hub](bool on) {
    if (world::Hud* hud = hub->hud()) hud->visible = on;
  };
  h.hud_off = [hub](int a, int b) {
    world::Hud* hud = hub->hud();
    return hud ? hud->hide_children(a, b) : std::vector<std::string>{};
  };
  h.open_window = [hub](const std::string& name) {
    if (world::Hud* hud = hub->hud()) windows::open_named(*hud, name);
  };
  h.go_online = [hub](net::NetClient& n, const Value& c) { hub->go_online(n, c); };
  h.net_test_walk = [hub](net::NetClient& n, const std::string& letter, std::function<void()> met) {
    hub->add<world::NetTestWalk>(*hub, n, letter, std::move(met));
  };
  return h;
}

// Translates the renderer's device facts into the form the options store takes.
DeviceInfo store_device(const render::DeviceInfo& d) {
  DeviceInfo s;
  s.mobile = d.is_mobile;
  // A negative size is raised to 0 before the cast, which would otherwise wrap it to a huge
  // unsigned number. 2048 MB becomes 2147483648 bytes.
  s.mem_bytes = uint64_t(d.memory_mb > 0 ? d.memory_mb : 0) * 1048576ull;
  s.cores = d.cpu_count;
  s.screen_w = d.screen_size.x;
  s.screen_h = d.screen_size.y;
  s.dpi = d.screen_dpi;
  return s;
}

}  // namespace

// A missing or null window decides at once. After that either variable can make the run headless,
// but neither can force the opposite: with VOLMIR_HEADLESS=0 and SDL_VIDEODRIVER=dummy the answer
// is still true.
bool headless_run(const render::Window* window) {
  if (!window || window->is_null()) return true;
  const char* h = std::getenv("VOLMIR_HEADLESS");
  if (h && *h && std::string_view(h) != "0") return true;
  const char* v = std::getenv("SDL_VIDEODRIVER");
  return v && (std::string_view(v) == "offscreen" || std::string_view(v) == "dummy");
}

MainScene::MainScene(CommandLine cli, render::Window* window, render::Renderer* renderer, ShellServices services)
    : Node("Main"), cli_(std::move(cli)), window_(window), renderer_(renderer), services_(services),
      canvas_(std::make_unique<render::Canvas2D>()) {
  // settings() dereferences the pointer without a test, so it must be filled here, before any
  // other method runs.
  if (!services_.settings) {
    own_settings_ = std::make_unique<Settings>(DeviceInfo::detect());
    services_.settings = own_settings_.get();
  }
  // The services are read when the world is built, not now. A builder given through
  // set_world_builder() replaces this one, and has to be set before start() to have an effect.
  world_builder_ = [this](Node* parent, const world::StartValues& s) {
    return hub_world(parent, s, services::Services{services_.settings, services_.sfx, services_.controls});
  };
}

// The renderer can outlive the scene, as it does in run_client, and both callbacks capture this.
// Left in place they would call into a destroyed object at the next draw.
MainScene::~MainScene() {
  if (renderer_) {
    renderer_->overlay = nullptr;
    renderer_->overlay_prepare = nullptr;
  }
}

void MainScene::ready() {
  if (input::Input* in = services_.input) {
    register_actions(in->map);
    // Sees every event first and lets it pass on.
    in->add_listener(life_token(), [this](input::InputEvent& e) { handle_event(e); }, 1000);
  }
  // Values that would crash a later part are refused here, each with a line naming the option.
  for (const std::string& l : cli_.refuse_bad_values()) log::line(l);
  for (const std::string& l : cli_.unknown_options()) log::line(l);
  add_to_group("main");
  set_process_priority(100);
  if (renderer_) {
    // The renderer calls these two at different points of a frame: the first paints and uploads
    // the 2D layer, the second draws it.
    renderer_->overlay_prepare = [this](glm::ivec2 size) { prepare_overlay(size); };
    renderer_->overlay = [this](glm::ivec2 size) { draw_overlay(size); };
  }
  // Every 3D text label, made anywhere at any time, lands on the label layer alone.
  render::Label3D::defaults() = {LABEL_LAYER, render::Filter::LinearMipmap, false};
  // Makes SDL deliver Android's back button as a key event instead of letting the system close the
  // activity, so that on_back_press() can decide what it does.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");

  render::DeviceInfo dev = render::device_info(window_);
  // The real window's device facts go into the store before is_mobile() is asked and before the
  // saved options are loaded, so both work from them.
  settings().set_device(store_device(dev));
  if (settings().is_mobile()) SDL_DisableScreenSaver();
  settings().load_all();
  if (settings().recovered()) log::line(kRecoveredText);

  CrashFacts facts;
  facts.version = VOLMIR_VERSION;
  facts.model = dev.model;
  if (window_ && !window_->is_null()) {
    // glGetString needs a current GL context, hence the window test around it. It may also return
    // null, which must not be added to a std::string.
    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    facts.gpu = dev.gl_renderer + " / " + (vendor ? vendor : "");
  }
  facts.renderer = "opengl3";
  facts.mem_bytes = uint64_t(dev.memory_mb > 0 ? dev.memory_mb : 0) * 1048576ull;
  facts.cores = dev.cpu_count;
  facts.os = os_version();
  // The endpoint follows the program's configured default server (its host, the web port).
  const net::NetClient* net = services_.net;
  CrashReporter::Config cc{files::user_path("em_jogo.flag"), files::data_dir() / "logs", log::current_file(),
                           crash_endpoint(net ? net->default_server() : net::ClientSettings{}.default_server)};
  // The options are passed as a function, so the reporter can take their text at the moment it
  // needs it and not as they stood at start-up.
  crash_ = std::make_unique<CrashReporter>(cc, facts, [this] { return Value(settings().idx()).to_text(); },
                                           CrashReporter::background_sender(crash_post_));
  crash_->start(headless_run(window_));

  // Must come before build_targets(): the command line may change the stored options, and the
  // first resize() already reads them.
  for (const std::string& l : apply_gfx_option(settings(), cli_)) log::line(l);
  build_targets();
  // There is no world yet, so this pass sets the window, the targets and the timers and then
  // returns. start() calls it again for the parts that belong to the world.
  apply_settings();
  // start() reads shot_.show_loading, so the plan has to be ready before the start mode is picked.
  shot_ = shot_plan(cli_);
  if (net::NetClient* n = services_.net)
    n->char_result.connect(life_token(), [this](bool ok, std::string m, Value d) { on_char_result(ok, m, d); });
  pick_start_mode();
}

// Builds two targets, each with its own window picture: one for the world, one for the 3D labels.
// Keeping them apart lets the world be drawn at a low resolution while the names stay sharp.
void MainScene::build_targets() {
  viewport_ = add<render::RenderTarget>("Viewport");
  view_ = add<render::ScreenPicture>("View");
  view_->source = Ref<render::RenderTarget>(viewport_);
  view_->blend = false;
  post_ = render::Shader::load("shaders/pix_post");

  label_vp_ = add<render::RenderTarget>("LabelViewport");
  // Together with the clear colour of alpha 0 below, this leaves the label picture see-through
  // wherever there is no text, so the world picture shows behind it.
  label_vp_->transparent_bg = true;
  label_vp_->shadows = false;
  label_cam_ = label_vp_->add<render::Camera3D>("LabelCamera");
  label_cam_->projection = render::Projection::Orthographic;
  // The label camera sees the label layer alone. start() removes the same layer from the world
  // camera, so a label is drawn in one target and not in both.
  label_cam_->cull_mask = LABEL_LAYER;
  auto env = std::make_shared<render::Environment>();
  env->background = render::Background::ClearColor;
  env->clear_color = {0, 0, 0, 0};
  env->tonemap = render::Tonemap::Linear;
  label_cam_->environment = env;
  label_vp_->set_camera(label_cam_);
  label_view_ = add<render::ScreenPicture>("LabelView");
  label_view_->source = Ref<render::RenderTarget>(label_vp_);
  label_view_->filter = render::Filter::Linear;
  // Hidden until a world camera exists; follow_world_camera() sets this flag again in each frame.
  label_view_->visible = false;
  fps_lbl_ = add<FpsLabel>("FpsLabel");
  resize();
}

void MainScene::resize() {
  // The targets may not exist yet, since this method is public and can be called before ready().
  if (!viewport_) return;
  glm::ivec2 win = window_ ? window_->size() : glm::ivec2(1280, 720);
  double res = settings().get_v("res").as_real(0.5);
  // The "res" option scales the world target alone; the label target is worked out from the window
  // size without it.
  Size2 w = world_target_size(win.x, win.y, res);
  Size2 l = label_target_size(win.x, win.y);
  viewport_->set_size({w.w, w.h});
  label_vp_->set_size({l.w, l.h});
  // Remembers which window size was handled. process() compares this number and calls resize()
  // again when it differs.
  if (window_) size_serial_ = window_->size_serial();
}

// Can be called at any time after build_targets(), as often as needed. The first half concerns the
// screen, the second half the world, and it is skipped until there is one.
void MainScene::apply_settings() {
  GraphicsPlan p = plan_graphics(settings(), cli_);
  if (window_) window_->ui_scale = float(p.ui_scale);
  resize();
  viewport_->msaa = p.msaa;
  viewport_->fxaa = p.fxaa;
  // The pixel look needs the post shader and nearest filtering together; the smooth look drops the
  // shader and blends between pixels.
  view_->shader = p.pix_style ? post_ : nullptr;
  view_->filter = p.pix_style ? render::Filter::Nearest : render::Filter::Linear;
  view_->per_source_pixel = p.pix_style;  // the pixel look reads each sharp pixel alone
  fps_cap_ = p.fps_cap;
  show_fps_ = p.show_fps;
  // Each call arms the black-screen check again with the plan's delay. check_black() relies on
  // this order when it switches the timer off after calling here.
  black_check_t_ = p.watchdog;
  if (!world_.root) return;
  if (world_.set_load_radius) world_.set_load_radius(p.load_radius);
  if (world_.sun) {
    // A size of 0 means no shadows. The renderer's map size is then left as it was instead of
    // being set to 0.
    world_.sun->shadow_enabled = p.shadow_size > 0;
    if (p.shadow_size > 0 && renderer_) renderer_->set_shadow_map_size(p.shadow_size);
  }
  if (world_.outline_quad) world_.outline_quad->set_visible(p.outline);
  // The count is worked out from all instances, not from those now visible, so raising the grass
  // option brings back what a lower one had hidden.
  if (tree())
    for (Node* n : tree()->group("grass"))
      if (auto* mm = dynamic_cast<render::MultiMeshInstance3D*>(n))
        mm->set_visible_count(visible_grass(mm->instance_count(), p.grass));
}

void MainScene::pick_start_mode() {
  // The shell:: prefix is needed: without it the name would find this method and not the free
  // function that reads the command line.
  mode_ = shell::pick_start_mode(cli_);
  switch (mode_) {
    case StartMode::World:
      start(cli_.text("class"));
      return;
    case StartMode::ShotWorld:
      start("guardiao");
      return;
    case StartMode::Creator:
      open_creator(cli_.text("create"));
      return;
    case StartMode::NetTest:
      if (services_.net) {
        start_net_test();
        return;
      }
      // The self-test cannot run without a Net service, and start_net_test() dereferences it
      // untested, so this case falls back to the login screen.
      log::line("NETTEST sem serviço de rede: tela de entrada");
      open_login();
      return;
    case StartMode::SlotsTest: {
      // Two sample heroes and an empty third slot.
      auto hero = [](const char* name, const char* cls, int level) {
        Value v = Value::dict();
        v["name"] = Value(name);
        v["cls"] = Value(cls);
        v["app"] = models::default_appearance(cls);
        v["level"] = Value(level);
        return v;
      };
      open_slots(Value::list({hero("Aldric", "guardiao", 42), hero("Lyssa", "arcanista", 7), Value::dict()}));
      return;
    }
    case StartMode::Select:
      open_select();
      return;
    case StartMode::Login:
      open_login();
      return;
  }
}

void MainScene::start_net_test() {
  const std::string letter = cli_.text("nettest", "a");
  const std::string online = cli_.text("online");
  // Without an `online` address the test goes to a server on the same machine, at the program's
  // own port.
  const std::string address = online.empty() ? format("127.0.0.1:%d", int(net::PORT)) : online;
  add<NetTestLogin>(*services_.net, letter, address,
                    [this](const std::string& cls, ValueDict app, const Value& c) { start(cls, std::move(app), c); });
}

void MainScene::enter_online(const Value& net_char) {
  net::NetClient* net = services_.net;
  // Without a Net service or a world that can go online, the hero simply stays in the offline
  // world.
  if (!net || !world_.go_online) return;
  world_.go_online(*net, net_char);
  lost_c_ = net->connection_lost.connect(this, [this] {
    alert_hud("Conexão com o servidor perdida. Seu progresso foi salvo até o último salvamento.", 6.0);
  });
  // A self-test client's screenshot is taken once it met the other client, whatever the delay.
  if (cli_.has("nettest") && world_.net_test_walk)
    world_.net_test_walk(*net, cli_.text("nettest", "a"), [this] {
      // Runs when the two test clients meet. Without a screenshot path, or with the picture
      // already taken, there is nothing to do. process() leaves the timed screenshot out for
      // self-test runs, so this is where theirs is marked as due.
      if (shot_.path.empty() || shot_done_) return;
      shot_done_ = true;
      shot_due_ = true;
    });
}

void MainScene::start(const std::string& class_id, ValueDict appearance, const Value& net_char) {
  // The world is entered once per run; a second call, for instance from a late countdown, is
  // ignored.
  if (started_) return;
  started_ = true;
  // Cancels a countdown that may still be running, so process() does not call this method again.
  start_frames_ = -1;
  close_front();
  // An empty record does not erase one stored earlier by the screen flow. The test further down
  // looks at net_char_ and not at the parameter, so such a record still leads online.
  if (net_char.is_dict() && !net_char.as_dict().empty()) net_char_ = net_char;
  Sfx* sfx = services_.sfx;
  if (shot_.show_loading) {
    // The front end may have put up a loading screen already; it is then kept, and its progress is
    // not set back.
    if (!loading_) {
      loading_ = Ref<frontend::LoadingScreen>(add<frontend::LoadingScreen>());
      loading_->set_progress(0.1);
    }
    if (sfx) {
      sfx->music("menu");
      sfx->set_menu_hold(true);
    }
    // Zero opens the gate. From here process() adds the frame time and calls loading_gate() until
    // the value turns negative.
    gate_t_ = 0.0;
  }
  hud_mode_ = shell::hud_mode(settings().is_mobile(), cli_);
  std::vector<std::string> lines;
  world::StartValues start = start_values_from(cli_, class_id, std::move(appearance), &lines);
  start.hud_mode = hud_mode_;
  for (const std::string& l : lines) log::line(l);
  world_ = world_builder_(viewport_, start);
  // Clears the label layer's bit in the mask: with a layer value of 2, a mask of 7 becomes 5.
  // Otherwise the labels would also appear, coarse, in the world picture.
  if (world_.camera) world_.camera->cull_mask &= ~LABEL_LAYER;
  // Repeats the graphics options now that the sun, the outline and the terrain exist to receive
  // them. It must follow the assignment to world_.
  apply_settings();
  hud_hooks();
  // The gate's first pass: a start inside an instance closes the loading screen at once.
  loading_gate();
  if (net_char_.is_dict() && !net_char_.as_dict().empty()) enter_online(net_char_);
  if (settings().recovered()) alert_hud(kRecoveredText, 5.0);
  // Comes last, so the window opens over a HUD that already has its hooks applied and, when
  // online, the server's world.
  open_hook();
}

void MainScene::open_hook() {
  if (!cli_.has("open") || !world_.open_window) return;
  const std::string name = cli_.text("open");
  // With `taptest` the window opens by timer; without a tree there are no timers, so it opens at
  // once.
  if (!cli_.has("taptest") || !tree()) {
    world_.open_window(name);
    return;
  }
  tree()->timers().after(this, 3.5, [this, name] {
    if (world_.open_window) world_.open_window(name);
  });
}

void MainScene::alert_hud(const std::string& text, double seconds) {
  // Shown by the HUD when there is one; the console always gets the line.
  log::printf("HUD: %s (%.0f s)", text.c_str(), seconds);
  if (world_.hud_message) world_.hud_message(text, seconds);
}

void MainScene::hud_hooks() {
  if (cli_.has("nohud") && world_.show_hud) world_.show_hud(false);
  if (!cli_.has("hudoff") || !world_.hud_off) return;
  // "a-b": two whole numbers; anything else hides nothing but still lists the children.
  const std::string v = cli_.text("hudoff");
  // From 0 to -1 is an empty range, which hides no child.
  int a = 0, b = -1;
  // A partly read text such as "5-x" has already put 5 into a, so both values are set back and not
  // just the missing one.
  if (std::sscanf(v.c_str(), "%d-%d", &a, &b) != 2) a = 0, b = -1;
  std::string line = "HUDKIDS ";
  const std::vector<std::string> names = world_.hud_off(a, b);
  for (size_t i = 0; i < names.size(); ++i) line += (i ? ", " : "") + names[i];
  log::line(line);
}

void MainScene::alert(const std::string& text) {
  last_alert_ = text;
  log::printf("Volmir Online: %s", text.c_str());
  auto* box = add<MessageBox>(window_, "Volmir Online", text, glm::ivec2(420, 150), std::vector<std::string>{"OK"});
  // The box is freed later and not on the spot, because this function belongs to the box and is
  // still running when the button is pressed.
  box->on_button = [box](int) { box->queue_free(); };
  box->popup();
  // Closed boxes stay in the list as references; open_box() steps over those that are gone, hidden
  // or about to be freed.
  alerts_.emplace_back(box);
}

// Searches from the newest alert to the oldest, so the last one shown takes the input first. The
// exit box gets its turn when no alert is open.
MessageBox* MainScene::open_box() const {
  for (auto it = alerts_.rbegin(); it != alerts_.rend(); ++it)
    if (MessageBox* b = it->get(); b && b->showing() && !b->is_queued_for_deletion()) return b;
  return exit_box_showing() ? exit_dlg_ : nullptr;
}

void MainScene::process(double dt) {
  // Counts down the cancel press made by on_back_press(). Events come before the tree's step, so 2
  // becomes 1 in the same frame and 0 in the next, where the action is released.
  if (cancel_frames_ > 0 && --cancel_frames_ == 0)
    if (input::Input* in = services_.input) in->release_action(input::kCancel);
  if (window_ && window_->size_serial() != size_serial_) resize();
  if (black_check_t_ > 0.0) {
    black_check_t_ -= dt;
    // The timer has run out at this point, so the check happens once each time the options are
    // applied.
    if (black_check_t_ <= 0.0) check_black();
  }
  follow_world_camera();
  update_fps_label(dt);
  // The wait lets the loading screen reach the window before the slow building of the world blocks
  // the loop. The appearance is moved out, as it is used once.
  if (start_frames_ > 0 && --start_frames_ == 0) start(start_class_, std::move(start_app_));
  watch_connection();
  if (gate_t_ >= 0.0) {
    gate_t_ += dt;
    loading_gate();
  }
  diagnostics();
  // The delay is a sum of frame times, which run_client caps at 0.25 s each. "Done" stops a second
  // picture; "due" asks after_draw() for one in this same frame, once it is drawn.
  if (!shot_.path.empty() && !shot_done_ && !cli_.has("nettest")) {
    elapsed_ += dt;
    if (elapsed_ >= shot_.delay) {
      shot_done_ = true;
      shot_due_ = true;
    }
  }
}

void MainScene::update_fps_label(double dt) {
  // Frames per second over the last half second.
  fps_frames_ += 1;
  fps_t_ += dt;
  if (fps_t_ >= 0.5) {
    // Divides by the time really passed, not by 0.5: 31 frames in 0.51 s give 60.8, shown as "FPS
    // 61". The count goes on while the label is hidden, so a value is there when it is switched
    // on.
    fps_ = fps_frames_ / fps_t_;
    fps_frames_ = 0;
    fps_t_ = 0.0;
  }
  fps_lbl_->visible = show_fps_;
  if (!show_fps_) return;
  fps_lbl_->text = vo::format("FPS %d", int(fps_ + 0.5));
}

std::vector<ui::Layer*> MainScene::ui_layers() const {
  std::vector<ui::Layer*> out;
  if (!tree()) return out;
  for (Node* n : tree()->group(ui::kLayerGroup))
    if (auto* l = dynamic_cast<ui::Layer*>(n); l && !l->is_queued_for_deletion()) out.push_back(l);
  // Lowest order first, which is drawing order; handle_event() walks the list backwards. A stable
  // sort keeps layers of equal order in their group order, so they do not swap places between
  // frames.
  std::stable_sort(out.begin(), out.end(), [](const ui::Layer* a, const ui::Layer* b) { return a->order < b->order; });
  return out;
}

void MainScene::prepare_overlay(glm::ivec2 window_size) {
  paint_overlay(window_size);
  canvas_->upload(renderer_);
  overlay_painted_ = true;
}

void MainScene::draw_overlay(glm::ivec2 window_size) {
  // Normally prepare_overlay() has painted this frame already. If the renderer draws without that
  // step, the layer is painted here, so an old picture is never shown. Clearing the flag
  // afterwards makes the next frame paint anew.
  if (!overlay_painted_) {
    paint_overlay(window_size);
    canvas_->upload(renderer_);
  }
  overlay_painted_ = false;
  canvas_->draw(renderer_);
}

void MainScene::paint_overlay(glm::ivec2 window_size) {
  canvas_->begin(window_size);
  // The widget layers (the HUD) over the world pictures, then the shell's own items on top.
  const float scale = window_ ? window_->ui_scale : 1.0f;
  overlay_items_ = 0;
  for (ui::Layer* l : ui_layers()) {
    l->set_view(window_size, scale);
    l->draw(*canvas_);
    ++overlay_items_;
  }
  // These are drawn in the order they were added, so a later child covers an earlier one.
  for (const auto& c : children())
    if (auto* item = dynamic_cast<OverlayItem*>(c.get()); item && item->visible && !item->is_queued_for_deletion()) {
      item->draw(*canvas_);
      ++overlay_items_;
    }
  // Read after all drawing, when the canvas holds every batch; diagnostics() reports it.
  overlay_draws_ = int(canvas_->batch_count());
}

void MainScene::diagnostics() {
  const double now = tree() ? tree()->real_time() : 0.0;
  // Uses the tree's real time because dt is capped by the frame loop and would hide long stalls.
  // The first call has no earlier time and counts as 0. The time is stored even without a world,
  // so the first world frame is not measured from start-up.
  const double frame = last_real_ < 0.0 ? 0.0 : now - last_real_;
  last_real_ = now;
  if (!world_.root) return;
  if (cli_.has("framelog") && frame > kSlowFrame) log::printf("FRAME lento %.0f ms", frame * 1000.0);
  if (!cli_.has("perf")) return;
  perf_t_ += frame;
  perf_frames_ += 1;
  if (perf_t_ < kPerfPeriod) return;
  // The average since the last report, rounded to the nearest whole number; the sums then start
  // again from zero.
  const int fps = int(perf_frames_ / perf_t_ + 0.5);
  perf_t_ = 0.0;
  perf_frames_ = 0;
  int nodes = 0, objs = 0;
  // Starts at this scene and not at the world, so the shell's own nodes are in the total too.
  walk(this, [&](const Node* n) {
    ++nodes;
    if (shown(n)) ++objs;
  });
  const render::FrameStats st = renderer_ ? renderer_->stats() : render::FrameStats{};
  log::printf("PERF fps=%d mem=%.0fMB vram=%.0fMB draws=%d objs=%d nos=%d prims=%dk", fps,
              double(resident_bytes()) / 1048576.0, 0.0, st.draw_calls, objs, nodes,
              int(st.triangles / 1000));
  // Each target's own last render, and the window's pictures and 2D layer.
  const render::RenderTarget::Drawn none, w = viewport_ ? viewport_->last_drawn : none,
                                          l = label_vp_ ? label_vp_->last_drawn : none;
  log::printf("VIEWPORTS mundo: obj=%d draw=%d nomes: obj=%d draw=%d tela: obj=%d draw=%d", w.objects,
              w.draw_calls, l.objects, l.draw_calls, st.window_pictures + overlay_items_,
              st.window_pictures + overlay_draws_);
  // The value "tipos" adds the three tables below, which need another walk through the world.
  if (cli_.text("perf") != "tipos") return;
  std::map<std::string, int> kinds, meshes, lights;
  for (const auto& part : world_.root->children()) {
    // Meshes and lights are counted per direct child of the world's root, under its name or, if it
    // has none, its class. Node kinds are counted over the whole world.
    const std::string group = part->name().empty() ? kind_of(part.get()) : part->name();
    walk(part.get(), [&](const Node* n) {
      ++kinds[kind_of(n)];
      if (shown(n) && (dynamic_cast<const render::MeshInstance3D*>(n) ||
                       dynamic_cast<const render::MultiMeshInstance3D*>(n)))
        ++meshes[group];
      if (dynamic_cast<const render::PointLight3D*>(n)) ++lights[group];
    });
  }
  log::printf("TIPOS %s", top_counts(kinds, 14).c_str());
  log::printf("MESHES %s", top_counts(meshes, 16).c_str());
  log::printf("LUZES %s", top_counts(lights, 1000).c_str());
}

void MainScene::follow_world_camera() {
  render::Camera3D* cam = world_.camera;
  // `nolabels` leaves the label pass out of the window: the world alone, as the front end's
  // backdrop pictures are taken.
  label_view_->visible = world_.root && cam && !cli_.has("nolabels");
  if (!label_view_->visible) return;
  // The label camera copies the world camera's pose and lens in every frame. If any of these
  // values differed, the names would drift away from the things they belong to.
  label_cam_->set_global_transform(cam->global_transform());
  label_cam_->projection = cam->projection;
  label_cam_->size = cam->size;
  label_cam_->near = cam->near;
  label_cam_->far = cam->far;
  label_cam_->h_offset = cam->h_offset;
  label_cam_->v_offset = cam->v_offset;
  label_cam_->make_current(label_vp_);
}

void MainScene::check_black() {
  // Before the hero is there, a dark picture proves nothing, so the options are left alone.
  if (!world_.root || !viewport_ || !world_.has_hero || !world_.has_hero()) return;
  render::Image pic = viewport_->read_picture();
  if (pic.empty() || !picture_is_black(pic.rgba, pic.width, pic.height)) return;
  log::line("MSAA deixou a tela preta: voltando para FXAA");
  // The change is saved and confirmed before it is applied, so the next run also starts without
  // MSAA.
  settings().set_index("aa", 1);
  settings().save_all();
  settings().confirm();
  apply_settings();
  // Must follow apply_settings(), which has just armed the timer again; otherwise the check would
  // repeat.
  black_check_t_ = -1.0;
  alert_hud("A tela ficou preta com MSAA nesta placa de vídeo: voltei para FXAA.", 5.0);
}

// Has to run between drawing and presenting, as run_client does, because the window's back buffer
// is not guaranteed to keep its picture after the swap. The program then ends with status 0 if the
// file was written and 1 if not.
void MainScene::after_draw() {
  if (!shot_due_) return;
  shot_due_ = false;
  std::string err;
  bool ok = renderer_ && renderer_->save_window_png(shot_.path, &err);
  if (ok) {
    log::printf("screenshot: %s", shot_.path.c_str());
  } else {
    log::printf("screenshot falhou: %s (%s)", shot_.path.c_str(), err.empty() ? "sem imagem" : err.c_str());
  }
  if (tree()) tree()->quit(ok ? 0 : 1);
}

void MainScene::handle_event(input::InputEvent& e) {
  using E = input::InputEvent;
  // These four come from the system and not from the player's aim at a widget, so they are dealt
  // with even while a message box is open.
  switch (e.type) {
    case E::GoBack:
      on_back_press();
      return;
    case E::Pause:
      on_pause();
      return;
    case E::Resume:
      on_resume();
      return;
    case E::Quit:
      on_close_request();
      return;
    default:
      break;
  }
  if (MessageBox* box = open_box()) {
    box->handle(e);
    // An event that the box leaves unhandled goes on to the layers below.
    if (e.handled) return;
  }
  // The widget layers next, the topmost first.
  const auto layers = ui_layers();
  for (auto it = layers.rbegin(); it != layers.rend() && !e.handled; ++it) (*it)->handle(e);
  if (!world_.root) return;
  if (e.type == E::WheelMove && e.wheel.y != 0.0f) {
    // While a HUD window is open the wheel does not zoom the world.
    if (!hud_window_open() && world_.cam_size && world_.set_cam_size)
      world_.set_cam_size(wheel_zoom(world_.cam_size(), e.wheel.y > 0.0f));
  } else if (e.type == E::KeyDown && e.scancode == SDL_SCANCODE_F10 && !e.repeat) {
    // Key repeats are left out above, so holding F10 moves one layout on and not through all of
    // them.
    hud_mode_ = next_hud_mode(hud_mode_);
    if (world_.set_hud_mode) world_.set_hud_mode(hud_mode_);
    log::line(hud_mode_line(hud_mode_));
    if (world_.hud_log) world_.hud_log(hud_mode_line(hud_mode_));
  } else if (e.type == E::KeyDown && e.scancode == SDL_SCANCODE_F11) {
    if (window_) window_->toggle_fullscreen();
  }
}

void MainScene::on_back_press() {
  // The choice itself is made in on_back() from three facts: the exit box showing, a world with a
  // HUD, and an open HUD window.
  switch (on_back(exit_box_showing(), world_.root != nullptr && has_hud(), hud_window_open())) {
    case BackStep::HideExitBox:
      exit_dlg_->hide();
      return;
    case BackStep::CloseWindow:
      // Press the cancel action for two frames: the open window closes itself.
      if (input::Input* in = services_.input) {
        in->press_action(input::kCancel);
        cancel_frames_ = 2;
      }
      return;
    case BackStep::ShowExitBox:
      // Built once and kept: later presses show the same box again, with its handler still
      // attached.
      if (!exit_dlg_) {
        exit_dlg_ = add<MessageBox>(window_, "Volmir Online", "Sair do jogo?", glm::ivec2(360, 140),
                                    std::vector<std::string>{"Sair", "Continuar"});
        exit_dlg_->on_button = [this](int b) {
          // Button 0 is "Sair"; "Continuar" is 1 and changes nothing here.
          if (b != 0 || !tree()) return;
          // Tells the crash reporter that this end is intended, before the program starts to
          // leave.
          if (crash_) crash_->on_close();
          // Online, the save gets 0.4 s to leave before the program ends.
          if (save_before_leaving())
            tree()->timers().after(Ref<MainScene>(this), 0.4, [this] { tree()->quit(0); }, Clock::Real);
          else
            tree()->quit(0);
        };
      }
      exit_dlg_->popup();
      return;
  }
}

void MainScene::on_close_request() {
  // Marks the end as intended first, then asks for the save. Quitting is not done here, and the
  // result of the save is not waited for.
  if (crash_) crash_->on_close();
  save_before_leaving();
}

// A paused phone app may be ended by the system without further notice, so the same two steps are
// taken as on closing.
void MainScene::on_pause() {
  if (crash_) crash_->on_pause();
  save_before_leaving();
}

bool MainScene::save_before_leaving() {
  net::NetClient* n = services_.net;
  if (!n || !n->online()) return false;
  // True means that the request was made, not that the server has stored it, which is why the exit
  // box waits a moment before it quits.
  n->save_now();
  return true;
}

void MainScene::on_resume() {
  if (crash_) crash_->on_resume();
}

}  // namespace vo::shell
