// Where the hero is: the open world or one of the instances (crypt, deep dungeon, raid, arena,
// house), the boss that holds the boss music, and the world's return point. The instances set
// their own flags together with `in_dungeon` on entry and clear them on leaving.
#pragma once
#include <string>

#include <glm/vec3.hpp>

#include "platform/scene/node.h"

namespace vo::world {

// The text naming the instance the hero is in, reported with its state (empty in the open world).
struct InstanceState {
  bool in_dungeon = false, in_house = false, in_arena = false, in_raid = false;
  std::string deep_id;  // the active deep dungeon's id, empty when none
  int deep_floor = 0;
};
std::string instance_tag(const InstanceState& s);

struct PlaceState {
  bool in_dungeon = false;  // inside any instance
  bool in_raid = false, in_arena = false, in_house = false;
  WeakRef deep;         // the deep dungeon the hero is in; empty once it is freed
  WeakRef active_boss;  // the boss of the boss music and bar; empty once it is freed
  glm::vec3 spawn_point{0.5f, 1.5f, 3.5f};  // the terrain's spawn point, copied once
  glm::vec3 instance_origin{0.0f};  // the origin of the instance the hero is in (the minimap's anchor)

  // The crypt, the deep dungeons and the raid are dark; the house and the arena follow the clock.
  bool dark() const { return in_dungeon && !in_house && !in_arena; }
  bool boss_alive() const { return active_boss.valid(); }
  InstanceState instance() const;
};

}  // namespace vo::world
