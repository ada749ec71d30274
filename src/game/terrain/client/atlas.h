// The terrain's texture atlas, drawn pixel by pixel in code: 32 tiles of 16 x 16 in one row.
#pragma once
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

namespace vo::terrain {

// Tile slots; the value is the tile's place in the atlas row.
enum Tile : int {
  TX_GRASS_TOP = 0, TX_GRASS_SIDE, TX_DIRT, TX_STONE, TX_LOG_SIDE, TX_LOG_TOP, TX_LEAVES, TX_BRICK,
  TX_SAND, TX_MOSS, TX_PATH, TX_GROUND, TX_FOREST, TX_HEATH, TX_PLANK, TX_BASALT,
  TX_ASH, TX_LAVA, TX_RIFT, TX_CRYSTAL, TX_ROOF, TX_COBBLE, TX_PLASTER, TX_SNOW,
  TX_MUD, TX_REDSAND, TX_ICE, TX_JUNGLE, TX_CANYON, TX_NECRO, TX_VOID, TX_SAVANA,
};

namespace atlas {
constexpr int NT = 32;         // tiles in the row
constexpr int TILE = 16;       // tile edge in pixels
constexpr int WIDTH = NT * TILE;
constexpr int HEIGHT = TILE;

// Hashed value of four integers in [0, 1] (1 included): low 16 bits of a fixed hash / 65535.
double rnd(int t, int x, int y, int k = 0);
// The colour rule of tile t at pixel (x, y), x and y in 0..15 (y = 0 is the top row).
glm::vec3 px(int t, int x, int y);
// The whole atlas as RGBA8 pixels, row by row from the top: WIDTH * HEIGHT * 4 bytes.
std::vector<uint8_t> make_pixels();
}  // namespace atlas

}  // namespace vo::terrain
