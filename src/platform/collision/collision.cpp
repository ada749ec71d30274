/*
 * Stores grids, turned boxes, cylinders and capsules, and runs movement, ray, overlap and debris
 * tests against them. Each test first asks Impl::candidates for the bodies near a region, then
 * runs an exact check per shape kind. Public calls resolve ids through Impl::get, so an unknown id
 * gives a null body and a default result. The cached bounds and hash filing must be refreshed by
 * rehash after a change of position, size or turn, or the tests work from old bounds. Const
 * queries still write shared state (visit stamps and the list of dead bodies), so they must not
 * overlap in time on one world; move_and_slide later removes the dead.
 */
#include "platform/collision/collision.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

#include "platform/scene/node.h"

namespace vo {

// ---- BlockGrid ----------------------------------------------------------------------------------

BlockGrid::BlockGrid(glm::ivec3 origin, glm::ivec3 size)
    : origin_(origin), size_(glm::max(size, glm::ivec3(0))) {
  // A negative size was already clamped to 0, which gives an empty grid. Each factor is widened
  // before multiplying so that a large volume does not overflow int.
  cells_.assign(size_t(size_.x) * size_t(size_.y) * size_t(size_.z), 0);
}

void BlockGrid::set(glm::ivec3 cell, bool solid) {
  // Cells are given in the grid's own coordinates including the origin, so with origin -8 the cell
  // -8 is the first one stored. Writes outside the grid are ignored.
  if (contains(cell)) cells_[index(cell - origin_)] = solid ? 1 : 0;
}

size_t BlockGrid::solid_count() const {
  return size_t(std::count_if(cells_.begin(), cells_.end(), [](uint8_t c) { return c != 0; }));
}

// ---- world internals ----------------------------------------------------------------------------

namespace {

// The swept slabs are also shrunk by this much across the direction of motion, so a floor or wall
// that is merely touched does not block movement along it. It is ten times kEps, which keeps a
// resting gap distinct from a touch.
constexpr float kSkin = 1e-3f;     // gap kept between a mover and what it touches
constexpr float kEps = 1e-4f;      // tolerance of touching tests
constexpr float kHashCell = 4.0f;  // spatial hash cell (x, z)
// Counted in columns: a shape covering 16 by 16 columns is still hashed, one covering 17 by 16
// (272) is not.
constexpr int kMaxHashCells = 256; // larger shapes go to the always-checked list
// An id holds the slot index in its low 20 bits and the generation in the 12 bits above: slot 3 in
// generation 5 is 0x500003.
constexpr uint32_t kIndexBits = 20;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr size_t kReuseAfter = 1024;

// One record serves the four shape kinds, and kind decides which fields count. pos is the centre
// of a box, the middle of the base of a cylinder or capsule, and the offset added to the cells of
// a grid.
struct Body {
  bool used = false;
  uint32_t gen = 0;
  ShapeKind kind = ShapeKind::Box;
  BodyDesc desc;
  bool has_node = false;
  bool enabled = true;
  glm::vec3 pos{0.0f};
  glm::vec3 half{0.0f};
  float yaw = 0.0f, cs = 1.0f, sn = 0.0f;
  float radius = 0.0f, height = 0.0f;
  std::unique_ptr<BlockGrid> grid;
  Aabb aabb;
  // Inclusive range of hash columns the body is filed under. The default ends before it starts, so
  // unhashing a body that was never filed does nothing.
  int hx0 = 0, hz0 = 0, hx1 = -1, hz1 = -1;
  bool in_big = false;
  // Kept between moves: the next move reads on_floor from here to choose how far it may snap down.
  MoveResult last;
  uint32_t stamp = 0;

