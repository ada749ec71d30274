// Monsters drawn in a real off-screen window: file models and the box goblin fallback, an elite,
// a night monster, one winding up its strike over its telegraph disc with its health bar shown.
// Saved as monsters_scene.png in the build folder.
#include "game/actors/client/monster_look.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "game/models/vox_file.h"
#include "platform/gfx/picture_scene.h"

namespace vo::actors {
namespace {

using namespace vo::render;

// One monster of the scene. no_file makes its look fall back to boxes; windup puts it into its
// strike with the telegraph and health bar on.
struct Placed {
  const char* kind;
  bool elite, night, no_file, windup;
};

// Builds one monster per row, steps the scene for half a second, then checks the looks' nodes
// before counting pixels in the picture. placed, ms and looks share one index.
TEST(MonsterLook, FileModelsBoxFallbackTelegraphAndBar) {
  REQUIRE_GL();
  testing::PictureScene scene({960, 400}, {0.35f, 0.5f, 0.7f, 1}, 6.0f, {0, 12, -30}, {0, 0.9f, 0});
  Node* root = scene.tree.root();
  root->add<MeshInstance3D>(Mesh::from_data(mesh_box({16, 0.2f, 8})), make_lit({0.35f, 0.55f, 0.25f, 1}), "Ground")
      ->set_position({0, -0.1f, 0});

  const Placed placed[] = {
      {"goblin", false, false, false, false}, {"goblin", false, false, true, true},
      {"lobo", true, false, false, false},    {"esqueleto", false, true, false, false},
      {"bruto", false, false, true, false},   {"urso", false, false, false, true},
  };
  std::vector<Monster*> ms;
  std::vector<MonsterLook*> looks;
  for (size_t i = 0; i < std::size(placed); ++i) {
    const Placed& p = placed[i];
    // Kind, rank and level are set while the monster is still outside the tree; add_child then
    // takes ownership and hands back the plain pointer used from here on.
    auto m = std::make_unique<Monster>();
    m->kind_id = p.kind;
    m->elite = p.elite;
    m->night = p.night;
    m->level = 3;
    m->set_position({-(float(i) - 2.5f) * 2.3f, 0, 0});
    Monster* mon = root->add_child(std::move(m));
    mon->brain.facing = glm::normalize(glm::vec3(-0.5f, 0, -1));
    if (p.windup) {
      mon->brain.state = MonsterState::windup;
      mon->brain.atk_dir = mon->brain.facing;
      mon->brain.tele_shown = true;
      mon->brain.tele_radius = kAttackR;
      mon->bar_shown = true;
      mon->set_hp(mon->max_hp() * 0.4);
    }
    auto* look = mon->add<MonsterLook>(1);
    // The override covers this one build and is set back right after, so that later rows with file
    // models still find theirs.
    if (p.no_file) models::set_dir_override("__sem_vox__/");
    look->build();
    models::set_dir_override("");
    ms.push_back(mon);
    looks.push_back(look);
  }
  for (int i = 0; i < 30; ++i) scene.tree.step(1.0 / 60.0);  // turns, raises the striking arms

  for (size_t i = 0; i < std::size(placed); ++i) {
    EXPECT_EQ(looks[i]->from_file(), !placed[i].no_file) << i;
    // Both kinds of model must offer the same six joints, while eye_mats has two entries for the
    // box fallback and none for a file model.
    EXPECT_EQ(looks[i]->joints.size(), 6u) << i;
    EXPECT_EQ(looks[i]->eye_mats.size(), placed[i].no_file ? 2u : 0u) << i;
    EXPECT_EQ(looks[i]->tele->visible(), placed[i].windup) << i;
    if (placed[i].windup) EXPECT_GT(looks[i]->joints["arm_r"]->rotation().x, 2.0f) << i;
  }
  // The elite goes by a title, the night monster gets a suffix, and the level follows either.
  EXPECT_EQ(looks[2]->nameplate->text(), "Alfa da Matilha  Nv 3");
  EXPECT_EQ(looks[3]->nameplate->text(), "Esqueleto Errante Noturno  Nv 3");
  EXPECT_EQ(looks[3]->body_mats.front()->albedo, glm::vec4(0.72f, 0.6f, 0.95f, 1.0f));  // night tint
  EXPECT_NEAR(looks[4]->model->scale().x, 0.92f, 1e-6);  // the brute, darker and larger
  EXPECT_NEAR(looks[2]->model->scale().x, 1.5f, 1e-6);   // an elite wolf
  EXPECT_GE(looks[2]->body_mats.front()->emission.r, 0.4f - 1e-6);

  Image pic = scene.shoot("monsters_scene.png");
  auto count_near = [&](glm::vec3 at, int half, auto pred) { return scene.count_near(pic, at, half, pred); };
  glm::vec3 sky = glm::vec3(pic.pixel(2, 2));
  for (size_t i = 0; i < ms.size(); ++i) {
    // Clearly green pixels are left out so that the ground does not count as body: its unlit
    // colour is about (89, 140, 64), with green 51 above red and 76 above blue, both over the
    // limit of 20.
    int body = count_near(ms[i]->position() + glm::vec3(0, 0.9f, 0), 40,
                          [&](glm::vec3 c) { return glm::length(c - sky) > 40.0f && !(c.g > c.r + 20 && c.g > c.b + 20); });
    EXPECT_GT(body, 250) << placed[i].kind << " " << i;
  }
  // The telegraph disc reddens the ground ahead of the striking ones.
  for (size_t i : {1u, 5u}) {
    // Rows 1 and 5 are the windup ones, given an atk_dir above; the disc is looked for
    // kStrikeAhead along it from the monster.
    glm::vec3 disc = ms[i]->position() + ms[i]->brain.atk_dir * float(kStrikeAhead);
    int red = count_near(disc, 12, [](glm::vec3 c) { return c.r > c.g + 40 && c.r > c.b + 40; });
    EXPECT_GT(red, 20) << i;
  }
}

}  // namespace
}  // namespace vo::actors
