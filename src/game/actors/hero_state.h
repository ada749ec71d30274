// The player hero's state: every field the hero carries, the game's hero constants and the
// per-skill presentation tables. One plain struct that the hero node owns and that the HUD, the
// character save, the state relay, the windows, the monsters and the world hub read and write.
// The rules that change it live in hero_rules.h; this header holds data and the save form only.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "core/value.h"
#include "game/data/experience.h"
#include "game/data/game_data.h"
#include "game/data/items.h"
#include "platform/scene/node.h"

namespace vo::actors {

// ---- constants ---------------------------------------------------------------------------------

inline constexpr double GRAVITY = 24.0;     // downward acceleration while airborne, units/s²
inline constexpr double JUMP = 8.0;         // vertical take-off speed of a jump, units/s
inline constexpr double DODGE_TIME = 0.22;  // length of a dodge roll, s
inline constexpr double ATTACK_TIME = 0.3;  // shortest life of a basic attack's active window, s
inline constexpr int BAG_SIZE = 24;         // bag slots
inline constexpr int MAX_LEVEL = data::kMaxLevel;  // 140; experience beyond it feeds ether levels
static_assert(MAX_LEVEL == 140);

// The collision body: player layer 2, colliding with terrain/static (1) and monsters (4); a
// capsule of radius 0.32 and whole height 1.5 (caps included) centred 0.75 above the feet.
inline constexpr uint32_t HERO_LAYER = 2;
inline constexpr uint32_t HERO_MASK = 1 | 4;
inline constexpr double HERO_RADIUS = 0.32;
inline constexpr double HERO_HEIGHT = 1.5;
inline constexpr double HERO_CENTRE_Y = 0.75;
inline constexpr double FLOOR_SNAP = 0.3;

// Counts the hero holds (gold, ether, potions, materials, consumables) are kept below this, so
// the sum of two of them never overflows.
inline constexpr int64_t MAX_COUNT = 1'000'000'000'000;

// The bag: one optional item per slot; an item's identity is the record held in its slot.
using Bag = std::array<std::optional<data::ItemRecord>, BAG_SIZE>;

// ---- per-skill presentation --------------------------------------------------------------------

struct SkillPresentation {
  std::string_view id;
  std::string_view sfx;   // sound-effect name for the sound service
  std::string_view anim;  // one-shot animation kind
};

// The 24 skills, four per class in the class's skill order. SKILL_SFX and SKILL_ANIM are the two
// columns of this one table.
inline constexpr std::array<SkillPresentation, 24> SKILL_PRESENTATION = {{
    {"investida", "dodge", "dash"},       {"provocar", "hit", "roar"},
    {"sismico", "bomb", "slam"},          {"bastiao", "heal", "roar"},
    {"bola_fogo", "fireball", "staff"},   {"nova_gelo", "ice", "cast"},
    {"raio_cadeia", "lightning", "staff"}, {"meteoros", "fireball", "cast"},
    {"perfurante", "bow", "bow"},         {"armadilha", "pickup", "kneel"},
    {"salto", "dodge", "bow"},            {"chuva_flechas", "bow", "bow_up"},
    {"salto_brutal", "bomb", "slam"},     {"redemoinho", "slash", "spin"},
    {"grito_guerra", "hit", "roar"},      {"massacre", "slash", "roar"},
    {"passo_sombrio", "dodge", "stab"},   {"leque_adagas", "slash", "throw"},
    {"veu_sombras", "cast", "kneel"},     {"mil_cortes", "slash", "spin"},
    {"luz_sagrada", "heal", "cast"},      {"escudo_fe", "heal", "cast"},
    {"martelo_sagrado", "hit", "slam"},   {"santuario", "heal", "cast"},
}};

// SKILL_SFX / SKILL_ANIM lookups: a skill id that the table does not list gives "cast".
std::string_view SKILL_SFX(std::string_view skill_id);
std::string_view SKILL_ANIM(std::string_view skill_id);

// ---- records inside the state ------------------------------------------------------------------

// Talent and specialisation totals by effect key.
struct TalentTotals {
  double hp = 0.0, dmg = 0.0, crit = 0.0, cdr = 0.0, speed = 0.0, armor = 0.0, regen = 0.0,
         lifesteal = 0.0;
  std::array<double, 4> s{};  // "s0".."s3": per-skill bonuses

