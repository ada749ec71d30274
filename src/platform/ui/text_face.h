// The interface's text: TrueType faces rendered with stb_truetype into one glyph atlas, rich-text
// markup ([b]…[/b], [color=rrggbb]…[/color], [lb] and [rb] for the brackets), and line layout
// with word wrap. Glyphs are rasterised once per face, pixel size and outline width; the atlas
// picture is uploaded again only when a frame added glyphs.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/render/resources.h"

namespace vo::ui {

// Where the faces come from: the ordinary face and its bold cut (Debian's fonts-dejavu-core by
// default). `VOLMIR_UI_FONT` / `VOLMIR_UI_FONT_BOLD` name other files.
struct FontPaths {
  std::filesystem::path regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::filesystem::path bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  static FontPaths from_env();
};

struct Glyph {
  glm::vec2 offset{0};   // top-left of the picture relative to the pen on the baseline
  glm::vec2 size{0};     // picture size in atlas pixels
  glm::vec4 uv{0};       // u0, v0, u1, v1
  float advance = 0.0f;  // pen advance in pixels
  bool has_picture = false;
};

class GlyphAtlas {
 public:
  explicit GlyphAtlas(const FontPaths& paths = FontPaths::from_env());
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  // False when the ordinary face could not be read (text then draws nothing and measures 0).
  bool ok() const;
  // `px` is rounded to whole pixels; `outline` grows the coverage by that many pixels.
  const Glyph& glyph(char32_t cp, int px, bool bold, int outline = 0);
  float kern(char32_t a, char32_t b, int px, bool bold) const;
  float ascent(int px, bool bold) const;
  float line_height(int px, bool bold) const;
  // The atlas texture, uploaded again when glyphs were added since the last call.
  const render::TextureRef& texture();
  size_t glyph_count() const { return glyphs_.size(); }

  // The program's atlas (made on first use, main thread).
  static GlyphAtlas& shared();

 private:
  struct Face;
  const Face* face(bool bold) const;
  bool place(int w, int h, glm::ivec2& at);
  void grow();

  std::unique_ptr<Face> regular_, bold_;
  std::unordered_map<uint64_t, Glyph> glyphs_;
  std::vector<uint8_t> pixels_;  // coverage, one byte per pixel
  int width_ = 512, height_ = 512;
  int shelf_x_ = 1, shelf_y_ = 1, shelf_h_ = 0;
  bool dirty_ = true;
  render::TextureRef tex_;
};

// A run of text in one style.
struct Span {
  std::string text;
  glm::vec4 color{1, 1, 1, 1};
  bool bold = false;
  bool colored = false;  // a [color] tag set the colour (otherwise the label's colour applies)
};

// Parses markup; unknown or broken tags are kept as text. Tags nest.
std::vector<Span> parse_markup(std::string_view text, glm::vec4 base_color = {1, 1, 1, 1});
// One plain span of the whole text (no markup).
std::vector<Span> plain_spans(std::string_view text, glm::vec4 color = {1, 1, 1, 1});

// A laid-out text: glyphs with pen positions relative to the top-left corner.
struct PlacedGlyph {
  char32_t cp;
  glm::vec2 pen;  // baseline pen position
  uint16_t span;
};
struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  std::vector<float> line_widths;
  float line_height = 0.0f;
  float ascent = 0.0f;
  glm::vec2 size{0};
  int px = 0;
};

// Lays the spans out at `px`; with `wrap_width` > 0 lines break at blanks (a word longer than
// the width breaks between characters). Line breaks in the text always start a new line.
TextLayout layout_text(GlyphAtlas& atlas, const std::vector<Span>& spans, int px, float wrap_width = 0.0f);

}  // namespace vo::ui
