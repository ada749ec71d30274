// Appearance tables and the hero builder: default and random looks, body layout, hair and
// headgear cover, outfit variants, finishing steps (trim, weapon skins, capes, gear overlays).
#include <gtest/gtest.h>

#include <ranges>
#include <set>

#include "game/data/game_data.h"
#include "game/models/appearance.h"
#include "game/models/char_builder.h"
#include "game/models/vox_mesh.h"

namespace vo::models {
namespace {

// A lazy view over the class table: each loop walks the table again, so a class added there joins
// the tests below without a list to update here.
const auto class_ids = data::classes() | std::views::transform(&data::ClassDef::id);

// Returns a reference into the given vector, so the vector must outlive it; where the hero is
// built inside the call, the caller copies the result instead. An unknown name gives an empty
// part, so a check that a cell is absent also holds when the part itself is missing.
const PartCells& part(const std::vector<PartCells>& parts, const std::string& name) {
  for (const auto& p : parts)
    if (p.name == name) return p;
  // Static, because the reference handed back must stay valid after the call.
  static PartCells none;
  return none;
}
// Compares parts by position, so the same parts in another order count as different. The order in
// which cells were inserted does not matter, as the cell map's equality ignores it.
bool same_cells(const std::vector<PartCells>& a, const std::vector<PartCells>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].cells != b[i].cells) return false;
  return true;
}
// Starts from the class's default look and overwrites just the listed keys: look("cacador",
// {{"hat", 3}}) keeps body 1 and hair colour 1. If a key is listed twice, the later value wins.
Value look(std::string_view cls, std::initializer_list<std::pair<std::string_view, Value>> keys) {
  Value a = default_appearance(cls);
  for (auto& [k, v] : keys) a[k] = v;
  return a;
}
int count_glowing(const PartCells& p) {
  int n = 0;
  for (const auto& [k, c] : p.cells) n += is_glowing(c);
  return n;
}

TEST(Appearance, DefaultLooksPerClass) {
  // The last row is an id that belongs to no class: it must still give a usable look, with body 1,
  // hair colour 1 and no beard.
  struct Row {
    const char* cls;
    int body, hair_color, hair_style, beard;
  } rows[] = {{"guardiao", 1, 4, 0, 2}, {"arcanista", 1, 5, 0, 2}, {"cacador", 1, 1, 0, 0},
              {"berserker", 2, 4, 5, 3}, {"sombra", 0, 0, 0, 0},    {"clerigo", 1, 3, 0, 0},
              {"desconhecido", 1, 1, 0, 0}};
  for (const auto& r : rows) {
    Value a = default_appearance(r.cls);
    EXPECT_EQ(a.get_text("name"), "Andarilho") << r.cls;
    EXPECT_EQ(a.get_text("sex"), "m");
    EXPECT_EQ(a.get_int("body"), r.body) << r.cls;
    EXPECT_EQ(a.get_int("hair_color"), r.hair_color) << r.cls;
    EXPECT_EQ(a.get_int("hair_style"), r.hair_style) << r.cls;
    EXPECT_EQ(a.get_int("beard"), r.beard) << r.cls;
    EXPECT_EQ(a.get_int("skin"), 1);
    // The optional choices are absent from a default look, not stored as 0.
    EXPECT_FALSE(a.has("marks") || a.has("hair_tips") || a.has("cloth_a") || a.has("cloth_b"));
  }
  // The berserker's defaults read as strong, red hair in braids with a braided beard, no helmet.
  EXPECT_STREQ(kBodies[2], "Forte");
  EXPECT_STREQ(kHairColors[4].name, "Ruivo");
  EXPECT_STREQ(kHairStyles[5], "Tranças");
  EXPECT_STREQ(kBeards[3], "Trançada");
  EXPECT_EQ(hats("berserker")[0], "Sem elmo");
  // Cloth choices and hair tips are stored one higher than their table index, leaving 0 for no
  // choice: cloth_a 3 picks kCloth[2] and hair_tips 20 picks kHairColors[19]. Hair colour, style
  // and beard index their tables directly.
  EXPECT_STREQ(kCloth[2].name, "Verde floresta");
  EXPECT_STREQ(kHairColors[19].name, "Turquesa");
}

