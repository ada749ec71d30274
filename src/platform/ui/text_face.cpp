/*
 * Turns font files and strings into positioned glyph pictures. GlyphAtlas rasterises glyphs on
 * demand, caches them by key and packs their coverage into one shared picture, which grows or
 * restarts when full and becomes a texture on request. parse_markup splits a string into styled
 * spans, and layout_text asks the atlas for advances and kerning to set pen positions. Laying out
 * text therefore fills the atlas too, so texture() belongs after the glyph requests it must cover.
 */
#include "platform/ui/text_face.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/files.h"
#include "core/log.h"
#include "core/utf8.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace vo::ui {

FontPaths FontPaths::from_env() {
  FontPaths p;
  if (const char* r = std::getenv("VOLMIR_UI_FONT"); r && *r) p.regular = r;
  if (const char* b = std::getenv("VOLMIR_UI_FONT_BOLD"); b && *b) p.bold = b;
  return p;
}

// stb_truetype's info keeps a pointer into `bytes`, so the buffer must live unchanged as long as
// the face. The metrics are in unscaled font units, with `desc` normally negative.
struct GlyphAtlas::Face {
  std::vector<uint8_t> bytes;
  stbtt_fontinfo info{};
  int asc = 0, desc = 0, gap = 0;

  static std::unique_ptr<Face> load(const std::filesystem::path& path) {
    auto bytes = files::read_bytes(path);
    if (!bytes || bytes->empty()) return nullptr;
    auto f = std::make_unique<Face>();
    f->bytes = std::move(*bytes);
    // Index 0 picks the first font of a collection; data that is no font gives -1.
    const int off = stbtt_GetFontOffsetForIndex(f->bytes.data(), 0);
    if (off < 0 || !stbtt_InitFont(&f->info, f->bytes.data(), off)) return nullptr;
    stbtt_GetFontVMetrics(&f->info, &f->asc, &f->desc, &f->gap);
    return f;
  }
  float scale(int px) const { return stbtt_ScaleForPixelHeight(&info, float(px)); }
};

GlyphAtlas::GlyphAtlas(const FontPaths& paths) {
  regular_ = Face::load(paths.regular);
  bold_ = Face::load(paths.bold);
  // Without the ordinary face, the bold file is loaded a second time, because each pointer owns
  // its Face. With neither, metrics are 0.
  if (!regular_) {
    if (bold_) regular_ = Face::load(paths.bold);
    else log::printf("fonte da interface não encontrada: %s", paths.regular.string().c_str());
  }
  pixels_.assign(size_t(width_) * size_t(height_), 0);
}

GlyphAtlas::~GlyphAtlas() = default;

GlyphAtlas& GlyphAtlas::shared() {
  static GlyphAtlas atlas;
  return atlas;
}

bool GlyphAtlas::ok() const { return regular_ != nullptr; }

const GlyphAtlas::Face* GlyphAtlas::face(bool bold) const { return bold && bold_ ? bold_.get() : regular_.get(); }

float GlyphAtlas::ascent(int px, bool bold) const {
  const Face* f = face(bold);
  return f ? std::round(f->asc * f->scale(px)) : 0.0f;
}

float GlyphAtlas::line_height(int px, bool bold) const {
  const Face* f = face(bold);
  return f ? std::ceil((f->asc - f->desc + f->gap) * f->scale(px)) : 0.0f;
}

float GlyphAtlas::kern(char32_t a, char32_t b, int px, bool bold) const {
  const Face* f = face(bold);
  return f ? f->scale(px) * float(stbtt_GetCodepointKernAdvance(&f->info, int(a), int(b))) : 0.0f;
}

