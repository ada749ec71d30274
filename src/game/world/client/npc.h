// A non-player character: a standing figure in a town with a name plate, a key hint while the
// hero is close, a quest marker above its head and a role that decides what talking to it opens
// (the hub does the talking). It never fights or walks; it turns to face a hero standing near,
// and hides while no hero is within 70 units (tested every half second). Its collision box is in
// the group "no_step", so the hero's automatic hop never climbs onto it.
#pragma once
#include <string>
#include <string_view>

#include "core/value.h"
#include "game/models/client/vox_kit.h"
#include "game/models/client/vox_loader.h"
#include "game/world/client/interactable.h"
#include "platform/render/text.h"

namespace vo::world {

inline constexpr glm::vec3 MARKER_GOLD{1.0f, 0.85f, 0.2f};
inline constexpr glm::vec3 MARKER_CYAN{0.5f, 0.95f, 1.0f};

class Npc : public Node3D, public actors::Interactable {
 public:
  Npc();

  // Set before the figure enters the tree.
  const HeroSlot* hero = nullptr;
  std::string npc_name = "Brann, Mercador";
  std::string npc_id = "brann";
  std::string role = "shop";
  std::string hero_class;  // when set, the figure is a hero of that class in `hero_app`
  Value hero_app = Value(ValueDict{});

  bool near_player() const override;
  // The text above the head: gold for "!", cyan for anything else.
  void set_marker(const std::string& m);

  Ref<Node3D> model;
  models::Joints joints;
  render::Label3D *plate = nullptr, *hint = nullptr, *marker = nullptr;
  Node3D* smithy = nullptr;
  double far_t = 0.0;  // countdown to the next visibility test

  void enter() override;
  void process(double dt) override;

 private:
  void build_merchant_boxes(Node3D* at);
  void build_smithy();
  bool built_ = false;
  bool hint_shown_ = false;
  models::vox::MaterialList mats_;
};

}  // namespace vo::world