TEST(Appearance, RandomLooksStayInTheirRanges) {
  // A fixed seed makes the counts below repeatable. The generator is shared by all classes, so
  // adding or reordering classes changes the draws of those that follow.
  Pcg32 rng(42);
  for (std::string_view cls : class_ids) {
    std::set<int64_t> marks_zero_sources;
    int females = 0, tips = 0;
    for (int i = 0; i < 300; ++i) {
      Value a = random_appearance(cls, rng);
      bool f = a.get_text("sex") == "f";
      females += f;
      EXPECT_TRUE(a.get_text("sex") == "m" || f);
      if (f) { EXPECT_EQ(a.get_int("beard"), 0); }
      // Both ends are inclusive. Hair tips and cloth reach one past their last table index because
      // 0 means none, and the hat limit depends on the class.
      struct Range {
        const char* key;
        int64_t lo, hi;
      } ranges[] = {{"body", 0, 2},    {"skin", 0, 11},     {"hair_style", 0, 15}, {"hair_color", 0, 19},
                    {"beard", 0, 7},   {"eyes", 0, 13},     {"marks", 0, 7},       {"hair_tips", 0, 20},
                    {"cloth_a", 0, 20}, {"cloth_b", 0, 20}, {"outfit", 0, 2},
                    {"hat", 0, int64_t(hats(cls).size()) - 1}, {"armor", 0, 2}};
      for (const auto& r : ranges) {
        // The fallback of -1 lies below each range, so a key that was not written fails the lower
        // bound instead of passing as 0.
        int64_t v = a.get_int(r.key, -1);
        EXPECT_GE(v, r.lo) << cls << " " << r.key;
        EXPECT_LE(v, r.hi) << cls << " " << r.key;
      }
      tips += a.get_int("hair_tips") > 0;
      EXPECT_EQ(a.get_text("name"), "Andarilho");
    }
    // An even split gives about 150 of 300 and one in five gives about 60, so the bounds are wide
    // enough for chance but still catch a choice that is stuck or badly skewed.
    EXPECT_GT(females, 100) << cls;
    EXPECT_LT(females, 200) << cls;
    EXPECT_GT(tips, 20) << cls;  // about one in five
    EXPECT_LT(tips, 110) << cls;
  }
}

TEST(Appearance, CleanKeepsOnlyTheStoredKeysInRange) {
  Value in = Value::dict({{"sex", "x"}, {"name", "Ana"}, {"body", 99}, {"skin", -4}, {"eyes", 3.7},
                          {"hat", "2"}, {"cape", Value::dict()}, {"weapon_skin", 1}});
  Value out = clean_appearance(in);
  EXPECT_EQ(out.get_text("sex"), "m");
  EXPECT_EQ(out.get_text("name"), "Ana");
  // The upper bound is a flat 40, not the size of the body table, so a cleaned look can still hold
  // an index past a table. The builder has to bound it again when drawing.
  EXPECT_EQ(out.get_int("body"), 40);
  EXPECT_EQ(out.get_int("skin"), 0);
  // The type is checked as well as the value: 3.7 must be stored as the integer 3, not kept as a
  // fraction that merely reads as 3.
  EXPECT_TRUE(out.get("eyes").is_int());
  EXPECT_EQ(out.get_int("eyes"), 3);
  // A hat given as text is dropped, not converted to 2. The weapon skin is a plain integer and
  // still goes, so it is the key that excludes it, not the type of its value.
  EXPECT_FALSE(out.has("hat") || out.has("cape") || out.has("weapon_skin"));
  EXPECT_EQ(clean_appearance(Value::dict({{"sex", "f"}})).get_text("sex"), "f");
}

