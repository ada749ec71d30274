/*
 * Builds a mining vein or herb patch out of small boxes, shows a hint while the hero is in reach,
 * and passes the node on when it is used. The definition picked at construction drives the label,
 * the colours and the skill test. enter() builds the look from the node's position, so the creator
 * must place the node first. process() then keeps the hint current until harvest() gives the spot
 * back and removes the node.
 */
#include "game/world/client/gather_node.h"

#include <cmath>
#include <cstdlib>

#include "game/actors/hero_body.h"
#include "game/data/text_format.h"
#include "game/models/client/floating_label.h"
#include "game/models/client/vox_kit.h"

namespace vo::world {

GatherHint gather_hint(const data::NodeDef& info, int skill) {
  // A skill equal to the requirement is enough: with 10 needed, 10 gets the action text and 9 gets
  // the "Requer" line.
  if (skill >= info.skill)
    return {data::fill("[F] %s", {info.action}) + "\n" + std::string(info.name), {1.0f, 1.0f, 1.0f}};
  // A profession without a table entry is shown by its raw id.
  const data::ProfessionDef* p = data::find_profession(info.prof);
  return {std::string(info.name) + "\n" +
              data::fill("Requer %s %d", {p ? p->name : info.prof, std::to_string(info.skill)}),
          GATHER_NEED_COL};
}

int gather_variation(glm::vec3 pos) {
  const int64_t x = std::lround(pos.x), y = std::lround(pos.y), z = std::lround(pos.z);
  const int64_t h = x * 73856093 ^ y * 19349663 ^ z * 83492791;
  // The remainder is taken before the absolute value, so the result fits an int. Position (1.4, 0,
  // 0) rounds to x = 1 and gives 73856093 % 1000003 = 855874.
  return int(std::llabs(h % 1000003));
}

namespace {
const data::NodeDef& node_info(std::string_view kind) {
  const data::NodeDef* d = data::find_node(kind);
  // The fallback is dereferenced unchecked, so the node table must contain "veio_cobre"; info_ is
  // then never null.
  return d ? *d : *data::find_node("veio_cobre");
}
}  // namespace

GatherNode::GatherNode(std::string_view kind) : Node3D("GatherNode"), info_(&node_info(kind)) {
  label_ = data::fill("[F] %s", {info_->action});
}

bool GatherNode::near_player() const { return hero_within(hero, global_position(), GATHER_REACH); }

void GatherNode::interact() {
  actors::HeroState* s = hero ? hero->hero_state() : nullptr;
  if (s) actors::start_gather(*s, this, hero->hero_events());
}

void GatherNode::harvest() {
  if (spot) {
    spot->node.reset();
    spot->respawn = GATHER_RESPAWN;
    // With the spot forgotten, a second call cannot restart its wait.
    spot = nullptr;
  }
  const data::MaterialDef* m = data::find_material(info_->mat);
  if (fx) fx->burst(global_position() + glm::vec3(0.0f, 0.5f, 0.0f), m ? m->color : glm::vec3(1.0f), 10, 0.8);
  queue_free();
}

void GatherNode::enter() {
  // Entering the tree again must not add a second look and hint.
  if (built_) return;
  built_ = true;
  add_to_group(kInteractableGroup);
  build_look();
  hint = models::floating_label(this, "Hint", 0.0011f, 26, 8);
  hint->set_text(label_ + "\n" + std::string(info_->name));
  hint->set_position({0.0f, 1.4f, 0.0f});
  hint->set_alpha(0.01f);
  hint->hide();
}

void GatherNode::build_look() {
  using models::vox::box;
  const data::MaterialDef* m = data::find_material(info_->mat);
  const models::Color c = models::rgb(m ? m->color.r : 1.0f, m ? m->color.g : 1.0f, m ? m->color.b : 1.0f);
  const int v = gather_variation(global_position());
  auto* root = add<Node3D>("Look");
  models::vox::MaterialList mats;
  // Lights the last material in the list, so it has to be called right after the box it is meant
  // for.
  auto glow = [&](float k) { mats.back()->emission = glm::vec3(c) * k; };
  if (info_->prof == "mineracao") {
    const bool crystal = info_->id == "veio_cristal";
    const models::Color rock = crystal ? models::rgb(0.3f, 0.3f, 0.36f) : models::rgb(0.42f, 0.41f, 0.43f);
    box(root, {0.9f, 0.45f, 0.75f}, {0.0f, 0.22f, 0.0f}, rock, mats);
    box(root, {0.6f, 0.35f, 0.5f}, {0.15f, 0.55f, 0.05f}, models::lighten(rock, 0.08f), mats);
    box(root, {0.4f, 0.25f, 0.4f}, {-0.3f, 0.5f, -0.15f}, models::darken(rock, 0.1f), mats);
    for (int i = 0; i < 5; ++i) {
      // The variation only turns the ring of chunks: 855874 % 10 starts it at 4 radians.
      const float a = 1.37f * float(i) + float(v % 10);
      const glm::vec3 at(0.38f * std::cos(a), 0.25f + 0.17f * float(i % 3), 0.32f * std::sin(a));
      if (!crystal) {
        box(root, glm::vec3(0.14f), at, c, mats);
        continue;
      }
      box(root, {0.12f, 0.288f, 0.12f}, at, c, mats)->set_rotation({0.3f * std::cos(a), a, 0.3f * std::sin(a)});
      glow(0.9f);
    }
  } else {
    const models::Color leaf = info_->id == "erva_raiz" ? models::rgb(0.36f, 0.38f, 0.28f) : models::rgb(0.22f, 0.42f, 0.18f);
    for (int i = 0; i < 6; ++i) {
      // Six steps of 1.05 radians make about one full turn, and the stalk heights cycle through
      // 0.4, 0.5 and 0.6.
      const float a = 1.05f * float(i) + float(v % 7);
      box(root, {0.07f, 0.4f + 0.1f * float(i % 3), 0.07f}, {0.16f * std::cos(a), 0.22f, 0.16f * std::sin(a)}, leaf, mats)
          ->set_rotation({0.35f * std::sin(a), 0.0f, -0.35f * std::cos(a)});
    }
    box(root, {0.45f, 0.18f, 0.45f}, {0.0f, 0.09f, 0.0f}, models::darken(leaf, 0.15f), mats);
    for (int i = 0; i < 4; ++i) {
      // No variation here: the four blossoms stand a quarter turn apart, in the same places on
      // each herb.
      const float a = 1.57f * float(i) + 0.4f;
      box(root, {0.13f, 0.11f, 0.13f}, {0.22f * std::cos(a), 0.5f + 0.12f * float(i % 2), 0.22f * std::sin(a)}, c, mats);
      if (info_->id == "erva_flor") glow(0.5f);
    }
  }
  models::vox::bake(root);
}

void GatherNode::process(double) {
  if (!hint) return;
  const bool near = near_player();
  hint->set_visible(near);
  if (!near) return;
  // Lifts the 0.01 alpha set in enter(), once, at the first approach.
  if (!hint_shown_) hint->set_alpha(1.0f);
  hint_shown_ = true;
  const actors::HeroState* s = hero ? hero->hero_state() : nullptr;
  // Worked out on each near frame, so a skill gained beside the node changes the hint at once;
  // without a hero state the skill counts as 0.
  const GatherHint h = gather_hint(*info_, s ? actors::prof_skill(*s, info_->prof) : 0);
  hint->set_text(h.text);
  hint->set_modulate({h.color, 1.0f});
}

}  // namespace vo::world
