/*
 * Builds a chunk's water mesh and works out where its waterfalls and fires place their boxes,
 * lights and particles. The mesh comes in two passes, water cells from the column masks and then
 * flat ocean quads, both through emit_face. Falls and fires are picked from the world's lists by
 * column and turned into plain numbers for the scene code.
 */
#include "game/terrain/client/chunk_water.h"

#include <cmath>

namespace vo::terrain {
namespace {

constexpr float SURFACE = 0.85f;

void emit_face(MeshData& m, int f, glm::vec3 p, bool lower_top) {
  const auto& corners = face_corners(f);
  const glm::vec3 n(face_normal(f));
  // Must precede the pushes below: the current vertex count is the base of this quad's indices.
  m.add_quad_indices(uint32_t(m.positions.size()), face_order(f).data());
  for (const glm::ivec3& corner : corners) {
    glm::vec3 c(corner);
    // Only the upper corners sink, so side faces shrink to meet the lowered top.
    if (lower_top && c.y > 0.5f) c.y = SURFACE;
    m.positions.push_back(p + c);
    m.normals.push_back(n);
  }
}

bool in_cols(const ChunkBlocks& cb, float x, float z) {
  return cb.in_columns(int(std::floor(x)), int(std::floor(z)));
}

}  // namespace

MeshData water_mesh_chunk(const World& w, const ChunkBlocks& cb) {
  MeshData m;
  const WorldGround g(w);
  const int x0 = cb.x0(), z0 = cb.z0();
  static constexpr int FACES_NO_BOTTOM[5] = {0, 1, 2, 4, 5};
  for (int z = z0; z < z0 + CHUNK; ++z) {
    for (int x = x0; x < x0 + CHUNK; ++x) {
      uint32_t mask = in_bounds(x, z) ? w.water_mask(x, z) : 0;
      for (int bit = 0; mask; ++bit, mask >>= 1) {
        if (!(mask & 1u)) continue;
        // Bit 0 is the cell at WATER_Y_MIN: a mask of binary 101 gives cells at WATER_Y_MIN and
        // two above it.
        const int y = WATER_Y_MIN + bit;
        const bool surface = !w.is_water(x, y + 1, z);
        for (int f : FACES_NO_BOTTOM) {
          const glm::ivec3 n = face_normal(f);
          const int nx = x + n.x, ny = y + n.y, nz = z + n.z;
          if (w.is_water(nx, ny, nz) || solid_local(cb, g, nx, ny, nz)) continue;
          emit_face(m, f, glm::vec3(float(x), float(y), float(z)), surface);
        }
      }
    }
  }
  for (int z = z0; z < z0 + CHUNK; ++z)
    for (int x = x0; x < x0 + CHUNK; ++x)
      if (w.is_ocean(x, z)) emit_face(m, 2, glm::vec3(float(x), -1.0f, float(z)), true);
  return m;
}

WaterfallFx waterfall_fx(const FallRecord& f) {
  WaterfallFx fx;
  fx.top = f.top;
  fx.dir = f.dir;
  fx.drop = f.drop;
  fx.yaw = std::atan2(f.dir.x, f.dir.z);
  fx.sheet_size = {2.2f, f.drop + 0.1f, 0.35f};
  // Half the height below the top, so the sheet hangs from it. For a drop of 4.5 the sheet is 4.6
  // tall, its centre 2.3 down, and the splash gets 16 + 6 * 4 = 40 particles.
  fx.sheet_centre = f.top - glm::vec3(0.0f, (f.drop + 0.1f) / 2.0f, 0.0f);
  fx.splash_pos = f.top - glm::vec3(0.0f, f.drop, 0.0f) + 0.3f * f.dir;
  fx.splash_particles = 16 + 6 * int(std::trunc(f.drop));
  return fx;
}

FireFx fire_fx(const glm::vec3& foot, bool few_lights) {
  FireFx fx;
  fx.foot = foot;
  fx.flame_centre = foot + glm::vec3(0.0f, 0.25f, 0.0f);
  fx.light_pos = foot + glm::vec3(0.0f, 1.2f, 0.0f);
  fx.light_range = few_lights ? 4.5f : 8.0f;
  fx.sparks = !few_lights;
  return fx;
}

std::vector<WaterfallFx> chunk_waterfalls(const World& w, const ChunkBlocks& cb) {
  std::vector<WaterfallFx> out;
  for (const FallRecord& f : w.falls())
    if (in_cols(cb, f.top.x, f.top.z)) out.push_back(waterfall_fx(f));
  return out;
}

std::vector<FireFx> chunk_fires(const World& w, const ChunkBlocks& cb, bool few_lights) {
  std::vector<FireFx> out;
  for (const glm::vec3& p : w.fires())
    if (in_cols(cb, p.x, p.z)) out.push_back(fire_fx(p, few_lights));
  return out;
}

}  // namespace vo::terrain