  // has_node separates a body that never had a node, which stays live, from one whose node has
  // died.
  bool live() const { return used && enabled && !(has_node && !desc.node.token().alive()); }
  // Meant for the non-grid shapes; callers handle grids cell by cell before they get here.
  float bottom() const { return kind == ShapeKind::Box ? pos.y - half.y : pos.y; }
  float top() const { return kind == ShapeKind::Box ? pos.y + half.y : pos.y + height; }
};

// The inner cast to uint32_t stops a negative cz from spreading its sign bits over the half that
// holds cx: (1, -1) becomes 0x00000001FFFFFFFF.
uint64_t hash_key(int cx, int cz) { return (uint64_t(uint32_t(cx)) << 32) | uint32_t(cz); }
// Float to cell index without overflow: NaN reads as 0, huge values are clamped.
int safe_floor(float v) {
  if (!(v == v)) return 0;
  return int(std::floor(std::clamp(v, -1.0e9f, 1.0e9f)));
}
int safe_ceil(float v) {
  if (!(v == v)) return 0;
  return int(std::ceil(std::clamp(v, -1.0e9f, 1.0e9f)));
}
// Rounding down, not towards zero, keeps the columns around zero the same width: -0.5 falls in
// column -1 and 0.5 in column 0.
int hash_coord(float v) { return safe_floor(v / kHashCell); }
bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Inputs come from safe_floor, so a side is at most about 2e9 and the product about 4e18, which
// fits in 64 bits but would overflow int.
int64_t cell_span(int a0, int a1, int b0, int b1) { return (int64_t(a1) - a0 + 1) * (int64_t(b1) - b0 + 1); }

Aabb make_aabb(const Body& b) {
  switch (b.kind) {
    case ShapeKind::Grid: {
      glm::vec3 lo = b.pos + glm::vec3(b.grid->origin());
      return {lo, lo + glm::vec3(b.grid->size())};
    }
    case ShapeKind::Box: {
      // Extent of the turned rectangle on the world axes. With half sizes 2 and 1 at 45 degrees
      // both extents are 0.707 * 2 + 0.707 * 1, about 2.12. The absolute values are needed because
      // cos and sin change sign with the yaw.
      float ex = std::abs(b.cs) * b.half.x + std::abs(b.sn) * b.half.z;
      float ez = std::abs(b.sn) * b.half.x + std::abs(b.cs) * b.half.z;
      glm::vec3 e(ex, b.half.y, ez);
      return {b.pos - e, b.pos + e};
    }
    case ShapeKind::Cylinder:
    case ShapeKind::Capsule:
      return {b.pos - glm::vec3(b.radius, 0, b.radius),
              b.pos + glm::vec3(b.radius, b.height, b.radius)};
  }
  return {};
}

Aabb grow(Aabb a, float e) {
  a.min -= glm::vec3(e);
  a.max += glm::vec3(e);
  return a;
}

// Visits the solid cells of a grid body overlapping the (world) box, strictly (touching faces do
// not count). f(cell, world min corner of the cell) returns true to stop.
template <class F>
void for_solid_cells(const Body& g, const Aabb& box, F&& f) {
  const BlockGrid& grid = *g.grid;
  glm::vec3 lo = box.min - g.pos, hi = box.max - g.pos;
  glm::ivec3 o = grid.origin(), e = o + grid.size() - 1;
  // Rounding the high end up and taking one off makes the test strict: a box from 1.0 to 2.0
  // visits only cell 1, one from 1.0 to 2.1 visits cells 1 and 2. Clipping to the grid leaves an
  // empty range when the box lies outside it.
  int x0 = std::max(o.x, safe_floor(lo.x)), x1 = std::min(e.x, safe_ceil(hi.x) - 1);
  int y0 = std::max(o.y, safe_floor(lo.y)), y1 = std::min(e.y, safe_ceil(hi.y) - 1);
  int z0 = std::max(o.z, safe_floor(lo.z)), z1 = std::min(e.z, safe_ceil(hi.z) - 1);
  for (int y = y0; y <= y1; ++y)
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) {
        glm::ivec3 c(x, y, z);
        if (grid.solid(c) && f(c, g.pos + glm::vec3(c))) return;
      }
}

// Box local coordinates of a world point (x, z) for a yaw-turned box.
glm::vec2 box_local(const Body& b, glm::vec2 p) {
  // Applies the inverse turn, which is the transpose of R. At yaw 90 degrees a world offset of (1,
  // 0) becomes local (0, 1), and box_world_dir turns it back into (1, 0). The second component of
  // these vectors holds z.
  glm::vec2 d = p - glm::vec2(b.pos.x, b.pos.z);
  // world = R(yaw) * local, R(yaw) about Y: x' = c x + s z, z' = -s x + c z
  return {b.cs * d.x - b.sn * d.y, b.sn * d.x + b.cs * d.y};
}
glm::vec2 box_world_dir(const Body& b, glm::vec2 l) {
  return {b.cs * l.x + b.sn * l.y, -b.sn * l.x + b.cs * l.y};
}

// Horizontal penetration of a circle into a shape: the push (direction * depth) that separates
// them, or nullopt-like zero with false.
bool circle_push(const Body& b, glm::vec2 c, float r, glm::vec2& push) {
  if (b.kind == ShapeKind::Box) {
    glm::vec2 l = box_local(b, c);
    glm::vec2 h(b.half.x, b.half.z);
    // Nearest point of the rectangle to the circle's centre, found in the box's own frame where
    // its sides follow the axes. If the centre is inside, this is the centre itself and the
    // distance is 0.
    glm::vec2 q = glm::clamp(l, -h, h);
    glm::vec2 d = l - q;
    float d2 = glm::dot(d, d);
    if (d2 >= r * r) return false;
    glm::vec2 pl;
    if (d2 > 1e-12f) {
      float dist = std::sqrt(d2);
      // The push covers just the missing distance: with r 0.5 and the centre 0.3 away from the
      // side it is 0.2 long.
      pl = d / dist * (r - dist);
    } else {
      // centre inside the box: out through the nearest side
      float px = h.x - std::abs(l.x), pz = h.y - std::abs(l.y);
      // With half sizes 2 and 1, r 0.5 and the centre at (1.8, 0), the x side is 0.2 away and the
      // z side 1.0, so the push is 0.7 along +x: out to the side, then one radius further.
      if (px < pz)
        pl = {(l.x >= 0 ? 1.0f : -1.0f) * (px + r), 0};
      else
        pl = {0, (l.y >= 0 ? 1.0f : -1.0f) * (pz + r)};
    }
    push = box_world_dir(b, pl);
    return true;
  }
  glm::vec2 d = c - glm::vec2(b.pos.x, b.pos.z);
  float rr = r + b.radius;
  float d2 = glm::dot(d, d);
  if (d2 >= rr * rr) return false;
  float dist = std::sqrt(d2);
  // Two shapes on the same axis have no direction between them, so +x is used with the full depth
  // and the division by zero is avoided.
  push = dist > 1e-6f ? d / dist * (rr - dist) : glm::vec2(rr, 0);
  return true;
}

bool circle_overlaps(const Body& b, glm::vec2 c, float r) {
  glm::vec2 p;
  return circle_push(b, c, r, p);
}

}  // namespace

// Owns the body table and the lookup structures over it. Grids and oversized shapes sit in plain
// lists, other shapes under each hash column they cover. These hold slot indices and not pointers,
// because the table may move in memory when it grows.
struct CollisionWorld::Impl {
  std::vector<Body> bodies = std::vector<Body>(1);  // slot 0 is never used
  // Freed slots wait in line before reuse, so a stale id meets the same slot (and generation
  // check) only after thousands of removals.
  std::deque<uint32_t> free_slots;
  std::vector<uint32_t> grids;
  std::vector<uint32_t> big;
  std::unordered_map<uint64_t, std::vector<uint32_t>> hash;
  mutable uint32_t stamp = 0;
  // Filled by candidates, which is const and so cannot remove bodies itself, and emptied by prune.
  // One id may appear several times.
  mutable std::vector<BodyId> dead;
  // Bodies added and not yet removed, including disabled ones and those whose node has died but
  // has not been pruned.
  size_t count = 0;

  // Returns null for slot 0, an index past the table, a free slot or a generation that does not
  // match. The pointer goes stale when add grows the table.
  Body* get(BodyId id) {
    uint32_t i = id & kIndexMask;
    if (i == 0 || i >= bodies.size()) return nullptr;
    Body& b = bodies[i];
    return b.used && b.gen == (id >> kIndexBits) ? &b : nullptr;
  }
  const Body* get(BodyId id) const { return const_cast<Impl*>(this)->get(id); }
  BodyId id_of(uint32_t i) const { return (bodies[i].gen << kIndexBits) | i; }

  // Takes the body out of whichever structure holds it. It relies on the stored column range, not
  // on the current position, so it still finds the old entries after the position has changed.
  void unhash(uint32_t i) {
    Body& b = bodies[i];
    if (b.kind == ShapeKind::Grid) {
      std::erase(grids, i);
      return;
    }
    if (b.in_big) {
      std::erase(big, i);
      b.in_big = false;
      return;
    }
    for (int x = b.hx0; x <= b.hx1; ++x)
      for (int z = b.hz0; z <= b.hz1; ++z) {
        auto it = hash.find(hash_key(x, z));
        if (it == hash.end()) continue;
        std::erase(it->second, i);
        // Dropping empty buckets keeps the map from growing as movers wander.
        if (it->second.empty()) hash.erase(it);
      }
    // Marks the range as empty, so a second call finds nothing to remove.
    b.hx1 = b.hx0 - 1;
  }

  // Call this after changing pos, half, yaw, radius or height. The old entries must go first,
  // while the old column range is still stored. Layers and the enabled flag are read at query time
  // and need no refiling.
  void rehash(uint32_t i) {
    unhash(i);
    Body& b = bodies[i];
    b.aabb = make_aabb(b);
    if (b.kind == ShapeKind::Grid) {
      grids.push_back(i);
      return;
    }
    b.hx0 = hash_coord(b.aabb.min.x);
    b.hx1 = hash_coord(b.aabb.max.x);
    b.hz0 = hash_coord(b.aabb.min.z);
    b.hz1 = hash_coord(b.aabb.max.z);
    if (cell_span(b.hx0, b.hx1, b.hz0, b.hz1) > kMaxHashCells) {
      b.in_big = true;
      big.push_back(i);
      return;
    }
    for (int x = b.hx0; x <= b.hx1; ++x)
      for (int z = b.hz0; z <= b.hz1; ++z) hash[hash_key(x, z)].push_back(i);
  }

