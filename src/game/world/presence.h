// Online presence: the other players in view and the server's open-world monster states, as the
// server last told them. Filled from the server's calls while online, emptied when going offline.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include <glm/vec3.hpp>

#include "core/value.h"

namespace vo::world {

// Another player in view, as the server last told it.
struct RemotePlayer {
  ValueDict info;  // name, cls, app, level as the server sent them
  glm::vec3 pos{0.0f};
  double yaw = 0.0;
  int anim = 0;
  std::string mount;
  bool has_state = false;  // a position has arrived
};

// The server's last state of an open-world monster, by its network id (the spot's index).
struct NetMobState {
  int64_t hp = 0, max_hp = 0;
  bool alive = false;
  bool night = false;  // the server's night variant (not used by the client)
};

class OnlinePresence {
 public:
  // Other players in view, by peer id.
  std::map<int64_t, RemotePlayer> remotes;
  // Monster states by network id; the spawn pass shows a spot's monster only while alive.
  std::map<int64_t, NetMobState> net_mobs;

  // A batch of monster states; an entry of another shape is skipped.
  void net_mobs_update(const Value& batch);
  // Marks a stored state dead, so the monster is not shown again before the server says alive.
  void net_mob_dead(int64_t id);
  void add_remote(int64_t id, const Value& info);
  void remove_remote(int64_t id);
  // A position or facing that is not a finite number keeps the last good one.
  void remote_state(int64_t id, glm::vec3 pos, double yaw, int anim, const std::string& mount);
  void clear();
};

}  // namespace vo::world
