/*
 * Holds pictures as tightly packed RGBA bytes and moves them to and from encoded files, with stb
 * doing the format work. Loading reads the whole file and hands it to decode; saving runs
 * encode_png and then writes the bytes. Failures come back as an empty picture or false, with a
 * reason in the optional error string. The stb code is compiled in here as static functions,
 * private to this source file.
 */
#include "platform/render/image.h"

#include <algorithm>
#include <cstring>

#include "core/files.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace vo::render {

// Negative sizes become 0, which gives an empty picture. The casts to size_t come before the
// multiplication so that large sizes don't overflow int.
Image::Image(int w, int h, glm::u8vec4 fill) : width(std::max(0, w)), height(std::max(0, h)) {
  rgba.resize(size_t(width) * size_t(height) * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = fill.r;
    rgba[i + 1] = fill.g;
    rgba[i + 2] = fill.b;
    rgba[i + 3] = fill.a;
  }
}

glm::u8vec4 Image::pixel(int x, int y) const {
  if (!contains(x, y)) return {0, 0, 0, 0};
  // Four bytes a pixel, row by row: in a picture 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) *
  // 4 = 36.
  const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Image::set_pixel(int x, int y, glm::u8vec4 c) {
  if (!contains(x, y)) return;
  uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}

glm::vec4 Image::pixelf(int x, int y) const { return glm::vec4(pixel(x, y)) / 255.0f; }

// Swaps rows from the outside in through a one-row buffer. With height 5, rows 0 and 4 then 1 and
// 3 change places, and the middle row stays.
void Image::flip_vertical() {
  const size_t row = size_t(width) * 4;
  std::vector<uint8_t> tmp(row);
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = &rgba[size_t(y) * row];
    uint8_t* b = &rgba[size_t(height - 1 - y) * row];
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
}

Image Image::decode(const uint8_t* data, size_t size, std::string* error) {
  Image img;
  // stb takes the length as an int, so longer data is refused before the cast below.
  if (!data || size == 0 || size > size_t(INT32_MAX)) {
    if (error) *error = "empty picture data";
    return img;
  }
  int w = 0, h = 0, n = 0;
  // The last argument makes stb deliver four channels whatever the file holds, as rgba requires; n
  // receives the file's own count and goes unused.
  stbi_uc* px = stbi_load_from_memory(data, int(size), &w, &h, &n, 4);
  if (!px) {
    if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "unreadable picture";
    return img;
  }
  img.width = w;
  img.height = h;
  // stb owns px, so the pixels are copied before it is freed.
  img.rgba.assign(px, px + size_t(w) * size_t(h) * 4);
  stbi_image_free(px);
  return img;
}

Image Image::load(const std::filesystem::path& path, std::string* error) {
  auto bytes = files::read_bytes(path);
  if (!bytes) {
    if (error) *error = "cannot read " + path.string();
    return {};
  }
  return decode(bytes->data(), bytes->size(), error);
}

std::vector<uint8_t> Image::encode_png() const {
  std::vector<uint8_t> out;
  if (empty()) return out;
  // stb takes a plain function pointer, so the lambda can't capture; the output vector travels
  // through ctx instead.
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<uint8_t>*>(ctx);
        auto* b = static_cast<uint8_t*>(data);
        v->insert(v->end(), b, b + size);
      },
      &out, width, height, 4, rgba.data(), width * 4);
  return out;
}

bool Image::save_png(const std::filesystem::path& path, std::string* error) const {
  if (empty()) {
    if (error) *error = "empty picture";
    return false;
  }
  auto png = encode_png();
  // encode_png reports failure only by returning no bytes.
  if (png.empty()) {
    if (error) *error = "PNG encoding failed";
    return false;
  }
  return files::write_atomic(path, std::span<const uint8_t>(png), 0644, error);
}

}  // namespace vo::render
