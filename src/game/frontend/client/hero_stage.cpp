/*
 * Renders an animated hero into an off-screen picture and shows it in a widget. PreviewStage owns
 * the model, its yaw and its idle motion; HeroStage adds the room, the accent lights and the
 * pop-in of a new hero. StageView connects them to the interface: its update steps the stage,
 * requests a frame and matches the picture's resolution, while its events set `dragging` and turn
 * the hero. A derived stage must create hero_root_ before build_hero is called.
 */
#include "game/frontend/client/hero_stage.h"

#include <algorithm>
#include <cmath>

#include <glm/trigonometric.hpp>

#include "game/frontend/screen_rules.h"
#include "game/models/client/vox_kit.h"
#include "platform/scene/tween.h"
#include "platform/ui/layer.h"

namespace vo::frontend {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The dais tiers add up to 0.56, and the plate, 0.06 thick and centred 0.03 higher, ends at 0.62,
// where the hero stands. Changing the heights in build_room means changing this too.
constexpr float kPlateTop = 0.62f;
const glm::vec3 kViolet{0.62f, 0.38f, 1.0f};

// The angle from `a` to `b` along the shorter arc.
double short_arc(double a, double b) {
  // fmod leaves a value within one full turn either way, so a single correction brings it into
  // -pi..pi. From 3 to -3 the raw difference is -6, which becomes about 0.28, the short way across
  // pi.
  double d = std::fmod(b - a, 2.0 * kPi);
  if (d > kPi) d -= 2.0 * kPi;
  if (d < -kPi) d += 2.0 * kPi;
  return d;
}

}  // namespace

render::MeshInstance3D* stage_glow_box(Node* parent, glm::vec3 size, glm::vec3 pos, glm::vec3 color, float factor,
                                       models::vox::MaterialList& mats) {
  auto* b = models::vox::box(parent, size, pos, glm::vec4(color, 1.0f), mats);
  // Relies on box having just put this box's material at the end of `mats`.
  mats.back()->emission = color * factor;
  b->cast_shadow = false;
  return b;
}

render::PointLight3D* stage_light(Node3D* parent, glm::vec3 pos, glm::vec3 color, float energy, float range) {
  auto* l = parent->add<render::PointLight3D>("Light");
  l->set_position(pos);
  l->color = color;
  l->energy = energy;
  l->range = range;
  return l;
}

// ---- the turnable preview ----

PreviewStage::PreviewStage(std::string name, Motion motion)
    : render::RenderTarget(std::move(name), {640, 480}), yaw(motion.yaw), motion_(motion) {
  own_world = true;
}

// The old hero is only queued for removal, while model_ and joints_ switch to the new one at once,
// so step never animates the outgoing model. The new holder takes the current yaw, which keeps the
// facing when the class changes in mid-drag or mid-sway.
Node3D* PreviewStage::build_hero(const std::string& cls, const Value& app) {
  if (Node3D* old = model_.get()) old->queue_free();
  auto* holder = hero_root_->add<Node3D>("Hero");
  model_ = Ref<Node3D>(holder);
  models::vox::MaterialList mats;
  joints_ = models::rig_hero(cls, app, holder, mats);
  holder->set_rotation_y(float(-yaw));
  return holder;
}

// Time runs on during a drag, but the pull towards the swaying target pauses. After release the
// yaw eases back by the shorter arc. With follow 1.2 and 60 frames a second it closes 2% of the
// gap per frame; the cap at 1 stops a long frame from overshooting.
void PreviewStage::step(double dt) {
  t_ += dt;
  const Motion& mo = motion_;
  if (!dragging) {
    const double target = mo.yaw + mo.sway * std::sin(0.6 * t_);
    yaw += short_arc(yaw, target) * std::min(1.0, mo.follow * dt);
  }
  Node3D* m = model_.get();
  if (!m) return;
  m->set_rotation_y(float(-yaw));
  m->set_position({0.0f, float(mo.bob * std::sin(2.0 * t_)), 0.0f});
  // Joints are looked up by name, and one that the rig lacks or that is gone is skipped, so rigs
  // need not have them all.
  auto turn = [this](const char* name, glm::vec3 euler) {
    auto it = joints_.find(name);
    if (it != joints_.end())
      if (Node3D* j = it->second.get()) j->set_rotation(euler);
  };
  const double t = t_;
  // The arms mirror each other in roll, and the 0.6 phase offset keeps their swings from being
  // exact opposites. The bias shifts both swings the same way.
  turn("arm_l", {float(mo.arm_swing * std::sin(2 * t) - mo.arm_bias), 0.0f,
                 float(0.08 + mo.arm_roll_wave * std::sin(1.3 * t))});
  turn("arm_r", {float(-mo.arm_swing * std::sin(2 * t + 0.6) - mo.arm_bias), 0.0f,
                 float(-0.08 - mo.arm_roll_wave * std::sin(1.3 * t))});
  if (mo.head_turn != 0.0) turn("head", {0.0f, float(mo.head_turn * std::sin(0.7 * t)), 0.0f});
}

