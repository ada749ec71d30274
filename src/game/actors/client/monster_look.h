// The ordinary monster's look, a child node of its Monster: the kind's voxel model on its joints
// (or the small armed box goblin when the model file is missing), the nameplate, the health bar,
// the telegraph disc of its strike, and every frame the turn, walk cycle, raised strike arm,
// hit flash, frozen glow and stunned wobble.
#pragma once
#include <string>

#include "game/actors/monster.h"
#include "game/models/client/vox_kit.h"
#include "game/models/client/vox_loader.h"
#include "platform/render/nodes.h"
#include "platform/render/text.h"

namespace vo::actors {

class MonsterLook : public Node3D {
 public:
  // `hero_level` colours the nameplate; `tele_mat` is the world's shared telegraph material
  // (a material of the same look is made when none is given).
  MonsterLook(int hero_level, render::MaterialRef tele_mat = nullptr);

  // Builds everything from the parent monster's set-up (done on the first frame otherwise).
  void build();
  bool built() const { return built_; }
  // True when the model came from the kind's file; false for the box goblin.
  bool from_file() const { return from_file_; }

  models::Joints joints;
  models::vox::MaterialList body_mats;  // flash, tints and glows act on these
  models::vox::MaterialList eye_mats;   // the box goblin's eyes, which never flash
  Node3D* model = nullptr;
  render::Label3D* nameplate = nullptr;
  render::MeshInstance3D* bar_back = nullptr;
  render::MeshInstance3D* bar_front = nullptr;
  render::MeshInstance3D* tele = nullptr;

 protected:
  void process(double dt) override;

 private:
  Monster* monster() const;
  void build_box_goblin();
  void animate(Monster& m, double dt);

  int hero_level_;
  render::MaterialRef tele_mat_;
  bool built_ = false;
  bool from_file_ = false;
  double walk_t_ = 0;
  float yaw_ = 0;
};

}  // namespace vo::actors
