// The world's side of the Net service: what the client reports ten times a second and saves, and
// what the server's calls change in the running world. The hub owns one link, made over the
// parts it reads and writes, and hands it to Net when it goes online.
#pragma once
#include <functional>
#include <string>

#include <glm/vec3.hpp>

#include "core/value.h"
#include "game/net/client.h"
#include "game/world/client/sky_clock.h"
#include "game/world/hero_slot.h"
#include "game/world/part_registry.h"
#include "game/world/place_state.h"
#include "game/world/presence.h"

namespace vo::world {

class HubNetLink : public net::NetWorldHooks {
 public:
  // Puts the hero at a position; `announce` tells the server first that it is a teleport.
  using Move = std::function<void(glm::vec3 pos, bool announce)>;

  HubNetLink(HeroSlot& hero, const PlaceState& place, SkyClock& sky, OnlinePresence& presence, const PartRegistry& parts,
             Move move)
      : hero_(hero), place_(place), sky_(sky), presence_(presence), parts_(parts), move_(std::move(move)) {}

  // Save world.
  bool has_player() const override;
  Value player_field(std::string_view key) const override;
  void set_player_field(std::string_view key, const Value& v) override;
  glm::vec3 player_position() const override;
  bool in_instance() const override;
  void recalc_and_heal() override;
  void teleport_player(glm::vec3 pos) override;

  // State reported with c_state.
  double player_yaw() const override;
  int anim_code() const override;
  std::string mount_id() const override;
  std::string instance_tag() const override;
  std::string region() const override;

  // Server calls.
  void correct_player(glm::vec3 pos) override;
  // The server's notices: the HUD's banner and log.
  void message(const std::string& text, double seconds) override;
  void log_msg(const std::string& text, glm::vec3 colour) override;
  void set_hour(double h) override;
  // Relayed chat lines are kept with the presence.
  bool has_chat() const override { return true; }
  void say(const std::string& ch, const std::string& who, const std::string& text) override;
  // The server's economy state becomes the hero's; its message is the banner ("ok:" a success).
  void apply_econ(const Value& st, const std::string& msg) override;
  // The merchant's stock goes to the inventory overlay.
  void set_stock(const Value& list) override;
  void mobs_update(const Value& batch) override;
  void mob_dead(int64_t id, const Value& reward) override;
  void add_remote(int64_t id, const Value& info) override;
  void remove_remote(int64_t id) override;
  void remote_state(int64_t id, glm::vec3 pos, double yaw, int anim, const std::string& mount) override;

 private:
  HeroSlot& hero_;
  const PlaceState& place_;
  SkyClock& sky_;
  OnlinePresence& presence_;
  const PartRegistry& parts_;
  Move move_;
};

}  // namespace vo::world
