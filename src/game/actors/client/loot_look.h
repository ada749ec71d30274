// A loot pickup's look, a child node of its LootPickup: a small glowing box of its kind (gold
// coin stack, ether crystal, rune tablet or item crate in its rarity colour) on an inner body that
// bobs and turns with the pickup's age, and for items of rarity 1 or more a light beam that
// stands still, 2.2 + rarity high.
#pragma once
#include "game/actors/loot.h"
#include "platform/render/nodes.h"

namespace vo::actors {

class LootLook : public Node3D {
 public:
  LootLook() : Node3D("LootLook") {}

  // Builds from the parent pickup (done on the first frame otherwise).
  void build();

  Node3D* body = nullptr;
  render::MeshInstance3D* box = nullptr;
  render::MeshInstance3D* beam = nullptr;  // none below rarity 1

  // The box size and colour of a pickup's kind; the beam height (0: none).
  static glm::vec3 box_size(const LootPickup& p);
  static glm::vec3 box_color(const LootPickup& p);
  static float beam_height(const LootPickup& p);

 protected:
  void process(double dt) override;

 private:
  LootPickup* pickup() const { return dynamic_cast<LootPickup*>(parent()); }
  bool built_ = false;
};

}  // namespace vo::actors
