// The front-end rules that need no window: the login form, the last-account file, the slot
// choice, the creator's rows and swatches, the loading progress and the class presentation.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <cmath>
#include <fstream>
#include <sstream>

#include "game/frontend/presentation.h"
#include "game/frontend/screen_rules.h"

namespace vo::frontend {
namespace {

namespace fs = std::filesystem;

TEST(LoginRules, FormChecksAndTheLastAccountFile) {
  const struct {
    const char *acc, *pw, *msg;
  } cases[] = {
      {"ab", "segredo1", MSG_ACCOUNT},  {"  ab  ", "segredo1", MSG_ACCOUNT}, {"abc", "12345", MSG_PASSWORD},
      {"  ABC ", "123456", ""},          {"ação", "senhaçã", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(check_login(c.acc, c.pw), c.msg) << c.acc << " / " << c.pw;

  const fs::path dir = fs::temp_directory_path() / ("front_login_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "login.cfg";
  EXPECT_EQ(read_last_account(file), "");  // missing
  ASSERT_TRUE(write_last_account(file, "  Maria_01 "));
  EXPECT_EQ(read_last_account(file), "maria_01");
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("[login]"), std::string::npos);
  EXPECT_NE(text.str().find("acc=\"maria_01\""), std::string::npos) << text.str();
  EXPECT_EQ(text.str().find("senha"), std::string::npos);
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::others_read, fs::perms::none);
  fs::remove_all(dir);
}

TEST(SlotRules, PaddingAndTheChosenCard) {
  auto hero = [](const char* name) { return Value::dict({{"name", Value(name)}, {"cls", Value("guardiao")}}); };
  const Value e = Value::dict();
  const struct {
    Value list;
    int current, chosen;
  } cases[] = {
      {Value::list({e, e, hero("Cyra")}), 0, 2},          // only the third holds a character
      {Value::list({hero("A"), e, hero("C")}), 2, 2},     // the current one stays
      {Value::list({hero("A"), e, hero("C")}), 1, 0},     // an empty current moves to the first hero
      {Value::list({e, e, e}), 2, 0},                     // nothing left: the first slot
      {Value::list(), 0, 0},                              // an empty list is three empty slots
      {Value::list({Value(3), hero("B")}), 0, 1},         // a slot that is not a record is empty
  };
  for (const auto& c : cases) {
    const auto slots = three_slots(c.list);
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_EQ(choose_slot(slots, c.current), c.chosen) << c.list.to_text();
  }
  EXPECT_EQ(three_slots(Value::list({hero("A"), hero("B"), hero("C"), hero("D")})).size(), 3u);
}

TEST(CreatorRules, RowsWrapSexClearsTheBeardAndSwatchHeadings) {
  Value app = Value::dict({{"sex", Value("m")}, {"beard", Value(3)}, {"hair_style", Value(0)}, {"outfit", Value(5)}});
  EXPECT_EQ(row_index(app, "sex", 2), 0);
  row_step(app, "sex", 2, 1);
  EXPECT_EQ(app.get_text("sex"), "f");
  EXPECT_EQ(app.get_int("beard", -1), 0);
  EXPECT_EQ(row_index(app, "sex", 2), 1);
  row_step(app, "sex", 2, -1);
  EXPECT_EQ(app.get_text("sex"), "m");
  EXPECT_EQ(app.get_int("beard", -1), 0);

  row_step(app, "hair_style", 16, -1);
  EXPECT_EQ(row_index(app, "hair_style", 16), 15);
  row_step(app, "hair_style", 16, 1);
  EXPECT_EQ(row_index(app, "hair_style", 16), 0);
  // A stored outfit past the three offered shows as the third; ">" wraps (stored + 1) into 0..2.
  EXPECT_EQ(row_index(app, "outfit", 3), 2);
  row_step(app, "outfit", 3, 1);
  EXPECT_EQ(app.get_int("outfit"), 0);
  EXPECT_EQ(row_index(app, "marks", 8), 0);  // missing counts as 0

  const std::vector<std::string_view> names{"Preto", "Castanho", "Loiro"};
  const struct {
    const char *key, *label;
    int v;
    bool none;
    const char* heading;
  } cases[] = {
      {"hair_tips", "Mechas (pontas)", 0, true, "Mechas (pontas):  Sem mechas"},
      {"cloth_a", "Cor principal", 0, true, "Cor principal:  Padrão"},
      {"cloth_a", "Cor principal", 2, true, "Cor principal:  Castanho"},
      {"cloth_a", "Cor principal", 40, true, "Cor principal:  Loiro"},
      {"hair_color", "Cor do cabelo", 0, false, "Cor do cabelo:  Preto"},
      {"hair_color", "Cor do cabelo", 9, false, "Cor do cabelo:  Loiro"},
  };
  for (const auto& c : cases) {
    Value a = Value::dict({{c.key, Value(c.v)}});
    EXPECT_EQ(swatch_heading(a, c.label, c.key, names, c.none), c.heading);
  }
  EXPECT_EQ(finish_name("   "), "Andarilho");
  EXPECT_EQ(finish_name("  Rurik "), "Rurik");
}

TEST(LoadingRules, ProgressOnlyRisesAndTheStageLineFollowsTheGate) {
  LoadProgress p;
  p.set(0.6);
  p.set(0.3);
  EXPECT_DOUBLE_EQ(p.progress, 0.6);
  p.set(1.7);
  EXPECT_DOUBLE_EQ(p.progress, 1.0);
  LoadProgress q;
  q.set(-1.0);
  EXPECT_DOUBLE_EQ(q.progress, 0.0);
  for (int i = 0; i < 200; ++i) p.step(0.05);
  EXPECT_NEAR(p.shown, 1.0, 1e-6);

  const struct {
    double shown;
    const char* line;
  } lines[] = {
      {0.1, "PREPARANDO O MUNDO 10%"},         {gate_progress(0), "ERGUENDO O TERRENO 35%"},
      {gate_progress(3), "ACORDANDO OS MONSTROS 57%"}, {gate_progress(6), "FORJANDO A AVENTURA 78%"},
      {gate_progress(9), "FORJANDO A AVENTURA 100%"},  {0.25, "ERGUENDO O TERRENO 25%"},
  };
  for (const auto& l : lines) EXPECT_EQ(stage_line(l.shown), l.line) << l.shown;
  const struct {
    double h, k;
  } scales[] = {{720, 1.0}, {400, 0.6}, {432, 0.6}, {1152, 1.6}, {2000, 1.6}, {900, 1.25}};
  for (const auto& s : scales) EXPECT_DOUBLE_EQ(loading_scale(s.h), s.k) << s.h;
  // A long title shrinks in steps of 0.4, never below the first step at or under 2.0.
  EXPECT_DOUBLE_EQ(title_scale("ONDE O MUSGO GUARDA REIS", 5000, 1.0), 6.2);
  const double s = title_scale("ONDE O MUSGO GUARDA REIS", 500, 1.0);
  EXPECT_LT(s, 6.2);
  EXPECT_NEAR(std::fmod(6.2 - s + 1e-9, 0.4), 0.0, 1e-6);
  EXPECT_NEAR(title_scale("ONDE O MUSGO GUARDA REIS", 10, 1.0), 1.8, 1e-9);
}

TEST(Presentation, BarsUltimateAndShowcaseLook) {
  const auto g = stat_bars("guardiao");
  EXPECT_EQ(g[0].label, "Vida");
  EXPECT_DOUBLE_EQ(g[0].share, 120.0 / 130.0);
  EXPECT_DOUBLE_EQ(g[1].share, 12.0 / 16.0);
  EXPECT_DOUBLE_EQ(g[2].share, 5.3 / 6.2);
  EXPECT_DOUBLE_EQ(stat_bars("arcanista")[0].share, 85.0 / 130.0);
  for (std::string_view cls : ORDER)
    for (const StatBar& b : stat_bars(cls)) EXPECT_GT(b.value / b.max, 0.1) << cls << " " << b.label;
  const std::string ult = ultimate_text("clerigo");
  EXPECT_EQ(ult.rfind("SUPREMA · SANTUÁRIO\n", 0), 0u) << ult;
  EXPECT_EQ(ult.substr(ult.find('\n') + 1).rfind("área sagrada", 0), 0u) << ult;
  EXPECT_EQ(ult.find("Suprema: "), std::string::npos);

  const Value look = showcase_look("guardiao");
  EXPECT_EQ(look.get_int("outfit"), 3);
  EXPECT_EQ(look.get_int("beard"), 2);
  EXPECT_EQ(look.get_int("hair_color"), 3);
  EXPECT_EQ(showcase_look("clerigo").get_text("sex"), "f");
  EXPECT_FALSE(has_accent("mago"));
  EXPECT_EQ(accent("mago", GOLD), GOLD);
  const ButtonLook b = button_look(true);
  EXPECT_NEAR(b.fill[1].r, 0.93f + 0.07f * 0.12f, 1e-6);
  EXPECT_NEAR(b.fill[2].g, 0.74f * 0.85f, 1e-6);
}

}  // namespace
}  // namespace vo::frontend
