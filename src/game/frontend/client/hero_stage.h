// The hero previews. The hero stage: a small candle-lit study drawn into an off-screen picture
// with a 3D world of its own (tiled floor, stepped dais with a glowing rune plate, crystals,
// bookcases, a back wall with a doorway, six candles) and one hero standing on the plate,
// swaying, breathing and turned by dragging. `StageView` is the widget that shows a preview's
// picture and takes the drag.
#pragma once
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "core/value.h"
#include "game/models/client/vox_loader.h"
#include "platform/render/nodes.h"
#include "platform/ui/widget.h"

namespace vo::frontend {

// The stages' set pieces: a box of the box kit that glows in its colour by `factor`, casting no
// shadow; a point light.
render::MeshInstance3D* stage_glow_box(Node* parent, glm::vec3 size, glm::vec3 pos, glm::vec3 color, float factor,
                                       models::vox::MaterialList& mats);
render::PointLight3D* stage_light(Node3D* parent, glm::vec3 pos, glm::vec3 color, float energy, float range);

// A turnable hero preview: an off-screen picture with a 3D world of its own, a holder the hero
// model stands on, and the hero's gentle sway, bob and arm swing, turned by dragging. The stages
// differ in their set and in the figures of their motion.
class PreviewStage : public render::RenderTarget {
 public:
  struct Motion {
    double yaw = 0.35;        // the rest turn, radians
    double sway = 0.4;        // the rest turn swings by this much, at 0.6 radians a second
    double follow = 1.5;      // share of the remaining angle closed per second
    double bob = 0.02;        // the model's rise and fall above the holder
    double drag_rate = 0.012;  // radians per pixel of horizontal drag
    double arm_swing = 0.08, arm_bias = 0.12, arm_roll_wave = 0.03, head_turn = 0.15;
  };

  Node3D* model() const { return model_.get(); }
  Node3D* hero_root() const { return hero_root_; }
  const models::Joints& joints() const { return joints_; }
  double yaw;
  bool dragging = false;
  // Turns the hero by a horizontal drag of `dx` pixels.
  void drag(float dx) { yaw -= motion_.drag_rate * dx; }
  double time() const { return t_; }
  // One frame of the motion.
  virtual void step(double dt);

 protected:
  PreviewStage(std::string name, Motion motion);
  // Frees the current model (at the end of the frame) and builds the hero into a new one under
  // the holder, at full size and turned by the current yaw.
  Node3D* build_hero(const std::string& cls, const Value& app);
  Node3D* hero_root_ = nullptr;

 private:
  Motion motion_;
  Ref<Node3D> model_;
  models::Joints joints_;
  double t_ = 0.0;
};

class HeroStage : public PreviewStage {
 public:
  explicit HeroStage(bool mobile = false);

  // Shows the hero of a class with a look, the rim lights tinted with `acc`; `pop` grows the new
  // model in with a short bounce.
  void show_class(const std::string& cls, const Value& app, glm::vec3 acc, bool pop = true);
  const std::vector<render::PointLight3D*>& candles() const { return candles_; }
  const std::vector<render::PointLight3D*>& rim() const { return rim_; }
  void step(double dt) override;

 protected:
  void process(double dt) override { step(dt); }

 private:
  void build_room();
  Node3D* scene_ = nullptr;
  models::vox::MaterialList mats_, crystal_mats_;
  std::vector<render::PointLight3D*> candles_, rim_;
  render::Camera3D* camera_ = nullptr;
  double pop_t_ = -1.0;
};

// The widget that shows a stage's picture at its own size and turns the hero by left-button or
// touch drags.
class StageView : public ui::Widget {
 public:
  explicit StageView(PreviewStage* stage);
  PreviewStage* stage() const { return stage_.get(); }
  // The view steps its stage and asks it for a picture each frame it is shown, so a hidden view
  // leaves the stage's clock and rendering paused (the stages of the front-end screens step
  // themselves instead).
  bool drives = false;
  void update(double dt) override;
  void draw(ui::Painter& p) override;
  void on_event(ui::UiEvent& e) override;

 private:
  Ref<PreviewStage> stage_;
  float last_x_ = 0.0f;
};

}  // namespace vo::frontend
