// A still combatant for the actor tests, standing where the test puts it with the hit radius and
// health it is given; it records the hits (none once dead) and statuses that reach it.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/actors/combatant.h"
#include "platform/scene/node.h"

namespace vo::actors::test {

class Target : public Node3D, public Combatant {
 public:
  explicit Target(glm::vec3 at, float radius = 0.3f, double health = 100.0, bool alive = true)
      : Node3D("Target"), living(alive), radius_(radius), health_(health) {
    set_position(at);
  }
  Node3D& node() override { return *this; }
  bool alive() const override { return living; }
  float hit_radius() const override { return radius_; }
  glm::vec3 facing() const override { return look; }
  std::string_view kind() const override { return "goblin"; }
  double hp() const override { return health_; }
  double max_hp() const override { return health_; }
  // A dead target records no hits.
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

 private:
  float radius_;
  double health_;
};

}  // namespace vo::actors::test
