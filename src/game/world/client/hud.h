// The HUD: the in-game overlay layer above the 3D view. It holds the region panel, quest tracker,
// event panel, minimap panel, menu buttons, bottom block (portrait frame, name, health and
// experience bars), boss panel, log, cast bar and centre banner, and it is the one host of the
// in-game windows, which it binds to the world, opens and orders. The world hub builds it as its
// part and calls `setup` at the end of its own build.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "game/ui/client/hud_button.h"
#include "game/ui/client/pixel_label.h"
#include "platform/ui/layer.h"
#include "platform/ui/widgets.h"

namespace vo::world {

class WorldHub;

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
  virtual bool is_open() const { return visible; }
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
  std::vector<ui::Widget*> skill_btns;

  // Binds the HUD to the world hub (once, at the end of the hub's build).
  void setup(WorldHub& w);
  // `pc` or `mobile`; with a world the controls are built again for it.
  void set_mode(const std::string& m);
  // The centre banner for `dur` seconds; the text is logged as well.
  void message(const std::string& text, double dur = 2.5);
  void log_msg(const std::string& text, glm::vec4 col = kLogColor);
  // A negative fraction hides the cast bar and its caption; otherwise both show.
  void show_cast(const std::string& text, double frac);
  // The region shown in the region panel's title and whether it is an instance.
  void set_region(const std::string& name, bool dungeon, bool raid = false);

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

 private:
  ui::Panel* make_panel(glm::vec2 pos, glm::vec2 size, ui::Widget* parent = nullptr);
  ui::Label* make_label(ui::Widget* parent, glm::vec2 pos, int size, glm::vec4 color);
  ui::Bar* make_bar(ui::Widget* parent, glm::vec2 pos, glm::vec2 size, glm::vec4 color);
  gameui::HudButton* make_button(const char* name, void (Hud::*op)());
  void build_controls();
  void play_ui_open();
  void voice(const std::string& name);
  void hero_flags();
  bool forward(HudWin w, bool toggle);
  void toggle_sounding(HudWin w);
  void open_greeting(HudWin w, const std::string& voice_name);

  std::array<HudWindow*, kHudWindows> windows_{};
};

}  // namespace vo::world
