/*
 * Turns a hero into a saved record and back, and builds new heroes. save_record and load_record
 * walk one list of keys and hand each to save_field or load_field, which know the form of that
 * field. Loading does not trust the record: numbers are clamped, unknown ids dropped, and a value
 * of the wrong kind leaves its field as it was. Some fields are checked against others loaded
 * before them, so the order of the keys matters. Derived stats are not stored; recalc_and_heal
 * runs once after all fields are in place. The small tables for talent totals and skill sounds and
 * animations are read here too.
 */
#include "game/actors/hero_state.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "game/actors/hero_rules.h"
#include "game/data/professions.h"
#include "game/data/talents.h"
#include "game/models/mounts.h"

namespace vo::actors {
namespace {

// load_record reads in this order. "level" must precede "xp", "ether_level" must precede
// "ether_xp", and "mounts_owned" must precede "mount_active", because the later field is limited
// by the earlier one.
constexpr std::array<std::string_view, 19> kSavedKeys = {
    "level", "xp", "gold", "ether", "ether_level", "ether_xp", "potions", "inventory",
    "equipment", "materials", "consumables", "prof", "prod_chosen", "talents", "spec",
    "outfits", "has_cart", "mounts_owned", "mount_active"};

constexpr std::array<std::string_view, 12> kTalentKeys = {
    "hp", "dmg", "crit", "cdr", "speed", "armor", "regen", "lifesteal", "s0", "s1", "s2", "s3"};

constexpr int kMaxEtherLevel = 1'000'000;
// Valid outfit numbers are 0 to 4.
constexpr int kOutfitCount = 5;

const SkillPresentation* presentation(std::string_view id) {
  for (const auto& p : SKILL_PRESENTATION)
    if (p.id == id) return &p;
  return nullptr;
}

// A whole number from an int or a finite real; false for anything else.
bool read_whole(const Value& v, int64_t& out) {
  if (v.is_int()) {
    out = v.as_int();
    return true;
  }
  // NaN and the infinities are refused because they have no whole value.
  if (v.is_real() && std::isfinite(v.as_real())) {
    out = v.as_int();
    return true;
  }
  return false;
}

Value counts_value(const data::StatMap& m) {
  Value d = Value::dict();
  for (const auto& [k, n] : m) d[k] = Value(n);
  return d;
}

Value texts_value(const std::vector<std::string>& v) {
  Value l = Value::list();
  for (const auto& s : v) l.push(Value(s));
  return l;
}

// A dict of id -> whole count above 0 whose ids pass `known`; false when not a dict.
template <class Known>
bool read_counts(const Value& v, data::StatMap& out, int64_t hi, Known known) {
  if (!v.is_dict()) return false;
  // The result is built aside and moved in at the end. Bad entries are skipped one by one, and
  // counts above hi are cut to hi.
  data::StatMap m;
  for (const auto& [k, n] : v.as_dict()) {
    int64_t c = 0;
    if (!k.is_text() || !read_whole(n, c) || c <= 0 || !known(k.as_text())) continue;
    data::add_stat(m, k.as_text(), std::min(c, hi));
  }
  out = std::move(m);
  return true;
}

// A list of distinct texts that pass `known`, at most `cap` of them; false when not a list.
template <class Known>
bool read_texts(const Value& v, std::vector<std::string>& out, size_t cap, Known known) {
  if (!v.is_list()) return false;
  std::vector<std::string> l;
  for (const Value& e : v.as_list()) {
    if (l.size() >= cap) break;
    if (!e.is_text() || !known(e.as_text())) continue;
    // A repeated text is dropped and does not use up the cap; the first occurrence sets the order.
    if (std::find(l.begin(), l.end(), e.as_text()) == l.end()) l.push_back(e.as_text());
  }
  out = std::move(l);
  return true;
}

bool fits_slot(const data::ItemRecord& it, std::string_view slot) {
  for (auto s : data::slots_for_kind(it.kind))
    if (s == slot) return true;
  return false;
}

bool known_mount(std::string_view id) { return models::mounts::find(id) != nullptr; }

}  // namespace

// A skill without an entry in the table falls back to "cast", here and in SKILL_ANIM.
std::string_view SKILL_SFX(std::string_view skill_id) {
  const SkillPresentation* p = presentation(skill_id);
  return p ? p->sfx : "cast";
}

std::string_view SKILL_ANIM(std::string_view skill_id) {
  const SkillPresentation* p = presentation(skill_id);
  return p ? p->anim : "cast";
}

std::span<const std::string_view> TalentTotals::keys() { return kTalentKeys; }

double TalentTotals::get(std::string_view key) const {
  if (key == "hp") return hp;
  if (key == "dmg") return dmg;
  if (key == "crit") return crit;
  if (key == "cdr") return cdr;
  if (key == "speed") return speed;
  if (key == "armor") return armor;
  if (key == "regen") return regen;
  if (key == "lifesteal") return lifesteal;
  // The slot keys map by their digit, so "s2" reads s[2]. Both characters are checked before
  // indexing; an unknown key reads as 0 and is ignored by add.
  if (key.size() == 2 && key[0] == 's' && key[1] >= '0' && key[1] <= '3') return s[size_t(key[1] - '0')];
  return 0.0;
}

void TalentTotals::add(std::string_view key, double v) {
  if (key == "hp") hp += v;
  else if (key == "dmg") dmg += v;
  else if (key == "crit") crit += v;
  else if (key == "cdr") cdr += v;
  else if (key == "speed") speed += v;
  else if (key == "armor") armor += v;
  else if (key == "regen") regen += v;
  else if (key == "lifesteal") lifesteal += v;
  else if (key.size() == 2 && key[0] == 's' && key[1] >= '0' && key[1] <= '3') s[size_t(key[1] - '0')] += v;
}

std::span<const std::string_view> saved_keys() { return kSavedKeys; }

bool is_saved_key(std::string_view key) {
  return std::find(kSavedKeys.begin(), kSavedKeys.end(), key) != kSavedKeys.end();
}

// Items from a record pass through here, so an item that can be read comes out within its limits.
std::optional<data::ItemRecord> read_item(const Value& v) {
  auto it = data::ItemRecord::from_value(v);
  if (it) clamp_item(*it);
  return it;
}

void clamp_item(data::ItemRecord& it) {
  it.rarity = data::clamp_rarity(it.rarity);
  it.plus = std::clamp<int64_t>(it.plus, 0, data::kMaxPlus);
  it.ilvl = std::max<int64_t>(it.ilvl, 1);
  if (it.ench.size() > size_t(data::kMaxEnchants)) it.ench.resize(size_t(data::kMaxEnchants));
  // A rune is itself an item and is clamped the same way. It is shared and const, so the work is
  // done on a copy, and the pointer is replaced only when clamping changed something.
  if (it.rune) {
    data::ItemRecord r = *it.rune;
    clamp_item(r);
    if (!(r == *it.rune)) it.rune = std::make_shared<const data::ItemRecord>(std::move(r));
  }
}

Value save_field(const HeroState& h, std::string_view key) {
  if (key == "level") return Value(h.level);
  if (key == "xp") return Value(h.xp);
  if (key == "gold") return Value(h.gold);
  if (key == "ether") return Value(h.ether);
  if (key == "ether_level") return Value(h.ether_level);
  if (key == "ether_xp") return Value(h.ether_xp);
  if (key == "potions") return Value(h.potions);
  if (key == "inventory") {
    Value l = Value::list();
    // Empty cells are written as null so that the items after them keep their places.
    for (const auto& it : h.inventory) l.push(it ? it->to_value() : Value());
    return l;
  }
  if (key == "equipment") return h.equipment.to_value();
  if (key == "materials") return counts_value(h.materials);
  if (key == "consumables") return counts_value(h.consumables);
  if (key == "prof") return counts_value(h.prof);
  if (key == "prod_chosen") return texts_value(h.prod_chosen);
  if (key == "talents") return counts_value(h.talents);
  if (key == "spec") return Value(h.spec);
  if (key == "outfits") {
    Value l = Value::list();
    for (int64_t o : h.outfits) l.push(Value(o));
    return l;
  }
  if (key == "has_cart") return Value(h.has_cart);
  if (key == "mounts_owned") return texts_value(h.mounts_owned);
  if (key == "mount_active") return Value(h.mount_active);
  return Value();
}

// Returns false for an unknown key or an unusable value, and the field then stays as it was. Bad
// entries inside a list or dict are skipped without failing the whole field.
bool load_field(HeroState& h, std::string_view key, const Value& v) {
  int64_t n = 0;
  if (key == "level") {
    if (!read_whole(v, n)) return false;
    h.level = int(std::clamp<int64_t>(n, 1, MAX_LEVEL));
    // The xp already held may be too much for the new level, so it is limited here as well. If
    // xp_at gives 100, at most 99 remains; at MAX_LEVEL it is 0.
    h.xp = std::clamp<int64_t>(h.xp, 0, h.level >= MAX_LEVEL ? 0 : data::xp_at(h.level) - 1);
    return true;
  }
  if (key == "xp") {
    if (!read_whole(v, n)) return false;
    h.xp = std::clamp<int64_t>(n, 0, h.level >= MAX_LEVEL ? 0 : data::xp_at(h.level) - 1);
    return true;
  }
  if (key == "ether_level") {
    if (!read_whole(v, n)) return false;
    h.ether_level = int(std::clamp<int64_t>(n, 0, kMaxEtherLevel));
    h.ether_xp = std::clamp<int64_t>(h.ether_xp, 0, data::ether_needed(h.ether_level) - 1);
    return true;
  }
  if (key == "ether_xp") {
    if (!read_whole(v, n)) return false;
    h.ether_xp = std::clamp<int64_t>(n, 0, data::ether_needed(h.ether_level) - 1);
    return true;
  }
  if (key == "gold" || key == "ether" || key == "potions") {
    if (!read_whole(v, n)) return false;
    int64_t& f = key == "gold" ? h.gold : key == "ether" ? h.ether : h.potions;
    f = std::clamp<int64_t>(n, 0, MAX_COUNT);
    return true;
  }
  if (key == "inventory") {
    if (!v.is_list()) return false;
    const ValueList& l = v.as_list();
    // The hero's own number of cells rules: extra entries in the list are ignored, and cells
    // beyond its end are emptied. An entry that cannot be read leaves its cell unchanged.
    for (size_t i = 0; i < h.inventory.size(); ++i) {
      if (i >= l.size() || l[i].is_null()) h.inventory[i].reset();
      else if (auto it = read_item(l[i])) h.inventory[i] = std::move(*it);
    }
    return true;
  }
  if (key == "equipment") {
    if (!v.is_dict()) return false;
    auto ids = data::slots();
    for (size_t i = 0; i < ids.size(); ++i) {
      const Value* e = v.as_dict().find(ids[i]);
      // A slot missing from the record keeps its item, while an explicit null empties it. An item
      // of a kind that does not fit the slot is not put on.
      if (!e) continue;
      if (e->is_null()) h.equipment.put(ids[i], std::nullopt);
      else if (auto it = read_item(*e); it && fits_slot(*it, ids[i])) h.equipment.put(ids[i], std::move(*it));
    }
    return true;
  }
  if (key == "materials")
    return read_counts(v, h.materials, MAX_COUNT, [](std::string_view id) { return data::find_material(id) != nullptr; });
  if (key == "consumables")
    return read_counts(v, h.consumables, MAX_COUNT, [](std::string_view id) { return data::find_use(id) != nullptr; });
  if (key == "prof") {
    if (!v.is_dict()) return false;
    data::StatMap m;
    // The loop goes over the known professions, so each gets an entry, 0 when the record has none,
    // and unknown names fall away.
    for (const auto& p : data::professions()) {
      int64_t s = 0;
      read_whole(v.get(p.id), s);
      m.emplace_back(std::string(p.id), std::clamp<int64_t>(s, 0, data::kMaxSkill));
    }
    h.prof = std::move(m);
    return true;
  }
  if (key == "prod_chosen")
    return read_texts(v, h.prod_chosen, size_t(data::kMaxProduction), [](std::string_view id) {
      auto prod = data::production_professions();
      return std::find(prod.begin(), prod.end(), id) != prod.end();
    });
  if (key == "talents") {
    if (!v.is_dict()) return false;
    data::StatMap m;
    for (const auto& [k, p] : v.as_dict()) {
      int64_t pts = 0;
      if (!k.is_text() || !read_whole(p, pts) || pts <= 0) continue;
      // A node the tree no longer holds is kept for recalc, which gives its points back.
      const data::TalentNode* node = data::find_talent(h.class_id, k.as_text());
      // Points are capped at the node's maximum, or at MAX_LEVEL for a node that is not found. The
      // lookup needs class_id to be set before loading.
      data::add_stat(m, k.as_text(), std::min<int64_t>(pts, node ? node->max : MAX_LEVEL));
    }
    h.talents = std::move(m);
    return true;
  }
  if (key == "spec") {
    if (!v.is_text()) return false;
    // An empty text means no specialisation and is accepted; any other must belong to the hero's
    // class.
    if (!v.as_text().empty() && !data::find_spec(h.class_id, v.as_text())) return false;
    h.spec = v.as_text();
    return true;
  }
  if (key == "outfits") {
    if (!v.is_list()) return false;
    // Outfits 0, 1 and 2 are owned whatever the record says. A list of 3, 3 and 7 therefore gives
    // 0, 1, 2 and 3.
    std::vector<int64_t> o = {0, 1, 2};
    for (const Value& e : v.as_list()) {
      int64_t i = 0;
      if (read_whole(e, i) && i >= 0 && i < kOutfitCount && std::find(o.begin(), o.end(), i) == o.end())
        o.push_back(i);
    }
    h.outfits = std::move(o);
    return true;
  }
  if (key == "has_cart") {
    if (!v.is_bool()) return false;
    h.has_cart = v.as_bool();
    return true;
  }
  if (key == "mounts_owned") {
    if (!read_texts(v, h.mounts_owned, models::mounts::list().size(), known_mount)) return false;
    // The active mount must be an owned one, so it is cleared when the new list lacks it.
    if (!h.mount_active.empty() &&
        std::find(h.mounts_owned.begin(), h.mounts_owned.end(), h.mount_active) == h.mounts_owned.end())
      h.mount_active.clear();
    return true;
  }
  if (key == "mount_active") {
    if (!v.is_text()) return false;
    const std::string& id = v.as_text();
    if (!id.empty() && std::find(h.mounts_owned.begin(), h.mounts_owned.end(), id) == h.mounts_owned.end())
      return false;
    h.mount_active = id;
    return true;
  }
  return false;
}

Value save_record(const HeroState& h) {
  Value d = Value::dict();
  for (auto k : kSavedKeys) d[k] = save_field(h, k);
  return d;
}

// The class comes from h, not from the record, so class_id must be set by the caller. A record
// that is not a dict gives a new hero of that class and returns false.
bool load_record(HeroState& h, const Value& rec, Pcg32& rng) {
  if (!rec.is_dict()) {
    const std::string cls = h.class_id;
    h = fresh_hero(cls, rng);
    log::printf("HEROI registro do personagem ilegível: começa um herói novo de %s", h.class_id.c_str());
    return false;
  }
  // Missing keys leave their fields alone, and the result of load_field is ignored, so one bad
  // field does not cost the rest of the record.
  for (auto k : kSavedKeys)
    if (const Value* v = rec.as_dict().find(k)) load_field(h, k, *v);
  recalc_and_heal(h, quiet_events());
  return true;
}

HeroState fresh_hero(std::string_view class_id, Pcg32& rng) {
  HeroState h;
  h.cdata = data::find_class(class_id);
  // An unknown class falls back to the first one. class_id is then copied from the record found,
  // so it agrees with cdata even when the argument did not.
  if (!h.cdata) h.cdata = &data::classes()[0];
  h.class_id = std::string(h.cdata->id);
  for (const auto& p : data::professions()) h.prof.emplace_back(std::string(p.id), 0);
  h.equipment = data::starting_equipment(rng, h.class_id);
  recalc_and_heal(h, quiet_events());
  return h;
}

}  // namespace vo::actors
