/*
 * Computes the costs, odds and values of improving items and applies the results to the item and
 * the caller's ether and gold. The appliers refuse before they change anything, then take the
 * payment if there is one, then change the item; an upgrade that loses its draw stays paid.
 * Upgrades and enchantment rolls have a form that takes the draw as an argument and a Pcg32 form
 * that calls it, so a chosen draw gives a repeatable result. describe puts the same values into
 * the item's text.
 */
#include "game/data/forge.h"

#include <algorithm>
#include <cmath>

#include "game/data/game_data.h"
#include "game/data/text_format.h"

namespace vo::data {
namespace {

constexpr EnchantDef kEnchants[] = {
    {"dmg_pct", "de dano", 2, 6, true},         {"crit", "de crítico", 1, 4, true},
    {"hp", "de vida", 8, 30, false},            {"armor", "de armadura", 3, 12, false},
    {"regen", "de regeneração", 1, 3, false},   {"speed_pct", "de velocidade", 1, 4, true},
    {"lifesteal", "de roubo de vida", 1, 3, true}};

constexpr RuneDef kRunes[] = {
    {"dmg_pct", "Runa da Fúria", "+%d%% de dano", {4, 7, 11, 16}},
    {"lifesteal", "Runa do Sangue", "+%d%% de roubo de vida", {2, 3, 5, 7}},
    {"speed_pct", "Runa do Vento", "+%d%% de velocidade", {3, 5, 7, 10}},
    {"crit", "Runa do Olho", "+%d%% de crítico", {2, 4, 6, 8}}};

// Indexed by the result of clamp_rarity, so it needs an entry for each rarity that function can
// return.
constexpr int64_t kEtherByRarity[] = {1, 3, 8, 20, 40, 60};

}  // namespace

std::span<const EnchantDef> enchants() { return kEnchants; }
std::span<const RuneDef> runes() { return kRunes; }
int64_t ether_by_rarity(long long rarity) { return kEtherByRarity[clamp_rarity(rarity)]; }

int64_t plus_of(const ItemRecord& it) { return std::clamp<int64_t>(it.plus, 0, kMaxPlus); }

double plus_mult(const ItemRecord& it) { return 1.0 + 0.06 * double(plus_of(it)); }

// The price of going from the present plus to the next, with gold growing by the square: an item
// of rarity 2 at +2 costs 3 × 2 × 2 = 12 ether and 10 + 6 × 9 = 64 gold.
UpgradeCost upgrade_cost(const ItemRecord& it) {
  const double p = double(plus_of(it));
  const double r = double(clamp_rarity(it.rarity));
  return {trunc_whole((p + 1.0) * 2.0 * (1.0 + 0.5 * r)), 10 + 6 * int64_t((p + 1) * (p + 1))};
}

double upgrade_chance(const ItemRecord& it) {
  // p is the plus before the attempt, so the steps to +1, +2 and +3 are certain. After that each
  // plus takes 0.085 off, down to a floor of 0.4: at +5 the chance is 0.745.
  const int64_t p = plus_of(it);
  if (p < 3) return 1.0;
  // In thousandths, so the ladder's chances (0.915 ... 0.405) come out exactly.
  return std::clamp(double(1000 - 85 * (p - 2)) / 1000.0, 0.4, 1.0);
}

int64_t enchant_cost(int slot) {
  static constexpr int64_t kCost[] = {5, 10, 20};
  return kCost[std::clamp(slot, 0, 2)];
}

// u between 0 and 1 picks a point in the table's range, and rarity and item level scale it
// afterwards, so the result can exceed the table's maximum. For "dmg_pct" (2 to 6), u = 0.5 gives
// 4; rarity 2 and item level 10 make the factor 1.7, so 6.8 is rounded.
EnchantEntry enchant_for_draw(const ItemRecord& it, size_t pick, double u) {
  const EnchantDef& d = kEnchants[std::min(pick, std::size(kEnchants) - 1)];
  const double q = 1.0 + 0.25 * double(clamp_rarity(it.rarity)) + 0.02 * double(it.ilvl);
  const double raw = double(d.min) + (double(d.max) - double(d.min)) * u;
  return {std::string(d.k), round_whole(raw * q), std::string(d.name), d.pct};
}

EnchantEntry roll_enchant(Pcg32& rng, const ItemRecord& it) {
  // Drawn in a statement of its own to fix the order of the two draws. As arguments of one call
  // their order would be unspecified, and the same seed could give different enchantments.
  size_t pick = rng.below(uint32_t(std::size(kEnchants)));
  return enchant_for_draw(it, pick, rng.randf());
}

ItemRecord make_rune_of(const RuneDef& def, int rarity) {
  // A rune has four values, so higher rarities are held to the last one; this also keeps the index
  // below in range.
  const int r = std::clamp(rarity, 0, 3);
  ItemRecord it;
  it.kind = std::string(kRuneKind);
  it.name = std::string(def.name);
  it.rarity = r;
  it.ilvl = 1;
  it.rune_k = std::string(def.k);
  it.rune_v = def.values[r];
  it.rune_txt = fill(def.fmt, {whole(it.rune_v)});
  return it;
}

ItemRecord make_rune(Pcg32& rng, int rarity) {
  return make_rune_of(kRunes[rng.below(uint32_t(std::size(kRunes)))], rarity);
}

// Each plus adds 2 to the rarity's worth: rarity 2 at +4 gives 8 + 8 = 16.
int64_t ether_value(const ItemRecord& it) { return ether_by_rarity(it.rarity) + 2 * plus_of(it); }

std::string display_name(const ItemRecord& it) {
  const int64_t p = plus_of(it);
  if (p <= 0) return it.name;
  return it.name + "  +" + whole(p);
}

std::string describe(const ItemRecord& it, const Equipment& equipment) {
  std::vector<std::string> lines;
  lines.push_back(display_name(it));
  lines.push_back(fill("%s  ·  %s  ·  Nível %d",
                       {rarity_name(it.rarity), slot_label(it), whole(it.ilvl)}));
  if (const SetDef* s = it.set.empty() ? nullptr : find_set(it.set)) {
    int have = 0;
    // Counts the pieces in `equipment`, not the described item, so the ticks show which bonuses
    // that equipment reaches. The count stays 0 when the set is not found there.
    for (const auto& [id, n] : set_counts(equipment))
      if (id == it.set) have = n;
    lines.push_back(fill("Set: %s  (%d/5)", {s->name, whole(have)}));
    lines.push_back(fill("%s (2) %s", {have >= 2 ? "✓" : "·", bonus_text(s->b2)}));
    lines.push_back(fill("%s (4) %s", {have >= 4 ? "✓" : "·", bonus_text(s->b4)}));
    lines.push_back(fill("Onde cai: %s", {s->from}));
  }
  if (it.is_rune()) {
    lines.push_back(it.rune_txt);
    lines.push_back("Encaixe numa peça Rara ou melhor (Forja).");
  } else {
    // Weapon damage and armour are shown with the plus included, while stats and enchantments are
    // shown as stored. Armour 12 at +3 is 12 × 1.18 = 14.16, shown as 14.
    if (it.dmg > 0.0) lines.push_back("Dano da arma: +" + fixed(it.dmg * plus_mult(it), 1));
    if (it.armor > 0.0) lines.push_back("Armadura: +" + whole(trunc_whole(it.armor * plus_mult(it))));
    for (const auto& [k, v] : it.stats) lines.push_back(fill("+%d %s", {whole(v), stat_name(k)}));
    for (const EnchantEntry& e : it.ench)
      lines.push_back(fill("Encantamento: +%d%s %s", {whole(e.v), e.pct ? "%" : "", e.name}));
    if (it.socket) {
      if (it.rune) lines.push_back(fill("Runa: %s (%s)", {it.rune->name, it.rune->rune_txt}));
      else lines.push_back("Encaixe de runa (vazio)");
    }
    if (!it.effect.empty()) lines.push_back("Efeito: " + it.effect);
    lines.push_back(fill("Valor: %d ouro", {whole(price(it))}));
  }
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += '\n';
    out += lines[i];
  }
  return out;
}

