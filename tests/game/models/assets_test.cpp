// The scenery models that the terrain and props load: every id is present, reads as a model and
// has the size its colliders and placements assume.
#include <gtest/gtest.h>

#include <set>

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

}  // namespace
}  // namespace vo::models
