// The hero's rules on its own state: derived statistics, the forge operations on its items, the
// bag and equipment, crafted consumables, talents and specialisation, experience and levels, the
// outfit palettes, and taking the server's economy state. Graphics-free: what the player sees
// and hears, and what goes to the server, leaves through HeroEvents, which the hero node
// implements with the HUD, the sound service and the network service.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "core/rng.h"
#include "core/value.h"
#include "game/actors/hero_state.h"
#include "game/data/professions.h"

namespace vo::actors {

// The services the rules report through. Every member has a quiet default, so a rule run
// without a HUD, sound or network (tests, the server, a preview) simply shows nothing.
class HeroEvents {
 public:
  virtual ~HeroEvents() = default;
  // Connected to the server: economy changes are then requests and the server's answer holds.
  virtual bool online() const { return false; }
  // Sends one economy operation (only called while online).
  virtual void econ(std::string_view op, ValueList args) {}
  // True when a HUD shows banners and log lines (rules skip the texts otherwise).
  virtual bool has_hud() const { return false; }
  virtual void log(std::string_view text, glm::vec3 color) {}
  virtual void banner(std::string_view text, double seconds) {}
  virtual void sound(std::string_view name) {}
  virtual void voice(std::string_view name) {}
  // A floating text over the hero, `height` above its feet; `big` for the large popup.
  virtual void popup(std::string_view text, double height, glm::vec3 color, bool big) {}
  // A burst of `count` cubes `height` above the feet.
  virtual void burst(int count, glm::vec3 color, double height, double spread) {}
  // The HUD's cast bar with `text` at `frac` of its length; a fraction below 0 hides it.
  virtual void cast_bar(std::string_view text, double frac) {}
  // The equipment's look changed: rebuild the model (and the HUD portrait) at the end of the frame.
  virtual void gear_changed() {}
  // The outfit palette changed: rebuild the model now.
  virtual void look_changed() {}
  // The specialisation may have changed: create or remove the spirit wolf.
  virtual void update_pet() {}
  // The season pass's share of gained experience, and the social experience multiplier.
  virtual void pass_xp(int64_t n) {}
  virtual double xp_mult() const { return 1.0; }
};

// The quiet events: offline, no HUD.
HeroEvents& quiet_events();

// ---- derived statistics ------------------------------------------------------------------------

// Recomputes every derived statistic from class, level, equipment, talents, specialisation,
// ether level, buffs, cart and mount; lowers hp to max_hp (never raises it). Talents that the
// class's tree no longer holds are removed first (with a log line when a HUD exists).
void recalc(HeroState& h, HeroEvents& ev);
inline void recalc(HeroState& h) { recalc(h, quiet_events()); }
// recalc, then full health.
void recalc_and_heal(HeroState& h, HeroEvents& ev);
inline void recalc_and_heal(HeroState& h) { recalc_and_heal(h, quiet_events()); }

// ---- bag and equipment -------------------------------------------------------------------------

// Stores an item in the first empty bag slot (a non-rune item also unlocks outfit palettes);
// false when the bag is full. Returns the slot index through `slot` when given.
bool add_item(HeroState& h, data::ItemRecord it, HeroEvents& ev, int* slot = nullptr);
inline bool add_item(HeroState& h, data::ItemRecord it) { return add_item(h, std::move(it), quiet_events()); }
int free_bag_slots(const HeroState& h);
// The equipment slot an item goes to: rings to "anel1" while it is empty or "anel2" is filled,
// else "anel2"; any other kind to the slot of its name.
std::string target_slot(const HeroState& h, const data::ItemRecord& it);
// Equips bag slot i, swapping out what the slot held. Runes are refused with a log line.
void equip_from_bag(HeroState& h, int i, HeroEvents& ev);
// Moves an equipped item into the bag; with a full bag nothing changes.
void unequip(HeroState& h, std::string_view slot, HeroEvents& ev);
// Where this very record lives: ["eq", slot] or ["bag", index]; an equal copy gives [].
Value loc_of(const HeroState& h, const data::ItemRecord* it);
// The item a location names (nullptr for an empty or invalid location).
data::ItemRecord* item_at(HeroState& h, const Value& loc);
// Empties bag slot i and answers what it held.
std::optional<data::ItemRecord> take_from_bag(HeroState& h, int i);

// ---- forge -------------------------------------------------------------------------------------

// One upgrade attempt: "ok" on local success, else the message for the player.
std::string upgrade_item(HeroState& h, data::ItemRecord& it, Pcg32& rng, HeroEvents& ev);
// Rolls an enchantment into slot 0..2; true when applied locally.
bool enchant_item(HeroState& h, data::ItemRecord& it, int slot, Pcg32& rng, HeroEvents& ev);
// Puts the rune of bag slot bag_i into the item's socket, the old rune going to that bag slot.
bool socket_rune(HeroState& h, data::ItemRecord& it, int bag_i, HeroEvents& ev);
// Destroys bag slot bag_i's item for ether; the amount (0 for an empty slot).
int64_t disassemble(HeroState& h, int bag_i, HeroEvents& ev);

// ---- looks -------------------------------------------------------------------------------------

// Unlocks outfit palettes for a found item's rarity (3 for rarity 2; 3 and 4 from rarity 3).
void note_item_found(HeroState& h, const data::ItemRecord& it, HeroEvents& ev);
// Wears an unlocked outfit palette; an unknown one is ignored. False when ignored.
bool set_outfit(HeroState& h, int idx, HeroEvents& ev);
// The equipment's gear-look signature (what decides a model rebuild).
std::string gear_signature(const HeroState& h);
// The appearance decorated by the gear look of the equipment and class (the hero's own
// appearance is left untouched).
Value dressed_appearance(const HeroState& h);

// ---- consumables, buffs and the cart ----------------------------------------------------------

// Uses one buff consumable (elixirs and foods): the buff of its slot is replaced, stats are
// recomputed, the count drops by one. False when the hero holds none, is dead, or the id has no
// buff (the bomb and the turret need the world and are used by the hero node, which then calls
// spend_consumable).
bool use_consumable(HeroState& h, std::string_view id, HeroEvents& ev);
int64_t consumable_count(const HeroState& h, std::string_view id);
// Lowers a consumable's count by one (removing it at 0) and logs "Usou: %s"; false without one.
bool spend_consumable(HeroState& h, std::string_view id, HeroEvents& ev);
// Counts buffs down by dt; ended buffs are removed with a log line and stats recomputed.
void tick_buffs(HeroState& h, double dt, HeroEvents& ev);
// Riding the cart ends with a basic attack, a hit taken since the last step (`since_hurt` below
// 0.001) or a big skill animation ("dash", "slam", "cast", "staff", "bow", "roar") under way.
void leave_cart_in_combat(HeroState& h, HeroEvents& ev);
// Boards or leaves the ether cart (nothing without a built cart); the hero node builds or frees
// the cart model. Returns whether the hero now rides it.
bool toggle_cart(HeroState& h, HeroEvents& ev);

// ---- professions and crafting ------------------------------------------------------------------

int prof_skill(const HeroState& h, std::string_view id);
void gain_skill(HeroState& h, std::string_view id, int amount, HeroEvents& ev);
int64_t mat_count(const HeroState& h, std::string_view id);
void add_mat(HeroState& h, std::string_view id, int64_t n, HeroEvents& ev);
bool has_mats(const HeroState& h, std::span<const data::MaterialCount> cost);
// Materials skinned from a killed monster kind by the hunting skill: meat and leather from the
// beasts, thick leather from the big ones, nothing (and no skill) from any other kind.
void skin_beast(HeroState& h, std::string_view kind, Pcg32& rng, HeroEvents& ev);
bool learn_profession(HeroState& h, std::string_view id);
void forget_profession(HeroState& h, std::string_view id);
// Crafts a recipe: the made thing's name, or "" when refused (nothing spent then). Online an
// item or potion is claimed from the server and its materials are kept as a claim until the
// server's answer shows it.
std::string craft(HeroState& h, std::string_view rid, Pcg32& rng, HeroEvents& ev);

// ---- talents and specialisation ----------------------------------------------------------------

int talent_points_spent(const HeroState& h);
int talent_points_free(const HeroState& h);
bool can_add_talent(const HeroState& h, int branch, std::string_view t);
bool add_talent(HeroState& h, int branch, std::string_view t, HeroEvents& ev);
bool purge_old_talents(HeroState& h);
bool choose_spec(HeroState& h, std::string_view id, HeroEvents& ev);
void respec(HeroState& h, HeroEvents& ev);

// ---- experience --------------------------------------------------------------------------------

int64_t xp_needed(const HeroState& h);
int64_t ether_needed(const HeroState& h);
// Experience of a kill: full up to 3 levels below the hero, 15 % less per further level, at
// least 3 % and at least 1.
int64_t xp_from(const HeroState& h, int mob_level, int64_t base_xp);
// The one entry for gained experience: social multiplier, season pass, level-ups with their
// announcements, ether levels past the top level.
void gain_xp(HeroState& h, int64_t n, HeroEvents& ev);

// ---- the server's economy ----------------------------------------------------------------------

// Takes the server's economy state (gold, ether, potions, bag, eq). An item record that stays in
// its slot keeps its identity and takes the server's values, so references that windows hold
// see them at once. Outstanding claims are settled: one the answer brought is done; one the
// server refused gets its materials back and a log line.
void apply_econ(HeroState& h, const Value& st, const std::string& msg, HeroEvents& ev);

}  // namespace vo::actors
