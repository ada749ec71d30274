/*
 * Keeps scene nodes and their bodies in the tree's collision world in step. Entering a tree
 * registers the bodies; leaving it or being destroyed removes them. A non-null world_ marks a node
 * as attached: setters always store their value but forward it only then, and attach() registers
 * from what was stored. Before a physics step, movers are repositioned in place, while moved
 * static bodies are removed and registered again.
 */
#include "platform/collision/bodies.h"

#include <cmath>

namespace vo {

// ---- CharacterBody3D ----------------------------------------------------------------------------

CharacterBody3D::CharacterBody3D(std::string name, float radius, float height)
    : Node3D(std::move(name)), radius_(radius), height_(height) {
  tree_entered.connect([this] { attach(); });
  tree_exiting.connect([this] { detach(); });
}

// The detach may already have run on leaving the tree; the second run is harmless because world_
// is null by then.
CharacterBody3D::~CharacterBody3D() { detach(); }

void CharacterBody3D::attach() {
  if (world_ || !tree()) return;
  world_ = &tree()->collision();
  BodyDesc d;
  d.layer = layer_;
  d.mask = mask_;
  d.node = WeakRef(this);
  body_ = world_->add_mover(global_position(), radius_, height_, d);
  follow_ = tree()->physics_step_begin.connect([this] {
    if (world_) world_->set_position(body_, global_position());
  });
}

void CharacterBody3D::detach() {
  // The step handler captures `this`, so it has to be disconnected before the node goes away.
  follow_.disconnect();
  if (world_) world_->remove(body_);
  world_ = nullptr;
  body_ = kNoBody;
}

void CharacterBody3D::set_shape(float radius, float height) {
  radius_ = radius;
  height_ = height;
  if (world_) world_->set_shape(body_, radius, height);
}

void CharacterBody3D::set_collision(uint32_t layer, uint32_t mask) {
  layer_ = layer;
  mask_ = mask;
  if (world_) world_->set_layers(body_, layer, mask);
}

// The result is a reference to last_, which the next move overwrites. Outside a tree it still
// holds the previous move's result.
const MoveResult& CharacterBody3D::move_and_slide(double dt) {
  if (!world_) return last_;
  world_->set_position(body_, global_position());  // follows teleports of the node
  last_ = world_->move_and_slide(body_, velocity, dt, slide);
  set_global_position(last_.position);
  velocity = last_.velocity;
  return last_;
}

std::vector<Node*> CharacterBody3D::touched_nodes() const {
  std::vector<Node*> out;
  if (!world_) return out;
  for (BodyId id : last_.touched)
    if (Node* n = world_->node(id)) out.push_back(n);
  return out;
}

// ---- StaticBody3D -------------------------------------------------------------------------------

void StaticBody3D::hook() {
  tree_entered.connect([this] { attach(); });
  tree_exiting.connect([this] { detach(); });
}

StaticBody3D::~StaticBody3D() { detach(); }

void StaticBody3D::add_box(glm::vec3 center, glm::vec3 half, float yaw) {
  Shape s{ShapeKind::Box, center, half, yaw, 0, 0, nullptr};
  shapes_.push_back(s);
  // The shape stays in shapes_ either way, since attach() and sync() rebuild the bodies from that
  // list.
  if (world_) ids_.push_back(register_shape(s));
}

void StaticBody3D::add_cylinder(glm::vec3 base, float radius, float height) {
  Shape s{ShapeKind::Cylinder, base, glm::vec3(0.0f), 0, radius, height, nullptr};
  shapes_.push_back(s);
  if (world_) ids_.push_back(register_shape(s));
}

void StaticBody3D::add_grid(BlockGrid grid) {
  Shape s{ShapeKind::Grid, glm::vec3(0.0f), glm::vec3(0.0f), 0, 0, 0,
          std::make_shared<BlockGrid>(std::move(grid))};
  shapes_.push_back(s);
  if (world_) ids_.push_back(register_shape(s));
}

void StaticBody3D::set_collision_layer(uint32_t layer) {
  layer_ = layer;
  if (world_)
    for (BodyId id : ids_) world_->set_layers(id, layer, 0);
}

BodyId StaticBody3D::register_shape(const Shape& s) {
  glm::mat4 g = global_transform();
  glm::vec3 t(g[3]);
  // The yaw is read from the transformed Z axis: a quarter turn about Y takes it to (1, 0, 0), and
  // atan2(1, 0) is 90 degrees.
  float yaw = std::atan2(g[2].x, g[2].z);
  BodyDesc d;
  d.layer = layer_;
  d.node = WeakRef(this);
  switch (s.kind) {
    case ShapeKind::Grid: return world_->add_grid(*s.grid, t, d);
    case ShapeKind::Box:
      // The centre goes through the full matrix, but the half extents are passed on unscaled.
      return world_->add_box(glm::vec3(g * glm::vec4(s.a, 1.0f)), s.half, yaw + s.yaw, d);
    case ShapeKind::Cylinder:
    case ShapeKind::Capsule:
      return world_->add_cylinder(glm::vec3(g * glm::vec4(s.a, 1.0f)), s.radius, s.height, d);
  }
  return kNoBody;
}

void StaticBody3D::attach() {
  if (world_ || !tree()) return;
  world_ = &tree()->collision();
  ids_.clear();
  placed_ = global_transform();
  for (auto& s : shapes_) ids_.push_back(register_shape(s));
  follow_ = tree()->physics_step_begin.connect([this] {
    // An exact matrix comparison, so a node that hasn't moved keeps its bodies, and an ancestor's
    // movement is noticed too.
    if (world_ && global_transform() != placed_) sync();
  });
}

void StaticBody3D::detach() {
  follow_.disconnect();
  if (world_)
    for (BodyId id : ids_) world_->remove(id);
  ids_.clear();
  world_ = nullptr;
}

// Registers every shape anew, so ids read from bodies() before this call no longer refer to this
// node's shapes.
void StaticBody3D::sync() {
  if (!world_) return;
  for (BodyId id : ids_) world_->remove(id);
  ids_.clear();
  placed_ = global_transform();
  for (auto& s : shapes_) ids_.push_back(register_shape(s));
}

}  // namespace vo