// ---- the hero stage ----

HeroStage::HeroStage(bool mobile) : PreviewStage("HeroStage", Motion{}) {
  msaa = mobile ? 0 : 4;
  auto env = std::make_shared<render::Environment>();
  env->background = render::Background::ClearColor;
  env->clear_color = {0.04f, 0.05f, 0.1f, 1.0f};
  env->ambient_color = {0.45f, 0.5f, 0.7f};
  env->ambient_energy = 0.35f;
  env->tonemap = render::Tonemap::Filmic;
  env->glow_enabled = true;
  env->glow_intensity = 0.5f;
  env->glow_threshold = 0.9f;
  env->fog_enabled = true;
  env->fog_mode = render::FogMode::Exponential;
  env->fog_color = {0.32f, 0.26f, 0.45f};
  env->fog_density = 0.025f;
  environment = env;
  scene_ = add<Node3D>("Study");
  build_room();
  hero_root_ = scene_->add<Node3D>("HeroRoot");
  hero_root_->set_position({0.0f, kPlateTop, 0.0f});

  auto* key = scene_->add<render::DirectionalLight3D>("Key");
  key->set_rotation({glm::radians(-40.0f), glm::radians(-30.0f), 0.0f});
  key->color = {1.0f, 0.88f, 0.7f};
  key->energy = 1.1f;
  key->shadow_enabled = true;
  key->shadow_max_distance = 20.0f;
  // These two are kept in rim_ and stay white until show_class gives them the class accent. The
  // light after them is not kept, so its warm colour never changes.
  rim_.push_back(stage_light(scene_, {-1.1f, 2.4f, 1.2f}, {1, 1, 1}, 3.0f, 4.0f));
  rim_.push_back(stage_light(scene_, {1.1f, 2.4f, 1.2f}, {1, 1, 1}, 3.0f, 4.0f));
  stage_light(scene_, {0.0f, 2.6f, -2.2f}, {1.0f, 0.85f, 0.65f}, 1.2f, 6.0f);

  camera_ = scene_->add<render::Camera3D>("Camera");
  camera_->projection = render::Projection::Perspective;
  camera_->fov_deg = 30.0f;
  camera_->near = 0.1f;
  camera_->far = 60.0f;
  camera_->set_position({0.0f, 1.9f, -6.4f});
  camera_->look_at({0.0f, 1.45f, 0.0f});
  set_camera(camera_);
}