// ---- rule appliers ---------------------------------------------------------------------------

namespace {
// Why an upgrade cannot be attempted, or nullopt when it can.
std::optional<ForgeResult> upgrade_refusal(const ItemRecord& it, int64_t ether, int64_t gold) {
  // Only reads, so upgrade can ask before it draws and upgrade_with_draw can ask again before it
  // charges.
  if (it.is_rune()) return ForgeResult::NotAllowed;
  if (it.plus >= kMaxPlus) return ForgeResult::AtMax;
  const UpgradeCost cost = upgrade_cost(it);
  if (ether < cost.ether || gold < cost.gold) return ForgeResult::NotEnough;
  return std::nullopt;
}
}  // namespace

ForgeResult upgrade_with_draw(ItemRecord& it, int64_t& ether, int64_t& gold, double draw) {
  if (auto refused = upgrade_refusal(it, ether, gold)) return *refused;
  const UpgradeCost cost = upgrade_cost(it);
  ether -= cost.ether;
  gold -= cost.gold;
  // The chance is taken at the old plus, before the line below raises it. Equality counts as
  // success, so a draw of exactly 1.0 still passes when the chance is 1.
  if (draw <= upgrade_chance(it)) {
    it.plus = plus_of(it) + 1;
    return ForgeResult::Ok;
  }
  return ForgeResult::Failed;
}

ForgeResult upgrade(ItemRecord& it, int64_t& ether, int64_t& gold, Pcg32& rng) {
  // The draw is taken only for an attempt that is paid for.
  if (auto refused = upgrade_refusal(it, ether, gold)) return *refused;
  return upgrade_with_draw(it, ether, gold, rng.randf());
}

ForgeResult enchant(ItemRecord& it, int slot, int64_t& ether, Pcg32& rng) {
  if (it.is_rune()) return ForgeResult::NotAllowed;
  slot = std::clamp(slot, 0, kMaxEnchants - 1);
  const int64_t cost = enchant_cost(slot);
  if (ether < cost) return ForgeResult::NotEnough;
  ether -= cost;
  EnchantEntry e = roll_enchant(rng, it);
  // A filled slot is overwritten and its old enchantment is lost. A slot past the end appends,
  // which keeps the list without gaps: with one entry, slot 0 replaces it and slot 1 adds a
  // second.
  if (size_t(slot) < it.ench.size()) it.ench[size_t(slot)] = std::move(e);
  else it.ench.push_back(std::move(e));
  return ForgeResult::Ok;
}

ForgeResult socket_rune(ItemRecord& it, const ItemRecord& rune, std::optional<ItemRecord>& previous) {
  if (!rune.is_rune() || it.is_rune() || !it.socket) return ForgeResult::NotAllowed;
  // Cleared so that a value from an earlier call is not taken for a displaced rune; a refusal
  // above leaves it untouched.
  previous.reset();
  // Must come before the new rune is stored, since this hands the old one back to the caller. The
  // item then holds its own copy of `rune`, and taking the original out of the bag is left to the
  // caller.
  if (it.rune) previous = *it.rune;
  it.rune = std::make_shared<const ItemRecord>(rune);
  return ForgeResult::Ok;
}

}  // namespace vo::data
