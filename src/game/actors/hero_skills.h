// The class skills as numbers and looks: the cooldown and cast multiplier of a slot, what the HUD
// reads of a slot (id, name, cooldown left and full), the effect colour of a skill id, and
// `SkillLooks`, the visual side of a cast that the client's hero draws (quiet by default, so the
// skills run in tests and without a picture). The casting itself is HeroBody::use_skill
// (hero_skills.cpp); traps and turrets are trap.h and turret.h.
#pragma once
#include <string_view>

#include <glm/vec3.hpp>

#include "game/actors/hero_state.h"

namespace vo::actors {

inline constexpr int kSkillSlots = 4;  // three skills and the ultimate (slot 3)
inline constexpr int kMaxTraps = 2;    // traps of the group "trap" kept in the world
inline constexpr std::string_view kTrapGroup = "trap";

// The skill record of a slot (0..3) of the hero's class, or nullptr.
const data::SkillDef* skill_def(const HeroState& h, int slot);
// The cooldown a cast of the slot starts: the skill's cd x (1 - cdr), cdr held to 0..0.4.
double skill_cooldown(const HeroState& h, int slot);
// The cast multiplier of a slot: skill_mult x (1 + talent "s<slot>") x 1.2 for the pyromancer's
// "bola_fogo" and "meteoros".
double cast_multiplier(const HeroState& h, int slot);

// What the HUD's skill buttons show of a slot: its id and name, the cooldown left (`cds`) and the
// skill's own cooldown (`cd`) that the sweep measures it against. Empty id for a bad slot.
struct SkillSlot {
  std::string_view id, name;
  double left = 0.0, full = 0.0;
  bool ready() const { return !id.empty() && left <= 0.0; }
};
SkillSlot skill_slot(const HeroState& h, int slot);

// `d` turned by `a` radians about the vertical (the fans of daggers, arrows and slashes).
glm::vec3 turned(glm::vec3 d, float a);

// The effect colour of a skill (its icon colour); (1.0, 0.9, 0.6) for an id no table lists.
glm::vec3 skill_color(std::string_view skill_id);

// Where a cast's effects are placed, taken at the cast.
struct SkillCast {
  std::string_view id;
  bool ultimate = false;
  glm::vec3 pos{0.0f};     // the hero's feet
  glm::vec3 facing{0.0f, 0.0f, -1.0f};
  glm::vec3 aim{0.0f};     // the aim point of the aimed effects ("meteoros" within 14, "martelo_sagrado" within 10)
};

// The looks of the skills. Gameplay (damage, statuses, heals, timing) stays in the skills; these
// only draw, and each effect removes itself when it has played.
class SkillLooks {
 public:
  virtual ~SkillLooks() = default;
  // The fixed set of one-shot effects of one cast (and the ultimate's flourish).
  virtual void cast(const SkillCast& c) {}
  // A rock or hammer falling onto `at` over `delay` seconds over a telegraph disc of radius r,
  // exploding there (a fire burst when fiery, else a light column) with a camera shake.
  virtual void falling(glm::vec3 at, double r, double delay, glm::vec3 col) {}
  // A lightning bolt with a flash and sparks at its end.
  virtual void bolt(glm::vec3 from, glm::vec3 to, glm::vec3 col) {}
  // The telegraph of a rain of arrows and its falling arrows (four per 0.3 s tick).
  virtual void arrow_rain(glm::vec3 at, double r, double dur) {}
  // The glowing disc of a holy zone with its light, rising particles and shock waves.
  virtual void holy_zone(glm::vec3 at, double r, double dur) {}
  // The shield bubble exists (made on first use; shown while the shield holds).
  virtual void ensure_shield() {}
};

inline SkillLooks& quiet_skill_looks() {
  static SkillLooks quiet;
  return quiet;
}

}  // namespace vo::actors