  // The twelve keys in order: "hp", "dmg", "crit", "cdr", "speed", "armor", "regen",
  // "lifesteal", "s0", "s1", "s2", "s3".
  static std::span<const std::string_view> keys();
  // The total of a key, 0 for an unknown one.
  double get(std::string_view key) const;
  // Adds v under a key; an unknown key is ignored.
  void add(std::string_view key, double v);
};

// A timed buff in one buff slot ("elixir" or "comida").
struct TimedBuff {
  std::string slot;
  std::string k;     // bonus key
  double v = 0.0;    // bonus value
  double t = 0.0;    // seconds left
  std::string name;  // display name of the consumable
};

// A delayed action of the combat rules: seconds left and what runs then.
struct PendingAction {
  double t = 0.0;
  std::function<void()> act;
};

// What the hero asked the server's economy to grant (online crafting) and spent locally for it,
// kept until the server's answer shows the grant or refuses it; a refusal gives the spent
// materials back.
struct EconClaim {
  std::string what;          // display name of what was asked for (for the log)
  std::string item_kind;     // the item kind asked for; empty when none
  int64_t potions = 0;       // potions asked for
  data::StatMap materials;   // materials spent for it
};

// ---- the hero's state --------------------------------------------------------------------------

// Scene-node fields are handles that read as empty once the node is gone; the model's materials
// belong to the renderer and stay on the client's hero node.
struct HeroState {
  // Identity and look.
  std::string class_id = "guardiao";
  const data::ClassDef* cdata = nullptr;  // the class record, taken at set-up
  Value appearance = Value::dict();        // the AppearanceRecord; empty: the class default
  std::vector<int64_t> outfits = {0, 1, 2};  // unlocked outfit palettes (saved)

  // Derived statistics, written only by recalc (hp is only lowered there).
  double speed = 5.5;
  double max_hp = 100.0;
  double hp = 100.0;
  double damage = 12.0;
  double crit = 0.08;
  double armor = 0.0;
  double regen = 6.0;
  double skill_mult = 1.0;
  data::StatMap stats;  // equipment totals of "for", "agi", "int", "vig", "esp"
  TalentTotals tal;
  double cdr = 0.0;
  double lifesteal = 0.0;
  double heal_mult = 1.0;

  // Progression (saved).
  int level = 1;
  int64_t xp = 0;
  int ether_level = 0;
  int64_t ether_xp = 0;
  data::StatMap talents;  // talent node id -> points spent
  std::string spec;       // "" for none

  // Purse, bag and equipment (saved; the economy fields are gold, ether, potions, inventory and
  // equipment).
  int64_t gold = 0;
  int64_t ether = 0;
  int64_t potions = 3;
  double potion_cd = 0.0;
  Bag inventory;
  data::Equipment equipment;

  // Professions, consumables and the ether cart.
  data::StatMap prof;                    // the seven professions -> skill 0..100 (saved)
  std::vector<std::string> prod_chosen;  // learned production professions, at most 2 (saved)
  data::StatMap materials;               // material id -> count (saved)
  data::StatMap consumables;             // consumable id -> count (saved)
  std::vector<TimedBuff> buffs;          // one per buff slot
  bool has_cart = false;                 // (saved)
  bool cart_on = false;
  Ref<Node3D> cart_node;
  WeakRef gather_node;
  double gather_t = 0.0;

  // Mounts.
  std::vector<std::string> mounts_owned;  // (saved)
  std::string mount_active;               // (saved)
  bool mounted = false;
  Ref<Node3D> mount_node;
  std::vector<Ref<Node3D>> mount_legs;
  double mount_t = 0.0;
  double seat_y = 0.0;

