// The demo through the real client: the hero plays by itself outside the capital's walls, kills
// monsters and gains their experience, and the run ends with its picture and no error.
#include <gtest/gtest.h>

#include <string>

#include "game/shell/client_process.h"

namespace {

class DemoProcess : public ClientProcess {
 protected:
  int run(const std::string& args, std::string& out) {
    ProcessResult r = ClientProcess::run(args);
    out += r.out;
    return r.code;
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
