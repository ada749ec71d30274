// The skills' looks in a real off-screen window: the cleric's shield bubble (one, however often it
// is cast) and sanctuary, the hunter's trap and the engineering turret beside them. Saved as
// skills_scene.png in the build folder.
#include "game/actors/client/hero.h"

#include <gtest/gtest.h>

#include "game/actors/trap.h"
#include "game/actors/turret.h"
#include "platform/gfx/picture_scene.h"

namespace vo::actors {
namespace {

using namespace vo::render;

int named(Node* n, std::string_view name) {
  int c = n->name() == name ? 1 : 0;
  for (const auto& k : n->children()) c += named(k.get(), name);
  return c;
}

TEST(SkillLooks, ShieldSanctuaryTrapAndTurret) {
  REQUIRE_GL();
  testing::PictureScene scene({960, 420}, {0.35f, 0.5f, 0.7f, 1}, 7.0f, {0, 12, -30}, {0, 0.6f, 0});
  Node* root = scene.tree.root();
  root->add<MeshInstance3D>(Mesh::from_data(mesh_box({18, 0.2f, 8})), make_lit({0.35f, 0.45f, 0.3f, 1}), "Ground")
      ->set_position({0, -0.1f, 0});
  auto* cleric = root->add<Hero>("clerigo", Value());
  auto* hunter = root->add<Hero>("cacador", Value());
  const glm::vec3 at_cleric{2.5f, 0, 0}, at_hunter{-3.5f, 0, 0};
  auto hold = [&] {
    cleric->set_position(at_cleric);
    hunter->set_position(at_hunter);
    cleric->velocity = hunter->velocity = glm::vec3(0.0f);
  };
  hold();
  scene.tree.step(1.0 / 60.0);

  // Two shields in a row: one bubble, shown while the shield holds.
  cleric->use_skill(1);
  cleric->hero.cds[1] = 0.0;
  cleric->use_skill(1);
  EXPECT_EQ(named(cleric, "ShieldBubble"), 1);
  ASSERT_TRUE(cleric->hero.shield_mesh);
  EXPECT_TRUE(cleric->hero.shield_mesh->visible());
  cleric->use_skill(3);  // the sanctuary's disc at its feet
  EXPECT_EQ(named(root, "HolyZone"), 1);

  hunter->hero.facing = {0, 0, -1};
  Trap* trap = hunter->set_trap(10.0);
  hunter->hero.facing = {1, 0, 0};
  Turret* turret = hunter->place_turret();
  EXPECT_EQ(trap->children().size(), 5u);          // the plate and four teeth
  EXPECT_EQ(turret->head->children().size(), 3u);  // body, barrel, core
  for (int i = 0; i < 20; ++i) {
    scene.tree.step(1.0 / 60.0);
    hold();
  }
  Image pic = scene.shoot("skills_scene.png");
  auto count_near = [&](glm::vec3 at, int half, auto pred) { return scene.count_near(pic, at, half, pred); };
  // The trap's red teeth, the turret's brass, the sanctuary's gold on the ground.
  EXPECT_GT(count_near(trap->global_position(), 14, [](glm::vec3 c) { return c.r > c.g + 50 && c.r > c.b + 50; }), 4);
  EXPECT_GT(count_near(turret->global_position() + glm::vec3(0, 0.7f, 0), 16,
                       [](glm::vec3 c) { return c.r > c.b + 60 && c.g > c.b + 20; }),
            10);
  EXPECT_GT(count_near(at_cleric + glm::vec3(2.5f, 0, 0), 10, [](glm::vec3 c) { return c.r > 150 && c.g > 130 && c.b < c.g; }),
            20);
}

// The ether cart: built behind the hero while it rides, gone when it leaves; its wood in the
// picture (cart.png).
TEST(SkillLooks, EtherCart) {
  REQUIRE_GL();
  testing::PictureScene scene({480, 320}, {0.35f, 0.5f, 0.7f, 1}, 3.5f, {8, 8, 8}, {0, 0.6f, 0});
  Node* root = scene.tree.root();
  root->add<MeshInstance3D>(Mesh::from_data(mesh_box({8, 0.2f, 8})), make_lit({0.35f, 0.45f, 0.3f, 1}), "Ground")
      ->set_position({0, -0.1f, 0});
  auto* h = root->add<Hero>("guardiao", Value());
  h->hero.has_cart = true;
  ASSERT_TRUE(toggle_cart(h->hero, *h));
  for (int i = 0; i < 3; ++i) scene.tree.step(1.0 / 60.0);
  h->set_position(glm::vec3(0.0f));
  ASSERT_TRUE(h->hero.cart_node);
  EXPECT_EQ(named(h, "Cart"), 1);
  EXPECT_EQ(h->hero.cart_node->children().size(), 14u);  // bed, end, 2 sides, 4 wheels, 4 hubs, tank, core
  Image pic = scene.shoot("cart.png");
  const glm::vec3 behind = h->global_position() + glm::vec3(0.0f, 0.5f, 0.6f);
  // The brown wood of its bed and boards.
  EXPECT_GT(scene.count_near(pic, behind, 30, [](glm::vec3 c) { return c.r > c.b + 25 && c.r > 50 && c.r < 150; }), 40);
  toggle_cart(h->hero, *h);
  scene.tree.step(1.0 / 60.0);
  scene.tree.step(1.0 / 60.0);
  EXPECT_FALSE(h->hero.cart_node);
  EXPECT_EQ(named(h, "Cart"), 0);
}

}  // namespace
}  // namespace vo::actors
