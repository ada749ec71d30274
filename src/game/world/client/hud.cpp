/*
 * Builds the hub's on-screen display, lays it out for desktop or touch, and routes button presses
 * to the game windows. The constructor creates the fixed widgets, set_window() adds the windows,
 * and setup() ties both to the world; windows may arrive before or after setup(). From then on
 * step() drives each frame: it recomputes the layout, refreshes the map and panels, and copies the
 * interface state to the hero. The mode string is shared by nearly all of this, and only the value
 * "mobile" selects the touch variant.
 */
#include "game/world/client/hud.h"

#include <algorithm>
#include <cmath>

#include "core/utf8.h"
#include "game/data/voices.h"
#include "game/actors/hero_rules.h"
#include "game/world/client/world_hub.h"
#include "game/world/client/world_hero.h"

namespace vo::world {

namespace {
constexpr glm::vec4 kBronze{0.55f, 0.45f, 0.28f, 1.0f};
constexpr glm::vec4 kViolet{0.6f, 0.35f, 0.85f, 1.0f};
constexpr glm::vec4 kDark{0.02f, 0.02f, 0.03f, 1.0f};
constexpr glm::vec4 kWarm{1.0f, 0.85f, 0.35f, 1.0f};
constexpr glm::vec4 kShopInk{0.55f, 0.85f, 1.0f, 1.0f};

ui::Style frame_style() { return {PANEL, kBronze, 2.0f, 4.0f}; }
}  // namespace

std::string talents_text(std::string_view mode, int free_points) {
  std::string t = mode == "mobile" ? "Talentos" : "Talentos  ·  T";
  // Three free points on desktop give "Talentos  ·  T  (3)"; zero or a negative count adds
  // nothing.
  if (free_points > 0) t += "  (" + std::to_string(free_points) + ")";
  return t;
}

// The order in which widgets are added to the root matters: hide_children() addresses them by
// index, so a widget inserted here shifts the ones after it. Positions given as 0 are placeholders
// that layout() replaces.
Hud::Hud(std::string m) : ui::Layer("HUD"), mode(std::move(m)) {
  ui::Widget& r = root();
  // 1. Region panel.
  region_panel = make_panel({10, 10}, {330, 104});
  region_panel->name = "RegionPanel";
  emblem = region_panel->add<ui::Drawn>("Emblem", [](ui::Painter& p, ui::Drawn& d) { paint_emblem(p, d.size, GOLD); });
  emblem->set_rect({8, 18}, {68, 68});
  region_title = make_label(region_panel, {84, 8}, 18, INK);
  region_title->set_style({18, INK, kDark, 3, {0, 0, 0, 0}, {1, 1}, true});
  // A fixed, clipped width keeps a long region name inside the panel: 84 + 236 ends at 320 of 330.
  region_title->set_rect({84, 8}, {236, 24});
  region_title->autosize = false;
  region_title->clip = true;
  region_sub = make_label(region_panel, {84, 34}, 13, QUIET);
  region_stats = make_label(region_panel, {84, 54}, 13, INK);
  level_box = make_panel({84, 76}, {92, 20}, region_panel);
  level_box->style = {{0.1f, 0.09f, 0.12f, 0.95f}, kBronze, 1.0f, 3.0f};
  // The label copies the box's size, so the box must have its rectangle before this call.
  level_text = make_centred_label(level_box, 12, INK);
  safety_badge = make_panel({184, 76}, {84, 20}, region_panel);
  safety_badge->style = {{0.25f, 0.6f, 0.3f, 1.0f}, {0, 0, 0, 0}, 0.0f, 3.0f};
  safety_text = make_centred_label(safety_badge, 12, {1, 1, 1, 1});
  // 2. Quest tracker.
  quest_panel = make_panel({10, 122}, {330, 112});
  quest_panel->name = "QuestPanel";
  quest_chapter = make_label(quest_panel, {12, 8}, 11, GOLD);
  quest_title = make_label(quest_panel, {12, 24}, 14, INK);
  quest_title->set_rect({12, 24}, {306, 20});
  quest_title->autosize = false;
  quest_title->clip = true;
  quest_desc = make_label(quest_panel, {12, 44}, 12, QUIET);
  quest_desc->set_wrap(true);
  quest_desc->set_rect({12, 44}, {306, 32});  // room for two lines
  quest_desc->clip = true;
  quest_bar = make_bar(quest_panel, {12, 80}, {306, 8}, {0.85f, 0.7f, 0.3f, 1.0f});
  quest_reward = make_label(quest_panel, {12, 92}, 11, {0.7f, 0.85f, 0.6f, 1.0f});
  // 3. Event panel, framed in violet, hidden.
  event_panel = make_panel({10, 242}, {330, 70});
  event_panel->name = "EventPanel";
  event_panel->style.border = kViolet;
  // layout() reads this flag too, to decide how far down the touch log starts.
  event_panel->visible = false;
  event_title = make_label(event_panel, {12, 8}, 13, {0.92f, 0.75f, 1.0f, 1.0f});
  event_obj = make_label(event_panel, {12, 28}, 12, INK);
  event_bar = make_bar(event_panel, {12, 50}, {306, 8}, kViolet);
  // 4. Minimap panel: a click or a touch opens the world map.
  minimap_panel = make_panel({0, 10}, {MAP_SIZE + 8.0f, MAP_SIZE + 30.0f});
  minimap_panel->name = "MinimapPanel";
  minimap_panel->mouse_filter = ui::MouseFilter::Stop;
  minimap_panel->on_input = [this](ui::UiEvent& e) {
    // Only a press of button 1 is consumed; other events pass through this handler unmarked.
    if (e.type == ui::UiEvent::PointerDown && e.button == 1) {
      toggle_world_map();
      e.consumed = true;
    }
  };
  map_image = minimap_panel->add<ui::Picture>("MapImage");
  map_image->set_rect({4, 4}, {float(MAP_SIZE), float(MAP_SIZE)});
  map_image->modulate = {0.1f, 0.12f, 0.1f, 1.0f};
  map_markers = minimap_panel->add<ui::Drawn>("MapMarkers", [this](ui::Painter& p, ui::Drawn&) { paint_markers(p); });
  // The same rectangle as the map picture, so a marker's coordinates are also picture coordinates.
  map_markers->set_rect({4, 4}, {float(MAP_SIZE), float(MAP_SIZE)});
  clock_label = make_label(minimap_panel, {4, MAP_SIZE + 8.0f}, 12, INK);
  clock_label->set_rect({4, MAP_SIZE + 7.0f}, {float(MAP_SIZE), 18});
  clock_label->autosize = false;
  clock_label->align = 0.5f;
  // 5. The bag button.
  bag_btn = make_button("BagButton", &Hud::toggle_inventory);
  // 6. Bottom block.
  bottom_block = make_panel({0, 0}, {540, 150});
  bottom_block->name = "BottomBlock";
  portrait_frame = make_panel({10, 10}, {84, 84}, bottom_block);
  portrait_frame->style = {{0.02f, 0.02f, 0.03f, 0.9f}, GOLD, 2.0f, 3.0f};
  portrait = portrait_frame->add<ui::Picture>("Portrait");
  portrait->set_rect({4, 4}, {76, 76});
  name_label = make_label(bottom_block, {104, 10}, 15, INK);
  hp_bar = make_bar(bottom_block, {104, 36}, {420, 22}, {0.78f, 0.16f, 0.14f, 1.0f});
  hp_text = make_centred_label(hp_bar, 13, {1, 1, 1, 1});
  xp_bar = make_bar(bottom_block, {104, 66}, {420, 14}, {0.45f, 0.35f, 0.85f, 1.0f});
  xp_text = make_centred_label(xp_bar, 11, {1, 1, 1, 1});
  // 7. Boss panel, hidden.
  boss_panel = make_panel({0, 10}, {420, 46});
  boss_panel->name = "BossPanel";
  boss_panel->visible = false;
  boss_text = make_label(boss_panel, {0, 4}, 13, {1.0f, 0.8f, 0.7f, 1.0f});
  boss_text->set_rect({0, 4}, {420, 18});
  boss_text->autosize = false;
  boss_text->align = 0.5f;
  boss_bar = make_bar(boss_panel, {10, 26}, {400, 12}, {0.75f, 0.1f, 0.1f, 1.0f});
  // 8. The log.
  log_box = r.add<ui::Stack>("LogBox", true, 0.0f);
  // 9. Menu buttons (the windows join their fields as they are made).
  tal_btn = make_button("TalentsButton", &Hud::toggle_talents);
  quest_btn = make_button("QuestsButton", &Hud::toggle_quest_log);
  prof_btn = make_button("ProfButton", &Hud::toggle_professions);
  opt_btn = make_button("OptionsButton", &Hud::toggle_settings);
  social_btn = make_button("SocialButton", &Hud::toggle_social);
  shop_btn = make_button("ShopButton", &Hud::toggle_shop);
  shop_btn->set_ink(kShopInk);
  // 10. Cast bar and caption, hidden.
  cast_bar = make_bar(&r, {0, 0}, {260, 10}, {0.95f, 0.8f, 0.35f, 1.0f});
  cast_bar->name = "CastBar";
  cast_bar->visible = false;
  cast_text = make_label(&r, {0, 0}, 15, INK);
  cast_text->name = "CastText";
  cast_text->set_style({15, INK, kDark, 4});
  cast_text->align = 0.5f;
  cast_text->autosize = false;
  cast_text->visible = false;
  // 11. The centre banner, transparent until a message.
  banner = make_label(&r, {0, 0}, 26, {1.0f, 0.88f, 0.5f, 1.0f});
  banner->name = "Banner";
  banner->set_style({26, {1.0f, 0.88f, 0.5f, 1.0f}, kDark, 8});
  banner->align = 0.5f;
  banner->autosize = false;
  banner->opacity = 0.0f;
  // 12. The help lines.
  log_msg("WASD mover · Clique atacar · 1 2 3 habilidades · R suprema");
  log_msg("Espaço esquivar · Q poção · I mochila · F falar · Z/X câmera");
  // This must come last, since layout() touches the widgets made above. There is no world yet, so
  // the talents button starts without a point count.
  layout();
}

Hud::~Hud() = default;

ui::Panel* Hud::make_panel(glm::vec2 pos, glm::vec2 size, ui::Widget* parent) {
  // A null parent puts the panel directly on the root.
  auto* p = (parent ? parent : &root())->add<ui::Panel>("Panel", frame_style());
  p->set_rect(pos, size);
  return p;
}

ui::Label* Hud::make_label(ui::Widget* parent, glm::vec2 pos, int size, glm::vec4 color) {
  auto* l = parent->add<ui::Label>("Label", "", ui::TextStyle{size, color, kDark, 3});
  l->pos = pos;
  // Labels grow with their text by default; callers that need a fixed or clipped width switch this
  // off again after setting a rectangle.
  l->autosize = true;
  return l;
}

ui::Label* Hud::make_centred_label(ui::Widget* parent, int size, glm::vec4 color) {
  ui::Label* l = make_label(parent, {0, 0}, size, color);
  // The parent's size is copied once, not followed. A parent that is resized later needs its label
  // resized with it, as layout() does for the health and experience texts.
  l->set_rect({0, 0}, parent->size);
  l->autosize = false;
  l->align = l->valign = 0.5f;
  return l;
}

ui::Bar* Hud::make_bar(ui::Widget* parent, glm::vec2 pos, glm::vec2 size, glm::vec4 color) {
  auto* b = parent->add<ui::Bar>("Bar", color);
  b->set_rect(pos, size);
  b->back = {{0.03f, 0.03f, 0.04f, 0.92f}, {0.0f, 0.0f, 0.0f, 0.95f}, 1.0f, 3.0f};
  return b;
}

gameui::HudButton* Hud::make_button(const char* name, void (Hud::*op)()) {
  auto* b = root().add<gameui::HudButton>(name);
  // The handler is a member function pointer called on this Hud; the button's text and place are
  // left to layout().
  b->pressed.connect([this, op] { (this->*op)(); });
  return b;
}

void Hud::setup(WorldHub& w) {
  world = &w;
  // Binds the windows registered so far; empty slots are skipped, and later windows are bound in
  // set_window(). The settings window is left out in both places.
  for (HudWindow* win : windows_)
    if (win && win != window(HudWin::settings_ui)) win->bind(w);
  const actors::HeroState* h = w.hero().hero_state();
  // The namespace has to be spelled out, because inside the class the plain name finds the member
  // being assigned.
  button_defs = world::button_defs(h ? std::string_view(h->class_id) : std::string_view());
  refresh_portrait();
  build_controls();
  set_region("Campos de Musgo", false);
}

void Hud::set_mode(const std::string& m) {
  // Anything other than "mobile" is stored as "pc".
  mode = m == "mobile" ? "mobile" : "pc";
  // Controls are built first in setup(), so before that a mode change only affects the layout.
  if (world) build_controls();
  layout();
}

HudWindow* Hud::set_window(HudWin w, std::unique_ptr<HudWindow> win) {
  // The address is taken before the move below hands ownership to the root; windows_ keeps only
  // this plain pointer.
  HudWindow* raw = win.get();
  raw->visible = false;
  // The windows draw above the panels; the world map above them.
  raw->z = w == HudWin::continent_map ? 30 : 10;
  root().add_child(std::move(win));
  windows_[size_t(w)] = raw;
  // A window that arrives after setup() is bound here, one that arrives earlier by setup() itself.
  if (world && w != HudWin::settings_ui) raw->bind(*world);
  return raw;
}

void Hud::message(const std::string& text, double dur) {
  banner->set_text(text);
  // A new message replaces the text and time of one still showing; the earlier text remains in the
  // log.
  msg_t = dur;
  banner->opacity = banner_alpha(msg_t);
  log_msg(text);
}

void Hud::log_msg(const std::string& text, glm::vec4 col) {
  ui::TextStyle st{13, col, {0, 0, 0, 0.85f}, 4};
  log_box->add<ui::Label>("LogLine", text, st)->autosize = true;
  while (log_box->children().size() > log_cap(mode)) log_box->remove_child(log_box->children().front().get());
  // Arranged after the oldest lines are dropped, so that the box's size matches what is left;
  // layout() uses that height to place the log.
  log_box->arrange();
}

void Hud::show_cast(const std::string& text, double frac) {
  // A negative fraction is the signal to hide the bar. Zero still shows it, empty, and 1.2 is
  // clamped to a full bar.
  const bool on = frac >= 0.0;
  cast_bar->visible = cast_text->visible = on;
  if (!on) return;
  cast_bar->max_value = 1.0;
  cast_bar->value = std::clamp(frac, 0.0, 1.0);
  cast_text->set_text(text);
}

void Hud::play_ui_open() {
  if (!world) return;
  if (services::Sounds* s = world->services().sounds) s->play("ui_open", std::nullopt, -6.0);
}

void Hud::voice(const std::string& name) {
  if (!world) return;
  if (services::Sounds* s = world->services().sounds) s->voice(name);
}

bool Hud::forward(HudWin w, bool toggle) {
  HudWindow* win = window(w);
  // The result tells whether the window exists, not whether it ended up open. Callers use it to
  // stay silent for a window that was not registered.
  if (!win) return false;
  if (toggle) win->toggle();
  else win->open();
  return true;
}

void Hud::toggle_sounding(HudWin w) {
  // The sound follows any successful toggle, so it plays on closing as well as on opening.
  if (forward(w, true)) play_ui_open();
}

void Hud::open_greeting(HudWin w, const std::string& voice_name) {
  // This opens rather than toggles, so repeating the call does not ask the window to close, but it
  // does request the greeting again.
  if (forward(w, false)) voice(voice_name);
}

void Hud::toggle_inventory() { toggle_sounding(HudWin::windows); }
void Hud::toggle_talents() { toggle_sounding(HudWin::talents_ui); }
void Hud::toggle_quest_log() { toggle_sounding(HudWin::quest_log); }
void Hud::toggle_professions() { toggle_sounding(HudWin::prof_ui); }
// Settings and chat go straight to forward(), so no opening sound is played from here.
void Hud::toggle_settings() { forward(HudWin::settings_ui, true); }
void Hud::toggle_shop() { toggle_sounding(HudWin::shop_ui); }
void Hud::toggle_mounts() { toggle_sounding(HudWin::mounts_ui); }
void Hud::toggle_social() { toggle_sounding(HudWin::social_ui); }
void Hud::toggle_chat() { forward(HudWin::chat_ui, true); }
void Hud::toggle_world_map() {
  if (HudWindow* map = window(HudWin::continent_map)) {
    // Moved behind its siblings in the child list before toggling, which also changes the indices
    // that hide_children() works with.
    root().move_to_end(map);
    map->toggle();
  }
}
void Hud::open_arena() { open_greeting(HudWin::arena_ui, "varga_greet"); }
void Hud::open_auction() { open_greeting(HudWin::auction_ui, "orin_greet"); }
void Hud::open_forge() { open_greeting(HudWin::forge_ui, "hilda_greet"); }
void Hud::open_shop() {
  HudWindow* inv = window(HudWin::windows);
  if (!inv) return;
  // The merchant uses the bag window in its "shop" form; the separate shop_ui window belongs to
  // toggle_shop().
  inv->open_for("shop");
  voice("brann_greet");
}
void Hud::open_dialog(const std::string& id) {
  HudWindow* d = window(HudWin::dialog_ui);
  if (!d) return;
  d->open_for(id);
  // The id names a file only when it is a voiced character.
  if (auto line = data::character_voice(id, data::kVoiceGreet)) voice(*line);
}

bool Hud::ui_open() const {
  for (int i = 0; i < kHudWindows; ++i) {
    // An open trade window does not count: with only that one open the result is false, and the
    // hero is told that no window is open.
    if (HudWin(i) == HudWin::trade_ui) continue;
    if (const HudWindow* w = windows_[size_t(i)]; w && w->is_open()) return true;
  }
  return false;
}

bool Hud::pointer_over_ui() const {
  // On touch screens the pointer is reported as over the interface wherever it is, so the tests
  // below matter only on desktop.
  if (mode == "mobile") return true;
  const glm::vec2 p = pointer();
  if (minimap_panel->contains(p)) return true;
  // An open world map claims the whole screen, without testing its rectangle.
  if (const HudWindow* map = window(HudWin::continent_map); map && map->is_open()) return true;
  for (const ui::Widget* b : skill_btns)
    if (b->shown() && b->contains(p)) return true;
  for (const ui::Widget* b : {bag_btn, tal_btn, quest_btn, prof_btn, opt_btn, social_btn, shop_btn})
    if (b->shown() && b->contains(p)) return true;
  return false;
}

std::vector<std::string> Hud::hide_children(int a, int b) {
  const auto& kids = root().children();
  // Both ends are inclusive and clamped to the list: -2 to 99 hides all children, and an empty
  // list gives last = -1, so the loop does not run.
  const int last = std::min(b, int(kids.size()) - 1);
  for (int i = std::max(0, a); i <= last; ++i) kids[size_t(i)]->visible = false;
  std::vector<std::string> names;
  // The names cover the whole child list, not just the hidden range, so a caller can see which
  // index belongs to which widget.
  for (const auto& k : kids) names.push_back(utf8::cut(k->name, 14));
  return names;
}

// Runs on each step as well as after a mode change, so it computes positions from the current
// screen size and never adds to earlier ones.
void Hud::layout() {
  const glm::vec2 S = size();
  const bool touch = mode == "mobile";
  // Minimap at the top right; the top row right to left from it: options, social, shop.
  minimap_panel->pos = {S.x - 10.0f - minimap_panel->size.x, 10.0f};
  const float bw = 118.0f, bh = 30.0f, gap = 6.0f;
  // x is the right edge of the next button. With the minimap's left edge at X, the three buttons
  // start at X - 124, X - 248 and X - 372.
  float x = minimap_panel->pos.x - gap;
  opt_btn->set_text("Opções");
  social_btn->set_text(touch ? "Social" : "Social · G");
  shop_btn->set_text(touch ? "Loja" : "Loja · L");
  for (gameui::HudButton* b : {opt_btn, social_btn, shop_btn}) {
    x -= bw;
    b->set_rect({x, 10.0f}, {bw, bh});
    x -= gap;
  }
  int free_points = 0;
  if (world)
    if (const actors::HeroState* h = world->hero().hero_state()) free_points = actors::talent_points_free(*h);
  tal_btn->set_text(talents_text(mode, free_points));
  // Set in both cases, so that spending the last point also takes the warm colour away.
  tal_btn->set_ink(free_points > 0 ? std::optional<glm::vec4>(kWarm) : std::nullopt);
  quest_btn->set_text(touch ? "Missões" : "Missões  ·  J");
  prof_btn->set_text(touch ? "Profissões" : "Profissões  ·  P");
  if (!touch) {
    // A column under the minimap.
    float y = minimap_panel->pos.y + minimap_panel->size.y + gap;
    // Rows are 36 apart (30 high plus a gap of 6), and the buttons take the minimap's width rather
    // than bw.
    for (gameui::HudButton* b : {bag_btn, tal_btn, quest_btn, prof_btn}) {
      b->set_rect({minimap_panel->pos.x, y}, {minimap_panel->size.x, bh});
      y += bh + gap;
    }
  } else {
    // A second row under the first, right to left.
    x = minimap_panel->pos.x - gap;
    // Placed from right to left, so the list is in reverse: professions lands next to the minimap
    // and the bag at the far left. The row's top is 10 + 30 + 6 = 46.
    for (gameui::HudButton* b : {prof_btn, quest_btn, tal_btn, bag_btn}) {
      x -= bw;
      b->set_rect({x, 10.0f + bh + gap}, {bw, bh});
      x -= gap;
    }
  }
  // Cast bar centred, its top at 0.62 H, the caption just above.
  cast_bar->pos = {std::round((S.x - cast_bar->size.x) * 0.5f), std::round(S.y * 0.62f)};
  // The caption spans the screen and is centred by its alignment. On a 720-high screen the bar's
  // top is 446, so the caption runs from 422 to 444, leaving 2 pixels between them.
  cast_text->set_rect({0, cast_bar->pos.y - 24.0f}, {S.x, 22});
  // Bottom block centred at the bottom edge (smaller and left of centre on touch screens).
  const glm::vec2 bb = touch ? glm::vec2(470, 96) : glm::vec2(540, 150);
  bottom_block->size = bb;
  bottom_block->pos = {std::round((S.x - bb.x) * 0.5f) - (touch ? 60.0f : 0.0f), S.y - bb.y};
  const float side = touch ? 60.0f : 84.0f;
  portrait_frame->set_rect({8, 8}, {side, side});
  portrait->set_rect({4, 4}, {side - 8, side - 8});
  // The bars take the width left beside the portrait: 540 - 102 - 12 = 426 on desktop and 470 - 78
  // - 12 = 380 on touch, replacing the 420 given at construction.
  const float bx = side + 18.0f, bar_w = bb.x - bx - 12.0f;
  name_label->pos = {bx, touch ? 6.0f : 10.0f};
  hp_bar->set_rect({bx, touch ? 30.0f : 36.0f}, {bar_w, touch ? 18.0f : 22.0f});
  hp_text->set_rect({0, 0}, hp_bar->size);
  xp_bar->set_rect({bx, touch ? 54.0f : 66.0f}, {bar_w, touch ? 12.0f : 14.0f});
  xp_text->set_rect({0, 0}, xp_bar->size);
  // The log: bottom left on desktop, growing upward; under the touch button rows on phones.
  log_box->arrange();
  if (!touch) {
    // The lower edge stays 12 above the screen's bottom: on a 720-high screen a log 90 high starts
    // at 618, and a taller one starts higher.
    log_box->pos = {12.0f, S.y - 12.0f - log_box->size.y};
  } else {
    // With the event panel as constructed, the row starts at 242 + 70 + 8 = 320 while it shows and
    // at 248 otherwise; the log follows 36 lower, at 356 or 284.
    mobile_btn_y = event_panel->visible ? event_panel->pos.y + event_panel->size.y + 8.0f : 248.0;
    log_box->pos = {12.0f, float(mobile_btn_y) + 36.0f};
  }
  // The level-range box and the safety badge show once they have a word.
  level_box->visible = !level_text->text().empty();
  safety_badge->visible = !safety_text->text().empty();
  // Boss panel centred at the top, under the menu row (two rows on touch screens) that reaches
  // toward the middle from the minimap; the banner across the width at 0.24 H.
  const float boss_y = 10.0f + (touch ? 2.0f : 1.0f) * (bh + gap);
  // The panel's top is 46 under one menu row and 82 under two.
  boss_panel->pos = {std::round((S.x - boss_panel->size.x) * 0.5f), boss_y};
  banner->set_rect({0, std::round(S.y * 0.24f)}, {S.x, 36});
  // The skill buttons and the touch controls.
  place_controls(S);
}

void Hud::hero_flags() {
  if (!world) return;
  // Nothing is passed on when the player is absent or is not a WorldHero.
  if (auto* h = dynamic_cast<WorldHero*>(world->hero().player.get())) {
    h->touch_layout = mode == "mobile";
    h->ui_open = ui_open();
    h->stick = joy_vector();
    h->touch_attack = attack_held();
    h->pointer_on_ui = pointer_over_ui();
  }
}

void Hud::process(double dt) { step(dt); }

void Hud::step(double dt) {
  time_ += dt;
  // The minimap markers' and the touch skill buttons' redraw timer.
  marker_t -= dt;
  redraw_tick_ = marker_t <= 0.0;
  // The timer is restarted, not topped up, so a long frame causes one redraw and no backlog. With
  // frames of 0.02 s it passes zero on the third, giving a redraw every 0.06 s.
  if (redraw_tick_) marker_t = 0.05;
  // Banner fade.
  if (msg_t > 0.0) {
    msg_t -= dt;
    // The opacity is computed once more after the time has run out, for example at -0.006; the
    // block is then skipped and the banner keeps that last value.
    banner->opacity = banner_alpha(msg_t);
  }
  layout();
  // The overworld minimap window, the markers, then the boss bar, quest tracker and event panel.
  follow_player();
  // Markers are placed after follow_player() has run for this frame, and only on a redraw tick.
  if (redraw_tick_) place_markers();
  refresh_panels();
  // Comes after layout(), so the pointer is tested against this frame's button rectangles.
  hero_flags();
  update_widgets(dt);
}

}  // namespace vo::world
