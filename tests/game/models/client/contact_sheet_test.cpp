// Draws every kind of figure this module makes into one off-screen picture (the six classes in
// their default looks, random and geared looks, the 23 mounts and every scenery model) and saves
// it as models_contact_sheet.png in the build folder; each cell must show its model.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/rng.h"
#include "game/data/game_data.h"
#include "game/data/monster_kinds.h"
#include "game/models/appearance.h"
#include "game/models/client/mount_model.h"
#include "game/models/client/vox_loader.h"
#include "game/models/gear_look.h"
#include "game/models/mounts.h"
#include "platform/gfx/picture_scene.h"

namespace vo::models {
namespace {

using namespace vo::render;

// Lays figures out on a grid in front of one camera, renders once, then counts the pixels around
// each cell's anchor that differ from the background. In the first test Sheet::cell() makes a
// scaled node per figure and records its label and anchor; a rig, mount or mesh is hung on that
// node, and the last loop walks the two lists. The second test repeats the scheme with a grid
// sized from its number of models. The pictures are written before the pixel checks, so they can
// be looked at when a cell fails.
const char* const kScenery[] = {
    "arvore", "carvalho", "betula", "arvore_seca", "cerejeira", "outono", "salgueiro", "pinheiro_neve",
    "cogumelo_gigante", "arvore_brasa", "cacto", "palmeira", "sequoia", "arvore_selva", "acacia",
    "espinho_gelo", "lapide", "flor_vermelha", "flor_amarela", "flor_branca", "flor_azul", "lavanda",
    "junco", "arbusto_seco", "samambaia", "pedra", "arbusto", "cogumelo", "mercador",
    "ravo/barrel", "ravo/crate", "ravo/crates_multiple", "ravo/market_stall", "ravo/banner",
    "ravo/blacksmith_sign", "ravo/corpse_skeleton", "ravo/fishing_statue_w_rod",
    "ravo/fishing_statue_w_rod_mossy", "ravo/gravestone_1", "ravo/gravestone_1weathered",
    "ravo/gravestone_2weathered", "ravo/gravestone_3", "ravo/torch_long", "ravo/torch_long_blue",
    "ravo/rope_tied_wood_pole_thing", "ravo/sword_rusty", "ravo/book_open"};

// 12 by 7 gives 84 cells for 82 figures: 6 classes, 4 random looks, 2 geared heroes, 23 mounts and
// 47 scenery ids. A figure with index 84 would land in row 7, below the picture, so raise kRows
// when adding more than two.
constexpr int kCols = 12;
constexpr int kRows = 7;
constexpr float kCell = 2.6f;
constexpr int kPx = 120;

struct Sheet : testing::PictureScene {
  Sheet()
      : PictureScene({kCols * kPx, kRows * kPx}, {0.16f, 0.18f, 0.22f, 1}, kRows * kCell, {0, 4, -60}, {0, 0, 0}) {}
  // cell() appends to labels and anchors together, so entry i of both belongs to the same figure.
  std::vector<std::string> labels;
  std::vector<glm::vec3> anchors;  // a point inside each cell's model
  vox::MaterialList mats;