// Shelf packing: pictures go left to right, and a full row starts a new shelf below its tallest
// picture. The empty pixel between pictures keeps linear filtering off the neighbours. On a fresh
// atlas a 20 by 18 picture lands at (1, 1) and the next starts at x = 22.
bool GlyphAtlas::place(int w, int h, glm::ivec2& at) {
  if (w + 2 > width_) return false;
  if (shelf_x_ + w + 1 > width_) {
    shelf_y_ += shelf_h_ + 1;
    shelf_x_ = 1;
    shelf_h_ = 0;
  }
  if (shelf_y_ + h + 1 > height_) return false;
  at = {shelf_x_, shelf_y_};
  shelf_x_ += w + 1;
  shelf_h_ = std::max(shelf_h_, h);
  return true;
}

void GlyphAtlas::grow() {
  // Doubles the height up to 2048 rows; past that the atlas starts over empty.
  if (height_ < 2048) {
    height_ *= 2;
    pixels_.resize(size_t(width_) * size_t(height_), 0);
    // The width never changes, so old rows keep their place and just the v coordinates shrink: row
    // 256 is 0.5 of 512 rows and 0.25 of 1024.
    for (auto& [key, g] : glyphs_) {
      g.uv.y *= 0.5f;
      g.uv.w *= 0.5f;
    }
  } else {
    // References that glyph() returned earlier die here, and copied uv values no longer match the
    // picture.
    glyphs_.clear();
    std::fill(pixels_.begin(), pixels_.end(), 0);
    shelf_x_ = shelf_y_ = 1;
    shelf_h_ = 0;
  }
  dirty_ = true;
}

const Glyph& GlyphAtlas::glyph(char32_t cp, int px, bool bold, int outline) {
  // The clamps keep each value inside its bits of the key: size in 32 to 39, bold in 40, outline
  // from 41. Bold is settled first, so without a bold face both requests share one entry.
  px = std::clamp(px, 1, 255);
  outline = std::clamp(outline, 0, 15);
  const bool b = bold && bold_;
  const uint64_t key = uint64_t(cp) | uint64_t(px) << 32 | uint64_t(b) << 40 | uint64_t(outline) << 41;
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  Glyph g;
  const Face* f = face(b);
  if (!f) return glyphs_[key] = g;
  const float sc = f->scale(px);
  int adv = 0, lsb = 0;
  stbtt_GetCodepointHMetrics(&f->info, int(cp), &adv, &lsb);
  g.advance = float(adv) * sc;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetCodepointBitmapBox(&f->info, int(cp), sc, sc, &x0, &y0, &x1, &y1);
  const int gw = x1 - x0, gh = y1 - y0;
  if (gw > 0 && gh > 0) {
    std::vector<uint8_t> cov(size_t(gw) * size_t(gh), 0);
    stbtt_MakeCodepointBitmap(&f->info, cov.data(), gw, gh, gw, sc, sc, int(cp));
    const int o = outline, w = gw + 2 * o, h = gh + 2 * o;
    std::vector<uint8_t> pic(size_t(w) * size_t(h), 0);
    if (o == 0) {
      pic = cov;
    } else {
      // The coverage grown by a disc of radius o (each pixel takes the largest coverage within).
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          int best = 0;
          for (int dy = -o; dy <= o && best < 255; ++dy)
            for (int dx = -o; dx <= o; ++dx) {
              // The extra `o` rounds the disc out: at o = 1 the limit is 2 and the diagonals
              // count; at o = 2 it is 6, so (2, 1) with 5 is in and (2, 2) with 8 is out.
              if (dx * dx + dy * dy > o * o + o) continue;
              const int sx = x - o + dx, sy = y - o + dy;
              if (sx < 0 || sy < 0 || sx >= gw || sy >= gh) continue;
              best = std::max(best, int(cov[size_t(sy) * size_t(gw) + size_t(sx)]));
            }
          pic[size_t(y) * size_t(w) + size_t(x)] = uint8_t(best);
        }
    }
    glm::ivec2 at;
    while (!place(w, h, at)) {
      // grow() adds rows, never columns, so a picture too wide would loop for ever; it is cached
      // with its advance alone.
      if (w + 2 > width_) return glyphs_[key] = g;
      grow();
    }
    for (int y = 0; y < h; ++y)
      std::copy_n(pic.begin() + long(y) * w, w, pixels_.begin() + long(at.y + y) * width_ + at.x);
    // Shifted by the outline, so the grown picture lies centred behind the plain one at the same
    // pen.
    g.offset = {float(x0 - o), float(y0 - o)};
    g.size = {float(w), float(h)};
    g.uv = {float(at.x) / float(width_), float(at.y) / float(height_), float(at.x + w) / float(width_),
            float(at.y + h) / float(height_)};
    g.has_picture = true;
    dirty_ = true;
  }
  return glyphs_[key] = g;
}

