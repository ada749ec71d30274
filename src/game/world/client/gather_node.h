// A gather node: a mining vein or herb patch standing on one of the terrain's gathering spots,
// made by the spawn pass near the hero. Using it (interact key, button or tap within 2.0) starts
// the hero's gathering; the completed gathering harvests it, and its spot then waits 90 s for a
// fresh node. The hint above it names the action, or the profession level it needs in red.
#pragma once
#include <string>

#include "game/actors/effects.h"
#include "game/actors/gathering.h"
#include "game/terrain/world.h"
#include "game/world/client/interactable.h"
#include "platform/render/nodes.h"
#include "platform/render/text.h"

namespace vo::world {

// Reach of a gather node (straight-line), closer than the other interactables'.
inline constexpr float GATHER_REACH = 2.0f;
// A harvested spot's wait before the spawn pass puts a fresh node there.
inline constexpr double GATHER_RESPAWN = 90.0;
// The hint's colour when the hero's skill is too low.
inline constexpr glm::vec3 GATHER_NEED_COL{1.0f, 0.5f, 0.45f};

// The hint's text and colour for a hero of profession skill `skill`: "[F] <action>" and the name,
// in white; below the node's skill the name and "Requer %s %d", in red.
struct GatherHint {
  std::string text;
  glm::vec3 color;
};
GatherHint gather_hint(const data::NodeDef& info, int skill);
// The look's variation number of a position: the same for the same whole-unit position.
int gather_variation(glm::vec3 pos);

class GatherNode : public Node3D, public WorldInteractable, public actors::GatherSource {
 public:
  // An unknown kind is made a copper vein.
  explicit GatherNode(std::string_view kind = "veio_cobre");

  // Set by the creator before the node enters the tree.
  const HeroSlot* hero = nullptr;
  actors::Effects* fx = nullptr;
  terrain::GatherSpot* spot = nullptr;

  std::string_view kind() const { return info_->id; }
  bool near_player() const override;
  // Hands the node to the hero's gathering (which refuses when the skill is too low).
  void interact() override;
  std::string_view label() const override { return label_; }
  std::string_view action_name() const override { return info_->action; }
  const data::NodeDef& info() const override { return *info_; }
  // Frees the spot for 90 s, bursts in the material's colour and removes the node.
  void harvest() override;

  render::Label3D* hint = nullptr;

  void enter() override;
  void process(double dt) override;

 private:
  void build_look();
  const data::NodeDef* info_;
  std::string label_;
  bool built_ = false;
  bool hint_shown_ = false;
};

}  // namespace vo::world
