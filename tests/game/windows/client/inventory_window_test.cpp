// The inventory overlay in a real off-screen window: slots, hero preview and tooltip on a
// picture; the slot actions with the economy operations they send; the layout, Escape, the
// preview's rebuilds and pause; and the operations going to the real server on loopback.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/files.h"
#include "core/rng.h"
#include "game/data/forge.h"
#include "game/net/client.h"
#include "game/windows/client/hud_windows.h"
#include "game/windows/client/inventory_window.h"
#include "game/world/client/online_run.h"
#include "game/world/client/world_hub.h"
#include "platform/render/canvas.h"
#include "platform/gfx/gl_env.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
// The net tests' harness (the server process and scripted clients), built into this program too.
#include "game/net/harness.cpp"

namespace vo::windows {
namespace {

// Records the economy operations the window sends while it counts as online.
struct Recorder : actors::HeroEvents {
  bool on = true;
  std::vector<std::pair<std::string, ValueList>> sent;
  bool online() const override { return on; }
  void econ(std::string_view op, ValueList args) override { sent.emplace_back(std::string(op), std::move(args)); }
};

render::GraphicsContext& gl() {
  static render::GraphicsContext gc(render::WindowOptions::offscreen(1000, 700));
  static render::GraphicsContext& kept = render::testing::release_when_tests_end(gc);
  return kept;
}

class InventoryWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Pcg32 rng(11);
    hero = actors::fresh_hero("guardiao", rng);
    hero.gold = 120;
    hud = tree.root()->add<world::Hud>();
    make_hud_windows(*hud);
    win = dynamic_cast<InventoryWindow*>(hud->window(world::HudWin::windows));
    ASSERT_TRUE(win);
    win->links.hero = [this] { return &hero; };
    win->links.events = [this]() -> actors::HeroEvents& { return ev; };
    win->links.log = [this](const std::string& t, glm::vec4) { logged.push_back(t); };
    win->links.sound = [this](const std::string& s) { sounds.push_back(s); };
    win->links.mode = [] { return std::string("pc"); };
    win->links.cancel = [this] { return cancel; };
  }
  // Frames of the tree with the HUD drawn over the window.
  render::Image frames(int n, double dt = 1.0 / 30.0) {
    render::Renderer& r = *gl().renderer;
    render::Canvas2D canvas;
    r.overlay = [&](glm::ivec2 size) {
      canvas.begin(size);
      hud->set_view(size, 1.0f);
      hud->draw(canvas);
      canvas.flush(&r);
    };
    for (int i = 0; i < n; ++i) {
      hud->set_view({1000, 700}, 1.0f);
      tree.step(dt);
      r.draw_frame(tree);
    }
    r.overlay = nullptr;
    return r.read_window();
  }
  void move_pointer(glm::vec2 at) {
    ui::UiEvent e;
    e.type = ui::UiEvent::PointerMove;
    e.pos = at;
    hud->route(e);
  }
  glm::vec2 centre(const ui::Widget* w) const { return w->global_pos() + w->size * 0.5f; }

  SceneTree tree;
  world::Hud* hud = nullptr;
  InventoryWindow* win = nullptr;
  actors::HeroState hero;
  Recorder ev;
  std::vector<std::string> logged, sounds;
  bool cancel = false;
};

