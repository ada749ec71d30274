// 8-bit RGBA pictures in memory: PNG load and save, per-pixel access.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

namespace vo::render {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom

  Image() = default;
  Image(int w, int h, glm::u8vec4 fill = {0, 0, 0, 0});

  bool empty() const { return width <= 0 || height <= 0; }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // Out-of-range reads give transparent black; out-of-range writes are ignored.
  glm::u8vec4 pixel(int x, int y) const;
  void set_pixel(int x, int y, glm::u8vec4 c);
  // Colour in 0..1.
  glm::vec4 pixelf(int x, int y) const;
  void flip_vertical();

  // PNG (or any format stb reads) from a file; empty image on failure.
  static Image load(const std::filesystem::path& path, std::string* error = nullptr);
  static Image decode(const uint8_t* data, size_t size, std::string* error = nullptr);
  // PNG bytes; written atomically by save_png.
  std::vector<uint8_t> encode_png() const;
  bool save_png(const std::filesystem::path& path, std::string* error = nullptr) const;
};

}  // namespace vo::render