void HeroStage::build_room() {
  using models::vox::box;
  auto& m = mats_;
  // Floor: 13 by 11 stone tiles, shaded in a fixed pattern.
  auto* floor = scene_->add<Node3D>("Floor");
  for (int x = -6; x <= 6; ++x)
    for (int z = -3; z <= 7; ++z) {
      // C++ remainders keep the sign, so 5 is added and the remainder taken again to get 0..4.
      // Tile (-6, -3) gives -81, then -1, then 4, and f = 1.02; over the floor f runs from 0.78 to
      // 1.02.
      const float f = 0.9f + 0.06f * float(((x * 7 + z * 13) % 5 + 5) % 5 - 2);
      box(floor, {0.98f, 0.1f, 0.98f}, {float(x), -0.05f, float(z)}, glm::vec4(0.22f * f, 0.21f * f, 0.26f * f, 1), m);
    }
  // The dais: three tiers of ten segments and the rune plate turned 45 degrees.
  auto* dais = scene_->add<Node3D>("Dais");
  const float radius[3] = {1.45f, 1.15f, 0.85f};
  const float height[3] = {0.2f, 0.2f, 0.16f};
  float base = 0.0f;
  for (int tier = 0; tier < 3; ++tier) {
    const float r = radius[tier], h = height[tier];
    const glm::vec4 stone = tier % 2 ? glm::vec4(0.36f, 0.34f, 0.4f, 1) : glm::vec4(0.3f, 0.29f, 0.35f, 1);
    for (int s = 0; s < 10; ++s) {
      auto* seg = models::vox::pivot(dais, {0.0f, base + h * 0.5f, 0.0f});
      seg->set_rotation_y(float(2.0 * kPi * s / 10.0));
      // Each segment reaches from the centre to r and is as wide as one side of a ten-sided ring:
      // for r = 1.45 that is 0.942, plus 0.02 so that neighbours overlap without gaps.
      box(seg, {2.0f * r * std::tan(float(kPi / 10.0)) + 0.02f, h, r}, {0.0f, 0.0f, r * 0.5f}, stone, m);
    }
    base += h;
  }
  auto* plate = models::vox::pivot(dais, {0.0f, base + 0.03f, 0.0f});
  plate->set_rotation_y(float(kPi / 4.0));
  stage_glow_box(plate, {1.0f, 0.06f, 1.0f}, {0, 0, 0}, kViolet, 1.6f, m);
  // Four clusters of three crystals, each with a small light.
  const glm::vec3 spots[4] = {{-2.0f, 0, 0.6f}, {2.0f, 0, 0.6f}, {-1.5f, 0, 2.3f}, {1.5f, 0, 2.3f}};
  auto* crystals = scene_->add<Node3D>("Crystals");
  for (const glm::vec3& c : spots) {
    for (int i = 0; i < 3; ++i) {
      const float h = 0.35f + 0.22f * float(i);
      // Heights are 0.35, 0.57 and 0.79, each centred at half its height so that the crystal
      // stands on the floor. Their materials go to crystal_mats_, not mats_, because step pulses
      // everything in that list.
      stage_glow_box(crystals, {0.16f, h, 0.16f}, c + glm::vec3(0.18f * float(i - 1), h * 0.5f, 0.08f * float(i % 2)),
               kViolet, 1.5f, crystal_mats_);
    }
    stage_light(crystals, c + glm::vec3(0, 0.6f, 0), kViolet, 0.8f, 2.2f);
  }
  // Back wall with a dark doorway, and four bookcases in front of it.
  auto* wall = scene_->add<Node3D>("Wall");
  box(wall, {13.0f, 5.0f, 0.4f}, {0.0f, 2.5f, 5.6f}, glm::vec4(0.17f, 0.15f, 0.2f, 1), m);
  box(wall, {1.4f, 2.6f, 0.1f}, {0.0f, 1.3f, 5.36f}, glm::vec4(0.02f, 0.02f, 0.03f, 1), m);
  const glm::vec4 books[6] = {{0.55f, 0.16f, 0.14f, 1}, {0.18f, 0.3f, 0.5f, 1}, {0.2f, 0.42f, 0.22f, 1},
                              {0.6f, 0.46f, 0.2f, 1},   {0.36f, 0.2f, 0.44f, 1}, {0.5f, 0.36f, 0.26f, 1}};
  const float cases[4] = {-4.4f, -2.3f, 2.3f, 4.4f};
  // Runs on across shelves and cases, so they differ from one another yet come out the same on
  // every run.
  int n = 0;
  for (float cx : cases) {
    auto* bc = scene_->add<Node3D>("Bookcase");
    bc->set_position({cx, 0.0f, 4.9f});
    const glm::vec4 wood{0.3f, 0.2f, 0.12f, 1};
    box(bc, {1.9f, 3.3f, 0.1f}, {0, 1.65f, 0.25f}, models::darken(wood, 0.3f), m);
    box(bc, {0.1f, 3.3f, 0.55f}, {-0.9f, 1.65f, 0}, wood, m);
    box(bc, {0.1f, 3.3f, 0.55f}, {0.9f, 1.65f, 0}, wood, m);
    for (int shelf = 0; shelf < 5; ++shelf) {
      const float y = 0.1f + 0.64f * float(shelf);
      box(bc, {1.7f, 0.06f, 0.5f}, {0, y, 0}, wood, m);
      float x = -0.8f;
      // Fills the shelf from the left until the next book would pass 0.8. The first book, n = 1,
      // is 0.1 wide and 0.49 high. Widths are at least 0.07, so the loop ends, and the tallest
      // book stops 0.09 below the next shelf. The book that does not fit still uses up its number.
      while (true) {
        ++n;
        const float w = 0.07f + 0.03f * float(n % 4), h = 0.34f + 0.05f * float((n * 3) % 4);
        if (x + w > 0.8f) break;
        box(bc, {w - 0.01f, h, 0.36f}, {x + w * 0.5f, y + 0.03f + h * 0.5f, -0.02f}, books[(n * 5) % 6], m);
        x += w;
      }
    }
  }
  // Six candles: four on the floor around the dais, two high in front of the bookcases.
  const glm::vec3 candles[6] = {{-1.9f, 0, -1.0f}, {1.9f, 0, -1.0f}, {-2.6f, 0, 1.6f},
                                {2.6f, 0, 1.6f},   {-3.35f, 2.5f, 4.4f}, {3.35f, 2.5f, 4.4f}};
  auto* cn = scene_->add<Node3D>("Candles");
  for (const glm::vec3& c : candles) {
    box(cn, {0.12f, 0.36f, 0.12f}, c + glm::vec3(0, 0.18f, 0), glm::vec4(0.9f, 0.86f, 0.74f, 1), m);
    stage_glow_box(cn, {0.06f, 0.1f, 0.06f}, c + glm::vec3(0, 0.42f, 0), {1.0f, 0.7f, 0.3f}, 3.0f, m);
    // Kept so that step can flicker the light; the glowing flame box itself stays constant.
    candles_.push_back(stage_light(cn, c + glm::vec3(0, 0.6f, 0), {1.0f, 0.72f, 0.4f}, 1.0f, 3.5f));
  }
}

