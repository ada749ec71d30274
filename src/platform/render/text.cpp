/*
 * Turns UTF-8 text into pictures on the CPU and keeps a 3D label's quad in step with them. Text is
 * split into lines, measured from the font's advances, then rasterized as white pixels with
 * coverage in alpha; render_text_image colours that coverage over a grown copy of it. Label
 * setters that alter the picture mark the label dirty. prepare_draw first calls refresh, which
 * rebuilds picture, texture and quad if marked, and then sets the draw scale.
 */
#include "platform/render/text.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "core/files.h"
#include "core/log.h"
#include "core/utf8.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace vo::render {

// info keeps pointers into bytes, so the buffer must stay alive and unmoved for as long as info is
// used.
struct Font::Data {
  std::vector<uint8_t> bytes;
  stbtt_fontinfo info;
  mutable std::mutex mu;  // stbtt is read-only after init, the lock guards our use anyway
};

Font::~Font() = default;

std::shared_ptr<Font> Font::load(const std::filesystem::path& path) {
  auto bytes = files::read_bytes(asset_path(path));
  if (!bytes || bytes->empty()) return nullptr;
  std::shared_ptr<Font> f(new Font());
  f->d_ = std::make_unique<Data>();
  f->d_->bytes = std::move(*bytes);
  // Index 0 picks the first face of a font collection; a plain font file gives offset 0, and data
  // stb does not recognise gives -1.
  const int off = stbtt_GetFontOffsetForIndex(f->d_->bytes.data(), 0);
  if (off < 0 || !stbtt_InitFont(&f->d_->info, f->d_->bytes.data(), off)) {
    log::printf("fonte ilegível: %s", path.string().c_str());
    return nullptr;
  }
  return f;
}

std::shared_ptr<Font> Font::default_font() {
  // The search runs once per process, and concurrent first callers wait for it. A failed search is
  // kept too: later calls return the same null without trying the paths again.
  static std::once_flag once;
  static std::shared_ptr<Font> font;
  std::call_once(once, [] {
    const char* paths[] = {
        "assets/fonts/ui.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf",
        "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
    };
    for (const char* p : paths)
      if ((font = load(p))) return;
    log::line("nenhuma fonte encontrada: textos 3D ficam vazios");
  });
  return font;
}

// The descent is normally negative, so subtracting it adds to the height. With ascent 1900,
// descent -500 and gap 90, px 24 gives scale 24 / 2400 = 0.01, and 24.9 rounds up to 25.
float Font::line_height(float px) const {
  const float scale = stbtt_ScaleForPixelHeight(&d_->info, px);
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&d_->info, &asc, &desc, &gap);
  return std::ceil((asc - desc + gap) * scale);
}

namespace {
// There is at least one line: empty text gives one empty line, and "a\n" gives two. Other codes
// below 32, such as tab and carriage return, are dropped and take no width.
std::vector<std::vector<char32_t>> split_lines(std::string_view text) {
  std::vector<std::vector<char32_t>> lines(1);
  for (char32_t c : utf8::decode(text)) {
    if (c == U'\n') lines.emplace_back();
    else if (c >= 32) lines.back().push_back(c);
  }
  return lines;
}
}  // namespace

// The width is the widest line's pen travel, not the extent of its ink, so a glyph that overhangs
// its advance can reach past it.
glm::ivec2 Font::measure(std::string_view text, float px) const {
  std::lock_guard<std::mutex> lk(d_->mu);
  const float scale = stbtt_ScaleForPixelHeight(&d_->info, px);
  auto lines = split_lines(text);
  float w = 0;
  for (auto& line : lines) {
    float x = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      int adv = 0, lsb = 0;
      stbtt_GetCodepointHMetrics(&d_->info, int(line[i]), &adv, &lsb);
      x += adv * scale;
      if (i + 1 < line.size()) x += scale * stbtt_GetCodepointKernAdvance(&d_->info, int(line[i]), int(line[i + 1]));
    }
    w = std::max(w, x);
  }
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&d_->info, &asc, &desc, &gap);
  const float lh = std::ceil((asc - desc + gap) * scale);
  return {int(std::ceil(w)), int(lh * float(lines.size()))};
}

