#include "game/shell/client/overlay_picture.h"

#include "platform/render/resources.h"

namespace vo::shell {

OverlayPicture::OverlayPicture(std::string name) : render::ScreenPicture(std::move(name)) {
  tex_ = render::Texture::from_image(render::Image(1, 1), false);  // drawn colours as they are
  tex_->filter = render::Filter::Nearest;
  texture = tex_;
  filter = render::Filter::Nearest;
  visible = false;
}

void OverlayPicture::set_image(render::Image img) {
  // Texture pictures are sampled with the bottom row first, like render-target pictures.
  img.flip_vertical();
  tex_->set_image(std::move(img));
}

}  // namespace vo::shell