TEST(Builder, EveryClassVariantAndHatBuildsSixJointedPartsDeterministically) {
  const char* order[6] = {"leg_l", "leg_r", "torso", "head", "arm_l", "arm_r"};
  for (std::string_view cls : class_ids)
    for (int armor = 0; armor < 3; ++armor)
      for (int hat = 0; hat < int(hats(cls).size()); ++hat)
        for (const char* sex : {"m", "f"}) {
          Value a = look(cls, {{"armor", armor}, {"hat", hat}, {"sex", sex}});
          auto parts = build_hero_cells(cls, a);
          // Stops the test here on a wrong count, as the loop below indexes six parts.
          ASSERT_EQ(parts.size(), 6u) << cls;
          for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(parts[size_t(i)].name, order[i]);
            int markers = 0;
            // Each part needs exactly one marker, since that cell fixes the joint the part turns
            // on.
            for (const auto& [k, c] : parts[size_t(i)].cells) markers += is_marker(c);
            EXPECT_EQ(markers, 1) << cls << " armor " << armor << " hat " << hat << " " << order[i];
          }
          // A second build from the same look must match cell for cell, so building may not depend
          // on random draws or on state left by an earlier build.
          EXPECT_TRUE(same_cells(parts, build_hero_cells(cls, a))) << cls;
        }
  // Variants differ from each other; an out-of-range armour draws variant 0.
  for (std::string_view cls : class_ids) {
    auto v0 = build_hero_cells(cls, look(cls, {{"armor", 0}}));
    EXPECT_FALSE(same_cells(v0, build_hero_cells(cls, look(cls, {{"armor", 1}})))) << cls;
    EXPECT_FALSE(same_cells(v0, build_hero_cells(cls, look(cls, {{"armor", 2}})))) << cls;
    // Armour past either end falls back to variant 0. This differs from body, skin and outfit,
    // where an index past the table takes the last entry.
    EXPECT_TRUE(same_cells(v0, build_hero_cells(cls, look(cls, {{"armor", 3}})))) << cls;
    EXPECT_TRUE(same_cells(v0, build_hero_cells(cls, look(cls, {{"armor", -1}})))) << cls;
  }
}

TEST(Builder, BodyLayoutFollowsBuild) {
  struct Row {
    int body;
    // Columns mirror as x to -1 - x, since the middle of the body lies between columns -1 and 0:
    // for body 2 the left arm -11..-8 becomes 7..10 and its marker -9 becomes 8. The shield column
    // is three further out than the arm's outer edge, here -14.
    int left_lo, left_hi, left_mark, right_lo, right_hi, right_mark, shield_x;
  } rows[] = {{0, -8, -6, -7, 5, 7, 6, -11}, {1, -9, -7, -8, 6, 8, 7, -12}, {2, -11, -8, -9, 7, 10, 8, -14}};
  for (const auto& r : rows) {
    auto parts = build_hero_cells("guardiao", look("guardiao", {{"body", r.body}}));
    const PartCells& al = part(parts, "arm_l");
    const PartCells& ar = part(parts, "arm_r");
    EXPECT_EQ(*al.find({r.left_mark, 19, 0}), kMarker) << r.body;
    EXPECT_EQ(*ar.find({r.right_mark, 19, 0}), kMarker) << r.body;
    for (int x = r.left_lo; x <= r.left_hi; ++x) EXPECT_TRUE(al.has({x, 12, 0})) << r.body << " " << x;
    for (int x = r.right_lo; x <= r.right_hi; ++x) EXPECT_TRUE(ar.has({x, 12, 0})) << r.body << " " << x;
    EXPECT_TRUE(al.has({r.shield_x, 12, 0}));  // the shield's face column follows the build
    // Two columns beyond the face must be empty, which catches a shield left at the place of a
    // wider build.
    EXPECT_FALSE(al.has({r.shield_x - 2, 12, 0}));
  }
  // A body beyond the table is bounded.
  EXPECT_TRUE(same_cells(build_hero_cells("sombra", look("sombra", {{"body", 40}})),
                         build_hero_cells("sombra", look("sombra", {{"body", 2}}))));
}

