// The HUD frame: banner and log, log caps per mode, the cast bar, windows and the pointer test,
// menu texts, the hudoff hook; and the HUD over the world through the real client.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "game/world/client/hud.h"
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

// The real client: the HUD over the world in both layouts at two UI scales.
TEST(Hud, OverTheWorldInTheRealClient) {
  struct Case {
    const char* mode;
    const char* scale;
  } cases[] = {{"pc", "1"}, {"mobile", "1"}, {"pc", "1.5"}, {"mobile", "1.5"}};
  const std::filesystem::path data = std::filesystem::temp_directory_path() / "volmir_hud_shots";
  std::filesystem::create_directories(data);
  for (const Case& c : cases) {
    const std::string name = std::string("hud_") + c.mode + "_" + c.scale + ".png";
    const std::filesystem::path shot = std::filesystem::path(VOLMIR_BUILD_DIR) / name;
    std::filesystem::remove(shot);
    const std::string cmd = "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy VOLMIR_DATA_DIR='" + data.string() +
                            "' '" VOLMIR_CLIENT_BIN "' --class=guardiao --hud=" + c.mode + " --uiscale=" + c.scale +
                            " --shot=" + shot.string() + " > /dev/null 2>&1";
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
  }
  std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace vo::world