  // Combat state.
  bool alive = true;
  double respawn_t = 0.0;
  glm::vec3 facing{0.0f, 0.0f, -1.0f};
  double invuln = 0.0;
  double since_hurt = 99.0;
  int64_t hurt_snd_ms = 0;
  int dodge_charges = 2;
  double dodge_recharge = 0.0;
  double dodge_t = 0.0;
  glm::vec3 dodge_dir{0.0f};
  double dodge_speed = 14.0;
  double attack_cd = 0.0;
  double attack_max = 0.42;
  double attack_t = -1.0;
  double hit_at = 0.1;
  bool hit_done = false;
  int combo = 0;
  double combo_timer = 0.0;
  int step = 0;  // the chain step number of the current melee attack (0: none set yet)
  double lunge_t = 0.0;
  glm::vec3 lunge_dir{0.0f};
  double lunge_spd = 0.0;
  std::array<double, 4> cds{};  // skills 1, 2, 3 and the ultimate
  double dr = 0.0;
  double dr_t = 0.0;
  double fury_t = 0.0;
  int rage = 0;
  double rage_t = 0.0;
  double warcry_t = 0.0;
  double massacre_t = 0.0;
  double spin_t = 0.0;
  double spin_tick = 0.0;
  double stealth_t = 0.0;
  bool was_stealth = false;
  bool crit_next = false;
  double shield = 0.0;
  double shield_t = 0.0;
  Ref<Node3D> shield_mesh;
  double dash_t = 0.0;
  glm::vec3 dash_dir{0.0f};
  std::vector<WeakRef> dash_hit;
  std::vector<PendingAction> pending;
  double lava_t = 0.0;
  WeakRef pet;

  // Movement, input and model.
  WeakRef walk_target;
  double tap_walk_t = 0.0;
  bool jump_req = false;
  bool demo_attack = false;
  double move_amt = 0.0;
  double step_t = 0.0;
  double walk_t = 0.0;
  double idle_t = 0.0;
  double flash = 0.0;
  std::string anim;
  double anim_t = 0.0;
  double anim_len = 0.0;
  Ref<Node3D> nameplate;
  Ref<Node3D> model;
  Ref<Node3D> roll;
  Ref<Node3D> torso, head, leg_l, leg_r, arm_l, arm_r;
  std::vector<glm::vec3> colors;
  std::string _gear_sig;

  // Economy claims sent online and not yet answered.
  std::vector<EconClaim> claims;

  // True while a basic attack's active window runs.
  bool attacking() const { return attack_t >= 0.0; }
};

// ---- the character save ------------------------------------------------------------------------

// The 19 fields that the character save carries by name, in order.
std::span<const std::string_view> saved_keys();
bool is_saved_key(std::string_view key);

// A saved field as the save carries it; null for a key that is not saved.
Value save_field(const HeroState& h, std::string_view key);
// Restores one saved field. An unknown key or an ill-typed value changes nothing (false);
// numbers are clamped to their ranges (level 1..140, experience inside its level, counts not
// below 0, skills 0..100, outfit palettes 0..4, item rarity 0..5 and upgrade 0..10), items that
// do not fit their equipment slot are left out, and ids the game does not know are dropped.
bool load_field(HeroState& h, std::string_view key, const Value& v);

// The 19 fields as one dict, in saved_keys() order.
Value save_record(const HeroState& h);
// Restores every saved field of a record. A record that is not a dict is broken: the hero
// becomes a fresh hero of its class (fresh_hero) and the console says so; false then.
bool load_record(HeroState& h, const Value& rec, Pcg32& rng);

// An item record from outside (a save, the server): unknown or ill-typed fields skipped, then
// clamp_item; nullopt when the value is not a dict.
std::optional<data::ItemRecord> read_item(const Value& v);

// Holds an item's numbers to their ranges (rarity 0..5, upgrade 0..10, item level at least 1,
// at most three enchantments; the socketed rune likewise).
void clamp_item(data::ItemRecord& it);

// A fresh hero of a class (an unknown class id gives "guardiao"): the class record, 24 empty bag
// slots, one empty entry per equipment slot, a common weapon and chest piece of item level 1,
// the seven professions at 0, derived stats recomputed and full health.
HeroState fresh_hero(std::string_view class_id, Pcg32& rng);

}  // namespace vo::actors
