// A loot pickup lying in the world: gold, ether, one item or one rune. The hero collects it by
// coming within 1.3 units once it is 0.4 s old. Offline it credits the hero at once; online it
// asks the server ("pickup" for a server kill reward, "grant" for a pickup made here) and goes,
// the hero's purse and bag changing when the server's economy state arrives. It lasts 120 s.
// Its look (bobbing box, rarity beam) is the client's; the rules are here.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "core/value.h"
#include "game/actors/hero_rules.h"
#include "game/actors/hero_state.h"
#include "game/data/items.h"
#include "platform/scene/node.h"

namespace vo::actors {

// What a pickup uses of the world.
class LootWorld {
 public:
  virtual ~LootWorld() = default;
  // The local hero's state and where it stands; nullptr while there is none.
  virtual HeroState* hero() = 0;
  virtual glm::vec3 hero_position() const = 0;
  // Online flag, economy requests, HUD log, sounds (through the hero's event sink).
  virtual HeroEvents& events() = 0;
  virtual void popup(std::string_view text, glm::vec3 at, glm::vec3 color) {}
  virtual void play(std::string_view sound, glm::vec3 at, double db, double pitch_spread) {}
};

inline constexpr double kLootReach = 1.3;
inline constexpr double kLootArming = 0.4;
inline constexpr double kLootLife = 120.0;

class LootPickup : public Node3D {
 public:
  enum class Kind { ether, gold, item };

  LootPickup() : Node3D("Loot") {}

  LootWorld* world = nullptr;
  std::optional<data::ItemRecord> item;
  int64_t gold = 0;
  int64_t ether = 0;
  int64_t loot_id = -1;  // the server's pending-loot id of a server kill reward; -1 made here
  std::string source = "local";
  double t = 0;          // age in seconds

  // Ether first (ether above 0), then gold (no item), then the item.
  Kind kind() const;
  // The inner body's bob height and turn at the current age.
  double bob_height() const;
  double bob_turn() const { return 1.5 * t; }
  // One frame of `dt` seconds; true when the pickup was collected, claimed or expired (it then
  // leaves the scene at the frame's end).
  bool tick(double dt);

 protected:
  void process(double dt) override { tick(dt); }

 private:
  bool collect(HeroState& h);
  void bag_full_notice();
  void announce(HeroEvents& ev);
  void remove();
  bool gone_ = false;
};

}  // namespace vo::actors
