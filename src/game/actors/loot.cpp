/*
 * Ages a pickup each frame, hands it to a living hero within reach and removes it once taken or
 * too old. tick drives the rest: collect decides whether the hero's state changes here or a
 * request goes to the server, and announce then shows the gain in both cases. A full bag refuses
 * an item and leaves it lying, so later frames try again.
 */
#include "game/actors/loot.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "game/data/game_data.h"

namespace vo::actors {

namespace {
constexpr glm::vec3 kEtherColor{0.5f, 0.9f, 1.0f};
constexpr glm::vec3 kGoldColor{1.0f, 0.85f, 0.3f};
}  // namespace

LootPickup::Kind LootPickup::kind() const {
  if (ether > 0) return Kind::ether;
  if (!item) return Kind::gold;
  return Kind::item;
}

double LootPickup::bob_height() const { return 0.25 + 0.08 * std::sin(3.0 * t); }

// The node stays in the scene until the frame's end, so gone_ makes a further tick return before
// it could collect twice.
void LootPickup::remove() {
  gone_ = true;
  queue_free();
}

// Throttles the message while the hero stands on an item with a full bag: age 3.2 gives 6 and
// logs, age 3.7 gives 7 and stays quiet.
void LootPickup::bag_full_notice() {
  // During the first half second of every three seconds of the pickup's age.
  if (int64_t(std::floor(t * 2.0)) % 6 != 0) return;
  HeroEvents& ev = world->events();
  if (ev.has_hud()) ev.log("Mochila cheia.", {1.0f, 0.5f, 0.4f});
}

void LootPickup::announce(HeroEvents& ev) {
  glm::vec3 at = global_position();
  switch (kind()) {
    case Kind::ether:
      world->play("pickup", at, -3.0, 0.2);
      world->popup("+" + std::to_string(ether) + " Éter", at + glm::vec3(0, 1.5f, 0), kEtherColor);
      break;
    case Kind::gold:
      world->play("coin", at, -3.0, 0.0);
      world->popup("+" + std::to_string(gold) + " ouro", at + glm::vec3(0, 1.5f, 0), kGoldColor);
      break;
    case Kind::item: {
      glm::vec3 col = data::rarity_color(item->rarity);
      world->play("pickup", at, 0.0, 0.0);
      if (ev.has_hud()) ev.log("Você pegou: " + item->name, col);
      world->popup(item->name, at + glm::vec3(0, 1.6f, 0), col);
      break;
    }
  }
}

bool LootPickup::collect(HeroState& h) {
  HeroEvents& ev = world->events();
  if (ev.online()) {
    // The bag is checked before asking, since the pickup goes as soon as the request is sent; gold
    // and ether need no slot.
    if (kind() == Kind::item && free_bag_slots(h) == 0) {
      bag_full_notice();
      return false;
    }
    if (loot_id >= 0) {
      ev.econ("pickup", ValueList{Value(loot_id)});
    } else {
      Value rec = Value::dict({{"gold", Value(gold)},
                               {"ether", Value(ether)},
                               {"item", item ? item->to_value() : Value()}});
      ev.econ("grant", ValueList{Value(source), rec});
    }
    announce(ev);
    return true;
  }
  switch (kind()) {
    case Kind::ether: h.ether = std::min(MAX_COUNT, h.ether + ether); break;
    case Kind::gold: h.gold = std::min(MAX_COUNT, h.gold + gold); break;
    case Kind::item:
      if (!add_item(h, *item, ev)) {
        bag_full_notice();
        return false;
      }
      break;
  }
  announce(ev);
  return true;
}

bool LootPickup::tick(double dt) {
  if (gone_ || !world) return gone_;
  t += dt;
  HeroState* h = world->hero();
  if (t < kLootArming || !h || !h->alive) return false;
  // Comes before the age test, so a pickup within reach can still be taken on the very frame it
  // would expire.
  if (glm::distance(world->hero_position(), global_position()) <= kLootReach && collect(*h)) {
    remove();
    return true;
  }
  if (t > kLootLife) {
    remove();
    return true;
  }
  return false;
}

}  // namespace vo::actors
