// The rules behind using things in the world, free of scene nodes: what a character's role shows
// and answers to, the interact button's word for a portal or node, which of several targets in
// reach is used, which on-screen target a tap takes, where a dead hero comes back, and the dry,
// flat cell near a preferred one where an entrance can stand.
#pragma once
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "game/terrain/world.h"
#include "game/world/place_state.h"

namespace vo::world {

// The crypt entrance cell on the continent.
inline constexpr glm::ivec2 ENTRANCE{-18, -16};
// Colour of the map waypoint.
inline constexpr glm::vec3 WAY_COL{0.3f, 1.0f, 0.85f};

// Reach of characters, portals and teleport stones.
inline constexpr float NPC_REACH = 2.8f;
// Characters farther than this from the hero are hidden (tested every NPC_FAR_TEST seconds).
inline constexpr float NPC_SHOW_DIST = 70.0f;
inline constexpr double NPC_FAR_TEST = 0.5;
// A tap takes the target whose projected point lies strictly closer than this (canvas pixels),
// among targets no farther than TAP_MAX_DIST from the hero.
inline constexpr float TAP_RADIUS = 70.0f;
inline constexpr float TAP_MAX_DIST = 40.0f;

// The floating hint of a role: "[F] Negociar", "[F] Forja", "[F] Leilão", "[F] Arena", else
// "[F] Conversar".
std::string_view npc_hint(std::string_view role);
// The interact button's word of a role: the hint without its key.
std::string_view npc_verb(std::string_view role);
// The interact button's word of a portal, stone or node: its own verb when it has one, else
// "Sair" when the label holds "Sair" or "Voltar", else "Entrar".
std::string_view interactable_verb(std::string_view label, std::string_view action_name);
// What a talk with a role opens.
enum class TalkOpens { Shop, Forge, Auction, Arena, Dialog };
TalkOpens talk_opens(std::string_view role);

// The target that the interact key uses: the first character in reach in build order, else the
// first interactable in reach in group order (characters always win; order, not closeness).
struct InteractChoice {
  enum Kind { None, Npc, Interactable } kind = None;
  size_t index = 0;
};
InteractChoice choose_interact(const std::vector<bool>& npc_near, const std::vector<bool>& other_near);

// One candidate of a tap, in candidate order (characters first, then interactables).
struct TapCandidate {
  bool usable = true;       // in the tree and shown
  glm::vec3 aim{0.0f};      // the target's position + 0.9 up
  bool behind = false;      // the aim point is behind the camera
  glm::vec2 canvas{0.0f};   // the aim point projected and scaled to canvas pixels
};
// The candidate a tap at `at` takes: the one nearest on screen, strictly within TAP_RADIUS, no
// farther than TAP_MAX_DIST from `hero`; on a tie the earlier one.
std::optional<size_t> pick_tap(std::span<const TapCandidate> candidates, glm::vec2 at, glm::vec3 hero);

// The instances' own return points, as far as their parts are there; a missing one is answered by
// the world's spawn point.
struct InstancePoints {
  std::function<glm::vec3()> arena, house, raid, deep, crypt;
};
// Where a dead hero comes back, first match: arena, house, raid, deep dungeon, crypt, else the
// world's spawn point.
glm::vec3 respawn_point(const PlaceState& place, const InstancePoints& points);

// A dry, flat, free cell on the rings around `pref` (rings 0..29, 8r candidates each): not wet,
// outside the clear zones, not sea, no placed block one or two above the ground, and level with
// dry ground at (±1, 0), (0, ±1), (0, 3), (±2, 2). `pref` itself when no ring has one.
glm::ivec2 dry_spot(const terrain::World& w, glm::ivec2 pref);

}  // namespace vo::world
