// The real client program run in a temporary data folder, drawing into an off-screen window:
// its exit code and everything it printed.
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "game/shell/temp_dir_test.h"
#include "platform/render/image.h"

struct ProcessResult {
  int code = -1;
  std::string out;
};

// The shell command that runs the client with `args` in the data folder `data`, headless and
// silent, its errors folded into its output; `wrap` goes before the program (a time-out).
inline std::string client_command(const std::filesystem::path& data, const std::string& args,
                                  const std::string& wrap = "") {
  return "env VOLMIR_HEADLESS=1 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy VOLMIR_DATA_DIR='" + data.string() +
         "' " + wrap + "'" VOLMIR_CLIENT_BIN "' " + args + " 2>&1";
}

// Everything a command opened by popen prints until it ends, and its exit code (-1 when it did
// not exit by itself or was never started).
inline ProcessResult finish_process(FILE* p) {
  ProcessResult r;
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int st = pclose(p);
  r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// Points of a `step` grid over the picture whose r + g + b is above `min_sum`.
inline int lit_points(const vo::render::Image& img, int step, int min_sum) {
  int lit = 0;
  for (int y = 0; y < img.height; y += step)
    for (int x = 0; x < img.width; x += step) {
      const auto p = img.pixel(x, y);
      lit += p.r + p.g + p.b > min_sum;
    }
  return lit;
}

class ClientProcess : public TempDirTest {
 protected:
  ProcessResult run(const std::string& args) { return finish_process(popen(client_command(dir_, args).c_str(), "r")); }
};