TEST_F(InventoryWindowTest, PictureOfSlotsHeroAndTooltip) {
  ASSERT_TRUE(gl().gl()) << "no OpenGL 3.3 window";
  Pcg32 rng(3);
  for (int i = 0; i < 5; ++i) hero.inventory[size_t(i)] = data::make(rng, data::drop_kinds()[size_t(i)], i, 8, "guardiao");
  hero.inventory[1] = data::make(rng, "arma", 3, 8, "guardiao");
  hero.equipment.put("elmo", data::make(rng, "elmo", 4, 8, "guardiao"));
  hud->toggle_inventory();
  ASSERT_TRUE(win->is_open());
  EXPECT_TRUE(hud->ui_open());
  frames(2);
  // On 1000 x 700 without the merchant the panel keeps its size, centred.
  EXPECT_FLOAT_EQ(win->layout_k(), 1.0f);
  EXPECT_EQ(win->panel()->pos, glm::vec2(40, 80));
  move_pointer(centre(win->bag_slot(1)));
  ASSERT_TRUE(win->tooltip()->visible);
  EXPECT_EQ(win->tooltip()->lines().front().text, data::display_name(*hero.inventory[1]));
  EXPECT_EQ(win->tooltip()->lines().back().text.rfind("Equipado agora: ", 0), 0u);
  render::Image img = frames(3);
  ASSERT_TRUE(img.save_png((std::filesystem::path(VOLMIR_BUILD_DIR) / "inventory_window.png").string()));
  // The preview shows the hero: the stage drew frames and its picture is not empty.
  EXPECT_GT(win->stage()->frames_rendered(), 0u);
  EXPECT_GT(win->stage()->average_luminance(), 0.01f);
  EXPECT_EQ(win->stage()->builds(), 1);
  // The gold frame's border at the panel's top edge, and a rarity border on the worn helmet.
  auto gold = [](glm::u8vec4 p) { return p.r > 200 && p.g > 150 && p.g < 200 && p.b < 110; };
  EXPECT_TRUE(gold(img.pixel(500, 81))) << int(img.pixel(500, 81).r) << "," << int(img.pixel(500, 81).g);
  // The tooltip's panel beside the pointer.
  const glm::vec2 tp = win->tooltip()->global_pos() + glm::vec2(4, 4);
  const glm::u8vec4 tip = img.pixel(int(tp.x), int(tp.y));
  EXPECT_LT(tip.r + tip.g + tip.b, 90) << "the dark tooltip box";
  move_pointer({5, 5});
  EXPECT_FALSE(win->tooltip()->visible);
}

TEST_F(InventoryWindowTest, DestroyModeMarksDestroysAndClosingTurnsItOff) {
  Pcg32 rng(5);
  hero.inventory[2] = data::make(rng, "botas", 1, 4, "guardiao");
  hero.inventory[4] = data::make(rng, "luvas", 1, 4, "guardiao");
  hud->toggle_inventory();
  win->flip_trash();
  EXPECT_EQ(win->trash_button()->text, "Cancelar");
  win->bag_click(2);  // marks only
  EXPECT_TRUE(hero.inventory[2]);
  EXPECT_EQ(win->trash().pick, 2);
  EXPECT_EQ(win->bag_slot(2)->look.border_width, 3.0f);
  EXPECT_EQ(win->bag_slot(4)->look.border_width, 2.0f);
  EXPECT_TRUE(win->tooltip()->visible);
  EXPECT_EQ(win->tooltip()->lines()[win->tooltip()->lines().size() - 1].text,
            "Toque de novo neste item para DESTRUIR.\nIsso não pode ser desfeito.");
  win->bag_click(4);  // the mark moves
  EXPECT_EQ(win->trash().pick, 4);
  EXPECT_TRUE(hero.inventory[2]);
  const std::string name = hero.inventory[4]->name;
  win->bag_click(4);  // destroyed
  EXPECT_FALSE(hero.inventory[4]);
  ASSERT_EQ(ev.sent.size(), 1u);
  EXPECT_EQ(ev.sent[0].first, "remove");
  EXPECT_EQ(ev.sent[0].second[0].as_int(), 4);
  EXPECT_EQ(logged.back(), "Destruído: " + name);
  EXPECT_EQ(sounds.back(), "upgrade_fail");
  EXPECT_TRUE(win->trash().on) << "destroying leaves the mode on";
  EXPECT_EQ(win->trash().pick, -1);
  win->bag_click(7);  // an empty place does nothing
  EXPECT_EQ(ev.sent.size(), 1u);
  hud->toggle_inventory();
  hud->toggle_inventory();
  EXPECT_FALSE(win->trash().on);
  EXPECT_EQ(win->trash_button()->text, "Destruir");
}

