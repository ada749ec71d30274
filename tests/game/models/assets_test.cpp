// The models that the terrain, props and monsters load: every id is present, reads as a model
// and has the size its colliders, placements and health bars assume; the asset tool writes the
// committed files again byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <unistd.h>

#include "game/data/monster_kinds.h"

#include "game/models/vox_file.h"
#include "game/models/vox_mesh.h"

namespace vo::models {
namespace {

struct Expect {
  const char* id;
  float vs;
  float min_h, max_h;  // height in world units
  float max_w;         // widest footprint side
};

TEST(SceneryAssets, EveryModelIsPresentAndSizedForItsPlace) {
  const Expect rows[] = {
      // Trees: colliders 4 tall (radius 0.3, the giant mushroom 0.5); scaled 0.85..1.25 when placed.
      {"arvore", 1 / 16.f, 3.0f, 5.5f, 3.0f}, {"carvalho", 1 / 16.f, 3.0f, 5.5f, 3.0f},
      {"betula", 1 / 16.f, 3.0f, 5.5f, 3.0f}, {"arvore_seca", 1 / 16.f, 2.5f, 5.5f, 3.0f},
      {"cerejeira", 1 / 16.f, 3.0f, 5.5f, 3.0f}, {"outono", 1 / 16.f, 3.0f, 5.5f, 3.0f},
      {"salgueiro", 1 / 16.f, 2.5f, 5.5f, 3.0f}, {"pinheiro_neve", 1 / 16.f, 3.0f, 5.5f, 3.0f},
      {"cogumelo_gigante", 1 / 16.f, 2.5f, 5.5f, 3.0f}, {"arvore_brasa", 1 / 16.f, 2.5f, 5.5f, 3.0f},
      {"cacto", 1 / 16.f, 2.0f, 5.5f, 3.0f}, {"palmeira", 1 / 16.f, 3.0f, 5.5f, 3.0f},
      {"sequoia", 1 / 16.f, 4.0f, 6.0f, 3.0f}, {"arvore_selva", 1 / 16.f, 3.0f, 5.5f, 3.0f},
      {"acacia", 1 / 16.f, 2.0f, 5.5f, 3.0f}, {"espinho_gelo", 1 / 16.f, 2.5f, 5.5f, 3.0f},
      {"lapide", 1 / 16.f, 0.8f, 2.0f, 1.5f},
      // Flowers and ground plants (scaled 1.3..1.9), rocks, bushes, mushrooms (0.7..1.3).
      {"flor_vermelha", 1 / 16.f, 0.2f, 0.8f, 0.8f}, {"flor_amarela", 1 / 16.f, 0.2f, 0.8f, 0.8f},
      {"flor_branca", 1 / 16.f, 0.2f, 0.8f, 0.8f}, {"flor_azul", 1 / 16.f, 0.2f, 0.8f, 0.8f},
      {"lavanda", 1 / 16.f, 0.2f, 0.8f, 0.8f}, {"junco", 1 / 16.f, 0.4f, 1.2f, 0.8f},
      {"arbusto_seco", 1 / 16.f, 0.2f, 0.8f, 1.0f}, {"samambaia", 1 / 16.f, 0.2f, 0.8f, 1.2f},
      {"pedra", 1 / 16.f, 0.5f, 1.2f, 1.4f}, {"arbusto", 1 / 16.f, 0.4f, 1.2f, 1.4f},
      {"cogumelo", 1 / 16.f, 0.2f, 0.7f, 0.6f},
      // City and dungeon props at their voxel sizes; footprints near their collider radii.
      {"ravo/barrel", 0.055f, 0.6f, 1.2f, 0.9f}, {"ravo/crate", 0.05f, 0.5f, 1.0f, 1.0f},
      {"ravo/crates_multiple", 0.06f, 0.8f, 1.6f, 1.6f}, {"ravo/market_stall", 0.11f, 2.0f, 3.2f, 3.0f},
      {"ravo/banner", 0.09f, 2.0f, 4.0f, 1.5f}, {"ravo/blacksmith_sign", 0.07f, 1.5f, 3.0f, 1.5f},
      {"ravo/corpse_skeleton", 0.06f, 0.1f, 0.6f, 2.2f}, {"ravo/fishing_statue_w_rod", 0.1f, 2.5f, 4.5f, 3.5f},
      {"ravo/fishing_statue_w_rod_mossy", 0.1f, 2.5f, 4.5f, 3.5f}, {"ravo/gravestone_1", 0.06f, 0.6f, 1.5f, 1.0f},
      {"ravo/gravestone_2weathered", 0.05f, 0.6f, 1.5f, 1.0f}, {"ravo/gravestone_3", 0.055f, 0.6f, 1.5f, 1.2f},
      {"ravo/gravestone_1weathered", 0.06f, 0.6f, 1.5f, 1.0f}, {"ravo/torch_long", 0.07f, 1.8f, 3.0f, 0.6f},
      {"ravo/torch_long_blue", 0.07f, 1.8f, 3.0f, 0.6f}, {"ravo/rope_tied_wood_pole_thing", 0.06f, 1.0f, 2.0f, 1.0f},
      {"ravo/sword_rusty", 0.06f, 0.7f, 1.5f, 0.6f}, {"ravo/book_open", 0.05f, 0.05f, 0.4f, 0.8f},
      // The merchant (a rig at 0.05): about the box merchant's 1.9.
      {"mercador", 0.05f, 1.5f, 2.2f, 1.8f},
  };
  for (const auto& r : rows) {
    ASSERT_TRUE(has_model(r.id)) << r.id;
    ModelPtr m = build_cached(path_for(r.id), 0.0f, r.vs);
    ASSERT_TRUE(m && !m->empty()) << r.id;
    EXPECT_GE(m->height, r.min_h) << r.id;
    EXPECT_LE(m->height, r.max_h) << r.id;
    PartMesh all = merge_parts(*m);
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const MeshData* md : {&all.solid, &all.glow})
      if (!md->empty()) {
        auto [a, b] = mesh_bounds(*md);
        lo = glm::min(lo, a);
        hi = glm::max(hi, b);
      }
    EXPECT_NEAR(lo.y, 0.0f, 1e-4) << r.id;  // stands on the ground
    EXPECT_LE(std::max(hi.x - lo.x, hi.z - lo.z), r.max_w) << r.id;
  }
  // The merchant carries the six joints' parts for its rig.
  VoxRecord rec = read_vox_file(path_for("mercador"));
  std::set<std::string> names;
  for (const auto& p : rec.parts) names.insert(p.name);
  for (const char* limb : kLimbs) EXPECT_TRUE(names.count(limb)) << limb;
  // With the model folder moved away (--novox), nothing is found and callers fall back.
  set_dir_override("__sem_vox__/");
  EXPECT_FALSE(has_model("arvore"));
  EXPECT_FALSE(merged_mesh_data("ravo/barrel", 0.055f).has_value());
  set_dir_override("");
}

// Parts of a model file, by name.
std::set<std::string> part_names(std::string_view id) {
  std::set<std::string> names;
  for (const auto& p : read_vox_file(path_for(id)).parts) names.insert(p.name);
  return names;
}

TEST(MonsterAssets, EveryKindHasAJointedModelSizedToItsBar) {
  struct Limbs {
    const char* id;
    bool legs, arms;
  };
  // Kinds without legs glide on their lowest row; the serpent has neither legs nor arms.
  const Limbs exceptions[] = {{"slime", false, true}, {"lodo", false, true}, {"espectro", false, true},
                              {"serpente", false, false}};
  std::set<std::string> seen;
  for (const data::MonsterKind& k : data::monster_kinds()) {
    std::string id(k.model);
    if (!seen.insert(id).second) continue;  // "bruto" wears the goblin model
    ASSERT_TRUE(has_model(id)) << id;
    ModelPtr m = build_cached(path_for(id), 0.0f, 0.05f);
    ASSERT_TRUE(m && !m->empty()) << id;
    // Drawn at 0.82 × the kind's scale (the wolf at 1.0, the ghoul at 0.9): at most a little
    // above its health bar and never a speck under it.
    double drawn = k.has_scale() ? 0.82 * k.scale : id == "lobo" ? 1.0 : id == "carnical" ? 0.9 : 0.82;
    double h = m->height * drawn;
    EXPECT_LE(h, k.bar_height() * 1.15) << id;
    EXPECT_GE(h, k.bar_height() * 0.35) << id;
    bool legs = true, arms = true;
    for (const auto& e : exceptions)
      if (id == e.id) legs = e.legs, arms = e.arms;
    std::set<std::string> names = part_names(id);
    for (const char* limb : {"leg_l", "leg_r"}) EXPECT_EQ(names.count(limb) == 1, legs) << id << " " << limb;
    for (const char* limb : {"arm_l", "arm_r"}) EXPECT_EQ(names.count(limb) == 1, arms) << id << " " << limb;
    EXPECT_TRUE(names.count("torso") && names.count("head")) << id;
  }
  EXPECT_EQ(seen.size(), 38u);
  // The bosses and titans as drawn: the goblin king (1.4) and the moss golem (2.1) on their own
  // models, the herald on the golem's (2.7), the titans on monster models (3.3 to 3.6), each near
  // its capsule height.
  struct Boss {
    const char* model;
    double scale, capsule;
  };
  const Boss bosses[] = {{"rei_goblin", 1.4, 2.6},   {"golem", 2.1, 3.4},       {"golem", 2.7, 4.0},
                         {"lich", 3.4, 5.5},         {"gigante_gelo", 3.3, 5.5}, {"golem_brasa", 3.6, 5.5},
                         {"devorador", 3.6, 5.5}};
  for (const auto& b : bosses) {
    ModelPtr m = build_cached(path_for(b.model), 0.0f, 0.05f);
    ASSERT_TRUE(m && !m->empty()) << b.model;
    double h = m->height * b.scale;
    EXPECT_GE(h, b.capsule * 0.7) << b.model << " at " << b.scale;
    EXPECT_LE(h, b.capsule * 1.7) << b.model << " at " << b.scale;
  }
  for (const char* id : {"rei_goblin", "golem"}) {
    std::set<std::string> names = part_names(id);
    for (const char* limb : kLimbs) EXPECT_TRUE(names.count(limb)) << id << " " << limb;
  }
}

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ModelAssets, TheToolWritesTheCommittedFilesByteForByte) {
  namespace fs = std::filesystem;
  fs::path out = fs::temp_directory_path() / ("volmir_voxgen_" + std::to_string(::getpid()));
  fs::remove_all(out);
  std::string cmd = std::string(VOLMIR_BUILD_DIR) + "/tools/voxgen/voxgen " + out.string() + "/ > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  fs::path committed = fs::path(VOLMIR_SOURCE_DIR) / "assets/vox";
  std::set<std::string> written, kept;
  for (const auto& e : fs::recursive_directory_iterator(out))
    if (e.is_regular_file()) written.insert(fs::relative(e.path(), out).string());
  for (const auto& e : fs::recursive_directory_iterator(committed))
    if (e.is_regular_file() && e.path().extension() == ".vox") kept.insert(fs::relative(e.path(), committed).string());
  EXPECT_EQ(written, kept);
  for (const auto& f : written)
    if (kept.count(f)) EXPECT_TRUE(slurp(out / f) == slurp(committed / f)) << f << " differs from the tool's output";
  fs::remove_all(out);
}

}  // namespace
}  // namespace vo::models
