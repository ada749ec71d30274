// The ordinary monster kinds: base values at level 1, looks, cries and the level scaling
// shared by the monster actor and the server's open-world monsters.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace vo::data {

struct MonsterKind {
  std::string_view id;
  std::string_view name;   // nameplate and kill log
  double hp;               // health at level 1
  int xp;                  // experience at level 1
  double dmg;              // damage multiplier at level 1
  double speed;            // chase speed (units/s); wandering uses 0.4 of it
  double radius;           // hit radius
  std::string_view model;  // voxel model id: "assets/vox/" + model + ".vox"
  std::string_view snd;    // cry sound id; empty: the kind never cries
  double scale;            // model size factor; 0: not given (drawn at 0.82)
  double h;                // health bar / nameplate height factor; 0: not given (1.0)

  bool has_scale() const { return scale > 0.0; }
  bool has_h() const { return h > 0.0; }
  double height_factor() const { return has_h() ? h : 1.0; }
  // Height of the health bar and of the nameplate above the feet.
  double bar_height() const { return 1.55 * height_factor(); }
  double nameplate_height(bool elite) const { return (elite ? 2.6 : 1.8) * height_factor(); }
};

// Every kind in table order (39 rows; the first is "goblin").
std::span<const MonsterKind> monster_kinds();
// The kind with this id, or nullptr.
const MonsterKind* find_monster_kind(std::string_view id);
// The kind with this id; an unknown id takes the "goblin" record.
const MonsterKind& monster_kind(std::string_view id);
// The cry of a kind; an unknown id finds no sound (empty).
std::string_view monster_cry(std::string_view id);

// Level scaling (L below 1 is treated as 1).
double monster_hp_at(double base_hp, int level);
int64_t monster_xp_at(int base_xp, int level);
double monster_dmg_at(double base_dmg, int level);
inline double monster_hp_at(const MonsterKind& k, int level) { return monster_hp_at(k.hp, level); }
inline int64_t monster_xp_at(const MonsterKind& k, int level) { return monster_xp_at(k.xp, level); }
inline double monster_dmg_at(const MonsterKind& k, int level) { return monster_dmg_at(k.dmg, level); }

}  // namespace vo::data
