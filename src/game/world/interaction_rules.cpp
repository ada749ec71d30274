/*
 * Answers interaction questions from plain values, changing no state. Role text comes from one
 * table lookup behind three accessors, and targets are chosen by a single pass that keeps the
 * earliest winner. Respawning and entrance placement fall back to a given point when nothing
 * better is found.
 */
#include "game/world/interaction_rules.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace vo::world {

namespace {
struct RoleText {
  std::string_view role, hint, verb;
  TalkOpens opens;
};
constexpr RoleText kRoles[] = {
    {"shop", "[F] Negociar", "Negociar", TalkOpens::Shop},
    {"forge", "[F] Forja", "Forja", TalkOpens::Forge},
    {"auction", "[F] Leilão", "Leilão", TalkOpens::Auction},
    {"arena", "[F] Arena", "Arena", TalkOpens::Arena},
};
// Kept out of kRoles because it is the fallback: "quest", an empty role and an unknown one all end
// here and open a dialog.
constexpr RoleText kQuest{"quest", "[F] Conversar", "Conversar", TalkOpens::Dialog};

const RoleText& role_text(std::string_view role) {
  for (const RoleText& r : kRoles)
    if (r.role == role) return r;
  return kQuest;
}

constexpr double kTau = 6.28318530717958647692;
}  // namespace

std::string_view npc_hint(std::string_view role) { return role_text(role).hint; }
std::string_view npc_verb(std::string_view role) { return role_text(role).verb; }
TalkOpens talk_opens(std::string_view role) { return role_text(role).opens; }

std::string_view interactable_verb(std::string_view label, std::string_view action_name) {
  if (!action_name.empty()) return action_name;
  if (label.find("Sair") != std::string_view::npos || label.find("Voltar") != std::string_view::npos) return "Sair";
  return "Entrar";
}

InteractChoice choose_interact(const std::vector<bool>& npc_near, const std::vector<bool>& other_near) {
  for (size_t i = 0; i < npc_near.size(); ++i)
    if (npc_near[i]) return {InteractChoice::Npc, i};
  for (size_t i = 0; i < other_near.size(); ++i)
    if (other_near[i]) return {InteractChoice::Interactable, i};
  return {};
}

std::optional<size_t> pick_tap(std::span<const TapCandidate> candidates, glm::vec2 at, glm::vec3 hero) {
  // Starting at the radius lets one strict comparison do two jobs: a target exactly 70 pixels away
  // is refused, and a later one at equal distance can't displace the earlier.
  float best = TAP_RADIUS;
  std::optional<size_t> pick;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const TapCandidate& c = candidates[i];
    if (!c.usable || c.behind || glm::distance(c.aim, hero) > TAP_MAX_DIST) continue;
    const float d = glm::distance(c.canvas, at);
    if (d < best) {
      best = d;
      pick = i;
    }
  }
  return pick;
}

// in_dungeon is true inside any instance, so the crypt has to be tested last; earlier it would
// capture the arena, house, raid and deep dungeon.
glm::vec3 respawn_point(const PlaceState& place, const InstancePoints& points) {
  auto from = [&](const std::function<glm::vec3()>& f) { return f ? f() : place.spawn_point; };
  if (place.in_arena) return from(points.arena);
  if (place.in_house) return from(points.house);
  if (place.in_raid) return from(points.raid);
  if (place.deep.valid()) return from(points.deep);
  if (place.in_dungeon) return from(points.crypt);
  return place.spawn_point;
}

glm::ivec2 dry_spot(const terrain::World& w, glm::ivec2 pref) {
  constexpr glm::ivec2 kLevel[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0, 3}, {2, 2}, {-2, 2}};
  for (int r = 0; r < 30; ++r) {
    // Ring 0 would have no candidates, so it gets one: pref itself. Ring 2 has 16, and its i = 1
    // (22.5 degrees) rounds from (1.85, 0.77) to (2, 1).
    const int n = std::max(1, 8 * r);
    for (int i = 0; i < n; ++i) {
      const double a = double(i) * kTau / double(n);
      const glm::ivec2 c = pref + glm::ivec2(int(std::round(std::cos(a) * r)), int(std::round(std::sin(a) * r)));
      if (w.is_wet(c.x, c.y) || w.in_clear_zone(c.x, c.y) || w.is_ocean(c.x, c.y)) continue;
      const int h = w.height_at(c.x, c.y);
      if (w.has_extra(c.x, h + 1, c.y) || w.has_extra(c.x, h + 2, c.y)) continue;
      bool flat = true;
      for (glm::ivec2 o : kLevel) {
        const glm::ivec2 q = c + o;
        if (w.height_at(q.x, q.y) != h || w.is_wet(q.x, q.y)) {
          flat = false;
          break;
        }
      }
      if (flat) return c;
    }
  }
  // This fallback has passed none of the tests above.
  return pref;
}

}  // namespace vo::world
