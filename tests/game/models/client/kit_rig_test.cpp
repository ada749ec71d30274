// Box kit (boxes, flash, bake), rigs on scene nodes and mount models, without drawing.
#include <gtest/gtest.h>

#include "game/models/client/mount_model.h"
#include "game/models/client/vox_kit.h"
#include "game/models/client/vox_loader.h"
#include "game/models/appearance.h"
#include "game/models/vox_file.h"

namespace vo::models {
namespace {

using render::MeshInstance3D;

TEST(VoxKit, BakeSortsSolidAndGlowAndLeavesTheRest) {
  Node3D root;
  vox::MaterialList mats;
  auto* dim = vox::box(&root, {1, 1, 1}, {0, 0, 0}, rgb(0.2f, 0.4f, 0.6f), mats);
  dim->material_override->emission = glm::vec3(0.04f);
  auto* off = vox::box(&root, {1, 1, 1}, {2, 0, 0}, rgb(0.5f, 0.5f, 0.5f), mats);
  off->material_override->emission = glm::vec3(1.0f);
  off->material_override->emission_energy = 0.0f;  // emission switched off: solid
  auto* joint = vox::pivot(&root, {0, 3, 0});
  joint->set_rotation({0, 0, 1.5707963f});
  joint->set_scale({2, 2, 2});
  auto* bright = vox::box(joint, {1, 1, 1}, {1, 0, 0}, rgb(0.2f, 0.2f, 0.2f), mats);
  bright->material_override->emission = glm::vec3(0.06f, 0.06f, 0.06f);
  auto* glass = vox::box(&root, {1, 1, 1}, {5, 0, 0}, rgb(1, 1, 1), mats);
  glass->material_override->blend = render::Blend::Alpha;
  auto* flat = vox::box(&root, {1, 1, 1}, {6, 0, 0}, rgb(1, 1, 1), mats);
  flat->material_override->unshaded = true;
  auto* kept = vox::box(&root, {1, 1, 1}, {7, 0, 0}, rgb(1, 1, 1), mats);

  vox::set_flash(mats, 0.5f);
  for (const auto& m : mats) EXPECT_EQ(m->emission, glm::vec3(0.5f));
  vox::set_flash(mats, 0.0f);
  dim->material_override->emission = glm::vec3(0.04f);
  bright->material_override->emission = glm::vec3(0.06f);

  MeshInstance3D* baked = vox::bake(&root, {kept});
  ASSERT_NE(baked, nullptr);
  EXPECT_EQ(baked->name(), "Baked");
  ASSERT_EQ(baked->mesh->surface_count(), 2u);
  const MeshData& solid = baked->mesh->surface(0).data;
  const MeshData& glow = baked->mesh->surface(1).data;
  EXPECT_EQ(baked->mesh->surface(0).material, vox::bake_solid_material());
  EXPECT_EQ(baked->mesh->surface(1).material, vox::bake_glow_material());
  EXPECT_EQ(solid.colors.front(), glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));
  EXPECT_NEAR(glow.colors.front().r, 0.13f, 1e-6);  // halfway toward the emission
  // The glowing box sat under a turned, scaled joint: positions follow it, normals only turn.
  auto [lo, hi] = std::pair(glow.positions.front(), glow.positions.front());
  for (auto p : glow.positions) lo = glm::min(lo, p), hi = glm::max(hi, p);
  // Local x 0.5..1.5 turned a quarter about z and doubled: y 3 + 1..3, x -1..1.
  EXPECT_NEAR(lo.y, 4.0f, 1e-4);
  EXPECT_NEAR(hi.y, 6.0f, 1e-4);
  EXPECT_NEAR(lo.x, -1.0f, 1e-4);
  EXPECT_NEAR(hi.x, 1.0f, 1e-4);
  for (auto n : glow.normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-5);
  // Merged boxes are gone; the translucent, unshaded and kept ones stay; the joint stays.
  EXPECT_EQ(joint->child_count(), 0u);
  int boxes = 0;
  for (const auto& c : root.children()) boxes += c->name() == "Box";
  EXPECT_EQ(boxes, 3);
  EXPECT_EQ(glass->position(), glm::vec3(5, 0, 0));

  // A renderer primitive with a lit override merges too; a voxel rig's part mesh does not.
  Node3D mixed;
  mixed.add<MeshInstance3D>(render::Mesh::from_data(render::mesh_cylinder(0.5f, 1, 8)),
                            render::make_lit({1, 0, 0, 1}), "Cyl");
  vox::MaterialList rm;
  rig_hero("cacador", default_appearance("cacador"), &mixed, rm);
  auto* b3 = vox::bake(&mixed);
  ASSERT_NE(b3, nullptr);
  EXPECT_EQ(mixed.find_child("Cyl"), nullptr);
  EXPECT_NE(mixed.find_child("Mesh"), nullptr);

