// The world hub: root of the playing world on the client. It builds the environment and sun, the
// voxel terrain, the camera rig and the shared materials in one pass when it enters the tree,
// holds the fields through which the gameplay parts reach each other, and runs the client's
// per-frame step (clock and lighting, streaming, camera, terrain shader parameters).
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "core/rng.h"
#include "core/value.h"
#include "game/net/client.h"
#include "game/terrain/client/voxel_terrain.h"
#include "game/world/client/world_net.h"
#include "game/world/sky.h"
#include "platform/render/nodes.h"
#include "platform/scene/node.h"

namespace vo::world {

// The crypt entrance cell on the continent.
inline constexpr glm::ivec2 ENTRANCE{-18, -16};
// Colour of the map waypoint.
inline constexpr glm::vec3 WAY_COL{0.3f, 1.0f, 0.85f};

// The outline pass's material (the lighter shader for the lighter renderers); nothing when the
// shader file is missing.
render::MaterialRef make_outline_material(bool lite);

// What the shell sets before the hub enters the tree (every field has the hub's default).
struct StartValues {
  std::string player_class = "guardiao";
  ValueDict player_appearance;
  bool demo = false;
  double cam_yaw = 45.0;  // degrees; the yaw target starts equal
  double hour = 17.0;
  double day_length = 2880.0;
  double cam_size = 15.0;
  std::string start_mode;
  int test_deep = 0, test_floor = 0;
  bool showcase_side = false;
  std::optional<int> level;
  std::optional<glm::dvec2> test_at;  // (x, z)
};

// Another player in view, as the server last told it (the avatar is drawn from it).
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

class WorldHub : public Node3D {
 public:
  explicit WorldHub(StartValues start = {});
  ~WorldHub() override;

  // ---- start values ----
  Node* hud = nullptr;
  std::string player_class;
  ValueDict player_appearance;
  bool demo = false;
  std::string start_mode;
  int test_deep = 0, test_floor = 0;
  bool showcase_side = false;
  std::optional<glm::dvec2> test_at;
  std::optional<int> start_level;

  // ---- parts and nodes ----
  terrain::VoxelTerrain* vox = nullptr;
  Node3D* player = nullptr;  // the hero, when one is built
  Node3D* cam_rig = nullptr;
  Node3D* cam_pitch = nullptr;
  render::Camera3D* camera = nullptr;
  render::MeshInstance3D* outline_quad = nullptr;  // only when the outline shader exists
  render::WorldEnvironment* env_node = nullptr;
  render::EnvironmentRef env;
  render::DirectionalLight3D* sun = nullptr;
  render::MaterialRef tele_mat;
  std::vector<render::MaterialRef> terrain_mats;

  // ---- shared run-time state ----
  bool in_dungeon = false, in_raid = false, in_arena = false, in_house = false;
  Node* deep = nullptr;
  Node* active_boss = nullptr;
  glm::vec3 spawn_point{0.5f, 1.5f, 3.5f};
  std::string region = "campos";
  DayNight clock;  // hour, day, day length, region tint weight
  int kills = 0;
  double world_boss_t = 150.0;
  bool was_night = false;
  glm::vec3 cam_focus{0.0f};
  float shake_amt = 0.0f;
  double spawn_acc = 0.0, marker_acc = 0.0;
  double cam_yaw = 45.0, cam_yaw_target = 45.0;
  double cam_size = 15.0;

  // The hero's fields carried in saves (the stand-in's while no hero is built).
  ValueDict hero_fields;
  // Other players in view while online, by peer id.
  std::map<int64_t, RemotePlayer> remotes;
  // The server's monster states while online; the spawn pass shows a spot's monster only while
  // its state says alive.
  std::map<int64_t, NetMobState> net_mobs;

  double hour() const { return clock.hour; }
  // Moves the clock (wrapped into 0..24); a value that is not a finite number changes nothing.
  void set_hour(double h);
  int day() const { return clock.day; }
  bool is_night() const { return clock.is_night(); }
  // The yaw rig's orientation (yaw only).
  glm::mat3 cam_basis() const;
  // Where the hero starts: the spawn point, or the `test_at` column.
  glm::vec3 start_point() const { return start_point_; }
  // Where the world is streamed and looked at: the hero, or the start point without one.
  glm::vec3 focus_target() const { return hero_position(); }
  // The hero's position; without a hero, the stand-in's (the start point until it is moved).
  glm::vec3 hero_position() const;
  // Puts the hero (or its stand-in) at `pos` at rest and re-centres the camera focus on it; a
  // position that is not finite changes nothing. teleport_player also tells the server first.
  void place_hero(glm::vec3 pos);
  void teleport_player(glm::vec3 pos);

  // Online play: registers the hub as the world of `net` and enters it with the character
  // record the server answered; the hub leaves it again when it goes offline or is freed.
  void go_online(net::NetClient& net, const Value& char_data);
  void go_offline();
  net::NetClient* net() const { return net_; }
  net::NetWorldHooks& net_hooks() { return net_link_; }
  // Loaded chunks among the 3 x 3 around the hero (9 inside an instance).
  int loaded_chunks() const;
  // The ground point under a pixel of the world picture (plane y = hero y + 0.5).
  glm::vec3 aim_point_at(glm::vec2 pixel) const;
  const Lighting& lighting() const { return light_; }
  bool built() const { return built_; }

  // One frame of the hub's main loop (called from process).
  void step(double delta);

 protected:
  void ready() override;
  void process(double dt) override;
  void exit() override;

 private:
  void setup_env();
  void setup_camera();
  void update_daynight(double delta);
  void apply_lighting();
  void refresh_chunk_options();
  render::RenderTarget* target() const;

  glm::vec3 start_point_{0.0f};
  glm::vec3 stand_in_{0.0f};
  HubNetLink net_link_{*this};
  net::NetClient* net_ = nullptr;
  Lighting light_;
  Pcg32 shake_rng_{0x5eedULL};
  bool built_ = false;
};

}  // namespace vo::world
