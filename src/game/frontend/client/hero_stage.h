// The hero stage: a small candle-lit study drawn into an off-screen picture with a 3D world of
// its own (tiled floor, stepped dais with a glowing rune plate, crystals, bookcases, a back wall
// with a doorway, six candles) and one hero standing on the plate, swaying, breathing and turned
// by dragging. `StageView` is the widget that shows the picture and takes the drag.
#pragma once
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "core/value.h"
#include "game/models/client/vox_loader.h"
#include "platform/render/nodes.h"
#include "platform/ui/widget.h"

namespace vo::frontend {

class HeroStage : public render::RenderTarget {
 public:
  explicit HeroStage(bool mobile = false);

  // Shows the hero of a class with a look, the rim lights tinted with `acc`; `pop` grows the new
  // model in with a short bounce.
  void show_class(const std::string& cls, const Value& app, glm::vec3 acc, bool pop = true);
  Node3D* model() const { return model_.get(); }
  Node3D* hero_root() const { return hero_root_; }
  const models::Joints& joints() const { return joints_; }
  double yaw = 0.35;
  bool dragging = false;
  // Turns the hero by a horizontal drag of `dx` pixels.
  void drag(float dx) { yaw -= 0.012 * dx; }
  double time() const { return t_; }
  const std::vector<render::PointLight3D*>& candles() const { return candles_; }
  const std::vector<render::PointLight3D*>& rim() const { return rim_; }
  // One frame of the stage's motion.
  void step(double dt);

 protected:
  void process(double dt) override { step(dt); }

 private:
  void build_room();
  Node3D* scene_ = nullptr;
  Node3D* hero_root_ = nullptr;
  Ref<Node3D> model_;
  models::Joints joints_;
  models::vox::MaterialList mats_, crystal_mats_;
  std::vector<render::PointLight3D*> candles_, rim_;
  render::Camera3D* camera_ = nullptr;
  double t_ = 0.0, pop_t_ = -1.0;
};

// The widget that shows a stage's picture at its own size and turns the hero by left-button or
// touch drags.
class StageView : public ui::Widget {
 public:
  explicit StageView(HeroStage* stage);
  HeroStage* stage() const { return stage_.get(); }
  void update(double dt) override;
  void draw(ui::Painter& p) override;
  void on_event(ui::UiEvent& e) override;

 private:
  Ref<HeroStage> stage_;
  float last_x_ = 0.0f;
};

}  // namespace vo::frontend
