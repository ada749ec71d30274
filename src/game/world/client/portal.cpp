/*
 * Builds a usable glow with a light and a hint, with or without a stone arch, and animates it.
 * enter() reads the creator's fields once and process() then pulses the glow and shows the hint by
 * the hero's distance. interact() does not test that distance itself; near_player() answers it for
 * the caller.
 */
#include "game/world/client/portal.h"

#include <cmath>

#include "game/models/client/floating_label.h"
#include "game/models/client/vox_kit.h"
#include "game/world/interaction_rules.h"

namespace vo::world {

// Swings between 0.23 and 0.47 and repeats about every 2.1 time units, so the glow never vanishes
// or turns solid.
float portal_glow_alpha(double t) { return float(0.35 + 0.12 * std::sin(3.0 * t)); }

std::string portal_hint_text(const std::string& label, const std::string& subtitle) {
  return subtitle.empty() ? label : label + "\n" + subtitle;
}

Portal::Portal() : Node3D("Portal") {}

bool Portal::near_player() const { return hero_within(hero, global_position(), NPC_REACH); }

// Both parts are optional: without sounds the action still runs, and without an action only the
// sound plays.
void Portal::interact() {
  if (sounds) sounds->play("portal");
  if (action) action();
}

void Portal::enter() {
  if (built_) return;
  built_ = true;
  add_to_group(kInteractableGroup);
  // 1. The stone arch with its steps, merged into one mesh.
  if (arch) {
    using models::vox::box;
    const models::Color stone{0.5f, 0.5f, 0.52f, 1.0f};
    auto* a = add<Node3D>("Arch");
    models::vox::MaterialList mats;
    // The pillars' inner faces stand at x -1.0 and 1.0. The pane below is 1.9 wide, which leaves a
    // gap of 0.05 on either side.
    for (float s : {-1.0f, 1.0f}) box(a, {0.6f, 3.0f, 0.6f}, {1.3f * s, 1.5f, 0.0f}, stone, mats);
    box(a, {3.2f, 0.6f, 0.7f}, {0.0f, 3.2f, 0.0f}, models::darken(stone, 0.1f), mats);
    box(a, {2.0f, 0.05f, 2.0f}, {0.0f, 0.03f, 0.6f}, {0.05f, 0.04f, 0.06f, 1.0f}, mats);
    // The steps go down and outward toward +z: their tops lie at 0, -0.2 and -0.4, and each is
    // darker than the one before.
    for (int i = 0; i < 3; ++i)
      box(a, {1.8f, 0.2f, 0.4f}, {0.0f, -0.1f - 0.2f * i, 0.3f + 0.4f * i}, models::darken(stone, 0.3f + 0.15f * i),
          mats);
    models::vox::bake(a);
  }
  // 2. The glow: a flat pane filling the arch, or a free-standing box that turns.
  glow_mat_ = render::make_unshaded({color, 0.45f}, render::Blend::Alpha);
  glow_mat_->cast_shadow = false;
  const glm::vec3 size = arch ? glm::vec3(1.9f, 2.5f, 0.1f) : glm::vec3(1.2f, 2.2f, 1.2f);
  glow = add<render::MeshInstance3D>(render::Mesh::from_data(render::mesh_box(size)), glow_mat_, "Glow");
  // The heights keep the glow on the ground: the pane spans 0.05 to 2.55, under the lintel's lower
  // edge at 2.9, and the free box spans 0 to 2.2.
  glow->set_position({0.0f, arch ? 1.3f : 1.1f, 0.0f});
  // 3. The light.
  light = add<render::PointLight3D>("Light");
  light->color = color;
  light->energy = 1.5f;
  light->range = 6.0f;
  light->set_position({0.0f, 1.5f, 0.0f});
  light->distance_fade = true;
  light->fade_begin = 95.0f;
  light->fade_length = 25.0f;
  // 4. The hint, shown only while the hero is near.
  hint = models::floating_label(this, "Hint", 0.0011f, 28, 8);
  hint->set_text(portal_hint_text(label_text, subtitle));
  hint->set_position({0.0f, arch ? 4.0f : 2.8f, 0.0f});
  hint->set_alpha(0.01f);
  hint->hide();
}

void Portal::process(double dt) {
  t += dt;
  if (hint) {
    const bool near = near_player();
    if (near && !hint_shown_) hint->set_alpha(1.0f);
    // Once set, this stays set, so the alpha is raised only at the first approach; later ones just
    // show and hide the label.
    hint_shown_ = hint_shown_ || near;
    if (near) hint->show();
    else hint->hide();
  }
  // Only the free box turns, one radian per time unit; a turning pane would cut through the
  // pillars.
  if (glow && !arch) glow->set_rotation_y(float(t));
  if (glow_mat_) glow_mat_->albedo.a = portal_glow_alpha(t);
}

}  // namespace vo::world
