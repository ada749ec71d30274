// The scene tree: Node (name, parent, owned ordered children, groups, metadata, per-frame and
// fixed-rate callbacks), Node3D (transform, visibility) and SceneTree (root, frame loop, time scale,
// groups, deferred calls, timers, tweens, routines, worker results, collision world).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "core/value.h"
#include "platform/jobs/life_token.h"
#include "platform/scene/ref.h"
#include "platform/scene/signal.h"

namespace vo {

class SceneTree;
class Timers;
class Tweens;
class Routines;
class MainQueue;
class WorkerPool;
class CollisionWorld;

class Node {
 public:
  explicit Node(std::string name = "Node");
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // ---- identity ----
  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  Node* parent() const { return parent_; }
  SceneTree* tree() const { return tree_; }
  bool is_inside_tree() const { return tree_ != nullptr; }
  bool is_ready() const { return ready_done_; }
  // "/root/World/Hero" inside a tree; relative to the topmost ancestor otherwise.
  std::string path() const;

  // ---- children ----
  // Takes ownership and appends; enters the tree (enter(), then ready() the first time, children
  // before their parent) when this node is inside one. Returns the child.
  Node* add_child(std::unique_ptr<Node> child);
  template <class T>
    requires std::is_base_of_v<Node, T>
  T* add_child(std::unique_ptr<T> child) {
    T* raw = child.get();
    add_child(std::unique_ptr<Node>(std::move(child)));
    return raw;
  }
  // Constructs a child in place: `auto* cam = world->add<Camera3D>("Cam");`
  template <class T, class... A>
    requires std::is_base_of_v<Node, T>
  T* add(A&&... args) {
    return add_child(std::make_unique<T>(std::forward<A>(args)...));
  }
  // Detaches a direct child (exit() runs if it was in the tree) and hands back ownership.
  // Returns nullptr when `child` is not a child of this node.
  std::unique_ptr<Node> remove_child(Node* child);
  // Moves this node under another parent, keeping it alive (exit and enter run).
  void reparent(Node* new_parent);
  void move_child(Node* child, size_t index);
  size_t child_count() const { return children_.size(); }
  Node* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
  size_t index_in_parent() const;
  // First descendant (depth first, in child order) with this name; direct children only when
  // recursive is false.
  Node* find_child(std::string_view name, bool recursive = true) const;
  template <class T>
  T* find_child_as(std::string_view name, bool recursive = true) const {
    return dynamic_cast<T*>(find_child(name, recursive));
  }
  // Path lookup: "A/B", "../Sibling", "." ; an absolute path "/root/A" starts at the tree's root.
  Node* get_node(std::string_view path) const;
  template <class T>
  T* get_node_as(std::string_view path) const {
    return dynamic_cast<T*>(get_node(path));
  }
  bool is_ancestor_of(const Node* other) const;

  // ---- groups (a node keeps its groups when leaving and re-entering a tree) ----
  void add_to_group(std::string_view group);
  void remove_from_group(std::string_view group);
  bool is_in_group(std::string_view group) const;
  const std::vector<std::string>& groups() const { return groups_; }

  // ---- metadata ----
  ValueDict& meta() { return meta_; }
  const ValueDict& meta() const { return meta_; }
  bool has_meta(std::string_view key) const { return meta_.has(key); }
  const Value& get_meta(std::string_view key) const;  // null when missing
  void set_meta(std::string_view key, Value v) { meta_.set(Value(key), std::move(v)); }
  void remove_meta(std::string_view key) { meta_.erase(key); }

  // ---- processing ----
  // Order of process() among all nodes: lower priority first, then tree order.
  void set_process_priority(int priority);
  int process_priority() const { return priority_; }
  void set_process(bool on);
  bool is_processing() const { return process_on_; }
  void set_physics_process(bool on);
  bool is_physics_processing() const { return physics_on_; }
  // While paused this node and its descendants get no process() or physics().
  void set_paused(bool paused);
  bool is_paused() const { return paused_; }
  bool is_paused_in_tree() const;

  // ---- lifetime ----
  // Frees the node (and its subtree) at the end of the current frame. Outside a tree a node with
  // a parent is detached and freed at once; a node without a parent (owned by the caller, or the
  // root) is only marked.
  void queue_free();
  bool is_queued_for_deletion() const { return free_queued_; }
  // Revoked when the node is destroyed.
  const LifeToken& life_token() const { return life_; }
  WeakRef weak() { return WeakRef(this); }

