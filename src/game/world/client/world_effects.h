// The world's combat feedback, a child of the hub: expanding rings, floating texts, cube bursts,
// bouncing shards, the red telegraph disc, camera shake (through the camera rig) and the short
// global slow-down of heavy hits, plus the effect kit's slashes, shock waves, cracks, pillars
// and impacts. Everything it makes lives under it and frees itself; client-side only.
#pragma once
#include <vector>

#include "core/rng.h"
#include "game/actors/effects.h"
#include "game/models/client/fx.h"
#include "game/services/services.h"
#include "game/world/client/camera_rig.h"
#include "platform/render/nodes.h"

namespace vo::world {

class WorldEffects : public Node3D, public actors::Effects {
 public:
  WorldEffects(CameraRig& rig, services::Services services, render::MaterialRef tele_mat);

  // A new telegraph disc of radius 1 on the shared material; the caller places, scales and frees it.
  render::MeshInstance3D* make_tele();
  bool hitstop_on() const { return hitstop_on_; }
  fx::Kit kit();

  // actors::Effects
  void popup(std::string_view text, glm::vec3 at, glm::vec3 color, bool big = false) override;
  void burst(glm::vec3 at, glm::vec3 color, int count = 6, double spread = 1.0) override;
  void shatter(glm::vec3 at, const std::vector<glm::vec3>& colors, int count = 12) override;
  void ring(glm::vec3 at, double r, glm::vec3 color) override;
  void shake(double amount) override;
  void hitstop(double seconds) override;
  void slash(glm::vec3 at, glm::vec3 facing, glm::vec3 color, double r, double dur, double arc, double tilt) override;
  void shockwave(glm::vec3 at, double r, glm::vec3 color, double dur) override;
  void cracks(glm::vec3 at, double r, glm::vec3 color) override;
  void pillar(glm::vec3 at, double h, double r, glm::vec3 color, double dur) override;
  void impact(glm::vec3 at, double r, glm::vec3 color, bool big) override;

 protected:
  // A hit-stop running when the world goes restores the normal speed.
  void exit() override;

 private:
  CameraRig& rig_;
  services::Services services_;
  render::MaterialRef tele_mat_;
  Pcg32 rng_;
  bool hitstop_on_ = false;
};

}  // namespace vo::world
