// The demo through the real client: the hero plays by itself outside the capital's walls, kills
// monsters and gains their experience, and the run ends with its picture and no error.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "game/shell/temp_dir_test.h"

namespace {

class DemoProcess : public TempDirTest {
 protected:
  int run(const std::string& args, std::string& out) {
    const std::string cmd = "env VOLMIR_HEADLESS=1 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy VOLMIR_DATA_DIR='" +
                            dir_.string() + "' '" VOLMIR_CLIENT_BIN "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int st = pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
};

TEST_F(DemoProcess, KillsMonstersAndGainsExperience) {
  std::string out;
  const std::string shot = (dir_ / "demo.png").string();
  ASSERT_EQ(run("--class=guardiao --demo --at=44,30 --delay=20 --shot=" + shot, out), 0) << out;
  EXPECT_NE(out.find("screenshot: " + shot), std::string::npos) << out;
  const size_t kill = out.find("demo: Você derrotou: ");
  ASSERT_NE(kill, std::string::npos) << out;
  EXPECT_NE(out.find(" XP)", kill), std::string::npos) << out;
}

}  // namespace
