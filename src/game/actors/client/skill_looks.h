// What the hero's skills look like on screen: the fixed effects of each cast and the ultimate's
// flourish, falling meteors and hammers over their telegraph discs, lightning bolts, the rain of
// arrows, the holy zone and the shield bubble, plus the looks of the hunter's trap and the
// engineering turret. Everything is made under the hero's parent (the world) or on the hero and
// frees itself when it has played.
#pragma once
#include "core/rng.h"
#include "game/actors/hero_skills.h"
#include "game/actors/trap.h"
#include "game/actors/turret.h"
#include "game/models/client/fx.h"

namespace vo::actors {

class HeroBody;

class HeroSkillLooks : public SkillLooks {
 public:
  explicit HeroSkillLooks(HeroBody& hero);

  void cast(const SkillCast& c) override;
  void falling(glm::vec3 at, double r, double delay, glm::vec3 col) override;
  void bolt(glm::vec3 from, glm::vec3 to, glm::vec3 col) override;
  void arrow_rain(glm::vec3 at, double r, double dur) override;
  void holy_zone(glm::vec3 at, double r, double dur) override;
  void ensure_shield() override;

  // The effect kit over the hero's parent, the looks' random source and the lights option.
  fx::Kit kit();

 private:
  void skill_row(const SkillCast& c, fx::Kit& k);
  void falling_arrow(glm::vec3 at);
  // A trail on the hero 0.8 above its feet that stops after `stop` s and goes `gone` s later.
  void hero_trail(glm::vec3 col, int amount, float size, float life, double stop, double gone);
  // A red telegraph disc of radius r on the ground at `at`.
  Node3D* telegraph(glm::vec3 at, double r);
  // Runs f after `s` seconds of game time while the hero's world stands.
  void after(double s, std::function<void()> f);

  HeroBody& hero_;
  Pcg32 rng_;
};

// The trap's look: a grey plate with four red teeth.
void dress_trap(Trap& t);
// The turret's look: three iron legs, a brass base and on its head a brass body, an iron barrel
// and a glowing core.
void dress_turret(Turret& t);

}  // namespace vo::actors
