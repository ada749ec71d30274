// The entries of the batched server messages, as plain records with their wire form beside
// them: s_states carries PlayerState entries, s_mobs carries MobState entries.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "core/value.h"
#include "game/data/items.h"

namespace vo::net {

// Another player's relayed state: [id, pos, yaw, anim, mount] on the wire.
struct PlayerState {
  int64_t id = 0;  // the player's peer id
  glm::vec3 pos{0.0f};
  double yaw = 0.0;
  int anim = 0;
  std::string mount;

  Value to_value() const;
  // Appends the wire form of to_value() to `out`, without building it.
  void encode_into(std::vector<uint8_t>& out) const;
  // nullopt when the entry is not a list of five; fields of another kind read as their defaults.
  static std::optional<PlayerState> from_value(const Value& v);
};

// A client's own state, the arguments of c_state: [pos, yaw, anim, mount, inst]. The texts view
// the received bytes or the decoded call they were read from.
struct StateReport {
  glm::vec3 pos{0.0f};
  double yaw = 0.0;
  int64_t anim = 0;
  std::string_view mount, inst;

  // From a decoded call whose arguments match the call table.
  static StateReport from_args(const ValueList& a);
  // Straight from a received packet (its call id included) under the call table's limits, with
  // no Value built: nullopt for anything but a well-formed c_state of the declared types (a
  // finite position, a finite yaw), which the general decoder then judges.
  static std::optional<StateReport> read(std::span<const uint8_t> packet, const DecodeLimits& limits);
};

// An open-world monster's state: [id, hp, max hp, alive, night] on the wire.
struct MobState {
  int64_t id = 0;  // the monster's network id (its spot's index)
  int64_t hp = 0, max_hp = 0;
  bool alive = false;
  bool night = false;  // the server's night variant

  Value to_value() const;
  // nullopt when the entry is not a list of five with an integer id of 0 or more, whole hit
  // points with 0 <= hp <= max hp (above 0 while alive) and a boolean alive flag.
  static std::optional<MobState> from_value(const Value& v);
};

// One piece of a kill's reward that the server holds for this client until it is picked up:
// {id, gold?, ether?, item?} on the wire.
struct LootEntry {
  int64_t id = 0;  // the server's pending-loot id, claimed with "pickup"
  int64_t gold = 0, ether = 0;
  std::optional<data::ItemRecord> item;
};

// A kill's reward for this client, {xp, loot} on the wire; an empty dictionary when the client
// earned nothing.
struct MobReward {
  int64_t xp = 0;
  std::vector<LootEntry> loot;

  // nullopt for an empty reward (no entries, or not a dictionary). An experience that is not a
  // whole number of 0 or more reads 0; a loot entry that is not a dictionary with an integer id
  // of 0 or more, whole gold and ether of 0 or more where present and a readable item where
  // present is skipped.
  static std::optional<MobReward> from_value(const Value& v);
};

// A batch as the single list argument of its message, and back (entries of another shape are
// skipped).
template <class T>
Value batch_value(const std::vector<T>& entries) {
  ValueList out;
  out.reserve(entries.size());
  for (const T& e : entries) out.push_back(e.to_value());
  return Value(std::move(out));
}

template <class T>
std::vector<T> batch_entries(const Value& batch) {
  std::vector<T> out;
  if (!batch.is_list()) return out;
  for (const Value& e : batch.as_list())
    if (auto r = T::from_value(e)) out.push_back(std::move(*r));
  return out;
}

}  // namespace vo::net
