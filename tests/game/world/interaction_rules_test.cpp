/*
 * These tests follow one interaction from prompt to result: what the hint and button say, which
 * target a key press or a screen tap picks, and where the hero reappears in each kind of place.
 * The rules for those are fed plain tables and need no running game. The checks of character
 * places and dungeon entrances instead read real ground heights and water, from one generated
 * continent that they share. Expected positions therefore depend on the world seed as well as on
 * the tables.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>

#include "game/activities/deep_dungeons.h"
#include "game/terrain/world.h"
#include "game/world/interaction_rules.h"
#include "game/world/npc_places.h"

namespace vo::world {
namespace {

// The world is generated on the first call and kept for the rest of the run, because several tests
// need it and one copy is enough. The const reference keeps a test from altering the ground under
// the next one.
const terrain::World& continent() {
  static std::once_flag once;
  static std::unique_ptr<terrain::World> w;
  std::call_once(once, [] { w = terrain::generate(terrain::WORLD_SEED); });
  return *w;
}

// Hint, verb and window come from three separate functions, so each role is checked against all
// three; otherwise a prompt could name one window while the key opens another.
TEST(InteractionRules, RolesGiveTheirHintVerbAndWindow) {
  struct Case {
    const char* role;
    const char* hint;
    const char* verb;
    TalkOpens opens;
  } cases[] = {
      {"shop", "[F] Negociar", "Negociar", TalkOpens::Shop},
      {"forge", "[F] Forja", "Forja", TalkOpens::Forge},
      {"auction", "[F] Leilão", "Leilão", TalkOpens::Auction},
      {"arena", "[F] Arena", "Arena", TalkOpens::Arena},
      {"quest", "[F] Conversar", "Conversar", TalkOpens::Dialog},
      // Any unlisted role behaves as a quest giver.
      {"padeiro", "[F] Conversar", "Conversar", TalkOpens::Dialog},
      {"", "[F] Conversar", "Conversar", TalkOpens::Dialog},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.role);
    EXPECT_EQ(npc_hint(c.role), c.hint);
    EXPECT_EQ(npc_verb(c.role), c.verb);
    EXPECT_EQ(talk_opens(c.role), c.opens);
  }
}

// An action given by the object itself wins. Without one the label decides: wording for leaving or
// going back gives "Sair", and the rest falls back to "Entrar", which is why the home stone in the
// table reads that way.
TEST(InteractionRules, ButtonWordOfPortalsStonesAndNodes) {
  struct Case {
    const char* label;
    const char* action;
    const char* word;
  } cases[] = {
      {"[F] Sair da masmorra", "", "Sair"},
      {"[F] Voltar aos Campos de Musgo", "", "Sair"},
      {"[F] Voltar à superfície", "", "Sair"},
      {"[F] Entrar na Cripta do Musgo", "", "Entrar"},
      {"[F] Descer ao andar 2", "", "Entrar"},
      {"[F] Pedra do Lar", "", "Entrar"},
      {"[F] Pedra de teleporte", "Viajar", "Viajar"},
      {"[F] Minério de ferro", "Minerar", "Minerar"},
  };
  for (const Case& c : cases) EXPECT_EQ(interactable_verb(c.label, c.action), c.word) << c.label;
}

// Each flag says whether the candidate at that position is in reach. The index returned counts
// within the list that won, so it has meaning only together with the kind.
TEST(InteractionRules, CharactersWinAndTheFirstInOrderIsUsed) {
  using K = InteractChoice;
  struct Case {
    std::vector<bool> npcs, others;
    K::Kind kind;
    size_t index;
  } cases[] = {
      {{false, true}, {true}, K::Npc, 1},            // a character beats a portal in reach
      {{true, true}, {}, K::Npc, 0},                 // two characters: the earlier one
      {{false, false}, {false, true, true}, K::Interactable, 1},
      {{false}, {false}, K::None, 0},
      {{}, {}, K::None, 0},
  };
  for (const Case& c : cases) {
    const InteractChoice got = choose_interact(c.npcs, c.others);
    EXPECT_EQ(got.kind, c.kind);
    // With nothing chosen the index carries no meaning and is left unchecked.
    if (c.kind != K::None) EXPECT_EQ(got.index, c.index);
  }
}

// Two separate distances limit a tap: at most 40 units from the hero in the world, and less than
// 70 px from the finger on the canvas. Among those that pass, only the canvas distance ranks them.
TEST(InteractionRules, TapTakesTheNearestOnScreenWithinReachAndRadius) {
  const glm::vec3 hero(0.0f);
  // The default aim lies about 1.3 units from the hero, so rows that leave it out test the screen
  // distance alone.
  auto at = [](glm::vec2 canvas, glm::vec3 aim = {1.0f, 0.9f, 0.0f}) {
    TapCandidate c;
    c.aim = aim;
    c.canvas = canvas;
    return c;
  };
  // This candidate and the next lie exactly under the finger and would win at distance 0 if their
  // flags were ignored. The expected pick is 2, an index into the full list, not into what remains
  // after skipping.
  TapCandidate hidden = at({100, 100});
  hidden.usable = false;
  TapCandidate behind = at({100, 100});
  behind.behind = true;
  struct Case {
    const char* what;
    std::vector<TapCandidate> cands;
    std::optional<size_t> pick;
  } cases[] = {
      {"69 px away is taken", {at({169, 100})}, 0},
      {"70 px away is not", {at({170, 100})}, std::nullopt},
      {"41 units from the hero is ignored under the finger", {at({100, 100}, {41.0f, 0.0f, 0.0f})}, std::nullopt},
      {"40 units still counts", {at({100, 100}, {40.0f, 0.0f, 0.0f})}, 0},
      {"the nearer on screen wins", {at({140, 100}), at({110, 100})}, 1},
      {"an exact tie goes to the earlier", {at({120, 100}), at({80, 100})}, 0},
      {"hidden and behind the camera are skipped", {hidden, behind, at({150, 100})}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(pick_tap(c.cands, {100, 100}, hero), c.pick) << c.what;
}

TEST(InteractionRules, RespawnPointOfEachPlace) {
  const glm::vec3 spawn(0.5f, 1.5f, 3.5f), arena(1, 0, 0), house(2, 0, 0), raid(3, 0, 0), deep(4, 0, 0),
      crypt(5, 0, 0);
  // The initialisers are matched by position: arena, house, raid, deep, crypt. Each point has a
  // different x, so a mix-up in the order shows up as a wrong place.
  InstancePoints pts{[=] { return arena; }, [=] { return house; }, [=] { return raid; }, [=] { return deep; },
                     [=] { return crypt; }};
  // Declared outside the loop because the places hold only a weak reference to it; the node must
  // outlive each check.
  Node deep_node("Deep_catacumbas");
  struct Case {
    const char* place;
    bool dungeon, arena_on, house_on, raid_on, deep_on;
    glm::vec3 want;
  } cases[] = {
      {"open world", false, false, false, false, false, spawn},
      {"crypt", true, false, false, false, false, crypt},
      {"deep dungeon", true, false, false, false, true, deep},
      {"raid", true, false, false, true, false, raid},
      {"house", true, false, true, false, false, house},
      // The arena's point even though the instance flag is also set.
      {"arena", true, true, false, false, false, arena},
      {"arena over a stale deep dungeon", true, true, false, false, true, arena},
  };
  // The flags overlap, since a raid, a house or a deep dungeon also sets in_dungeon. The crypt is
  // what remains when no more specific flag is set, so it has to be tested last.
  for (const Case& c : cases) {
    PlaceState p;
    p.spawn_point = spawn;
    p.in_dungeon = c.dungeon;
    p.in_arena = c.arena_on;
    p.in_house = c.house_on;
    p.in_raid = c.raid_on;
    if (c.deep_on) p.deep = WeakRef(&deep_node);
    EXPECT_EQ(respawn_point(p, pts), c.want) << c.place;
    // A place whose part is not there answers with the world's spawn point.
    EXPECT_EQ(respawn_point(p, InstancePoints{}), spawn) << c.place;
  }
}

TEST(NpcPlaces, SeventeenCharactersInBuildOrderAtTheirPlaces) {
  const auto places = npc_places();
  ASSERT_EQ(places.size(), 17u);
  const terrain::World& w = continent();
  // Indices are positions in the build order, so inserting a character in the middle shifts the
  // rows after it. A character stands one unit above its ground height; the first row reads that
  // height from the world, the others write out the 1.0 that height 0 gives.
  struct Case {
    size_t index;
    const char* id;
    const char* role;
    const char* name;
    glm::vec3 pos;
  } cases[] = {
      {0, "brann", "shop", "Brann, Mercador", {3.5f, float(w.height_at(3, -3)) + 1.0f, -2.5f}},
      {1, "elara", "quest", "Capitã Elara", {-3.5f, 1.0f, -2.5f}},
      {3, "lyra", "quest", "Lyra, Mercadora Élfica", {3.5f, 1.0f, -172.5f}},
      {4, "morra", "quest", "Morra, Bruxa do Brejo", {-144.5f, 1.0f, -130.5f}},
      {13, "aldren", "quest", "Arquimago Aldren", {293.5f, 1.0f, 287.5f}},
      {14, "hilda", "forge", "Hilda, Mestra Ferreira", {3.5f, 1.0f, 3.0f}},
      {15, "orin", "auction", "Orin, Leiloeiro", {0.5f, 1.0f, -5.5f}},
      {16, "varga", "arena", "Varga, Mestre da Arena", {-6.5f, 1.0f, 0.5f}},
  };
  for (const Case& c : cases) {
    const NpcPlace& p = places[c.index];
    EXPECT_EQ(p.id, c.id);
    EXPECT_EQ(p.role, c.role);
    EXPECT_EQ(npc_display_name(p), c.name);
    EXPECT_EQ(npc_world_position(p, w), c.pos) << c.id;
  }
  // The merchant wears his own model; the others their class's look with the listed keys.
  EXPECT_TRUE(places[0].cls.empty());
  EXPECT_TRUE(npc_appearance(places[0]).as_dict().empty());
  const Value orin = npc_appearance(places[15]);
  EXPECT_EQ(orin.get_text("sex"), "m");
  EXPECT_EQ(orin.get_int("hat", -1), 1);
  EXPECT_EQ(orin.get_int("hair_color", -1), 6);
  // Every character stands on dry ground a hero can reach (the towns are flat at height 0).
  for (const NpcPlace& p : places) {
    // Cells are found with floor because a cast truncates toward zero: z = -2.5 lies in cell -3,
    // while a cast would look at -2.
    const glm::vec3 at = npc_world_position(p, w);
    EXPECT_EQ(float(w.height_at(int(std::floor(at.x)), int(std::floor(at.z)))) + 1.0f, at.y) << p.id;
    EXPECT_FALSE(w.is_wet(int(std::floor(at.x)), int(std::floor(at.z)))) << p.id;
  }
}

// A dry, level cell: the rule the entrances are placed by.
bool dry_and_level(const terrain::World& w, glm::ivec2 c) {
  // The second component of the cell is the world's z. All the neighbours are compared with this
  // one height, so a single step up or down is enough to fail.
  const int h = w.height_at(c.x, c.y);
  if (w.is_wet(c.x, c.y) || w.is_ocean(c.x, c.y)) return false;
  // The four direct neighbours plus three cells further out on the +z side, so the ground ahead in
  // that direction must be level too.
  for (glm::ivec2 o : {glm::ivec2(1, 0), glm::ivec2(-1, 0), glm::ivec2(0, 1), glm::ivec2(0, -1), glm::ivec2(0, 3),
                       glm::ivec2(2, 2), glm::ivec2(-2, 2)})
    if (w.height_at(c.x + o.x, c.y + o.y) != h || w.is_wet(c.x + o.x, c.y + o.y)) return false;
  return true;
}

TEST(DrySpot, EntrancesStandOnDryLevelGroundNearTheirCell) {
  const terrain::World& w = continent();
  for (const activities::DeepDungeonDef& d : activities::deep_dungeons()) {
    const glm::ivec2 c = dry_spot(w, d.entry);
    EXPECT_TRUE(dry_and_level(w, c)) << d.id;
    // Distance is counted in square rings, the larger of the two axis offsets. Thirty rings
    // numbered from 0 end at 29.
    EXPECT_LE(std::max(std::abs(c.x - d.entry.x), std::abs(c.y - d.entry.y)), 29) << d.id;
  }
  // A preferred cell under water moves to a dry, level ring cell.
  std::optional<glm::ivec2> wet;
  // Both loop conditions test wet, so the scan stops at the first lake cell found. Ocean is left
  // out because a search there may find no dry cell at all.
  for (int x = -300; x <= 300 && !wet; x += 3)
    for (int z = -300; z <= 300 && !wet; z += 3)
      if (w.is_lake(x, z) && !w.is_ocean(x, z)) wet = glm::ivec2(x, z);
  // Stops the test here when no lake was found, before the empty optional is dereferenced below.
  ASSERT_TRUE(wet);
  const glm::ivec2 moved = dry_spot(w, *wet);
  EXPECT_NE(moved, *wet);
  EXPECT_TRUE(dry_and_level(w, moved));
  // Out at sea nothing passes in 30 rings: the preferred cell itself.
  EXPECT_EQ(dry_spot(w, {1500, 1500}), glm::ivec2(1500, 1500));
}

}  // namespace
}  // namespace vo::world
