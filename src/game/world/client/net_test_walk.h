// The scripted network self-test's walk in the world, run by a test client once it has entered
// the server's world: it steps beside the spawn point, waits for the other test client, greets on
// the world channel, waits for the other's greeting, kills the server monster nearest the world's origin (one absurd hit among the
// blows), picks up the server's loot, asks for free gold, fakes its gold count, tries the forge,
// and finally jumps 200 units without telling the server. Every step prints a "NETTEST" line that
// shows what the server allowed. Each wait is in game time; the game runs on meanwhile.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "core/rng.h"
#include "platform/scene/node.h"

namespace vo::net {
class NetClient;
}

namespace vo::world {

class WorldHub;

class NetTestWalk : public Node {
 public:
  // `met` runs once the other client's greeting has arrived: the other saw this client, counted
  // it and greeted before it, and this client still stands beside the spawn point for some seconds.
  NetTestWalk(WorldHub& hub, net::NetClient& net, std::string letter, std::function<void()> met = {});

  // Whether the walk ran its last step.
  bool finished() const { return step_ >= int(script_.size()); }

 protected:
  void process(double dt) override;

 private:
  // One step: runs after its wait; a step that returns a number waits that long and runs again.
  struct Beat {
    double wait = 0.0;
    std::function<double()> act;  // below 0: go on to the next step
  };
  void build_script();
  void then(double wait, std::function<void()> fn);
  void repeat(double wait, std::function<double()> fn);
  void say(const std::string& line);
  glm::vec3 side_offset() const;
  int64_t pick_target() const;
  std::string target_entry() const;
  bool target_alive() const;
  int bag_count() const;
  std::string greeting() const;
  bool heard_other() const;

  WorldHub& hub_;
  net::NetClient& net_;
  std::string letter_;
  std::function<void()> met_;
  std::vector<Beat> script_;
  int step_ = 0;
  double wait_ = 0.0;
  int tries_ = 0;
  Pcg32 rng_{0x7e57ULL};

  // What the steps note for the later lines.
  int64_t target_ = -1;
  int kills0_ = 0, level0_ = 1;
  int64_t xp0_ = 0, gold0_ = 0;
  std::vector<glm::vec3> loot_at_;
  size_t loot_i_ = 0;
  std::string forge_text_;
  glm::vec3 jump_from_{0.0f};
};

}  // namespace vo::world
