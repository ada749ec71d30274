// Voxel-aware collision without a physics engine: static block grids (terrain chunks, instance
// floors), boxes (optionally turned about Y), upright cylinders, and kinematic movers shaped as
// vertical capsules with move-and-slide; rays (voxel DDA through grids plus analytic shapes),
// overlap queries and a small debris integrator.
//
// Layers are bit masks: a mover collides with a body when (mover.mask & body.layer) != 0.
// Positions: a mover's position is its feet (the capsule's lowest point); a cylinder's is the
// centre of its base; a box's is its centre; a grid's cell c covers offset + c .. offset + c + 1.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/jobs/life_token.h"
#include "platform/scene/ref.h"

namespace vo {

enum CollisionLayer : uint32_t {
  kLayerStatic = 1,   // terrain, props, instance walls
  kLayerHero = 2,
  kLayerMonster = 4,  // monsters and bosses
  kLayerDebris = 8,   // debris and effect shards
};

using BodyId = uint32_t;
constexpr BodyId kNoBody = 0;

struct Aabb {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};
  bool overlaps(const Aabb& o) const {
    return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y &&
           min.z < o.max.z && o.min.z < max.z;
  }
  bool contains(glm::vec3 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z &&
           p.z <= max.z;
  }
};

// Solid cells of a block region: a dense grid of `size` cells starting at cell `origin`.
// Lookups are O(1); cells outside the grid are empty.
class BlockGrid {
 public:
  BlockGrid() = default;
  BlockGrid(glm::ivec3 origin, glm::ivec3 size);

  glm::ivec3 origin() const { return origin_; }
  glm::ivec3 size() const { return size_; }
  bool contains(glm::ivec3 cell) const {
    glm::ivec3 l = cell - origin_;
    return l.x >= 0 && l.y >= 0 && l.z >= 0 && l.x < size_.x && l.y < size_.y && l.z < size_.z;
  }
  // `cell` in grid coordinates (origin included).
  bool solid(glm::ivec3 cell) const {
    return contains(cell) && cells_[index(cell - origin_)] != 0;
  }
  void set(glm::ivec3 cell, bool solid);
  size_t solid_count() const;
  bool empty() const { return solid_count() == 0; }

 private:
  size_t index(glm::ivec3 l) const {
    return (size_t(l.y) * size_t(size_.z) + size_t(l.z)) * size_t(size_.x) + size_t(l.x);
  }
  glm::ivec3 origin_{0};
  glm::ivec3 size_{0};
  std::vector<uint8_t> cells_;
};

struct BodyDesc {
  uint32_t layer = kLayerStatic;
  uint32_t mask = 0;  // what this body collides with when it moves (movers, debris)
  // When set, the body is ignored (and pruned) once the node is freed.
  WeakRef node;
  uint64_t user = 0;  // free for the caller
};

enum class ShapeKind : uint8_t { Grid, Box, Cylinder, Capsule };

// Every floor here is flat (block tops, box and cylinder tops), so the floor normal is always up;
// block and shape sides are walls.
struct SlideParams {
  float floor_snap = 0.3f;  // keep to the floor when it drops by at most this much
};

struct MoveResult {
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};  // what is left of the velocity after the slides
  bool on_floor = false;
  bool on_wall = false;
  bool on_ceiling = false;
  glm::vec3 floor_normal{0, 1, 0};
  glm::vec3 wall_normal{0.0f};
  std::vector<BodyId> touched;  // bodies touched by this move, each once, in order of contact
};

struct RayHit {
  bool hit = false;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;  // from the ray's start
  BodyId body = kNoBody;
  bool has_cell = false;  // a grid cell was hit
  glm::ivec3 cell{0};     // in the grid's coordinates
};