TEST(Builder, FemaleFigure) {
  auto parts = build_hero_cells("cacador", look("cacador", {{"sex", "f"}, {"hat", 3}}));
  const PartCells& torso = part(parts, "torso");
  // Half the torso width of body 1, the hunter's default: the columns run from -6 to 5, which is
  // why the right edge is hw - 1.
  int hw = 6;
  for (int y = 12; y <= 14; ++y)
    for (int z = -3; z <= 2; ++z) {
      // The waist is narrowed by leaving out the outermost column on each side for rows 12 to 14,
      // through the whole depth of the torso.
      EXPECT_FALSE(torso.has({-hw, y, z})) << y << " " << z;
      EXPECT_FALSE(torso.has({hw - 1, y, z})) << y << " " << z;
    }
  EXPECT_TRUE(torso.has({0, 17, -4}));  // bust row (under the bandolier line there)
  const PartCells& head = part(parts, "head");
  // These two cells mirror each other and stand one plane in front of the eyes, which lie at z -7.
  EXPECT_TRUE(head.has({-5, 26, -8}));
  EXPECT_TRUE(head.has({4, 26, -8}));
  // No beard whatever `beard` holds.
  Value f = look("guardiao", {{"sex", "f"}, {"beard", 7}, {"hat", 3}});
  // Both looks are female and differ in the beard alone, so any difference between the builds
  // comes from that key.
  Value f0 = look("guardiao", {{"sex", "f"}, {"beard", 0}, {"hat", 3}});
  EXPECT_TRUE(same_cells(build_hero_cells("guardiao", f), build_hero_cells("guardiao", f0)));
}

TEST(Builder, HairCoverTipsAndFace) {
  // One builder serves all the heads below, so build_head must not carry anything over from one
  // call to the next.
  CharBuilder b;
  // The cover flag is passed directly, which lets hair be tested under a hat without the hat's own
  // cells in the way.
  auto head = [&](std::initializer_list<std::pair<std::string_view, Value>> keys, bool covered) {
    return b.build_head(look("cacador", keys), covered);
  };
  // The hairless head is the baseline: comparing with it shows which cells a hair style adds or
  // recolours.
  PartCells bald = head({{"hair_style", 15}}, false);
  PartCells open0 = head({{"hair_style", 0}}, false);
  PartCells cov0 = head({{"hair_style", 0}}, true);
  EXPECT_TRUE(open0.has({0, 34, 0}));   // crown
  EXPECT_TRUE(open0.has({0, 31, -8}));  // fringe
  EXPECT_FALSE(cov0.has({0, 34, 0}));
  EXPECT_FALSE(cov0.has({0, 31, -8}));
  EXPECT_TRUE(cov0.has({-8, 28, 0}));  // the sides stay
  EXPECT_EQ(head({{"hair_style", 1}}, true).cells, bald.cells);  // shaved and covered: nothing
  // A style past the table draws style 0, not the last style.
  EXPECT_EQ(head({{"hair_style", 99}}, false).cells, open0.cells);
  // Styles that are not top-only stay under a hat.
  EXPECT_TRUE(head({{"hair_style", 3}}, true).has({0, 20, 7}));  // ponytail
  EXPECT_TRUE(head({{"hair_style", 12}}, true).has({-11, 20, 1}));
  EXPECT_FALSE(head({{"hair_style", 2}}, true).has({0, 37, 0}));  // mohawk is top-only
  // The afro never touches the lower face.
  PartCells afro = head({{"hair_style", 9}}, false);
  // Two passes are needed: this one finds face cells that the hair removed or recoloured, and the
  // next one finds cells it added where the bare head has none.
  for (const auto& [k, c] : bald.cells) {
    glm::ivec3 g = cell_of(k);
    if (g.z <= -7 && g.y <= 29) { EXPECT_EQ(*afro.find(g), c); }
  }
  for (const auto& [k, c] : afro.cells) {
    glm::ivec3 g = cell_of(k);
    if (g.z <= -7 && g.y <= 29) { EXPECT_TRUE(bald.has(g)); }
  }
  // Tips: crown rows uncovered, back and side rows 31..32 covered, the lowest five rows of braids.
  Color tip = kHairColors[19].color;
  // Hair is shaded cell by cell, so a tinted cell may hold the tip colour itself or its slightly
  // darker or lighter shade. An empty cell counts as not tinted.
  auto tinted = [&](const PartCells& p, glm::ivec3 g) {
    const Color* c = p.find(g);
    return c && (*c == tip || *c == darken(tip, 0.05f) || *c == lighten(tip, 0.035f));
  };
  PartCells t_open = head({{"hair_style", 0}, {"hair_tips", 20}}, false);
  EXPECT_TRUE(tinted(t_open, {0, 33, 0}));
  EXPECT_FALSE(tinted(t_open, {0, 30, 6}));
  PartCells t_cov = head({{"hair_style", 0}, {"hair_tips", 20}}, true);
  // Under a hat the crown rows are gone, so the tint moves down to rows 31 and 32, where it can
  // still be seen; row 30 keeps the hair colour.
  EXPECT_TRUE(tinted(t_cov, {0, 32, 6}));
  EXPECT_TRUE(tinted(t_cov, {-8, 31, 0}));
  EXPECT_FALSE(tinted(t_cov, {-8, 30, 0}));
  PartCells braids = head({{"hair_style", 5}, {"hair_tips", 20}}, false);
  EXPECT_TRUE(tinted(braids, {-9, 11, 0}));  // the tie takes the tip colour too
  // The braid's lowest row is 11, so the five tinted rows are 11 to 15 and row 16 is the first
  // plain one.
  EXPECT_TRUE(tinted(braids, {8, 15, 1}));
  EXPECT_FALSE(tinted(braids, {8, 16, 1}));
  EXPECT_EQ(head({{"hair_style", 15}, {"hair_tips", 20}}, false).cells, bald.cells);
  // Mystic eyes glow at the two lower inner iris cells.
  PartCells eyes = head({{"eyes", 13}}, false);
  // The lit cells are not mirror images: -4 would mirror to 3, but the second one is at 2.
  EXPECT_TRUE(is_glowing(*eyes.find({-4, 24, -7})));
  EXPECT_TRUE(is_glowing(*eyes.find({2, 24, -7})));
  EXPECT_FALSE(is_glowing(*eyes.find({-3, 24, -7})));
  // An index past the table takes the last colour, but only the listed indices glow.
  PartCells past = head({{"eyes", 40}}, false);
  // The colour uses the bounded index while the glow looks at the index as given, so 40 looks like
  // 13 without its light.
  EXPECT_EQ(*past.find({-3, 24, -7}), kEyes[13].color);
  EXPECT_FALSE(is_glowing(*past.find({-4, 24, -7})));
}