const render::TextureRef& GlyphAtlas::texture() {
  if (dirty_ || !tex_) {
    // White texels carry the coverage in alpha, so a draw colour can tint them. Any change
    // rebuilds the whole picture.
    render::Image img(width_, height_, {255, 255, 255, 0});
    for (size_t i = 0; i < pixels_.size(); ++i) img.rgba[i * 4 + 3] = pixels_[i];
    if (!tex_) {
      tex_ = render::Texture::from_image(std::move(img), false);
      tex_->filter = render::Filter::Linear;
    } else {
      tex_->set_image(std::move(img));
    }
    dirty_ = false;
  }
  return tex_;
}

namespace {

// Takes six or eight digits with an optional '#'; six leave alpha at 255. `out` is written on
// success alone: "ff8000" gives 255, 128, 0, 255, each divided by 255.
bool parse_hex(std::string_view h, glm::vec4& out) {
  if (!h.empty() && h[0] == '#') h.remove_prefix(1);
  if (h.size() != 6 && h.size() != 8) return false;
  unsigned v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < h.size() / 2; ++i) {
    unsigned n = 0;
    for (int k = 0; k < 2; ++k) {
      const char c = h[i * 2 + size_t(k)];
      n *= 16;
      if (c >= '0' && c <= '9') n += unsigned(c - '0');
      else if (c >= 'a' && c <= 'f') n += unsigned(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') n += unsigned(c - 'A' + 10);
      else return false;
    }
    v[i] = n;
  }
  out = glm::vec4(v[0], v[1], v[2], v[3]) / 255.0f;
  return true;
}

}  // namespace

std::vector<Span> plain_spans(std::string_view text, glm::vec4 color) { return {Span{std::string(text), color}}; }

// Open colours form a stack and bold is a counter, so closing an inner tag brings back the outer
// style. A closing tag with nothing open falls through to plain text.
std::vector<Span> parse_markup(std::string_view text, glm::vec4 base) {
  std::vector<Span> out;
  std::vector<glm::vec4> colors;
  int bold = 0;
  auto emit = [&](std::string_view s) {
    if (s.empty()) return;
    const glm::vec4 c = colors.empty() ? base : colors.back();
    const bool b = bold > 0, colored = !colors.empty();
    if (!out.empty() && out.back().color == c && out.back().bold == b && out.back().colored == colored)
      out.back().text += s;
    else
      out.push_back({std::string(s), c, b, colored});
  };
  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find('[', i);
    if (open == std::string_view::npos) {
      emit(text.substr(i));
      break;
    }
    emit(text.substr(i, open - i));
    const size_t close = text.find(']', open);
    if (close == std::string_view::npos) {
      emit(text.substr(open));
      break;
    }
    const std::string_view tag = text.substr(open + 1, close - open - 1);
    glm::vec4 c;
    if (tag == "b") ++bold;
    else if (tag == "/b" && bold > 0) --bold;
    else if (tag.substr(0, 6) == "color=" && parse_hex(tag.substr(6), c)) colors.push_back(c);
    else if (tag == "/color" && !colors.empty()) colors.pop_back();
    else if (tag == "lb") emit("[");
    else if (tag == "rb") emit("]");
    else {
      emit("[");  // not a tag: the bracket is text, and reading goes on after it
      // Resuming just past the bracket lets a tag inside the failed one still count: "[x[b]y"
      // yields "[x" plain and "y" bold.
      i = open + 1;
      continue;
    }
    i = close + 1;
  }
  return out;
}

