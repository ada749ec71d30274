// Gather nodes in the world hub: the spawn pass puts a node on a gathering spot near the hero,
// and using it and waiting yields the spot's material, frees the spot for its wait and hints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/world/client/gather_node.h"
#include "game/world/client/world_hub.h"
#include "hub_fixture.h"

namespace vo::world {
namespace {

using test::HubFixture;

// Each row pairs a node kind and a hero's skill with the exact hint. The requirement is inclusive:
// for the iron vein, 24 gives the red "Requer" text and 25 the white prompt with the key.
TEST(GatherNodes, HintTextsByTheHerosSkill) {
  const struct {
    const char* kind;
    int skill;
    const char* text;
    bool red;
  } cases[] = {
      {"veio_cobre", 0, "[F] Minerar\nVeio de Cobre", false},
      {"veio_ferro", 24, "Veio de Ferro\nRequer Mineração 25", true},
      {"veio_ferro", 25, "[F] Minerar\nVeio de Ferro", false},
      {"erva_raiz", 49, "Raiz Cinzenta\nRequer Coleta 50", true},
  };
  for (const auto& c : cases) {
    const GatherHint h = gather_hint(*data::find_node(c.kind), c.skill);
    EXPECT_EQ(h.text, c.text) << c.kind;
    EXPECT_EQ(h.color, c.red ? GATHER_NEED_COL : glm::vec3(1.0f)) << c.kind;
  }
  // The two points differ by less than half a unit on each axis and both round to (10, 5, -3), so
  // the variation must tolerate small shifts in position.
  EXPECT_EQ(gather_variation({10.2f, 5.0f, -3.4f}), gather_variation({9.8f, 5.1f, -3.0f}));
  EXPECT_NE(gather_variation({10.0f, 5.0f, -3.0f}), gather_variation({40.0f, 7.0f, 12.0f}));
}

TEST(GatherNodes, ANodeNearTheHeroYieldsItsMaterial) {
  HubFixture f;
  WorldHub* hub = f.hub;
  ASSERT_TRUE(hub->built());
  // The copper vein or moss patch nearest the start (both need no skill).
  std::vector<terrain::GatherSpot>& spots = hub->streaming().vox->world().gather_spots();
  // `spot` points into the hub's own list, which is held by reference, so what the hub later
  // writes to the spot shows in the checks at the end.
  const glm::vec3 start = hub->hero().position();
  terrain::GatherSpot* spot = nullptr;
  float best = std::numeric_limits<float>::max();
  for (terrain::GatherSpot& s : spots) {
    if (s.kind != "veio_cobre" && s.kind != "erva_musgo") continue;
    // Distance over the ground only; height does not count.
    const float d = std::hypot(s.pos.x - start.x, s.pos.z - start.z);
    if (d < best) best = d, spot = &s;
  }
  ASSERT_NE(spot, nullptr);
  const glm::vec3 stand = spot->pos + glm::vec3(1.2f, 0.0f, 0.0f);
  // The order matters: the ground around the standing point is loaded before the hero is put
  // there, and the spawn pass comes last so that it sees the hero 1.2 units from the spot.
  hub->streaming().load_now(stand, 9);
  ASSERT_TRUE(hub->hero().put(stand));
  hub->monsters()->spawn_pass();
  auto* node = dynamic_cast<GatherNode*>(spot->node.get());
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->kind(), spot->kind);
  EXPECT_EQ(node->global_position(), spot->pos);
  f.run(0.2);
  ASSERT_TRUE(node->near_player());
  EXPECT_TRUE(node->hint->visible());
  actors::HeroState* s = hub->hero().hero_state();
  ASSERT_NE(s, nullptr);
  // Copied into strings now, because the node is gone once the gathering ends and must not be read
  // after the long run below.
  const std::string mat(node->info().mat);
  const std::string prof(node->info().prof);
  const bool mining = prof == "mineracao";
  hub->interaction()->try_interact();
  EXPECT_TRUE(s->gather_node.valid());
  // 2.2 s is 132 steps of 1/60 s.
  f.run(2.2);
  EXPECT_GE(actors::mat_count(*s, mat), 1);
  EXPECT_EQ(actors::prof_skill(*s, prof), 2);
  EXPECT_FALSE(spot->node.valid());
  EXPECT_GT(spot->respawn, 80.0);
  // The expected sound follows the profession, and the whole record is searched because other
  // sounds may have played too.
  const std::string snd = mining ? "mine" : "herb";
  EXPECT_NE(std::find(f.sounds.played.begin(), f.sounds.played.end(), snd), f.sounds.played.end());
}

}  // namespace
}  // namespace vo::world
