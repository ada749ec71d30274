// Scene nodes bound to the tree's collision world: CharacterBody3D (a mover capsule that follows
// the node) and StaticBody3D (boxes, cylinders and block grids placed at the node's transform).
// They register when they enter a tree and unregister when they leave it; before every physics
// step they follow their node if it (or an ancestor) moved.
#pragma once
#include <string>
#include <vector>

#include "platform/collision/collision.h"
#include "platform/scene/node.h"

namespace vo {

class CharacterBody3D : public Node3D {
 public:
  explicit CharacterBody3D(std::string name = "CharacterBody3D", float radius = 0.4f,
                           float height = 1.8f);
  ~CharacterBody3D() override;

  void set_shape(float radius, float height);
  float radius() const { return radius_; }
  float height() const { return height_; }
  void set_collision(uint32_t layer, uint32_t mask);
  uint32_t collision_layer() const { return layer_; }
  uint32_t collision_mask() const { return mask_; }

  glm::vec3 velocity{0.0f};
  SlideParams slide;

  // Moves from the node's global position by velocity * dt and stores the new position and the
  // remaining velocity. Outside a tree it does nothing.
  const MoveResult& move_and_slide(double dt = 1.0 / 60.0);
  bool is_on_floor() const { return last_.on_floor; }
  bool is_on_wall() const { return last_.on_wall; }
  bool is_on_ceiling() const { return last_.on_ceiling; }
  glm::vec3 floor_normal() const { return last_.floor_normal; }
  const MoveResult& last_move() const { return last_; }
  // Nodes of the bodies touched by the last move (freed ones left out).
  std::vector<Node*> touched_nodes() const;
  BodyId body() const { return body_; }

 private:
  void attach();
  void detach();
  CollisionWorld* world_ = nullptr;
  BodyId body_ = kNoBody;
  ScopedConnection follow_;
  float radius_;
  float height_;
  uint32_t layer_ = kLayerHero;
  uint32_t mask_ = kLayerStatic;
  MoveResult last_;
};

class StaticBody3D : public Node3D {
 public:
  explicit StaticBody3D(std::string name = "StaticBody3D") : Node3D(std::move(name)) { hook(); }
  ~StaticBody3D() override;

  // Shapes in the node's local space (only the node's translation and yaw are applied; grids
  // take the translation only). Shapes added while in a tree register at once.
  void add_box(glm::vec3 center, glm::vec3 half, float yaw = 0.0f);
  void add_cylinder(glm::vec3 base, float radius, float height);
  void add_grid(BlockGrid grid);
  void set_collision_layer(uint32_t layer);
  uint32_t collision_layer() const { return layer_; }
  // Re-places the shapes after the node moved (also done before every physics step).
  void sync();
  const std::vector<BodyId>& bodies() const { return ids_; }

 private:
  struct Shape {
    ShapeKind kind;
    glm::vec3 a;  // centre or base
    glm::vec3 half;
    float yaw = 0.0f;
    float radius = 0.0f;
    float height = 0.0f;
    std::shared_ptr<BlockGrid> grid;
  };
  void hook();
  void attach();
  void detach();
  BodyId register_shape(const Shape& s);
  std::vector<Shape> shapes_;
  std::vector<BodyId> ids_;
  CollisionWorld* world_ = nullptr;
  glm::mat4 placed_{1.0f};  // the global transform the shapes were registered at
  ScopedConnection follow_;
  uint32_t layer_ = kLayerStatic;
};

}  // namespace vo