TextLayout layout_text(GlyphAtlas& atlas, const std::vector<Span>& spans, int px, float wrap) {
  TextLayout lay;
  px = std::clamp(px, 1, 255);
  lay.px = px;
  // Line metrics come from the ordinary face for all spans, so bold and plain runs share one
  // baseline.
  lay.line_height = atlas.line_height(px, false);
  lay.ascent = atlas.ascent(px, false);
  // Flatten into code points with their span.
  struct Ch {
    char32_t cp;
    uint16_t span;
  };
  std::vector<Ch> chars;
  for (size_t s = 0; s < spans.size(); ++s)
    for (char32_t cp : utf8::decode(spans[s].text))
      if (cp == U'\n' || cp >= 32) chars.push_back({cp, uint16_t(s)});
  float x = 0.0f;
  int line = 0;
  size_t line_start = lay.glyphs.size();
  size_t last_blank = SIZE_MAX;  // index in lay.glyphs of the last blank on this line
  auto finish_line = [&](float w) {
    lay.line_widths.push_back(w);
    ++line;
  };
  char32_t prev = 0;
  for (const Ch& ch : chars) {
    if (ch.cp == U'\n') {
      finish_line(x);
      x = 0.0f;
      prev = 0;
      line_start = lay.glyphs.size();
      last_blank = SIZE_MAX;
      continue;
    }
    const bool bold = spans[ch.span].bold;
    const Glyph& g = atlas.glyph(ch.cp, px, bold);
    if (prev) x += atlas.kern(prev, ch.cp, px, bold);
    const float baseline = lay.ascent + float(line) * lay.line_height;
    // A blank may hang past the edge without breaking the line. The line must already hold a
    // glyph, so a character wider than `wrap` doesn't leave an empty line before it.
    if (wrap > 0.0f && ch.cp != U' ' && x + g.advance > wrap && lay.glyphs.size() > line_start) {
      // Break at the last blank of the line when there is one, else before this character.
      size_t move_from = lay.glyphs.size();
      float line_w = x;
      if (last_blank != SIZE_MAX) {
        move_from = last_blank + 1;
        line_w = lay.glyphs[last_blank].pen.x;
      }
      finish_line(line_w);
      // With advances of 10 and a wrap of 45, "ab cde" overflows at 'd' (x = 40). The blank at 20
      // sets the line's width, 'c' moves from 30 to 0 on the next line, and 'd' lands at 40 - 30 =
      // 10. With nothing to move, the new character starts at 0.
      const float shift = move_from < lay.glyphs.size() ? lay.glyphs[move_from].pen.x : x;
      for (size_t k = move_from; k < lay.glyphs.size(); ++k) {
        lay.glyphs[k].pen.x -= shift;
        lay.glyphs[k].pen.y += lay.line_height;
      }
      if (last_blank != SIZE_MAX) lay.glyphs.erase(lay.glyphs.begin() + long(last_blank));
      x -= shift;
      // Erasing the blank moved later glyphs down by one index, so the new line begins where the
      // blank was.
      line_start = last_blank != SIZE_MAX ? last_blank : lay.glyphs.size();
      last_blank = SIZE_MAX;
      lay.glyphs.push_back({ch.cp, {x, lay.ascent + float(line) * lay.line_height}, ch.span});
      x += g.advance;
      prev = ch.cp;
      continue;
    }
    if (ch.cp == U' ') last_blank = lay.glyphs.size();
    lay.glyphs.push_back({ch.cp, {x, baseline}, ch.span});
    x += g.advance;
    prev = ch.cp;
  }
  // Closes the last line even when nothing is on it, so an empty text is one line high.
  finish_line(x);
  float w = 0.0f;
  for (float lw : lay.line_widths) w = std::max(w, lw);
  lay.size = {std::ceil(w), lay.line_height * float(lay.line_widths.size())};
  return lay;
}

}  // namespace vo::ui
