// Loot pickups drawn in a real off-screen window: gold, ether, a rune and items of every rarity
// with their beams (none for rarity 0, 2.2 + rarity high otherwise). Saved as loot_scene.png.
#include "game/actors/client/loot_look.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "game/data/forge.h"
#include "game/data/game_data.h"
#include "platform/gfx/picture_scene.h"

namespace vo::actors {
namespace {

using namespace vo::render;

// Nine pickups go through place() and are checked twice: first by the sizes, beam heights and
// nodes of their looks, then by the pixels around each one's spot in the picture. looks keeps the
// order of the place() calls, and the later checks rely on that index.
TEST(LootLook, KindsRarityColoursAndBeams) {
  REQUIRE_GL();
  testing::PictureScene scene({960, 420}, {0.16f, 0.18f, 0.22f, 1}, 8.5f, {0, 6, -30}, {0, 3.0f, 0});
  Node* root = scene.tree.root();
  root->add<MeshInstance3D>(Mesh::from_data(mesh_box({18, 0.2f, 4})), make_lit({0.3f, 0.45f, 0.25f, 1}), "Ground")
      ->set_position({0, -0.1f, 0});
  Pcg32 rng(4);
  std::vector<LootLook*> looks;
  auto place = [&](int i, int64_t gold, int64_t ether, std::optional<data::ItemRecord> item) {
    auto* p = root->add<LootPickup>();
    p->gold = gold;
    p->ether = ether;
    p->item = std::move(item);
    p->t = 0.3 * i;
    // Index 4 stands at x = 0 and the rest 1.6 apart, from 6.4 for index 0 to -6.4 for index 8.
    p->set_position({-(float(i) - 4.0f) * 1.6f, 0, 0});
    auto* look = p->add<LootLook>();
    look->build();
    looks.push_back(look);
  };
  place(0, 25, 0, {});
  place(1, 0, 6, {});
  place(2, 0, 0, data::make_rune(rng, 3));
  // Rarity r lands at index 3 + r, so rarity 5 is looks[8], whose colour is checked below.
  for (int r = 0; r <= 5; ++r) place(3 + r, 0, 0, data::make(rng, "peitoral", r, 10, "guardiao"));
  scene.tree.step(1.0 / 60.0);

  struct Want {
    glm::vec3 size;
    float beam;
  };
  // One row per place() call in the same order, since the loops index want by the position in
  // looks.
  const Want want[] = {
      {{0.22f, 0.12f, 0.22f}, 0}, {{0.16f, 0.26f, 0.16f}, 0}, {{0.24f, 0.3f, 0.08f}, 5.2f},
      {{0.34f, 0.26f, 0.26f}, 0}, {{0.34f, 0.26f, 0.26f}, 3.2f}, {{0.34f, 0.26f, 0.26f}, 4.2f},
      {{0.34f, 0.26f, 0.26f}, 5.2f}, {{0.34f, 0.26f, 0.26f}, 6.2f}, {{0.34f, 0.26f, 0.26f}, 7.2f},
  };
  for (size_t i = 0; i < looks.size(); ++i) {
    const LootPickup& p = *dynamic_cast<LootPickup*>(looks[i]->parent());
    EXPECT_EQ(LootLook::box_size(p), want[i].size) << i;
    EXPECT_FLOAT_EQ(LootLook::beam_height(p), want[i].beam) << i;
    EXPECT_EQ(looks[i]->beam != nullptr, want[i].beam > 0) << i;
    EXPECT_NEAR(looks[i]->body->position().y, p.bob_height(), 1e-6) << i;
  }
  EXPECT_EQ(LootLook::box_color(*dynamic_cast<LootPickup*>(looks[8]->parent())), data::rarity_color(5));

  Image pic = scene.shoot("loot_scene.png");
  glm::vec3 bg = glm::vec3(pic.pixel(2, 2));
  for (size_t i = 0; i < looks.size(); ++i) {
    glm::vec3 base = looks[i]->global_position();
    // Counts the pixels in a 9 by 9 square around a world point that differ clearly from the
    // corner's backdrop; positions outside the picture are skipped.
    auto lit_near = [&](glm::vec3 at) {
      glm::ivec2 c = scene.pixel_of(at, pic);
      int n = 0;
      for (int y = c.y - 4; y <= c.y + 4; ++y)
        for (int x = c.x - 4; x <= c.x + 4; ++x)
          if (pic.contains(x, y) && glm::length(glm::vec3(pic.pixel(x, y)) - bg) > 20.0f) ++n;
      return n;
    };
    EXPECT_GT(lit_near(base + glm::vec3(0, 0.25f, 0)), 10) << "box " << i;
    // Halfway up where a beam stands, and nothing where none does.
    bool beam_there = lit_near(base + glm::vec3(0, 2.8f, 0)) > 4;
    // The shortest beam, 3.2, passes the sampled height of 2.8, and pickups without one have
    // height 0, so this comparison splits the two groups.
    EXPECT_EQ(beam_there, want[i].beam > 2.8f) << "beam " << i;
  }
}

}  // namespace
}  // namespace vo::actors