TEST_F(InventoryWindowTest, EquipUnequipAndAFullBag) {
  Pcg32 rng(9);
  hud->toggle_inventory();
  const data::ItemRecord worn = *hero.equipment.get("arma");
  hero.inventory[0] = data::make(rng, "arma", 2, 6, "guardiao");
  const data::ItemRecord fresh = *hero.inventory[0];
  win->bag_click(0);
  EXPECT_EQ(*hero.equipment.get("arma"), fresh);
  EXPECT_EQ(*hero.inventory[0], worn);
  ASSERT_EQ(ev.sent.size(), 1u);
  EXPECT_EQ(ev.sent[0].first, "equip");
  EXPECT_EQ(win->equip_slot("arma")->icon->item, fresh);
  win->equip_click("arma");
  EXPECT_FALSE(hero.equipment.get("arma"));
  ASSERT_EQ(ev.sent.size(), 2u);
  EXPECT_EQ(ev.sent[1].first, "unequip");
  EXPECT_EQ(ev.sent[1].second[0].as_text(), "arma");
  // With a full bag the chest piece stays on and nothing is sent.
  for (auto& s : hero.inventory)
    if (!s) s = data::make(rng, "anel", 0, 1, "guardiao");
  win->equip_click("peitoral");
  EXPECT_TRUE(hero.equipment.get("peitoral"));
  EXPECT_EQ(ev.sent.size(), 2u);
  // Right clicks sell nothing without the merchant.
  const int64_t gold = hero.gold;
  win->bag_right_click(3);
  EXPECT_TRUE(hero.inventory[3]);
  EXPECT_EQ(hero.gold, gold);
  // Escape closes the window.
  cancel = true;
  frames(1);
  EXPECT_FALSE(win->is_open());
  EXPECT_FALSE(hud->ui_open());
}

TEST_F(InventoryWindowTest, PreviewRebuildsOnlyOnChangeAndPausesWhileHidden) {
  frontend::DollStage* st = win->stage();
  hud->toggle_inventory();
  win->refresh();
  win->refresh();
  EXPECT_EQ(st->builds(), 1) << "equal signatures build one model";
  Node3D* first = st->model();
  frames(3);
  EXPECT_EQ(st->model(), first);
  // A newly worn helmet changes the dressed look: a new model at full size at once.
  Pcg32 rng(2);
  hero.equipment.put("elmo", data::make(rng, "elmo", 3, 5, "guardiao"));
  win->refresh();
  EXPECT_EQ(st->builds(), 2);
  EXPECT_NE(st->model(), first);
  EXPECT_FLOAT_EQ(st->model()->scale().x, 1.0f);
  frames(2);
  const double t = st->time();
  EXPECT_GT(t, 0.0);
  hud->toggle_inventory();
  const uint64_t drawn = st->frames_rendered();
  frames(5);
  EXPECT_DOUBLE_EQ(st->time(), t) << "the clock stops while hidden";
  EXPECT_LE(st->frames_rendered(), drawn + 1);
  hud->toggle_inventory();
  frames(1);
  EXPECT_GT(st->time(), t);

  // Left drags turn the hero at 0.013 radians a pixel; right drags and bare motion do not.
  frontend::StageView* v = win->preview();
  const glm::vec2 c = centre(v);
  auto send = [&](ui::UiEvent::Type type, glm::vec2 at, int button) {
    ui::UiEvent e;
    e.type = type;
    e.pos = at;
    e.button = button;
    hud->route(e);
  };
  const double y0 = st->yaw;
  send(ui::UiEvent::PointerMove, c, 1);
  send(ui::UiEvent::PointerMove, c + glm::vec2(40, 0), 1);
  EXPECT_DOUBLE_EQ(st->yaw, y0);
  send(ui::UiEvent::PointerDown, c, 3);
  send(ui::UiEvent::PointerMove, c + glm::vec2(80, 0), 3);
  EXPECT_DOUBLE_EQ(st->yaw, y0);
  send(ui::UiEvent::PointerUp, c + glm::vec2(80, 0), 3);
  send(ui::UiEvent::PointerDown, c, 1);
  send(ui::UiEvent::PointerMove, c + glm::vec2(10, 0), 1);
  EXPECT_NEAR(st->yaw, y0 - 0.13, 1e-6);
  send(ui::UiEvent::PointerUp, c + glm::vec2(10, 0), 1);
  EXPECT_FALSE(st->dragging);
}

