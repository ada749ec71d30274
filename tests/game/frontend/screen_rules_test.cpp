// The front-end rules that need no window: the login form, the last-account file, the slot
// choice, the creator's rows and swatches, the loading progress, the class presentation and the
// screens' layouts for windows from a small laptop to a phone held upright.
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

TEST(Layouts, LoginAndCreatorPanelsScaleToTheWindow) {
  // Login: panel 400 x 392 under a logo room of 190, k = min(1, (h - 16) / (392 + 190)).
  struct LoginCase {
    glm::vec2 win;
    float k, panel_x, panel_y, logo_w;
  };
  const float k480 = 464.0f / 582.0f;
  const LoginCase logins[] = {
      {{1280, 720}, 1.0f, 440, 69 + 190, 777},
      {{800, 480}, k480, (800 - 400 * k480) / 2, 8 + 190 * k480, 420 * k480 * 1.85f},
      {{960, 540}, 524.0f / 582.0f, (960 - 400 * 524.0f / 582.0f) / 2, 8 + 190 * 524.0f / 582.0f, 420 * 1.85f * 524.0f / 582.0f},
      {{720, 1280}, 1.0f, 160, 349 + 190, 700},  // the logo at most the window width - 20
  };
  for (const LoginCase& c : logins) {
    const LoginLayout l = login_layout(c.win, {400, 392});
    SCOPED_TRACE(testing::Message() << c.win.x << "x" << c.win.y);
    EXPECT_NEAR(l.k, c.k, 1e-5);
    EXPECT_NEAR(l.panel.pos.x, c.panel_x, 1e-3);
    EXPECT_NEAR(l.panel.pos.y, c.panel_y, 1e-3);
    EXPECT_NEAR(l.logo.size.x, c.logo_w, 1e-3);
    EXPECT_NEAR(l.logo.size.y, 184 * c.k, 1e-3);
    EXPECT_NEAR(l.panel.size.y, 392 * c.k, 1e-3);
    EXPECT_LE(l.panel.end().y, c.win.y - 8 + 1e-3);  // logo and panel together stay inside
    EXPECT_GE(l.logo.pos.y, 8 - 1e-3);
  }

  // Creator: k = min(1, (h - 12) / panel height); 24 from the right; the stage from
  // x = (free - w) / 2 to the right edge, over the whole height.
  struct CreatorCase {
    glm::vec2 win;
    float ph, k;
    Box panel, stage;
  };
  const float kc = 708.0f / 766.0f;
  const CreatorCase creators[] = {
      {{1920, 1080}, 500, 1.0f, {{1426, 290}, {470, 500}}, {{-247, 0}, {2167, 1080}}},
      {{1280, 720}, 766, kc, {{1256 - 470 * kc, 6}, {470 * kc, 708}}, {{(1256 - 470 * kc - 1280) / 2, 0}, {1280 - (1256 - 470 * kc - 1280) / 2, 720}}},
      {{800, 480}, 766, 468.0f / 766.0f, {{776 - 470 * 468.0f / 766.0f, 6}, {470 * 468.0f / 766.0f, 468}}, {{(776 - 470 * 468.0f / 766.0f - 800) / 2, 0}, {800 - (776 - 470 * 468.0f / 766.0f - 800) / 2, 480}}},
      // Upright: the panel centred at the bottom, the stage above it.
      {{720, 1280}, 766, 1.0f, {{125, 502}, {470, 766}}, {{0, 0}, {720, 502}}},
      // Upright and low: at most 62 % of the height.
      {{360, 640}, 600, 384.8f / 600, {{(360 - 470 * 384.8f / 600) / 2, 243.2f}, {470 * 384.8f / 600, 384.8f}}, {{0, 0}, {360, 243.2f}}},
  };
  for (const CreatorCase& c : creators) {
    const CreatorLayout l = creator_layout(c.win, c.ph);
    SCOPED_TRACE(testing::Message() << c.win.x << "x" << c.win.y);
    EXPECT_NEAR(l.k, c.k, 1e-5);
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(l.panel.pos[i], c.panel.pos[i], 1e-2);
      EXPECT_NEAR(l.panel.size[i], c.panel.size[i], 1e-2);
      EXPECT_NEAR(l.stage.pos[i], c.stage.pos[i], 1e-2);
      EXPECT_NEAR(l.stage.size[i], c.stage.size[i], 1e-2);
    }
    EXPECT_GE(l.panel.pos.x, 0);
    EXPECT_GE(l.panel.pos.y, 0);
    EXPECT_LE(l.panel.end().y, c.win.y);
  }
}