  BodyId add(Body b) {
    uint32_t i;
    // A freed slot is taken only when more than 1024 are waiting, oldest first, or when the table
    // has reached 2^20 entries. A full table with no waiting slot makes add return kNoBody.
    if (free_slots.size() > kReuseAfter || (bodies.size() > kIndexMask && !free_slots.empty())) {
      i = free_slots.front();
      free_slots.pop_front();
    } else {
      if (bodies.size() > kIndexMask) return kNoBody;
      i = uint32_t(bodies.size());
      bodies.emplace_back();
    }
    // The generation belongs to the slot, so it is carried into the new body before the assignment
    // below overwrites the record.
    uint32_t gen = bodies[i].gen;
    b.gen = gen;
    b.used = true;
    b.has_node = !b.desc.node.token().empty();
    // Computed here so that the add functions need to fill in only the yaw.
    b.cs = std::cos(b.yaw);
    b.sn = std::sin(b.yaw);
    bodies[i] = std::move(b);
    rehash(i);
    ++count;
    return id_of(i);
  }

  void remove(BodyId id) {
    Body* b = get(id);
    if (!b) return;
    uint32_t i = id & kIndexMask;
    // Must run before the record is reset, because it needs the kind and the column range.
    unhash(i);
    // Wraps from 4095 to 0 so that it fits the 12 bits an id has for it. The reset below clears
    // the whole record, so the new value is written back afterwards.
    uint32_t gen = (b->gen + 1) & ((1u << (32 - kIndexBits)) - 1);
    bodies[i] = Body();
    bodies[i].gen = gen;
    free_slots.push_back(i);
    --count;
  }

  void prune() {
    if (dead.empty()) return;
    std::vector<BodyId> d;
    d.swap(dead);
    for (BodyId id : d) {
      const Body* b = get(id);
      // Checked again here because the list can hold repeats, bodies removed in the meantime, and
      // disabled bodies whose node is still alive.
      if (b && b->has_node && !b->desc.node.token().alive()) remove(id);
    }
  }

  // Live bodies of the mask whose bounds touch the box, in index order (deterministic).
  void candidates(const Aabb& q, uint32_t mask, BodyId exclude, std::vector<uint32_t>& out) const {
    out.clear();
    // A new number per query marks the bodies already looked at, so one that is filed under
    // several columns is considered once.
    ++stamp;
    // A little wider than asked, so that shapes within the touching tolerance reach the exact
    // tests.
    Aabb qq = grow(q, kEps);
    auto consider = [&](uint32_t i) {
      const Body& b = bodies[i];
      if (b.stamp == stamp) return;
      const_cast<Body&>(b).stamp = stamp;
      if (!b.used) return;
      if (!b.live()) {
        // Only noted, not removed, since the lists being walked must not change. A disabled body
        // that has a node can land here as well; prune tells the two apart.
        if (b.used && b.has_node) dead.push_back(id_of(i));
        return;
      }
      // Only this body's layer is tested against the caller's mask; its own mask plays no part
      // here.
      if (!(b.desc.layer & mask) || id_of(i) == exclude) return;
      if (!b.aabb.overlaps(qq)) return;
      out.push_back(i);
    };
    for (uint32_t i : grids) consider(i);
    for (uint32_t i : big) consider(i);
    int x0 = hash_coord(qq.min.x), x1 = hash_coord(qq.max.x);
    int z0 = hash_coord(qq.min.z), z1 = hash_coord(qq.max.z);
    // The limit is 1024 columns, for example 32 by 32.
    if (cell_span(x0, x1, z0, z1) > 4 * kMaxHashCells) {
      // a huge query: walking every body is cheaper than every hash cell
      for (uint32_t i = 1; i < bodies.size(); ++i)
        if (bodies[i].used && bodies[i].kind != ShapeKind::Grid) consider(i);
    } else {
      for (int x = x0; x <= x1; ++x)
        for (int z = z0; z <= z1; ++z) {
          auto it = hash.find(hash_key(x, z));
          if (it == hash.end()) continue;
          for (uint32_t i : it->second) consider(i);
        }
    }
    // The order within buckets depends on past additions and moves. Sorting by slot makes results
    // and the breaking of ties independent of it.
    std::sort(out.begin(), out.end());
  }
};

// ---- bodies -------------------------------------------------------------------------------------

CollisionWorld::CollisionWorld() : impl_(std::make_unique<Impl>()) {}
CollisionWorld::~CollisionWorld() = default;

// Returns kNoBody for an offset that is not finite, as the other add functions do for their
// inputs; a NaN position would spoil the bounds and the hash columns.
BodyId CollisionWorld::add_grid(BlockGrid grid, glm::vec3 offset, const BodyDesc& desc) {
  if (!finite(offset)) return kNoBody;
  Body b;
  b.kind = ShapeKind::Grid;
  b.desc = desc;
  b.pos = offset;
  b.grid = std::make_unique<BlockGrid>(std::move(grid));
  return impl_->add(std::move(b));
}

BodyId CollisionWorld::add_box(glm::vec3 center, glm::vec3 half, float yaw, const BodyDesc& desc) {
  if (!finite(center) || !finite(half) || !std::isfinite(yaw)) return kNoBody;
  Body b;
  b.kind = ShapeKind::Box;
  b.desc = desc;
  b.pos = center;
  // Later tests clamp points between -half and half, which needs the lower bound to be the smaller
  // one.
  b.half = glm::abs(half);
  b.yaw = yaw;
  return impl_->add(std::move(b));
}

BodyId CollisionWorld::add_cylinder(glm::vec3 base, float radius, float height,
                                    const BodyDesc& desc) {
  if (!finite(base) || !std::isfinite(radius) || !std::isfinite(height)) return kNoBody;
  Body b;
  b.kind = ShapeKind::Cylinder;
  b.desc = desc;
  b.pos = base;
  b.radius = std::abs(radius);
  b.height = std::abs(height);
  return impl_->add(std::move(b));
}

BodyId CollisionWorld::add_mover(glm::vec3 feet, float radius, float height, const BodyDesc& desc) {
  if (!finite(feet) || !std::isfinite(radius) || !std::isfinite(height)) return kNoBody;
  Body b;
  b.kind = ShapeKind::Capsule;
  b.desc = desc;
  b.pos = feet;
  b.radius = std::abs(radius);
  // A capsule cannot be shorter than its two end radii together; set_shape keeps the same minimum.
  b.height = std::max(std::abs(height), 2.0f * std::abs(radius));
  return impl_->add(std::move(b));
}

void CollisionWorld::remove(BodyId id) { impl_->remove(id); }
bool CollisionWorld::exists(BodyId id) const { return impl_->get(id) != nullptr; }
// Slots and generations start over, so ids from before this call must not be used afterwards.
void CollisionWorld::clear() { impl_ = std::make_unique<Impl>(); }
size_t CollisionWorld::body_count() const { return impl_->count; }

// An unknown id reads as Box, so callers that need to tell the two apart must ask exists first.
ShapeKind CollisionWorld::kind(BodyId id) const {
  const Body* b = impl_->get(id);
  return b ? b->kind : ShapeKind::Box;
}

glm::vec3 CollisionWorld::position(BodyId id) const {
  const Body* b = impl_->get(id);
  return b ? b->pos : glm::vec3(0.0f);
}

