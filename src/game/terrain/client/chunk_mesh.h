// Face mesher with per-vertex ambient occlusion: the chunk block map of one 32 x 32 chunk and
// the standalone block pieces (instances, arenas, houses) become one indexed triangle list into the
// atlas, coplanar faces that look the same merged into rectangles.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "core/mesh_data.h"
#include "game/terrain/world.h"

namespace vo::terrain {

// What the chunk mesher reads of the world: the ground field, solidity outside the chunk and the
// placed blocks of a chunk. WorldGround answers from the world model; tests use small fixtures.
class GroundSource {
 public:
  virtual ~GroundSource() = default;
  virtual int height_at(int x, int z) const = 0;
  virtual BlockId top_at(int x, int z) const = 0;
  virtual bool solid_at(int x, int y, int z) const = 0;
  virtual std::span<const ExtraBlock> extra_in_chunk(int cx, int cz) const = 0;
};

class WorldGround final : public GroundSource {
 public:
  explicit WorldGround(const World& w) : w_(w) {}
  int height_at(int x, int z) const override { return w_.height_at(x, z); }
  BlockId top_at(int x, int z) const override { return w_.top_at(x, z); }
  bool solid_at(int x, int y, int z) const override { return w_.solid_at(x, y, z); }
  std::span<const ExtraBlock> extra_in_chunk(int cx, int cz) const override {
    return w_.extra_in_chunk(cx, cz);
  }

 private:
  const World& w_;
};

// The block map of one chunk: the exposed part of every in-bounds column (from the lowest side
// neighbour up to the top) plus the chunk's placed blocks, stored densely over a y range.
class ChunkBlocks {
 public:
  ChunkBlocks() = default;
  ChunkBlocks(int cx, int cz, int y_lo, int y_hi);

  int cx() const { return cx_; }
  int cz() const { return cz_; }
  int x0() const { return cx_ * CHUNK; }
  int z0() const { return cz_ * CHUNK; }
  int y_lo() const { return y_lo_; }
  int y_hi() const { return y_hi_; }  // inclusive; y_hi < y_lo for an empty map
  bool in_columns(int x, int z) const {
    return unsigned(x - x0()) < unsigned(CHUNK) && unsigned(z - z0()) < unsigned(CHUNK);
  }
  // The block at a cell of the chunk's columns (AIR outside the stored range).
  BlockId at(int x, int y, int z) const {
    if (y < y_lo_ || y > y_hi_) return AIR;
    return BlockId(cells_[index(x - x0(), y - y_lo_, z - z0())]);
  }
  bool has(int x, int y, int z) const { return at(x, y, z) != AIR; }
  void set(int x, int y, int z, BlockId b) { cells_[index(x - x0(), y - y_lo_, z - z0())] = b; }
  size_t count() const;  // stored (non-empty) cells
  // Raw cells, index ((y - y_lo) * 32 + (z - z0)) * 32 + (x - x0).
  const std::vector<uint8_t>& cells() const { return cells_; }

 private:
  static size_t index(int lx, int ly, int lz) {
    return (size_t(ly) * CHUNK + size_t(lz)) * CHUNK + size_t(lx);
  }
  int cx_ = 0, cz_ = 0, y_lo_ = 0, y_hi_ = -1;
  std::vector<uint8_t> cells_;
};

// The chunk block map of chunk (cx, cz). A column on the world edge fills down to h - 4.
ChunkBlocks chunk_blocks(const GroundSource& g, int cx, int cz);

// The four vertex shades by occlusion value 0..3.
inline constexpr std::array<float, 4> AO_LEVELS{0.5f, 0.68f, 0.84f, 1.0f};

// The cube faces in the order +x, -x, +y, -y, +z, -z: the normal, the four corners (counter-
// clockwise seen from outside) and the six corner indexes of the face's two clockwise triangles.
glm::ivec3 face_normal(int f);
const std::array<glm::ivec3, 4>& face_corners(int f);
const std::array<int, 6>& face_order(int f);

// Tile of block b on face f (0 +x, 1 -x, 2 top, 3 bottom, 4 +z, 5 -z).
int tile_of(BlockId b, int face);

// The side of the square columns a chunk mesh is grouped by (the renderer's piece size).
inline constexpr int COLUMN = 8;

// The chunk mesh: culling and AO read the map inside the chunk's columns and the world beyond.
// Indexed quads (4 vertices and 6 indices each, the triangles in face_order). Coplanar faces of
// one tile side by side in one column are merged: evenly shaded ones into rectangles, ones whose
// shade changes along one axis only into strips along the other; any other face is a quad of its
// own. A corner of another quad inside a merged quad's edge (and every block of an edge on the
// chunk's border) is a vertex of that edge too, the quad then a fan of triangles, so that edges
// meet vertex to vertex. A vertex holds its position, normal,
// colour (red the AO shade, green the atlas u where the tile begins) and uv in blocks across the
// quad (the shader repeats the tile once a block). The quads are grouped column by column: those
// whose centre lies in one COLUMN x COLUMN column (on the world grid) are contiguous in the index
// list.
MeshData mesh_chunk(const ChunkBlocks& cb, const GroundSource& g);
// The standalone mesher: only the given blocks count as solid (later entries replace earlier);
// the same quads, in one group.
MeshData mesh_blocks(std::span<const ExtraBlock> blocks);

// Whether cell p is solid for the chunk mesher.
bool solid_local(const ChunkBlocks& cb, const GroundSource& g, int x, int y, int z);

}  // namespace vo::terrain