  Node3D empty;
  EXPECT_EQ(vox::bake(&empty), nullptr);
  EXPECT_EQ(empty.child_count(), 0u);
  Node3D only_glow;
  vox::MaterialList m2;
  vox::box(&only_glow, {1, 1, 1}, {0, 0, 0}, rgb(1, 0, 0), m2)->material_override->emission = glm::vec3(1);
  auto* b2 = vox::bake(&only_glow);
  ASSERT_NE(b2, nullptr);
  EXPECT_EQ(b2->mesh->surface_count(), 1u);
  EXPECT_EQ(b2->mesh->surface(0).material, vox::bake_glow_material());
}

TEST(Rigs, HeroFileAndMissingModels) {
  Node3D parent;
  vox::MaterialList mats;
  EXPECT_TRUE(rig("nao_existe", &parent, mats).empty());
  EXPECT_EQ(parent.child_count(), 0u);
  Joints j = rig_hero("guardiao", default_appearance("guardiao"), &parent, mats);
  ASSERT_EQ(j.size(), 6u);
  EXPECT_EQ(mats.size(), 6u);  // one model material per part
  for (const char* limb : kLimbs) ASSERT_TRUE(j[limb]) << limb;
  // The neck joint sits at the marker, above the shoulders' top row.
  EXPECT_GT(j["head"]->position().y, j["arm_l"]->position().y);
  apply_pose(j, "guardiao");
  EXPECT_NEAR(j["arm_r"]->rotation().x, 2.55f, 1e-4);
  // The glowing surface keeps the shared glow material; the solid one takes the part material.
  Joints a = rig_hero("arcanista", default_appearance("arcanista"), &parent, mats);
  auto* staff = dynamic_cast<MeshInstance3D*>(a["arm_r"]->child(0));
  ASSERT_NE(staff, nullptr);
  ASSERT_EQ(staff->mesh->surface_count(), 2u);
  EXPECT_EQ(staff->material_for(1), glow_material());
  EXPECT_EQ(staff->material_for(0), mats.back());

  // A file model with only head and torso still gets all six joints; two rigs share meshes.
  ASSERT_TRUE(has_model("mercador"));
  Node3D p2;
  Joints m1 = rig("mercador", &p2, mats);
  Joints m2 = rig("mercador", &p2, mats);
  ASSERT_EQ(m1.size(), 6u);
  auto* h1 = dynamic_cast<MeshInstance3D*>(m1["head"]->child(0));
  auto* h2 = dynamic_cast<MeshInstance3D*>(m2["head"]->child(0));
  ASSERT_TRUE(h1 && h2);
  EXPECT_EQ(h1->mesh, h2->mesh);
  EXPECT_NE(h1->material_for(0), h2->material_for(0));
  AssembledModel two;
  two.parts.push_back({"head", {}, {0, 1, 0}});
  two.parts.push_back({"torso", {}, {0, 0, 0}});
  Node3D p3;
  Joints t = rig_built(two, &p3, mats, false);
  EXPECT_EQ(t.size(), 6u);
  EXPECT_EQ(t["leg_l"]->position(), glm::vec3(0));
  // Joints read empty once their model is freed.
  {
    auto holder = std::make_unique<Node3D>();
    Joints gone = rig_hero("sombra", default_appearance("sombra"), holder.get(), mats);
    ASSERT_TRUE(gone["head"].valid());
    holder.reset();
    EXPECT_FALSE(gone["head"].valid());
    apply_pose(gone, "sombra");  // nothing to pose, no crash
  }
  EXPECT_NE(merged_mesh("arvore"), nullptr);
  EXPECT_EQ(merged_mesh("nao_existe"), nullptr);
}

TEST(Mounts, BuildsBoxesUnderRootAndLegJoints) {
  Node3D root;
  vox::MaterialList mats;
  auto legs = mounts::build("cavalo", &root, &mats);
  EXPECT_EQ(mats.size(), 20u);
  for (const auto& j : legs) {
    ASSERT_TRUE(j.valid());
    EXPECT_FLOAT_EQ(j->position().y, 0.62f);
    EXPECT_EQ(j->child_count(), 2u);  // leg and hoof
  }
  Node3D ghost;
  vox::MaterialList gm;
  mounts::build("espectral", &ghost, &gm);
  for (const auto& m : gm) {
    EXPECT_EQ(m->blend, render::Blend::Alpha);
    EXPECT_FLOAT_EQ(m->albedo.a, 0.7f);
  }
  Node3D l, r;
  mounts::rider_pose(&l, &r, nullptr, nullptr);
  EXPECT_NEAR(l.rotation().z, -1.0f, 1e-5);
  EXPECT_NEAR(r.rotation().z, 1.0f, 1e-5);
}

}  // namespace
}  // namespace vo::models
