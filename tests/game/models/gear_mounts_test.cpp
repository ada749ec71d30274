// Gear look (signature and decorate), idle poses and the mount catalogue and layouts.
#include <gtest/gtest.h>

#include "game/models/appearance.h"
#include "game/models/gear_look.h"
#include "game/models/mounts.h"
#include "game/models/poses.h"

namespace vo::models {
namespace {

// Checks the drawing-free half of the module by comparing plain values: appearances before and
// after decorate(), rotations written by apply_pose(), and the boxes and joints that layout()
// returns. item() builds the dictionary form of one piece of gear, leaving out name and rune when
// they are not given, and expect_color() compares the colours that decorate() stores. Most cases
// are table rows run through one loop, so a new rule usually means a new row. Each case starts
// from a fresh default appearance, because decorate() changes the one it is handed.
Value item(int rarity, int plus = 0, std::string name = "", Value rune = Value()) {
  Value v = Value::dict({{"rarity", rarity}, {"plus", plus}});
  if (!name.empty()) v["name"] = name;
  if (!rune.is_null()) v["rune"] = rune;
  return v;
}
glm::vec3 col(const Value& v) { return glm::vec3(color_from(v)); }
// Compares red, green and blue within 1e-5 and ignores alpha, which col() drops.
void expect_color(const Value& v, Color c, const char* what) {
  glm::vec3 a = col(v);
  EXPECT_NEAR(a.r, c.r, 1e-5) << what;
  EXPECT_NEAR(a.g, c.g, 1e-5) << what;
  EXPECT_NEAR(a.b, c.b, 1e-5) << what;
}

TEST(GearLook, Signature) {
  // Eleven slots in a fixed order, with a dash for each empty one.
  EXPECT_EQ(gear_look::signature(Value::dict()), "-,-,-,-,-,-,-,-,-,-,-");
  // The slot order does not follow the dictionary: arma comes out first though peitoral was put in
  // first. A null item reads as an empty slot, while rarity 0 still prints as 0+0.
  Value eq = Value::dict({{"peitoral", item(0)}, {"arma", item(1, 2)}, {"elmo", Value()}});
  EXPECT_EQ(gear_look::signature(eq), "arma1+2,-,-,-,peitoral0+0,-,-,-,-,-,-");
  // Numbers that arrive as reals read as whole numbers.
  Value r = Value::dict({{"anel2", Value::dict({{"rarity", 3.0}, {"plus", 7.9}})}});
  // Reads as slot anel2, rarity 3, plus 7: the 7.9 is cut down, not rounded.
  EXPECT_EQ(gear_look::signature(r), "-,-,-,-,-,-,-,-,-,-,anel23+7");
  // The hero's equipment gives the same text as its dictionary form.
  data::Equipment equip;
  data::ItemRecord sword;
  sword.kind = "arma";
  sword.name = "Martelo Velho";
  sword.rarity = 4;
  sword.plus = 3;
  // A refused item would leave the slot empty and make the checks below meaningless.
  ASSERT_TRUE(equip.put("arma", sword));
  EXPECT_EQ(gear_look::signature(equip), "arma4+3,-,-,-,-,-,-,-,-,-,-");
  Value app = default_appearance("guardiao");
  gear_look::decorate(app, equip, "guardiao");
  EXPECT_TRUE(app.get("weapon_skin").get_bool("strong"));
  EXPECT_TRUE(app.has("legend_aura"));
}

TEST(GearLook, DecorateCases) {
  using namespace gear_look;
  // Keeps the untouched look as reference, so any key that decorate() adds or changes without gear
  // shows up.
  Value empty = default_appearance("guardiao");
  Value copy = empty.clone();
  decorate(copy, Value::dict(), "guardiao");
  EXPECT_EQ(copy, empty);

  // r0, r1 and r5 are the expected hat numbers for a helm of rarity 0, 1 and 5. They differ by
  // class: rarity 5 gives 3 for arcanista but 0 for sombra.
  struct HelmRow {
    const char* cls;
    int r0, r1, r5;
  } helms[] = {{"guardiao", 1, 0, 2}, {"arcanista", 0, 1, 3}, {"cacador", 0, 1, 1},
               {"berserker", 3, 1, 2}, {"sombra", 1, 0, 0},   {"clerigo", 1, 0, 2}};
  for (const auto& h : helms) {
    const int rs[3] = {0, 1, 5};
    const int want[3] = {h.r0, h.r1, h.r5};
    for (int i = 0; i < 3; ++i) {
      Value a = default_appearance(h.cls);
      decorate(a, Value::dict({{"elmo", item(rs[i])}}), h.cls);
      EXPECT_EQ(a.get_int("hat"), want[i]) << h.cls << " rarity " << rs[i];
      // The glow starts at rarity 4, so of the three rarities tried only 5 has it, even where the
      // hat number is the same as at rarity 1.
      EXPECT_EQ(a.has("gear_helm_glow"), rs[i] >= 4);
    }
  }
  Value a = default_appearance("guardiao");
  decorate(a, Value::dict({{"elmo", item(5)}}), "guardiao");
  expect_color(a.get("gear_helm_glow"), rgb(1.0f, 0.85f, 0.5f), "helm glow");

  struct ChestRow {
    int rarity, outfit, armor;
  } chests[] = {{1, 0, 0}, {2, 3, 1}, {3, 4, 2}, {5, 4, 2}};
  // Rarity 3 and 5 share the top step, outfit 4 with armor 2.
  for (const auto& c : chests) {
    Value b = default_appearance("arcanista");
    decorate(b, Value::dict({{"peitoral", item(c.rarity)}}), "arcanista");
    EXPECT_EQ(b.get_int("outfit"), c.outfit) << c.rarity;
    EXPECT_EQ(b.get_int("armor"), c.armor) << c.rarity;
  }

  // The rows walk the steps in turn. At rarity 0, plus 3 changes nothing, plus 4 adds the skin and
  // plus 7 the glow; rarity 3 glows without any plus, and rarity 4 is strong. Below strong the
  // colour is the metal of that rarity, lightened. Strong weapons take it from the item's name,
  // and a crit rune overrides that while an hp rune does not.
  struct WeaponRow {
    Value w;
    bool skin, glow, strong;
    Color color;
  } weapons[] = {
      {item(0, 3), false, false, false, {}},
      {item(0, 4), true, false, false, lighten(kMetal[0], 0.15f)},
      {item(0, 7), true, true, false, lighten(kMetal[0], 0.15f)},
      {item(3, 0), true, true, false, lighten(kMetal[3], 0.15f)},
      {item(4, 0, "Arco Longo"), true, true, true, rgb(0.4f, 1.0f, 0.45f)},
      {item(4, 0, "Arco Longo", Value::dict({{"rune_k", "crit"}})), true, true, true, rgb(1.0f, 0.85f, 0.25f)},
      {item(4, 0, "Arco Longo", Value::dict({{"rune_k", "hp"}})), true, true, true, rgb(0.4f, 1.0f, 0.45f)},
      {item(5, 0, "Maça Sagrada"), true, true, true, rgb(1.0f, 0.95f, 0.65f)},
      {item(4, 0, "Lança"), true, true, true, rgb(1.0f, 0.8f, 0.3f)},
  };
  for (const auto& w : weapons) {
    Value b = default_appearance("cacador");
    decorate(b, Value::dict({{"arma", w.w}}), "cacador");
    // Stops the test on a mismatch, since the lines below read inside weapon_skin.
    ASSERT_EQ(b.has("weapon_skin"), w.skin) << w.w.to_text();
    if (!w.skin) continue;
    const Value& s = b.get("weapon_skin");
    EXPECT_EQ(s.get_bool("glow"), w.glow) << w.w.to_text();
    EXPECT_EQ(s.get_bool("strong"), w.strong) << w.w.to_text();
    expect_color(s.get("col"), w.color, "weapon colour");
    EXPECT_EQ(b.has("weapon_light"), w.strong);
  }

  // The last item of rarity 4 or more in record order decides the aura.
  Value b1 = default_appearance("sombra");
  // The cape stands last, so its rarity 4 colour wins over the rarer weapon; swapping the two
  // entries below gives the rarity 5 colour. This relies on the dictionary keeping insertion
  // order.
  decorate(b1, Value::dict({{"arma", item(5)}, {"capa", item(4)}}), "sombra");
  expect_color(b1.get("legend_aura"), rgb(1.0f, 0.8f, 0.3f), "aura 5 then 4");
  Value b2 = default_appearance("sombra");
  decorate(b2, Value::dict({{"capa", item(4)}, {"arma", item(5)}}), "sombra");
  expect_color(b2.get("legend_aura"), rgb(1.0f, 0.3f, 0.25f), "aura 4 then 5");

  // Gloves and boots: leather below rarity 2, darkened metal from 2; shoulders always metal.
  Value g = default_appearance("guardiao");
  decorate(g, Value::dict({{"luvas", item(1)}, {"botas", item(2)}, {"ombreiras", item(0)}, {"capa", item(3)}}),
           "guardiao");
  expect_color(g.get("gear_gloves").get("col"), rgb(0.45f, 0.3f, 0.18f), "gloves");
  expect_color(g.get("gear_boots").get("col"), darken(kMetal[2], 0.2f), "boots");
  expect_color(g.get("gear_pauldrons").get("col"), kMetal[0], "pauldrons");
  EXPECT_FALSE(g.get("gear_pauldrons").get_bool("glow"));
  EXPECT_TRUE(g.get("cape").get_bool("glow"));
  expect_color(g.get("cape").get("col"), kCapeCloth[3], "cape");
}

TEST(Poses, TableAndApply) {
  std::map<std::string, glm::vec3> rot;
  apply_pose(rot, "cacador");
  EXPECT_TRUE(rot.empty());  // a rig that was never built stays untouched
  // Three different nonzero values per joint reveal which axes a pose writes and which it leaves
  // alone.
  for (const char* j : kLimbs) rot[j] = glm::vec3(0.1f, 0.2f, 0.3f);
  apply_pose(rot, "nao_existe");  // guardiao
  // Arms are set on all three axes, legs only on z, the head only on x, and the torso not at all.
  EXPECT_EQ(rot["arm_l"], glm::vec3(0.95f, 0, 0.25f));
  EXPECT_EQ(rot["arm_r"], glm::vec3(2.55f, 0, -0.35f));
  EXPECT_EQ(rot["leg_l"], glm::vec3(0.1f, 0.2f, -0.06f));
  EXPECT_EQ(rot["leg_r"], glm::vec3(0.1f, 0.2f, 0.06f));
  EXPECT_EQ(rot["head"], glm::vec3(0.0f, 0.2f, 0.3f));
  EXPECT_EQ(rot["torso"], glm::vec3(0.1f, 0.2f, 0.3f));
  auto once = rot;
  // A second call changes nothing, so poses are set and not added to the current rotation.
  apply_pose(rot, "nao_existe");
  EXPECT_EQ(rot, once);
  EXPECT_FLOAT_EQ(get_pose("cacador").ar_x, -0.55f);
  EXPECT_FLOAT_EQ(get_pose("sombra").bob, -0.09f);
}

TEST(Mounts, CatalogueAndLayouts) {
  using namespace mounts;
  ASSERT_EQ(list().size(), 23u);
  EXPECT_STREQ(list()[0].id, "cavalo");
  EXPECT_EQ(list()[0].price, 0);
  EXPECT_EQ(list()[0].level, 10);
  for (const auto& e : list()) {
    EXPECT_LE(std::string(e.id).size(), 16u);
    EXPECT_FALSE(is_low(e.id) && is_big(e.id)) << e.id;
  }
  // find() catches an id in these lists that the catalogue does not hold.
  for (const char* id : kLow) EXPECT_TRUE(find(id) && is_low(id)) << id;
  for (const char* id : kBig) EXPECT_TRUE(find(id) && is_big(id)) << id;
  struct Row {
    const char* id;
    // The unknown id "qualquer" expects the same numbers as cavalo, which is the fallback layout.
    float joint_y, saddle, seat;
  } rows[] = {{"cavalo", 0.62f, 1.808f, 0.9f}, {"javali", 0.5f, 1.616f, 0.78f},
              {"grifo", 0.78f, 2.144f, 1.1f},  {"qualquer", 0.62f, 1.808f, 0.9f}};
  for (const auto& r : rows) {
    Model m = layout(r.id);
    for (const auto& j : m.joints) EXPECT_FLOAT_EQ(j.y, r.joint_y) << r.id;
    EXPECT_NEAR(saddle_top(r.id), r.saddle, 1e-5) << r.id;
    EXPECT_FLOAT_EQ(seat_height(r.id), r.seat) << r.id;
  }
  Model horse = layout("cavalo");
  EXPECT_EQ(horse.boxes.size(), 20u);
  EXPECT_LT(horse.joints[0].x, 0.0f);  // front left, front right, back left, back right
  EXPECT_LT(horse.joints[0].z, 0.0f);
  EXPECT_GT(horse.joints[3].x, 0.0f);
  EXPECT_GT(horse.joints[3].z, 0.0f);
  // Picks the hooves as the thin boxes hung on a leg joint. Their positions are relative to the
  // joint, so adding its height must put the underside on the ground: a box 0.08 high centred at
  // -0.58 gives -0.58 - 0.04 + 0.62 = 0.
  for (const Box& b : horse.boxes)
    if (b.joint >= 0 && b.size.y < 0.1f) { EXPECT_NEAR(b.pos.y - b.size.y / 2 + horse.joints[0].y, 0.0f, 1e-5); }
  // Ghost: every box translucent with the pale glow.
  for (const Box& b : layout("espectral").boxes) {
    EXPECT_FLOAT_EQ(b.alpha, 0.7f);
    EXPECT_NEAR(b.emission.g, 0.54f, 1e-5);
  }
  // Skins reuse a look in their own colours; the crystal eyes glow violet.
  for (const char* id : {"corcel_gelo", "lobo_dourado", "lobo_cristal"}) {
    Model m = layout(id);
    EXPECT_EQ(m.look, "crystal");
    int spikes = 0, eyes = 0;
    // An id without a skin entry gets a null pointer here and is expected in the look's own mane
    // colour.
    Color mane = skin(id) ? skin(id)->mane : rgb(0.85f, 0.65f, 1.0f);
    for (const Box& b : m.boxes) {
      // Boxes are recognised by exact size and colour, so resizing a spike or an eye in the layout
      // means changing these values too.
      if (b.size == glm::vec3(0.1f, 0.3f, 0.1f) && b.color == mane) ++spikes;
      if (b.size == glm::vec3(0.05f, 0.05f, 0.03f) && b.emission == glm::vec3(1.4f, 0.8f, 2.0f)) ++eyes;
    }
    EXPECT_EQ(spikes, 4) << id;
    EXPECT_EQ(eyes, 2) << id;
  }
  EXPECT_EQ(layout("tigre_neve").look, "tiger");
}

}  // namespace
}  // namespace vo::models