  // Cells fill left to right, then downward from the top row. Index 13 is row 1, column 1: x = -(1
  // - 5.5) * 2.6 = 11.7 and y = (5 - 3.5) * 2.6 + 0.25 = 4.15. The caller must raise the index
  // itself.
  Node3D* cell(int index, const std::string& label, float scale) {
    int row = index / kCols, col = index % kCols;
    auto* n = tree.root()->add<Node3D>(label);
    // The camera looks along +z, so screen right is -x.
    n->set_position({-(float(col) - (kCols - 1) / 2.0f) * kCell, (float(kRows - 1 - row) - kRows / 2.0f) * kCell + 0.25f, 0});
    n->set_rotation({0, 0.55f, 0});
    n->set_scale(glm::vec3(scale));
    labels.push_back(label);
    anchors.push_back(n->position() + glm::vec3(0, 0.6f, 0));
    return n;
  }
};

TEST(ContactSheet, EveryFigureMountAndSceneryModelIsDrawn) {
  // Has to come first, because the next line dereferences the shared renderer.
  REQUIRE_GL();
  Renderer& renderer = *testing::GlEnv::get().renderer;
  Sheet s;

  int index = 0;
  for (const data::ClassDef& c : data::classes()) {
    const std::string cls(c.id);
    Joints j = rig_hero(cls, default_appearance(cls), s.cell(index++, cls, 0.95f), s.mats);
    apply_pose(j, cls);
  }
  // The fixed seed gives the same four looks on each run; the index expression below picks classes
  // 1, 0, 5 and 4.
  Pcg32 rng(7);
  for (int i = 0; i < 4; ++i) {
    const std::string cls(data::classes()[size_t(i * 5 + 1) % 6].id);
    Joints j = rig_hero(cls, random_appearance(cls, rng), s.cell(index++, std::string("random_") + cls, 0.95f), s.mats);
    apply_pose(j, cls);
  }
  // Two geared heroes: epic chest, glowing weapon, cape, pauldrons.
  for (const char* cls : {"guardiao", "sombra"}) {
    Value app = default_appearance(cls);
    Value eq = Value::dict({{"arma", Value::dict({{"rarity", 5}, {"name", "Martelo Rúnico"}})},
                            {"peitoral", Value::dict({{"rarity", 4}})},
                            {"ombreiras", Value::dict({{"rarity", 4}})},
                            {"capa", Value::dict({{"rarity", 3}})},
                            {"elmo", Value::dict({{"rarity", 4}})}});
    // decorate() writes the gear into the appearance, so it must run before rig_hero() reads it.
    gear_look::decorate(app, eq, cls);
    Joints j = rig_hero(cls, app, s.cell(index++, std::string("gear_") + cls, 0.95f), s.mats);
    apply_pose(j, cls);
  }
  for (const auto& m : mounts::list()) mounts::build(m.id, s.cell(index++, m.id, mounts::is_big(m.id) ? 0.9f : 1.05f), &s.mats);
  // Scenery right after the mounts.
  for (const char* id : kScenery) {
    // Ids under "ravo/" are meshed with voxels of 0.06, the rest with 1/16.
    MeshRef mesh = merged_mesh(id, std::string(id).rfind("ravo/", 0) == 0 ? 0.06f : 1.0f / 16.0f);
    ASSERT_NE(mesh, nullptr) << id;
    glm::vec3 ext = mesh->aabb().hi - mesh->aabb().lo;
    // Fits the longest side to 85% of a cell, 2.21 units: a mesh 4 units tall gets 0.5525. The
    // 0.01 floor keeps a mesh without extent from dividing by zero.
    float scale = (kCell * 0.85f) / std::max({ext.x, ext.y, ext.z, 0.01f});
    // This id is drawn through rig() on its joints; its merged mesh serves only to find the scale.
    if (std::string(id) == "mercador") {
      rig(id, s.cell(index++, id, scale), s.mats);
      continue;
    }
    s.cell(index++, id, scale)->add<MeshInstance3D>(mesh, nullptr, id);
  }

  renderer.render_target(*s.target);
  Image pic = renderer.read_back(*s.target);
  ASSERT_EQ(pic.width, kCols * kPx);
  std::string path = std::string(VOLMIR_BUILD_DIR) + "/models_contact_sheet.png";
  ASSERT_TRUE(pic.save_png(path)) << path;

  // Each cell holds many pixels that differ from the background.
  const glm::vec3 bg = glm::vec3(pic.pixel(2, 2));
  // Distance over three channels: a difference of 14 in each gives 24.2 and counts, 13 in each
  // gives 22.5 and does not. The background is read from the picture itself, so pixel (2, 2) must
  // stay clear of figures.
  auto not_bg = [&](glm::vec3 p) { return glm::length(p - bg) > 24.0f; };
  for (size_t i = 0; i < s.labels.size(); ++i) {
    const glm::ivec2 c = s.pixel_of(s.anchors[i], pic);
    // 150 pixels is about one percent of a 120 by 120 cell. EXPECT lets the loop go on and name
    // each failing cell.
    EXPECT_GT(s.count_near(pic, s.anchors[i], kPx / 2, not_bg), 150) << s.labels[i] << " at " << c.x << "," << c.y;
  }
}

// Every monster, boss and titan model as the monsters rig it, limbs posed as in a stride with the
// right arm raised for a strike, saved as monsters_contact_sheet.png in the build folder.
TEST(ContactSheet, EveryMonsterModelIsDrawnOnItsJoints) {
  REQUIRE_GL();
  std::vector<std::string> ids;
  // Kinds may share a model, so each model name is taken once, in table order.
  for (const auto& k : data::monster_kinds())
    if (std::find(ids.begin(), ids.end(), k.model) == ids.end()) ids.emplace_back(k.model);
  ids.insert(ids.end(), {"rei_goblin", "golem"});
  constexpr int cols = 10, px = 170;
  // Rounds up: 21 models need (21 + 9) / 10 = 3 rows, 20 need 2.
  const int rows = int(ids.size() + cols - 1) / cols;
  render::testing::PictureScene scene({cols * px, rows * px}, {0.16f, 0.18f, 0.22f, 1}, float(rows) * kCell,
                                      {0, 4, -60}, {0, 0, 0});
  Node* root = scene.tree.root();
  vox::MaterialList mats;
  std::vector<glm::vec3> anchors;
  for (size_t i = 0; i < ids.size(); ++i) {
    MeshRef mesh = merged_mesh(ids[i], 0.05f);
    ASSERT_NE(mesh, nullptr) << ids[i];
    glm::vec3 ext = mesh->aabb().hi - mesh->aabb().lo;
    int row = int(i) / cols, col = int(i) % cols;
    auto* n = root->add<Node3D>(ids[i]);
    n->set_position({-(float(col) - (cols - 1) / 2.0f) * kCell, (float(rows - 1 - row) - rows / 2.0f) * kCell + 0.25f, 0});
    n->set_rotation({0, 0.6f, 0});
    n->set_scale(glm::vec3((kCell * 0.8f) / std::max({ext.x, ext.y, ext.z, 0.01f})));
    Joints j = rig(ids[i], n, mats);
    // Must hold before the limbs are looked up by name and dereferenced below.
    ASSERT_EQ(j.size(), 6u) << ids[i];
    j["leg_l"]->set_rotation({0.35f, 0, 0});
    j["leg_r"]->set_rotation({-0.35f, 0, 0});
    j["arm_l"]->set_rotation({-0.2f, 0, 0});
    j["arm_r"]->set_rotation({1.3f, 0, 0});
    anchors.push_back(n->position() + glm::vec3(0, 0.6f, 0));
  }
  Image pic = scene.shoot("monsters_contact_sheet.png");
  const glm::vec3 bg = glm::vec3(pic.pixel(2, 2));
  auto not_bg = [&](glm::vec3 p) { return glm::length(p - bg) > 24.0f; };
  for (size_t i = 0; i < ids.size(); ++i) {
    const glm::ivec2 c = scene.pixel_of(anchors[i], pic);
    EXPECT_GT(scene.count_near(pic, anchors[i], px / 2, not_bg), 400) << ids[i] << " at " << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace vo::models
