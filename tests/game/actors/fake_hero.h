// The hero a monster or boss test aims at: a point that records the damage it takes.
#pragma once
#include "game/actors/monster_brain.h"

namespace vo::actors::test {

struct FakeHero : HeroTarget {
  glm::vec3 pos{0.0f};
  bool is_alive = true, stealth = false;
  double taken = 0;
  int hits = 0;
  glm::vec3 position() const override { return pos; }
  bool alive() const override { return is_alive; }
  bool in_stealth() const override { return stealth; }
  void take_damage(double amount) override {
    taken += amount;
    ++hits;
  }
};

}  // namespace vo::actors::test
