// The minimap: the terrain's map image around the hero in the open world (a blank field inside
// the instances), the markers over it, placed 20 times a second and drawn every frame from that
// placement, and the region panel's emblem.
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "core/utf8.h"
#include "game/actors/combatant.h"
#include "game/world/client/hud.h"
#include "game/world/client/world_hub.h"

namespace vo::world {

void Hud::set_region(const std::string& name, bool dungeon, bool raid) {
  region_name = name;
  in_dungeon = dungeon;
  region_title->set_text(utf8::to_upper(name));
  if (!world) return;
  if (dungeon || raid) {
    // Inside an instance the map is blank and the markers lie in a 66-unit square: the crypt's
    // plan anchors its cell (0, 0) at pixel (1, 33); the other instances centre on their origin.
    const glm::vec3 o = world->place().instance_origin;
    map_image->texture = nullptr;
    marker_origin = raid ? glm::vec2(o.x - 33.0f, o.z - 33.0f) : glm::vec2(o.x - 1.0f, o.z - 33.0f);
    marker_n = 66.0f;
  } else {
    map_image->texture = world->streaming().vox ? world->streaming().vox->map_texture : nullptr;
    map_image->modulate = {1, 1, 1, 1};
    marker_n = float(MAP_WINDOW);
  }
  map_ready_ = true;
  place_markers();
}

void Hud::follow_player() {
  if (!world || in_dungeon || !world->hero().has_hero()) return;
  const glm::vec3 p = world->hero().position();
  marker_origin = window_origin({p.x, p.z});
  const glm::vec4 r = map_view_rect(marker_origin);
  const float side = float(terrain::MAP_SIZE);
  map_image->uv = {r.x / side, r.y / side, (r.x + r.z) / side, (r.y + r.w) / side};
}

void Hud::place_markers() {
  markers_.clear();
  if (!world || !map_ready_ || !world->hero().has_hero() || !tree()) return;
  const float side = float(MAP_SIZE);
  auto at = [&](glm::vec3 w) { return to_overlay({w.x, w.z}, marker_origin, marker_n, side); };
  // Monsters and bosses.
  for (Node* n : tree()->group(actors::kEnemyGroup)) {
    const actors::Combatant* c = actors::as_combatant(n);
    if (!c || !c->alive()) continue;
    const glm::vec2 p = at(c->world_position());
    if (!inside(p, side)) continue;
    const bool boss = n->is_in_group("boss");
    markers_.push_back({Marker::Square, p, boss ? 7.0f : 3.0f,
                        boss ? glm::vec4(0.8f, 0.3f, 1.0f, 1.0f) : glm::vec4(0.95f, 0.25f, 0.2f, 1.0f)});
  }
  // Usable objects.
  for (Node* n : tree()->group("interactable"))
    if (auto* n3 = dynamic_cast<Node3D*>(n)) {
      const glm::vec2 p = at(n3->global_position());
      if (inside(p, side)) markers_.push_back({Marker::Outline, p, 6.0f, {0.65f, 0.45f, 1.0f, 1.0f}});
    }
  // The tracked quest's target, when inside.
  if (world->parts().quest_target)
    if (std::optional<glm::vec3> t = world->parts().quest_target()) {
      const glm::vec2 p = at(*t);
      if (inside(p, side)) markers_.push_back({Marker::Dot, p, 4.0f, {1.0f, 0.85f, 0.3f, 1.0f}});
    }
  // The waypoint, always: a far one sits on the edge in its direction.
  if (world->waypoint) {
    const glm::vec2 p = clamp_into(at(*world->waypoint), side, 5.0f);
    markers_.push_back({Marker::Dot, p, 5.5f, {0.02f, 0.1f, 0.08f, 1.0f}});
    markers_.push_back({Marker::Dot, p, 4.0f, {WAY_COL, 1.0f}});
  }
  // The player: a white arrow along its facing over a blue dot.
  const actors::HeroState* h = world->hero().hero_state();
  glm::vec2 f = h ? glm::vec2(h->facing.x, h->facing.z) : glm::vec2(0.0f, -1.0f);
  const float fl = glm::length(f);
  f = fl > 1e-4f ? f / fl : glm::vec2(0.0f, -1.0f);
  markers_.push_back({Marker::Player, at(world->hero().position()), 0.0f, {1, 1, 1, 1}, f});
}

void Hud::paint_markers(ui::Painter& p) const {
  for (const Marker& m : markers_) switch (m.kind) {
      case Marker::Square:
        p.rect(m.at - glm::vec2(m.size * 0.5f), glm::vec2(m.size), m.color);
        break;
      case Marker::Outline:
        p.rect_outline(m.at - glm::vec2(m.size * 0.5f), glm::vec2(m.size), m.color, 1.5f);
        break;
      case Marker::Dot:
        p.circle(m.at, m.size, m.color, 14);
        break;
      case Marker::Player: {
        const glm::vec2 across{-m.dir.y, m.dir.x};
        p.triangle(m.at + m.dir * 7.0f, m.at + across * 4.0f, m.at - across * 4.0f, m.color);
        p.circle(m.at, 2.5f, {0.3f, 0.75f, 1.0f, 1.0f}, 10);
        break;
      }
    }
}

void paint_emblem(ui::Painter& p, glm::vec2 size, glm::vec4 col) {
  const glm::vec2 c = size * 0.5f;
  const float r = std::min(size.x, size.y) * 0.5f - 2.0f;
  const std::vector<glm::vec2> diamond = {c + glm::vec2(0, -r), c + glm::vec2(r, 0), c + glm::vec2(0, r),
                                          c + glm::vec2(-r, 0)};
  p.polygon(diamond, {0.05f, 0.045f, 0.07f, 0.95f});
  for (size_t i = 0; i < 4; ++i) p.line(diamond[i], diamond[(i + 1) % 4], col, 2.0f);
  p.circle(c, r * 0.22f, col, 18);
  for (int i = 0; i < 8; ++i) {
    const float a = glm::quarter_pi<float>() * float(i);
    const glm::vec2 d{std::cos(a), std::sin(a)};
    p.line(c + d * (r * 0.32f), c + d * (r * 0.5f), col, 2.0f);
  }
}

}  // namespace vo::world