// Places the body without testing for collisions and leaves the result of its last move as it was.
// An unchanged position returns early and saves the refiling.
void CollisionWorld::set_position(BodyId id, glm::vec3 p) {
  Body* b = impl_->get(id);
  if (!b || b->pos == p || !finite(p)) return;
  b->pos = p;
  impl_->rehash(id & kIndexMask);
}

void CollisionWorld::set_yaw(BodyId id, float yaw) {
  Body* b = impl_->get(id);
  if (!b || b->kind != ShapeKind::Box || !std::isfinite(yaw)) return;
  b->yaw = yaw;
  b->cs = std::cos(yaw);
  b->sn = std::sin(yaw);
  impl_->rehash(id & kIndexMask);
}

void CollisionWorld::set_shape(BodyId id, float radius, float height) {
  Body* b = impl_->get(id);
  if (!b || (b->kind != ShapeKind::Cylinder && b->kind != ShapeKind::Capsule) ||
      !std::isfinite(radius) || !std::isfinite(height))
    return;
  b->radius = std::abs(radius);
  b->height = std::abs(height);
  if (b->kind == ShapeKind::Capsule) b->height = std::max(b->height, 2.0f * b->radius);
  impl_->rehash(id & kIndexMask);
}

// No rehash is needed, because the filing depends only on the bounds.
void CollisionWorld::set_layers(BodyId id, uint32_t layer, uint32_t mask) {
  if (Body* b = impl_->get(id)) {
    b->desc.layer = layer;
    b->desc.mask = mask;
  }
}

// The body stays filed; candidates skips it while it is off.
void CollisionWorld::set_enabled(BodyId id, bool on) {
  if (Body* b = impl_->get(id)) b->enabled = on;
}

// The pointer leads into the body table, so it must not be kept across an add or a remove.
const BodyDesc* CollisionWorld::desc(BodyId id) const {
  const Body* b = impl_->get(id);
  return b ? &b->desc : nullptr;
}

Node* CollisionWorld::node(BodyId id) const {
  const Body* b = impl_->get(id);
  return b ? b->desc.node.get() : nullptr;
}

Aabb CollisionWorld::bounds(BodyId id) const {
  const Body* b = impl_->get(id);
  return b ? b->aabb : Aabb{};
}

const BlockGrid* CollisionWorld::grid(BodyId id) const {
  const Body* b = impl_->get(id);
  return b && b->kind == ShapeKind::Grid ? b->grid.get() : nullptr;
}

bool CollisionWorld::set_cell(BodyId id, glm::ivec3 cell, bool solid) {
  Body* b = impl_->get(id);
  if (!b || b->kind != ShapeKind::Grid || !b->grid->contains(cell)) return false;
  // The bounds come from the grid's size and not from its solid cells, so changing a cell needs no
  // rehash.
  b->grid->set(cell, solid);
  return true;
}

// ---- movement -----------------------------------------------------------------------------------

namespace {

void note_touch(MoveResult& r, BodyId id) {
  if (std::find(r.touched.begin(), r.touched.end(), id) == r.touched.end()) r.touched.push_back(id);
}

}  // namespace

const MoveResult& CollisionWorld::last_move(BodyId mover) const {
  // Stands in for unknown ids, so that a reference can be returned in either case.
  static const MoveResult kNone;
  const Body* b = impl_->get(mover);
  return b ? b->last : kNone;
}

