// The world's interaction part: the characters (the hub's list `npcs`, in build order), the
// portals the hub builds (crypt entrance, home stone, raid, one entrance per deep dungeon), and
// everything the interact key, the interact button and a tap do with them; the position questions
// of quests and windows; the map waypoint (ground arrow, distance label, tall beam) and the quest
// arrow toward the tracked quest's target.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "core/value.h"
#include "game/services/services.h"
#include "game/world/client/camera_rig.h"
#include "game/world/client/npc.h"
#include "game/world/client/portal.h"
#include "game/world/client/streaming.h"
#include "game/world/hero_slot.h"
#include "game/world/part_registry.h"
#include "game/world/place_state.h"

namespace vo::world {

class Hud;

// What talking and the markers ask of the quest part (the tracker and the tracked quest's target
// come through the part registry).
class QuestSource {
 public:
  virtual ~QuestSource() = default;
  virtual void on_talk(const std::string& npc_id) = 0;
  // "?" when a quest of this giver is ready to hand in, "!" when one is available, else "".
  virtual std::string marker_for(const std::string& npc_id) = 0;
};

inline constexpr glm::vec3 QUEST_ARROW_COL{1.0f, 0.82f, 0.3f};

// Where the interact key and taps find the parts they open: an action looks its part up when it
// runs, and one that is not there is logged.
struct InteractionLinks {
  std::function<void()> open_crypt;      // the crypt's difficulty chooser
  std::function<void()> open_house;      // housing's chooser
  std::function<void()> enter_raid;
  std::function<void(const std::string&)> enter_deep;  // by deep-dungeon id
};

class WorldInteraction : public Node3D {
 public:
  struct Parts {
    HeroSlot& hero;
    PlaceState& place;
    PartRegistry& parts;
    CameraRig& rig;
    Streaming& streaming;
    services::Services services;
    std::function<Hud*()> hud;
    std::function<render::RenderTarget*()> target;
    std::optional<glm::vec3>& waypoint;  // the hub's map waypoint (null or the marked point)
  };
  explicit WorldInteraction(Parts parts);

  // The quest part, when there is one.
  QuestSource* quests = nullptr;
  InteractionLinks links;

  // Build step: the seventeen characters under `parent`, in table order.
  void build_npcs(Node3D& parent);
  // Build steps: the crypt entrance, home stone, raid and deep-dungeon entrance portals.
  Portal* add_portal(Node3D& parent, std::string label, std::string subtitle, glm::vec3 color, bool arch,
                     glm::vec3 pos, std::function<void()> action);
  void build_crypt_portal(Node3D& parent);
  void build_home_portal(Node3D& parent);
  void build_raid_portal(Node3D& parent);
  void build_deep_entrances(Node3D& parent);

  std::vector<Ref<Npc>> npcs;
  std::map<std::string, glm::ivec2> deep_entries;  // deep-dungeon id -> its dry entrance cell

  // The interact key and button: the first near character, else the first near interactable.
  void try_interact();
  // Uses a target: talks to one of the characters, else interacts with an interactable.
  void interact_with(Node* target);
  // The interact button's word, "" with nothing in reach.
  std::string interact_label() const;
  // A touch tap at `canvas_pos` on a canvas `canvas_size` pixels large: takes the target under
  // it and uses it at once or walks the hero there. True when a target was taken.
  bool tap_at(glm::vec2 canvas_pos, glm::vec2 canvas_size);
  // The position of the first character with that id.
  std::optional<glm::vec3> npc_position(const std::string& id) const;
  Npc* npc(const std::string& id) const;
  // The tracked quest's target, from the quest part registered in the part registry.
  std::optional<glm::vec3> quest_target() const;

  // The map waypoint at map point (x, z); replaces the old one.
  void set_waypoint(glm::vec2 p);
  void clear_waypoint();
  const std::optional<glm::vec3>& waypoint() const { return p_.waypoint; }
  render::MeshInstance3D *way_arrow = nullptr, *way_beam = nullptr, *quest_arrow = nullptr;
  render::Label3D *way_dist = nullptr, *quest_dist = nullptr;

  // The loop's steps: markers every half second (with a hero), the guide arrows, the interact key.
  void step_markers(double delta);
  void step_guides(double delta);
  void step_keys();
  // Builds the quest arrow and its label (build step 17).
  void setup_quest_arrow();

 private:
  void talk(Npc& n);
  void logged(const std::string& console, const std::string& shown);
  std::vector<WorldInteractable*> interactables() const;
  void update_waypoint(double now_ms);
  void update_quest_arrow(double now_ms);
  Parts p_;
  double marker_acc_ = 0.0;
  double now_ms_ = 0.0;  // milliseconds of guide steps since the part was built
};

// The flat arrow head in the ground plane pointing toward -z, unshaded in `color` x 1.4, drawn
// from both sides through the terrain.
render::MeshRef arrow_mesh(glm::vec3 color);

}  // namespace vo::world