TEST(Builder, JointMarkersSurviveHeadgearAndOverlays) {
  // A closed helmet encloses the neck marker and pauldrons cover the shoulder markers; the
  // joints must stay where the body put them.
  Value a = look("guardiao", {{"hat", 1}});
  a["gear_pauldrons"] = Value::dict({{"col", glm::vec3(0.5f)}, {"trim", glm::vec3(1.0f)}, {"glow", true}});
  auto parts = build_hero_cells("guardiao", a);
  // A cell holds one colour, so headgear or an overlay that wrote here would erase the joint.
  EXPECT_EQ(*part(parts, "head").find({0, 20, -1}), kMarker);
  EXPECT_EQ(*part(parts, "arm_l").find({-8, 19, 0}), kMarker);
  AssembledModel m = assemble(parts, 0, 0.05f);
  // The pivot is the middle of the marker's cell: row 20 at voxel size 0.05 gives 20.5 × 0.05 =
  // 1.025.
  for (const auto& p : m.parts)
    if (p.name == "head") { EXPECT_NEAR(p.pivot.y, 20.5f * 0.05f, 1e-5); }
}

TEST(Builder, PaletteChoicesAndEpicTrim) {
  // Accepts the cloth colour or its shade darkened by 0.3, and compares red, green and blue
  // without alpha.
  auto torso_has = [](const std::vector<PartCells>& parts, Color c) {
    for (const auto& [k, col] : part(parts, "torso").cells)
      if (glm::vec3(col) == glm::vec3(c) || glm::vec3(col) == glm::vec3(darken(c, 0.3f))) return true;
    return false;
  };
  Color green = kCloth[2].color;
  EXPECT_TRUE(torso_has(build_hero_cells("guardiao", look("guardiao", {{"cloth_a", 3}})), green));
  EXPECT_FALSE(torso_has(build_hero_cells("guardiao", look("guardiao", {})), green));
  // Epic outfit: glowing buckle and chest line; the same cells otherwise as a plain palette.
  auto epic = build_hero_cells("guardiao", look("guardiao", {{"outfit", 4}}));
  EXPECT_TRUE(is_glowing(*part(epic, "torso").find({-1, 10, -5})));
  EXPECT_GT(count_glowing(part(epic, "arm_l")), 0);
  // Outfit 3 is the control: the light must come from the epic outfit, not from the torso that all
  // outfits share.
  EXPECT_EQ(count_glowing(part(build_hero_cells("guardiao", look("guardiao", {{"outfit", 3}})), "torso")), 0);
  // A cosmetic outfit with glow adds the trim even with outfit 0 and ignores cloth choices.
  Outfit cos{"Teste", rgb(0.1f, 0.2f, 0.3f), rgb(0.4f, 0.5f, 0.6f), rgb(0.7f, 0.8f, 0.9f), rgb(1, 0, 0)};
  auto c1 = build_hero_cells("guardiao", look("guardiao", {{"cosm_outfit", outfit_value(cos)}, {"cloth_a", 3}}));
  auto c2 = build_hero_cells("guardiao", look("guardiao", {{"cosm_outfit", outfit_value(cos)}}));
  // The first look also asks for green cloth; equal cells show that the cosmetic outfit's own
  // colours win.
  EXPECT_TRUE(same_cells(c1, c2));
  EXPECT_TRUE(is_glowing(*part(c1, "torso").find({0, 10, -5})));
  // Out-of-table indices are clamped.
  EXPECT_TRUE(same_cells(build_hero_cells("clerigo", look("clerigo", {{"skin", 40}, {"eyes", -3}, {"outfit", 40}})),
                         build_hero_cells("clerigo", look("clerigo", {{"skin", 11}, {"eyes", 0}, {"outfit", 4}}))));
}

