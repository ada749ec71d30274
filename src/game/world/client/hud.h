// The HUD: the in-game overlay layer above the 3D view. It holds the region panel, quest tracker,
// event panel, minimap panel, menu buttons, bottom block (portrait frame, name, health and
// experience bars), boss panel, log, cast bar and centre banner, and it is the one host of the
// in-game windows, which it binds to the world, opens and orders. The world hub builds it as its
// part and calls `setup` at the end of its own build.
#pragma once
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/ui/client/hud_button.h"
#include "game/ui/client/pixel_label.h"
#include "game/models/client/vox_loader.h"
#include "game/world/client/hud_controls.h"
#include "game/world/hud_rules.h"
#include "platform/ui/layer.h"
#include "platform/ui/widgets.h"

namespace vo::world {

class WorldHub;

// The region panel's emblem: a dark diamond outlined in `col` with a disc and eight rays.
void paint_emblem(ui::Painter& p, glm::vec2 size, glm::vec4 col);

inline constexpr glm::vec4 GOLD{0.86f, 0.68f, 0.32f, 1.0f};
inline constexpr glm::vec4 INK{0.96f, 0.9f, 0.74f, 1.0f};
inline constexpr glm::vec4 QUIET{0.72f, 0.7f, 0.64f, 1.0f};
inline constexpr glm::vec4 PANEL{0.06f, 0.06f, 0.08f, 0.86f};
inline constexpr glm::vec4 kLogColor{0.86f, 0.9f, 0.76f, 1.0f};
inline constexpr int MAP_SIZE = 176;
inline constexpr int MAP_WINDOW = 140;

// An in-game window as the HUD hosts it: created hidden, handed the world at `setup`.
class HudWindow : public ui::Widget {
 public:
  using ui::Widget::Widget;
  virtual void bind(WorldHub& world) {}
  virtual void toggle() { visible = !visible; }
  virtual void open() { visible = true; }
  // Opening for one subject (the dialog's NPC id).
  virtual void open_for(const std::string& id) { open(); }
  // Opening on one of its tabs (a window without tabs just opens).
  virtual void open_tab(int tab) { open(); }
  virtual bool is_open() const { return visible; }
  // Rebuilds the window's content from the models (after the server's economy answer).
  virtual void refresh() {}
  // The merchant's stock as the server rolled it (the inventory overlay's merchant panel).
  virtual void set_stock(const Value& list) {}
};

// The windows' fields of the HUD, in the order the HUD adds them.
enum class HudWin {
  windows, talents_ui, dialog_ui, quest_log, forge_ui, prof_ui, settings_ui, auction_ui, social_ui, trade_ui,
  chat_ui, arena_ui, mounts_ui, travel_ui, shop_ui, continent_map,
};
inline constexpr int kHudWindows = 16;

// The log's line cap: 6 lines on desktop, 3 on touch screens.
inline size_t log_cap(std::string_view mode) { return mode == "mobile" ? 3 : 6; }
// The banner's opacity for the time left: opaque until its last second, then fading linearly.
inline float banner_alpha(double msg_t) { return float(msg_t < 0.0 ? 0.0 : msg_t > 1.0 ? 1.0 : msg_t); }
// The talents button's text: its shortcut on desktop, and the free points as a count.
std::string talents_text(std::string_view mode, int free_points);

class Hud : public ui::Layer {
 public:
  explicit Hud(std::string mode = "pc");
  ~Hud() override;

  WorldHub* world = nullptr;
  std::string mode = "pc";
  std::string region_name = "Campos de Musgo";
  bool in_dungeon = false;
  double msg_t = 0.0;
  double mobile_btn_y = 248.0;

  // Panels and bars (other parts read the log's position and whether the boss panel shows).
  ui::Panel* region_panel = nullptr;
  ui::Label *region_title = nullptr, *region_sub = nullptr, *region_stats = nullptr;
  ui::Panel* level_box = nullptr;
  ui::Label* level_text = nullptr;
  ui::Panel* safety_badge = nullptr;
  ui::Label* safety_text = nullptr;
  ui::Panel* quest_panel = nullptr;
  ui::Label *quest_chapter = nullptr, *quest_title = nullptr, *quest_desc = nullptr, *quest_reward = nullptr;
  ui::Bar* quest_bar = nullptr;
  ui::Panel* event_panel = nullptr;
  ui::Label *event_title = nullptr, *event_obj = nullptr;
  ui::Bar* event_bar = nullptr;
  ui::Panel* minimap_panel = nullptr;
  ui::Picture* map_image = nullptr;
  ui::Drawn* map_markers = nullptr;
  ui::Label* clock_label = nullptr;
  ui::Panel* bottom_block = nullptr;
  ui::Panel* portrait_frame = nullptr;
  ui::Picture* portrait = nullptr;
  ui::Label* name_label = nullptr;
  ui::Bar *hp_bar = nullptr, *xp_bar = nullptr;
  ui::Label *hp_text = nullptr, *xp_text = nullptr;
  ui::Panel* boss_panel = nullptr;
  ui::Label* boss_text = nullptr;
  ui::Bar* boss_bar = nullptr;
  ui::Stack* log_box = nullptr;
  ui::Bar* cast_bar = nullptr;
  ui::Label* cast_text = nullptr;
  ui::Label* banner = nullptr;
  gameui::HudButton *bag_btn = nullptr, *tal_btn = nullptr, *quest_btn = nullptr, *prof_btn = nullptr,
                    *opt_btn = nullptr, *social_btn = nullptr, *shop_btn = nullptr;
  // The fighting controls of the current layout, built by `setup` and `set_mode`: the seven skill
  // buttons in table order, and on touch screens the joystick, talk and jump buttons.
  std::array<ButtonDef, kSkillButtons> button_defs{};
  std::vector<SkillButton*> skill_btns;
  Joystick* joystick = nullptr;
  SkillButton *interact_btn = nullptr, *jump_btn = nullptr;
  ui::Label* potion_label = nullptr;
  // Open touches of the gesture reader: where and when (HUD time, ms) each began.
  struct TouchStart {
    glm::vec2 at{0.0f};
    int64_t ms = 0;
  };
  std::map<int, TouchStart> touches;
  // Counts down to the next redraw of the minimap markers and the touch skill buttons (0.05 s).
  double marker_t = 0.0;

