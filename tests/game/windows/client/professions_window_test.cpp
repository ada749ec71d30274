// The professions window in the world's HUD, driven by clicks routed through the HUD layer:
// learning and forgetting, the crafting list's costs and refusals, the bag's uses, effects and
// cart, the cancel action and centring; the turret crafted and placed through the window shooting
// a goblin, pictured through an off-screen window; and the window through the real client.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <set>

#include "core/files.h"
#include "game/actors/hero_body.h"
#include "game/actors/turret.h"
#include "game/shell/client_process.h"
#include "game/windows/client/hud_windows.h"
#include "game/windows/client/professions_window.h"
#include "game/world/client/hud.h"
#include "game/world/client/world_hub.h"
#include "platform/gfx/gl_env.h"
#include "platform/render/image.h"

namespace vo::windows {
namespace {

using world::Hud;
using world::HudWin;

// Actions pressed this frame, as the shell's input would report them.
struct Keys : services::Controls {
  // The transparent std::less<> lets just_pressed look up a string_view without building a
  // std::string. Nothing empties the set between steps, so an action left in it reads as freshly
  // pressed on each step until the test changes it.
  std::set<std::string, std::less<>> down;
  bool just_pressed(std::string_view a) const override { return down.find(a) != down.end(); }
  glm::vec2 move_vector() const override { return {0.0f, 0.0f}; }
  uint64_t frame() const override { return 1; }
  // Lies outside the 1280 x 720 window; the tests send pointer events through Hud::route instead.
  glm::vec2 pointer() const override { return {-1.0f, -1.0f}; }
  glm::ivec2 window_size() const override { return {1280, 720}; }
};

// A world with its HUD and windows, as the shell builds it.
struct Stage {
  // The hub gets a pointer to keys. Members are destroyed in reverse order, so keys, declared
  // first, outlives the tree.
  Keys keys;
  SceneTree tree;
  // Null unless the stage is built with picture = true. Like the pointers below, it does not own
  // its node; the tree does.
  render::RenderTarget* vp = nullptr;
  world::WorldHub* hub = nullptr;
  Hud* hud = nullptr;
  ProfessionsWindow* win = nullptr;
  explicit Stage(bool picture = false) {
    // Set before the hub is built, so the world starts with the temporary folder as its data
    // directory.
    files::set_data_dir(std::filesystem::temp_directory_path() / "volmir_professions_window_test");
    world::StartValues sv;
    sv.hour = 12.0;
    sv.cam_size = 6.0;
    Node* parent = tree.root();
    if (picture) parent = vp = tree.root()->add<render::RenderTarget>("World3D", glm::ivec2(640, 360));
    hub = parent->add<world::WorldHub>(sv, services::Services{nullptr, nullptr, &keys}, make_hud_windows);
    hud = hub->hud();
    // The view size comes first, then a step of zero seconds: the HUD is laid out for 1280 x 720
    // without any game time passing.
    hud->set_view({1280, 720}, 1.0f);
    hud->step(0.0);
    // Stays null if the slot holds no ProfessionsWindow. The first test checks this; the other
    // cases use win directly.
    win = dynamic_cast<ProfessionsWindow*>(hud->window(HudWin::prof_ui));
  }
  // Takes the world out while keys and the other members still exist. With a picture the hub sits
  // under the render target, so removing the target takes the hub along. The cast gives both
  // branches of the conditional one type.
  ~Stage() { tree.root()->remove_child(vp ? static_cast<Node*>(vp) : hub); }
  actors::HeroState& hero() { return *hub->hero().hero_state(); }
  // Null when the window has no control of that name or it is of another type. The cases use the
  // null to show that a row is absent.
  ui::Button* button(const std::string& name) { return dynamic_cast<ui::Button*>(win->find(name)); }
  ui::Label* label(const std::string& name) { return dynamic_cast<ui::Label*>(win->find(name)); }
  std::string text(const std::string& name) {
    ui::Label* l = label(name);
    return l ? l->text() : "<none: " + name + ">";
  }
  // Clicks a control of the window through the HUD layer, the list scrolled to show it first.
  void press(const std::string& name) {
    ui::Button* b = button(name);
    // A failed ASSERT returns from press only, so the calling case carries on with its next line.
    ASSERT_NE(b, nullptr) << name;
    // Only direct children of the list's content scroll; tab buttons and other controls outside it
    // are pressed where they are. The 40 leaves some room above the button.
    if (b->parent() == win->list()->content()) win->list()->scroll_to(b->pos.y - 40.0f);
    hud->step(0.0);
    const glm::vec2 at = b->global_pos() + b->size * 0.5f;
    // The topmost widget at the button's centre must be the button itself. This holds for disabled
    // buttons too, which is why a case can press one and check that nothing happens.
    ASSERT_EQ(hud->hit(at), b) << name << " is covered";
    for (auto type : {ui::UiEvent::PointerMove, ui::UiEvent::PointerDown, ui::UiEvent::PointerUp}) {
      ui::UiEvent e;
      e.type = type;
      e.pos = at;
      hud->route(e);
    }
    // Settles the window before the caller reads it. A click can remove its own row, as using the
    // last unit does, so b is not touched after the events are routed.
    hud->step(0.0);
  }
  int rows_named(const std::string& prefix) {
    int n = 0;
    // Each match adds 1. Only the direct children of the list's content are counted, so "learn_"
    // gives the number of professions on offer.
    for (const auto& c : win->list()->content()->children()) n += c->name.starts_with(prefix);
    return n;
  }
};

// Overwrites the entry if the profession has one and appends it otherwise, so no profession gets
// two entries. It does not choose the profession: a skill can be set before it is learned.
void set_skill(actors::HeroState& h, const std::string& prof, int v) {
  for (auto& [k, s] : h.prof)
    if (k == prof) {
      s = v;
      return;
    }
  h.prof.emplace_back(prof, v);
}

TEST(ProfessionsWindow, TheHudHostsItAndTheHotkeyOpensIt) {
  Stage s;
  ASSERT_NE(s.win, nullptr);
  EXPECT_FALSE(s.win->visible);
  EXPECT_EQ(s.win->z, 10);
  // The menu button and the P key toggle it, and it counts as an open window.
  ui::UiEvent down, up;
  down.type = ui::UiEvent::PointerDown;
  up.type = ui::UiEvent::PointerUp;
  down.pos = up.pos = s.hud->prof_btn->global_pos() + s.hud->prof_btn->size * 0.5f;
  s.hud->route(down);
  s.hud->route(up);
  EXPECT_TRUE(s.win->visible);
  EXPECT_TRUE(s.hud->ui_open());
  // Stays down over the next two hub steps, and each one counts as a new press: the first closes
  // the window, the second opens it again.
  s.keys.down = {"professions"};
  s.hub->step(1.0 / 60.0);
  EXPECT_FALSE(s.win->visible);
  s.hub->step(1.0 / 60.0);
  EXPECT_TRUE(s.win->visible);
  s.keys.down.clear();
  // Centred every frame; the cancel action hides it.
  s.hud->set_view({1600, 900}, 1.0f);
  s.hud->step(0.0);
  // Centring puts the 880 x 560 window at ((1600 - 880) / 2, (900 - 560) / 2) = (360, 170).
  EXPECT_EQ(s.win->pos, glm::vec2(360, 170));
  s.keys.down = {"ui_cancel"};
  s.hud->step(0.0);
  EXPECT_FALSE(s.win->visible);
  EXPECT_FALSE(s.hud->ui_open());
}

TEST(ProfessionsWindow, Cases) {
  // Written out here to match the cost text expected below, "4 Sucata, 2 Ferro, 1 Cristal" in
  // short. Other cases read the cost from the recipe itself.
  const data::MaterialCount turret_cost[] = {{"sucata", 4}, {"ferro", 2}, {"cristal", 1}};
  struct Case {
    const char* what;
    std::function<void(Stage&)> act;
  } cases[] = {
      {"a new hero: 0/2, three gathering rows, four learn buttons, the materials hint",
       [](Stage& s) {
         s.hud->toggle_professions();
         EXPECT_EQ(s.text("Status"), "Coleta é livre para todos; escolha até 2 profissões de produção.");
         EXPECT_EQ(s.rows_named("Heading"), 2);
         EXPECT_NE(s.win->list()->content()->children().empty(), true);
         // Both heading rows share a name prefix, so the production heading is picked out by its
         // text.
         bool heading = false;
         for (const auto& c : s.win->list()->content()->children())
           if (auto* l = dynamic_cast<ui::Label*>(c.get())) heading |= l->text() == "Produção  (0/2)";
         EXPECT_TRUE(heading);
         EXPECT_EQ(s.text("name_mineracao"), "Mineração   0/100");
         EXPECT_EQ(s.text("name_coleta"), "Coleta   0/100");
         EXPECT_EQ(s.text("name_caca"), "Caça   0/100");
         EXPECT_EQ(s.rows_named("learn_"), 4);
         for (const char* p : {"forja", "alquimia", "culinaria", "engenharia"}) {
           ASSERT_NE(s.button(std::string("learn_") + p), nullptr) << p;
           EXPECT_FALSE(s.button(std::string("learn_") + p)->disabled) << p;
         }
         EXPECT_EQ(s.text("MaterialsHint"), "Nenhum ainda. Mine veios, colha ervas e cace feras.");
       }},
      {"two learned disable the others; forgetting re-enables them and restarts the skill",
       [](Stage& s) {
         // Set before learning to show that learning keeps an existing skill: the row reads
         // 40/100. Forgetting resets it, so learning the profession a second time starts at 0.
         set_skill(s.hero(), "engenharia", 40);
         s.win->open_tab(0);
         s.press("learn_alquimia");
         s.press("learn_engenharia");
         EXPECT_EQ(s.text("Status"), "Você aprendeu Engenharia de Éter.");
         EXPECT_EQ(s.text("name_engenharia"), "Engenharia de Éter   40/100");
         EXPECT_TRUE(s.button("learn_forja")->disabled);
         EXPECT_TRUE(s.button("learn_culinaria")->disabled);
         // Two professions are chosen by now, so this button is disabled. The click reaches it,
         // yet the count must stay at 2.
         s.press("learn_forja");
         EXPECT_EQ(s.hero().prod_chosen.size(), 2u) << "a disabled button does nothing";
         s.press("forget_engenharia");
         EXPECT_EQ(s.text("Status"), "Você esqueceu Engenharia de Éter (perícia zerada).");
         EXPECT_FALSE(s.button("learn_forja")->disabled);
         EXPECT_FALSE(s.button("learn_engenharia")->disabled);
         s.press("learn_engenharia");
         EXPECT_EQ(actors::prof_skill(s.hero(), "engenharia"), 0);
         EXPECT_EQ(s.text("name_engenharia"), "Engenharia de Éter   0/100");
       }},
      {"learning makes it the crafting profession; a forgotten one falls back to the first",
       [](Stage& s) {
         s.win->open_tab(1);
         // With no profession learned the hint is the list's only row: no profession buttons and
         // no recipes.
         EXPECT_EQ(s.win->list()->content()->children().size(), 1u);
         EXPECT_EQ(s.text("CraftHint"), "Aprenda uma profissão de produção na aba Profissões.");
         s.press("tab_0");
         s.press("learn_forja");
         s.press("learn_culinaria");
         // The last one learned wins, although forja was learned first.
         EXPECT_EQ(s.win->craft_prof, "culinaria");
         s.press("tab_1");
         EXPECT_NE(s.button("prof_culinaria"), nullptr);
         EXPECT_EQ(s.button("prof_culinaria")->text, "Culinária (0)");
         EXPECT_NE(s.label("recipe_c_espeto"), nullptr);
         EXPECT_EQ(s.label("recipe_f_arma"), nullptr);
         s.press("prof_forja");
         EXPECT_NE(s.label("recipe_f_arma"), nullptr);
         // Forgets behind the window's back, so craft_prof still names forja until refresh finds
         // it gone and takes the first profession left.
         actors::forget_profession(s.hero(), "forja");
         s.win->refresh();
         EXPECT_EQ(s.win->craft_prof, "culinaria");
         EXPECT_NE(s.label("recipe_c_espeto"), nullptr);
       }},
      {"missing materials show a red cost and a disabled button; a short skill is named",
       [turret_cost](Stage& s) {
         actors::learn_profession(s.hero(), "engenharia");
         // Enough for the turret but short of the cart's 45, so only missing materials disable the
         // turret's button, while the cart's row names the skill it needs.
         set_skill(s.hero(), "engenharia", 30);
         s.win->open_tab(1);
         EXPECT_EQ(s.text("recipe_e_torreta"), "Torreta de Éter");
         EXPECT_EQ(s.text("cost_e_torreta"), "4 Sucata de Éter, 2 Minério de Ferro, 1 Cristal de Éter");
         EXPECT_EQ(s.label("cost_e_torreta")->style().color, glm::vec4(0.9f, 0.55f, 0.5f, 1.0f));
         EXPECT_TRUE(s.button("craft_e_torreta")->disabled);
         EXPECT_EQ(s.text("recipe_e_carroca"), "Carroça de Éter   (perícia 45)");
         for (const auto& [id, n] : turret_cost) actors::add_mat(s.hero(), id, n, actors::quiet_events());
         // Materials added straight to the hero do not pass through the window; refresh rebuilds
         // the rows with the new counts.
         s.win->refresh();
         EXPECT_EQ(s.label("cost_e_torreta")->style().color, glm::vec4(0.6f, 0.9f, 0.6f, 1.0f));
         EXPECT_FALSE(s.button("craft_e_torreta")->disabled);
         EXPECT_EQ(s.text("mat_sucata"), "Sucata de Éter  ×4");
       }},
      {"crafting equipment with a full bag is refused and spends nothing",
       [](Stage& s) {
         actors::HeroState& h = s.hero();
         actors::learn_profession(h, "forja");
         // Together with the leather below this is exactly one weapon's cost. The full bag is then
         // the only reason for refusal, and after the successful craft no material is left.
         actors::add_mat(h, "cobre", 4, actors::quiet_events());
         actors::add_mat(h, "couro", 1, actors::quiet_events());
         Pcg32 rng(3);
         while (actors::free_bag_slots(h) > 0) actors::add_item(h, data::random_drop(rng, 3, h.class_id, 0.0));
         s.win->open_tab(1);
         s.press("craft_f_arma");
         EXPECT_EQ(s.text("Status"), "Não foi possível (mochila cheia?).");
         EXPECT_EQ(actors::mat_count(h, "cobre"), 4);
         EXPECT_EQ(actors::mat_count(h, "couro"), 1);
         // One free place is enough for the forged item.
         h.inventory[3].reset();
         s.press("craft_f_arma");
         EXPECT_TRUE(s.text("Status").starts_with("Fabricado: ")) << s.text("Status");
         EXPECT_TRUE(s.text("Status").ends_with(" (forjado)")) << s.text("Status");
         EXPECT_EQ(actors::mat_count(h, "cobre"), 0);
         // The empty hint shows that the leather was spent as well, not just the copper.
         EXPECT_EQ(s.text("MaterialsHint"), "Nenhum ainda. Mine veios, colha ervas e cace feras.");
       }},
      {"the cart: owned it reads \"Já possui\", and the bag shows the vehicle",
       [](Stage& s) {
         actors::HeroState& h = s.hero();
         actors::learn_profession(h, "engenharia");
         set_skill(h, "engenharia", 60);
         for (const auto& [id, n] : data::recipe("e_carroca")->cost) actors::add_mat(h, id, n, actors::quiet_events());
         s.win->open_tab(2);
         // The vehicle's button does not exist until the hero owns the cart.
         EXPECT_EQ(s.button("cart"), nullptr);
         s.press("tab_1");
         s.press("craft_e_carroca");
         EXPECT_EQ(s.text("Status"), "Fabricado: Carroça de Éter (use na bolsa de materiais)");
         EXPECT_EQ(s.button("craft_e_carroca")->text, "Já possui");
         EXPECT_TRUE(s.button("craft_e_carroca")->disabled);
         s.press("tab_2");
         ASSERT_NE(s.button("cart"), nullptr);
         EXPECT_EQ(s.button("cart")->text, "Montar na Carroça de Éter");
         const double walk = h.speed;
         s.press("cart");
         EXPECT_TRUE(h.cart_on);
         EXPECT_GT(h.speed, walk * 1.4);
         EXPECT_FALSE(s.win->visible);
         // Mounting has hidden the window, so this toggle opens it again, now with the dismount
         // text.
         s.hud->toggle_professions();
         EXPECT_EQ(s.button("cart")->text, "Desmontar da Carroça de Éter");
       }},
      {"using the last unit removes its row; the effects show their time left",
       [](Stage& s) {
         actors::HeroState& h = s.hero();
         data::add_stat(h.consumables, "espeto", 1);
         data::add_stat(h.consumables, "elixir_vento", 2);
         s.win->open_tab(2);
         EXPECT_EQ(s.text("EffectsHint"), "Nenhum (um de comida e um de elixir por vez).");
         EXPECT_EQ(s.text("item_espeto"), "Espetinho de Lobo  ×1");
         s.press("use_espeto");
         EXPECT_EQ(s.text("Status"), "Usou: Espetinho de Lobo");
         EXPECT_EQ(s.label("item_espeto"), nullptr);
         EXPECT_EQ(s.button("use_espeto"), nullptr);
         EXPECT_TRUE(s.win->visible);
         // The presses step the HUD by zero seconds and the world is not stepped, so the effect
         // still has its full 600 seconds.
         EXPECT_EQ(s.text("effect_comida"), "Espetinho de Lobo — 10:00");
         s.press("use_elixir_vento");
         EXPECT_EQ(s.text("item_elixir_vento"), "Elixir do Vento  ×1");
         // The elixir's effect, second after the food's. 125.7 seconds is 2 minutes and 5 whole
         // seconds; the fraction is dropped.
         h.buffs[1].t = 125.7;
         s.win->refresh();
         EXPECT_EQ(s.text("effect_elixir"), "Elixir do Vento — 2:05");
         h.consumables.clear();
         s.win->refresh();
         EXPECT_EQ(s.text("BagHint"), "Nenhum. Fabrique elixires, comidas e engenhocas.");
       }},
      {"a bomb with no monster near is kept and the window stays; with one it strikes and hides",
       [](Stage& s) {
         actors::HeroState& h = s.hero();
         actors::HeroBody* body = s.hub->hero().body();
         // Precondition of the first half: a monster already within 14 would let the bomb go off
         // at once.
         ASSERT_EQ(body->nearest_enemy(body->position(), 14.0), nullptr);
         data::add_stat(h.consumables, "bomba", 1);
         s.win->open_tab(2);
         s.press("use_bomba");
         EXPECT_EQ(actors::consumable_count(h, "bomba"), 1);
         EXPECT_TRUE(s.win->visible);
         EXPECT_EQ(s.hud->banner->text(), "Nenhum inimigo por perto.");
         // Placed 3 away on the ground plane, well inside the 14 checked above. The window is
         // still open from the refused use, so the second press needs no reopening.
         actors::Monster* m = s.hub->monsters()->spawn_enemy(body->position() + glm::vec3(3.0f, 0.5f, 0.0f), true,
                                                             "goblin", false, 30);
         ASSERT_NE(m, nullptr);
         s.press("use_bomba");
         EXPECT_EQ(actors::consumable_count(h, "bomba"), 0);
         EXPECT_FALSE(s.win->visible);
         EXPECT_EQ(s.text("Status"), "Usou: Bomba de Éter");
         EXPECT_LT(m->hp(), m->max_hp());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world for each case, so learned professions, materials and monsters do not carry over
    // to the next.
    Stage s;
    c.act(s);
  }
}

TEST(ProfessionsWindow, MinutesLeft) {
  struct Case {
    // Seconds are cut, not rounded: 59.5 gives "0:59", not "1:00". Negative times read as "0:00".
    double t;
    const char* text;
  } cases[] = {{125.0, "2:05"}, {125.9, "2:05"}, {600.0, "10:00"}, {59.5, "0:59"}, {0.4, "0:00"}, {-3.0, "0:00"}};
  for (const Case& c : cases) EXPECT_EQ(minutes_left(c.t), c.text) << c.t;
}

// The turret crafted on "Fabricar" and used on "Bolsa" stands 1.2 ahead of the hero and shoots a
// goblin; the world picture shows it and its shots.
TEST(ProfessionsWindow, TurretCraftedAndUsedShootsAGoblin) {
  REQUIRE_GL();
  Stage s(true);
  // Without shadows, the pixels that change when the turret is hidden come from the turret and not
  // from a shadow it casts.
  s.hub->sky().sun->shadow_enabled = false;
  for (int i = 0; i < 60; ++i) s.tree.step(1.0 / 60.0);  // the hero lands, the camera settles
  actors::HeroState& h = s.hero();
  actors::HeroBody* body = s.hub->hero().body();
  // Set before the profession is learned in the window, which keeps the value, so the turret's
  // recipe is within reach.
  set_skill(h, "engenharia", 30);
  for (const auto& [id, n] : data::recipe("e_torreta")->cost) actors::add_mat(h, id, n, actors::quiet_events());
  s.hud->toggle_professions();
  s.press("learn_engenharia");
  s.press("tab_1");
  s.press("craft_e_torreta");
  EXPECT_EQ(s.text("Status"), "Fabricado: Torreta de Éter");
  EXPECT_EQ(actors::mat_count(h, "sucata"), 0);
  s.press("tab_2");
  EXPECT_EQ(s.text("item_torreta"), "Torreta de Éter  ×1");
  // Fixed just before the use, because the turret's place follows from the hero's position and
  // facing: at is 1.2 along +x.
  h.facing = {1.0f, 0.0f, 0.0f};
  const glm::vec3 at = body->position() + h.facing * 1.2f;
  s.press("use_torreta");
  EXPECT_FALSE(s.win->visible);
  EXPECT_EQ(actors::consumable_count(h, "torreta"), 0);
  actors::Turret* turret = nullptr;
  for (const auto& c : s.hub->children())
    if (auto* t = dynamic_cast<actors::Turret*>(c.get())) turret = t;
  ASSERT_NE(turret, nullptr);
  // Only the ground position is compared; the height is left open.
  EXPECT_NEAR(turret->global_position().x, at.x, 1e-3);
  EXPECT_NEAR(turret->global_position().z, at.z, 1e-3);
  actors::Monster* m =
      s.hub->monsters()->spawn_enemy(at + glm::vec3(5.0f, 0.5f, 0.0f), true, "goblin", false, 30);
  ASSERT_NE(m, nullptr);
  // Waits at most 75 steps, 1.25 seconds, for the first shot and stops as soon as it is fired.
  for (int i = 0; i < 75 && turret->shots() < 1; ++i) s.tree.step(1.0 / 60.0);
  ASSERT_GE(turret->shots(), 1);
  for (int i = 0; i < 5; ++i) s.tree.step(1.0 / 60.0);  // the shot on its way
  // Draws the tree as it stands without stepping it. Both pictures therefore show the same moment
  // and differ only in the turret's visibility. Needs the render target, hence Stage(true).
  auto draw = [&] {
    render::testing::GlEnv::get().renderer->draw_frame(s.tree);
    return s.vp->read_picture();
  };
  const render::Image with_turret = draw();
  with_turret.save_png(render::testing::out_path("professions_turret.png"));
  turret->hide();
  const render::Image without = draw();
  // Shown again before the world steps on, as the rest of the test waits for its further shots.
  turret->show();
  int changed = 0;
  for (int y = 0; y < with_turret.height; ++y)
    for (int x = 0; x < with_turret.width; ++x) {
      const glm::vec4 p = with_turret.pixelf(x, y), q = without.pixelf(x, y);
      // A pixel counts when its three channel differences add up to more than 0.1, on the scale
      // where a full channel is 1.
      changed += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 0.1f;
    }
  EXPECT_GT(changed, 150) << "the turret stands in the picture";
  // Up to 1.5 seconds for a shot to land; the loop ends at the goblin's first loss of health.
  for (int i = 0; i < 90 && m->hp() >= m->max_hp(); ++i) s.tree.step(1.0 / 60.0);
  EXPECT_LT(m->hp(), m->max_hp()) << "its shots strike the goblin";
  for (int i = 0; i < 90 && turret->shots() < 3; ++i) s.tree.step(1.0 / 60.0);
  EXPECT_GE(turret->shots(), 3);
}

// The real client: the demo hook opens the window on each tab; its frame stands in the middle of
// the picture with the hook's materials, effects and cart.
class ProfessionsProcess : public ClientProcess {};

TEST_F(ProfessionsProcess, ProfdemoOpensTheWindowOnItsTabs) {
  for (int t = 0; t < 3; ++t) {
    const std::string shot = (std::filesystem::path(VOLMIR_BUILD_DIR) / ("professions_tab" + std::to_string(t) + ".png")).string();
    // Removes the picture of an earlier run, so a client that writes none cannot pass on the old
    // one.
    std::filesystem::remove(shot);
    const ProcessResult r = run("--profdemo --open=prof:" + std::to_string(t) + " --delay=3 --shot=" + shot);
    ASSERT_EQ(r.code, 0) << r.out;
    const render::Image img = render::Image::load(shot);
    ASSERT_FALSE(img.empty()) << shot;
    // The window's dark brown body fills the middle of the picture.
    int brown = 0, total = 0;
    // A block of 400 x 200 pixels around the centre, 80,000 in all; more than 40,000 must be
    // brown.
    for (int y = img.height / 2 - 100; y < img.height / 2 + 100; ++y)
      for (int x = img.width / 2 - 200; x < img.width / 2 + 200; ++x, ++total) {
        const auto p = img.pixel(x, y);
        // Dark and clearly redder than blue: (40, 30, 20) counts, while a grey (40, 40, 40) does
        // not.
        brown += p.r > p.b + 8 && p.r < 80 && p.g < 60;
      }
    EXPECT_GT(brown, total / 2) << shot;
  }
}

}  // namespace
}  // namespace vo::windows
