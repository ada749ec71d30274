// Online presence: the other players in view and the server's open-world monster states, as the
// server last told them. Filled from the server's calls while online, emptied when going offline.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "core/value.h"
#include "platform/scene/node.h"

namespace vo::world {

// What draws another player on the client: made from the player's info, fed every relayed state
// (position, yaw, animation code, mount id) and freed when the player goes.
class RemoteBody : public Node3D {
 public:
  virtual void set_state(glm::vec3 pos, double yaw, int anim, const std::string& mount) = 0;
};

// Another player in view, as the server last told it.
struct RemotePlayer {
  ValueDict info;  // name, cls, app, level as the server sent them
  glm::vec3 pos{0.0f};
  double yaw = 0.0;
  int anim = 0;
  std::string mount;
  bool has_state = false;  // a position has arrived
  Ref<RemoteBody> body;    // the avatar drawing it, when there is a maker
};

// The server's last state of an open-world monster, by its network id (the spot's index).
struct NetMobState {
  int64_t hp = 0, max_hp = 0;
  bool alive = false;
  bool night = false;  // the server's night variant (not used by the client)
};

// One line of a chat channel as the server relayed it.
struct ChatLine {
  std::string ch, who, text;
};

// What the world does with the server's monster news once they are stored: a spot's live
// monster takes its state (death or health), and a death is carried out with this client's
// reward. Every entry arrives checked (types, ranges); the receiver checks the id against the
// spot list.
class MobSink {
 public:
  virtual ~MobSink() = default;
  virtual void mob_state(int64_t id, const NetMobState& state) = 0;
  virtual void mob_dead(int64_t id, const Value& reward) = 0;
};

class OnlinePresence {
 public:
  // The newest chat lines the server relayed (at most CHAT_KEEP), oldest first.
  static constexpr size_t CHAT_KEEP = 100;
  std::vector<ChatLine> chat;
  // Other players in view, by peer id.
  std::map<int64_t, RemotePlayer> remotes;
  // Monster states by network id; the spawn pass shows a spot's monster only while alive.
  std::map<int64_t, NetMobState> net_mobs;
  // Makes the node that draws a player from its info (the client's hub sets it); without it the
  // players are only recorded.
  std::function<RemoteBody*(const ValueDict& info)> make_body;

  // Where the stored monster news go on to (the world's monsters), or none.
  MobSink* mobs = nullptr;

  // A batch of monster states, each stored and handed on; an entry of another shape or out of
  // range is skipped and the rest still apply.
  void net_mobs_update(const Value& batch);
  // Marks a stored state dead, so the monster is not shown again before the server says alive,
  // and hands the death with its reward on.
  void net_mob_dead(int64_t id, const Value& reward = Value());
  // A new info replaces the player (and its avatar); gone frees the avatar with the record.
  void add_remote(int64_t id, const Value& info);
  void remove_remote(int64_t id);
  // A position or facing that is not a finite number keeps the last good one.
  void remote_state(int64_t id, glm::vec3 pos, double yaw, int anim, const std::string& mount);
  // Keeps a relayed chat line, dropping the oldest beyond CHAT_KEEP.
  void add_chat(std::string ch, std::string who, std::string text);
  void clear();
};

}  // namespace vo::world