TEST_F(InventoryWindowTest, MerchantSellsBuysAndShrinksBothPanels) {
  ASSERT_TRUE(gl().gl()) << "no OpenGL 3.3 window";
  ev.on = false;  // offline: the stock is rolled here
  hero.level = 7;
  hud->open_shop();
  ASSERT_TRUE(win->merchant_shown());
  ASSERT_EQ(win->stock().size(), 5u);
  const char* kinds[] = {"arma", "elmo", "peitoral", "botas", "anel"};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(win->stock()[i]->kind, kinds[i]);
    EXPECT_EQ(win->stock()[i]->ilvl, 7);
    EXPECT_LE(win->stock()[i]->rarity, 1);
  }
  render::Image img = frames(2);
  // 1000 x 700 with the merchant: both panels at k = 984 / 1262, side by side and centred.
  const float k = 984.0f / 1262.0f;
  EXPECT_FLOAT_EQ(win->layout_k(), k);
  EXPECT_FLOAT_EQ(win->panel()->scale, k);
  EXPECT_FLOAT_EQ(win->merchant()->scale, k);
  EXPECT_NEAR(win->panel()->pos.x - win->merchant()->pos.x, 342.0f * k, 0.5f);
  EXPECT_NEAR(win->merchant()->pos.x, 8.0f, 0.5f);
  move_pointer(centre(win->shop_rows()[1]));
  ASSERT_TRUE(win->tooltip()->visible);
  EXPECT_EQ(win->tooltip()->lines()[win->tooltip()->lines().size() - 2].text, "Clique: comprar");
  img = frames(2);
  ASSERT_TRUE(img.save_png((std::filesystem::path(VOLMIR_BUILD_DIR) / "inventory_merchant.png").string()));
  move_pointer({500, 5});

  // The potion: 9 gold does nothing, 10 buys one.
  ASSERT_EQ(win->shop_rows().size(), 6u);
  EXPECT_EQ(win->shop_rows()[0]->title, "Poção de vida");
  hero.gold = 9;
  win->buy_potion();
  EXPECT_EQ(hero.gold, 9);
  EXPECT_EQ(hero.potions, 3);
  hero.gold = 10;
  win->buy_potion();
  EXPECT_EQ(hero.gold, 0);
  EXPECT_EQ(hero.potions, 4);

  // Buying the third item removes only its row; the fifth keeps its index.
  hero.gold = 100000;
  const data::ItemRecord third = *win->stock()[2];
  win->buy_stock(2);
  EXPECT_FALSE(win->stock()[2]);
  EXPECT_EQ(hero.gold, 100000 - data::price(third));
  EXPECT_EQ(*hero.inventory[0], third);
  ASSERT_EQ(win->shop_rows().size(), 5u);
  EXPECT_EQ(win->shop_rows().back()->stock_index, 4);
  frames(1);  // the rows taken out go at the next update
  ev.on = true;
  win->buy_stock(4);
  ASSERT_FALSE(ev.sent.empty());
  EXPECT_EQ(ev.sent.back().first, "buy_stock");
  EXPECT_EQ(ev.sent.back().second[0].as_int(), 4);
  EXPECT_EQ(win->shop_rows().size(), 4u);
  // Not enough gold: the log line, and the stock unchanged.
  hero.gold = 0;
  win->buy_stock(0);
  EXPECT_TRUE(win->stock()[0]);
  EXPECT_EQ(logged.back(), "Ouro insuficiente ou mochila cheia.");

  // Selling an item worth 100 pays 33; on desktop a left click equips, a right click sells.
  data::ItemRecord helm;
  helm.kind = "elmo";
  helm.name = "Elmo Velho";
  helm.ilvl = 23;
  hero.inventory[5] = helm;
  ev.sent.clear();
  win->bag_right_click(5);
  EXPECT_FALSE(hero.inventory[5]);
  EXPECT_EQ(hero.gold, 33);
  EXPECT_EQ(logged.back(), "Vendido: Elmo Velho (+33 ouro)");
  ASSERT_EQ(ev.sent.size(), 1u);
  EXPECT_EQ(ev.sent[0].first, "sell");
  EXPECT_EQ(ev.sent[0].second[0].as_int(), 5);
  hero.inventory[5] = helm;
  win->bag_click(5);
  EXPECT_EQ(*hero.equipment.get("elmo"), helm);
  // In the touch layout a tap on a bag item sells it while the merchant is open.
  win->links.mode = [] { return std::string("mobile"); };
  hero.inventory[6] = helm;
  win->bag_click(6);
  EXPECT_FALSE(hero.inventory[6]);
  EXPECT_EQ(hero.gold, 66);
  // Closing the inventory closes the merchant too.
  hud->toggle_inventory();
  EXPECT_FALSE(win->merchant_shown());
  EXPECT_FALSE(win->is_open());
}

