// The continent's map image: one column per pixel, MAP_SIZE x MAP_SIZE, RGBA 8 bits per
// channel. A pure read of a finished world, safe to compute on a worker thread.
#pragma once
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "game/terrain/world.h"

namespace vo::terrain {

// Pixel (px, pz) stands for column (X_MIN + MAP_STEP * px, Z_MIN + MAP_STEP * pz); rows run
// along z (row pz, then column px), 4 bytes per pixel.
std::vector<uint8_t> build_map_image(const World& w);
// The colour of one map pixel's column, channels in 0..1.
glm::vec3 map_colour(const World& w, int x, int z);
// The colour a blank map texture is filled with until the image is ready.
inline constexpr glm::vec3 MAP_BLANK{0.08f, 0.12f, 0.2f};
// The map colour of a block; false when the block has none (LOG, LEAVES).
bool block_map_colour(BlockId b, glm::vec3& out);

}  // namespace vo::terrain
