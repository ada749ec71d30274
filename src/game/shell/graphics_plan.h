// What the graphics options mean for the window and the render targets, worked out without
// touching the renderer so that the rules can be checked on their own.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vo::shell {

class Settings;
class CommandLine;

struct Size2 {
  int w = 0, h = 0;
  bool operator==(const Size2&) const = default;
};

// The world target: the window scaled by `res`, at least 64 x 36.
Size2 world_target_size(int window_w, int window_h, double res);
// The label target: the window itself, at least 64 x 36.
Size2 label_target_size(int window_w, int window_h);

struct GraphicsPlan {
  double ui_scale = 1.0;    // interface scale x tablet factor
  double res = 0.5;
  int msaa = 0;             // 0, 2 or 4 samples on the world target
  bool fxaa = false;        // screen-space pass on the world target
  bool pix_style = true;    // post-process material and nearest filtering, else linear
  int fps_cap = 120;
  bool show_fps = false;
  int load_radius = 3;      // terrain streaming radius in chunks
  double watchdog = -1.0;   // seconds until the black-screen check; negative when off
  int shadow_size = 4096;   // 0: the sun casts no shadows
  bool outline = true;
  double grass = 1.0;       // fraction of each chunk's grass instances shown
};
GraphicsPlan plan_graphics(Settings& s, const CommandLine& cli);

// The `gfx` option ("id:index,..."): sets the store's indexes in memory. Returns one console line
// per piece that was refused (no ':' or an unknown option id).
std::vector<std::string> apply_gfx_option(Settings& s, const CommandLine& cli);

// Number of grass instances shown for a chunk of `count` with the fraction `grass`.
int visible_grass(int count, double grass);

// Mean luminance (0..1) of an RGBA8 picture sampled on the 7 x 7 grid at (w*i/8, h*j/8).
double sampled_luminance(std::span<const uint8_t> rgba, int w, int h);
// True when the sampled picture counts as black (the multisampling fall-back fires).
inline bool picture_is_black(std::span<const uint8_t> rgba, int w, int h) {
  return w > 0 && h > 0 && sampled_luminance(rgba, w, h) < 0.01;
}

}  // namespace vo::shell