Image Font::rasterize(std::string_view text, float px, int pad) const {
  // measure() locks the same non-recursive mutex, so it has to finish before the lock below is
  // taken.
  const glm::ivec2 size = measure(text, px);
  Image img(std::max(1, size.x + 2 * pad), std::max(1, size.y + 2 * pad), {255, 255, 255, 0});
  std::lock_guard<std::mutex> lk(d_->mu);
  const float scale = stbtt_ScaleForPixelHeight(&d_->info, px);
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&d_->info, &asc, &desc, &gap);
  const float lh = std::ceil((asc - desc + gap) * scale);
  auto lines = split_lines(text);
  std::vector<uint8_t> glyph;
  for (size_t li = 0; li < lines.size(); ++li) {
    auto& line = lines[li];
    float x = float(pad);
    // Glyph boxes are relative to the baseline, with y downwards. For pad 2, line height 25 and a
    // scaled ascent of 19, the second line's baseline is 2 + 25 + 19 = 46.
    const int baseline = pad + int(li * lh) + int(std::round(asc * scale));
    for (size_t i = 0; i < line.size(); ++i) {
      const int cp = int(line[i]);
      int adv = 0, lsb = 0;
      stbtt_GetCodepointHMetrics(&d_->info, cp, &adv, &lsb);
      int x0, y0, x1, y1;
      // The pen keeps its fraction: at x = 10.25 the glyph is drawn shifted by 0.25 and placed
      // from column 10, so rounding does not pile up along the line.
      const float shift = x - std::floor(x);
      stbtt_GetCodepointBitmapBoxSubpixel(&d_->info, cp, scale, scale, shift, 0, &x0, &y0, &x1, &y1);
      const int gw = x1 - x0, gh = y1 - y0;
      if (gw > 0 && gh > 0) {
        glyph.assign(size_t(gw) * size_t(gh), 0);
        stbtt_MakeCodepointBitmapSubpixel(&d_->info, glyph.data(), gw, gh, gw, scale, scale, shift, 0, cp);
        for (int gy = 0; gy < gh; ++gy)
          for (int gx = 0; gx < gw; ++gx) {
            const int px_ = int(std::floor(x)) + x0 + gx, py = baseline + y0 + gy;
            if (!img.contains(px_, py)) continue;
            uint8_t& a = img.rgba[(size_t(py) * img.width + px_) * 4 + 3];
            // Neighbouring glyph boxes may overlap; taking the maximum stops a later glyph's empty
            // corner from erasing earlier ink.
            a = std::max(a, glyph[size_t(gy) * gw + gx]);
          }
      }
      x += adv * scale;
      if (i + 1 < line.size()) x += scale * stbtt_GetCodepointKernAdvance(&d_->info, cp, int(line[i + 1]));
    }
  }
  return img;
}

Image render_text_image(const Font& font, std::string_view text, float px, int outline,
                        glm::vec4 color, glm::vec4 outline_color) {
  outline = std::clamp(outline, 0, 64);
  // The padding holds the outline at its widest plus one spare pixel on each side.
  Image cov = font.rasterize(text, px, outline + 1);
  Image out(cov.width, cov.height, {0, 0, 0, 0});
  std::vector<float> grown;
  if (outline > 0) {
    // Grow the coverage by a disc of radius `outline` (max filter).
    grown.assign(size_t(cov.width) * cov.height, 0.0f);
    std::vector<glm::ivec2> disc;
    // The extra `outline` in the limit rounds the disc outwards. For 2 the limit is 6, so offset
    // (2, 1) with 5 is in and (2, 2) with 8 is out.
    for (int dy = -outline; dy <= outline; ++dy)
      for (int dx = -outline; dx <= outline; ++dx)
        if (dx * dx + dy * dy <= outline * outline + outline) disc.push_back({dx, dy});
    for (int y = 0; y < cov.height; ++y)
      for (int x = 0; x < cov.width; ++x) {
        const uint8_t a = cov.rgba[(size_t(y) * cov.width + x) * 4 + 3];
        if (!a) continue;
        for (auto d : disc) {
          const int nx = x + d.x, ny = y + d.y;
          if (!cov.contains(nx, ny)) continue;
          float& g = grown[size_t(ny) * cov.width + nx];
          g = std::max(g, a / 255.0f);
        }
      }
  }
  for (int y = 0; y < cov.height; ++y)
    for (int x = 0; x < cov.width; ++x) {
      const float ta = cov.rgba[(size_t(y) * cov.width + x) * 4 + 3] / 255.0f * color.a;
      const float oa = outline > 0 ? grown[size_t(y) * cov.width + x] * outline_color.a : 0.0f;
      const float a = ta + oa * (1.0f - ta);
      // Skipping empty pixels also keeps the division by a below away from zero. The division is
      // needed because the result is stored with straight, not premultiplied, alpha.
      if (a <= 0.0f) continue;
      const glm::vec3 c = (glm::vec3(color) * ta + glm::vec3(outline_color) * oa * (1.0f - ta)) / a;
      out.set_pixel(x, y, glm::u8vec4(glm::clamp(glm::vec4(c, a), 0.0f, 1.0f) * 255.0f + 0.5f));
    }
  return out;
}

