// The look of a boss or titan, a child node of its Boss: the titan's model tinted toward its
// colour, the kind's own model (the herald wearing the golem's, in violet), or a box golem or box
// goblin king when no model file is found; the telegraph shapes of the running attack on the
// shared telegraph material; and every frame the turn, the walk, the raised arms of a windup or a
// charge, the hit flash and the enraged glow.
#pragma once
#include <vector>

#include "game/actors/boss.h"
#include "game/models/client/vox_kit.h"
#include "game/models/client/vox_loader.h"
#include "platform/render/nodes.h"

namespace vo::actors {

class BossLook : public Node3D {
 public:
  // `tele_mat` is the world's shared telegraph material (one of the same look is made without).
  explicit BossLook(render::MaterialRef tele_mat = nullptr);

  // Builds the model from the parent boss (done on the first frame otherwise).
  void build();
  bool built() const { return built_; }
  // The model came from a file (the titan's, or the kind's own).
  bool from_file() const { return from_file_; }
  // Telegraph meshes shown this frame.
  int shown_teles() const;

  models::Joints joints;
  models::vox::MaterialList body_mats;  // flash and glow act on these
  models::vox::MaterialList eye_mats;   // box eyes, which never flash
  Node3D* model = nullptr;
  glm::vec3 base_glow{0.0f};  // the titan's or herald's own glow, under the flash

 protected:
  void process(double dt) override;

 private:
  Boss* boss() const;
  void build_box_golem();
  void build_box_king();
  void animate(Boss& b, double dt);
  void sync_teles(const Boss& b);

  render::MaterialRef tele_mat_;
  std::vector<render::MeshInstance3D*> circles_, rects_, rings_;
  bool built_ = false;
  bool from_file_ = false;
  float yaw_ = 0;
};

}  // namespace vo::actors