TEST(Layouts, BarScreensListsPanelsAndTheStageView) {
  // Class selection: list clamp(0.25 w, 200, 330), rows clamp((inner - 56) / 6, 46, 74), panel
  // clamp(0.3 w, 260, 420). Slots: cards clamp(0.27 w, 230, 340) by clamp((inner - 40) / 3, 70,
  // 120), panel clamp(0.28 w, 250, 380). Inner = h - 52 - 54; lists stand centred in it.
  struct Case {
    glm::vec2 win;
    float list_w, row_h, list_top, panel_w;
  };
  const Case selects[] = {
      {{1280, 720}, 320, 74, 52 + 65, 384},
      {{800, 480}, 200, 53, 60, 260},
      {{2560, 1440}, 330, 74, 52 + (1334 - 444 - 40) / 2.0f, 420},
      // Upright: the list at the bottom, the stage above it.
      {{720, 1280}, 200, 74, 1226 - 484 - 12, 260},
  };
  for (const Case& c : selects) {
    const BarsLayout l = select_layout(c.win);
    SCOPED_TRACE(testing::Message() << "select " << c.win.x << "x" << c.win.y);
    EXPECT_FLOAT_EQ(l.list_w, c.list_w);
    EXPECT_FLOAT_EQ(l.row_h, c.row_h);
    EXPECT_FLOAT_EQ(l.list_top, c.list_top);
    EXPECT_FLOAT_EQ(l.panel.size.x, c.panel_w);
    EXPECT_FLOAT_EQ(l.panel.pos.x, c.win.x - c.panel_w - 16);
    EXPECT_FLOAT_EQ(l.stage.pos.x, 8);
    if (c.win.x < c.win.y) {
      EXPECT_FLOAT_EQ(l.stage.end().x, l.panel.pos.x - 8);
      EXPECT_FLOAT_EQ(l.stage.end().y, l.list_top - 8);
    } else {
      EXPECT_FLOAT_EQ(l.stage.size.y, c.win.y - 106);
    }
    EXPECT_LE(l.list_top + 6 * l.row_h + 40, c.win.y - 54);  // six rows clear the bottom bar
    EXPECT_LT(16 + l.list_w, l.panel.pos.x);                 // list and panel apart
  }
  const Case slots[] = {
      {{1280, 720}, 340, 120, 52 + 115, 358.4f},
      {{800, 480}, 230, 334.0f / 3.0f, 60, 250},
      {{1024, 600}, 276.48f, 120, 52 + (494 - 360 - 24) / 2.0f, 286.72f},
      {{720, 1280}, 230, 120, 1226 - 384 - 12, 250},
  };
  for (const Case& c : slots) {
    const BarsLayout l = slots_layout(c.win);
    SCOPED_TRACE(testing::Message() << "slots " << c.win.x << "x" << c.win.y);
    EXPECT_NEAR(l.list_w, c.list_w, 1e-3);
    EXPECT_NEAR(l.row_h, c.row_h, 1e-3);
    EXPECT_NEAR(l.list_top, c.list_top, 1e-3);
    EXPECT_NEAR(l.panel.size.x, c.panel_w, 1e-3);
    EXPECT_LE(l.list_top + 3 * l.row_h + 24, c.win.y - 54 + 1e-3);  // three cards clear the bottom bar
  }

  // The stage's field of view: 30 degrees, widened on a stage narrower than high.
  EXPECT_DOUBLE_EQ(stage_fov({1280, 720}), 30.0);
  EXPECT_DOUBLE_EQ(stage_fov({720, 720}), 30.0);
  EXPECT_NEAR(stage_fov({360, 720}), 2 * std::atan(2 * std::tan(15 * M_PI / 180)) * 180 / M_PI, 1e-9);

  // Fitting content to a panel: fixed content shrinks in proportion; text that wraps into fewer
  // lines when laid out wider (area 100000) needs less.
  EXPECT_FLOAT_EQ(fit_scale(300, 200, [](float) { return 200.0f; }), 1.0f);
  EXPECT_NEAR(fit_scale(300, 200, [](float) { return 600.0f; }), 0.5f, 1e-3);
  EXPECT_NEAR(fit_scale(500, 100, [](float w) { return 100000.0f / w; }), std::sqrt(0.5f), 1e-3);
  EXPECT_FLOAT_EQ(fit_scale(10, 100, [](float) { return 1000.0f; }), 0.25f);
}

}  // namespace
}  // namespace vo::frontend
