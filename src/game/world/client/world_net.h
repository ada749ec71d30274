// The world hub's side of the Net service: what the client reports ten times a second and
// saves, and what the server's calls change in the running world. The hub owns one link and
// hands it to Net when it goes online.
#pragma once
#include <cstdint>
#include <string>

#include <glm/vec3.hpp>

#include "core/value.h"
#include "game/net/client.h"

namespace vo::world {

class WorldHub;

// The text naming the instance the hero is in, reported with its state (empty in the open world).
struct InstanceState {
  bool in_dungeon = false, in_house = false, in_arena = false, in_raid = false;
  std::string deep_id;  // the active deep dungeon's id, empty when none
  int deep_floor = 0;
};
std::string instance_tag(const InstanceState& s);

class HubNetLink : public net::NetWorldHooks {
 public:
  explicit HubNetLink(WorldHub& hub) : hub_(hub) {}

  // Save world.
  bool has_player() const override;
  Value player_field(std::string_view key) const override;
  void set_player_field(std::string_view key, const Value& v) override;
  glm::vec3 player_position() const override;
  bool in_instance() const override;
  void recalc_and_heal() override {}
  void teleport_player(glm::vec3 pos) override;

  // State reported with c_state.
  std::string instance_tag() const override;
  std::string region() const override;

  // Server calls.
  void correct_player(glm::vec3 pos) override;
  void set_hour(double h) override;
  void mobs_update(const Value& batch) override;
  void mob_dead(int64_t id, const Value& reward) override;
  void add_remote(int64_t id, const Value& info) override;
  void remove_remote(int64_t id) override;
  void remote_state(int64_t id, glm::vec3 pos, double yaw, int anim, const std::string& mount) override;

 private:
  WorldHub& hub_;
};

}  // namespace vo::world
