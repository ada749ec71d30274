// Text: a TrueType font rasterised on the CPU (stb_truetype) into coverage pictures, and the
// camera-facing 3D text label that draws such a picture on a quad.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/render/image.h"
#include "platform/render/nodes.h"

namespace vo::render {

class Font {
 public:
  // Loads a .ttf file; nullptr when missing or unreadable.
  static std::shared_ptr<Font> load(const std::filesystem::path& path);
  // The program's default font: assets/fonts/ui.ttf when shipped, else the system's DejaVu Sans
  // Bold (Debian's fonts-dejavu-core). nullptr when none is found.
  static std::shared_ptr<Font> default_font();
  ~Font();

  // Width and height in pixels of (possibly multi-line) UTF-8 text at `px` pixels per line.
  glm::ivec2 measure(std::string_view text, float px) const;
  // White text with the coverage in alpha; `pad` transparent pixels around it.
  Image rasterize(std::string_view text, float px, int pad = 0) const;
  float line_height(float px) const;

 private:
  Font() = default;
  struct Data;
  std::unique_ptr<Data> d_;
};
using FontRef = std::shared_ptr<Font>;

// Draws `text` and an optional outline into one picture: the outline is the coverage grown by
// `outline` pixels, in `outline_color`, under the text in `color`.
Image render_text_image(const Font& font, std::string_view text, float px, int outline,
                        glm::vec4 color, glm::vec4 outline_color);

// A camera-facing text label. Its picture is rebuilt when its text or style changes.
class Label3D : public MeshInstance3D {
 public:
  // Applied to every label when it is created (the shell puts labels on its label layer).
  struct Defaults {
    uint32_t layers = 1;
    Filter filter = Filter::Linear;
    bool cast_shadow = false;
  };
  static Defaults& defaults();

  explicit Label3D(std::string name = "Label3D", std::string text = {});

  void set_text(std::string t);
  const std::string& text() const { return text_; }
  void set_font_size(int px);
  int font_size() const { return font_size_; }
  void set_outline_size(int px);
  int outline_size() const { return outline_size_; }
  void set_modulate(glm::vec4 c);
  glm::vec4 modulate() const { return modulate_; }
  void set_outline_modulate(glm::vec4 c);
  void set_font(FontRef f);
  // Alpha of the whole label (fades) without rebuilding the picture.
  void set_alpha(float a);
  float alpha() const { return alpha_; }

  float pixel_size = 0.005f;  // world units per picture pixel
  // Fixed screen size: the label keeps its size on screen whatever the camera's zoom
  // (pixel_size is then in units of the camera's view height).
  bool fixed_size = false;
  bool no_depth_test = false;
  int render_priority = 0;
  Filter filter = Filter::Linear;

  glm::ivec2 picture_size() const { return picture_; }
  void prepare_draw(const Camera3D* camera, glm::ivec2 target_size) override;
  // Rebuilds the picture and the quad now when something changed.
  void refresh();

 private:
  std::string text_;
  int font_size_ = 32;
  int outline_size_ = 0;
  glm::vec4 modulate_{1, 1, 1, 1};
  glm::vec4 outline_modulate_{0, 0, 0, 1};
  float alpha_ = 1.0f;
  FontRef font_;
  bool dirty_ = true;
  glm::ivec2 picture_{0, 0};
  MaterialRef mat_;
};

}  // namespace vo::render