  // Binds the HUD to the world hub (once, at the end of the hub's build).
  void setup(WorldHub& w);
  // `pc` or `mobile`; with a world the controls are built again for it.
  void set_mode(const std::string& m);
  // The centre banner for `dur` seconds; the text is logged as well.
  void message(const std::string& text, double dur = 2.5);
  void log_msg(const std::string& text, glm::vec4 col = kLogColor);
  // A negative fraction hides the cast bar and its caption; otherwise both show.
  void show_cast(const std::string& text, double frac);
  // The area the hero is now in: the region title, and the minimap's source (the terrain's map
  // in the open world, a blank field inside an instance, `raid` for the instances without a plan).
  void set_region(const std::string& name, bool dungeon, bool raid = false);
  // The hero's lines and bars, the region panel, the cooldowns and the clock (every frame, from
  // the world hub, while it has a hero).
  void update_player(const actors::HeroState& h, glm::vec3 pos, int kills);
  // Frees the portrait's picture and renders it again from the hero's class and current look.
  void refresh_portrait();
  // The portrait's off-screen picture (its model, camera and light are its children).
  std::vector<Node*> portrait_nodes;

  // The minimap's window: `marker_origin` is the world (x, z) at the overlay's top left corner,
  // `marker_n` the window's side in world units.
  glm::vec2 marker_origin{0.0f};
  float marker_n = 161.0f;
  struct Marker {
    enum Kind { Square, Outline, Dot, Player } kind = Dot;
    glm::vec2 at{0.0f};  // on the overlay, in pixels
    float size = 0.0f;   // side or radius
    glm::vec4 color{1.0f};
    glm::vec2 dir{0.0f, -1.0f};  // the player's facing
  };
  const std::vector<Marker>& markers() const { return markers_; }
  // Places the markers from the world (every 0.05 s and at set_region).
  void place_markers();
  ui::Drawn* emblem = nullptr;

  // The window operations: each forwards to its window, when it exists, and plays its sound.
  void toggle_inventory();
  void toggle_talents();
  void toggle_quest_log();
  void toggle_professions();
  void toggle_settings();
  void toggle_shop();
  void toggle_mounts();
  void toggle_social();
  void toggle_chat();
  void toggle_world_map();
  void open_arena();
  void open_auction();
  void open_forge();
  void open_shop();
  void open_dialog(const std::string& id);

  // The joystick's vector (zero without one) and whether the touch attack button is held.
  glm::vec2 joy_vector() const;
  bool attack_held() const;
  // What skill button i does when pressed: the basic attack (when its cooldown is over), the
  // skills, dodge and potion.
  void fire(int i);

  // True while the world map or any window but the trade window is shown.
  bool ui_open() const;
  // Whether a click at the pointer belongs to the HUD rather than to the world.
  bool pointer_over_ui() const;

  // The window in a field, or null; `set_window` puts one in (hidden) and binds it when the
  // world is set.
  HudWindow* window(HudWin w) const { return windows_[size_t(w)]; }
  HudWindow* set_window(HudWin w, std::unique_ptr<HudWindow> win);

  // The `hudoff` hook: hides the children at positions a to b (b bounded by the count) and
  // returns every child's name cut to 14 characters.
  std::vector<std::string> hide_children(int a, int b);

  // Places every element for the layer's size and mode and sets the menu texts.
  void layout();
  // One frame of the HUD's own step: banner fade, layout, the hero's flags, the widgets' update.
  void step(double dt);

 protected:
  void process(double dt) override;
  // Swipes and taps on the open view (touch layout).
  void unclaimed(ui::UiEvent& e) override;

 private:
  ui::Panel* make_panel(glm::vec2 pos, glm::vec2 size, ui::Widget* parent = nullptr);
  ui::Label* make_label(ui::Widget* parent, glm::vec2 pos, int size, glm::vec4 color);
  // A label covering `parent` with its text centred both ways.
  ui::Label* make_centred_label(ui::Widget* parent, int size, glm::vec4 color);
  ui::Bar* make_bar(ui::Widget* parent, glm::vec2 pos, glm::vec2 size, glm::vec4 color);
  gameui::HudButton* make_button(const char* name, void (Hud::*op)());
  void build_controls();
  void refresh_panels();
  void follow_player();
  void paint_markers(ui::Painter& p) const;
  void free_controls();
  void place_controls(glm::vec2 screen);
  void play_ui_open();
  void voice(const std::string& name);
  void hero_flags();
  bool forward(HudWin w, bool toggle);
  void toggle_sounding(HudWin w);
  void open_greeting(HudWin w, const std::string& voice_name);

  std::array<HudWindow*, kHudWindows> windows_{};
  double time_ = 0.0;  // seconds of HUD steps, the gesture reader's clock
  bool redraw_tick_ = false;  // the 0.05 s timer ran out this frame
  bool map_ready_ = false;    // set_region has picked the minimap's source
  std::vector<Marker> markers_;
  models::vox::MaterialList portrait_mats_;
};

}  // namespace vo::world