struct DebrisBox {
  glm::vec3 position{0.0f};  // centre
  glm::vec3 velocity{0.0f};
  glm::vec3 half{0.1f};
  glm::vec3 rotation{0.0f};  // Euler radians, for drawing only (collision stays axis-aligned)
  glm::vec3 spin{0.0f};      // radians per second about each axis; slowed by floor contacts
  float bounce = 0.35f;    // share of the normal speed kept on impact
  float friction = 0.5f;   // share of the tangential speed lost on impact
  bool resting = false;    // came to rest on a floor; skipped until woken (velocity set)
};

struct DebrisParams {
  float gravity = 24.0f;
  uint32_t mask = kLayerStatic;
  float rest_speed = 0.4f;  // below this speed on a floor a box rests
};

class CollisionWorld {
 public:
  CollisionWorld();
  ~CollisionWorld();
  CollisionWorld(const CollisionWorld&) = delete;
  CollisionWorld& operator=(const CollisionWorld&) = delete;

  // ---- bodies ----
  BodyId add_grid(BlockGrid grid, glm::vec3 offset, const BodyDesc& desc = {});
  // A box of half extents `half` around `center`, turned by `yaw` radians about Y.
  BodyId add_box(glm::vec3 center, glm::vec3 half, float yaw = 0.0f, const BodyDesc& desc = {});
  BodyId add_cylinder(glm::vec3 base, float radius, float height, const BodyDesc& desc = {});
  // A kinematic mover: vertical capsule standing on `feet`.
  BodyId add_mover(glm::vec3 feet, float radius, float height, const BodyDesc& desc);
  void remove(BodyId id);
  bool exists(BodyId id) const;
  void clear();
  size_t body_count() const;

  ShapeKind kind(BodyId id) const;
  // Grid: offset; box: centre; cylinder: base; mover: feet.
  glm::vec3 position(BodyId id) const;
  void set_position(BodyId id, glm::vec3 p);
  void set_yaw(BodyId id, float yaw);  // boxes
  void set_shape(BodyId id, float radius, float height);  // cylinders and movers
  void set_layers(BodyId id, uint32_t layer, uint32_t mask);
  void set_enabled(BodyId id, bool on);
  const BodyDesc* desc(BodyId id) const;
  // The node the body belongs to, or nullptr (none, freed, or unknown id).
  Node* node(BodyId id) const;
  Aabb bounds(BodyId id) const;
  // The grid of a grid body, for edits (set cells through set_cell to keep the world in step).
  const BlockGrid* grid(BodyId id) const;
  bool set_cell(BodyId id, glm::ivec3 cell, bool solid);

  // ---- movement ----
  // Moves the mover by velocity * dt, sliding along what its mask collides with; a mover that
  // was on the floor and is not moving up follows the floor down by up to floor_snap. Never
  // passes through a one-block wall whatever the speed (the move is split into sub-steps).
  MoveResult move_and_slide(BodyId mover, glm::vec3 velocity, double dt,
                            const SlideParams& params = {});
  // Flags of the mover's last move (a default result for unknown ids).
  const MoveResult& last_move(BodyId mover) const;

  // ---- queries (bodies whose layer matches mask; exclude is skipped) ----
  RayHit raycast(glm::vec3 from, glm::vec3 to, uint32_t mask, BodyId exclude = kNoBody) const;
  std::vector<BodyId> overlap_sphere(glm::vec3 center, float radius, uint32_t mask,
                                     BodyId exclude = kNoBody) const;
  std::vector<BodyId> overlap_box(glm::vec3 center, glm::vec3 half, uint32_t mask,
                                  BodyId exclude = kNoBody) const;
  std::vector<BodyId> overlap_capsule(glm::vec3 feet, float radius, float height, uint32_t mask,
                                      BodyId exclude = kNoBody) const;
  // True when a solid grid cell or shape holds the point.
  bool point_solid(glm::vec3 p, uint32_t mask) const;

  // ---- debris ----
  // Gravity, then a move with bounce against the bodies of params.mask (boxes are axis-aligned).
  void step_debris(std::span<DebrisBox> boxes, double dt, const DebrisParams& params = {}) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace vo
