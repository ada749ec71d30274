// The arena of the hero combat and skill tests: real physics steps with a hero at its centre and
// still targets of the group "enemy" around it.
#pragma once
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "game/actors/hero_body.h"
#include "target_dummy.h"

namespace vo::actors::test {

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