// Moves a capsule in sub-steps: a vertical sweep, a sweep along x and one along z against grids,
// then a push out of the other shapes. A last probe decides floor contact, after which the
// position, filing and result are stored. For an id that is not a capsule it returns a default
// result and changes nothing.
MoveResult CollisionWorld::move_and_slide(BodyId mover_id, glm::vec3 velocity, double dt,
                                          const SlideParams& params) {
  Impl& w = *impl_;
  // Done before the lookup, because the mover itself may be among the bodies whose node has died.
  w.prune();
  Body* mb = w.get(mover_id);
  MoveResult res;
  if (!mb || mb->kind != ShapeKind::Capsule) return res;
  // Bad input counts as standing still; the push-out and the floor check still run.
  if (!finite(velocity)) velocity = glm::vec3(0.0f);
  if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;

  const float r = mb->radius, h = mb->height;
  const uint32_t mask = mb->desc.mask;
  // Read before mb->last is replaced at the end of the move.
  const bool was_on_floor = mb->last.on_floor;
  glm::vec3 p = mb->pos;
  glm::vec3 v = velocity;
  glm::vec3 disp = velocity * float(dt);

  // Sub-steps short enough that nothing thinner than a block can be skipped.
  const float max_sub = std::max(0.05f, std::min(0.25f, r * 0.5f));
  float len = glm::length(disp);
  // At least one sub-step runs, so a standing mover is still pushed out of a shape that has moved
  // into it.
  int subs = std::clamp(safe_ceil(len / max_sub), 1, 256);

  std::vector<uint32_t> cand;
  // Candidates once for the whole move: the swept bounds plus the snap reach.
  Aabb sweep{glm::min(p, p + disp) - glm::vec3(r, params.floor_snap + 0.05f, r),
             glm::max(p, p + disp) + glm::vec3(r, h, r)};
  w.candidates(sweep, mask, mover_id, cand);

  auto footprint = [&](glm::vec3 q, float shrink) {
    return Aabb{{q.x - r + shrink, 0, q.z - r + shrink}, {q.x + r - shrink, 0, q.z + r - shrink}};
  };

  // Vertical sweep by dy; returns the allowed dy and flags the contact.
  auto sweep_y = [&](float dy) -> float {
    if (dy == 0.0f) return 0.0f;
    Aabb fp = footprint(p, kSkin);
    // Starts as the whole move and shrinks to the nearest contact, so the result equals dy exactly
    // when nothing was hit. The caller depends on that.
    float best = dy;
    BodyId hit = kNoBody;
    if (dy < 0) {
      Aabb slab{{fp.min.x, p.y + dy, fp.min.z}, {fp.max.x, p.y, fp.max.z}};
      for (uint32_t i : cand) {
        const Body& b = w.bodies[i];
        if (b.kind == ShapeKind::Grid) {
          for_solid_cells(b, slab, [&](glm::ivec3, glm::vec3 c) {
            float top = c.y + 1.0f;
            // Only tops at or below the feet count as floor, and the highest one wins. With the
            // feet at 2.3 and dy -0.5, a top at 2.0 gives -0.3. Feet sunk by less than kEps are
            // lifted back up.
            if (top <= p.y + kEps && top - p.y > best) {
              best = top - p.y;
              hit = w.id_of(i);
            }
            return false;
          });
        } else {
          float top = b.top();
          // Flat shapes and capsules alike count as level at the top. The radius is reduced by
          // kSkin so that a shape flush against the side is not stood upon.
          if (top <= p.y + kEps && top > p.y + dy && top - p.y > best &&
              circle_overlaps(b, {p.x, p.z}, r - kSkin)) {
            best = top - p.y;
            hit = w.id_of(i);
          }
        }
      }
      if (hit != kNoBody) {
        res.on_floor = true;
        res.floor_normal = {0, 1, 0};
        note_touch(res, hit);
      }
    } else {
      Aabb slab{{fp.min.x, p.y + h, fp.min.z}, {fp.max.x, p.y + h + dy, fp.max.z}};
      for (uint32_t i : cand) {
        const Body& b = w.bodies[i];
        if (b.kind == ShapeKind::Grid) {
          for_solid_cells(b, slab, [&](glm::ivec3, glm::vec3 c) {
            float bottom = c.y;
            if (bottom >= p.y + h - kEps && bottom - (p.y + h) < best) {
              best = bottom - (p.y + h);
              hit = w.id_of(i);
            }
            return false;
          });
        } else {
          float bottom = b.bottom();
          if (bottom >= p.y + h - kEps && bottom < p.y + h + dy && bottom - (p.y + h) < best &&
              circle_overlaps(b, {p.x, p.z}, r - kSkin)) {
            best = bottom - (p.y + h);
            hit = w.id_of(i);
          }
        }
      }
      if (hit != kNoBody) {
        res.on_ceiling = true;
        note_touch(res, hit);
      }
    }
    if (hit == kNoBody) return dy;
    // Feet rest exactly on the floor, while a gap of kSkin stays below a ceiling. The horizontal
    // sweeps start kSkin above the feet, so the floor does not act as a wall.
    return dy < 0 ? best : std::max(0.0f, best - kSkin);
  };

  // Horizontal sweep along x (axis 0) or z (axis 2) against block grids.
  auto sweep_grid_axis = [&](int axis, float d) -> float {
    if (d == 0.0f) return 0.0f;
    const int other = axis == 0 ? 2 : 0;
    Aabb slab;
    slab.min.y = p.y + kSkin;
    slab.max.y = p.y + h - kSkin;
    slab.min[other] = p[other] - r + kSkin;
    slab.max[other] = p[other] + r - kSkin;
    // The side of the mover that leads the motion; the slab covers the space it passes through.
    const float face = d > 0 ? p[axis] + r : p[axis] - r;
    slab.min[axis] = d > 0 ? face : face + d;
    slab.max[axis] = d > 0 ? face + d : face;
    float best = d;
    BodyId hit = kNoBody;
    for (uint32_t i : cand) {
      const Body& b = w.bodies[i];
      if (b.kind != ShapeKind::Grid) continue;
      for_solid_cells(b, slab, [&](glm::ivec3, glm::vec3 c) {
        if (d > 0) {
          float wall = c[axis];
          // With the face at 1.9, a wall at 2.0 and d 0.25, the mover may go 0.099. A cell that
          // begins behind the face is passed over, so a mover already overlapping a block is not
          // held in place by it.
          if (wall >= face - kEps && wall - face - kSkin < best) {
            best = std::max(0.0f, wall - face - kSkin);
            hit = w.id_of(i);
          }
        } else {
          float wall = c[axis] + 1.0f;
          if (wall <= face + kEps && wall - face + kSkin > best) {
            best = std::min(0.0f, wall - face + kSkin);
            hit = w.id_of(i);
          }
        }
        return false;
      });
    }
    if (hit != kNoBody) {
      res.on_wall = true;
      glm::vec3 n(0.0f);
      n[axis] = d > 0 ? -1.0f : 1.0f;
      res.wall_normal = n;
      note_touch(res, hit);
    }
    return best;
  };

  auto overlaps_grid = [&](glm::vec3 q) {
    // Shrunk on all sides so that a mover resting flush against blocks does not count as
    // overlapping them.
    Aabb box{{q.x - r + kSkin, q.y + kSkin, q.z - r + kSkin},
             {q.x + r - kSkin, q.y + h - kSkin, q.z + r - kSkin}};
    bool any = false;
    for (uint32_t i : cand) {
      const Body& b = w.bodies[i];
      if (b.kind != ShapeKind::Grid) continue;
      for_solid_cells(b, box, [&](glm::ivec3, glm::vec3) { return any = true; });
      if (any) return true;
    }
    return false;
  };

  // Pushes the circle out of the shapes it overlaps in height and slides the velocity along them.
  auto push_shapes = [&]() {
    // Leaving one shape can lead into another, so up to three passes are made, ending early once a
    // pass changes nothing.
    for (int pass = 0; pass < 3; ++pass) {
      bool moved = false;
      for (uint32_t i : cand) {
        const Body& b = w.bodies[i];
        if (b.kind == ShapeKind::Grid) continue;
        // The skin keeps a mover that stands on a shape, or touches it with its head, from being
        // pushed sideways off it.
        if (!(p.y + kSkin < b.top() && p.y + h - kSkin > b.bottom())) continue;
        glm::vec2 push;
        if (!circle_push(b, {p.x, p.z}, r, push)) continue;
        float plen = glm::length(push);
        if (plen < 1e-7f) continue;
        glm::vec2 n2 = push / plen;
        // Goes kSkin beyond mere contact, so rounding does not leave the two overlapping.
        glm::vec3 q = p + glm::vec3(push.x + n2.x * kSkin, 0, push.y + n2.y * kSkin);
        if (overlaps_grid(q)) continue;  // a wall behind: stay rather than enter a block
        p = q;
        moved = true;
        glm::vec3 n(n2.x, 0, n2.y);
        res.on_wall = true;
        res.wall_normal = n;
        note_touch(res, w.id_of(i));
        float into = glm::dot(v, n);
        // Removes only the part that points into the shape: v (3, 0, 4) against n (-1, 0, 0) has
        // into -3 and becomes (0, 0, 4), which slides along the surface.
        if (into < 0) v -= n * into;
      }
      if (!moved) break;
    }
  };

  for (int s = 0; s < subs; ++s) {
    // The velocity loses what each contact removes, so later sub-steps slide.
    glm::vec3 st = v * float(dt / double(subs));
    // The axes are taken one at a time, each from the position the last one left. A blocked axis
    // loses only its own speed, so motion along a wall or floor goes on.
    float dy = sweep_y(st.y);
    if (dy != st.y) v.y = 0.0f;
    p.y += dy;
    float dx = sweep_grid_axis(0, st.x);
    if (dx != st.x) v.x = 0.0f;
    p.x += dx;
    float dz = sweep_grid_axis(2, st.z);
    if (dz != st.z) v.z = 0.0f;
    p.z += dz;
    push_shapes();
    // After the push-out, since a mover with no speed still needs that once.
    if (glm::dot(v, v) == 0.0f) break;
  }

  // Floor contact is judged at the final position (a landing earlier in the move may have been
  // walked off since). A mover not moving up keeps to a floor just below its feet: within the
  // snap distance when it was on the floor before this move, else only when touching it.
  res.on_floor = false;
  if (v.y <= 0.0f) {
    // With a snap of 0.3 the reach is 0.31, so walking off a step of 0.2 keeps the mover on the
    // ground. After a fall the reach is only 0.01.
    float reach = (was_on_floor ? params.floor_snap : 0.0f) + 0.01f;
    float dy = sweep_y(-reach);
    if (res.on_floor) {
      p.y += dy;
      v.y = 0.0f;
    }
  }

  res.position = p;
  res.velocity = v;
  mb->pos = p;
  // Refiled at once so that movers handled later meet this one at its new place.
  w.rehash(mover_id & kIndexMask);
  mb->last = res;
  return res;
}

