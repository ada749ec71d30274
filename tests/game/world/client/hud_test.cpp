// The HUD frame: banner and log, log caps per mode, the cast bar, windows and the pointer test,
// menu texts, the hudoff hook; and the HUD over the world through the real client.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "game/actors/client/hero.h"
#include "game/world/client/hud.h"
#include "game/world/client/world_hub.h"
#include "platform/render/image.h"

namespace vo::world {
namespace {

std::vector<std::string> log_texts(Hud& h) {
  std::vector<std::string> out;
  for (const auto& c : h.log_box->children()) out.push_back(static_cast<ui::Label*>(c.get())->text());
  return out;
}

TEST(Hud, BannerAndLog) {
  Hud h;
  EXPECT_EQ(log_texts(h).size(), 2u) << "the two help lines";
  h.message("Primeira", 2.5);
  h.message("Segunda", 4.0);
  EXPECT_EQ(h.banner->text(), "Segunda");
  EXPECT_DOUBLE_EQ(h.msg_t, 4.0);
  EXPECT_EQ(log_texts(h).back(), "Segunda");
  EXPECT_EQ(log_texts(h)[log_texts(h).size() - 2], "Primeira");
  // A 2.5 s banner: opaque for 1.5 s, then fading during its last second.
  struct Case {
    double left;
    float alpha;
  } cases[] = {{2.5, 1.0f}, {1.0, 1.0f}, {0.5, 0.5f}, {0.0, 0.0f}, {-0.2, 0.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(banner_alpha(c.left), c.alpha) << c.left;
  // Player text is shown as it is: markup stays text.
  h.log_msg("[color=ff0000]Zé[/color]");
  EXPECT_EQ(log_texts(h).back(), "[color=ff0000]Zé[/color]");
}

TEST(Hud, LogCapsPerMode) {
  struct Case {
    const char* mode;
    int lines_added;
    size_t kept;
  } cases[] = {{"pc", 4, 6}, {"pc", 5, 6}, {"mobile", 1, 3}, {"mobile", 10, 3}};
  for (const Case& c : cases) {
    Hud h(c.mode);
    for (int i = 0; i < c.lines_added; ++i) h.log_msg("linha " + std::to_string(i));
    EXPECT_EQ(log_texts(h).size(), c.kept) << c.mode << " " << c.lines_added;
    EXPECT_EQ(log_texts(h).back(), "linha " + std::to_string(c.lines_added - 1));
  }
  // From pc to mobile: the six lines stay until the next one.
  Hud h("pc");
  for (int i = 0; i < 6; ++i) h.log_msg("x");
  h.set_mode("mobile");
  EXPECT_EQ(log_texts(h).size(), 6u);
  h.log_msg("y");
  EXPECT_EQ(log_texts(h).size(), 3u);
}

TEST(Hud, CastBarMenuTextsAndHudoff) {
  Hud h;
  struct Case {
    double frac;
    bool shown;
    double value;
  } cases[] = {{1.7, true, 1.0}, {0.0, true, 0.0}, {0.4, true, 0.4}, {-0.01, false, 0.0}};
  for (const Case& c : cases) {
    h.show_cast("Coletando", c.frac);
    EXPECT_EQ(h.cast_bar->visible, c.shown) << c.frac;
    EXPECT_EQ(h.cast_text->visible, c.shown) << c.frac;
    if (c.shown) {
      EXPECT_DOUBLE_EQ(h.cast_bar->value, c.value) << c.frac;
    }
  }
  EXPECT_EQ(talents_text("pc", 3), "Talentos  ·  T  (3)");
  EXPECT_EQ(talents_text("mobile", 3), "Talentos  (3)");
  EXPECT_EQ(talents_text("pc", 0), "Talentos  ·  T");
  h.layout();
  EXPECT_EQ(h.shop_btn->text(), "Loja · L");
  h.set_mode("mobile");
  EXPECT_EQ(h.shop_btn->text(), "Loja");
  EXPECT_EQ(h.prof_btn->parts().shortcut, "");
  const auto names = h.hide_children(1, 999);
  EXPECT_EQ(names.size(), h.root().children().size());
  EXPECT_TRUE(h.root().children()[0]->visible);
  EXPECT_FALSE(h.root().children().back()->visible);
  for (const auto& n : names) EXPECT_LE(n.size(), 14u * 4u);
  EXPECT_EQ(names[0], "RegionPanel");
}

class Window : public HudWindow {
 public:
  Window() : HudWindow("Janela") {}
  std::string opened_for;
  void open_for(const std::string& id) override {
    opened_for = id;
    open();
  }
};

TEST(Hud, WindowsUiOpenAndPointer) {
  Hud h("pc");
  h.set_view({1280, 720}, 1.0f);
  h.layout();
  EXPECT_FALSE(h.ui_open());
  h.toggle_inventory();  // no window in that field: nothing happens
  EXPECT_FALSE(h.ui_open());
  auto* trade = h.set_window(HudWin::trade_ui, std::make_unique<Window>());
  auto* map = h.set_window(HudWin::continent_map, std::make_unique<Window>());
  auto* dialog = static_cast<Window*>(h.set_window(HudWin::dialog_ui, std::make_unique<Window>()));
  EXPECT_FALSE(trade->visible);
  EXPECT_EQ(map->z, 30);
  EXPECT_EQ(dialog->z, 10);
  trade->visible = true;
  EXPECT_FALSE(h.ui_open()) << "the trade window does not count";
  ui::UiEvent move;
  move.type = ui::UiEvent::PointerMove;
  move.pos = {640, 400};
  h.route(move);
  EXPECT_FALSE(h.pointer_over_ui());
  h.toggle_world_map();
  EXPECT_TRUE(h.ui_open());
  EXPECT_TRUE(h.pointer_over_ui());
  h.toggle_world_map();
  h.open_dialog("elara");
  EXPECT_EQ(dialog->opened_for, "elara");
  EXPECT_TRUE(h.ui_open());
  dialog->visible = false;
  // Over a menu button or the minimap the click is the HUD's.
  move.pos = h.opt_btn->global_pos() + glm::vec2(5, 5);
  h.route(move);
  EXPECT_TRUE(h.pointer_over_ui());
  move.pos = h.minimap_panel->global_pos() + glm::vec2(20, 20);
  h.route(move);
  EXPECT_TRUE(h.pointer_over_ui());
  // A click on the minimap opens the world map and is consumed.
  ui::UiEvent down = move;
  down.type = ui::UiEvent::PointerDown;
  EXPECT_EQ(h.hit(down.pos), h.minimap_panel);
  EXPECT_TRUE(h.route(down));
  EXPECT_TRUE(map->visible);
  h.set_mode("mobile");
  move.pos = {640, 400};
  h.route(move);
  EXPECT_TRUE(h.pointer_over_ui()) << "on touch screens everywhere";
}

ui::UiEvent touch(ui::UiEvent::Type type, int finger, glm::vec2 at) {
  ui::UiEvent e;
  e.type = type;
  e.pointer = finger;
  e.pos = at;
  return e;
}

ui::UiEvent mouse(ui::UiEvent::Type type, glm::vec2 at) {
  ui::UiEvent e;
  e.type = type;
  e.pos = at;
  return e;
}

// A whole world with its HUD (built at the end of the hub's build).
struct World {
  SceneTree tree;
  WorldHub* hub = nullptr;
  Hud* hud = nullptr;
  explicit World(const char* mode, const char* cls = "guardiao") {
    StartValues sv;
    sv.hud_mode = mode;
    sv.player_class = cls;
    hub = tree.root()->add<WorldHub>(std::move(sv));
    hud = hub->hud();
    hud->set_view({1280, 720}, 1.0f);
    hud->step(0.0);
  }
  ~World() { tree.root()->remove_child(hub); }
  actors::HeroState& hero() { return *hub->hero().hero_state(); }
  glm::vec2 centre_of(const ui::Widget* w) const { return w->global_pos() + w->size * 0.5f; }
};

TEST(HudControls, SkillButtonPressRules) {
  Hud h;
  h.set_view({1280, 720}, 1.0f);
  auto* b = h.root().add<SkillButton>("B", button_defs("guardiao")[1], false, glm::vec2(70));
  b->pos = {100, 100};
  int presses = 0;
  b->pressed.connect([&] { ++presses; });
  const glm::vec2 in{130, 130}, out{400, 400};
  struct Step {
    ui::UiEvent e;
    int presses;
    bool held;
    int touch_id;
  } steps[] = {
      {touch(ui::UiEvent::PointerDown, 0, in), 1, true, 0},   // fires at the press
      {touch(ui::UiEvent::PointerDown, 1, in), 1, true, 0},   // a second finger is ignored
      {touch(ui::UiEvent::PointerUp, 1, in), 1, true, 0},     // and lifting it ends nothing
      {touch(ui::UiEvent::PointerMove, 0, out), 1, true, 0},  // holding does not repeat
      {touch(ui::UiEvent::PointerUp, 0, out), 1, false, -1},  // the first finger's release
      {mouse(ui::UiEvent::PointerDown, in), 2, true, -1},     // the mouse: held follows the button
      {mouse(ui::UiEvent::PointerMove, out), 2, false, -1},   // leaving without a touch lets go
      {mouse(ui::UiEvent::PointerUp, out), 2, false, -1},
  };
  int i = 0;
  for (Step& s : steps) {
    const bool consumed = h.route(s.e);
    EXPECT_EQ(presses, s.presses) << i;
    EXPECT_EQ(b->held, s.held) << i;
    EXPECT_EQ(b->touch_id, s.touch_id) << i;
    if (s.e.type != ui::UiEvent::PointerMove) EXPECT_TRUE(consumed) << i;
    ++i;
  }
}

TEST(HudControls, JoystickThroughTheLayer) {
  Hud h;
  h.set_view({1280, 720}, 1.0f);
  auto* j = h.root().add<Joystick>();
  j->pos = {20, 500};
  const glm::vec2 c = j->pos + j->centre();
  struct Case {
    glm::vec2 press, drag;
    glm::vec2 vec;
    float knob_x;
  } cases[] = {{{99, 0}, {130, 0}, {1, 0}, 72}, {{36, 0}, {36, 0}, {0.5f, 0}, 36}, {{10, 0}, {-90, 0}, {-1, 0}, -72}};
  for (const Case& k : cases) {
    ui::UiEvent down = touch(ui::UiEvent::PointerDown, 2, c + k.press);
    EXPECT_TRUE(h.route(down));
    ui::UiEvent drag = touch(ui::UiEvent::PointerMove, 2, c + k.drag);
    EXPECT_TRUE(h.route(drag)) << "the holding finger's drags are the joystick's, also outside it";
    EXPECT_NEAR(j->vec.x, k.vec.x, 1e-5);
    EXPECT_NEAR(j->vec.y, k.vec.y, 1e-5);
    EXPECT_NEAR(j->knob.x, k.knob_x, 1e-4);
    // Another finger pressing meanwhile changes nothing.
    ui::UiEvent other = touch(ui::UiEvent::PointerDown, 3, c);
    h.route(other);
    EXPECT_EQ(j->touch_id, 2);
    ui::UiEvent up3 = touch(ui::UiEvent::PointerUp, 3, c);
    h.route(up3);
    ui::UiEvent up = touch(ui::UiEvent::PointerUp, 2, c + k.drag);
    h.route(up);
    EXPECT_EQ(j->touch_id, -2);
    EXPECT_EQ(j->vec, glm::vec2(0.0f));
  }
  // The mouse holds it as -1 and moves the knob while held.
  ui::UiEvent md = mouse(ui::UiEvent::PointerDown, c + glm::vec2(0, 36));
  h.route(md);
  EXPECT_EQ(j->touch_id, -1);
  EXPECT_NEAR(j->vec.y, 0.5f, 1e-5);
  ui::UiEvent mu = mouse(ui::UiEvent::PointerUp, c);
  h.route(mu);
  EXPECT_EQ(j->touch_id, -2);
}

TEST(HudControls, LayoutsButtonsAndHolds) {
  World w("pc");
  Hud& h = *w.hud;
  ASSERT_EQ(h.skill_btns.size(), 7u);
  EXPECT_EQ(h.skill_btns[0]->title, "Golpe");
  EXPECT_EQ(h.skill_btns[0]->key, "Clique");
  EXPECT_EQ(h.skill_btns[5]->key, "Espaço");
  EXPECT_TRUE(h.skill_btns[3]->square);
  EXPECT_EQ(h.skill_btns[1]->size, glm::vec2(58));
  EXPECT_EQ(h.joystick, nullptr);
  EXPECT_EQ(h.joy_vector(), glm::vec2(0.0f));
  // The row lies inside the bottom block, under the bars, 6 px apart.
  EXPECT_GE(h.skill_btns[0]->pos.y, h.xp_bar->global_pos().y + h.xp_bar->size.y);
  EXPECT_FLOAT_EQ(h.skill_btns[1]->pos.x - h.skill_btns[0]->pos.x, 64.0f);
  EXPECT_LE(h.skill_btns[6]->pos.x + 58.0f, h.bottom_block->pos.x + h.bottom_block->size.x);
  // On desktop the mouse holding the attack button is no touch attack.
  ui::UiEvent md = mouse(ui::UiEvent::PointerDown, w.centre_of(h.skill_btns[0]));
  h.route(md);
  EXPECT_TRUE(h.skill_btns[0]->held);
  EXPECT_FALSE(h.attack_held());
  EXPECT_TRUE(h.pointer_over_ui());
  ui::UiEvent mu = mouse(ui::UiEvent::PointerUp, w.centre_of(h.skill_btns[0]));
  h.route(mu);

  // Touch layout: round buttons without captions, the joystick, the talk and jump buttons.
  h.set_mode("mobile");
  h.step(0.0);
  ASSERT_EQ(h.skill_btns.size(), 7u);
  EXPECT_FALSE(h.skill_btns[2]->square);
  EXPECT_EQ(h.skill_btns[2]->key, "");
  EXPECT_EQ(h.skill_btns[0]->size, glm::vec2(108));
  EXPECT_EQ(h.skill_btns[4]->size, glm::vec2(70));
  ASSERT_NE(h.joystick, nullptr);
  ASSERT_NE(h.jump_btn, nullptr);
  ASSERT_NE(h.interact_btn, nullptr);
  EXPECT_FALSE(h.interact_btn->visible) << "nothing near to talk to";
  EXPECT_EQ(h.jump_btn->size, glm::vec2(62));
  // The arc: skill 1 straight left of the attack button, 112 px out, skill 4 right of straight up.
  const glm::vec2 c = w.centre_of(h.skill_btns[0]);
  EXPECT_NEAR(c.x, 1280 - 86, 0.5);
  EXPECT_NEAR(w.centre_of(h.skill_btns[1]).x, c.x - 112, 0.5);
  EXPECT_NEAR(w.centre_of(h.skill_btns[1]).y, c.y, 0.5);
  EXPECT_GT(w.centre_of(h.skill_btns[4]).x, c.x);
  EXPECT_LT(w.centre_of(h.skill_btns[4]).y, c.y - 100);
  // A finger on the attack button keeps the touch attack on; the joystick drives the hero.
  ui::UiEvent td = touch(ui::UiEvent::PointerDown, 0, c);
  h.route(td);
  EXPECT_TRUE(h.attack_held());
  const glm::vec2 jc = h.joystick->global_pos() + h.joystick->centre();
  ui::UiEvent jd = touch(ui::UiEvent::PointerDown, 1, jc + glm::vec2(0, -100));
  h.route(jd);
  EXPECT_EQ(h.joy_vector(), glm::vec2(0, -1));
  h.step(0.0);
  auto* hero = dynamic_cast<actors::Hero*>(w.hub->hero().player.get());
  ASSERT_NE(hero, nullptr);
  EXPECT_TRUE(hero->touch_attack);
  EXPECT_EQ(hero->stick, glm::vec2(0, -1));
  ui::UiEvent tu = touch(ui::UiEvent::PointerUp, 0, c);
  h.route(tu);
  EXPECT_FALSE(h.attack_held());
  // The jump button asks the hero for a jump.
  ui::UiEvent jb = touch(ui::UiEvent::PointerDown, 4, w.centre_of(h.jump_btn));
  h.route(jb);
  EXPECT_TRUE(w.hero().jump_req);
  // Back to desktop: the touch-only controls are freed.
  h.set_mode("pc");
  EXPECT_EQ(h.joystick, nullptr);
  EXPECT_EQ(h.jump_btn, nullptr);
  EXPECT_EQ(h.interact_btn, nullptr);
  EXPECT_EQ(h.skill_btns[2]->key, "2");
}

TEST(HudControls, PressingFiresTheHerosActions) {
  World w("pc");
  Hud& h = *w.hud;
  actors::HeroState& s = w.hero();
  // The dodge button rolls while a charge is left.
  ui::UiEvent d = mouse(ui::UiEvent::PointerDown, w.centre_of(h.skill_btns[5]));
  h.route(d);
  EXPECT_EQ(s.dodge_charges, 1);
  EXPECT_GT(s.dodge_t, 0.0);
  // The attack button starts a basic attack only when its cooldown is over.
  s.dodge_t = 0.0;
  s.attack_cd = 0.3;
  h.fire(0);
  EXPECT_FALSE(s.attacking());
  s.attack_cd = 0.0;
  h.fire(0);
  EXPECT_TRUE(s.attacking() || s.attack_cd > 0.0);
  // A skill button casts its slot; the potion button drinks.
  s.dodge_t = 0.0;
  h.fire(1);
  EXPECT_GT(s.cds[0], 0.0);
  s.hp = s.max_hp * 0.5;
  const int64_t potions = s.potions;
  ui::UiEvent q = mouse(ui::UiEvent::PointerDown, w.centre_of(h.skill_btns[6]));
  h.route(q);
  EXPECT_EQ(s.potions, potions - 1);
  EXPECT_GT(s.hp, s.max_hp * 0.5);
}

TEST(HudControls, SwipesAndTaps) {
  World w("mobile");
  Hud& h = *w.hud;
  std::vector<glm::vec2> taps;
  w.hub->parts().interaction.tap = [&](glm::vec2 p) { taps.push_back(p); };
  actors::HeroState& s = w.hero();
  struct Case {
    const char* name;
    glm::vec2 from, to;
    double seconds;
    bool window_open;
    int dodges, taps;
  } cases[] = {
      {"swipe of 80 px in 0.3 s", {600, 300}, {680, 300}, 0.3, false, 1, 0},
      {"the same swipe in 0.5 s", {600, 300}, {680, 300}, 0.5, false, 0, 0},
      {"10 px in 0.3 s is a tap", {600, 300}, {610, 300}, 0.3, false, 0, 1},
      {"30 px is neither", {600, 300}, {630, 300}, 0.3, false, 0, 0},
      {"a window open: no swipe", {600, 300}, {680, 300}, 0.3, true, 0, 0},
      {"a window open: no tap", {600, 300}, {605, 300}, 0.1, true, 0, 0},
      {"starting on a skill button", w.centre_of(h.skill_btns[1]), w.centre_of(h.skill_btns[1]) + glm::vec2(0, -90),
       0.2, false, 0, 0},
  };
  auto* win = static_cast<HudWindow*>(h.set_window(HudWin::quest_log, std::make_unique<HudWindow>("Diario")));
  for (const Case& c : cases) {
    s.dodge_charges = 2;
    s.dodge_t = 0.0;
    taps.clear();
    win->visible = c.window_open;
    ui::UiEvent down = touch(ui::UiEvent::PointerDown, 0, c.from);
    h.route(down);
    h.step(c.seconds);
    ui::UiEvent up = touch(ui::UiEvent::PointerUp, 0, c.to);
    h.route(up);
    EXPECT_EQ(2 - s.dodge_charges, c.dodges) << c.name;
    EXPECT_EQ(int(taps.size()), c.taps) << c.name;
    EXPECT_TRUE(h.touches.empty()) << c.name;
  }
}

TEST(HudRefresh, PanelsFollowTheHero) {
  World w("pc");
  Hud& h = *w.hud;
  actors::HeroState& s = w.hero();
  s.hp = 12.2;
  s.max_hp = 150;
  s.gold = 77;
  s.cds[0] = s.cdata->skills[0].cd * 0.5;
  s.potions = 4;
  w.hub->sky().set_hour(18.7);
  w.hub->loop().kills = 9;
  w.hub->step(1.0 / 60.0);
  EXPECT_EQ(h.hp_text->text(), "13 / 150");
  EXPECT_EQ(h.name_label->text(), "NV 1  ·  GUARDIÃO");
  EXPECT_EQ(h.region_stats->text(), "Ouro 77   ·   Abates 9");
  EXPECT_NE(h.clock_label->text().find("18:42  ·  Entardecer"), std::string::npos) << h.clock_label->text();
  EXPECT_NEAR(h.skill_btns[1]->ratio, 0.5f, 1e-3);
  EXPECT_GT(h.skill_btns[1]->secs, 1.0);
  EXPECT_EQ(h.potion_label->text(), "x4");
  // The open world's region panel: the region's name as title, its range and a badge.
  EXPECT_EQ(h.region_title->text(), "CAMPOS DE MUSGO");
  EXPECT_EQ(h.level_text->text().rfind("Nv ", 0), 0u);
  EXPECT_TRUE(h.safety_text->text() == "SEGURO" || h.safety_text->text() == "PERIGO") << h.safety_text->text();
  // The quest tracker without a quest part: the hint to open the journal.
  EXPECT_EQ(h.quest_title->text(), "Abra o diário (J)");
  EXPECT_EQ(h.quest_bar->max_value, 1.0);
  // No boss: no boss bar.
  EXPECT_FALSE(h.boss_panel->visible);
}

TEST(HudMinimap, MarkersAndWindow) {
  World w("pc");
  Hud& h = *w.hud;
  ASSERT_NE(h.map_image->texture, nullptr) << "the terrain's map image in the open world";
  w.hub->place_hero({0.0f, 40.0f, 0.0f});
  w.hub->waypoint = glm::vec3(500.0f, 0.0f, 0.0f);
  h.step(0.06);
  const glm::vec2 p{w.hub->hero().position().x, w.hub->hero().position().z};
  EXPECT_EQ(h.marker_origin, window_origin(p));
  EXPECT_NEAR(h.marker_n, 140.0f, 1e-5);
  const Hud::Marker* player = nullptr;
  const Hud::Marker* way = nullptr;
  for (const Hud::Marker& m : h.markers()) {
    if (m.kind == Hud::Marker::Player) player = &m;
    if (m.kind == Hud::Marker::Dot && m.size == 4.0f) way = &m;
  }
  ASSERT_NE(player, nullptr);
  EXPECT_NEAR(player->at.x, 88.0f, 2.0f);
  ASSERT_NE(way, nullptr);
  EXPECT_FLOAT_EQ(way->at.x, 171.0f) << "a far waypoint on the right edge, 5 px in";
  // A monster inside the window is a 3 px red square.
  w.hub->monsters()->spawn_enemy(w.hub->hero().position() + glm::vec3(10, 0, 0));
  h.place_markers();
  int squares = 0;
  for (const Hud::Marker& m : h.markers()) squares += m.kind == Hud::Marker::Square && m.size == 3.0f;
  EXPECT_GE(squares, 1);
  // Inside an instance without a plan: a blank field of 66 units around its origin.
  w.hub->place().instance_origin = {1000, 0, 1000};
  h.set_region("Arena de Valmont", true, true);
  EXPECT_EQ(h.map_image->texture, nullptr);
  EXPECT_EQ(h.marker_origin, glm::vec2(967, 967));
  EXPECT_EQ(h.region_title->text(), "ARENA DE VALMONT");
  h.set_region("Campos de Musgo", false);
  EXPECT_NE(h.map_image->texture, nullptr);
}

// The real client: the HUD over the world in a fight, in both layouts at two UI scales.
TEST(Hud, OverTheWorldInTheRealClient) {
  struct Case {
    const char* mode;
    const char* scale;
  } cases[] = {{"pc", "1"}, {"mobile", "1"}, {"pc", "1.5"}, {"mobile", "1.5"}};
  // A folder of this run's own: several builds may run their suites on one machine at once.
  std::string tmpl = (std::filesystem::temp_directory_path() / "volmir_hud_shots_XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const std::filesystem::path data = tmpl;
  for (const Case& c : cases) {
    const std::string name = std::string("hud_") + c.mode + "_" + c.scale + ".png";
    const std::filesystem::path shot = std::filesystem::path(VOLMIR_BUILD_DIR) / name;
    std::filesystem::remove(shot);
    const std::string cmd = "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy VOLMIR_DATA_DIR='" + data.string() +
                            "' '" VOLMIR_CLIENT_BIN "' --class=guardiao --castat=-1 --combostep=3 --delay=5.2 --hud=" +
                            c.mode + " --uiscale=" + c.scale + " --shot=" + shot.string() + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << name;
    const render::Image img = render::Image::load(shot);
    ASSERT_FALSE(img.empty()) << name;
    // The gold frame of the options button at the top right, scaled with the interface.
    const float s = std::stof(c.scale);
    int gold = 0;
    for (int y = int(8 * s); y < int(14 * s); ++y)
      for (int x = img.width - int(560 * s); x < img.width - int(200 * s); ++x) {
        const auto p = img.pixel(x, y);
        gold += p.r > 170 && p.g > 120 && p.b < 110 && p.r > p.b + 60;
      }
    EXPECT_GT(gold, 100) << name;
    // The skill buttons' frames in the class accent: a row at the bottom on desktop, the thumb
    // cluster at the bottom right on touch screens.
    const bool touch = std::string(c.mode) == "mobile";
    int accent = 0;
    const int x0 = touch ? img.width - int(240 * s) : img.width / 2 - int(180 * s);
    const int x1 = touch ? img.width - 1 : img.width / 2 + int(280 * s);
    for (int y = img.height - int(120 * s); y < img.height; ++y)
      for (int x = std::max(0, x0); x < x1; ++x) {
        const auto p = img.pixel(x, y);
        accent += p.r > 200 && p.g > 150 && p.g < 200 && p.b > 50 && p.b < 110;
      }
    EXPECT_GT(accent, 60) << name;
  }
  std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace vo::world
