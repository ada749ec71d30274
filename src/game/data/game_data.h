// The tables the whole game shares: hero classes with their skills, equipment slots, item
// rarities and primary stats. Read-only.
#pragma once
#include <array>
#include <span>
#include <string_view>

#include <glm/vec3.hpp>

namespace vo::data {

struct SkillDef {
  std::string_view id;
  std::string_view name;
  double cd;  // cooldown in seconds
  std::string_view desc;
};

struct ClassDef {
  std::string_view id;
  std::string_view name;
  std::string_view role;
  double hp;
  double dmg;
  double speed;
  std::string_view main;   // stat id whose points raise damage
  std::string_view basic;  // basic attack name
  std::string_view desc;
  std::array<SkillDef, 4> skills;  // slots 1, 2, 3 and the ultimate (R)
};

struct StatDef {
  std::string_view id;
  std::string_view name;
};

inline constexpr int kSlotCount = 11;
inline constexpr int kMaxRarity = 5;

// The six classes in table order: the one list of class ids.
std::span<const ClassDef> classes();
const ClassDef* find_class(std::string_view id);
// Index of a class id in table order; `unknown` for any other id (0 picks the first class's row
// of a per-class table).
int class_index(std::string_view id, int unknown = -1);
// The skill with this id in any class, or nullptr.
const SkillDef* find_skill(std::string_view id);

// The eleven slot ids in equipment order.
std::span<const std::string_view> slots();
bool is_slot(std::string_view id);
// Index of a slot in equipment order, or -1.
int slot_index(std::string_view id);
// Display name of a slot id; empty for an id that is not a slot (e.g. the kind "anel").
std::string_view slot_name(std::string_view slot);

// Rarity tables, indexed after clamping to 0..5.
int clamp_rarity(long long rarity);
std::string_view rarity_name(long long rarity);
glm::vec3 rarity_color(long long rarity);

// The five primary stats in table order.
std::span<const StatDef> stats();
// Display name of a stat id; empty when unknown.
std::string_view stat_name(std::string_view id);

}  // namespace vo::data