// The inventory action (I) opens the window in the world the shell builds; Escape closes it.
TEST(InventoryInTheWorld, TheInventoryKeyOpensAndEscapeCloses) {
  struct Keys : services::Controls {
    std::string down;
    bool just_pressed(std::string_view a) const override { return a == down; }
    glm::vec2 move_vector() const override { return {0.0f, 0.0f}; }
    uint64_t frame() const override { return 1; }
    glm::vec2 pointer() const override { return {-1.0f, -1.0f}; }
    glm::ivec2 window_size() const override { return {1280, 720}; }
  } keys;
  SceneTree tree;
  auto* hub = tree.root()->add<world::WorldHub>(world::StartValues{}, services::Services{nullptr, nullptr, &keys},
                                                make_hud_windows);
  world::Hud* hud = hub->hud();
  ASSERT_TRUE(hud);
  auto* win = dynamic_cast<InventoryWindow*>(hud->window(world::HudWin::windows));
  ASSERT_TRUE(win);
  keys.down = "inventory";
  tree.step(1.0 / 60.0);
  EXPECT_TRUE(win->is_open());
  EXPECT_EQ(win->stage()->builds(), 1) << "the hero stands in the preview";
  keys.down = "ui_cancel";
  tree.step(1.0 / 60.0);
  EXPECT_FALSE(win->is_open());
}

// Online, a destroyed item leaves through the Net service's economy call; the server's answer
// overwrites the hero's bag and refreshes the open window.
TEST(InventoryOnline, OperationsGoToTheServerAndItsAnswerRefreshes) {
  files::set_data_dir(std::filesystem::temp_directory_path() / "volmir_inventory_net_test");
  net::test::TempDir tmp;
  net::test::ServerProcess server(tmp.path);
  ASSERT_NE(server.port(), 0);
  net::ClientSettings cs;
  cs.connecting = transport::Timeout{3, 100, 300};
  net::NetClient net(cs);
  SceneTree tree;
  auto* hub = tree.root()->add<world::WorldHub>(world::StartValues{});
  ASSERT_TRUE(hub->built());
  world::Hud* hud = hub->hud();
  ASSERT_TRUE(hud);
  make_hud_windows(*hud);
  auto* win = dynamic_cast<InventoryWindow*>(hud->window(world::HudWin::windows));
  ASSERT_TRUE(win);
  auto run = [&](const std::function<bool()>& done, double seconds) {
    return world::test::run_online(net, tree, done, seconds);
  };
  Value chr;
  ASSERT_TRUE(
      world::test::create_and_choose(net, tree, "127.0.0.1:" + std::to_string(server.port()), "ines", "Ines", "guardiao", chr));
  hub->go_online(net, chr);
  ASSERT_TRUE(net.online());
  actors::HeroState* h = hub->hero().hero_state();
  ASSERT_TRUE(h);
  ASSERT_TRUE(run([&] { return h->equipment.get("peitoral") != nullptr; }, 3.0));

  hud->toggle_inventory();
  win->equip_click("peitoral");  // the chest piece goes to the bag, locally and on the server
  int bag_i = -1;
  for (int i = 0; i < actors::BAG_SIZE; ++i)
    if (h->inventory[size_t(i)]) bag_i = i;
  ASSERT_GE(bag_i, 0);
  const data::ItemRecord chest = *h->inventory[size_t(bag_i)];
  run([] { return false; }, 0.8);
  win->flip_trash();
  win->bag_click(bag_i);
  win->bag_click(bag_i);
  ASSERT_FALSE(h->inventory[size_t(bag_i)]);
  // Put back here only: the server's answer to "remove" takes it away again, and the open
  // window shows the server's bag.
  h->inventory[size_t(bag_i)] = chest;
  win->refresh();
  ASSERT_TRUE(win->bag_slot(bag_i)->icon->item);
  EXPECT_TRUE(run([&] { return !h->inventory[size_t(bag_i)] && !win->bag_slot(bag_i)->icon->item; }, 3.0));
  EXPECT_FALSE(h->equipment.get("peitoral"));
  // The merchant opens with the potion alone until the server's stock arrives.
  hud->toggle_inventory();
  hud->open_shop();
  EXPECT_EQ(win->shop_rows().size(), 1u);
  EXPECT_TRUE(run([&] { return win->shop_rows().size() == 6u; }, 3.0));
  net.disconnect_from_server();
  EXPECT_TRUE(server.alive());
}

}  // namespace
}  // namespace vo::windows
