// The item record shared by client and server, and the rules that create items: the rarity
// roll, base names, damage / armour / stat formulas, item sets and their bonuses, random
// drops, gold value and slot label. Rolls take the caller's generator.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/rng.h"
#include "core/value.h"

namespace vo::data {

// Ordered maps: the order of entries is the order of tooltip lines and texts.
using StatMap = std::vector<std::pair<std::string, int64_t>>;
using BonusMap = std::vector<std::pair<std::string, double>>;

// Adds v to key k (appending k at the end when it is new).
void add_stat(StatMap& m, std::string_view k, int64_t v);
void add_bonus(BonusMap& m, std::string_view k, double v);
// The value of k, or 0.
double bonus_of(const BonusMap& m, std::string_view k);

inline constexpr std::string_view kRuneKind = "runa";
inline constexpr std::string_view kSkillEffect = "+15% de dano das habilidades";
inline constexpr int kMaxPlus = 10;
inline constexpr int kMaxEnchants = 3;

struct EnchantEntry {
  std::string k;     // bonus id
  int64_t v = 0;     // value in the bonus id's unit
  std::string name;  // display words of the kind
  bool pct = false;  // shown with a percent sign

  Value to_value() const;
  // Unknown or ill-typed fields are skipped; nullopt when the entry has no bonus id.
  static std::optional<EnchantEntry> from_value(const Value& v);
  bool operator==(const EnchantEntry&) const = default;
};

struct ItemRecord {
  std::string kind;  // the slot it is worn in, "anel" for rings, "runa" for runes
  std::string name;
  int64_t rarity = 0;
  int64_t ilvl = 1;
  double dmg = 0.0;
  double armor = 0.0;
  StatMap stats;
  bool socket = false;
  std::string effect;
  std::string set;  // set id; empty when the item belongs to no set
  int64_t plus = 0;
  std::vector<EnchantEntry> ench;
  std::shared_ptr<const ItemRecord> rune;  // the socketed rune; null when empty
  // Runes only.
  std::string rune_k;
  int64_t rune_v = 0;
  std::string rune_txt;

  bool is_rune() const { return kind == kRuneKind; }

  // The dictionary form that travels over the wire and in saves (keys in record order;
  // optional keys only when present).
  Value to_value() const;
  // Unknown or ill-typed fields are skipped; whole numbers that arrive as reals are read as
  // integers. nullopt when the value is not a dict.
  static std::optional<ItemRecord> from_value(const Value& v);
  bool operator==(const ItemRecord& o) const;
};

// Equipment: one optional item per slot, in slot order.
class Equipment {
 public:
  // nullptr for an empty slot or an id that is not a slot.
  const ItemRecord* get(std::string_view slot) const;
  // False (nothing changes) for an id that is not a slot.
  bool put(std::string_view slot, std::optional<ItemRecord> item);
  ItemRecord* get(std::string_view slot);
  const std::array<std::optional<ItemRecord>, 11>& items() const { return items_; }
  // The slots in slot order, for holders that change items in place.
  std::array<std::optional<ItemRecord>, 11>& items() { return items_; }

  Value to_value() const;  // dict slot -> item dict or null, every slot present
  static Equipment from_value(const Value& v);

 private:
  std::array<std::optional<ItemRecord>, 11> items_;
};

struct SetDef {
  std::string_view id;
  std::string_view name;
  std::string_view from;
  std::array<std::string_view, 5> pieces;  // per kind of set_slots()
  std::span<const std::pair<std::string_view, double>> b2;
  std::span<const std::pair<std::string_view, double>> b4;
};

// Tables.
std::span<const std::string_view> drop_kinds();  // the ten item kinds
std::span<const std::string_view> set_slots();   // the five set kinds
std::span<const SetDef> sets();
const SetDef* find_set(std::string_view id);
// The set a boss kind drops, or empty.
std::string_view titan_set(std::string_view boss_kind);
// True for a kind with a base name (the ten item kinds).
bool is_item_kind(std::string_view kind);
// Base name of a kind for a class ("" for an unknown kind; an unknown class takes the first).
std::string_view base_name(std::string_view kind, std::string_view cls);
// The slot ids an item of this kind may be worn in ("anel" fits both rings).
std::vector<std::string_view> slots_for_kind(std::string_view kind);

// Rarity from a uniform draw r in [0, 1) and a bonus.
int rarity_for_draw(double r, double bonus);
int roll_rarity(Pcg32& rng, double bonus = 0.0);

// A new item. An unknown kind gives an item with no base name, damage or armour (callers
// check is_item_kind first); an unknown class takes the first class's names and main stat.
ItemRecord make(Pcg32& rng, std::string_view kind, int rarity, int ilvl, std::string_view cls);
// A rarity-4 piece of a set (kinds the set does not list keep the generated name).
ItemRecord make_set(Pcg32& rng, std::string_view set_id, std::string_view kind, int ilvl,
                    std::string_view cls);
ItemRecord random_set_piece(Pcg32& rng, std::string_view set_id, int ilvl, std::string_view cls);
ItemRecord random_drop(Pcg32& rng, int ilvl, std::string_view cls, double bonus = 0.0);
// The town merchant's stock for one visit: a weapon, helmet, chest piece, boots and ring at the
// level and for the class, each uncommon with probability 0.5, else common.
std::vector<ItemRecord> merchant_stock(Pcg32& rng, int ilvl, std::string_view cls);

// A new character's equipment: a common weapon and a common chest piece of item level 1.
Equipment starting_equipment(Pcg32& rng, std::string_view cls);

// Pieces worn per set, in the order the sets are first met in slot order.
std::vector<std::pair<std::string, int>> set_counts(const Equipment& eq);
BonusMap set_bonus(const Equipment& eq);
std::string bonus_text(const BonusMap& b);
std::string bonus_text(std::span<const std::pair<std::string_view, double>> b);

int64_t price(const ItemRecord& it);
std::string slot_label(const ItemRecord& it);

}  // namespace vo::data
