// The forge rules on items: upgrades +0..+10, enchantments, runes and their socket, taking
// items apart for ether, the display name and the tooltip text. The rule appliers here are the
// ones both the offline hero and the server's economy call.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "game/data/items.h"

namespace vo::data {

struct EnchantDef {
  std::string_view k;
  std::string_view name;
  int min;
  int max;
  bool pct;
};

struct RuneDef {
  std::string_view k;
  std::string_view name;
  std::string_view fmt;
  int values[4];  // by rune rarity 0..3
};

std::span<const EnchantDef> enchants();
std::span<const RuneDef> runes();
// Ether from taking apart an item of this rarity (clamped to 0..5).
int64_t ether_by_rarity(long long rarity);

struct UpgradeCost {
  int64_t ether = 0;
  int64_t gold = 0;
};

int64_t plus_of(const ItemRecord& it);  // 0..10
// The upgrade level under the name the game's other parts use.
inline int64_t plus(const ItemRecord& it) { return plus_of(it); }
double plus_mult(const ItemRecord& it);
UpgradeCost upgrade_cost(const ItemRecord& it);
double upgrade_chance(const ItemRecord& it);
// Ether price of enchant slot 0, 1 or 2; other slots count as the nearest of them.
int64_t enchant_cost(int slot);
EnchantEntry roll_enchant(Pcg32& rng, const ItemRecord& it);
// The enchantment that a draw of kind index `pick` and uniform real `u` in [0, 1) gives.
EnchantEntry enchant_for_draw(const ItemRecord& it, size_t pick, double u);
ItemRecord make_rune(Pcg32& rng, int rarity);
ItemRecord make_rune_of(const RuneDef& def, int rarity);
int64_t ether_value(const ItemRecord& it);
std::string display_name(const ItemRecord& it);
std::string describe(const ItemRecord& it, const Equipment& equipment = {});

// ---- rule appliers ---------------------------------------------------------------------------

enum class ForgeResult {
  Ok,          // the step succeeded
  Failed,      // the upgrade roll failed: the cost was spent, the item kept its level
  AtMax,       // the item is at +10; nothing changed
  NotEnough,   // the holder lacks ether or gold; nothing changed
  NotAllowed,  // runes are never upgraded or enchanted; no socket; not a rune; nothing changed
};

// One +1 attempt: refused at +10 or without the cost; otherwise pays, then `draw` (uniform in
// [0, 1)) at or below the chance succeeds.
ForgeResult upgrade_with_draw(ItemRecord& it, int64_t& ether, int64_t& gold, double draw);
ForgeResult upgrade(ItemRecord& it, int64_t& ether, int64_t& gold, Pcg32& rng);
// Rolls enchant slot `slot` (held to 0..2) for its ether: the new entry replaces the one at
// that index, or is appended when the item has none there.
ForgeResult enchant(ItemRecord& it, int slot, int64_t& ether, Pcg32& rng);
// Puts `rune` into the item's socket; the rune that was there (or nothing) comes back through
// `previous` for the bag slot the new rune leaves.
ForgeResult socket_rune(ItemRecord& it, const ItemRecord& rune, std::optional<ItemRecord>& previous);

}  // namespace vo::data