TEST(Builder, WeaponSkinRecoloursOnlyWhatWasAddedToTheArms) {
  Value plain = look("cacador", {{"armor", 2}});
  // A clone, so that adding the skin leaves the plain look without one for the comparison.
  Value skinned = plain.clone();
  skinned["weapon_skin"] = Value::dict({{"col", glm::vec3(0.2f, 0.9f, 0.4f)}});
  auto a = build_hero_cells("cacador", plain);
  auto b = build_hero_cells("cacador", skinned);
  for (const char* arm : {"arm_l", "arm_r"}) {
    const PartCells& pa = part(a, arm);
    const PartCells& pb = part(b, arm);
    // Equal sizes, together with at() throwing on a missing key below, prove that both arms fill
    // the same cells and differ in colour alone.
    ASSERT_EQ(pa.cells.size(), pb.cells.size());
    // Hand cells (y 7..9, inside the arm's columns and depths) keep their colour; bracers
    // (y 10..13, z -3 and 2) and the bow change.
    int changed = 0;
    for (const auto& [k, c] : pa.cells) {
      glm::ivec3 g = cell_of(k);
      const Color& nc = pb.cells.at(k);
      if (nc != c) ++changed;
      if (g.z == -3 && g.y >= 10 && g.y <= 13) { EXPECT_NE(nc, c) << arm; }  // bracer front row
      if (g.y >= 14 && g.y <= 19 && g.z >= -2 && g.z <= 1) { EXPECT_EQ(nc, c) << arm; }  // sleeve
    }
    EXPECT_GT(changed, 10) << arm;
  }
  EXPECT_EQ(part(a, "torso").cells, part(b, "torso").cells);
  // Strong: every recoloured cell brighter than 0.3 glows.
  Value strong = look("guardiao", {});
  strong["weapon_skin"] = Value::dict({{"col", glm::vec3(1, 0.5f, 0.1f)}, {"glow", true}, {"strong", true}});
  auto s = build_hero_cells("guardiao", strong);
  auto base = build_hero_cells("guardiao", look("guardiao", {}));
  const PartCells& sb = part(base, "arm_r");
  // Cells that kept their colour were not reached by the skin, so they say nothing about glow and
  // are skipped, as is the marker.
  for (const auto& [k, c] : part(s, "arm_r").cells)
    if (sb.cells.at(k) != c && !is_marker(c)) {
      // Brightness is taken from the colour before the skin was applied. Dark parts of the weapon
      // take the new colour but stay unlit, so its shading survives.
      float l = luminance(sb.cells.at(k));
      EXPECT_EQ(is_glowing(c), l > 0.3f);
    }
}

