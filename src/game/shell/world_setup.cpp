/*
 * Turns parsed command-line options into start-up records for the world, the hero's look, the HUD
 * layout and the screenshot. Each function only reads the CommandLine and returns its result by
 * value, so they share no state and can be called in any order. Malformed `at` and `app` entries
 * are skipped and reported through the optional `lines` list, while the other options still apply.
 */
#include "game/shell/world_setup.h"

#include "core/log.h"
#include "game/shell/cli.h"

namespace vo::shell {

world::StartValues start_values_from(const CommandLine& cli, std::string class_id, ValueDict appearance,
                                     std::vector<std::string>* lines) {
  world::StartValues w;
  w.player_class = std::move(class_id);
  w.player_appearance = std::move(appearance);
  w.demo = cli.has("demo");
  if (cli.has("yaw")) w.cam_yaw = cli.real("yaw");
  if (cli.has("hour")) w.hour = cli.real("hour");
  if (cli.has("daylen")) w.day_length = cli.real("daylen");
  if (cli.has("zoom")) w.cam_size = cli.real("zoom");
  if (cli.has("start")) w.start_mode = cli.text("start");
  w.test_deep = cli.whole("deep");
  w.test_floor = cli.whole("floor");
  w.showcase_side = cli.has("side");
  if (cli.has("level")) w.level = cli.whole("level");
  if (cli.has("at")) {
    // A pair that doesn't parse leaves test_at as it was; a null `lines` just drops the message.
    if (auto xz = split_xz(cli.text("at"))) w.test_at = glm::dvec2(xz->first, xz->second);
    else if (lines)
      lines->push_back(vo::format("opção --at=%s ignorada: use x,z", cli.text("at").c_str()));
  }
  w.novox = cli.has("novox");
  if (cli.has("sevent")) w.sevent = cli.text("sevent");
  if (cli.has("castat")) w.castat = cli.whole("castat");
  w.auctiontest = cli.has("auctiontest");
  if (cli.has("combostep")) w.combostep = cli.whole("combostep");
  // A reference into w, so what is set through hk is returned with it.
  actors::HeroHooks& hk = w.hero_hooks;
  if (cli.has("gold")) hk.gold = cli.whole("gold");
  if (cli.has("loot")) hk.loot = cli.whole("loot");
  if (cli.has("gear")) hk.gear = cli.whole("gear");
  if (cli.has("spec")) hk.spec = cli.text("spec");
  if (cli.has("ether")) hk.ether = cli.whole("ether");
  hk.forgedemo = cli.has("forgedemo");
  hk.profdemo = cli.has("profdemo");
  if (cli.has("outfit")) hk.outfit = cli.whole("outfit");
  hk.open_sets = cli.text("open") == "sets";
  w.taptest = cli.has("taptest");
  // "way" marks a waypoint at `way` (60, 60 without it); "map" marks one only with `way`.
  const std::string open = cli.text("open");
  w.open_prof = world::prof_tab_option(open);
  if (open == "way" || open == "map") {
    // A `way` that doesn't split into a pair counts as missing here.
    if (auto xz = split_xz(cli.text("way"))) w.waypoint = glm::dvec2(xz->first, xz->second);
    else if (open == "way") w.waypoint = glm::dvec2(60.0, 60.0);
  }
  return w;
}

ValueDict apply_appearance_option(ValueDict base, const CommandLine& cli,
                                  std::vector<std::string>* lines) {
  if (!cli.has("app")) return base;
  std::vector<std::string> bad;
  for (const auto& [k, v] : split_pairs(cli.text("app"), &bad)) {
    if (k == "sex")
      base.set(Value(k), Value(v));
    else
      base.set(Value(k), Value(to_whole(v)));
  }
  if (lines)
    for (const std::string& b : bad) lines->push_back(vo::format("opção --app: \"%s\" ignorado", b.c_str()));
  return base;
}

// A `hud` option with any value but "mobile" or "android" means "pc", even on a phone.
std::string hud_mode(bool phone, const CommandLine& cli) {
  if (cli.has("hud")) {
    std::string v = cli.text("hud");
    return v == "mobile" || v == "android" ? "mobile" : "pc";
  }
  return phone ? "mobile" : "pc";
}

ShotPlan shot_plan(const CommandLine& cli) {
  ShotPlan s;
  if (cli.has("shot")) s.path = cli.text("shot");
  if (cli.has("delay")) s.delay = cli.real("delay");
  // Must follow the path assignment: no file means a normal run that shows the loading screen,
  // while a file hides it unless `showload` is given. An empty `shot` counts as no file.
  s.show_loading = s.path.empty() || cli.has("showload");
  return s;
}

}  // namespace vo::shell
