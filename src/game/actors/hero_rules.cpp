/*
 * Applies the rules that change a hero's possessions and progress: gear, forge, outfits, buffs,
 * crafting, talents, experience and the server's answers. Level, equipment, talents and buffs are
 * the inputs; maximum health, damage, crit and the like are derived from them by recalc, so code
 * that changes an input calls it afterwards. HeroEvents carries the results outward as texts,
 * sounds and, when online, economy requests. Some requests go along with an immediate local
 * change, while upgrades, enchantments and crafted items wait for apply_econ to bring in the
 * server's state.
 */
#include "game/actors/hero_rules.h"

#include <algorithm>
#include <cmath>

#include "game/data/forge.h"
#include "game/data/talents.h"
#include "game/data/text_format.h"
#include "game/models/appearance.h"
#include "game/models/gear_look.h"
#include "game/models/mounts.h"

namespace vo::actors {
namespace {

constexpr glm::vec3 kWhite{1.0f, 1.0f, 1.0f};
constexpr glm::vec3 kTalentGold{1.0f, 0.85f, 0.35f};
constexpr glm::vec3 kUseGreen{0.6f, 1.0f, 0.6f};
constexpr glm::vec3 kSkillBlue{0.6f, 0.9f, 1.0f};
constexpr glm::vec3 kLevelGold{1.0f, 0.85f, 0.3f};
constexpr glm::vec3 kEtherBlue{0.5f, 0.85f, 1.0f};
constexpr glm::vec3 kTopBlue{0.6f, 0.85f, 1.0f};
constexpr glm::vec3 kXpBlue{0.55f, 0.75f, 1.0f};
constexpr glm::vec3 kRefusedRed{1.0f, 0.45f, 0.4f};
constexpr double kBanner = 2.5;

std::string num(int64_t v) { return data::whole(v); }

// A missing entry counts as 0, so callers need not tell "none left" from "never had".
int64_t count_in(const data::StatMap& m, std::string_view id) {
  for (const auto& [k, n] : m)
    if (k == id) return n;
  return 0;
}

// Adds n to a count (removing the entry when it falls to 0 or below), held to MAX_COUNT.
void change_count(data::StatMap& m, std::string_view id, int64_t n) {
  auto it = std::find_if(m.begin(), m.end(), [&](const auto& e) { return e.first == id; });
  if (it == m.end()) {
    if (n > 0) m.emplace_back(std::string(id), std::min(n, MAX_COUNT));
    return;
  }
  it->second = std::min(it->second + n, MAX_COUNT);
  // Taking 3 from 3 removes the entry, and so does taking 5 from 3: the shortfall is dropped, and
  // no zero or negative count remains.
  if (it->second <= 0) m.erase(it);
}

int first_empty(const HeroState& h) {
  for (int i = 0; i < BAG_SIZE; ++i)
    if (!h.inventory[size_t(i)]) return i;
  return -1;
}

bool valid_bag(int i) { return i >= 0 && i < BAG_SIZE; }

// Looks the class up again only when class_id has changed. An unknown id falls back to the first
// class, so recalc can always dereference cdata.
void ensure_class(HeroState& h) {
  if (h.cdata && h.cdata->id == h.class_id) return;
  h.cdata = data::find_class(h.class_id);
  if (!h.cdata) h.cdata = &data::classes()[0];
}

bool is_learned(const HeroState& h, std::string_view id) {
  return std::find(h.prod_chosen.begin(), h.prod_chosen.end(), id) != h.prod_chosen.end();
}

bool is_production(std::string_view id) {
  auto p = data::production_professions();
  return std::find(p.begin(), p.end(), id) != p.end();
}

}  // namespace

HeroEvents& quiet_events() {
  static HeroEvents quiet;  // stateless: every member is a no-op
  return quiet;
}

// ---- derived statistics ------------------------------------------------------------------------

void recalc(HeroState& h, HeroEvents& ev) {
  // Starts from base values each time instead of from the last result, so repeated calls do not
  // pile bonuses up. The order of steps is part of the rule: 100 health with +10% and a flat +20
  // gives 130, whereas adding the flat part first would give 132.
  ensure_class(h);
  const data::ClassDef& c = *h.cdata;

  // 1. Equipment.
  double w = 0.0, armor = 0.0, skill_mult = 1.0;
  data::StatMap st;
  st.reserve(5);
  // Every known stat starts at 0. The loop over item stats only adds to entries that exist, so an
  // unknown name on an item is ignored.
  for (const auto& s : data::stats()) st.emplace_back(std::string(s.id), 0);
  data::BonusMap bonus;
  bonus.reserve(12);
  for (const auto& slot : h.equipment.items()) {
    if (!slot) continue;
    const data::ItemRecord& it = *slot;
    // The plus multiplier scales the item's base damage and armour only; its stats, enchantments
    // and rune count as they are.
    const double pm = data::plus_mult(it);
    w += it.dmg * pm;
    armor += it.armor * pm;
    for (const auto& [k, v] : it.stats)
      for (auto& e : st)
        if (e.first == k) e.second += v;
    // Each worn item with an effect adds the same share: three of them give 1.45.
    if (!it.effect.empty()) skill_mult += 0.15;
    for (const auto& e : it.ench) data::add_bonus(bonus, e.k, double(e.v));
    if (it.rune && !it.rune->rune_k.empty()) data::add_bonus(bonus, it.rune->rune_k, double(it.rune->rune_v));
  }
  // 2. Set bonuses.
  for (const auto& [k, v] : data::set_bonus(h.equipment)) data::add_bonus(bonus, k, v);
  auto stat = [&](std::string_view id) {
    for (const auto& e : st)
      if (e.first == id) return double(e.second);
    return 0.0;
  };
  // Read before the next statement, because stat looks into st by reference and st is moved away
  // there.
  const double vig = stat("vig"), agi = stat("agi"), esp = stat("esp"), main = stat(c.main);
  h.stats = std::move(st);

  // 3. Class and level.
  const double L = double(h.level);
  double max_hp = c.hp + (L - 1.0) * 10.0 + vig * 5.0;
  // Class damage 20, level 11, gear 30 and main stat 50 give (20 + 20 + 30) * 2.0 = 140.
  double damage = (c.dmg + (L - 1.0) * 2.0 + w) * (1.0 + main * 0.02);
  double crit = 0.08 + agi * 0.004;
  double regen = 6.0 + esp * 0.5;
  // This class gains twice as much from esp: with 20 of it, 6 + 10 + 10 + 3 = 29.
  if (c.id == "clerigo") regen += esp * 0.5 + 3.0;
  double speed = c.speed;

  // 4. Talents.
  // One lookup per spent talent both sums its effects and finds the nodes the tree lost.
  h.tal = TalentTotals{};
  bool lost = false;
  for (const auto& [id, pts] : h.talents) {
    const data::TalentNode* node = data::find_talent(h.class_id, id);
    if (!node) {
      // Only noted here; erasing from h.talents inside the loop would invalidate its iterators.
      lost = true;
      continue;
    }
    for (const auto& [k, v] : node->eff) h.tal.add(k, v * double(pts));
  }
  // The purge stands before the HUD test so that lost nodes go even when nobody can be told. The
  // points need no refund, because talent_points_free works from what is still spent.
  if (lost && purge_old_talents(h) && ev.has_hud())
    ev.log("A árvore de talentos foi refeita: seus pontos voltaram. Abra Talentos (T).", kTalentGold);
  // 5. Specialisation passive.
  if (!h.spec.empty())
    if (const data::SpecDef* sp = data::find_spec(h.class_id, h.spec))
      for (const auto& e : sp->passive)
        if (!e.k.empty()) h.tal.add(e.k, e.v);
  // 6. Apply talents.
  max_hp *= 1.0 + h.tal.hp;
  damage *= 1.0 + h.tal.dmg;
  crit += h.tal.crit;
  regen += h.tal.regen;
  speed *= 1.0 + h.tal.speed;
  armor *= 1.0 + h.tal.armor;
  // Talents beyond 40% cooldown reduction bring nothing more.
  h.cdr = std::min(0.4, h.tal.cdr);
  double lifesteal = h.tal.lifesteal;
  h.heal_mult = h.spec == "sacerdote" ? 1.4 : 1.0;
  // 7. Ether level.
  const double E = double(h.ether_level);
  // Linear in the ether level, not compounded: level 10 gives a factor of 1.10.
  damage *= 1.0 + 0.01 * E;
  max_hp *= 1.0 + 0.01 * E;
  // 8. Buffs.
  for (const auto& b : h.buffs) data::add_bonus(bonus, b.k, b.v);
  // 9.
  max_hp *= 1.0 + data::bonus_of(bonus, "hp_pct") / 100.0;
  armor *= 1.0 + data::bonus_of(bonus, "armor_pct") / 100.0;
  // 10. Cart and mount.
  if (h.cart_on) speed *= 1.45;
  // Cart and mount multiply if both are on.
  if (h.mounted) speed *= models::mounts::kSpeedMult;
  // 11. Flat bonuses after every multiplier; the speed bonus after cart and mount.
  damage *= 1.0 + data::bonus_of(bonus, "dmg_pct") / 100.0;
  crit += data::bonus_of(bonus, "crit") / 100.0;
  max_hp += data::bonus_of(bonus, "hp");
  armor += data::bonus_of(bonus, "armor");
  regen += data::bonus_of(bonus, "regen");
  speed *= 1.0 + data::bonus_of(bonus, "speed_pct") / 100.0;
  lifesteal += data::bonus_of(bonus, "lifesteal") / 100.0;

  h.max_hp = max_hp;
  h.damage = damage;
  h.crit = crit;
  h.armor = armor;
  h.regen = regen;
  h.speed = speed;
  h.skill_mult = skill_mult;
  h.lifesteal = lifesteal;
  // 12. Health is only ever lowered here.
  h.hp = std::min(h.hp, h.max_hp);
  // 13, 14. Pet and model follow on the hero node.
  ev.update_pet();
  // Compares what the gear looks like, so a change of numbers alone does not trigger it. The
  // stored signature is not updated here; until it is, each recalc raises the event again.
  if (h.model && gear_signature(h) != h._gear_sig) ev.gear_changed();
}

void recalc_and_heal(HeroState& h, HeroEvents& ev) {
  // Must come first: the fill uses the new maximum, while recalc itself only ever lowers health.
  recalc(h, ev);
  h.hp = h.max_hp;
}

// ---- bag and equipment -------------------------------------------------------------------------

bool add_item(HeroState& h, data::ItemRecord it, HeroEvents& ev, int* slot) {
  // The item is taken by value, so on a full bag the one moved in is lost with the call; callers
  // who must keep it check for space first. The slot output is written only on success.
  const int i = first_empty(h);
  if (i < 0) return false;
  auto& dst = h.inventory[size_t(i)];
  dst = std::move(it);
  // Read through dst, since the parameter has been moved from.
  if (!dst->is_rune()) note_item_found(h, *dst, ev);
  if (slot) *slot = i;
  return true;
}

int free_bag_slots(const HeroState& h) {
  return int(std::count_if(h.inventory.begin(), h.inventory.end(), [](const auto& s) { return !s; }));
}

std::string target_slot(const HeroState& h, const data::ItemRecord& it) {
  // The second ring slot is chosen only when the first is taken and the second is free. With both
  // taken, the first is replaced.
  if (it.kind == "anel")
    return !h.equipment.get("anel1") || h.equipment.get("anel2") ? "anel1" : "anel2";
  return it.kind;
}

void equip_from_bag(HeroState& h, int i, HeroEvents& ev) {
  if (!valid_bag(i) || !h.inventory[size_t(i)]) return;
  auto& bag = h.inventory[size_t(i)];
  if (bag->is_rune()) {
    if (ev.has_hud()) ev.log("Runas são encaixadas na Forja (Hilda, na praça).", kWhite);
    return;
  }
  const std::string slot = target_slot(h, *bag);
  const int idx = data::slot_index(slot);
  if (idx < 0) return;  // a kind that names no slot is never worn
  // Sent before the swap, while index i still names the item to be worn.
  if (ev.online()) ev.econ("equip", {Value(i)});
  // The worn item lands in the bag slot just vacated, so a full bag is no obstacle; with nothing
  // worn, that slot becomes empty.
  std::swap(bag, h.equipment.items()[size_t(idx)]);
  recalc(h, ev);
}

void unequip(HeroState& h, std::string_view slot, HeroEvents& ev) {
  const int idx = data::slot_index(slot);
  if (idx < 0) return;
  auto& eq = h.equipment.items()[size_t(idx)];
  // Space is checked before the item leaves its slot, because add_item would drop it if the bag
  // were full.
  if (!eq || first_empty(h) < 0) return;
  if (ev.online()) ev.econ("unequip", {Value(slot)});
  data::ItemRecord it = std::move(*eq);
  // Moving out of an optional leaves it holding a value, so the slot has to be emptied explicitly.
  eq.reset();
  add_item(h, std::move(it), ev);
  recalc(h, ev);
}

// Finds the item by address, not by content, so two equal items are told apart and a copy is not
// found. The result is ["eq", slot name], ["bag", index] or an empty list; item_at turns it back
// into a pointer.
Value loc_of(const HeroState& h, const data::ItemRecord* it) {
  if (!it) return Value::list();
  auto ids = data::slots();
  const auto& eq = h.equipment.items();
  for (size_t i = 0; i < eq.size(); ++i)
    if (eq[i] && &*eq[i] == it) return Value::list({Value("eq"), Value(ids[i])});
  for (size_t i = 0; i < h.inventory.size(); ++i)
    if (h.inventory[i] && &*h.inventory[i] == it) return Value::list({Value("bag"), Value(int(i))});
  return Value::list();
}

data::ItemRecord* item_at(HeroState& h, const Value& loc) {
  // Shape and types are tested before any element is used, so a malformed location gives null.
  if (!loc.is_list() || loc.size() != 2 || !loc.at(0).is_text()) return nullptr;
  if (loc.at(0).as_text() == "eq" && loc.at(1).is_text()) return h.equipment.get(loc.at(1).as_text());
  if (loc.at(0).as_text() == "bag" && loc.at(1).is_int()) {
    const int64_t i = loc.at(1).as_int();
    if (i < 0 || i >= BAG_SIZE || !h.inventory[size_t(i)]) return nullptr;
    return &*h.inventory[size_t(i)];
  }
  return nullptr;
}

// A bad index and an empty slot both give nothing. Stats are left alone, since bag items do not
// count towards them.
std::optional<data::ItemRecord> take_from_bag(HeroState& h, int i) {
  if (!valid_bag(i)) return std::nullopt;
  std::optional<data::ItemRecord> out = std::move(h.inventory[size_t(i)]);
  h.inventory[size_t(i)].reset();
  return out;
}

// ---- forge -------------------------------------------------------------------------------------

std::string upgrade_item(HeroState& h, data::ItemRecord& it, Pcg32& rng, HeroEvents& ev) {
  // The return value is text for the player, with "ok" marking success. Online, the item and the
  // purse stay untouched here: only the item's location is sent, and the outcome comes later
  // through apply_econ.
  if (data::plus_of(it) >= data::kMaxPlus) return "Já está em +10.";
  const data::UpgradeCost cost = data::upgrade_cost(it);
  if (h.ether < cost.ether || h.gold < cost.gold) return "Faltam Fragmentos de Éter ou ouro.";
  if (ev.online()) {
    ev.econ("upgrade", {loc_of(h, &it)});
    return "Forjando no servidor...";
  }
  switch (data::upgrade(it, h.ether, h.gold, rng)) {
    case data::ForgeResult::Ok: recalc(h, ev); return "ok";
    case data::ForgeResult::Failed:
      return data::fill("Falhou! Só o material foi gasto; o item continua +%d.", {num(data::plus_of(it))});
    case data::ForgeResult::AtMax: return "Já está em +10.";
    case data::ForgeResult::NotEnough: return "Faltam Fragmentos de Éter ou ouro.";
    // Leaves the switch for the rune message below it.
    case data::ForgeResult::NotAllowed: break;
  }
  return "Runas não são forjadas.";
}

bool enchant_item(HeroState& h, data::ItemRecord& it, int slot, Pcg32& rng, HeroEvents& ev) {
  // An index out of range is moved to the nearest slot rather than refused.
  slot = std::clamp(slot, 0, data::kMaxEnchants - 1);
  if (it.is_rune() || h.ether < data::enchant_cost(slot)) return false;
  if (ev.online()) {
    ev.econ("enchant", {loc_of(h, &it), Value(slot)});
    // False also covers "sent to the server": it means that no enchantment has been applied yet.
    return false;
  }
  if (data::enchant(it, slot, h.ether, rng) != data::ForgeResult::Ok) return false;
  recalc(h, ev);
  return true;
}

bool socket_rune(HeroState& h, data::ItemRecord& it, int bag_i, HeroEvents& ev) {
  if (!valid_bag(bag_i) || !h.inventory[size_t(bag_i)]) return false;
  auto& bag = h.inventory[size_t(bag_i)];
  if (!bag->is_rune() || !it.socket || it.is_rune()) return false;
  if (ev.online()) ev.econ("socket", {loc_of(h, &it), Value(bag_i)});
  std::optional<data::ItemRecord> previous;
  if (data::socket_rune(it, *bag, previous) != data::ForgeResult::Ok) return false;
  // The rune that was in the socket takes the bag slot of the new one. If the socket was empty,
  // previous is empty too and the slot is cleared, so no free slot is ever needed.
  bag = std::move(previous);
  recalc(h, ev);
  return true;
}

int64_t disassemble(HeroState& h, int bag_i, HeroEvents& ev) {
  if (!valid_bag(bag_i) || !h.inventory[size_t(bag_i)]) return 0;
  // Valued while the item still exists. The full value is returned even where the purse is held at
  // MAX_COUNT.
  const int64_t value = data::ether_value(*h.inventory[size_t(bag_i)]);
  if (ev.online()) ev.econ("disassemble", {Value(bag_i)});
  h.ether = std::min(h.ether + value, MAX_COUNT);
  h.inventory[size_t(bag_i)].reset();
  return value;
}

// ---- looks -------------------------------------------------------------------------------------

void note_item_found(HeroState& h, const data::ItemRecord& it, HeroEvents& ev) {
  // Rarity 3 or higher unlocks outfits 3 and 4, rarity 2 only outfit 3, and lower ones none. The
  // unlock happens without a HUD as well; just the banner is skipped.
  std::vector<int64_t> unlocks;
  if (it.rarity >= 3) unlocks = {3, 4};
  else if (it.rarity == 2) unlocks = {3};
  const auto& names = models::outfits(h.class_id);
  for (int64_t u : unlocks) {
    if (std::find(h.outfits.begin(), h.outfits.end(), u) != h.outfits.end()) continue;
    h.outfits.push_back(u);
    if (ev.has_hud()) {
      // A class with fewer named outfits still gets the unlock, announced with an empty name.
      const std::string name = size_t(u) < names.size() ? names[size_t(u)].name : std::string();
      ev.banner(data::fill("Visual desbloqueado: %s (Forja › Transmog)", {name}), 3.5);
    }
  }
}

bool set_outfit(HeroState& h, int idx, HeroEvents& ev) {
  // Only unlocked outfits can be worn; a refusal leaves the appearance unchanged.
  if (std::find(h.outfits.begin(), h.outfits.end(), int64_t(idx)) == h.outfits.end()) return false;
  h.appearance["outfit"] = Value(idx);
  ev.look_changed();
  return true;
}

std::string gear_signature(const HeroState& h) { return models::gear_look::signature(h.equipment); }

Value dressed_appearance(const HeroState& h) {
  // The gear is drawn onto a copy, so the stored appearance keeps the look without equipment.
  Value app = h.appearance.as_dict().empty() ? models::default_appearance(h.class_id) : h.appearance.clone();
  models::gear_look::decorate(app, h.equipment, h.class_id);
  return app;
}

// ---- consumables, buffs and the cart ----------------------------------------------------------

bool use_consumable(HeroState& h, std::string_view id, HeroEvents& ev) {
  // All checks come before the first change, so an item that gives no buff is never spent. The
  // buff is put in place and the stats recomputed before the count goes down.
  if (!h.alive || count_in(h.consumables, id) <= 0) return false;
  const data::UseDef* use = data::find_use(id);
  if (!use || !use->has_buff()) return false;
  TimedBuff b{std::string(use->buff.slot), std::string(use->buff.k), use->buff.v, use->buff.t,
              std::string(use->name)};
  // Each buff slot holds one effect. A second use replaces the first and starts its full time
  // again, without adding the strengths or the remaining seconds.
  auto same = std::find_if(h.buffs.begin(), h.buffs.end(), [&](const TimedBuff& x) { return x.slot == b.slot; });
  if (same != h.buffs.end()) *same = std::move(b);
  else h.buffs.push_back(std::move(b));
  recalc(h, ev);
  ev.burst(10, kUseGreen, 1.0, 1.0);
  return spend_consumable(h, id, ev);
}

int64_t consumable_count(const HeroState& h, std::string_view id) { return count_in(h.consumables, id); }

bool spend_consumable(HeroState& h, std::string_view id, HeroEvents& ev) {
  if (count_in(h.consumables, id) <= 0) return false;
  change_count(h.consumables, id, -1);
  if (ev.has_hud()) {
    const data::UseDef* use = data::find_use(id);
    ev.log(data::fill("Usou: %s", {use ? use->name : id}), kUseGreen);
  }
  return true;
}

void tick_buffs(HeroState& h, double dt, HeroEvents& ev) {
  bool ended = false;
  for (auto it = h.buffs.begin(); it != h.buffs.end();) {
    it->t -= dt;
    if (it->t > 0.0) {
      ++it;
      continue;
    }
    if (ev.has_hud()) ev.log(data::fill("O efeito de %s acabou.", {it->name}), kWhite);
    // erase returns the entry after the removed one, so the iterator must not be advanced here as
    // well.
    it = h.buffs.erase(it);
    ended = true;
  }
  // One recomputation covers all the buffs that ended in this tick, and it runs after they have
  // left the list.
  if (ended) recalc(h, ev);
}

void leave_cart_in_combat(HeroState& h, HeroEvents& ev) {
  if (!h.cart_on) return;
  static constexpr std::string_view kBig[] = {"dash", "slam", "cast", "staff", "bow", "roar"};
  // The animation's name alone is not enough, since play_anim leaves it in place; the elapsed time
  // shows whether it is still running.
  const bool big = !h.anim.empty() && h.anim_t < h.anim_len &&
                   std::find(std::begin(kBig), std::end(kBig), h.anim) != std::end(kBig);
  // cart_on is known to be true here, so the toggle can only switch it off.
  if (h.attacking() || h.since_hurt < 0.001 || big) toggle_cart(h, ev);
}

bool toggle_cart(HeroState& h, HeroEvents& ev) {
  // Without a cart the result is false, the same as for a cart just put away.
  if (!h.has_cart) return false;
  h.cart_on = !h.cart_on;
  recalc(h, ev);
  return h.cart_on;
}

// ---- professions and crafting ------------------------------------------------------------------

int prof_skill(const HeroState& h, std::string_view id) { return int(count_in(h.prof, id)); }

void gain_skill(HeroState& h, std::string_view id, int amount, HeroEvents& ev) {
  const data::ProfessionDef* p = data::find_profession(id);
  if (!p || amount <= 0) return;
  const int old = prof_skill(h, id);
  if (old >= data::kMaxSkill) return;
  const int now = std::min(data::kMaxSkill, old + amount);
  auto e = std::find_if(h.prof.begin(), h.prof.end(), [&](const auto& x) { return x.first == id; });
  if (e == h.prof.end()) h.prof.emplace_back(std::string(id), now);
  else e->second = now;
  // Announced only when a multiple of 5 is reached or passed: 9 to 10 and 4 to 7 are, 5 to 8 is
  // not.
  if (now / 5 > old / 5 && ev.has_hud()) ev.log(data::fill("%s: perícia %d", {p->name, num(now)}), kSkillBlue);
}

int64_t mat_count(const HeroState& h, std::string_view id) { return count_in(h.materials, id); }

void add_mat(HeroState& h, std::string_view id, int64_t n, HeroEvents& ev) {
  // Only for gains; materials are taken away through change_count. The popup shows n even when the
  // stored count is held at MAX_COUNT.
  if (n <= 0) return;
  change_count(h.materials, id, n);
  const data::MaterialDef* m = data::find_material(id);
  ev.popup(data::fill("+%d %s", {num(n), m ? m->name : id}), 2.0, m ? m->color : kWhite, false);
}

bool has_mats(const HeroState& h, std::span<const data::MaterialCount> cost) {
  // An empty cost list counts as paid.
  for (const auto& [id, n] : cost)
    if (mat_count(h, id) < n) return false;
  return true;
}

void skin_beast(HeroState& h, std::string_view kind, Pcg32& rng, HeroEvents& ev) {
  static constexpr std::string_view kBeasts[] = {"lobo", "javali", "urso", "sapo"};
  static constexpr std::string_view kBig[] = {"carnical", "troll", "yeti", "devorador", "salamandra"};
  auto in = [kind](const auto& list) { return std::find(std::begin(list), std::end(list), kind) != std::end(list); };
  const int s = prof_skill(h, "caca");
  if (in(kBeasts)) {
    add_mat(h, "carne", rng.chance(0.5) ? 2 : 1, ev);
    // Below skill 40 the chance is not even rolled, so skill changes how many random numbers are
    // drawn.
    add_mat(h, "couro", 1 + (s >= 40 && rng.chance(0.5) ? 1 : 0), ev);
  } else if (in(kBig)) {
    add_mat(h, "couro_grosso", 1 + (s >= 50 && rng.chance(0.4) ? 1 : 0), ev);
    if (rng.chance(0.5)) add_mat(h, "carne", 1, ev);
  } else {
    return;
  }
  // Below skill 60 each skinned beast teaches a point; from 60 on, about every second one does.
  if (s < 60 || rng.chance(0.5)) gain_skill(h, "caca", 1, ev);
}

bool learn_profession(HeroState& h, std::string_view id) {
  // Refuses anything that is not a production profession, a second learning of the same one, and
  // any beyond the limit.
  if (!is_production(id) || is_learned(h, id) || int(h.prod_chosen.size()) >= data::kMaxProduction)
    return false;
  h.prod_chosen.emplace_back(id);
  return true;
}

void forget_profession(HeroState& h, std::string_view id) {
  // Frees the place for another profession. The skill drops to 0, so learning it again starts from
  // the beginning.
  std::erase(h.prod_chosen, std::string(id));
  for (auto& [k, v] : h.prof)
    if (k == id) v = 0;
}

std::string craft(HeroState& h, std::string_view rid, Pcg32& rng, HeroEvents& ev) {
  const data::RecipeDef* r = data::recipe(rid);
  // Every refusal returns an empty name and comes before any material is taken.
  if (!r) return "";
  const int s = prof_skill(h, r->prof);
  if (!is_learned(h, r->prof) || s < r->skill || !has_mats(h, r->cost)) return "";
  // Only items need a bag slot; the cart and usable things are kept as a flag or a count.
  if (r->out == data::RecipeDef::Out::Item && first_empty(h) < 0) return "";

  // A record of what was paid, kept so that apply_econ can give it back if the server refuses.
  data::StatMap spent;
  for (const auto& [id, n] : r->cost) {
    change_count(h.materials, id, -int64_t(n));
    data::add_stat(spent, id, n);
  }
  // For a recipe that needs skill 20, skill 20 to 34 gains 3 points, 35 to 59 gains 1, and 60 or
  // more gains none.
  gain_skill(h, r->prof, s < r->skill + 15 ? 3 : s < r->skill + 40 ? 1 : 0, ev);

  switch (r->out) {
    case data::RecipeDef::Out::Item: {
      const int ilvl = std::max(1, h.level);
      // The luck term grows with skill: 0.05 at skill 0, 0.45 at skill 100.
      data::ItemRecord it = data::make(rng, r->target, data::roll_rarity(rng, 0.05 + s / 250.0), ilvl, h.class_id);
      // An amulet below rarity 2 is made anew at rarity 2, not raised, so its other properties are
      // drawn again too.
      if (r->target == "amuleto" && it.rarity < 2) it = data::make(rng, r->target, 2, ilvl, h.class_id);
      it.name += " (forjado)";
      // Taken now because the item may be moved into the bag below.
      std::string name = data::display_name(it);
      if (ev.online()) {
        ev.econ("grant", {Value("craft"), Value::dict({{"item", it.to_value()}})});
        // Online the item is not put into the bag here. The claim remembers its kind, by which
        // apply_econ recognises its arrival.
        h.claims.push_back(EconClaim{name, it.kind, 0, std::move(spent)});
      } else {
        add_item(h, std::move(it), ev);
      }
      return name;
    }
    case data::RecipeDef::Out::Cart:
      h.has_cart = true;
      return "Carroça de Éter (use na bolsa de materiais)";
    case data::RecipeDef::Out::Use: {
      const data::UseDef* use = data::find_use(r->target);
      const std::string name = use ? std::string(use->name) : std::string(r->target);
      if (r->target == "pocao") {
        // Unlike a crafted item, the potion is counted at once, online too; the check in
        // apply_econ relies on this.
        h.potions = std::min(h.potions + 1, MAX_COUNT);
        // Online the server's purse holds the potions: the made one is claimed so that the next
        // economy answer keeps it.
        if (ev.online()) {
          ev.econ("grant", {Value("craft"), Value::dict({{"potions", Value(1)}})});
          h.claims.push_back(EconClaim{name, "", 1, std::move(spent)});
        }
      } else {
        change_count(h.consumables, r->target, 1);
      }
      return name;
    }
  }
  return "";
}

// ---- talents and specialisation ----------------------------------------------------------------

int talent_points_spent(const HeroState& h) {
  // Summed in 64 bits and capped before the cast, so large stored values cannot overflow the int.
  int64_t n = 0;
  for (const auto& [id, pts] : h.talents) n += pts;
  return int(std::min<int64_t>(n, 1'000'000));
}

// Worked out on each call and not stored, so removing talents returns their points by itself. It
// can be negative when more is spent than the level allows.
int talent_points_free(const HeroState& h) { return data::points_for_level(h.level) - talent_points_spent(h); }

bool can_add_talent(const HeroState& h, int branch, std::string_view t) {
  if (talent_points_free(h) <= 0) return false;
  const data::TalentNode* node = data::find_talent(h.class_id, t);
  if (!node || count_in(h.talents, t) >= node->max || h.level < node->lvl) return false;
  // One point in the required node is enough; it need not be full.
  return node->req.empty() || count_in(h.talents, node->req) >= 1;
}

bool add_talent(HeroState& h, int branch, std::string_view t, HeroEvents& ev) {
  if (!can_add_talent(h, branch, t)) return false;
  data::add_stat(h.talents, t, 1);
  recalc(h, ev);
  return true;
}

bool purge_old_talents(HeroState& h) {
  return std::erase_if(h.talents, [&](const auto& e) { return !data::find_talent(h.class_id, e.first); }) > 0;
}

bool choose_spec(HeroState& h, std::string_view id, HeroEvents& ev) {
  // A specialisation is chosen once; only respec clears it for a new choice.
  if (h.level < data::kSpecLevel || !h.spec.empty() || !data::find_spec(h.class_id, id)) return false;
  h.spec = std::string(id);
  recalc(h, ev);
  return true;
}

void respec(HeroState& h, HeroEvents& ev) {
  // Clearing the list is the whole refund, since free points are level points minus spent ones.
  h.talents.clear();
  h.spec.clear();
  recalc(h, ev);
}

// ---- experience --------------------------------------------------------------------------------

int64_t xp_needed(const HeroState& h) { return data::xp_at(h.level); }

int64_t ether_needed(const HeroState& h) { return data::ether_needed(h.ether_level); }

int64_t xp_from(const HeroState& h, int mob_level, int64_t base_xp) {
  const int d = h.level - mob_level;
  // Up to three levels above the creature the hero gets the full amount, and stronger creatures
  // give no extra.
  if (d <= 3) return base_xp;
  // A level 10 hero against level 5: d = 5, factor 0.7, so 100 becomes 70. From d = 10 on the
  // factor stays at 0.03, and at least 1 point is paid.
  const double f = std::clamp(1.0 - double(d - 3) * 0.15, 0.03, 1.0);
  return std::max<int64_t>(1, data::trunc_whole(double(base_xp) * f));
}

void gain_xp(HeroState& h, int64_t n, HeroEvents& ev) {
  const double mult = ev.xp_mult();
  // A multiplier of 1 skips the trip through double, which keeps large amounts exact.
  if (mult != 1.0) n = data::round_whole(double(n) * mult);
  if (n <= 0) return;
  ev.popup(data::fill("+%d XP", {num(n)}), 2.3, kXpBlue, false);
  ev.pass_xp(n);

  // add_xp works on a copy, so h still has the old level while the loops below step through those
  // gained.
  data::XpState s{h.level, h.xp, h.ether_level, h.ether_xp};
  const int from_level = h.level, from_ether = h.ether_level;
  data::add_xp(s, n);
  // Each level and ether level passed is announced on its own, with the stats of that level.
  for (int lv = from_level + 1; lv <= s.level; ++lv) {
    // Set before recalc_and_heal, so that health is filled to this level's maximum.
    h.level = lv;
    ev.sound("level_up");
    ev.voice("narr_level");
    recalc_and_heal(h, ev);
    ev.popup(data::fill("NÍVEL %d!", {num(lv)}), 2.6, kLevelGold, true);
    ev.burst(16, kLevelGold, 1.0, 1.6);
    // Sound, healing and popup happen for every hero; the lines below need a HUD.
    if (!ev.has_hud()) continue;
    ev.banner(data::fill("Nível %d alcançado", {num(lv)}), kBanner);
    if (lv % 2 == 0) ev.log("Novo ponto de talento (T)", kTalentGold);
    if (lv == data::kSpecLevel) ev.log("Especialização liberada! Abra os talentos (T)", kTalentGold);
    if (lv == MAX_LEVEL) ev.log("Nível máximo! A XP agora sobe o seu Nível de Éter.", kTopBlue);
  }
  // No further recalc is needed: the levels match the last loop pass, and experience does not
  // enter the stats.
  h.level = s.level;
  h.xp = s.xp;
  for (int e = from_ether + 1; e <= s.ether_level; ++e) {
    h.ether_level = e;
    recalc_and_heal(h, ev);
    ev.sound("upgrade_ok");
    ev.popup(data::fill("ÉTER %d!", {num(e)}), 2.6, kEtherBlue, true);
    ev.burst(16, kEtherBlue, 1.0, 1.6);
    if (ev.has_hud()) ev.banner(data::fill("Nível de Éter %d  (+1%% de dano e vida)", {num(e)}), kBanner);
  }
  h.ether_level = s.ether_level;
  h.ether_xp = s.ether_xp;
}

// ---- the server's economy ----------------------------------------------------------------------

namespace {

// The slot takes the server's item: a record already in the slot is refilled in place (it keeps
// its identity); anything but an item record empties the slot.
void sync_item(std::optional<data::ItemRecord>& local, const Value& srv) {
  std::optional<data::ItemRecord> it = read_item(srv);
  if (!it) local.reset();
  else if (local) *local = std::move(*it);
  else local = std::move(it);
}

void set_count(int64_t& field, const Value& v) {
  // A value that is not a finite number leaves the field as it was; a negative one becomes 0.
  if (v.is_int() || (v.is_real() && std::isfinite(v.as_real())))
    field = std::clamp<int64_t>(v.as_int(), 0, MAX_COUNT);
}

}  // namespace

void apply_econ(HeroState& h, const Value& st, const std::string& msg, HeroEvents& ev) {
  if (!st.is_dict()) return;
  // Saved before the server's count overwrites it; the potion claims below compare the two.
  const int64_t local_potions = h.potions;
  // Kinds of the items the answer brings into bag slots that were empty here.
  std::vector<std::string> arrived;
  // Collected before the bag is synced, because afterwards it no longer shows which slots were
  // empty.
  const ValueList& bag = st.get("bag").as_list();
  for (size_t i = 0; i < size_t(BAG_SIZE) && i < bag.size(); ++i)
    if (!h.inventory[i] && bag[i].is_dict()) arrived.push_back(bag[i].get_text("kind"));

  set_count(h.gold, st.get("gold"));
  set_count(h.ether, st.get("ether"));
  set_count(h.potions, st.get("potions"));
  // The server's bag replaces the local one entirely: slots beyond the end of its list are
  // emptied.
  for (size_t i = 0; i < size_t(BAG_SIZE); ++i)
    sync_item(h.inventory[i], i < bag.size() ? bag[i] : Value::null_value());
  // Equipment differs from the bag: slots the answer does not mention keep their item.
  for (const auto& [key, item] : st.get("eq").as_dict()) {
    if (!key.is_text()) continue;
    const int idx = data::slot_index(key.as_text());
    if (idx >= 0) sync_item(h.equipment.items()[size_t(idx)], item);
  }

  // Claims are answered in the order they were sent: settle from the oldest while the answer
  // shows what happened to it.
  const bool bag_full = msg == "Mochila cheia.";
  while (!h.claims.empty()) {
    EconClaim& c = h.claims.front();
    bool granted = false, refused = false;
    if (!c.item_kind.empty()) {
      auto a = std::find(arrived.begin(), arrived.end(), c.item_kind);
      if (a != arrived.end()) {
        // Each arrival settles one claim, so two claims of the same kind need two new items.
        arrived.erase(a);
        granted = true;
      } else {
        // If the item has not come and the bag was not reported full, nothing is decided: the loop
        // stops and the claim waits for a later answer.
        refused = bag_full;
      }
    } else {
      // The local count already includes the crafted potion. With 3 before and 4 after crafting,
      // an answer of 4 grants it, while 3 refuses it and returns the materials.
      granted = h.potions >= local_potions;
      refused = !granted;
    }
    if (!granted && !refused) break;
    if (refused) {
      for (const auto& [id, n] : c.materials) change_count(h.materials, id, n);
      ev.log(data::fill("O servidor recusou: %s. Os materiais voltaram para a bolsa.", {c.what}), kRefusedRed);
    }
    // c refers to this front entry, so the refund and its message have to come before the erase.
    h.claims.erase(h.claims.begin());
    if (refused) break;  // one refusal answers one claim
  }
  recalc(h, ev);
}

}  // namespace vo::actors