TEST(Builder, CapeAndGearOverlays) {
  Value a = look("sombra", {});
  a["cape"] = Value::dict({{"col", glm::vec3(0.2f, 0.3f, 0.6f)}, {"trim", glm::vec3(0.9f, 0.8f, 0.4f)},
                           {"glow", true}, {"emblem", glm::vec3(1, 1, 1)}});
  // Copied, not bound by reference, because the vector built here is gone at the end of the
  // statement.
  const PartCells torso = part(build_hero_cells("sombra", a), "torso");
  const PartCells plain = part(build_hero_cells("sombra", look("sombra", {})), "torso");
  // The cape hangs behind the torso, so its depth is measured from the plain build: the largest z
  // within the body's width, with markers left out.
  int zmax = -99, hw = 5;  // default sombra is thin
  for (const auto& [k, c] : plain.cells) {
    glm::ivec3 g = cell_of(k);
    if (!is_marker(c) && g.x >= -hw && g.x <= hw) zmax = std::max(zmax, g.z);
  }
  // The scarf reaches row 20, the cape stops at 19; the lower five rows stand further back and
  // reach one column further on each side.
  EXPECT_TRUE(torso.has({0, 19, zmax + 1}));
  EXPECT_FALSE(torso.has({0, 20, zmax + 1}));
  // With hw 5 the lower part spans columns -6 to 5, while the row 8 check below shows that the
  // upper part does not reach -6.
  EXPECT_TRUE(torso.has({-hw - 1, 3, zmax + 2}));
  EXPECT_TRUE(torso.has({hw, 3, zmax + 2}));
  EXPECT_FALSE(torso.has({-hw - 1, 8, zmax + 1}));
  EXPECT_TRUE(is_glowing(*torso.find({-hw - 1, 3, zmax + 2})));  // glowing trim edge
  EXPECT_TRUE(torso.has({0, 14, zmax + 2}));                      // emblem
  // Helmet glow: one strip on the front-most plane of the head.
  Value h = look("guardiao", {{"hat", 1}});
  h["gear_helm_glow"] = glm::vec3(1, 0.85f, 0.5f);
  const PartCells head = part(build_hero_cells("guardiao", h), "head");
  int zmin = 99;
  // Glowing cells are left out so that the strip cannot define the plane it is checked against; a
  // strip standing one cell in front of the helmet would otherwise pass.
  for (const auto& [k, c] : head.cells)
    if (!is_marker(c) && !is_glowing(c)) zmin = std::min(zmin, cell_of(k).z);
  for (int x = -3; x <= 2; ++x) EXPECT_TRUE(is_glowing(*head.find({x, 27, zmin})));
  // Boots and gloves from gear; without overlay keys nothing of it appears.
  Value g = look("guardiao", {});
  g["gear_boots"] = Value::dict({{"col", glm::vec3(0.3f)}, {"trim", glm::vec3(1, 0.9f, 0.5f)}, {"glow", false}});
  g["gear_gloves"] = Value::dict({{"col", glm::vec3(0.3f)}, {"trim", glm::vec3(1, 0.9f, 0.5f)}, {"glow", true}});
  auto gp = build_hero_cells("guardiao", g);
  // The bare leg has no cell here, as the next check shows, so finding one proves that the boots
  // were added.
  EXPECT_TRUE(part(gp, "leg_l").has({-5, 5, -4}));
  EXPECT_FALSE(part(build_hero_cells("guardiao", look("guardiao", {})), "leg_l").has({-5, 5, -4}));
  EXPECT_TRUE(is_glowing(*part(gp, "arm_r").find({6, 10, -3})));
}

}  // namespace
}  // namespace vo::models
