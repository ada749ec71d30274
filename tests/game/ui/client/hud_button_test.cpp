// The HUD button (text parsing, press and drag, alert ink, icons, redraws) and the pixel label,
// with a picture of both in an off-screen window.
#include <gtest/gtest.h>

#include <cstring>

#include "game/ui/client/hud_button.h"
#include "game/ui/client/pixel_label.h"
#include "platform/ui/widgets.h"
#include "platform/gfx/layer_shot.h"
#include "platform/gfx/press_rules.h"
#include "platform/render/window.h"

namespace vo::gameui {
namespace {

// The first dot splits label from shortcut, so later dots stay in the shortcut. A badge is cut out
// of either half, its closing bracket may be missing, and outer spaces are trimmed.
TEST(HudButton, ParsesLabelShortcutAndBadge) {
  struct Case {
    std::string text;
    ButtonParts parts;
  } cases[] = {
      {"Mochila  ·  I", {"Mochila", "I", ""}},
      {"Mochila", {"Mochila", "", ""}},
      {"Talentos  ·  T  (3)", {"Talentos", "T", "3"}},
      {"Talentos  (3)", {"Talentos", "", "3"}},
      {"Social · G", {"Social", "G", ""}},
      {"Chat (2) · C (5)", {"Chat", "C", "2"}},  // the label's badge wins
      {"  Loja  ·  L  ", {"Loja", "L", ""}},
      {"A · B · C", {"A", "B · C", ""}},
      {"Missões (12", {"Missões", "", "12"}},
      {"", {"", "", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_button_text(c.text), c.parts) << c.text;
}

TEST(HudButton, IconsAlertAndFontSize) {
  // Upper case finds the same icon, and an unknown label falls back to the disc. "Montarias" must
  // not be caught by the shorter "Montar", which has a different icon.
  struct IconCase {
    const char* label;
    ButtonIcon icon;
  } icons[] = {{"Mochila", ButtonIcon::Bag},       {"Talentos", ButtonIcon::Star},   {"Missões", ButtonIcon::Scroll},
               {"Profissões", ButtonIcon::Tools},  {"Opções", ButtonIcon::Gear},     {"Social", ButtonIcon::People},
               {"Loja", ButtonIcon::Gem},          {"Chat", ButtonIcon::Chat},       {"Montar", ButtonIcon::Horse},
               {"Descer", ButtonIcon::Horse},      {"Montarias", ButtonIcon::Horseshoe}, {"Outro", ButtonIcon::Disc},
               {"MOCHILA", ButtonIcon::Bag}};
  for (const IconCase& c : icons) EXPECT_EQ(icon_for(c.label), c.icon) << c.label;
  // Strong red alone is no alert: the gold ink passes, while the two reds with little green do
  // not, nor do the default ink and the light blue.
  struct AlertCase {
    glm::vec4 ink;
    bool alert;
  } alerts[] = {{{1.0f, 0.85f, 0.35f, 1}, true}, {kButtonInk, false}, {{0.55f, 0.85f, 1.0f, 1}, false},
                {{0.95f, 0.2f, 0.2f, 1}, false}, {{1.0f, 0.2f, 0.5f, 1}, false}};
  for (const AlertCase& c : alerts) EXPECT_EQ(accent_alert(c.ink), c.alert) << c.ink.r << "," << c.ink.b;
  EXPECT_EQ(button_font_size(28), 13);
  EXPECT_EQ(button_font_size(27.5f), 11);
  // An alert throbs between 0.1 and 0.8 without hover.
  float lo = 1, hi = 0;
  // Steps of 0.01 s may miss the exact turning points of the throb, hence the tolerance of 0.01 on
  // both extremes. The starting values lo = 1 and hi = 0 give way to the samples.
  for (double t = 0; t < 1.3; t += 0.01) {
    const float a = button_intensity(0.0f, true, t);
    lo = std::min(lo, a);
    hi = std::max(hi, a);
  }
  EXPECT_NEAR(lo, 0.1f, 0.01f);
  EXPECT_NEAR(hi, 0.8f, 0.01f);
  // Without an alert the glow passes through unchanged, whatever the time.
  EXPECT_EQ(button_intensity(0.3f, false, 0.9), 0.3f);
  // Glow: a full fade takes a sixth of a second.
  EXPECT_FLOAT_EQ(ease_glow(0.0f, true, 1.0 / 12.0), 0.5f);
  // At six units per second a whole second would take 0.5 down to -5.5; the result stops at 0.
  EXPECT_FLOAT_EQ(ease_glow(0.5f, false, 1.0), 0.0f);
}

TEST(HudButton, PressAndDragRules) {
  // The shared rules build their own button through this callback and read the press counter,
  // which the handler holds by reference.
  ui::testing::check_press_rules<HudButton>([](ui::Layer& layer, int& presses) {
    auto* b = layer.root().add<HudButton>("b", "Mochila  ·  I");
    b->set_rect({10, 10}, {150, 30});
    b->pressed.connect([&presses] { ++presses; });
    return b;
  });
}

TEST(HudButton, SameTextDoesNotRedraw) {
  HudButton b("b", "Opções");
  // Counting starts after construction, so the checks below measure only the redraws caused by
  // each later call.
  const int r0 = b.redraws();
  b.set_text("Opções");
  EXPECT_EQ(b.redraws(), r0);
  b.set_text("Opções (1)");
  EXPECT_EQ(b.redraws(), r0 + 1);
  EXPECT_EQ(b.parts().badge, "1");
  b.update(0.016);
  EXPECT_EQ(b.redraws(), r0 + 1) << "idle, default ink: nothing to redraw";
  // Setting the ink and the update after it cost one redraw between them, as the total of two
  // includes the earlier text change.
  b.set_ink(glm::vec4(1.0f, 0.85f, 0.35f, 1.0f));
  b.update(0.016);
  EXPECT_EQ(b.redraws(), r0 + 2) << "the alert throbs";
}

TEST(PixelLabel, SizeAlignAndPasses) {
  // With cells of 3 pixels the label is nine cells high, 27 pixels, even when empty; only its
  // width falls to zero. "OK" is eleven cells wide, 33 pixels.
  PixelLabel l("l", "", 3.0f);
  EXPECT_EQ(l.min_size(), glm::vec2(0.0f, 27.0f));
  EXPECT_TRUE(l.squares().empty());
  l.set_text("OK");
  EXPECT_EQ(l.min_size(), glm::vec2(33.0f, 27.0f));
  // A clear outline and no shadow leave just the letter cells and their highlight in the list, so
  // the squares can be counted: 43 in all.
  l.outline = {0, 0, 0, 0};
  l.shadow = false;
  // O (16 cells) and K (14 cells), plus their rows 1-3 in the highlight (7 and 6).
  EXPECT_EQ(l.squares().size(), 16u + 14u + 7u + 6u);
  struct Case {
    int align;
    float left;
  } cases[] = {{0, 0.0f}, {1, (100.0f - 33.0f) / 2.0f}, {2, 100.0f - 33.0f}};
  // The text leaves 67 spare pixels in a width of 100, so the left edges are 0, 33.5 and 67.
  l.size.x = 100.0f;
  for (const Case& c : cases) {
    l.align = c.align;
    float min_x = 1e9f, min_y = 1e9f;
    for (const auto& s : l.squares()) {
      min_x = std::min(min_x, s.pos.x);
      min_y = std::min(min_y, s.pos.y);
    }
    EXPECT_FLOAT_EQ(min_x, c.left) << c.align;
    EXPECT_FLOAT_EQ(min_y, 3.0f) << "one cell below the top";
  }
  // Wider than a centred label: it overflows equally on both sides.
  l.size.x = 20.0f;
  // The offset is (20 - 33) / 2 = -6.5 and is not held at zero. The first square belongs to the
  // O's top row, which begins one cell in, so it lands at -3.5.
  l.align = 1;
  EXPECT_FLOAT_EQ(l.squares().front().pos.x, (20.0f - 33.0f) / 2.0f + 0.0f + 0.0f + 3.0f);
}

TEST(HudButton, PictureOverTheWindow) {
  render::GraphicsContext gc(render::WindowOptions::offscreen(480, 200));
  ASSERT_TRUE(gc.gl()) << "no OpenGL 3.3 window";
  render::Renderer& r = *gc.renderer;
  ui::Layer layer;
  auto* title = layer.root().add<PixelLabel>("title", "INVENTÁRIO ção", 3.0f);
  title->pos = {10, 10};
  auto* bag = layer.root().add<HudButton>("bag", "Mochila  ·  I");
  bag->set_rect({10, 60}, {160, 30});
  auto* tal = layer.root().add<HudButton>("tal", "Talentos  ·  T  (3)");
  tal->set_rect({180, 60}, {170, 30});
  tal->set_ink(glm::vec4(1.0f, 0.85f, 0.35f, 1.0f));
  auto* shop = layer.root().add<HudButton>("shop", "Loja");
  shop->set_rect({10, 110}, {110, 24});
  shop->set_ink(glm::vec4(0.55f, 0.85f, 1.0f, 1.0f));
  auto* mounts = layer.root().add<HudButton>("mounts", "Montarias muito compridas");
  mounts->set_rect({130, 110}, {120, 24});
  layer.update_widgets(0.3);
  const render::Image img = render::testing::shoot_layer(r, layer, "hud_buttons.png");
  auto count = [&](int x0, int y0, int x1, int y1, auto pred) {
    return render::testing::count_in(img, x0, y0, x1, y1, pred);
  };
  // The title's cream cells, the gold frame and the red badge.
  EXPECT_GT(count(10, 10, 250, 40, [](glm::u8vec4 p) { return p.r > 220 && p.g > 200 && p.b > 180; }), 100);
  // This strip is just the top two pixel rows of the bag button, so the label and icon below
  // cannot supply the gold.
  EXPECT_GT(count(10, 60, 170, 62, [](glm::u8vec4 p) { return p.r > 180 && p.g > 130 && p.b < 120; }), 100);
  // The box surrounds the button's top right corner at (350, 60), where the badge reaches past the
  // edge.
  EXPECT_GT(count(340, 52, 356, 68, [](glm::u8vec4 p) { return p.r > 180 && p.g < 60; }), 20);
}

// The font painted in blocks is the picture painted cell by cell, pixel for pixel: at whole and
// fractional sizes, at fractional positions, through the layer's scale, in the passes the
// screens draw (shadow and outlines) and the bare ones.
TEST(PixelLabel, BlocksPaintTheCellsPicture) {
  render::GraphicsContext gc(render::WindowOptions::offscreen(480, 200));
  ASSERT_TRUE(gc.gl()) << "no OpenGL 3.3 window";
  render::Renderer& r = *gc.renderer;
  const float scales[] = {1.0f, 1.25f};
  for (const float scale : scales) {
    // Index 0 holds the picture drawn cell by cell, index 1 the one drawn in blocks.
    render::Image shot[2];
    for (int blocks = 0; blocks < 2; ++blocks) {
      // A fresh layer for each pass keeps everything but the drawing routine the same.
      ui::Layer layer;
      auto* d = layer.root().add<ui::Drawn>("Texts", [blocks](ui::Painter& p, ui::Drawn&) {
        struct Line {
          glm::vec2 at;
          float s;
          const char* text;
          bool bare;
        } lines[] = {
            {{46.0f, 12.0f}, 2.6f, "◆ CARREGANDO O REINO", false},
            {{10.3f, 40.7f}, 3.2f, "AÇÃO ÉPICA: 12%", false},
            {{7.0f, 80.0f}, 7.0f, "VOLMIR", false},
            {{20.5f, 150.25f}, 1.3f, "MOCHILA · INVENTÁRIO (3)", true},
            {{250.0f, 150.0f}, 3.0f, "OK?", true},
        };
        for (const Line& l : lines) {
          // Bare lines switch off both extras: a fully transparent outline here and a false shadow
          // flag in the call below.
          const glm::vec4 outline = l.bare ? glm::vec4(0) : pixel_font::kOutline;
          // Both routines hand their rectangles to this callback, so they share one painter and
          // differ only in how they divide the letters.
          auto rect = [&p](glm::vec2 q, glm::vec2 z, glm::vec4 c) { p.rect(q, z, c); };
          (blocks ? pixel_font::draw_blocks : pixel_font::draw)(rect, l.at, l.text, l.s, {0.8f, 0.66f, 1.0f, 1},
                                                               outline, !l.bare);
        }
      });
      d->size = {480, 200};
      layer.update_widgets(0.1);
      shot[blocks] = render::testing::shoot_layer(r, layer, blocks ? "pixel_blocks.png" : "pixel_cells.png", scale);
    }
    // Equal sizes must hold before the loop, which reads both pictures with one index.
    ASSERT_EQ(shot[0].rgba.size(), shot[1].rgba.size());
    size_t differ = 0, lit = 0;
    for (size_t i = 0; i < shot[0].rgba.size(); i += 4) {
      // A pixel is four bytes, and a difference in any channel counts it once.
      differ += std::memcmp(&shot[0].rgba[i], &shot[1].rgba[i], 4) != 0;
      lit += shot[0].rgba[i] > 100;
    }
    EXPECT_EQ(differ, 0u) << scale;
    // Two blank pictures would also match, so enough bright pixels must prove that the text was
    // painted.
    EXPECT_GT(lit, 2000u) << scale;
  }
}

}  // namespace
}  // namespace vo::gameui
