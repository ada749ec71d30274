/*
 * Gives a loot pickup its visible form from the kind, item and rarity of the parent LootPickup.
 * The static helpers choose size, colour and beam height, build() turns them into meshes once, and
 * process() then copies the pickup's bob and turn to the body. Without a LootPickup parent,
 * build() and process() do nothing.
 */
#include "game/actors/client/loot_look.h"

#include "game/data/game_data.h"

namespace vo::actors {

glm::vec3 LootLook::box_size(const LootPickup& p) {
  switch (p.kind()) {
    case LootPickup::Kind::gold: return {0.22f, 0.12f, 0.22f};
    case LootPickup::Kind::ether: return {0.16f, 0.26f, 0.16f};
    case LootPickup::Kind::item: break;
  }
  // Gold and ether have returned above, so an item pickup must have its p.item set.
  return p.item->is_rune() ? glm::vec3(0.24f, 0.3f, 0.08f) : glm::vec3(0.34f, 0.26f, 0.26f);
}

glm::vec3 LootLook::box_color(const LootPickup& p) {
  switch (p.kind()) {
    case LootPickup::Kind::gold: return {1.0f, 0.82f, 0.25f};
    case LootPickup::Kind::ether: return {0.45f, 0.9f, 1.0f};
    case LootPickup::Kind::item: break;
  }
  return data::rarity_color(p.item->rarity);
}

float LootLook::beam_height(const LootPickup& p) {
  if (p.kind() != LootPickup::Kind::item || p.item->rarity < 1) return 0.0f;
  return 2.2f + float(p.item->rarity);
}

void LootLook::build() {
  LootPickup* p = pickup();
  if (built_ || !p) return;
  built_ = true;
  glm::vec3 col = box_color(*p);
  body = add<Node3D>("Body");
  auto mat = render::make_lit(glm::vec4(col, 1.0f));
  mat->emission = col * 0.6f;
  box = body->add<render::MeshInstance3D>(render::Mesh::from_data(render::mesh_box(box_size(*p))), mat, "Box");
  if (float h = beam_height(*p); h > 0) {
    auto glow = render::make_unshaded(glm::vec4(col, 0.45f), render::Blend::Alpha);
    glow->cast_shadow = false;
    beam = add<render::MeshInstance3D>(render::Mesh::from_data(render::mesh_box({0.08f, h, 0.08f})), glow, "Beam");
    beam->cast_shadow = false;
    // Half its height up, the beam's foot rests at the pickup's origin: rarity 2 gives h 4.2 and a
    // centre at 2.1.
    beam->set_position({0, h / 2.0f, 0});
  }
  // built_ is already true here, so this places the body without coming back into build().
  process(0.0);
}

void LootLook::process(double dt) {
  LootPickup* p = pickup();
  if (!p) return;
  if (!built_) build();
  body->set_position({0, float(p->bob_height()), 0});
  body->set_rotation({0, float(p->bob_turn()), 0});
}

}  // namespace vo::actors
