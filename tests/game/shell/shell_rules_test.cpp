/*
 * Checks the small rules around the game shell: command-line options turned into start values,
 * appearance, HUD mode and screenshot plan, then the key table, the back step, wheel zoom and
 * diagnostic counts. Most checks build a CommandLine, pass it to one function and compare the
 * result. Functions that take a list of lines add one to it for a piece they cannot use and carry
 * on.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "game/shell/cli.h"
#include "game/shell/diagnostics.h"
#include "game/shell/shell_input.h"
#include "game/shell/world_setup.h"

using namespace vo;
using namespace vo::shell;

TEST(WorldSetup, OptionsReachTheHubOnlyWhenGiven) {
  CommandLine none;
  world::StartValues d = start_values_from(none, "arcanista", {});
  EXPECT_EQ(d.player_class, "arcanista");
  // Absent options keep the hub's defaults.
  EXPECT_EQ(d.cam_yaw, 45.0);
  EXPECT_EQ(d.hour, 17.0);
  EXPECT_EQ(d.day_length, 2880.0);
  EXPECT_EQ(d.cam_size, 15.0);
  EXPECT_EQ(d.start_mode, "");
  EXPECT_FALSE(d.level || d.test_at || d.sevent);
  EXPECT_FALSE(d.demo || d.novox || d.showcase_side);
  EXPECT_EQ(d.test_deep, 0);
  const actors::HeroHooks& dh = d.hero_hooks;
  EXPECT_FALSE(dh.gold || dh.loot || dh.gear || dh.spec || dh.ether || dh.outfit || dh.forgedemo || dh.open_sets);

  // Some options land in fields of another name: --daylen sets day_length, --zoom sets cam_size,
  // --side sets showcase_side, and --open=sets turns on the open_sets hook.
  std::vector<std::string> args = {"--demo", "--yaw=90", "--hour=6.5", "--daylen=600", "--zoom=20",
                                   "--start=deep", "--deep=2", "--floor=1", "--side", "--level=30",
                                   "--at=12.5,-40", "--novox", "--sevent=invasao:deserto",
                                   "--gold=500", "--loot=4", "--gear=3", "--spec=bastiao", "--ether=x",
                                   "--forgedemo", "--outfit=4", "--open=sets"};
  CommandLine cl = CommandLine::parse(args);
  std::vector<std::string> lines;
  world::StartValues w = start_values_from(cl, "guardiao", {}, &lines);
  EXPECT_TRUE(w.demo && w.novox && w.showcase_side);
  EXPECT_EQ(w.cam_yaw, 90.0);
  EXPECT_EQ(w.hour, 6.5);
  EXPECT_EQ(w.day_length, 600.0);
  EXPECT_EQ(w.cam_size, 20.0);
  EXPECT_EQ(w.start_mode, "deep");
  EXPECT_EQ(w.test_deep, 2);
  EXPECT_EQ(w.test_floor, 1);
  EXPECT_EQ(w.level, 30);
  EXPECT_EQ(w.test_at, std::make_optional(glm::dvec2(12.5, -40.0)));
  EXPECT_EQ(w.sevent, "invasao:deserto");
  const actors::HeroHooks& hk = w.hero_hooks;
  EXPECT_EQ(hk.gold, 500);
  EXPECT_EQ(hk.loot, 4);
  EXPECT_EQ(hk.gear, 3);
  EXPECT_EQ(hk.spec, "bastiao");
  EXPECT_EQ(hk.ether, 0);  // a missing number reads as 0
  EXPECT_EQ(hk.outfit, 4);
  EXPECT_TRUE(hk.forgedemo && hk.open_sets);
  // Stays empty even with --ether=x, so a bad number there is not reported, unlike a malformed
  // --at below.
  EXPECT_TRUE(lines.empty());

  // Replaces the earlier --at and leaves the other options in cl as they were. One number is no
  // position, so test_at stays unset and the single line names the option.
  cl.set("at", "12");
  w = start_values_from(cl, "guardiao", {}, &lines);
  EXPECT_FALSE(w.test_at);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("--at"), std::string::npos);
}

TEST(WorldSetup, ProfessionsWindowOption) {
  // The tab is held between 0 and 2: 9 gives 2 and -1 gives 0. The long number, 123456789012, does
  // not fit a 32-bit int and must still end at 2 instead of wrapping round. Text that is not a
  // number gives 0, while a window other than prof gives no tab at all.
  struct Case {
    const char* open;
    std::optional<int> tab;
  } cases[] = {{"prof", 0},    {"prof:1", 1},     {"prof:2", 2}, {"prof:9", 2}, {"prof:", 0},
               {"prof:x", 0},  {"prof:-1", 0},    {"prof:0123456789012", 2},    {"inventory", std::nullopt},
               {"", std::nullopt}, {"forge:2", std::nullopt}};
  for (const Case& c : cases) {
    CommandLine cl;
    cl.set("open", c.open);
    EXPECT_EQ(start_values_from(cl, "guardiao", {}).open_prof, c.tab) << c.open;
  }
  CommandLine cl;
  cl.set("profdemo", "");
  EXPECT_TRUE(start_values_from(cl, "guardiao", {}).hero_hooks.profdemo);
  EXPECT_FALSE(start_values_from(CommandLine{}, "guardiao", {}).hero_hooks.profdemo);
}

TEST(WorldSetup, AppearanceHudAndShot) {
  CommandLine cl;
  // The type goes by the key: sex stays text, while skin is a number and abc reads as 0. Neither
  // hair_style nor skin is in base, so new keys are added, and body is kept from it. Only oops,
  // which has no colon, adds a line.
  cl.set("app", "sex:f,hair_style:3,skin:abc,oops");
  ValueDict base = {{"sex", "m"}, {"body", 1}};
  std::vector<std::string> lines;
  ValueDict app = apply_appearance_option(base, cl, &lines);
  EXPECT_EQ(app.find("sex")->as_text(), "f");
  EXPECT_EQ(app.find("hair_style")->as_int(), 3);
  EXPECT_TRUE(app.find("skin")->is_int());
  EXPECT_EQ(app.find("skin")->as_int(), 0);
  EXPECT_EQ(app.find("body")->as_int(), 1);
  EXPECT_EQ(lines.size(), 1u);

  struct Hud {
    bool phone;
    const char* opt;
    const char* want;
  };
  // A null opt leaves the option out, and then the device decides. Once given, the option wins
  // over the device: x on a phone gives pc, because only android and mobile choose the mobile
  // layout.
  const Hud huds[] = {{false, nullptr, "pc"},     {true, nullptr, "mobile"}, {false, "android", "mobile"},
                      {false, "mobile", "mobile"}, {true, "pc", "pc"},        {true, "x", "pc"}};
  for (const Hud& h : huds) {
    CommandLine c;
    if (h.opt) c.set("hud", h.opt);
    EXPECT_EQ(hud_mode(h.phone, c), h.want) << (h.opt ? h.opt : "-");
  }

  CommandLine s;
  EXPECT_EQ(shot_plan(s).path, "");
  EXPECT_TRUE(shot_plan(s).show_loading);
  s.set("shot", "/tmp/a.png");
  // Asking for a picture sets a delay of 4 and hides the loading screen; showload brings it back,
  // and delay replaces the 4.
  EXPECT_EQ(shot_plan(s).delay, 4.0);
  EXPECT_FALSE(shot_plan(s).show_loading);
  s.set("showload", "1");
  s.set("delay", "1.5");
  EXPECT_TRUE(shot_plan(s).show_loading);
  EXPECT_EQ(shot_plan(s).delay, 1.5);
}

TEST(ShellInput, ActionTable) {
  // Turns the table round, from key to the actions it triggers, so that a key bound twice shows up
  // as a set of more than one.
  std::map<std::string_view, std::set<std::string_view>> by_key;
  std::set<std::string_view> actions;
  for (const ActionKeys& a : action_table()) {
    // insert reports false for an action already in the set, so a repeated row fails here.
    EXPECT_TRUE(actions.insert(a.action).second) << a.action;
    for (auto k : a.keys) by_key[k].insert(a.action);
  }
  EXPECT_EQ(actions.size(), 25u);
  EXPECT_EQ(by_key["J"], (std::set<std::string_view>{"attack", "quests"}));
  // J is the one key allowed to serve two actions. A new binding that reuses another key fails
  // here with that key's name.
  for (const auto& [k, acts] : by_key) {
    if (k != "J") {
      EXPECT_EQ(acts.size(), 1u) << k;
    }
  }
  EXPECT_EQ(by_key["Mouse Left"], std::set<std::string_view>{"attack"});
  EXPECT_EQ(by_key["Keypad Enter"], std::set<std::string_view>{"chat"});
}

TEST(ShellInput, BackZoomAndLayout) {
  // The arguments are exit box open, world present and window open. They are tried in that order
  // of weight, so an open exit box is hidden before any window is closed.
  EXPECT_EQ(on_back(true, true, true), BackStep::HideExitBox);
  EXPECT_EQ(on_back(false, true, true), BackStep::CloseWindow);
  EXPECT_EQ(on_back(false, true, false), BackStep::ShowExitBox);
  EXPECT_EQ(on_back(false, false, true), BackStep::ShowExitBox);  // no world: nothing to close

  double s = 15.0;
  // Each result feeds the next step, and the steps left after reaching 10 must keep it exactly
  // there. The far limit is 28, so a step out from 27 stops at 28.
  for (int i = 0; i < 10; ++i) s = wheel_zoom(s, true);
  EXPECT_EQ(s, 10.0);
  EXPECT_EQ(wheel_zoom(27.0, false), 28.0);
  EXPECT_EQ(wheel_zoom(28.0, false), 28.0);
  EXPECT_EQ(wheel_zoom(15.0, false), 16.5);

  EXPECT_EQ(next_hud_mode("mobile"), "pc");
  EXPECT_EQ(next_hud_mode("pc"), "mobile");
  EXPECT_EQ(next_hud_mode(""), "mobile");
  EXPECT_EQ(hud_mode_line("mobile"), "HUD: Android (F10 alterna)");
  EXPECT_EQ(hud_mode_line("pc"), "HUD: PC (F10 alterna)");
}

TEST(Diagnostics, GroupedCountsLargestFirst) {
  EXPECT_EQ(top_counts({}, 5), "");
  // Mesh and Node tie at 3 and come out in name order. The limit is applied after sorting, so 2
  // keeps Light and Mesh, and a limit above the number of entries lists them all.
  std::map<std::string, int> c = {{"Mesh", 3}, {"Light", 9}, {"Node", 3}, {"Cam", 1}};
  EXPECT_EQ(top_counts(c, 14), "Light=9 Mesh=3 Node=3 Cam=1");
  EXPECT_EQ(top_counts(c, 2), "Light=9 Mesh=3");
  // The figure differs from run to run, so the check only asks that something was read.
  EXPECT_GT(resident_bytes(), 0u);
}
