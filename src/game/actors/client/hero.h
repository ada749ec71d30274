// The player's hero on screen: the body and its step (HeroBody) with the jointed voxel model
// built from the dressed appearance (the class's box figure when the rig gives no joints), the
// nameplate, the procedural animation each display frame, the dodge and death effects, and the
// input of keys, mouse, touch and demo read for each physics step.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "core/value.h"
#include "game/actors/client/skill_looks.h"
#include "game/actors/hero_anim.h"
#include "game/actors/hero_body.h"
#include "game/models/client/vox_loader.h"
#include "game/services/services.h"
#include "platform/render/text.h"

namespace vo::actors {

class Hero : public HeroBody, public HeroEvents {
 public:
  // A fresh hero of the class with its look (the class's default when empty at the model build).
  Hero(std::string_view class_id, Value appearance);
  // The player's input; without it the hero stands still (tests drive `input` themselves).
  services::Controls* controls = nullptr;
  bool touch_layout = false;  // the HUD's touch layout
  bool ui_open = false;       // a window or the world map is open
  bool pointer_on_ui = false;  // a click at the pointer belongs to the HUD
  glm::vec2 stick{0.0f};      // the touch joystick
  bool touch_attack = false;

  // The model's materials (hit flash, stealth); its nodes are the hero's `model`, `roll` and
  // joint fields.
  models::vox::MaterialList mats;
  render::Label3D* nameplate = nullptr;
  HeroPoseState pose;

  // Builds the model under the hero from the dressed look (any old one must be gone).
  void build_model();
  // Frees the model and builds it again, keeping its yaw.
  void rebuild_model();

  // ---- what the rules report ----
  void sound(std::string_view name) override;
  void burst(int count, glm::vec3 color, double height, double spread) override;
  void popup(std::string_view text, double height, glm::vec3 color, bool big) override;
  void gear_changed() override;
  void look_changed() override { rebuild_model(); }
  HeroEvents& events() override { return *this; }
  SkillLooks& skill_looks() override { return looks_; }
  // One display frame of the animation (process calls it).
  void animate(double dt);

 protected:
  void ready() override;
  void process(double dt) override;
  void sample_input() override;
  void on_dodge_started() override;
  void on_died() override;
  void on_respawned() override;
  void on_stealth(bool on) override;
  void on_shot(Projectile& p) override;
  void on_trap(Trap& t) override { dress_trap(t); }
  void on_turret(Turret& t) override { dress_turret(t); }

 private:
  void fallback_figure(Node3D* root);
  // Builds the cart's model under the hero's while it rides the cart, and frees it after.
  void sync_cart();
  models::vox::MaterialList cart_mats_;
  void latch_presses();
  bool rebuild_queued_ = false;
  void puff(glm::vec3 at, glm::vec3 color, int amount, float speed, float size, float life, float spread,
            glm::vec3 gravity, bool cubes);
  uint64_t jump_frame_ = 0, dodge_frame_ = 0, potion_frame_ = 0;
  bool attack_on_ui_ = false;  // the held attack press began over the HUD
  std::array<uint64_t, kSkillSlots> skill_frame_{};
  HeroSkillLooks looks_{*this};
};

}  // namespace vo::actors