// --- Label3D ---------------------------------------------------------------------------------

Label3D::Defaults& Label3D::defaults() {
  static Defaults d;
  return d;
}

// The defaults are copied here, so changing them later leaves existing labels alone. Each label
// has its own material, which lets refresh() write alpha and depth settings without touching other
// labels.
Label3D::Label3D(std::string name, std::string text) : MeshInstance3D(std::move(name)), text_(std::move(text)) {
  const Defaults& d = defaults();
  layers = d.layers;
  filter = d.filter;
  cast_shadow = d.cast_shadow;
  mat_ = std::make_shared<Material>();
  mat_->unshaded = true;
  mat_->blend = Blend::Alpha;
  mat_->billboard = true;
  mat_->cast_shadow = false;
  mat_->receive_shadow = false;
  mat_->fog = false;
  material_override = mat_;
}

void Label3D::set_text(std::string t) {
  if (t != text_) dirty_ = true;
  text_ = std::move(t);
}
void Label3D::set_font_size(int px) {
  // Clamping comes before the comparison, so asking for 600 when the size is already 512 causes no
  // rebuild.
  px = std::clamp(px, 1, 512);
  if (px != font_size_) dirty_ = true;
  font_size_ = px;
}
void Label3D::set_outline_size(int px) {
  px = std::clamp(px, 0, 64);
  if (px != outline_size_) dirty_ = true;
  outline_size_ = px;
}
void Label3D::set_modulate(glm::vec4 c) {
  if (c != modulate_) dirty_ = true;
  modulate_ = c;
}
void Label3D::set_outline_modulate(glm::vec4 c) {
  if (c != outline_modulate_) dirty_ = true;
  outline_modulate_ = c;
}
void Label3D::set_font(FontRef f) {
  font_ = std::move(f);
  dirty_ = true;
}
void Label3D::set_alpha(float a) { alpha_ = std::clamp(a, 0.0f, 1.0f); }

void Label3D::refresh() {
  // These values live in the material or texture, so they are copied on each call, ahead of the
  // dirty test; changing them needs no new picture.
  mat_->albedo = {1, 1, 1, alpha_};
  mat_->no_depth_test = no_depth_test;
  mat_->render_priority = render_priority;
  if (mat_->texture) mat_->texture->filter = filter;
  if (!dirty_) return;
  dirty_ = false;
  FontRef f = font_ ? font_ : Font::default_font();
  if (!f || text_.empty()) {
    mesh.reset();
    picture_ = {0, 0};
    return;
  }
  Image img = render_text_image(*f, text_, float(font_size_), outline_size_, modulate_, outline_modulate_);
  picture_ = {img.width, img.height};
  if (mat_->texture) mat_->texture->set_image(std::move(img));
  else mat_->texture = Texture::from_image(std::move(img), true);
  mat_->texture->filter = filter;
  // The quad is measured in picture pixels; draw_scale turns it into world units.
  mesh = Mesh::from_data(mesh_quad(glm::vec2(picture_)));
}

void Label3D::prepare_draw(const Camera3D* camera, glm::ivec2 target_size) {
  refresh();
  float s = pixel_size;
  if (fixed_size && camera) {
    if (camera->projection == Projection::Orthographic) {
      s *= camera->size;
    } else {
      // Depth along the view direction is used, not distance, so labels at the screen's edge match
      // those at its centre. The floor keeps the scale positive at or behind the camera. With a 90
      // degree view and depth 10 the view is 20 units high, so pixel_size 0.005 becomes 0.1.
      const float d = std::max(0.01f, glm::dot(global_position() - camera->global_position(), camera->forward()));
      s *= d * 2.0f * std::tan(glm::radians(camera->fov_deg) * 0.5f);
    }
  }
  draw_scale = s;
}

}  // namespace vo::render
