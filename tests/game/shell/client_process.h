// The real client program run in a temporary data folder, drawing into an off-screen window:
// its exit code and everything it printed.
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "game/shell/temp_dir_test.h"

struct ProcessResult {
  int code = -1;
  std::string out;
};

class ClientProcess : public TempDirTest {
 protected:
  ProcessResult run(const std::string& args) {
    std::string cmd = "env VOLMIR_HEADLESS=1 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy VOLMIR_DATA_DIR='" +
                      dir_.string() + "' '" VOLMIR_CLIENT_BIN "' " + args + " 2>&1";
    ProcessResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = pclose(p);
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
  }
};