// pop_t_ counts the seconds of the pop-in, and -1 means none is running, so a call without `pop`
// also cancels one in progress. The scale starts at 0.001 because a scale of zero would flatten
// the model's transform.
void HeroStage::show_class(const std::string& cls, const Value& app, glm::vec3 acc, bool pop) {
  for (render::PointLight3D* l : rim_) l->color = acc;
  Node3D* holder = build_hero(cls, app);
  pop_t_ = pop ? 0.0 : -1.0;
  holder->set_scale(glm::vec3(pop ? 0.001f : 1.0f));
}

void HeroStage::step(double dt) {
  // Recomputed on every step because the view can resize the picture at any time; the
  // constructor's 30 degrees only holds until the first step.
  camera_->fov_deg = float(stage_fov(glm::vec2(size())));
  PreviewStage::step(dt);
  if (Node3D* m = model(); m && pop_t_ >= 0.0) {
    pop_t_ += dt;
    // The Back curve overshoots full size before settling. At 0.35 s the scale is set to exactly 1
    // and the timer switched off.
    const double k = pop_t_ >= 0.35 ? 1.0 : ease(pop_t_ / 0.35, Trans::Back, Ease::Out);
    m->set_scale(glm::vec3(float(std::max(0.001, k))));
    if (pop_t_ >= 0.35) pop_t_ = -1.0;
  }
  const double t = time();
  // Each energy is computed afresh from the time, so nothing drifts. It stays within 0.77..1.23,
  // and the index shifts the phase so that the candles do not flicker together. The crystals below
  // work alike, with a factor of 1 to 2.
  for (size_t i = 0; i < candles_.size(); ++i)
    candles_[i]->energy = float(1.0 + 0.15 * std::sin(9 * t + 1.7 * double(i)) + 0.08 * std::sin(23 * t + double(i)));
  for (size_t i = 0; i < crystal_mats_.size(); ++i)
    crystal_mats_[i]->emission = kViolet * float(1.5 + 0.5 * std::sin(2 * t + 0.5 * double(i)));
}

// ---- the view ----

StageView::StageView(PreviewStage* stage) : ui::Widget("StageView"), stage_(stage) {
  mouse_filter = ui::MouseFilter::Stop;
}

void StageView::update(double dt) {
  PreviewStage* s = stage_.get();
  if (!s) return;
  // With `drives` off the view still shows and resizes the picture, but something else must step
  // the stage and request frames. Two driving views on one stage would advance it twice per frame.
  if (drives) {
    s->step(dt);
    s->request_frame();
  }
  // The picture has as many pixels as the view covers on the window, scaled panels included.
  const float scale = (layer() ? layer()->scale() : 1.0f) * global_scale();
  // A view 400 wide with a layer scale of 1.5 and a global scale of 0.8 gets 480 pixels. The floor
  // of 16 keeps the target valid while the view is collapsed or not yet laid out.
  const glm::ivec2 px{std::max(16, int(size.x * scale)), std::max(16, int(size.y * scale))};
  if (px != s->size()) s->set_size(px);
}

void StageView::draw(ui::Painter& p) {
  if (PreviewStage* s = stage_.get()) p.image(s->texture(), {0, 0}, size);
}

void StageView::on_event(ui::UiEvent& e) {
  PreviewStage* s = stage_.get();
  if (!s) return;
  switch (e.type) {
    case ui::UiEvent::PointerDown:
      // Other buttons return unconsumed, so they neither start nor end a drag.
      if (e.button != 1) return;
      s->dragging = true;
      last_x_ = e.pos.x;
      e.consumed = true;
      return;
    case ui::UiEvent::PointerUp:
      if (e.button != 1) return;
      s->dragging = false;
      e.consumed = true;
      return;
    case ui::UiEvent::PointerMove:
      if (s->dragging) {
        // The movement is multiplied by the layer's scale, so the turn depends on the window
        // pixels covered and feels the same at any interface scale.
        const float scale = layer() ? layer()->scale() : 1.0f;
        s->drag((e.pos.x - last_x_) * scale);
        last_x_ = e.pos.x;
        e.consumed = true;
      }
      return;
    default:
      return;
  }
}

}  // namespace vo::frontend
