/*
 * Checks how window size, stored option indexes and command-line options become render target
 * sizes and a GraphicsPlan, and how a picture is judged black. The plan test changes indexes in
 * memory on one Settings object and calls plan_graphics again after each change, so an index set
 * early still holds in the later checks. Nothing here saves the settings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "game/shell/cli.h"
#include "game/shell/graphics_plan.h"
#include "game/shell/settings.h"

using namespace vo::shell;

TEST(RenderTargets, SizesForWindowsAndResolution) {
  struct Case {
    int w, h;
    double res;
    Size2 world, label;
  };
  // Sizes are cut to whole pixels: 801x601 at 0.75 is 600.75 by 450.75 and gives 600x450. Both
  // targets have a floor of 64x36, so 100x50 at 0.35 rises to it for the world while the labels
  // keep 100x50.
  const Case cases[] = {
      {1280, 720, 0.5, {640, 360}, {1280, 720}},
      {100, 50, 0.35, {64, 36}, {100, 50}},
      {1920, 1080, 0.35, {672, 378}, {1920, 1080}},
      {1920, 1080, 1.0, {1920, 1080}, {1920, 1080}},
      {801, 601, 0.75, {600, 450}, {801, 601}},
      {10, 10, 1.0, {64, 36}, {64, 36}},
      {0, 0, 0.5, {64, 36}, {64, 36}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(world_target_size(c.w, c.h, c.res), c.world) << c.w << "x" << c.h << " " << c.res;
    EXPECT_EQ(label_target_size(c.w, c.h), c.label) << c.w << "x" << c.h;
  }
}

TEST(GraphicsPlan, OptionsMapToTheRenderer) {
  Settings s(DeviceInfo{}, std::filesystem::temp_directory_path() / "volmir_plan_never.cfg");
  s.load_all();
  CommandLine none;
  struct Case {
    int aa;
    int msaa;
    bool fxaa;
    double watchdog;
  };
  const Case cases[] = {{0, 0, false, -1.0}, {1, 0, true, -1.0}, {2, 2, false, 1.5}, {3, 4, false, 1.5}};
  for (const Case& c : cases) {
    s.set_index("aa", c.aa);
    GraphicsPlan p = plan_graphics(s, none);
    EXPECT_EQ(p.msaa, c.msaa) << c.aa;
    EXPECT_EQ(p.fxaa, c.fxaa) << c.aa;
    EXPECT_EQ(p.watchdog, c.watchdog) << c.aa;
  }
  // The loop left aa at index 3, so both plans compared here carry msaa 4.
  GraphicsPlan base = plan_graphics(s, none);
  s.set_index("style", 1);
  GraphicsPlan clean = plan_graphics(s, none);
  EXPECT_TRUE(base.pix_style);
  EXPECT_FALSE(clean.pix_style);
  clean.pix_style = true;  // nothing else changes with the style
  EXPECT_EQ(clean.msaa, base.msaa);
  EXPECT_EQ(clean.res, base.res);
  EXPECT_EQ(clean.shadow_size, base.shadow_size);
  EXPECT_EQ(clean.grass, base.grass);

  s.set_index("shadows", 0);
  s.set_index("dist", 0);
  s.set_index("ui", 2);
  s.set_index("outline", 1);
  GraphicsPlan p = plan_graphics(s, none);
  EXPECT_EQ(p.shadow_size, 0);
  EXPECT_EQ(p.load_radius, 2);
  EXPECT_FALSE(p.outline);
  EXPECT_DOUBLE_EQ(p.ui_scale, 1.4);
  CommandLine cl;
  // The two options multiply, 2 x 0.5 = 1.0, and the 1.4 from ui index 2 plays no part.
  cl.set("uiscale", "2");
  cl.set("tablet", "0.5");
  EXPECT_DOUBLE_EQ(plan_graphics(s, cl).ui_scale, 1.0);
}

TEST(GraphicsPlan, GrassAndBlackPictures) {
  EXPECT_EQ(visible_grass(1000, 0.25), 250);
  EXPECT_EQ(visible_grass(1000, 0.0), 0);
  EXPECT_EQ(visible_grass(7, 0.5), 3);

  const int w = 80, h = 40;
  std::vector<uint8_t> px(size_t(w) * h * 4, 0);
  EXPECT_TRUE(picture_is_black(px, w, h));
  // Bright pixels between the sample points do not count.
  for (int x = 0; x < w; ++x) px[size_t(x) * 4] = px[size_t(x) * 4 + 1] = 255;
  EXPECT_TRUE(picture_is_black(px, w, h));
  // One lit sample point of 49 is enough to pass the 0.01 mark.
  size_t at = (size_t(h * 4 / 8) * w + size_t(w * 4 / 8)) * 4;
  // Column 40 of row 20 is byte (20 x 80 + 40) x 4 = 6560. Alpha stays 0 and the sample still
  // counts as fully lit.
  px[at] = px[at + 1] = px[at + 2] = 255;
  EXPECT_FALSE(picture_is_black(px, w, h));
  EXPECT_NEAR(sampled_luminance(px, w, h), 1.0 / 49.0, 1e-9);
  EXPECT_FALSE(picture_is_black(px, 0, 0));  // no picture: nothing to judge
}
