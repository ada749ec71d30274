// The skill icons: the table's glyphs and colours for every class skill and basic attack, and a
// picture of the framed and bare icons in an off-screen window.
#include <gtest/gtest.h>

#include "game/data/game_data.h"
#include "game/data/skill_icons.h"
#include "game/ui/client/skill_icon.h"
#include "platform/gfx/layer_shot.h"
#include "platform/render/window.h"

namespace vo::gameui {
namespace {

TEST(SkillIcon, EveryClassSkillAndBasicAttackHasItsGlyph) {
  for (const data::ClassDef& c : data::classes()) {
    EXPECT_NE(data::find_skill_icon(data::basic_icon(c.basic)), nullptr) << c.basic;
    for (const data::SkillDef& s : c.skills) EXPECT_NE(icon_glyph(s.id), "star") << s.id;
  }
  struct Case {
    const char *id, *glyph;
  } cases[] = {{"bola_fogo", "fire"}, {"salto", "leap"},   {"esquiva", "dodge"}, {"pocao", "potion"},
               {"flecha", "arrow"},   {"chuva_flechas", "arrow_rain"}, {"", "star"}, {"nada", "star"}};
  for (const Case& c : cases) EXPECT_EQ(icon_glyph(c.id), c.glyph) << c.id;
  EXPECT_EQ(data::find_skill_icon("bola_fogo")->color, glm::vec3(1.0f, 0.45f, 0.15f));
  EXPECT_EQ(data::basic_icon("Maça"), "maca");
  EXPECT_EQ(data::basic_icon("Soco"), "");
}

TEST(SkillIcon, PictureFramedAndBare) {
  render::GraphicsContext gc(render::WindowOptions::offscreen(320, 100));
  ASSERT_TRUE(gc.gl()) << "no OpenGL 3.3 window";
  render::Renderer& r = *gc.renderer;
  ui::Layer layer;
  const char* ids[] = {"pocao", "bola_fogo", "nada"};
  for (int i = 0; i < 3; ++i) {
    auto* icon = layer.root().add<SkillIcon>(ids[i], i != 1);
    icon->set_rect({10.0f + 100.0f * float(i), 10}, {80, 80});
  }
  const render::Image img = render::testing::shoot_layer(r, layer, "skill_icons.png");
  auto count = [&](int x0, int y0, int x1, int y1, auto pred) {
    return render::testing::count_in(img, x0, y0, x1, y1, pred);
  };
  auto gold = [](glm::u8vec4 p) { return p.r > 220 && p.g > 170 && p.g < 210 && p.b < 110; };
  // The framed potion: gold corner triangles and its green liquid; the bare fire icon: no
  // corners, an orange flame; the unknown id: a framed star in the accent.
  EXPECT_GT(count(10, 10, 20, 20, gold), 20);
  EXPECT_GT(count(30, 55, 70, 70, [](glm::u8vec4 p) { return p.g > 180 && p.r < 150 && p.b < 150; }), 100);
  EXPECT_EQ(count(110, 10, 120, 20, gold), 0);
  EXPECT_GT(count(120, 20, 180, 80, [](glm::u8vec4 p) { return p.r > 230 && p.g > 90 && p.g < 150 && p.b < 80; }), 100);
  EXPECT_GT(count(230, 30, 270, 70, [](glm::u8vec4 p) { return p.r > 180 && p.b > 200 && p.g > 150; }), 30);
}

}  // namespace
}  // namespace vo::gameui
