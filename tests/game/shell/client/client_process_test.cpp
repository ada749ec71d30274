// The real client program in a temporary data folder, drawing into an off-screen window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/config.h"
#include "core/files.h"
#include "platform/render/image.h"
#include "game/shell/client_process.h"

namespace fs = std::filesystem;

TEST_F(ClientProcess, ScreenshotOfTheWorld) {
  const fs::path shot = dir_ / "a.png";
  ProcessResult r = run("--class=guardiao --shot=" + shot.string() + " --delay=1");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("screenshot: " + shot.string() + "\n"), std::string::npos) << r.out;
  vo::render::Image img = vo::render::Image::load(shot);
  ASSERT_FALSE(img.empty()) << r.out;
  EXPECT_EQ(img.width, 1280);
  EXPECT_EQ(img.height, 720);
  // The picture shows the scene, not an empty black frame.
  EXPECT_GT(lit_points(img, 40, 30), 100);
  // A run without a display writes no crash flag.
  EXPECT_FALSE(fs::exists(dir_ / "em_jogo.flag"));
}

TEST_F(ClientProcess, StartAfterAKilledRunFallsBackToTheConfirmedOptions) {
  // What a run killed during the options' grace period leaves behind: a pending set.
  ASSERT_TRUE(vo::files::write_atomic(dir_ / "opcoes.cfg", std::string_view(
      "[opcoes]\nres=3\naa=3\n[seguras]\nres=1\naa=0\n[estado]\npendente=true\nversao=2\n")));
  const fs::path shot = dir_ / "b.png";
  ProcessResult r = run("--shot=" + shot.string() + " --delay=0.3 --daylen=0 --floor=9");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("voltamos às que funcionavam"), std::string::npos) << r.out;
  // Values that would crash later parts are refused by name.
  EXPECT_NE(r.out.find("--daylen=0 recusada"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("--floor=9 recusada"), std::string::npos) << r.out;
  vo::ConfigFile cfg;
  ASSERT_TRUE(cfg.load(dir_ / "opcoes.cfg"));
  EXPECT_FALSE(cfg.get("estado", "pendente", true).as_bool(true));
  EXPECT_EQ(cfg.get("opcoes", "aa").as_int(-1), 0);
  EXPECT_EQ(cfg.get("opcoes", "res").as_int(-1), 1);
  EXPECT_EQ(cfg.get("seguras", "aa").as_int(-1), 0);

  // The next start finds a settled file and says nothing.
  ProcessResult again = run("--shot=" + shot.string() + " --delay=0.1");
  EXPECT_EQ(again.code, 0) << again.out;
  EXPECT_EQ(again.out.find("voltamos às que funcionavam"), std::string::npos) << again.out;
}

TEST_F(ClientProcess, CastatHookFightsFourGoblins) {
  // The hero attacks 4.6 s after the world opens (third combo step); the goblins come back from
  // the blow and strike it over their telegraph discs, with floating numbers, before the picture.
  const fs::path shot = dir_ / "castat.png";
  ProcessResult r =
      run("--class=guardiao --castat=-1 --combostep=3 --zoom=8 --delay=8.6 --shot=" + shot.string());
  EXPECT_EQ(r.code, 0) << r.out;
  const size_t attack = r.out.find("castat: ataque básico, passo 3 do combo");
  ASSERT_NE(attack, std::string::npos) << r.out;
  EXPECT_LT(attack, r.out.find("screenshot: " + shot.string()));
  EXPECT_FALSE(vo::render::Image::load(shot).empty());
}

TEST_F(ClientProcess, ScreenshotsOfTheFrontEndScreens) {
  const struct {
    const char* name;
    std::string args;
  } cases[] = {
      {"login", "--login"},
      {"select", "--select"},
      {"create", "--create=sombra --ctab=3"},
      {"slots", "--slotstest"},
      {"loading", "--showload --loadhold"},
  };
  std::vector<std::vector<uint8_t>> pictures;
  for (const auto& c : cases) {
    const fs::path shot = dir_ / (std::string(c.name) + ".png");
    ProcessResult r = run(c.args + " --shot=" + shot.string() + " --delay=1.5");
    EXPECT_EQ(r.code, 0) << c.name << "\n" << r.out;
    EXPECT_EQ(r.out.find("desconhecida"), std::string::npos) << r.out;
    vo::render::Image img = vo::render::Image::load(shot);
    ASSERT_FALSE(img.empty()) << c.name << "\n" << r.out;
    EXPECT_EQ(img.width, 1280);
    EXPECT_GT(lit_points(img, 20, 90), 60) << c.name;
    pictures.push_back(img.rgba);
    if (std::string(c.name) == "loading") {
      // The bar's violet fill at the left of the stage line.
      auto p = img.pixel(120, 612);
      EXPECT_GT(p.b, p.g + 40) << int(p.r) << "," << int(p.g) << "," << int(p.b);
    }
  }
  // Every screen draws something of its own.
  for (size_t i = 0; i < pictures.size(); ++i)
    for (size_t j = i + 1; j < pictures.size(); ++j) EXPECT_NE(pictures[i], pictures[j]) << i << " " << j;
}

TEST_F(ClientProcess, SmallWindowKeepsTheLoginAndCreatorPanelsInside) {
  // In an 800 x 480 window the panels shrink to fit: both gold border rows of each panel (rows
  // gold across a stretch that lies inside the panel) show, one in each half of the picture.
  const struct {
    const char* name;
    std::string args;
    int x0, x1;
  } cases[] = {
      {"login", "--login", 300, 500},
      {"create", "--create=arcanista --ctab=3", 560, 760},
  };
  for (const auto& c : cases) {
    const fs::path shot = dir_ / (std::string(c.name) + "_small.png");
    ProcessResult r = run(c.args + " --window=800x480 --shot=" + shot.string() + " --delay=1.5");
    ASSERT_EQ(r.code, 0) << c.name << "\n" << r.out;
    vo::render::Image img = vo::render::Image::load(shot);
    ASSERT_EQ(img.width, 800) << c.name;
    ASSERT_EQ(img.height, 480) << c.name;
    auto gold = [&](int x, int y) {
      auto p = img.pixel(x, y);
      return p.r > 170 && p.g > 120 && p.g < 205 && p.b < 130 && p.r > p.g;
    };
    int top = -1, bottom = -1;
    for (int y = 0; y < img.height; ++y) {
      int n = 0;
      for (int x = c.x0; x < c.x1; ++x) n += gold(x, y);
      if (n * 100 >= (c.x1 - c.x0) * 85) {
        if (top < 0) top = y;
        bottom = y;
      }
    }
    EXPECT_GE(top, 0) << c.name;
    EXPECT_LT(top, img.height / 2) << c.name;
    EXPECT_GT(bottom, img.height / 2) << c.name << ": the panel's bottom edge is below the window";
  }
}

TEST_F(ClientProcess, AuctionTestHookListsBuysAndRunsTheMarket) {
  const fs::path shot = dir_ / "leilao.png";
  ProcessResult r = run("--class=guardiao --gold=99999 --loot=1 --auctiontest --delay=0.3 --shot=" + shot.string());
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("anunciou: true\n"), std::string::npos) << r.out;
  const size_t buy = r.out.find("compra: '' ouro 99999 -> ");
  ASSERT_NE(buy, std::string::npos) << r.out;
  EXPECT_LT(std::atoll(r.out.c_str() + buy + 25), 99999);
  EXPECT_NE(r.out.find("a coletar: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" vendas: ["), std::string::npos) << r.out;
}
