// Shared pieces of the hero combat and skill tests: a still combatant of the group "enemy" that
// records what strikes it, and an arena of real physics steps with a hero at its centre.
#pragma once
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/actors/hero_body.h"

namespace vo::actors::test {

class Target : public Node3D, public Combatant {
 public:
  explicit Target(glm::vec3 at) : Node3D("Target") { set_position(at); }
  Node3D& node() override { return *this; }
  bool alive() const override { return living; }
  float hit_radius() const override { return 0.3f; }
  glm::vec3 facing() const override { return look; }
  std::string_view kind() const override { return "goblin"; }
  double hp() const override { return 100; }
  double max_hp() const override { return 100; }
  // A dead target records nothing.
  void take_hit(double dmg, glm::vec3 dir, double force, bool crit, std::string_view kind) override {
    if (living) hits.push_back({dmg, dir, force, crit, std::string(kind)});
  }
  void apply_status(std::string_view kind, double dur) override {
    status_log.emplace_back(kind);
    statuses[std::string(kind)] = dur;
  }
  struct Hit {
    double dmg;
    glm::vec3 dir;
    double force;
    bool crit;
    std::string kind;
  };
  std::vector<Hit> hits;
  std::vector<std::string> status_log;     // every status applied, in order
  std::map<std::string, double> statuses;  // the last duration of each
  glm::vec3 look{0.0f, 0.0f, 1.0f};
  bool living = true;
};

// The hero faces -z with 10 damage and no crits of its own.
struct Arena {
  SceneTree tree;
  HeroBody* hero;
  explicit Arena(std::string_view cls) {
    hero = tree.root()->add<HeroBody>(cls);
    hero->hero.facing = {0.0f, 0.0f, -1.0f};
    hero->hero.damage = 10.0;
    hero->hero.crit = 0.0;
  }
  Target* add(glm::vec3 at) {
    auto* t = tree.root()->add<Target>(at);
    t->add_to_group(kEnemyGroup);
    return t;
  }
  // Physics steps; the hero is held at the origin unless `free` (there is no floor).
  void run(double seconds, bool free = false) {
    for (int i = 0; i < int(std::lround(seconds * 60.0)); ++i) {
      tree.step(1.0 / 60.0);
      if (free) continue;
      hero->set_position(glm::vec3(0.0f));
      hero->velocity = glm::vec3(0.0f);
    }
  }
  int count(std::string_view group) { return int(tree.group(group).size()); }
  template <class T>
  std::vector<T*> all() {
    std::vector<T*> out;
    for (const auto& c : tree.root()->children())
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
};

}  // namespace vo::actors::test
