// The front-end screens as widgets in a real off-screen window: the hero stage, the class
// selection, the creator, the slot cards and the loading screen.
#include <gtest/gtest.h>

#include <cmath>

#include "game/frontend/client/char_creator.h"
#include "game/frontend/client/class_select.h"
#include "game/frontend/client/hero_stage.h"
#include "game/frontend/client/loading_screen.h"
#include "game/frontend/client/slot_screen.h"
#include "game/models/appearance.h"
#include "platform/gfx/gl_env.h"

namespace vo::frontend {
namespace {

using Gl = render::testing::GlEnv;

class Screens : public ::testing::Test {
 protected:
  template <class T, class... A>
  T* open(A&&... args) {
    tree_ = std::make_unique<SceneTree>();
    return static_cast<T*>(tree_->set_scene(std::make_unique<T>(std::forward<A>(args)...)));
  }
  void frames(int n, double dt = 1.0 / 30.0) {
    for (int i = 0; i < n; ++i) {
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
  Node3D* first = s->model();
  s->show_class("arcanista", models::default_appearance("arcanista"), {0, 0, 1}, false);
  // Without the growth the new hero stands at full size at once; the first one goes at frame end.
  EXPECT_FLOAT_EQ(s->model()->scale().x, 1.0f);
  EXPECT_TRUE(first->is_queued_for_deletion());
  frames(1);
  EXPECT_EQ(s->hero_root()->child_count(), 1u);
  for (auto* r : s->rim()) EXPECT_EQ(r->color, glm::vec3(0, 0, 1));
  EXPECT_FALSE(s->joints().empty());
  // The picture shows the lit study, not a black frame.
  frames(2);
  EXPECT_GT(s->average_luminance(), 0.03f);

  // Dragged by several whole turns, the hero swings back by less than half a turn.
  s->dragging = true;
  s->yaw = 0.35 + 6 * 2 * 3.14159265358979 + 0.5;
  s->step(0.1);
  const double held = s->yaw;
  s->dragging = false;
  for (int i = 0; i < 90; ++i) s->step(1.0 / 30.0);
  const double target = 0.35 + 0.4 * std::sin(0.6 * s->time());
  EXPECT_LT(std::abs(held - s->yaw), 3.14159);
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
  c->row("guardiao")->pressed();
  EXPECT_EQ(c->stage_builds(), 1);
  c->row("clerigo")->pressed();
  EXPECT_EQ(c->stage_builds(), 2);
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
  ASSERT_TRUE(c->press_arrow("Sexo", 1));
  EXPECT_EQ(c->app().get_text("sex"), "f");
  EXPECT_EQ(c->app().get_int("beard", -1), 0);
  EXPECT_FLOAT_EQ(c->stage()->model()->scale().x, 1.0f);  // later heroes stand at full size
  c->set_tab(2);
  EXPECT_EQ(c->row_text("Barba: só para personagens homens"), "Barba: só para personagens homens");
  EXPECT_EQ(c->row_text("Barba"), "");
  c->set_tab(1);
  ASSERT_TRUE(c->press_arrow("Estilo", -1));
  EXPECT_NE(c->row_text("Estilo").find("(16/16)"), std::string::npos) << c->row_text("Estilo");
  ASSERT_TRUE(c->press_arrow("Estilo", 1));
  EXPECT_NE(c->row_text("Estilo").find("(1/16)"), std::string::npos);
  EXPECT_EQ(c->row_text("Mechas (pontas)"), "Mechas (pontas):  Sem mechas");
  ASSERT_TRUE(c->press_swatch("Mechas (pontas)", 3));
  EXPECT_EQ(c->app().get_int("hair_tips"), 3);
  c->set_tab(3);
  EXPECT_NE(c->row_text("Chapéu / elmo").find("/5)"), std::string::npos);
  EXPECT_NE(c->row_text("Conjunto").find("/3)"), std::string::npos);

  c->name_field()->set_text("  Rurik ");
  c->name_field()->changed(c->name_field()->text());
  c->randomize();
  EXPECT_EQ(c->app().get_text("name"), "  Rurik ");
  EXPECT_EQ(c->name_field()->text(), "  Rurik ");
  Value done;
  c->done.connect([&](Value a) { done = a; });
  c->finish();
  EXPECT_EQ(done.get_text("name"), "Rurik");
  c->name_field()->set_text("   ");
  c->finish();
  EXPECT_EQ(done.get_text("name"), "Andarilho");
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
  EXPECT_EQ(s->current(), 2);
  EXPECT_EQ(s->name()->text(), "CYRA");
  EXPECT_EQ(s->main_caption(), "JOGAR");
  EXPECT_TRUE(s->delete_button()->visible);
  int played = -1, created = -1;
  s->play.connect([&](int i) { played = i; });
  s->create.connect([&](int i) { created = i; });
  s->choose(2);
  EXPECT_EQ(played, 2);
  s->choose(0);
  EXPECT_EQ(s->name()->text(), "ESPAÇO LIVRE");
  EXPECT_EQ(s->main_caption(), "CRIAR");
  EXPECT_FALSE(s->delete_button()->visible);
  s->press_main();
  EXPECT_EQ(created, 0);
  // The list after a deletion: the choice moves to slot 1 showing the free slot.
  s->set_slots(Value::list({e, e, e}));
  EXPECT_EQ(s->current(), 0);
  EXPECT_EQ(s->name()->text(), "ESPAÇO LIVRE");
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
  l->set_progress(0.3);
  EXPECT_DOUBLE_EQ(l->progress().progress, 0.6);
  l->set_progress(0.2, "Carregando os cristais.");
  EXPECT_EQ(l->tip(), "Carregando os cristais.");
  l->close();
  l->close();
  EXPECT_TRUE(l->closing());
  EXPECT_DOUBLE_EQ(l->progress().progress, 1.0);
  frames(12, 0.05);  // 0.6 s: still fading
  EXPECT_FALSE(l->is_queued_for_deletion());
  EXPECT_LT(l->root().opacity, 1.0f);
  frames(6, 0.05);
  EXPECT_TRUE(l->is_queued_for_deletion());
}

}  // namespace
}  // namespace vo::frontend
