// The front-end screens as widgets in a real off-screen window: the hero stage, the class
// selection, the creator, the slot cards and the loading screen, and every screen's panels on
// windows from a small laptop to a phone held upright.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "game/frontend/client/char_creator.h"
#include "game/frontend/client/class_select.h"
#include "game/frontend/client/hero_stage.h"
#include "game/frontend/client/loading_screen.h"
#include "game/frontend/client/login_screen.h"
#include "game/frontend/client/slot_screen.h"
#include "game/frontend/screen_rules.h"
#include "game/models/appearance.h"
#include "game/ui/client/pixel_label.h"
#include "platform/gfx/gl_env.h"

namespace vo::frontend {
namespace {

using Gl = render::testing::GlEnv;
namespace fs = std::filesystem;

// Holds one scene tree at a time and drives it by hand, so time passes only by the dt handed to
// each step. A test must call open() before frames(), since tree_ starts out null.
class Screens : public ::testing::Test {
 protected:
  template <class T, class... A>
  T* open(A&&... args) {
    // Replacing the tree destroys the previous one with its screen, so a pointer from an earlier
    // open() must not be used after this.
    tree_ = std::make_unique<SceneTree>();
    // The cast relies on set_scene() handing back the very object it was given. The tree owns the
    // screen and the caller only borrows it.
    return static_cast<T*>(tree_->set_scene(std::make_unique<T>(std::forward<A>(args)...)));
  }
  void frames(int n, double dt = 1.0 / 30.0) {
    for (int i = 0; i < n; ++i) {
      // Stepping comes before drawing, so each picture shows the state after that step.
      tree_->step(dt);
      Gl::get().renderer->draw_frame(*tree_);
    }
  }
  std::unique_ptr<SceneTree> tree_;
};

TEST_F(Screens, HeroStageShowsOneHeroAndSwingsBackTheShortWay) {
  auto* s = open<HeroStage>();
  frames(1);
  EXPECT_EQ(s->model(), nullptr);
  EXPECT_EQ(s->candles().size(), 6u);
  s->show_class("guardiao", models::default_appearance("guardiao"), {1, 0, 0}, true);
  // Kept to look at the old hero after the swap. It is only queued for deletion then, so it can
  // still be read until the next frame runs.
  Node3D* first = s->model();
  s->show_class("arcanista", models::default_appearance("arcanista"), {0, 0, 1}, false);
  // Without the growth the new hero stands at full size at once; the first one goes at frame end.
  EXPECT_FLOAT_EQ(s->model()->scale().x, 1.0f);
  EXPECT_TRUE(first->is_queued_for_deletion());
  frames(1);
  // A single child proves that the replaced hero really left the scene and does not stand inside
  // the new one.
  EXPECT_EQ(s->hero_root()->child_count(), 1u);
  for (auto* r : s->rim()) EXPECT_EQ(r->color, glm::vec3(0, 0, 1));
  EXPECT_FALSE(s->joints().empty());
  // The picture shows the lit study, not a black frame.
  frames(2);
  EXPECT_GT(s->average_luminance(), 0.03f);

  // Dragged by several whole turns, the hero swings back by less than half a turn.
  s->dragging = true;
  // Six whole turns plus 0.5 rad past the rest angle of 0.35, about 38.5 rad in all. Unwinding
  // every turn would take over 37 rad, while the short way is well under pi.
  s->yaw = 0.35 + 6 * 2 * 3.14159265358979 + 0.5;
  s->step(0.1);
  // Read while the drag still holds the hero, so it is the angle from which the swing back starts.
  const double held = s->yaw;
  s->dragging = false;
  // Three seconds of scene time, stepped on the stage alone without drawing.
  for (int i = 0; i < 90; ++i) s->step(1.0 / 30.0);
  // The rest pose is not fixed: it sways by 0.4 rad around 0.35 with the stage's own time, so the
  // target has to be worked out after the steps.
  const double target = 0.35 + 0.4 * std::sin(0.6 * s->time());
  EXPECT_LT(std::abs(held - s->yaw), 3.14159);
  // remainder() brings the difference into -pi to pi, so whole turns left in yaw do not count. The
  // tolerance leaves room for the hero trailing the moving target.
  EXPECT_NEAR(std::remainder(s->yaw - target, 2 * 3.14159265358979), 0.0, 0.2);
}

TEST_F(Screens, ClassSelectionStartsAtTheGuardianAndOnlyRebuildsOnChange) {
  auto* c = open<ClassSelect>("mago");  // not a class: the guardian
  frames(2);
  EXPECT_EQ(c->current(), "guardiao");
  EXPECT_EQ(c->stage_builds(), 1);
  EXPECT_EQ(c->stage()->model()->parent(), c->stage()->hero_root());
  ASSERT_EQ(c->bars().size(), 3u);
  EXPECT_DOUBLE_EQ(c->bars()[0]->value, 120.0 / 130.0);
  // Pressing the row that is already chosen must not build the stage again.
  c->row("guardiao")->pressed();
  EXPECT_EQ(c->stage_builds(), 1);
  c->row("clerigo")->pressed();
  EXPECT_EQ(c->stage_builds(), 2);
  // rfind() with position 0 tests for a prefix, so the description after the title is free to
  // change.
  EXPECT_EQ(c->ultimate()->text().rfind("SUPREMA · SANTUÁRIO", 0), 0u);
  std::string chosen;
  c->chosen.connect([&](std::string id) { chosen = id; });
  c->play_button()->pressed();
  EXPECT_EQ(chosen, "clerigo");
}

TEST_F(Screens, CreatorRowsSwatchesRandomAndTheFinishedName) {
  auto* c = open<CharCreator>("arcanista", Value(), 2);
  frames(1);
  EXPECT_EQ(c->builds(), 1);
  EXPECT_LT(c->stage()->model()->scale().x, 0.5f);  // the first hero grows in
  // Turning the sex to "f" clears the beard and the face tab hides its row.
  c->set_tab(0);
  // Stops the test when no such row is on the current tab, which is why set_tab() comes before
  // each group of presses.
  ASSERT_TRUE(c->press_arrow("Sexo", 1));
  EXPECT_EQ(c->app().get_text("sex"), "f");
  // The default of -1 tells a beard stored as 0 from a missing key.
  EXPECT_EQ(c->app().get_int("beard", -1), 0);
  EXPECT_FLOAT_EQ(c->stage()->model()->scale().x, 1.0f);  // later heroes stand at full size
  c->set_tab(2);
  EXPECT_EQ(c->row_text("Barba: só para personagens homens"), "Barba: só para personagens homens");
  // The notice stands in place of the usual beard row, so looking up the plain label finds
  // nothing.
  EXPECT_EQ(c->row_text("Barba"), "");
  c->set_tab(1);
  ASSERT_TRUE(c->press_arrow("Estilo", -1));
  // One step back from the first of 16 styles wraps to the last, and the step forward below
  // returns to 1.
  EXPECT_NE(c->row_text("Estilo").find("(16/16)"), std::string::npos) << c->row_text("Estilo");
  ASSERT_TRUE(c->press_arrow("Estilo", 1));
  EXPECT_NE(c->row_text("Estilo").find("(1/16)"), std::string::npos);
  EXPECT_EQ(c->row_text("Mechas (pontas)"), "Mechas (pontas):  Sem mechas");
  ASSERT_TRUE(c->press_swatch("Mechas (pontas)", 3));
  EXPECT_EQ(c->app().get_int("hair_tips"), 3);
  c->set_tab(3);
  // Only the number of choices is pinned, not which one is selected.
  EXPECT_NE(c->row_text("Chapéu / elmo").find("/5)"), std::string::npos);
  EXPECT_NE(c->row_text("Conjunto").find("/3)"), std::string::npos);

  c->name_field()->set_text("  Rurik ");
  // Raises the change signal by hand with the field's text, as an edit would.
  c->name_field()->changed(c->name_field()->text());
  c->randomize();
  // Randomizing changes the look but keeps the typed name, its outer blanks included; they are
  // trimmed only in the record that finish() sends.
  EXPECT_EQ(c->app().get_text("name"), "  Rurik ");
  EXPECT_EQ(c->name_field()->text(), "  Rurik ");
  Value done;
  c->done.connect([&](Value a) { done = a; });
  c->finish();
  EXPECT_EQ(done.get_text("name"), "Rurik");
  c->name_field()->set_text("   ");
  c->finish();
  // A name made of blanks alone is replaced by the default one.
  EXPECT_EQ(done.get_text("name"), "Andarilho");
  // A lower bound: the opening, three arrow presses and one swatch make 1 + 3 + 1 = 5 before the
  // random look is counted.
  EXPECT_GE(c->builds(), 5);
}

TEST_F(Screens, SlotCardsChooseAndASecondPressPlays) {
  const Value e = Value::dict();
  auto hero = [](const char* name, const char* cls) {
    return Value::dict({{"name", Value(name)}, {"cls", Value(cls)}, {"app", models::default_appearance(cls)},
                        {"level", Value(9)}});
  };
  auto* s = open<SlotScreen>(nullptr, Value::list({e, e, hero("Cyra", "sombra")}));
  frames(1);
  // The screen opens on the only slot with a character, not on the first one.
  EXPECT_EQ(s->current(), 2);
  EXPECT_EQ(s->name()->text(), "CYRA");
  EXPECT_EQ(s->main_caption(), "JOGAR");
  EXPECT_TRUE(s->delete_button()->visible);
  // -1 is no slot index, so it shows that a signal has not fired yet.
  int played = -1, created = -1;
  s->play.connect([&](int i) { played = i; });
  s->create.connect([&](int i) { created = i; });
  // Slot 2 is already current, so choosing it again plays. The next call picks another slot and
  // only moves the choice.
  s->choose(2);
  EXPECT_EQ(played, 2);
  s->choose(0);
  EXPECT_EQ(s->name()->text(), "ESPAÇO LIVRE");
  EXPECT_EQ(s->main_caption(), "CRIAR");
  EXPECT_FALSE(s->delete_button()->visible);
  // The main button follows the chosen card: on a free slot it sends create with that slot's index
  // instead of play.
  s->press_main();
  EXPECT_EQ(created, 0);
  // The list after a deletion: the choice moves to slot 1 showing the free slot.
  s->set_slots(Value::list({e, e, e}));
  EXPECT_EQ(s->current(), 0);
  EXPECT_EQ(s->name()->text(), "ESPAÇO LIVRE");
  // With slot 0 free, the choice moves back to Cyra, the hero the delete box then asks about.
  s->set_slots(Value::list({e, e, hero("Cyra", "sombra")}));
  s->ask_delete();
  ASSERT_NE(s->delete_box(), nullptr);
  EXPECT_TRUE(s->delete_box()->showing());
  EXPECT_EQ(s->delete_box()->field()->placeholder, "Cyra");
}

TEST_F(Screens, LoadingScreenClosesOnceAndFadesOut) {
  auto* l = open<LoadingScreen>(0, 0);
  frames(1);
  EXPECT_EQ(l->art().id, "campos");
  l->set_progress(0.6);
  // A lower value is ignored, so the bar never runs backwards.
  l->set_progress(0.3);
  EXPECT_DOUBLE_EQ(l->progress().progress, 0.6);
  // The tip is taken even though the progress sent with it is too low to count.
  l->set_progress(0.2, "Carregando os cristais.");
  EXPECT_EQ(l->tip(), "Carregando os cristais.");
  l->close();
  // The second call must be harmless; it neither reopens the screen nor undoes the closing.
  l->close();
  EXPECT_TRUE(l->closing());
  EXPECT_DOUBLE_EQ(l->progress().progress, 1.0);
  frames(12, 0.05);  // 0.6 s: still fading
  EXPECT_FALSE(l->is_queued_for_deletion());
  EXPECT_LT(l->root().opacity, 1.0f);
  // Brings the total to 18 steps of 0.05, or 0.9 s, so the fade has to end somewhere between 0.6
  // and 0.9 s.
  frames(6, 0.05);
  EXPECT_TRUE(l->is_queued_for_deletion());
}

// The rectangle a widget covers, in the layer's units.
Box covered(const ui::Widget& w) { return {w.global_pos(), w.size * w.global_scale()}; }

bool inside(const Box& a, const Box& outer) {
  // One layer unit of tolerance keeps rounding in scaled positions from failing a widget that sits
  // right on the edge.
  constexpr float slack = 1.0f;
  return a.pos.x >= outer.pos.x - slack && a.pos.y >= outer.pos.y - slack && a.end().x <= outer.end().x + slack &&
         a.end().y <= outer.end().y + slack;
}

bool overlap(const Box& a, const Box& b) {
  // Strict comparisons let boxes touch: one that ends at x = 100 does not overlap one that starts
  // there.
  return a.pos.x < b.end().x && b.pos.x < a.end().x && a.pos.y < b.end().y && b.pos.y < a.end().y;
}

std::string show(const Box& b) {
  return testing::PrintToString(std::vector<float>{b.pos.x, b.pos.y, b.size.x, b.size.y});
}

// Every shown widget under `w` lies inside `outer`, and no pixel text is wider than its rectangle.
void expect_contents_inside(const ui::Widget& w, const Box& outer, const std::string& path) {
  for (const auto& c : w.children()) {
    // Skips the hidden widget together with everything beneath it.
    if (!c->visible) continue;
    const std::string at = path + "/" + c->name;
    EXPECT_TRUE(inside(covered(*c), outer)) << at << " " << show(covered(*c)) << " outside " << show(outer);
    if (auto* l = dynamic_cast<gameui::PixelLabel*>(c.get()))
      EXPECT_LE(l->min_size().x, l->size.x + 1) << at << " \"" << l->text() << "\"";
    // Passes the same outer box down, so deep descendants are measured against the whole panel and
    // not against their direct parent.
    expect_contents_inside(*c, outer, at);
  }
}

// Looks at direct children only, so the blocks a test asks for must hang straight from the
// screen's root. The pointers are borrowed and die with that screen.
std::vector<ui::Widget*> named(ui::Widget& root, std::string_view name) {
  std::vector<ui::Widget*> out;
  for (const auto& c : root.children())
    if (c->name == name) out.push_back(c.get());
  return out;
}

TEST_F(Screens, PanelsStayInsideSmallAndUprightWindows) {
  // 720 x 1280 is the only upright window here, so it alone reaches the stage checks at the end of
  // the loop.
  const glm::ivec2 windows[] = {{800, 480}, {960, 540}, {1024, 600}, {720, 1280}, {1280, 720}};
  const Value e = Value::dict();
  const Value heroes = Value::list({Value::dict({{"name", Value("Aldric")}, {"cls", Value("guardiao")},
                                                 {"app", models::default_appearance("guardiao")}, {"level", Value(42)}}),
                                    Value::dict({{"name", Value("Lyssandra")}, {"cls", Value("arcanista")},
                                                 {"app", models::default_appearance("arcanista")}, {"level", Value(7)}}),
                                    e});
  // The process id keeps test runs going on at the same time from sharing one account file.
  const fs::path cfg = fs::temp_directory_path() / ("login_layout_" + std::to_string(getpid()) + ".cfg");
  for (glm::ivec2 win : windows) {
    const glm::vec2 size(win);
    const Box window{{0, 0}, size};
    // Each screen, with its panel and the blocks beside it that the panel must not cover.
    struct Shown {
      std::string name;
      // A function instead of a ready screen, because each open() destroys the one before; a list
      // of opened screens would hold dead pointers.
      std::function<Screen*()> open;
      std::string panel;
      std::vector<std::string> beside;
    };
    const Shown screens[] = {
        {"login", [&] { return open<LoginScreen>(nullptr, cfg); }, "LoginPanel", {"Logo"}},
        {"select", [&] { return open<ClassSelect>("cacador"); }, "Parchment", {"List", "Bar"}},
        {"create", [&] { return open<CharCreator>("arcanista", Value(), 3); }, "CreatorPanel", {}},
        {"create0", [&] { return open<CharCreator>("guardiao", Value(), 0); }, "CreatorPanel", {}},
        {"slots", [&] { return open<SlotScreen>(nullptr, heroes); }, "Parchment", {"Card", "Bar"}},
    };
    for (const Shown& sc : screens) {
      SCOPED_TRACE(testing::Message() << sc.name << " " << win.x << "x" << win.y);
      Screen* screen = sc.open();
      // The window size is set after opening, and the frames that follow let the layout take it up
      // before anything is measured.
      screen->set_view(win, 1.0f);
      frames(3);
      // The backdrop fills the window, also where no stage covers it.
      const auto backdrops = named(screen->root(), "Backdrop");
      // Must hold before the first element is read, and it also catches a doubled backdrop.
      ASSERT_EQ(backdrops.size(), 1u);
      EXPECT_EQ(covered(*backdrops[0]).size, size);
      const auto panels = named(screen->root(), sc.panel);
      ASSERT_EQ(panels.size(), 1u);
      const Box panel = covered(*panels[0]);
      EXPECT_TRUE(inside(panel, window)) << show(panel);
      expect_contents_inside(*panels[0], panel, sc.panel);
      for (const std::string& b : sc.beside)
        for (ui::Widget* w : named(screen->root(), b)) {
          EXPECT_TRUE(inside(covered(*w), window)) << b << " " << show(covered(*w));
          EXPECT_FALSE(overlap(covered(*w), panel)) << b << " " << show(covered(*w)) << " over " << show(panel);
          // The bar has to stay in the window and clear of the panel like the other blocks, but
          // its contents are not measured.
          if (b != "Bar") expect_contents_inside(*w, covered(*w), b);
        }
      // On an upright window the hero's stage stands clear of the list and the panel.
      if (win.x < win.y && sc.name != "login")
        for (ui::Widget* v : named(screen->root(), "StageView")) {
          EXPECT_FALSE(overlap(covered(*v), panel)) << show(covered(*v)) << " under " << show(panel);
          for (const std::string& b : sc.beside)
            if (b != "Bar")
              for (ui::Widget* w : named(screen->root(), b)) EXPECT_FALSE(overlap(covered(*v), covered(*w))) << b;
        }
    }
  }
  // Removing a file that was never written only returns false, so this works whether or not the
  // login screen saved one.
  fs::remove(cfg);
}

}  // namespace
}  // namespace vo::frontend
