// The world's bosses in a real hub: the world-boss timer (open-world time only, paused while a
// boss is active, one golem at most, 900 s after a golem's death), the golem's death paying its
// rewards, a boss that falls out of the world freeing its slot, and the start modes "worldboss",
// "showcase" and an instance mode, which starts normal play.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/actors/client/boss_look.h"
#include "game/actors/loot.h"
#include "game/world/client/hud.h"
#include "game/world/client/world_hub.h"
#include "hub_fixture.h"
#include "platform/render/image.h"

namespace vo::world {
namespace {

using Fixture = test::HubFixture;

std::vector<actors::Boss*> golems(SceneTree& tree) {
  std::vector<actors::Boss*> out;
  for (Node* n : tree.group("boss"))
    if (auto* b = dynamic_cast<actors::Boss*>(n); b && b->alive() && b->kind() == "golem") out.push_back(b);
  return out;
}

TEST(WorldBosses, GolemTimer) {
  Fixture f;
  ASSERT_TRUE(f.hub->built());
  WorldBosses& wb = *f.hub->bosses();
  LoopState& loop = f.hub->loop();
  EXPECT_EQ(loop.world_boss_t, 150.0);

  wb.world_boss_timer(149.0);
  EXPECT_TRUE(golems(f.tree).empty());
  // Time inside an instance does not count.
  f.hub->place().in_dungeon = true;
  wb.world_boss_timer(30.0);
  f.hub->place().in_dungeon = false;
  EXPECT_DOUBLE_EQ(loop.world_boss_t, 1.0);
  wb.world_boss_timer(1.5);
  ASSERT_EQ(golems(f.tree).size(), 1u);
  actors::Boss* g = golems(f.tree)[0];
  EXPECT_EQ(f.hub->place().active_boss.get(), g);
  EXPECT_TRUE(g->active);
  EXPECT_FALSE(g->aggro);  // calm until the hero comes near
  // It stands on a spot of the starting fields.
  bool on_spot = false;
  for (glm::vec3 s : f.hub->streaming().vox->world().campos_spots())
    on_spot = on_spot || glm::distance(s + glm::vec3(0, 1, 0), g->global_position()) < 1e-3f;
  EXPECT_TRUE(on_spot);
  EXPECT_NE(std::find(f.sounds.voices.begin(), f.sounds.voices.end(), "narr_boss"), f.sounds.voices.end());
  EXPECT_EQ(f.hub->hud()->banner->text(), "Chefe de mundo: o Golem de Musgo despertou nos campos!");

  // While the golem is active the count waits; when another boss clears the slot, the expired
  // timer still brings no second golem.
  wb.world_boss_timer(100.0);
  EXPECT_DOUBLE_EQ(loop.world_boss_t, -0.5);
  f.hub->place().active_boss.reset();
  wb.world_boss_timer(5.0);
  EXPECT_EQ(golems(f.tree).size(), 1u);
  f.hub->place().active_boss = g->weak();

  // Its death: experience, the kill, the boss drops and 900 s to the next golem.
  actors::HeroState* st = f.hub->hero().hero_state();
  ASSERT_NE(st, nullptr);
  const int64_t xp = st->xp;
  const int level = st->level;
  g->take_hit(1e7, {}, 0, false);
  EXPECT_FALSE(f.hub->place().active_boss.valid());
  EXPECT_EQ(loop.world_boss_t, 900.0);
  EXPECT_EQ(f.hub->loop().kills, 1);
  EXPECT_TRUE(st->xp > xp || st->level > level);
  f.tree.step(1.0 / 60.0);
  int items = 0, gold = 0, ether = 0;
  for (const auto& c : f.hub->children())
    if (auto* p = dynamic_cast<actors::LootPickup*>(c.get())) {
      if (p->item && p->item->kind != "runa") {
        ++items;
        EXPECT_GE(p->item->rarity, 2);
      }
      if (p->gold) gold += int(p->gold);
      if (p->ether) ether += int(p->ether);
    }
  EXPECT_EQ(items, 3);
  EXPECT_EQ(gold, 120);
  EXPECT_EQ(ether, 15);
  wb.world_boss_timer(899.0);
  EXPECT_TRUE(golems(f.tree).empty());
  wb.world_boss_timer(1.5);
  EXPECT_EQ(golems(f.tree).size(), 1u);

  // A boss that falls out of the world (over loaded ground) is removed and its slot cleared; the
  // timer, still expired, brings the world boss back at a spot of the fields.
  Ref<actors::Boss> fallen(golems(f.tree)[0]);
  fallen->set_global_position(f.hub->hero().position() + glm::vec3(3.0f, -60.0f, 0.0f));
  f.tree.step(1.0 / 60.0);
  EXPECT_FALSE(fallen);
  ASSERT_EQ(golems(f.tree).size(), 1u);
  EXPECT_EQ(f.hub->place().active_boss.get(), golems(f.tree)[0]);
}

TEST(WorldBosses, StartModes) {
  struct Case {
    const char* mode;
    bool side, golem, showcase;
  };
  const Case cases[] = {{"worldboss", false, true, false},
                        {"showcase", false, false, true},
                        {"showcase", true, false, true},
                        {"raid", false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + (c.side ? " side" : ""));
    StartValues sv;
    sv.start_mode = c.mode;
    sv.showcase_side = c.side;
    sv.level = 10;
    Fixture f(sv);
    ASSERT_TRUE(f.hub->built());
    int figures = 0;
    for (const auto& n : f.hub->children())
      if (n->name().starts_with("Showcase_")) {
        ++figures;
        EXPECT_NEAR(static_cast<Node3D*>(n.get())->rotation().y, 3.14159265f + (c.side ? 0.5f : 0.0f), 1e-5f);
      }
    EXPECT_EQ(figures, c.showcase ? 15 : 0);
    EXPECT_EQ(f.hub->hero().player->visible(), !c.showcase);
    EXPECT_EQ(golems(f.tree).size(), c.golem ? 1u : 0u);
    if (c.showcase) {
      // The build's spawn pass is skipped: nothing stands in the group "enemy".
      EXPECT_TRUE(f.tree.group("enemy").empty());
      continue;
    }
    if (!c.golem) continue;
    actors::Boss* g = golems(f.tree)[0];
    EXPECT_EQ(f.hub->place().active_boss.get(), g);
    glm::vec3 h = f.hub->hero().position();
    EXPECT_NEAR(std::hypot(g->global_position().x - h.x, g->global_position().z - h.z), 9.0f, 0.1f);
    // The golem at hero level 10 wakes, telegraphs its attacks and strikes the hero.
    EXPECT_EQ(int64_t(g->max_hp()), 4229);
    actors::HeroState* st = f.hub->hero().hero_state();
    const double hp = st->hp;
    bool telegraphed = false;
    for (int i = 0; i < 600 && st->hp >= hp; ++i) {
      f.tree.step(1.0 / 60.0);
      auto* look = g->find_child_as<actors::BossLook>("Look");
      telegraphed = telegraphed || (look && look->shown_teles() > 0);
    }
    EXPECT_TRUE(g->aggro);
    EXPECT_TRUE(telegraphed);
    EXPECT_LT(st->hp, hp);
    // The awake golem nearby shows on the HUD's boss bar, its health cut to a whole number.
    f.tree.step(1.0 / 60.0);
    Hud* hud = f.hub->hud();
    EXPECT_TRUE(hud->boss_panel->visible);
    EXPECT_TRUE(hud->boss_text->text().starts_with("Golem de Musgo   ")) << hud->boss_text->text();
    EXPECT_NE(hud->boss_text->text().find("4229"), std::string::npos) << hud->boss_text->text();
  }
}

// The real client in the start modes "worldboss" and "showcase" (with and without --side): each
// draws its picture and exits cleanly (models of the shared mesh cache released at exit included).
TEST(WorldBosses, StartModesInTheRealClient) {
  struct Case {
    const char* name;
    const char* args;
    const char* logged;
  } cases[] = {{"worldboss", "--start=worldboss --level=10", "chefe de mundo: Golem de Musgo"},
               {"showcase", "--start=showcase", "mundo: pronto"},
               {"showcase_side", "--start=showcase --side", "mundo: pronto"}};
  // A folder of this run's own: several builds may run their suites on one machine at once.
  std::string tmpl = (std::filesystem::temp_directory_path() / "volmir_boss_shots_XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const std::filesystem::path data = tmpl;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path shot = std::filesystem::path(VOLMIR_BUILD_DIR) / (std::string("boss_") + c.name + ".png");
    const std::filesystem::path out = data / (std::string(c.name) + ".log");
    std::filesystem::remove(shot);
    const std::string cmd = "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy VOLMIR_DATA_DIR='" + data.string() +
                            "' '" VOLMIR_CLIENT_BIN "' " + c.args + " --delay=2 --shot=" + shot.string() + " > '" +
                            out.string() + "' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find(c.logged), std::string::npos) << log.str();
    EXPECT_FALSE(render::Image::load(shot).empty());
  }
  std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace vo::world
