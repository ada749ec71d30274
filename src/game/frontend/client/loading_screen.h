// The loading screen: covers the window while the world is built and the ground around the hero
// streams in. One of six region pictures slowly zooming, the logo, the region's title and
// subtitle, a progress bar with a moving gleam, the loading stage with its percentage and a tip.
// Closing fades it out over 0.85 s and frees it.
#pragma once
#include <string>

#include "game/frontend/client/front_kit.h"
#include "game/frontend/screen_rules.h"

namespace vo::frontend {

class LoadingScreen : public Screen {
 public:
  // `art` and `tip` choose the picture and the tip (0..5, 0..7); any other value picks at random.
  explicit LoadingScreen(int art = -1, int tip = -1);

  void set_progress(double v, const std::string& text = "");
  void close();
  bool closing() const { return closing_; }
  const LoadingArt& art() const { return *art_; }
  const std::string& tip() const { return tip_; }
  const LoadProgress& progress() const { return prog_; }
  double time() const { return t_; }

 protected:
  void frame(double dt) override;

 private:
  void draw_ui(ui::Painter& p, glm::vec2 size);
  const LoadingArt* art_;
  std::string tip_;
  render::TextureRef picture_, logo_;
  LoadProgress prog_;
  double t_ = 0.0, close_t_ = -1.0;
  bool closing_ = false;
};

}  // namespace vo::frontend
