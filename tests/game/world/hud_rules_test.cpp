// The HUD's rules: joystick and gesture tables, cooldown sweeps, the captions of the bars, the
// clock and the region panel, the boss bar, and the minimap's window and clamps.
#include <gtest/gtest.h>

#include "game/actors/hero_rules.h"
#include "game/world/hud_rules.h"

namespace vo::world {
namespace {

// The knob follows the finger out to 72 px from the centre and then stays on that circle, and the
// movement vector is the knob divided by 72. For (-300, 400) the length is 500, so the scale is 72
// / 500 = 0.144, which gives the knob (-43.2, 57.6) and the vector (-0.6, 0.8). Half a radius, 36
// px, gives half speed.
TEST(HudRules, JoystickTable) {
  struct Case {
    glm::vec2 d, knob, vec;
  } cases[] = {
      {{100, 0}, {72, 0}, {1, 0}},        {{36, 0}, {36, 0}, {0.5f, 0}},     {{0, 0}, {0, 0}, {0, 0}},
      {{0, -72}, {0, -72}, {0, -1}},      {{-300, 400}, {-43.2f, 57.6f}, {-0.6f, 0.8f}},
  };
  for (const Case& c : cases) {
    const Stick s = stick_at(c.d);
    EXPECT_NEAR(s.knob.x, c.knob.x, 1e-4) << c.d.x << "," << c.d.y;
    EXPECT_NEAR(s.knob.y, c.knob.y, 1e-4) << c.d.x << "," << c.d.y;
    EXPECT_NEAR(s.vec.x, c.vec.x, 1e-5) << c.d.x << "," << c.d.y;
    EXPECT_NEAR(s.vec.y, c.vec.y, 1e-5) << c.d.x << "," << c.d.y;
  }
  // Comparisons with NaN are false, so a length limit alone would let such a point through and the
  // hero's position could become NaN as well. The result must be exactly zero, hence no tolerance
  // here.
  const Stick nan = stick_at({std::nanf(""), 3});
  EXPECT_EQ(nan.vec, glm::vec2(0.0f)) << "a broken touch point moves nothing";
}

// Each limit is strict and has a row close to it. A swipe needs more than 70 px, so 71 passes and
// 70 does not; a tap must take less than 0.4 s, so 0.39 passes and 0.4 does not. Between the two
// lies a dead zone: 30 px in 0.3 s is too far for a tap and too short for a swipe, and counts as
// nothing.
TEST(HudRules, GestureTable) {
  struct Case {
    glm::vec2 d;
    double t;
    Gesture g;
  } cases[] = {
      {{80, 0}, 0.3, Gesture::Swipe}, {{80, 0}, 0.5, Gesture::None},  {{0, -71}, 0.44, Gesture::Swipe},
      {{70, 0}, 0.2, Gesture::None},  {{10, 0}, 0.3, Gesture::Tap},   {{30, 0}, 0.3, Gesture::None},
      {{10, 0}, 0.4, Gesture::None},  {{19, 0}, 0.39, Gesture::Tap},  {{0, 0}, 0.0, Gesture::Tap},
  };
  for (const Case& c : cases) EXPECT_EQ(classify_gesture(c.d, c.t), c.g) << c.d.x << "," << c.d.y << " " << c.t;
}

TEST(HudRules, ButtonTableAndCooldowns) {
  const auto d = button_defs("guardiao");
  const char* keys[] = {"Clique", "1", "2", "3", "R", "Espaço", "Q"};
  const char* titles[] = {"Golpe", "Investida", "", "", "", "Esquiva", "Poção"};
  // Both arrays are indexed by button, so they need an entry for each of the kSkillButtons. An
  // empty title means that the row makes no claim about that button's title; its key is still
  // compared.
  for (int i = 0; i < kSkillButtons; ++i) {
    EXPECT_EQ(d[size_t(i)].key, keys[i]) << i;
    if (*titles[i]) EXPECT_EQ(d[size_t(i)].title, titles[i]) << i;
  }
  EXPECT_TRUE(d[0].big);
  EXPECT_EQ(d[0].icon_id, "golpe");
  EXPECT_EQ(d[1].icon_id, "investida");
  EXPECT_EQ(d[4].accent, glm::vec4(1.0f, 0.55f, 0.3f, 1.0f));
  EXPECT_EQ(d[1].accent, glm::vec4(0.9f, 0.7f, 0.3f, 1.0f));
  EXPECT_EQ(class_accent("ninguem"), glm::vec4(0.86f, 0.68f, 0.32f, 1.0f));
  EXPECT_EQ(button_defs("sombra")[4].icon_id, "mil_cortes");

  Pcg32 rng(7);
  // This hero is the template for the table below. Its class data supplies the real length of
  // skill 1, so the half-way row keeps holding when that skill is rebalanced.
  actors::HeroState h = actors::fresh_hero("guardiao", rng);
  // The button index picks the timer: 0 is the attack, a skill's cds[i] is shown on button i + 1,
  // 5 is the dodge and 6 the potion. The ratio is the time left over the total: 1.5 s of dodge
  // recharge at 0.5 implies a total of 3 s, and 2.5 s of potion at 0.25 a total of 10 s.
  struct Case {
    const char* name;
    std::function<void(actors::HeroState&)> set;
    int button;
    float ratio;
    double secs;
  } cases[] = {
      {"attack sweep, short: no number", [](auto& s) { s.attack_cd = 0.21; s.attack_max = 0.42; }, 0, 0.5f, 0.0},
      {"skill 1 half way", [](auto& s) { s.cds[0] = s.cdata->skills[0].cd / 2; }, 1, 0.5f, h.cdata->skills[0].cd / 2},
      {"ready skill", [](auto& s) { s.cds[2] = 0.0; }, 3, 0.0f, 0.0},
      {"dodge with a charge left is ready", [](auto& s) { s.dodge_charges = 1; s.dodge_recharge = 2.0; }, 5, 0.0f, 0.0},
      {"dodge without charges", [](auto& s) { s.dodge_charges = 0; s.dodge_recharge = 1.5; }, 5, 0.5f, 1.5},
      {"potion", [](auto& s) { s.potion_cd = 2.5; }, 6, 0.25f, 2.5},
      {"over the total clamps", [](auto& s) { s.potion_cd = 30.0; }, 6, 1.0f, 30.0},
  };
  for (const Case& c : cases) {
    // A fresh copy for each row keeps the timers set by one case out of the next.
    actors::HeroState s = h;
    c.set(s);
    const Cooldown cd = button_cooldowns(s)[size_t(c.button)];
    EXPECT_NEAR(cd.ratio, c.ratio, 1e-5) << c.name;
    EXPECT_NEAR(cd.secs, c.secs, 1e-9) << c.name;
  }
  // A 0.8 s cooldown sweeps without a number; the number shown is rounded up.
  EXPECT_EQ(cooldown_of(0.4, 0.8).secs, 0.0);
  // 0.4 / 0.01 would be 40, which the clamp brings down to 1.
  EXPECT_EQ(cooldown_of(0.4, 0.0).ratio, 1.0f) << "a zero total counts as 0.01";
  // Rounding up keeps a number on the button until the wait is nearly over, so 2.1 shows 3 while
  // an exact 3.0 stays 3. At 0.05 s or less the caption is empty; plain rounding up would still
  // show 1 there.
  struct Secs {
    double secs;
    const char* shown;
  } secs[] = {{2.1, "3"}, {3.0, "3"}, {0.06, "1"}, {0.05, ""}, {0.0, ""}};
  for (const Secs& c : secs) EXPECT_EQ(seconds_caption(c.secs), c.shown) << c.secs;
}

TEST(HudRules, CaptionsTable) {
  // Current health rounds up and the maximum rounds down: 12.2 of 150 reads 13, and 150.9 reads
  // 150. A living hero with a fraction of a point left is therefore never shown at 0, while a
  // negative value is held at 0.
  struct Health {
    double hp, max;
    const char* text;
  } health[] = {{12.2, 150, "13 / 150"}, {-3, 150, "0 / 150"}, {150, 150.9, "150 / 150"}, {0.0, 80, "0 / 80"}};
  for (const Health& c : health) EXPECT_EQ(health_caption(c.hp, c.max), c.text) << c.hp;

  Pcg32 rng(3);
  actors::HeroState h = actors::fresh_hero("arcanista", rng);
  // Level 139 is the last one whose bar counts experience. From 140 the same bar switches to
  // ether, and the name line adds the ether level once it is above zero, as the checks on both
  // sides of the step show.
  h.level = 139;
  h.xp = 500;
  EXPECT_EQ(xp_line(h).caption, "XP 500 / " + std::to_string(actors::xp_needed(h)));
  EXPECT_EQ(name_line(h), "NV 139  ·  ARCANISTA");
  h.level = 140;
  const BarText ether = xp_line(h);
  EXPECT_EQ(ether.caption, "Éter 0  ·  0 / 2500");
  EXPECT_EQ(ether.max, 2500.0);
  h.ether_level = 2;
  EXPECT_EQ(name_line(h), "NV 140  ·  ARCANISTA  ·  ÉTER 2");
  EXPECT_EQ(stats_line(12840, 311), "Ouro 12840   ·   Abates 311");

  // The lower bound of each phase belongs to it: dawn starts at 5.5, dusk at 17.0 and night at
  // 19.0. Minutes are cut, not rounded, so 5.49 h is 329.4 minutes and reads 05:29, still night. A
  // weather name takes the place of the phase.
  struct Clock {
    double hour;
    const char* weather;
    const char* text;
  } clocks[] = {
      {5.5, "", "Dia 3  ·  05:30  ·  Amanhecer"},  {7.5, "", "Dia 3  ·  07:30  ·  Dia"},
      {17.0, "", "Dia 3  ·  17:00  ·  Entardecer"}, {18.7, "", "Dia 3  ·  18:42  ·  Entardecer"},
      {19.0, "", "Dia 3  ·  19:00  ·  Noite"},      {0.0, "", "Dia 3  ·  00:00  ·  Noite"},
      {5.49, "", "Dia 3  ·  05:29  ·  Noite"},      {12.25, "Chuva", "Dia 3  ·  12:15  ·  Chuva"},
  };
  for (const Clock& c : clocks) EXPECT_EQ(clock_text(3, c.hour, c.weather), c.text) << c.hour;

  EXPECT_EQ(minutes_seconds(65.9), "1:05");
  EXPECT_EQ(minutes_seconds(-4), "0:00");
  EXPECT_EQ(minutes_seconds(1800), "30:00");
  // All three conditions must hold: the boss lives, has noticed the hero and is less than 35 units
  // away. Exactly 35 already hides the bar.
  struct Boss {
    bool alive, aggro;
    float dist;
    bool shown;
  } bosses[] = {{true, true, 35.0f, false}, {true, true, 34.9f, true}, {true, false, 5.0f, false},
                {false, true, 5.0f, false}};
  for (const Boss& c : bosses) EXPECT_EQ(boss_bar_shown(c.alive, c.aggro, c.dist), c.shown) << c.dist;
  // Boss health is cut down, 5200.7 to 5200, unlike the hero's, which rounds up.
  EXPECT_EQ(boss_caption("Rei Goblin", 5200.7, 8000, true), "Rei Goblin   5200 / 8000   ·   ENFURECIDO");
  EXPECT_EQ(boss_caption("Golem", -2, 900, false), "Golem   0 / 900");
}

TEST(HudRules, RegionTable) {
  auto open = [](const char* id, bool safe, bool night) {
    RegionFacts f;
    f.region_id = id;
    f.region_name = "Campos de Musgo";
    f.low = 1;
    f.high = 10;
    f.safe = safe;
    f.night = night;
    return f;
  };
  auto inst = [](auto set) {
    RegionFacts f;
    f.instance = true;
    set(f);
    return f;
  };
  // The rows fix which fact wins. Inside an instance its kind decides and the region is ignored.
  // In the open, a safe place shows its own name even at night, as in the forjas row, and charneca
  // shows its PvP line at night too; only the ordinary region line gets the night suffix.
  // deep_floor counts from zero, so 1 reads as floor 2.
  struct Case {
    RegionFacts f;
    const char *sub, *range, *badge;
  } cases[] = {
      {inst([](RegionFacts& f) { f.house = true; }), "Construção livre · salva no aparelho", "Lar", "LAR"},
      {inst([](RegionFacts& f) { f.arena = true; f.arena_mode = "2v2"; }), "Arena · PvP 2v2", "Rating 1500", "ARENA"},
      {inst([](RegionFacts& f) { f.arena = true; f.arena_mode = "1v1"; f.arena_rating = 1620; }), "Arena · PvP 1v1",
       "Rating 1620", "ARENA"},
      {inst([](RegionFacts& f) { f.raid = true; }), "Raide · 10 jogadores", "Nv 45–50", "RAIDE"},
      {inst([](RegionFacts& f) { f.deep = true; f.deep_floor = 1; f.deep_level = 60; }), "Andar 2 de 4", "Nv 60+",
       "ABISMO"},
      {inst([](RegionFacts&) {}), "Instância · 1–4 jogadores", "Nv 1–10", "MASMORRA"},
      {inst([](RegionFacts& f) { f.mythic = 4; }), "Mítica +4 · 1–4 jogadores", "Nv 1–10", "MASMORRA"},
      {open("campos", true, false), "Ponta de Valmont", "Nv 1–10", "SEGURO"},
      {open("forjas", true, true), "Fortaleza de Khazrun", "Nv 1–10", "SEGURO"},
      {open("bosque", true, false), "Posto de Sylvar", "Nv 1–10", "SEGURO"},
      {open("charneca", false, true), "Zona PvP aberta", "Nv 1–10", "PVP"},
      {open("campos", false, true), "Campos de Musgo  ·  noite", "Nv 1–10", "PERIGO"},
      {open("campos", false, false), "Campos de Musgo", "Nv 1–10", "PERIGO"},
  };
  for (const Case& c : cases) {
    const RegionLine l = region_line(c.f);
    EXPECT_EQ(l.sub, c.sub);
    EXPECT_EQ(l.range, c.range) << c.sub;
    EXPECT_EQ(l.badge, c.badge) << c.sub;
  }
  // This relies on the house being the first row, so new rows belong after it.
  EXPECT_EQ(region_line(cases[0].f).badge_color, glm::vec4(0.3f, 0.6f, 0.3f, 1.0f));
}

TEST(HudRules, MinimapWindowAndClamps) {
  // The window is 140 units wide and centred on the player, so its origin is the player less 70,
  // held between -600 and 460 so that it never leaves the map's 1200 units. At x = 590 the centred
  // origin would be 520 and is pulled back to 460. The row (-530, 529) lands on -600 and 459, at
  // and just inside the limits. A NaN coordinate counts as 0.
  struct Case {
    glm::vec2 player, origin;
  } cases[] = {
      {{0, 0}, {-70, -70}},      {{590, 0}, {460, -70}},  {{-700, 700}, {-600, 460}},
      {{-530, 529}, {-600, 459}}, {{std::nanf(""), 10}, {-70, -60}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(window_origin(c.player), c.origin) << c.player.x << "," << c.player.y;
  }
  // The view of the map image: one pixel per 3 units from (-600, -600).
  const glm::vec4 r = map_view_rect({-70, -70});
  // (-70 + 600) / 3 = 530 / 3 pixels from the image's left edge.
  EXPECT_NEAR(r.x, 530.0f / 3.0f, 1e-4);
  EXPECT_NEAR(r.z, 140.0f / 3.0f, 1e-4);
  // A player at (590, 0) is drawn right of the centre.
  EXPECT_GT(to_overlay({590, 0}, window_origin({590, 0}), 140, 176).x, 88.0f);
  // A waypoint 500 units east of a player at the origin sits on the right edge, 5 px in.
  const glm::vec2 way = clamp_into(to_overlay({500, 0}, {-70, -70}, 140, 176), 176, 5);
  // Unclamped, x would be (500 + 70) * 176 / 140, about 717 px; the clamp leaves 176 - 5 = 171. On
  // y, 70 * 176 / 140 = 88 is the centre and needs no clamp.
  EXPECT_FLOAT_EQ(way.x, 171.0f);
  EXPECT_FLOAT_EQ(way.y, 88.0f);
  EXPECT_FALSE(inside(to_overlay({500, 0}, {-70, -70}, 140, 176), 176)) << "a far quest target is not shown";
  // Inside the crypt (origin less (1, 33), 66 units): cell (10, 0) lies over the plan's pixel (11, 33).
  const glm::vec2 cell = to_overlay({10, 0}, {-1, -33}, 66, 66);
  EXPECT_FLOAT_EQ(cell.x, 11.0f);
  EXPECT_FLOAT_EQ(cell.y, 33.0f);
}

}  // namespace
}  // namespace vo::world