  // ---- kind ----
  // Bits a subsystem's node classes set for what they are (each class its own bit, kept by its
  // subclasses), so that walks over the tree tell them apart without casts; 0 for a plain node.
  uint32_t kind_bits() const { return kind_bits_; }
  // Whether the node is a Node3D.
  bool spatial() const { return spatial_; }

  // ---- signals ----
  Signal<> tree_entered;  // after enter(), each time the node enters a tree
  Signal<> tree_exiting;  // before exit(), each time it leaves
  // In the destructor, before the children go: the node is half destroyed by then, so listeners
  // may only drop what they hold of it.
  Signal<> freed;

 protected:
  void add_kind_bits(uint32_t bits) { kind_bits_ |= bits; }
  // Called each time the node enters a tree (parents before children).
  virtual void enter() {}
  // Called once, the first time the node enters a tree, after its children's ready().
  virtual void ready() {}
  // Every frame with the scaled frame time.
  virtual void process(double dt) {}
  // At a fixed 60 steps per second of game time; dt is always the step length.
  virtual void physics(double dt) {}
  // Called each time the node leaves a tree (children before parents).
  virtual void exit() {}

 private:
  friend class SceneTree;
  friend class Node3D;
  void enter_tree(SceneTree* t);
  void ready_tree();
  void exit_tree();

  std::string name_;
  Node* parent_ = nullptr;
  SceneTree* tree_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::string> groups_;
  ValueDict meta_;
  LifeToken life_ = LifeToken::make();
  int priority_ = 0;
  bool process_on_ = true;
  bool physics_on_ = true;
  bool paused_ = false;
  bool ready_done_ = false;
  bool free_queued_ = false;
  bool spatial_ = false;  // a Node3D (saves a dynamic_cast on transform walks)
  uint32_t kind_bits_ = 0;
};

template <class T>
Ref<T>::Ref(T* node) : token_(node ? static_cast<const Node*>(node)->life_token() : LifeToken()), ptr_(node) {}

// A node placed in 3D space: translation, rotation (Euler radians in Y-X-Z order, Y up, or a
// basis), scale. -Z is forward.
class Node3D : public Node {
 public:
  explicit Node3D(std::string name = "Node3D") : Node(std::move(name)) { spatial_ = true; }

  glm::vec3 position() const { return position_; }
  void set_position(glm::vec3 p) { position_ = p; }
  // Euler angles (x pitch, y yaw, z roll) in radians; applied as Ry * Rx * Rz.
  glm::vec3 rotation() const;
  void set_rotation(glm::vec3 euler);
  void set_rotation_y(float yaw);
  void rotate_y(float angle);
  glm::vec3 scale() const { return scale_; }
  void set_scale(glm::vec3 s) { scale_ = s; }
  // Rotation part only (orthonormal).
  const glm::mat3& basis() const { return basis_; }
  void set_basis(const glm::mat3& rotation);

  glm::mat4 local_transform() const;
  // Product of the Node3D ancestors' local transforms (plain Nodes pass through unchanged).
  glm::mat4 global_transform() const;
  glm::vec3 global_position() const;
  void set_global_position(glm::vec3 p);
  // Sets the local transform (rotation and scale are decomposed; shear is dropped).
  void set_transform(const glm::mat4& m);
  void set_global_transform(const glm::mat4& m);
  // Turns -Z toward `target` (global), keeping `up` as near up as possible. No-op when target is
  // at the node's position.
  void look_at(glm::vec3 target, glm::vec3 up = {0, 1, 0});
  // Unit vectors of the global basis.
  glm::vec3 forward() const;  // -Z
  glm::vec3 right() const;    // +X

  bool visible() const { return visible_; }
  void set_visible(bool v) { visible_ = v; }
  void show() { visible_ = true; }
  void hide() { visible_ = false; }
  // False when this node or any Node3D ancestor is hidden.
  bool is_visible_in_tree() const;
  // Ignores the parents' transforms.
  void set_top_level(bool on) { top_level_ = on; }
  bool top_level() const { return top_level_; }

 private:
  glm::vec3 position_{0.0f};
  glm::vec3 euler_{0.0f};
  glm::mat3 basis_{1.0f};
  glm::vec3 scale_{1.0f};
  bool euler_valid_ = true;
  bool visible_ = true;
  bool top_level_ = false;
};

enum class Clock : uint8_t { Game, Real };

class SceneTree {
 public:
  static constexpr double kPhysicsHz = 60.0;
  static constexpr double kPhysicsStep = 1.0 / kPhysicsHz;

  SceneTree();
  ~SceneTree();
  SceneTree(const SceneTree&) = delete;
  SceneTree& operator=(const SceneTree&) = delete;