// ---- queries ------------------------------------------------------------------------------------

namespace {

// Slab test of a ray against an axis-aligned box; t in [0, tmax]. Returns entry t and normal.
bool ray_box(glm::vec3 o, glm::vec3 d, glm::vec3 lo, glm::vec3 hi, float tmax, float& t,
             glm::vec3& n) {
  // The overlap of the ray's spans inside each pair of faces. Starting at 0 means that a ray which
  // begins inside returns t 0 with a zero normal, which the callers replace.
  float t0 = 0.0f, t1 = tmax;
  int axis = -1;
  float sign = 0.0f;
  for (int a = 0; a < 3; ++a) {
    // A ray parallel to these faces either lies between them throughout or misses; this also
    // avoids dividing by zero.
    if (std::abs(d[a]) < 1e-12f) {
      if (o[a] < lo[a] || o[a] > hi[a]) return false;
      continue;
    }
    float inv = 1.0f / d[a];
    float ta = (lo[a] - o[a]) * inv, tb = (hi[a] - o[a]) * inv;
    // Going in the positive direction the ray enters by the low face, whose normal is negative;
    // the swap below means it enters by the high one. From -2 along +x into a box from 0 to 1 the
    // entry is t 2 with normal -x.
    float s = -1.0f;
    if (ta > tb) {
      std::swap(ta, tb);
      s = 1.0f;
    }
    if (ta > t0) {
      t0 = ta;
      axis = a;
      sign = s;
    }
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  t = t0;
  n = glm::vec3(0.0f);
  if (axis >= 0) n[axis] = sign;
  return true;
}

bool ray_cylinder(glm::vec3 o, glm::vec3 d, glm::vec3 base, float rad, float hgt, float tmax,
                  float& t, glm::vec3& n) {
  float best = std::numeric_limits<float>::max();
  glm::vec3 bn(0.0f);
  glm::vec2 oc(o.x - base.x, o.z - base.z), dd(d.x, d.z);
  // inside already
  if (glm::dot(oc, oc) <= rad * rad && o.y >= base.y && o.y <= base.y + hgt) {
    t = 0.0f;
    n = -d;
    return true;
  }
  float a = glm::dot(dd, dd);
  // A vertical ray cannot enter through the side, and a would be a zero divisor.
  if (a > 1e-12f) {
    float b = 2.0f * glm::dot(oc, dd), c = glm::dot(oc, oc) - rad * rad;
    float disc = b * b - 4 * a * c;
    if (disc >= 0) {
      // Only the nearer root matters: a ray from outside enters the side there, or else comes in
      // through one of the caps tested below.
      float tt = (-b - std::sqrt(disc)) / (2 * a);
      if (tt >= 0 && tt <= tmax) {
        float y = o.y + d.y * tt;
        if (y >= base.y && y <= base.y + hgt) {
          best = tt;
          glm::vec2 q = oc + dd * tt;
          bn = glm::normalize(glm::vec3(q.x, 0, q.y));
        }
      }
    }
  }
  if (std::abs(d.y) > 1e-12f) {
    for (float cap : {base.y, base.y + hgt}) {
      float tt = (cap - o.y) / d.y;
      // Skips a cap further away than the side hit or the other cap, so the first surface met is
      // kept.
      if (tt < 0 || tt > tmax || tt >= best) continue;
      glm::vec2 q = oc + dd * tt;
      if (glm::dot(q, q) <= rad * rad) {
        best = tt;
        bn = {0, cap == base.y ? -1.0f : 1.0f, 0};
      }
    }
  }
  if (best > tmax) return false;
  t = best;
  n = bn;
  return true;
}

// Voxel walk of a ray through one grid; t in [0, tmax].
bool ray_grid(const Body& g, glm::vec3 o, glm::vec3 d, float tmax, float& t, glm::vec3& n,
              glm::ivec3& cell) {
  const BlockGrid& grid = *g.grid;
  glm::vec3 lo = g.pos + glm::vec3(grid.origin());
  glm::vec3 hi = lo + glm::vec3(grid.size());
  float t_enter;
  glm::vec3 n_enter;
  if (!ray_box(o, d, lo, hi, tmax, t_enter, n_enter)) return false;
  glm::vec3 lp = o - g.pos;  // grid space
  glm::vec3 start = lp + d * t_enter;
  glm::ivec3 c(int(std::floor(start.x)), int(std::floor(start.y)), int(std::floor(start.z)));
  // a start on the far face of the box belongs to the cell inside
  for (int a = 0; a < 3; ++a) {
    // A ray going towards -x that enters cells 0 to 3 at x 4 rounds to cell 4, which is outside,
    // so it is moved to cell 3. The clamp below absorbs rounding at the other faces.
    if (d[a] < 0 && float(c[a]) == start[a] && t_enter > 0) c[a] -= 1;
    c[a] = std::clamp(c[a], grid.origin()[a], grid.origin()[a] + grid.size()[a] - 1);
  }
  glm::ivec3 stepv;
  glm::vec3 tnext, tdelta;
  for (int a = 0; a < 3; ++a) {
    if (d[a] > 0) {
      stepv[a] = 1;
      tdelta[a] = 1.0f / d[a];
      // Ray distance to the next cell boundary, measured from o and not from the entry, so it
      // compares directly with tmax. From 0.25 with d 0.5 the first boundary is at 1.5 and later
      // ones follow every 2.0.
      tnext[a] = (float(c[a] + 1) - lp[a]) / d[a];
    } else if (d[a] < 0) {
      stepv[a] = -1;
      tdelta[a] = -1.0f / d[a];
      tnext[a] = (float(c[a]) - lp[a]) / d[a];
    } else {
      stepv[a] = 0;
      // The largest float keeps an axis without motion from being chosen as the nearest boundary.
      tdelta[a] = std::numeric_limits<float>::max();
      tnext[a] = std::numeric_limits<float>::max();
    }
  }
  float tc = t_enter;
  glm::vec3 nc = n_enter;
  if (t_enter == 0.0f) nc = glm::vec3(0.0f);
  for (int guard = 0; guard < 1 << 20; ++guard) {
    if (!grid.contains(c) || tc > tmax) return false;
    if (grid.solid(c)) {
      t = tc;
      n = nc;
      if (tc == 0.0f && n == glm::vec3(0.0f)) n = -glm::normalize(d);
      cell = c;
      return true;
    }
    // Steps across the nearest boundary. On a tie the later axis goes first, so a ray through an
    // edge visits one of the neighbouring cells and not both.
    int a = tnext.x < tnext.y ? (tnext.x < tnext.z ? 0 : 2) : (tnext.y < tnext.z ? 1 : 2);
    tc = tnext[a];
    tnext[a] += tdelta[a];
    c[a] += stepv[a];
    nc = glm::vec3(0.0f);
    // The face just crossed looks against the step.
    nc[a] = -float(stepv[a]);
  }
  return false;
}

}  // namespace

RayHit CollisionWorld::raycast(glm::vec3 from, glm::vec3 to, uint32_t mask, BodyId exclude) const {
  RayHit best;
  if (!finite(from) || !finite(to)) return best;
  glm::vec3 delta = to - from;
  float len = glm::length(delta);
  // Written as a negation so that NaN fails as well. A ray without length, or one whose length
  // overflows, reports no hit.
  if (!(len > 1e-9f) || !std::isfinite(len)) return best;
  glm::vec3 d = delta / len;
  std::vector<uint32_t> cand;
  impl_->candidates({glm::min(from, to), glm::max(from, to)}, mask, exclude, cand);
  // Shrinks with each hit and is passed on as the limit, so later bodies need only be searched up
  // to the nearest hit so far. d has unit length, which makes t a distance.
  float tbest = len;
  for (uint32_t i : cand) {
    const Body& b = impl_->bodies[i];
    float t;
    glm::vec3 n;
    glm::ivec3 cell(0);
    bool hit = false;
    switch (b.kind) {
      case ShapeKind::Grid: hit = ray_grid(b, from, d, tbest, t, n, cell); break;
      case ShapeKind::Box: {
        // The ray is turned into the box's frame, where the plain slab test applies. Turning keeps
        // lengths, so t is valid in the world unchanged; only the normal has to be turned back.
        glm::vec2 lo2 = box_local(b, {from.x, from.z});
        glm::vec2 ld2(b.cs * d.x - b.sn * d.z, b.sn * d.x + b.cs * d.z);
        glm::vec3 lo(lo2.x, from.y - b.pos.y, lo2.y), ld(ld2.x, d.y, ld2.y);
        hit = ray_box(lo, ld, -b.half, b.half, tbest, t, n);
        if (hit) {
          if (n == glm::vec3(0.0f)) n = -ld;
          glm::vec2 wn = box_world_dir(b, {n.x, n.z});
          n = {wn.x, n.y, wn.y};
        }
        break;
      }
      // A capsule is treated as an upright cylinder of its full height with flat ends, as in the
      // overlap tests.
      case ShapeKind::Cylinder:
      case ShapeKind::Capsule:
        hit = ray_cylinder(from, d, b.pos, b.radius, b.height, tbest, t, n);
        break;
    }
    // The first hit may lie exactly at the ray's end. Later ones must be strictly nearer, so a tie
    // goes to the lower slot.
    if (hit && (t < tbest || !best.hit)) {
      tbest = t;
      best.hit = true;
      best.distance = t;
      best.point = from + d * t;
      best.normal = n;
      best.body = impl_->id_of(i);
      best.has_cell = b.kind == ShapeKind::Grid;
      best.cell = cell;
    }
  }
  return best;
}

namespace {

float dist2_point_aabb(glm::vec3 p, glm::vec3 lo, glm::vec3 hi) {
  glm::vec3 q = glm::clamp(p, lo, hi);
  return glm::dot(p - q, p - q);
}

bool sphere_hits(const Body& b, glm::vec3 c, float rad) {
  switch (b.kind) {
    case ShapeKind::Grid: {
      bool any = false;
      for_solid_cells(b, {c - glm::vec3(rad), c + glm::vec3(rad)}, [&](glm::ivec3, glm::vec3 lo) {
        // The sphere's bounding box also takes in cells at its corners that the sphere misses:
        // centre 0.2 on each axis and radius 1 is 1.92 squared from the corner of cell (1, 1, 1).
        // Assigning the result ends the walk at the first true hit.
        return any = dist2_point_aabb(c, lo, lo + glm::vec3(1.0f)) < rad * rad;
      });
      return any;
    }
    case ShapeKind::Box: {
      glm::vec2 l = box_local(b, {c.x, c.z});
      glm::vec3 lp(l.x, c.y - b.pos.y, l.y);
      return dist2_point_aabb(lp, -b.half, b.half) < rad * rad;
    }
    case ShapeKind::Cylinder:
    case ShapeKind::Capsule: {
      float y = std::clamp(c.y, b.pos.y, b.pos.y + b.height);
      glm::vec2 d(c.x - b.pos.x, c.z - b.pos.z);
      float dl = glm::length(d);
      // Zero while the centre is above, below or inside the cylinder, so that only the vertical
      // distance is left.
      float radial = std::max(0.0f, dl - b.radius);
      float dy = c.y - y;
      return radial * radial + dy * dy < rad * rad;
    }
  }
  return false;
}

// Overlap of an axis-aligned box with a shape (a turned box by separating axes in x, z).
bool box_hits(const Body& b, const Aabb& q) {
  switch (b.kind) {
    case ShapeKind::Grid: {
      bool any = false;
      for_solid_cells(b, q, [&](glm::ivec3, glm::vec3) { return any = true; });
      return any;
    }
    case ShapeKind::Box: {
      if (!(q.min.y < b.pos.y + b.half.y && q.max.y > b.pos.y - b.half.y)) return false;
      glm::vec2 qc((q.min.x + q.max.x) * 0.5f, (q.min.z + q.max.z) * 0.5f);
      glm::vec2 qh((q.max.x - q.min.x) * 0.5f, (q.max.z - q.min.z) * 0.5f);
      glm::vec2 bc(b.pos.x, b.pos.z), bh(b.half.x, b.half.z);
      // Two rectangles are apart exactly when a side direction of one of them separates them: the
      // world x and z axes for the query, and the turned box's own two axes.
      glm::vec2 ax[4] = {{1, 0}, {0, 1}, {b.cs, -b.sn}, {b.sn, b.cs}};
      glm::vec2 bu = ax[2], bv = ax[3];
      for (auto a : ax) {
        float dist = std::abs(glm::dot(bc - qc, a));
        float rq = qh.x * std::abs(a.x) + qh.y * std::abs(a.y);
        float rb = bh.x * std::abs(glm::dot(bu, a)) + bh.y * std::abs(glm::dot(bv, a));
        // Compares the distance of the centres with the summed half extents along this axis. With
        // half sizes of 1 and a turn of 45 degrees the sum along x is 1 + 1.414, so centres 2.5
        // apart do not overlap. Mere touching does not count either.
        if (dist >= rq + rb) return false;
      }
      return true;
    }
    case ShapeKind::Cylinder:
    case ShapeKind::Capsule: {
      if (!(q.min.y < b.pos.y + b.height && q.max.y > b.pos.y)) return false;
      glm::vec2 c(b.pos.x, b.pos.z);
      glm::vec2 cl = glm::clamp(c, glm::vec2(q.min.x, q.min.z), glm::vec2(q.max.x, q.max.z));
      return glm::dot(c - cl, c - cl) < b.radius * b.radius;
    }
  }
  return false;
}

bool capsule_hits(const Body& b, glm::vec3 feet, float rad, float hgt) {
  switch (b.kind) {
    case ShapeKind::Grid:
      // the upright capsule as its bounding box against blocks, as the movers collide
      return box_hits(b, {feet - glm::vec3(rad, 0, rad), feet + glm::vec3(rad, hgt, rad)});
    case ShapeKind::Box:
    case ShapeKind::Cylinder:
    case ShapeKind::Capsule:
      if (!(feet.y < b.top() && feet.y + hgt > b.bottom())) return false;
      return circle_overlaps(b, {feet.x, feet.z}, rad);
  }
  return false;
}

}  // namespace

std::vector<BodyId> CollisionWorld::overlap_sphere(glm::vec3 center, float radius, uint32_t mask,
                                                   BodyId exclude) const {
  std::vector<BodyId> out;
  if (!finite(center) || !std::isfinite(radius)) return out;
  std::vector<uint32_t> cand;
  impl_->candidates({center - glm::vec3(radius), center + glm::vec3(radius)}, mask, exclude, cand);
  // Candidates arrive sorted, so ids are returned in slot order here and in the other overlap
  // queries.
  for (uint32_t i : cand)
    if (sphere_hits(impl_->bodies[i], center, radius)) out.push_back(impl_->id_of(i));
  return out;
}

std::vector<BodyId> CollisionWorld::overlap_box(glm::vec3 center, glm::vec3 half, uint32_t mask,
                                                BodyId exclude) const {
  std::vector<BodyId> out;
  if (!finite(center) || !finite(half)) return out;
  // A negative half size would swap the minimum and maximum of the box.
  half = glm::abs(half);
  Aabb q{center - half, center + half};
  std::vector<uint32_t> cand;
  impl_->candidates(q, mask, exclude, cand);
  for (uint32_t i : cand)
    if (box_hits(impl_->bodies[i], q)) out.push_back(impl_->id_of(i));
  return out;
}

std::vector<BodyId> CollisionWorld::overlap_capsule(glm::vec3 feet, float radius, float height,
                                                    uint32_t mask, BodyId exclude) const {
  std::vector<BodyId> out;
  if (!finite(feet) || !std::isfinite(radius) || !std::isfinite(height)) return out;
  std::vector<uint32_t> cand;
  impl_->candidates({feet - glm::vec3(radius, 0, radius), feet + glm::vec3(radius, height, radius)},
                    mask, exclude, cand);
  for (uint32_t i : cand)
    if (capsule_hits(impl_->bodies[i], feet, radius, height)) out.push_back(impl_->id_of(i));
  return out;
}

bool CollisionWorld::point_solid(glm::vec3 p, uint32_t mask) const {
  if (!finite(p)) return false;
  std::vector<uint32_t> cand;
  impl_->candidates({p, p}, mask, kNoBody, cand);
  for (uint32_t i : cand) {
    const Body& b = impl_->bodies[i];
    switch (b.kind) {
      case ShapeKind::Grid: {
        glm::vec3 l = p - b.pos;
        // Looked up directly, because the strict cell walk finds nothing for a point lying on a
        // cell boundary. Here such a point belongs to the upper cell: 2.0 is in cell 2.
        if (b.grid->solid({safe_floor(l.x), safe_floor(l.y), safe_floor(l.z)}))
          return true;
        break;
      }
      default:
        // A tiny radius is needed because the test is strict, and no distance is below zero.
        if (sphere_hits(b, p, 1e-4f)) return true;
    }
  }
  return false;
}

// ---- debris -------------------------------------------------------------------------------------

void CollisionWorld::step_debris(std::span<DebrisBox> boxes, double dt,
                                 const DebrisParams& params) const {
  if (!std::isfinite(dt) || dt <= 0.0) return;
  const float fdt = float(dt);
  std::vector<uint32_t> cand;
  for (DebrisBox& d : boxes) {
    if (!finite(d.position) || !finite(d.velocity) || !finite(d.half)) continue;
    if (d.resting) {
      // A resting box costs nothing until someone gives it a velocity, which wakes it.
      if (glm::dot(d.velocity, d.velocity) == 0.0f) continue;
      d.resting = false;
    }
    d.velocity.y -= params.gravity * fdt;
    glm::vec3 disp = d.velocity * fdt;
    float minhalf = std::max(0.02f, std::min({d.half.x, d.half.y, d.half.z}));
    // A smallest half size of 0.1 allows steps of 0.15, so a move of 1.0 takes 7 of them.
    int subs = std::clamp(safe_ceil(glm::length(disp) / std::min(0.45f, minhalf * 1.5f)), 1, 64);
    Aabb sweep{glm::min(d.position, d.position + disp) - d.half,
               glm::max(d.position, d.position + disp) + d.half};
    impl_->candidates(sweep, params.mask, kNoBody, cand);
    bool floor_hit = false;
    glm::vec3 st = disp / float(subs);
    for (int s = 0; s < subs; ++s) {
      // Vertical motion goes first, then x and z, each starting from the position already updated.
      for (int a : {1, 0, 2}) {
        float move = st[a];
        if (move == 0.0f) continue;
        Aabb box{d.position - d.half, d.position + d.half};
        Aabb slab = box;
        if (move > 0) {
          slab.min[a] = box.max[a];
          slab.max[a] = box.max[a] + move;
        } else {
          slab.min[a] = box.min[a] + move;
          slab.max[a] = box.min[a];
        }
        // Narrowing the slab across the motion lets a box slide on a floor whose surface it only
        // touches.
        for (int o = 0; o < 3; ++o)
          if (o != a) {
            slab.min[o] += kSkin;
            slab.max[o] -= kSkin;
          }
        float allowed = move;
        bool hit = false;
        for (uint32_t i : cand) {
          const Body& b = impl_->bodies[i];
          // Keeps the nearest surface ahead of the leading face and leaves kSkin before it: with
          // the underside at 2.3 and a move of -0.5, a top at 2.0 allows -0.299. Surfaces behind
          // the face are ignored.
          auto consider = [&](float lo, float hi) {
            if (move > 0 && lo >= box.max[a] - kEps && lo - box.max[a] - kSkin < allowed) {
              allowed = std::max(0.0f, lo - box.max[a] - kSkin);
              hit = true;
            } else if (move < 0 && hi <= box.min[a] + kEps && hi - box.min[a] + kSkin > allowed) {
              allowed = std::min(0.0f, hi - box.min[a] + kSkin);
              hit = true;
            }
          };
          if (b.kind == ShapeKind::Grid) {
            for_solid_cells(b, slab, [&](glm::ivec3, glm::vec3 c) {
              consider(c[a], c[a] + 1.0f);
              return false;
            });
          } else if (b.aabb.overlaps(slab)) {
            // shapes count as their bounds for debris
            consider(b.aabb.min[a], b.aabb.max[a]);
          }
        }
        d.position[a] += allowed;
        if (hit) {
          if (a == 1 && move < 0) {
            floor_hit = true;
            d.velocity.x *= 1.0f - d.friction;
            d.velocity.z *= 1.0f - d.friction;
            d.spin *= 1.0f - d.friction;
          }
          d.velocity[a] = -d.velocity[a] * d.bounce;
          // The remaining sub-steps skip this axis, so bounce and friction apply at most once per
          // axis in a call, and the turned speed takes effect in the next one.
          st[a] = 0.0f;
        }
      }
    }
    d.rotation += d.spin * fdt;
    // Judged after the bounce and only with a floor contact in this call, so a box that is slow at
    // the top of its arc does not stop in the air.
    if (floor_hit && glm::length(d.velocity) < params.rest_speed) {
      d.velocity = glm::vec3(0.0f);
      d.spin = glm::vec3(0.0f);
      d.resting = true;
    }
  }
}

}  // namespace vo
