// A window-sized picture painted on the CPU and drawn over the world (the frame-rate label, the
// message boxes).
#pragma once
#include <string>

#include "platform/render/image.h"
#include "platform/render/nodes.h"

namespace vo::shell {

class OverlayPicture : public render::ScreenPicture {
 public:
  explicit OverlayPicture(std::string name = "Overlay");
  // Shows `img` (rows top to bottom, colours as drawn) over the window.
  void set_image(render::Image img);

 private:
  render::TextureRef tex_;
};

}  // namespace vo::shell