  Node* root() const { return root_.get(); }
  // Replaces the root's children with `scene` (the old ones are freed at the end of the frame).
  Node* set_scene(std::unique_ptr<Node> scene);
  template <class T>
    requires(std::is_base_of_v<Node, T> && !std::is_same_v<Node, T>)
  T* set_scene(std::unique_ptr<T> scene) {
    T* raw = scene.get();
    set_scene(std::unique_ptr<Node>(std::move(scene)));
    return raw;
  }

  // One frame of `real_dt` seconds:
  //   1. physics steps: the scaled time fills an accumulator, one physics(1/60) pass per whole
  //      step (at most max_physics_steps() per frame; the rest is dropped so a stall cannot spiral);
  //   2. process(scaled dt), lower priority first;
  //   3. timers, tweens and routines (game clock scaled, real clock not);
  //   4. worker results (main queue);
  //   5. deferred calls (including ones queued by deferred calls, up to a bound);
  //   6. nodes queued for freeing.
  void step(double real_dt);

  // Global time scale (hit-stop, slow motion); 0 freezes game time, real-time timers still run.
  void set_time_scale(double s);
  double time_scale() const { return time_scale_; }
  double game_time() const { return game_time_; }
  double real_time() const { return real_time_; }
  uint64_t frame() const { return frame_; }
  uint64_t physics_frame() const { return physics_frame_; }
  bool in_physics() const { return in_physics_; }
  // Fraction of a physics step left in the accumulator (0..1), for interpolation.
  double physics_fraction() const { return accumulator_ / kPhysicsStep; }
  void set_max_physics_steps(int n) { max_physics_steps_ = n < 1 ? 1 : n; }
  int max_physics_steps() const { return max_physics_steps_; }

  // ---- groups ----
  // Members inside this tree, in the order they joined the group.
  std::vector<Node*> group(std::string_view name) const;
  Node* first_in_group(std::string_view name) const;
  size_t group_size(std::string_view name) const;
  void call_group(std::string_view name, const std::function<void(Node*)>& fn) const;

  // ---- deferred calls: run at the end of the frame, in order; dropped if owner is gone ----
  void call_deferred(std::function<void()> fn);
  void call_deferred(const WeakRef& owner, std::function<void()> fn);
  void call_deferred(const LifeToken& owner, std::function<void()> fn);

  // ---- services ----
  Timers& timers();
  Tweens& tweens();
  Routines& routines();
  MainQueue& main_queue();
  // Created on first use (hardware threads - 1, at least 1).
  WorkerPool& workers();
  CollisionWorld& collision();

  // ---- frame signals ----
  Signal<> physics_step_begin;  // before each physics pass (collision bodies follow their nodes)
  Signal<> physics_frame_done;  // after each physics pass
  Signal<> process_frame;       // after the process pass, before timers

  void quit(int code = 0) { quit_ = true; exit_code_ = code; }
  bool quit_requested() const { return quit_; }
  int exit_code() const { return exit_code_; }

 private:
  friend class Node;
  void node_entered(Node* n);
  void node_exiting(Node* n);
  void queue_free(Node* n);
  void list_dirty() { lists_dirty_ = true; }
  void rebuild_lists();
  void run_deferred();
  void run_frees();

  struct Entry {
    Node* node;
    LifeToken life;
  };
  struct Deferred {
    std::function<void()> fn;
    Owner owner;
  };
  std::unique_ptr<Node> root_;
  std::vector<Entry> process_list_;
  std::vector<Entry> physics_list_;
  bool lists_dirty_ = true;
  // Members in joining order; entries of nodes that left are skipped and pruned lazily.
  std::unordered_map<std::string, std::vector<Entry>> groups_;
  std::vector<Deferred> deferred_;
  std::vector<Entry> free_queue_;
  std::unique_ptr<Timers> timers_;
  std::unique_ptr<Tweens> tweens_;
  std::unique_ptr<Routines> routines_;
  std::unique_ptr<MainQueue> main_queue_;
  std::unique_ptr<WorkerPool> workers_;
  std::unique_ptr<CollisionWorld> collision_;
  double time_scale_ = 1.0;
  double game_time_ = 0.0;
  double real_time_ = 0.0;
  double accumulator_ = 0.0;
  uint64_t frame_ = 0;
  uint64_t physics_frame_ = 0;
  int max_physics_steps_ = 8;
  bool in_physics_ = false;
  bool quit_ = false;
  int exit_code_ = 0;
};

}  // namespace vo
