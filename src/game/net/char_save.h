// The character save: what travels from a client's world to the server (outside the economy),
// the server's limits on it, and its stored form (the value codec, as Base64 text).
#pragma once
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "core/value.h"

namespace vo::net {

// The player's fields carried in a save, in order.
inline constexpr std::array<std::string_view, 19> PLAYER_KEYS = {
    "level", "xp", "gold", "ether", "ether_level", "ether_xp", "potions", "inventory",
    "equipment", "materials", "consumables", "prof", "prod_chosen", "talents", "spec",
    "outfits", "has_cart", "mounts_owned", "mount_active"};

// What a save reads from and restores into: the running world as the world hub offers it.
class SaveWorld {
 public:
  virtual ~SaveWorld() = default;
  virtual bool has_player() const = 0;
  // The player's field of that name (null when it has none).
  virtual Value player_field(std::string_view key) const = 0;
  virtual void set_player_field(std::string_view key, const Value& v) = 0;
  virtual glm::vec3 player_position() const = 0;
  virtual bool in_instance() const = 0;
  // Recomputes derived stats and fills hit points.
  virtual void recalc_and_heal() = 0;
  virtual void teleport_player(glm::vec3 pos) = 0;
  virtual void refresh_portrait() {}
  // Quest part (optional).
  virtual bool has_quests() const { return false; }
  virtual Value quest_state() const { return Value::dict(); }
  virtual Value reputation() const { return Value::dict(); }
  virtual std::string tracked_quest() const { return {}; }
  virtual void set_quest_state(const Value&) {}
  virtual void set_reputation(const Value&) {}
  virtual void set_tracked_quest(const std::string&) {}
  // Waystones (optional).
  virtual bool has_waystones() const { return false; }
  virtual std::vector<std::string> known_waystones() const { return {}; }
  virtual void mark_waystone(const std::string&) {}
};

// Builds a save from the world.
Value collect_save(const SaveWorld& w);
// Restores a save into the world; fields whose kind does not match the player's are skipped.
void apply_save(SaveWorld& w, const Value& d);

// Stored form: the value codec as Base64; empty text for nothing.
std::string encode_blob(const Value& v);
// Base64 of value-codec bytes already made.
std::string encode_blob(std::span<const uint8_t> bytes);
// An empty or undecodable text gives nothing.
std::optional<Value> decode_blob(std::string_view text);

}  // namespace vo::net
