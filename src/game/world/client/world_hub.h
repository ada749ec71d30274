// The world hub: root of the playing world on the client. It owns the world's parts, builds them
// in one pass when it enters the tree (environment and sun, terrain, camera rig, shared
// materials), and runs the client's per-frame loop, stepping each part in a fixed order. Parts
// that join the world are handed the few parts they use, and register in `parts()`.
//
//   sky()       clock, day and region; environment and sun
//   streaming() the voxel terrain, its chunk options and the terrain materials
//   rig()       camera focus, yaw and its target, view height, shake, hotkey turns
//   place()     open world or instance, deep dungeon, active boss, spawn point
//   hero()      the hero (or its stand-in) and its saved fields
//   presence()  other players and the server's monster states while online
//   monsters()  spawn_enemy and what the monsters ask of the world
//   bosses()    the bosses' world, boss_died, the world boss and its timer
//   interaction() the characters, portals, interact key, taps, waypoint and quest arrow
//   fx()        combat feedback: texts, bursts, shards, rings, telegraphs, shake, hit-stop
//   parts()     the HUD and the steps of the joining parts at their places in the loop
//   auction()   the auction house's model: the offline market, or the server's while online
#pragma once
#include <functional>
#include <optional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "game/net/client.h"
#include "game/services/services.h"
#include "game/world/client/camera_rig.h"
#include "game/world/client/world_bosses.h"
#include "game/world/client/world_effects.h"
#include "game/world/client/sky_clock.h"
#include "game/world/client/streaming.h"
#include "game/world/client/world_monsters.h"
#include "game/world/client/world_interaction.h"
#include "game/world/client/world_net.h"
#include "game/world/auction.h"
#include "game/world/interaction_rules.h"
#include "game/world/hero_slot.h"
#include "game/world/part_registry.h"
#include "game/world/place_state.h"
#include "game/world/presence.h"
#include "game/world/start_values.h"
#include "platform/render/nodes.h"
#include "platform/scene/node.h"

namespace vo::world {

class Hud;

// The hub's own counters, advanced by its loop and by the kill rewards.
struct LoopState {
  int kills = 0;               // rewarded kills since the hub was built
  double world_boss_t = 150.0;  // seconds of open-world time to the next world boss
  bool was_night = false;       // night state at the last check
  double spawn_acc = 0.0, marker_acc = 0.0;
};

// Makes the in-game windows and hands them to the HUD (`Hud::set_window`) when the hub builds
// it; the windows belong to a part above the world.
using HudWindowMaker = std::function<void(Hud&)>;

class WorldHub : public Node3D {
 public:
  explicit WorldHub(StartValues start = {}, services::Services services = {}, HudWindowMaker windows = {});
  ~WorldHub() override;

  // The start values, as the shell filled them.
  const StartValues& start() const { return start_; }
  const services::Services& services() const { return services_; }

  SkyClock& sky() { return sky_; }
  const SkyClock& sky() const { return sky_; }
  Streaming& streaming() { return streaming_; }
  const Streaming& streaming() const { return streaming_; }
  CameraRig& rig() { return rig_; }
  const CameraRig& rig() const { return rig_; }
  PlaceState& place() { return place_; }
  const PlaceState& place() const { return place_; }
  HeroSlot& hero() { return hero_; }
  const HeroSlot& hero() const { return hero_; }
  OnlinePresence& presence() { return presence_; }
  const OnlinePresence& presence() const { return presence_; }
  PartRegistry& parts() { return parts_; }
  // The monsters' part (null before the hub's build order runs).
  WorldMonsters* monsters() const { return monsters_; }
  // The bosses' part (null before the hub's build order runs).
  WorldBosses* bosses() const { return bosses_; }
  // The HUD registered in `parts()`, or null.
  Hud* hud() const;
  // The combat feedback: rings, texts, bursts, shards, telegraphs, shake, hit-stop (null until built).
  WorldEffects* fx() const { return fx_; }
  LoopState& loop() { return loop_; }
  // The auction house's model (null before the hub's build order runs).
  Auction* auction() const { return auction_; }
  // The characters, portals, taps, waypoint and quest arrow (null before the build order runs).
  WorldInteraction* interaction() const { return interaction_; }

  // The instances' own return points, filled by the instance parts that are there.
  InstancePoints instance_points;
  // Where a dead hero comes back in the current place.
  glm::vec3 respawn_point() const { return world::respawn_point(place_, instance_points); }
  // The crypt entrance at the fixed height 1.0 (its users compare x and z only).
  static glm::vec3 entrance_position() { return {ENTRANCE.x + 0.5f, 1.0f, ENTRANCE.y + 0.5f}; }

  // The shared telegraph material (unshaded, alpha-blended).
  render::MaterialRef tele_mat;
  // The player's map waypoint (set and cleared by `interaction()`), shown on the minimap; none
  // when unset.
  std::optional<glm::vec3> waypoint;

  // Where the hero starts: the spawn point, or the `test_at` column.
  glm::vec3 start_point() const { return start_point_; }
  // Puts the hero (or its stand-in) at `pos` at rest and re-centres the camera focus on it; a
  // position that is not finite changes nothing. teleport_player also tells the server first.
  void place_hero(glm::vec3 pos);
  void teleport_player(glm::vec3 pos);
  // The ground point under a pixel of the world picture (plane y = hero y + 0.5); the hero's
  // position plus its facing when the ray misses the plane.
  glm::vec3 aim_point_at(glm::vec2 pixel) const;
  // The same under the mouse pointer, its window pixel scaled to the world picture.
  glm::vec3 aim_point() const;
  // Loaded chunks among the 3 x 3 around the hero (9 inside an instance).
  int loaded_chunks() const;

  // Online play: registers the hub as the world of `net` and enters it with the character
  // record the server answered; the hub leaves it again when it goes offline or is freed.
  void go_online(net::NetClient& net, const Value& char_data);
  void go_offline();
  net::NetClient* net() const { return net_; }
  net::NetWorldHooks& net_hooks() { return net_link_; }

  bool built() const { return built_; }
  // One frame of the hub's loop (called from process).
  void step(double delta);

 protected:
  void ready() override;
  void process(double dt) override;
  void exit() override;

 private:
  void step_sky(double delta);
  void build_hero();
  void run_hero_hooks();
  void build_monsters();
  void build_bosses();
  void build_showcase();
  void apply_start_mode();
  void build_hud();
  void build_interaction();
  void build_portals();
  void castat_attack();
  void build_auction();
  void auction_test();
  void run_taptest();
  void open_start_window();
  render::RenderTarget* target() const;

  const StartValues start_;
  const services::Services services_;
  const HudWindowMaker make_windows_;
  SkyClock sky_;
  Streaming streaming_;
  CameraRig rig_;
  PlaceState place_;
  HeroSlot hero_;
  OnlinePresence presence_;
  PartRegistry parts_;
  LoopState loop_;

  WorldMonsters* monsters_ = nullptr;
  WorldBosses* bosses_ = nullptr;
  Auction* auction_ = nullptr;
  Connection market_link_;
  WorldEffects* fx_ = nullptr;
  WorldInteraction* interaction_ = nullptr;
  glm::vec3 start_point_{0.0f};
  HubNetLink net_link_;
  net::NetClient* net_ = nullptr;
  bool built_ = false;
};

}  // namespace vo::world
