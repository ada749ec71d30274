/*
 * Builds items from random rolls, converts them to and from dictionary values, and sums the
 * bonuses of worn sets. Generation goes through make(), which turns kind, rarity, level and class
 * into a record; set pieces, drops, merchant stock and starting gear are thin layers over it. The
 * order of draws from the caller's generator decides the result, so moving a roll changes what the
 * same generator state produces. Reading is tolerant: a field of the wrong type keeps its default,
 * and only a value that is not a dictionary is refused as an item. Set bonuses are computed from
 * the equipment on each call, not stored.
 */
#include "game/data/items.h"

#include <algorithm>
#include <cmath>

#include "game/data/game_data.h"
#include "game/data/table.h"
#include "game/data/text_format.h"

namespace vo::data {
namespace {

// These are kinds, not slots: one "anel" stands for both ring slots. random_drop picks an index
// here, so a ring has the same one in ten chance as the others.
constexpr std::string_view kDropKinds[] = {"arma",  "secundaria", "elmo", "ombreiras", "peitoral",
                                           "luvas", "botas",      "anel", "amuleto",   "capa"};
// SetDef::pieces is parallel to this list, so the order must match the piece names in kSets.
constexpr std::string_view kSetSlots[] = {"elmo", "ombreiras", "peitoral", "luvas", "botas"};

// Weapon and off-hand names per class, in class table order.
constexpr std::string_view kWeaponNames[] = {"Martelo", "Cajado", "Arco", "Machado", "Adaga", "Maça"};
// Like kWeaponNames, indexed by class_index and therefore needs one entry per class in the same
// order.
constexpr std::string_view kOffhandNames[] = {"Escudo",         "Tomo",        "Aljava",
                                              "Machado de Mão", "Adaga Curva", "Tomo Sagrado"};
constexpr std::pair<std::string_view, std::string_view> kPlainNames[] = {
    {"elmo", "Elmo"},   {"ombreiras", "Ombreiras"}, {"peitoral", "Peitoral"}, {"luvas", "Luvas"},
    {"botas", "Botas"}, {"anel", "Anel"},           {"amuleto", "Amuleto"},   {"capa", "Capa"}};
// Indexed by rarity held to 0..3, so higher rarities share the last suffix.
constexpr std::string_view kSuffix[] = {"", " de Bronze", " do Andarilho", " de Valmont"};
// Kinds missing here get 0 from armor_mult and so no armour from this table, such as rings and
// amulets.
constexpr std::pair<std::string_view, double> kArmorMult[] = {
    {"elmo", 1.0}, {"ombreiras", 0.8}, {"peitoral", 2.0}, {"luvas", 0.7}, {"botas", 0.8}, {"capa", 0.5}};

using B = std::pair<std::string_view, double>;
// The bonus lists are named arrays because SetDef holds only spans, which need storage that
// outlives them. Percent bonuses are whole points: 6.0 means 6%, not 0.06.
constexpr B kMusgo2[] = {{"hp", 60.0}};
constexpr B kMusgo4[] = {{"dmg_pct", 6.0}};
constexpr B kArauto2[] = {{"dmg_pct", 10.0}};
constexpr B kArauto4[] = {{"hp_pct", 10.0}, {"lifesteal", 4.0}};
constexpr B kMalachar2[] = {{"dmg_pct", 8.0}};
constexpr B kMalachar4[] = {{"lifesteal", 6.0}, {"crit", 4.0}};
constexpr B kYmir2[] = {{"hp_pct", 12.0}};
constexpr B kYmir4[] = {{"armor_pct", 20.0}, {"regen", 6.0}};
constexpr B kIgnar2[] = {{"crit", 6.0}};
constexpr B kIgnar4[] = {{"dmg_pct", 12.0}};
constexpr B kPrimordial2[] = {{"speed_pct", 6.0}};
constexpr B kPrimordial4[] = {{"dmg_pct", 10.0}, {"crit", 5.0}};

const SetDef kSets[] = {
    {"musgo", "Saqueador Musgoso", "Cripta do Musgo · Rei Goblin",
     {"Coroa Torta", "Ombreiras de Casca", "Gibão Musgoso", "Garras de Saque", "Botas de Lodo"},
     kMusgo2, kMusgo4},
    {"arauto", "Regalia do Arauto", "Raide · Arauto do Vazio",
     {"Coroa do Arauto", "Asas Partidas", "Couraça da Fenda", "Manoplas do Eco", "Passos do Vazio"},
     kArauto2, kArauto4},
    {"malachar", "Vestes de Malachar", "Catacumbas de Malachar",
     {"Capuz do Lich", "Ossos do Rei", "Manto Sepulcral", "Dedos de Cinza", "Botas da Cripta"},
     kMalachar2, kMalachar4},
    {"ymir", "Couraça de Ymir", "Abismo Gélido de Ymir",
     {"Elmo Glacial", "Picos de Gelo", "Couraça de Ymir", "Punhos Gélidos", "Grevas da Nevasca"},
     kYmir2, kYmir4},
    {"ignar", "Brasas de Ignar", "Forja Abissal",
     {"Elmo da Bigorna", "Ombreiras de Magma", "Peitoral da Forja", "Luvas do Ferreiro",
      "Botas de Brasa"},
     kIgnar2, kIgnar4},
    {"primordial", "Olhar Primordial", "Fenda Primordial",
     {"Coroa do Olho", "Mantos do Abismo", "Couraça Primordial", "Garras do Vazio", "Passos Eternos"},
     kPrimordial2, kPrimordial4},
};

// The second column must hold ids from kSets, since find_set is what resolves them.
constexpr std::pair<std::string_view, std::string_view> kTitanSet[] = {
    {"titan_lich", "malachar"}, {"titan_gelo", "ymir"}, {"titan_brasa", "ignar"},
    {"titan_vazio", "primordial"}, {"rei_goblin", "musgo"}, {"arauto", "arauto"}};

// An id without a row here is still shown, but as its raw id followed by the number.
constexpr std::pair<std::string_view, std::string_view> kBonusNames[] = {
    {"dmg_pct", "%d%% de dano"},       {"crit", "%d%% de crítico"},
    {"hp", "%d de vida"},              {"hp_pct", "%d%% de vida"},
    {"armor_pct", "%d%% de armadura"}, {"regen", "%d de regeneração"},
    {"speed_pct", "%d%% de velocidade"}, {"lifesteal", "%d%% de roubo de vida"}};


double armor_mult(std::string_view kind) { return lookup(kArmorMult, kind, 0.0); }

// Whole numbers may arrive as reals after a save or the network.
bool read_whole(const Value& v, int64_t& out) {
  // On a wrong type `out` is left alone, which is how a record keeps its default for a bad field.
  if (!v.is_number()) return false;
  out = v.as_int(out);
  return true;
}
bool read_real(const Value& v, double& out) {
  if (!v.is_number()) return false;
  double d = v.as_real(out);
  // Refuses NaN and infinity, which would otherwise spread through later damage and armour
  // arithmetic.
  if (!std::isfinite(d)) return false;
  out = d;
  return true;
}
bool read_text(const Value& v, std::string& out) {
  if (!v.is_text()) return false;
  out = v.as_text();
  return true;
}

// Calls itself for a socketed rune with allow_rune false, so nesting stops after one level
// whatever the input holds.
std::optional<ItemRecord> item_from_value(const Value& v, bool allow_rune) {
  if (!v.is_dict()) return std::nullopt;
  ItemRecord it;
  // Walks the entries that are present, so missing keys keep the defaults of ItemRecord and
  // unknown keys are ignored.
  for (const auto& [key, val] : v.as_dict()) {
    if (!key.is_text()) continue;
    const std::string& k = key.as_text();
    if (k == "kind") read_text(val, it.kind);
    else if (k == "name") read_text(val, it.name);
    else if (k == "rarity") read_whole(val, it.rarity);
    else if (k == "ilvl") read_whole(val, it.ilvl);
    else if (k == "dmg") read_real(val, it.dmg);
    else if (k == "armor") read_real(val, it.armor);
    else if (k == "stats") {
      if (!val.is_dict()) continue;
      it.stats.clear();
      for (const auto& [sk, sv] : val.as_dict()) {
        int64_t n = 0;
        // Entries are added in the order the dictionary yields them, which becomes the order of
        // the tooltip lines.
        if (sk.is_text() && read_whole(sv, n)) add_stat(it.stats, sk.as_text(), n);
      }
    } else if (k == "socket") {
      if (val.is_bool()) it.socket = val.as_bool();
    } else if (k == "effect") read_text(val, it.effect);
    else if (k == "set") read_text(val, it.set);
    else if (k == "plus") read_whole(val, it.plus);
    else if (k == "ench") {
      if (!val.is_list()) continue;
      it.ench.clear();
      // Entries without a bonus id are left out and later ones move up, so an index in the record
      // can differ from the index in the input.
      for (const Value& e : val.as_list())
        if (auto en = EnchantEntry::from_value(e)) it.ench.push_back(std::move(*en));
    } else if (k == "rune") {
      // A socketed rune carries no rune of its own.
      if (!allow_rune) continue;
      // A rune value that is not a dictionary leaves the socket empty instead of rejecting the
      // whole item.
      if (auto r = item_from_value(val, false)) it.rune = std::make_shared<const ItemRecord>(std::move(*r));
      else it.rune.reset();
    } else if (k == "rune_k") read_text(val, it.rune_k);
    else if (k == "rune_v") read_whole(val, it.rune_v);
    else if (k == "rune_txt") read_text(val, it.rune_txt);
  }
  return it;
}

}  // namespace

namespace {

// Adds `v` to the entry `k` of an ordered stat list, or appends the entry.
template <class N>
void add_to(std::vector<std::pair<std::string, N>>& m, std::string_view k, N v) {
  for (auto& [key, val] : m)
    if (key == k) {
      val += v;
      return;
    }
  // New keys go to the end, so existing entries keep their place.
  m.emplace_back(std::string(k), v);
}

}  // namespace

void add_stat(StatMap& m, std::string_view k, int64_t v) { add_to(m, k, v); }

void add_bonus(BonusMap& m, std::string_view k, double v) { add_to(m, k, v); }

double bonus_of(const BonusMap& m, std::string_view k) {
  for (const auto& [key, val] : m)
    if (key == k) return val;
  return 0.0;
}

// ---- records ---------------------------------------------------------------------------------

Value EnchantEntry::to_value() const {
  return Value::dict({{"k", k}, {"v", v}, {"name", name}, {"pct", pct}});
}

std::optional<EnchantEntry> EnchantEntry::from_value(const Value& v) {
  if (!v.is_dict()) return std::nullopt;
  EnchantEntry e;
  read_text(v.get("k"), e.k);
  read_whole(v.get("v"), e.v);
  read_text(v.get("name"), e.name);
  if (v.get("pct").is_bool()) e.pct = v.get("pct").as_bool();
  // The bonus id is the one required field; the others may keep their defaults.
  if (e.k.empty()) return std::nullopt;
  return e;
}

// The keys left out are those at their default value, and from_value restores the same defaults,
// so a shorter dictionary loses nothing.
Value ItemRecord::to_value() const {
  Value v = Value::dict();
  v["kind"] = kind;
  v["name"] = name;
  v["rarity"] = rarity;
  v["ilvl"] = ilvl;
  v["dmg"] = dmg;
  v["armor"] = armor;
  Value st = Value::dict();
  for (const auto& [k, n] : stats) st[k] = n;
  v["stats"] = st;
  v["socket"] = socket;
  v["effect"] = effect;
  if (!set.empty()) v["set"] = set;
  if (plus != 0) v["plus"] = plus;
  if (!ench.empty()) {
    Value l = Value::list();
    for (const EnchantEntry& e : ench) l.push(e.to_value());
    v["ench"] = l;
  }
  if (rune) v["rune"] = rune->to_value();
  // The second test keeps rune data on a record whose kind is not "runa", so it is not lost on a
  // round trip.
  if (is_rune() || !rune_k.empty()) {
    v["rune_k"] = rune_k;
    v["rune_v"] = rune_v;
    v["rune_txt"] = rune_txt;
  }
  return v;
}

std::optional<ItemRecord> ItemRecord::from_value(const Value& v) { return item_from_value(v, true); }

// Written by hand because comparing the shared pointers would compare addresses. Two items with
// separate but equal runes must count as equal, so presence is checked first and then the
// contents.
bool ItemRecord::operator==(const ItemRecord& o) const {
  if (bool(rune) != bool(o.rune)) return false;
  if (rune && !(*rune == *o.rune)) return false;
  return kind == o.kind && name == o.name && rarity == o.rarity && ilvl == o.ilvl && dmg == o.dmg &&
         armor == o.armor && stats == o.stats && socket == o.socket && effect == o.effect &&
         set == o.set && plus == o.plus && ench == o.ench && rune_k == o.rune_k &&
         rune_v == o.rune_v && rune_txt == o.rune_txt;
}

// The pointer refers to storage inside this object, so it must not be used after the slot is
// emptied or the Equipment is gone.
const ItemRecord* Equipment::get(std::string_view slot) const {
  int i = slot_index(slot);
  if (i < 0 || !items_[size_t(i)]) return nullptr;
  return &*items_[size_t(i)];
}

ItemRecord* Equipment::get(std::string_view slot) {
  int i = slot_index(slot);
  if (i < 0 || !items_[size_t(i)]) return nullptr;
  return &*items_[size_t(i)];
}

// Passing nullopt empties the slot. The item's kind is not compared with the slot, and a ring has
// to be put under "anel1" or "anel2", because "anel" returns false.
bool Equipment::put(std::string_view slot, std::optional<ItemRecord> item) {
  int i = slot_index(slot);
  if (i < 0) return false;
  items_[size_t(i)] = std::move(item);
  return true;
}

Value Equipment::to_value() const {
  Value v = Value::dict();
  auto ids = slots();
  // Relies on slots() and items_ sharing one order and length. Empty slots are written as a null
  // value so that every key is present.
  for (size_t i = 0; i < ids.size(); ++i) v[ids[i]] = items_[i] ? items_[i]->to_value() : Value();
  return v;
}

Equipment Equipment::from_value(const Value& v) {
  Equipment eq;
  auto ids = slots();
  // A slot whose value is not a dictionary stays empty, which is also how the nulls from to_value
  // read back.
  for (size_t i = 0; i < ids.size(); ++i)
    if (auto it = ItemRecord::from_value(v.get(ids[i]))) eq.items_[i] = std::move(*it);
  return eq;
}

// ---- tables ----------------------------------------------------------------------------------

std::span<const std::string_view> drop_kinds() { return kDropKinds; }
std::span<const std::string_view> set_slots() { return kSetSlots; }
std::span<const SetDef> sets() { return kSets; }

const SetDef* find_set(std::string_view id) { return find_by_id(sets(), id); }

std::string_view titan_set(std::string_view boss_kind) { return lookup(kTitanSet, boss_kind); }

bool is_item_kind(std::string_view kind) {
  return std::find(std::begin(kDropKinds), std::end(kDropKinds), kind) != std::end(kDropKinds);
}

std::string_view base_name(std::string_view kind, std::string_view cls) {
  // The fallback 0 keeps the index in range when the class is unknown.
  if (kind == "arma") return kWeaponNames[class_index(cls, 0)];
  if (kind == "secundaria") return kOffhandNames[class_index(cls, 0)];
  return lookup(kPlainNames, kind);
}

// For kinds other than rings the result holds the caller's own view, so it must not outlive the
// text passed in.
std::vector<std::string_view> slots_for_kind(std::string_view kind) {
  if (kind == "anel") return {"anel1", "anel2"};
  if (is_item_kind(kind)) return {kind};
  return {};
}

// ---- generation ------------------------------------------------------------------------------

int rarity_for_draw(double r, double bonus) {
  // The bonus lowers the draw, which widens the rare end. Without a bonus the chances for rarity
  // 3, 2, 1 and 0 are 2%, 10%, 28% and 60%; with 0.1 they are 12%, 10%, 28% and 50%. A draw of
  // 0.15 gives 1 without the bonus, but 0.05 and so 2 with it. Rarities 4 and 5 never come from
  // here.
  r -= bonus;
  if (r < 0.02) return 3;
  if (r < 0.12) return 2;
  if (r < 0.4) return 1;
  return 0;
}

int roll_rarity(Pcg32& rng, double bonus) { return rarity_for_draw(rng.randf(), bonus); }

// Draws happen in a fixed order: the stat count (common items only), the shuffle, then one bonus
// per stat. Name, damage and armour use no randomness.
ItemRecord make(Pcg32& rng, std::string_view kind, int rarity, int ilvl, std::string_view cls) {
  const ClassDef& c = classes()[size_t(class_index(cls, 0))];
  ItemRecord it;
  it.kind = std::string(kind);
  it.name = std::string(base_name(kind, cls));
  it.name += kSuffix[std::clamp(rarity, 0, 3)];
  it.rarity = rarity;
  it.ilvl = ilvl;
  it.socket = rarity >= 2;
  // Each rarity step adds a quarter: 1.0 at common, 1.75 at rarity 3 and 2.0 for set pieces.
  const double q = 1.0 + 0.25 * rarity;
  // Integer division, so the base grows every second level: level 1 gives 1, levels 4 and 5 give
  // 3.
  const int64_t stat_base = 1 + ilvl / 2;
  if (kind == "arma") {
    // Rounds to one decimal by scaling to tenths. Level 5 at rarity 1 is 10.5 * 1.25 = 13.125,
    // which becomes 13.1.
    it.dmg = std::floor((3.0 + 1.5 * ilvl) * q * 10.0 + 0.5) / 10.0;
  } else if (kind == "secundaria") {
    // Only the first class's off-hand is a shield with armour; the other classes get a fixed
    // amount of their main stat. An unknown class resolved to the first row above, so it gets
    // armour too.
    if (c.id == "guardiao") it.armor = std::round((3.0 + 1.5 * ilvl) * q);
    else add_stat(it.stats, c.main, stat_base);
  } else if (double m = armor_mult(kind); m > 0.0) {
    // A level 5 chest piece of rarity 2 gets 7 * 2.0 * 1.5 = 21.
    it.armor = std::round((2.0 + ilvl) * m * q);
  }
  int count = rarity <= 0 ? int(rng.below(2)) : rarity == 1 ? 2 : rarity == 2 ? 3 : 4;
  std::vector<std::string_view> ids;
  for (const StatDef& s : stats()) ids.push_back(s.id);
  // Shuffling the ids and taking the first few gives distinct stats without redrawing. The count
  // is at most 4 and there are 5 ids, so the index stays in range.
  rng.shuffle(ids);
  // add_stat merges, so an off-hand that already holds its main stat gets the roll added to that
  // entry instead of a second line.
  for (int i = 0; i < count; ++i)
    add_stat(it.stats, ids[size_t(i)], stat_base + rng.randi_range(0, std::max(rarity, 0)));
  if (rarity >= 3) it.effect = std::string(kSkillEffect);
  return it;
}

ItemRecord make_set(Pcg32& rng, std::string_view set_id, std::string_view kind, int ilvl,
                    std::string_view cls) {
  // Rarity 4 brings a socket, four stats and the 2.0 multiplier.
  ItemRecord it = make(rng, kind, 4, ilvl, cls);
  if (const SetDef* s = find_set(set_id)) {
    // Replaces the generated name, suffix included, when both the set and the kind are known.
    for (size_t i = 0; i < std::size(kSetSlots); ++i)
      if (kSetSlots[i] == kind) it.name = std::string(s->pieces[i]);
  }
  it.set = std::string(set_id);
  // make() gave the skill effect because of the rarity; a set piece drops it and counts towards
  // set bonuses instead.
  it.effect.clear();
  return it;
}

ItemRecord random_set_piece(Pcg32& rng, std::string_view set_id, int ilvl, std::string_view cls) {
  // The kind is drawn before make() uses the generator.
  std::string_view kind = kSetSlots[rng.below(uint32_t(std::size(kSetSlots)))];
  return make_set(rng, set_id, kind, ilvl, cls);
}

std::vector<ItemRecord> merchant_stock(Pcg32& rng, int ilvl, std::string_view cls) {
  std::vector<ItemRecord> out;
  for (std::string_view kind : {"arma", "elmo", "peitoral", "botas", "anel"}) {
    // One draw decides the rarity just before each item is made, so the order of the kinds above
    // also affects the rolls.
    const int rarity = rng.randf() < 0.5 ? 1 : 0;
    out.push_back(make(rng, kind, rarity, ilvl, cls));
  }
  return out;
}

ItemRecord random_drop(Pcg32& rng, int ilvl, std::string_view cls, double bonus) {
  // Kind and rarity are rolled in separate statements to fix their order; C++ does not fix the
  // order in which call arguments are evaluated.
  std::string_view kind = kDropKinds[rng.below(uint32_t(std::size(kDropKinds)))];
  int rarity = roll_rarity(rng, bonus);
  return make(rng, kind, rarity, ilvl, cls);
}

// At level 1 and common rarity the formulas give a weapon of 4.5 damage and a chest piece of 6
// armour; only the extra stats vary.
Equipment starting_equipment(Pcg32& rng, std::string_view cls) {
  Equipment eq;
  eq.put("arma", make(rng, "arma", 0, 1, cls));
  eq.put("peitoral", make(rng, "peitoral", 0, 1, cls));
  return eq;
}

// ---- sets ------------------------------------------------------------------------------------

std::vector<std::pair<std::string, int>> set_counts(const Equipment& eq) {
  std::vector<std::pair<std::string, int>> out;
  for (const auto& it : eq.items()) {
    // Ids that find_set does not know are dropped here, so set_bonus can use its lookup without a
    // null check.
    if (!it || it->set.empty() || !find_set(it->set)) continue;
    auto found = std::find_if(out.begin(), out.end(), [&](const auto& p) { return p.first == it->set; });
    if (found == out.end()) out.emplace_back(it->set, 1);
    else ++found->second;
  }
  return out;
}

BonusMap set_bonus(const Equipment& eq) {
  BonusMap out;
  for (const auto& [id, count] : set_counts(eq)) {
    const SetDef* s = find_set(id);
    // The tiers add up: four pieces of "arauto" give 10 dmg_pct from the first tier plus 10 hp_pct
    // and 4 lifesteal from the second. Bonuses with the same id from different sets merge, so two
    // "arauto" and two "malachar" pieces give 18 dmg_pct. A fifth piece adds nothing more.
    if (count >= 2)
      for (const auto& [k, v] : s->b2) add_bonus(out, k, v);
    if (count >= 4)
      for (const auto& [k, v] : s->b4) add_bonus(out, k, v);
  }
  return out;
}

namespace {
std::string bonus_part(std::string_view id, double v) {
  const std::string_view fmt = lookup(kBonusNames, id);
  std::string num = whole(trunc_whole(v));
  if (fmt.empty()) return "+" + std::string(id) + " " + num;
  return "+" + fill(fmt, {num});
}
}  // namespace

namespace {
// A template because the two callers hold different key types, std::string in a BonusMap and
// string_view in the set tables. An empty list gives an empty string.
template <class Pairs>
std::string join_bonus_parts(const Pairs& b) {
  std::string out;
  for (const auto& [k, v] : b) {
    if (!out.empty()) out += ", ";
    out += bonus_part(k, v);
  }
  return out;
}
}  // namespace

std::string bonus_text(const BonusMap& b) { return join_bonus_parts(b); }

std::string bonus_text(std::span<const std::pair<std::string_view, double>> b) {
  return join_bonus_parts(b);
}

// ---- value and label -------------------------------------------------------------------------

int64_t price(const ItemRecord& it) {
  // Level 5 at rarity 2 is (8 + 20) * (1 + 3) = 112. The rarity is clamped, so values above 5 are
  // priced as 5. Upgrades, enchantments and runes do not enter the price.
  return trunc_whole((8.0 + 4.0 * double(it.ilvl)) * (1.0 + 1.5 * double(clamp_rarity(it.rarity))));
}

std::string slot_label(const ItemRecord& it) {
  // Rings need their own case because "anel" is a kind and not a slot id, so slot_name would
  // return nothing. Any other kind without a slot falls through to its raw text.
  if (it.kind == "anel") return "Anel";
  if (it.is_rune()) return "Runa";
  std::string_view n = slot_name(it.kind);
  return std::string(n.empty() ? std::string_view(it.kind) : n);
}

}  // namespace vo::data
