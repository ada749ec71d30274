// The `open` start hook through the real client: the inventory with its hero preview over the
// world, for a name the table does not know and for "sets" after its set-up.
#include <gtest/gtest.h>

#include "game/shell/client_process.h"
#include "platform/render/image.h"

namespace {

TEST_F(ClientProcess, OpenHookShowsTheInventory) {
  const struct {
    const char* open;
    const char* printed;
  } cases[] = {{"inv", "screenshot: "}, {"sets", "SETTEST dano="}};
  for (const auto& c : cases) {
    const std::filesystem::path shot = dir_ / (std::string(c.open) + ".png");
    ProcessResult r = run(std::string("--class=guardiao --open=") + c.open + " --delay=2 --shot=" + shot.string());
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find(c.printed), std::string::npos) << r.out;
    vo::render::Image img = vo::render::Image::load(shot);
    ASSERT_EQ(img.width, 1280) << c.open;
    // The panel's gold border at its top edge, centred on the 1280 x 720 window.
    const glm::u8vec4 p = img.pixel(640, 91);
    EXPECT_TRUE(p.r > 200 && p.g > 150 && p.b < 120) << c.open << " " << int(p.r) << "," << int(p.g) << "," << int(p.b);
    // The preview between the slot columns is not the panel's flat navy: the hero stands there.
    int lit = 0;
    for (int y = 200; y < 500; y += 4)
      for (int x = 330; x < 540; x += 4) {
        const glm::u8vec4 q = img.pixel(x, y);
        lit += q.r + q.g + q.b > 200;
      }
    EXPECT_GT(lit, 200) << c.open;
  }
}

}  // namespace
