/*
 * Checks the talent trees built for each class: their shape, the texts made from their effects,
 * and what lookups give for ids that do not belong. A tree has three branches, with the shared
 * core in the middle and one specialization on each side. Core ids such as core_3 repeat from
 * class to class, so a talent is found by class and id together. Nodes live in a tree that is
 * built once, so their addresses can be compared.
 */
#include "game/data/game_data.h"
#include "game/data/talents.h"

#include <gtest/gtest.h>

#include <set>

using namespace vo::data;

TEST(Talents, TreeShapeForEveryClass) {
  for (const ClassDef& c : classes()) {
    const auto& tree = branches(c.id);
    ASSERT_EQ(tree.size(), 3u) << c.id;
    EXPECT_EQ(&tree, &branches(c.id));  // built once, shared
    EXPECT_EQ(tree[1].name, "Fundamentos");
    EXPECT_EQ(tree[1].spec, "");
    auto sp = specs_of(c.id);
    ASSERT_EQ(sp.size(), 2u);
    EXPECT_EQ(tree[0].spec, sp[0].id);
    EXPECT_EQ(tree[2].spec, sp[1].id);
    // Declared outside the branch loop, so an id has to be unique across all three branches and
    // not just within its own.
    std::set<std::string> ids;
    int points = 0;
    for (const TalentBranch& b : tree) {
      ASSERT_EQ(b.talents.size(), 15u);
      for (const TalentNode& n : b.talents) {
        EXPECT_TRUE(ids.insert(n.id).second) << n.id;
        EXPECT_FALSE(n.eff.empty()) << n.id;
        EXPECT_FALSE(n.name.empty()) << n.id;
        if (!n.req.empty()) {
          // A requirement must name a node of the same class; otherwise the talent could refer to
          // one its tree does not hold.
          EXPECT_NE(find_talent(c.id, n.req), nullptr) << n.req;
        }
        points += n.max;
      }
    }
    // Filling the whole tree takes 159 points, while a level 140 hero has 139, so 20 always stay
    // unspent.
    EXPECT_EQ(points, 159);
    // The number at the end of an id is the node's index in its branch, with "a" for the first
    // specialization and "b" for the second.
    EXPECT_EQ(tree[0].talents[12].id, std::string(c.id) + "_a_12");
    EXPECT_EQ(tree[2].talents[5].req, std::string(c.id) + "_b_3");
    EXPECT_NE(find_talent(c.id, "core_3"), nullptr);
  }
}

TEST(Talents, NamesAndDescriptions) {
  struct Case {
    const char* cls;
    const char* id;
    const char* name;
    const char* desc;
    const char* icon;
  };
  // Descriptions use a decimal comma, and keystones leave out "por ponto". The icon need not
  // follow the first effect listed: clerigo_a_12 names skill damage first but shows "regen". One
  // effect can also carry different names within a branch, as the speed nodes berserker_a_1 and
  // berserker_a_8 do.
  const Case cases[] = {
      {"arcanista", "core_0", "Força Bruta", "+2% de dano (por ponto)", "dmg"},
      {"arcanista", "core_3", "Fôlego", "+habilidades 2% mais rápidas (por ponto)", "cdr"},
      {"arcanista", "core_4", "Passo Leve", "+1,5% de velocidade (por ponto)", "speed"},
      {"arcanista", "core_5", "Determinação", "Pedra-chave: +5% de dano, +5% de vida máxima", "dmg"},
      {"arcanista", "core_8", "Recuperação", "+1 de regeneração de vida/s (por ponto)", "regen"},
      {"arcanista", "core_13", "Fúria Contida", "+1,5% de dano (por ponto)", "dmg"},
      {"arcanista", "core_14", "Lenda de Volmir", "Pedra-chave: +12% de dano, +12% de vida máxima", "dmg"},
      {"guardiao", "guardiao_a_13", "Vigor II", "+2% de vida máxima (por ponto)", "hp"},
      {"guardiao", "guardiao_b_1", "Recuperação", "+0,8 de regeneração de vida/s (por ponto)", "regen"},
      {"guardiao", "guardiao_a_2", "Técnica II", "+4% de dano da habilidade 2 (por ponto)", "s1"},
      {"berserker", "berserker_a_9", "Dreno" /* second ordinary lifesteal node */,
       "+0,8% de roubo de vida (por ponto)", "lifesteal"},
      {"berserker", "berserker_a_1", "Passo Leve", "+1,5% de velocidade (por ponto)", "speed"},
      {"berserker", "berserker_a_8", "Vento nos Pés", "+2% de velocidade (por ponto)", "speed"},
      {"clerigo", "clerigo_a_12", "Devoção", "Pedra-chave: +25% de dano da habilidade 1, +4 de regeneração de vida/s",
       "regen"},
      {"cacador", "cacador_a_0", "Olho Clínico", "+1% de chance de crítico (por ponto)", "crit"},
      {"sombra", "sombra_b_14", "Mestre das Ilusões", "Pedra-chave: +13% de dano, +6% de velocidade", "dmg"},
  };
  for (const Case& c : cases) {
    const TalentNode* n = find_talent(c.cls, c.id);
    // A missing node ends the test before the reads below dereference it.
    ASSERT_NE(n, nullptr) << c.id;
    EXPECT_EQ(n->name, c.name) << c.id;
    EXPECT_EQ(n->desc, c.desc) << c.id;
    EXPECT_EQ(n->icon, c.icon) << c.id;
  }
}

TEST(Talents, PointsAndUnknownIds) {
  // Points are level - 1 with a floor of 0, so levels 0 and 1 both give none.
  EXPECT_EQ(points_for_level(0), 0);
  EXPECT_EQ(points_for_level(1), 0);
  EXPECT_EQ(points_for_level(2), 1);
  EXPECT_EQ(points_for_level(140), 139);
  EXPECT_EQ(find_talent("guardiao", "arcanista_a_1"), nullptr);
  EXPECT_EQ(find("guardiao", "arcanista_a_1"), nullptr);
  EXPECT_EQ(find("arcanista", "arcanista_a_1"), &branches("arcanista")[0].talents[1]);
  // Branches hold 15 nodes, so core_14 is the last valid core id.
  EXPECT_EQ(find_talent("guardiao", "core_15"), nullptr);
  EXPECT_TRUE(branches("dragao").empty());
  EXPECT_EQ(find_talent("dragao", "core_0"), nullptr);
  EXPECT_TRUE(specs_of("").empty());
  EXPECT_EQ(find_spec("clerigo", "sacerdote")->name, "Sacerdote");
  EXPECT_EQ(find_spec("clerigo", "bastiao"), nullptr);
  // An unknown effect falls back to its raw key and the value times 100, here 0.5 as 50.
  EXPECT_EQ(eff_text({{"xyz", 0.5}}), "+xyz 50");
  EXPECT_EQ(main_key({}), "");
}
