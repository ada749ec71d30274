/*
 * Translates the stored options and the command line into plain numbers for the renderer, with no
 * rendering calls. plan_graphics reads each option through Settings::get_v, which clamps indexes,
 * while apply_gfx_option changes indexes in memory beforehand. The remaining functions are small
 * arithmetic rules for target sizes, grass and picture brightness.
 */
#include "game/shell/graphics_plan.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "game/shell/cli.h"
#include "game/shell/settings.h"

namespace vo::shell {

Size2 world_target_size(int window_w, int window_h, double res) {
  return {std::max(64, int(std::floor(window_w * res))), std::max(36, int(std::floor(window_h * res)))};
}

Size2 label_target_size(int window_w, int window_h) {
  return {std::max(64, window_w), std::max(36, window_h)};
}

GraphicsPlan plan_graphics(Settings& s, const CommandLine& cli) {
  GraphicsPlan p;
  // Command-line scales replace the stored ones for this plan and are not written back to the
  // store.
  double ui = cli.has("uiscale") ? cli.real("uiscale") : s.get_v("ui").as_real(1.0);
  double tablet = cli.has("tablet") ? cli.real("tablet") : s.tablet_scale();
  p.ui_scale = ui * tablet;
  p.res = s.get_v("res").as_real(0.5);
  std::string aa = s.get_v("aa").as_text();
  p.fxaa = aa == "fxaa";
  p.msaa = aa == "msaa2" ? 2 : aa == "msaa4" ? 4 : 0;
  p.pix_style = s.get_v("style").as_text() != "clean";
  p.fps_cap = int(s.get_v("fps").as_int(120));
  p.show_fps = s.get_v("show_fps").as_bool(false);
  p.load_radius = int(s.get_v("dist").as_int(3));
  // The black-screen check is armed for the multisampled modes only.
  p.watchdog = aa.starts_with("msaa") ? 1.5 : -1.0;
  p.shadow_size = int(s.get_v("shadows").as_int(0));
  p.outline = s.get_v("outline").as_bool(true);
  p.grass = s.get_v("grass").as_real(1.0);
  return p;
}

std::vector<std::string> apply_gfx_option(Settings& s, const CommandLine& cli) {
  std::vector<std::string> lines;
  if (!cli.has("gfx")) return lines;
  std::vector<std::string> bad;
  for (const auto& [id, v] : split_pairs(cli.text("gfx"), &bad)) {
    if (s.option(id).empty()) {
      bad.push_back(id + ":" + v);
      continue;
    }
    // The index is stored unclamped. Load the store first: get_v loads only while it is empty, so
    // an index set earlier would keep the file from being read.
    s.set_index(id, to_whole(v));
  }
  for (const std::string& b : bad) lines.push_back(vo::format("opção --gfx: \"%s\" ignorado", b.c_str()));
  return lines;
}

int visible_grass(int count, double grass) { return int(std::floor(count * grass)); }

double sampled_luminance(std::span<const uint8_t> rgba, int w, int h) {
  if (w <= 0 || h <= 0 || rgba.size() < size_t(w) * size_t(h) * 4) return 0.0;
  double sum = 0.0;
  for (int i = 1; i <= 7; ++i)
    for (int j = 1; j <= 7; ++j) {
      // Points lie at 1/8 to 7/8 of each side, so they stay inside the picture: a width of 1920
      // gives x from 240 to 1680.
      int x = w * i / 8, y = h * j / 8;
      const uint8_t* px = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
      sum += (0.2126 * px[0] + 0.7152 * px[1] + 0.0722 * px[2]) / 255.0;
    }
  return sum / 49.0;
}

}  // namespace vo::shell
