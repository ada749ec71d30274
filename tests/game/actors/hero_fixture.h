// Shared pieces of the hero tests: hand-made items and an event recorder.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "game/actors/hero_rules.h"

namespace vo::actors::test {

// Supplies the hero tests with items, heroes without gear and an event sink. Tests build a state
// here, pass it to the rule functions, and read what a Recorder collected.
inline data::ItemRecord item(std::string_view kind, double dmg = 0.0, double armor = 0.0) {
  data::ItemRecord it;
  it.kind = std::string(kind);
  it.name = std::string(kind);
  it.dmg = dmg;
  it.armor = armor;
  return it;
}

// A hero of a class whose equipment is only what the test puts on.
inline HeroState bare_hero(std::string_view cls, int level = 1) {
  Pcg32 rng(7);
  HeroState h = fresh_hero(cls, rng);
  // Drops the starting gear before the recalculation, which must come last so that the stats
  // reflect the empty slots and the new level.
  h.equipment = data::Equipment{};
  h.level = level;
  recalc_and_heal(h);
  return h;
}

// Appends each event to a list in call order; positions, durations and colours are dropped. Tests
// can set is_online and mult to steer the rules.
struct Recorder : HeroEvents {
  bool is_online = false;
  double mult = 1.0;
  std::vector<std::string> logs, banners, sounds, popups, ops;
  int64_t pass = 0;
  int gear = 0;

  bool online() const override { return is_online; }
  void econ(std::string_view op, ValueList args) override {
    // One string per call: the operation, a space, then its arguments as text.
    ops.push_back(std::string(op) + " " + Value(std::move(args)).to_text());
  }
  bool has_hud() const override { return true; }
  void log(std::string_view text, glm::vec3) override { logs.emplace_back(text); }
  void banner(std::string_view text, double) override { banners.emplace_back(text); }
  void sound(std::string_view name) override { sounds.emplace_back(name); }
  void popup(std::string_view text, double, glm::vec3, bool) override { popups.emplace_back(text); }
  void gear_changed() override { ++gear; }
  void pass_xp(int64_t n) override { pass += n; }
  double xp_mult() const override { return mult; }
};

}  // namespace vo::actors::test
