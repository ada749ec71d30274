/*
 * Holds a tree of nodes, places 3D nodes in space and advances the scene frame by frame. A node
 * owns its children and keeps plain pointers to its parent and tree. Entering runs parent first,
 * while ready and exit run children first. The tree pairs listed nodes with life tokens, so
 * entries for dead nodes can be skipped, and rebuilds its process and physics lists when marked
 * dirty. Each step runs physics, process, time helpers, worker results, deferred calls and frees,
 * in that order.
 */
#include "platform/scene/node.h"

#include <algorithm>
#include <cmath>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "core/log.h"
#include "platform/collision/collision.h"
#include "platform/jobs/worker_pool.h"
#include "platform/scene/routine.h"
#include "platform/scene/timers.h"
#include "platform/scene/tween.h"

namespace vo {

// ---- Node ---------------------------------------------------------------------------------------

Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() {
  // Revoking comes first, so handlers of freed already find tokens and weak references to this
  // node dead.
  life_.revoke();
  freed.emit();
  if (tree_) tree_->node_exiting(this);
  // Children go last-first, so later siblings never outlive the ones they were added after.
  while (!children_.empty()) {
    // The child leaves the list before it is destroyed, so code run by its destruction does not
    // meet a half-dead entry in children_.
    std::unique_ptr<Node> c = std::move(children_.back());
    children_.pop_back();
    c.reset();
  }
}

// Walks up to the top and joins the names in reverse. Inside a tree the result starts with a
// slash, as in "/root/a/b"; a detached branch gives "a/b".
std::string Node::path() const {
  std::vector<const Node*> chain;
  for (const Node* n = this; n; n = n->parent_) chain.push_back(n);
  std::string out;
  for (size_t i = chain.size(); i-- > 0;) {
    if (!out.empty() || tree_) out += '/';
    out += chain[i]->name_;
  }
  return out;
}

Node* Node::add_child(std::unique_ptr<Node> child) {
  if (!child) return nullptr;
  Node* raw = child.get();
  // Adding a node under itself or its own descendant would close a ring of unique_ptr owners that
  // nothing outside could free.
  if (raw == this || raw->is_ancestor_of(this)) {
    log::printf("Node: refused to add \"%s\" under its own descendant \"%s\"", raw->name_.c_str(),
                name_.c_str());
    return nullptr;  // the unique_ptr frees it: there is no valid place for it
  }
  // The links are set before enter_tree(), so enter() can already reach the parent and siblings.
  raw->parent_ = this;
  children_.push_back(std::move(child));
  if (tree_) {
    raw->enter_tree(tree_);
    // The whole branch enters before any of it gets ready(). If enter() took the node out again,
    // ready is skipped.
    if (raw->tree_ == tree_) raw->ready_tree();
  }
  return raw;
}

std::unique_ptr<Node> Node::remove_child(Node* child) {
  if (!child || child->parent_ != this) return nullptr;
  // The node exits while still linked to its parent, so exit() can still look upwards.
  if (child->tree_) child->exit_tree();
  // exit() may have reordered or removed children: look the child up afterwards.
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&](const std::unique_ptr<Node>& c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  std::unique_ptr<Node> out = std::move(*it);
  children_.erase(it);
  out->parent_ = nullptr;
  if (tree_) tree_->list_dirty();
  return out;
}

// A node without a parent stays where it is, because there is no owner to take it from. Within a
// tree the move runs exit() and enter() again, but not ready(). The local transform is kept, so a
// 3D node's world position may change.
void Node::reparent(Node* new_parent) {
  if (!new_parent || new_parent == parent_ || new_parent == this || is_ancestor_of(new_parent))
    return;
  std::unique_ptr<Node> self;
  if (parent_) self = parent_->remove_child(this);
  if (self) new_parent->add_child(std::move(self));
}

void Node::move_child(Node* child, size_t index) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&](const std::unique_ptr<Node>& c) { return c.get() == child; });
  if (it == children_.end()) return;
  std::unique_ptr<Node> c = std::move(*it);
  children_.erase(it);
  // The index counts places after the child was taken out: moving A to 1 in A, B, C gives B, A, C.
  // An index past the end means last.
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + long(index), std::move(c));
  if (tree_) tree_->list_dirty();
}

size_t Node::index_in_parent() const {
  if (!parent_) return 0;
  for (size_t i = 0; i < parent_->children_.size(); ++i)
    if (parent_->children_[i].get() == this) return i;
  return 0;
}

// Direct children are all compared before any branch is searched, so a direct child wins over a
// deeper namesake under an earlier sibling.
Node* Node::find_child(std::string_view name, bool recursive) const {
  for (auto& c : children_)
    if (c->name_ == name) return c.get();
  if (recursive) {
    for (auto& c : children_)
      if (Node* f = c->find_child(name, true)) return f;
  }
  return nullptr;
}

// An absolute path must begin with the root's own name, as in "/root/ui". Empty parts and "." are
// skipped, so "a//b" equals "a/b"; ".." above the top gives null, and an empty path gives this
// node.
Node* Node::get_node(std::string_view path) const {
  const Node* cur = this;
  if (!path.empty() && path.front() == '/') {
    if (!tree_) return nullptr;
    cur = nullptr;
    path.remove_prefix(1);
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    if (first != tree_->root()->name_) return nullptr;
    cur = tree_->root();
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      cur = cur->parent_;
      continue;
    }
    const Node* next = nullptr;
    for (auto& c : cur->children_)
      if (c->name_ == part) {
        next = c.get();
        break;
      }
    cur = next;
  }
  return const_cast<Node*>(cur);
}

// Strict: a node is not its own ancestor, so callers test for equality separately.
bool Node::is_ancestor_of(const Node* other) const {
  for (const Node* p = other ? other->parent_ : nullptr; p; p = p->parent_)
    if (p == this) return true;
  return false;
}

void Node::add_to_group(std::string_view group) {
  if (is_in_group(group)) return;
  groups_.emplace_back(group);
  // A detached node only records the name; node_entered() registers its groups when it enters a
  // tree.
  if (tree_) tree_->groups_[groups_.back()].push_back({this, life_});
}

void Node::remove_from_group(std::string_view group) {
  auto it = std::find(groups_.begin(), groups_.end(), group);
  if (it == groups_.end()) return;
  if (tree_) {
    auto g = tree_->groups_.find(*it);
    if (g != tree_->groups_.end())
      std::erase_if(g->second, [&](const SceneTree::Entry& e) { return e.node == this; });
  }
  // Erased last, because the lookup above still reads the name through this iterator.
  groups_.erase(it);
}

bool Node::is_in_group(std::string_view group) const {
  return std::find(groups_.begin(), groups_.end(), group) != groups_.end();
}

const Value& Node::get_meta(std::string_view key) const {
  const Value* v = meta_.find(key);
  return v ? *v : Value::null_value();
}

// Lower numbers run first. This only marks the lists; the new order holds from the next rebuild.
void Node::set_process_priority(int priority) {
  priority_ = priority;
  if (tree_) tree_->list_dirty();
}
void Node::set_process(bool on) {
  process_on_ = on;
  if (tree_) tree_->list_dirty();
}
void Node::set_physics_process(bool on) {
  physics_on_ = on;
  if (tree_) tree_->list_dirty();
}
void Node::set_paused(bool paused) {
  paused_ = paused;
  if (tree_) tree_->list_dirty();
}
bool Node::is_paused_in_tree() const {
  for (const Node* n = this; n; n = n->parent_)
    if (n->paused_) return true;
  return false;
}

// In a tree the node lives on until run_frees(). Detached under a parent, it is destroyed before
// this call returns. With neither, it is only flagged, and whoever holds its unique_ptr frees it.
void Node::queue_free() {
  if (free_queued_) return;
  if (tree_) {
    free_queued_ = true;
    tree_->queue_free(this);
  } else if (parent_) {
    std::unique_ptr<Node> self = parent_->remove_child(this);
    self.reset();
  } else {
    free_queued_ = true;
  }
}

void Node::enter_tree(SceneTree* t) {
  tree_ = t;
  t->node_entered(this);
  enter();
  if (tree_ != t) return;  // enter() detached the node again
  tree_entered.emit();
  // An index is used because enter() may change the list. Children added from within enter() have
  // already entered, and the tree test keeps them from entering twice.
  for (size_t i = 0; i < children_.size(); ++i) {
    Node* c = children_[i].get();
    if (c->tree_ != t) c->enter_tree(t);
  }
}

void Node::ready_tree() {
  for (size_t i = 0; i < children_.size(); ++i) {
    Node* c = children_[i].get();
    if (c->tree_ == tree_) c->ready_tree();
  }
  if (tree_ && !ready_done_) {
    // Set before the call, so a nested ready_tree() cannot run ready() twice; it is never reset
    // here, so entering again does not repeat it.
    ready_done_ = true;
    ready();
  }
}

void Node::exit_tree() {
  for (size_t i = children_.size(); i-- > 0;) {
    // A child's exit() may have removed siblings, so the index is checked against the current
    // length.
    if (i >= children_.size()) continue;
    Node* c = children_[i].get();
    if (c->tree_) c->exit_tree();
  }
  if (!tree_) return;
  tree_exiting.emit();
  exit();
  if (tree_) tree_->node_exiting(this);
  tree_ = nullptr;
}

// ---- Node3D -------------------------------------------------------------------------------------

glm::vec3 Node3D::rotation() const {
  // Angles given to set_rotation() come back unchanged, even beyond a full turn. After set_basis()
  // they are derived from the matrix and may be a different but equivalent triple.
  if (euler_valid_) return euler_;
  float y = 0, x = 0, z = 0;
  glm::extractEulerAngleYXZ(glm::mat4(basis_), y, x, z);
  return {x, y, z};
}

void Node3D::set_rotation(glm::vec3 euler) {
  euler_ = euler;
  euler_valid_ = true;
  basis_ = glm::mat3(glm::eulerAngleYXZ(euler.y, euler.x, euler.z));
}

void Node3D::set_rotation_y(float yaw) {
  glm::vec3 r = rotation();
  r.y = yaw;
  set_rotation(r);
}

void Node3D::rotate_y(float angle) {
  // Yaw is the outermost turn in YXZ order, so adding to it equals multiplying by a Y rotation on
  // the left, as the other branch does.
  if (euler_valid_) {
    glm::vec3 r = euler_;
    r.y += angle;
    set_rotation(r);
  } else {
    basis_ = glm::mat3(glm::rotate(glm::mat4(1.0f), angle, glm::vec3(0, 1, 0))) * basis_;
  }
}

// Keeps the direction of x, removes from y its part along x, and takes z from their cross product,
// flipped if the input was mirrored. Lengths are discarded. The first two columns must be non-zero
// and not parallel.
void Node3D::set_basis(const glm::mat3& rotation) {
  glm::vec3 x = glm::normalize(rotation[0]);
  glm::vec3 y = rotation[1] - glm::dot(rotation[1], x) * x;
  y = glm::normalize(y);
  glm::vec3 z = glm::cross(x, y);
  if (glm::dot(z, rotation[2]) < 0) z = -z;
  basis_ = glm::mat3(x, y, z);
  euler_valid_ = false;
}

glm::mat4 Node3D::local_transform() const {
  glm::mat4 m(1.0f);
  m[0] = glm::vec4(basis_[0] * scale_.x, 0);
  m[1] = glm::vec4(basis_[1] * scale_.y, 0);
  m[2] = glm::vec4(basis_[2] * scale_.z, 0);
  m[3] = glm::vec4(position_, 1);
  return m;
}

static const Node3D* parent_3d(const Node* n) {
  for (const Node* p = n->parent(); p; p = p->parent())
    if (auto* s = dynamic_cast<const Node3D*>(p)) return s;
  return nullptr;
}

// Plain nodes in between are passed over; the nearest spatial ancestor supplies its own global
// transform by recursion. Nothing is cached, so the cost grows with depth.
glm::mat4 Node3D::global_transform() const {
  glm::mat4 g = local_transform();
  if (top_level_) return g;
  for (const Node* p = parent(); p; p = p->parent()) {
    if (p->spatial_) return static_cast<const Node3D*>(p)->global_transform() * g;
  }
  return g;
}

glm::vec3 Node3D::global_position() const { return glm::vec3(global_transform()[3]); }

void Node3D::set_global_position(glm::vec3 p) {
  const Node3D* par = top_level_ ? nullptr : parent_3d(this);
  if (!par) {
    position_ = p;
    return;
  }
  // Under a parent at x = 10 with scale 2, a global x of 14 becomes a local x of (14 - 10) / 2 =
  // 2.
  position_ = glm::vec3(glm::inverse(par->global_transform()) * glm::vec4(p, 1.0f));
}

void Node3D::set_transform(const glm::mat4& m) {
  position_ = glm::vec3(m[3]);
  glm::vec3 c0(m[0]), c1(m[1]), c2(m[2]);
  scale_ = {glm::length(c0), glm::length(c1), glm::length(c2)};
  // The floor keeps a collapsed axis from causing a division by zero below.
  for (int i = 0; i < 3; ++i)
    if (scale_[i] < 1e-12f) scale_[i] = 1e-12f;
  set_basis(glm::mat3(c0 / scale_.x, c1 / scale_.y, c2 / scale_.z));
  // keep the scale that set_basis cannot see
}

void Node3D::set_global_transform(const glm::mat4& m) {
  const Node3D* par = top_level_ ? nullptr : parent_3d(this);
  set_transform(par ? glm::inverse(par->global_transform()) * m : m);
}

void Node3D::look_at(glm::vec3 target, glm::vec3 up) {
  glm::mat4 g = global_transform();
  glm::vec3 pos(g[3]);
  glm::vec3 f = target - pos;
  if (glm::dot(f, f) < 1e-12f) return;
  // Nodes face along negative z, so the z axis points away from the target.
  glm::vec3 z = -glm::normalize(f);
  glm::vec3 x = glm::cross(up, z);
  // When up is parallel to the view the cross product vanishes; world z, then world x, takes its
  // place.
  if (glm::dot(x, x) < 1e-10f) x = glm::cross(glm::vec3(0, 0, 1), z);
  if (glm::dot(x, x) < 1e-10f) x = glm::cross(glm::vec3(1, 0, 0), z);
  x = glm::normalize(x);
  glm::vec3 y = glm::cross(z, x);
  glm::vec3 s = scale_;
  glm::mat4 want(1.0f);
  want[0] = glm::vec4(x, 0);
  want[1] = glm::vec4(y, 0);
  want[2] = glm::vec4(z, 0);
  want[3] = glm::vec4(pos, 1);
  set_global_transform(want);
  // The wanted matrix is unscaled, so set_global_transform() overwrote the local scale; the saved
  // one goes back.
  scale_ = s;
}

glm::vec3 Node3D::forward() const { return -glm::normalize(glm::vec3(global_transform()[2])); }
glm::vec3 Node3D::right() const { return glm::normalize(glm::vec3(global_transform()[0])); }

bool Node3D::is_visible_in_tree() const {
  for (const Node* n = this; n; n = n->parent()) {
    // A top-level node still hides with its parents.
    if (n->spatial_ && !static_cast<const Node3D*>(n)->visible_) return false;
  }
  return true;
}

// ---- SceneTree ----------------------------------------------------------------------------------

SceneTree::SceneTree()
    : timers_(std::make_unique<Timers>()),
      tweens_(std::make_unique<Tweens>()),
      routines_(std::make_unique<Routines>()),
      main_queue_(std::make_unique<MainQueue>()) {
  root_ = std::make_unique<Node>("root");
  // The root is in the tree from the start, so whatever is added under it enters and gets ready at
  // once.
  root_->enter_tree(this);
  root_->ready_tree();
}

SceneTree::~SceneTree() {
  // Routines and tweens may refer to nodes: stop them before the nodes go.
  routines_->clear();
  tweens_->clear();
  timers_->clear();
  if (workers_) workers_.reset();  // joins; results left in the queue are dropped with it
  // Nodes exit while the tree's helpers still exist, so exit() can reach them; destruction
  // follows.
  if (root_->tree_) root_->exit_tree();
  root_.reset();
  deferred_.clear();
}

Node* SceneTree::set_scene(std::unique_ptr<Node> scene) {
  // Nodes in the tree are only queued here, so the list does not change during the loop. The old
  // scene stays beside the new one until the next run_frees().
  for (auto& c : root_->children_) c->queue_free();
  return root_->add_child(std::move(scene));
}

// Zero stops game time while real time runs on; negative and non-finite values count as zero.
void SceneTree::set_time_scale(double s) { time_scale_ = (std::isfinite(s) && s > 0.0) ? s : 0.0; }

void SceneTree::node_entered(Node* n) {
  for (auto& g : n->groups_) groups_[g].push_back({n, n->life_});
  lists_dirty_ = true;
}

void SceneTree::node_exiting(Node* n) {
  for (auto& g : n->groups_) {
    auto it = groups_.find(g);
    if (it != groups_.end())
      std::erase_if(it->second, [&](const Entry& e) { return e.node == n; });
  }
  lists_dirty_ = true;
}

void SceneTree::queue_free(Node* n) { free_queue_.push_back({n, n->life_}); }

std::vector<Node*> SceneTree::group(std::string_view name) const {
  std::vector<Node*> out;
  auto it = groups_.find(std::string(name));
  if (it == groups_.end()) return out;
  out.reserve(it->second.size());
  for (auto& e : it->second)
    if (e.life.alive() && e.node->tree_ == this) out.push_back(e.node);
  return out;
}

Node* SceneTree::first_in_group(std::string_view name) const {
  auto it = groups_.find(std::string(name));
  if (it == groups_.end()) return nullptr;
  for (auto& e : it->second)
    if (e.life.alive() && e.node->tree_ == this) return e.node;
  return nullptr;
}

size_t SceneTree::group_size(std::string_view name) const { return group(name).size(); }

void SceneTree::call_group(std::string_view name, const std::function<void(Node*)>& fn) const {
  // A snapshot of refs: members freed by an earlier call are skipped.
  std::vector<WeakRef> refs;
  // Each reference is asked again just before its call, since fn may free members that come later.
  for (Node* n : group(name)) refs.emplace_back(n);
  for (auto& r : refs)
    if (Node* n = r.get()) fn(n);
}

void SceneTree::call_deferred(std::function<void()> fn) {
  deferred_.push_back({std::move(fn), Owner()});
}
// Whether the owner is alive is asked when the call comes up, not here; if it has died by then,
// the call is dropped.
void SceneTree::call_deferred(const WeakRef& owner, std::function<void()> fn) {
  deferred_.push_back({std::move(fn), Owner(owner.token())});
}
void SceneTree::call_deferred(const LifeToken& owner, std::function<void()> fn) {
  deferred_.push_back({std::move(fn), Owner(owner)});
}

Timers& SceneTree::timers() { return *timers_; }
Tweens& SceneTree::tweens() { return *tweens_; }
Routines& SceneTree::routines() { return *routines_; }
MainQueue& SceneTree::main_queue() { return *main_queue_; }
WorkerPool& SceneTree::workers() {
  if (!workers_) workers_ = std::make_unique<WorkerPool>();
  return *workers_;
}
CollisionWorld& SceneTree::collision() {
  if (!collision_) collision_ = std::make_unique<CollisionWorld>();
  return *collision_;
}

void SceneTree::rebuild_lists() {
  process_list_.clear();
  physics_list_.clear();
  // Depth first in child order, skipping paused subtrees.
  std::vector<Node*> stack{root_.get()};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (n->paused_) continue;
    if (n->process_on_) process_list_.push_back({n, n->life_});
    if (n->physics_on_) physics_list_.push_back({n, n->life_});
    // Pushed in reverse so that the first child is popped first.
    for (size_t i = n->children_.size(); i-- > 0;) stack.push_back(n->children_[i].get());
  }
  auto by_priority = [](const Entry& a, const Entry& b) {
    return a.node->priority_ < b.node->priority_;
  };
  // Most nodes keep priority 0: skip the sort when tree order already is priority order.
  if (!std::is_sorted(process_list_.begin(), process_list_.end(), by_priority))
    std::stable_sort(process_list_.begin(), process_list_.end(), by_priority);
  // The sort must be stable: nodes of equal priority keep their tree order.
  if (!std::is_sorted(physics_list_.begin(), physics_list_.end(), by_priority))
    std::stable_sort(physics_list_.begin(), physics_list_.end(), by_priority);
  lists_dirty_ = false;
}

void SceneTree::step(double real_dt) {
  // A bad frame time counts as zero, but the frame still runs in full.
  if (!std::isfinite(real_dt) || real_dt < 0.0) real_dt = 0.0;
  ++frame_;
  const double dt = real_dt * time_scale_;
  real_time_ += real_dt;
  game_time_ += dt;

  // 1. fixed-rate physics
  accumulator_ += dt;
  int steps = 0;
  constexpr double kSlack = 1e-9;  // absorbs rounding of frame times that sum to whole steps
  // With 2.4 steps' worth of time gathered, two steps run and 0.4 is carried into the next frame.
  while (accumulator_ + kSlack >= kPhysicsStep && steps < max_physics_steps_) {
    physics_step_begin.emit();
    if (lists_dirty_) rebuild_lists();
    in_physics_ = true;
    const size_t n = physics_list_.size();
    for (size_t i = 0; i < n && i < physics_list_.size(); ++i) {
      // The entry is copied because the callback may change the list. The token is tested before
      // the node is touched, and the live flags catch nodes switched off or removed earlier in
      // this pass.
      Entry e = physics_list_[i];
      if (e.life.alive() && e.node->tree_ == this && e.node->physics_on_ && !e.node->paused_)
        e.node->physics(kPhysicsStep);
    }
    in_physics_ = false;
    ++physics_frame_;
    ++steps;
    accumulator_ -= kPhysicsStep;
    physics_frame_done.emit();
  }
  // Once the step limit is reached, whole steps still owed are dropped: a backlog of 3.5 steps
  // becomes half a step, so a long stall does not burden later frames.
  if (accumulator_ + kSlack >= kPhysicsStep) accumulator_ = std::fmod(accumulator_, kPhysicsStep);
  // The slack can let a step run slightly early and leave a tiny negative remainder.
  if (accumulator_ < 0.0) accumulator_ = 0.0;

  // 2. per-frame process
  if (lists_dirty_) rebuild_lists();
  {
    const size_t n = process_list_.size();
    for (size_t i = 0; i < n && i < process_list_.size(); ++i) {
      Entry e = process_list_[i];
      if (e.life.alive() && e.node->tree_ == this && e.node->process_on_ && !e.node->paused_)
        e.node->process(dt);
    }
  }
  process_frame.emit();

  // 3. time-driven helpers
  timers_->update(dt, real_dt);
  tweens_->update(dt, real_dt);
  routines_->update(dt, real_dt);

  // 4. worker results, 5. deferred calls, 6. frees
  main_queue_->drain();
  // Running after the worker results and before the frees lets calls and frees they request be
  // handled in this frame.
  run_deferred();
  run_frees();
}

void SceneTree::run_deferred() {
  // Calls queued by deferred calls run in the same frame, up to a bound against endless chains.
  for (int round = 0; round < 16 && !deferred_.empty(); ++round) {
    std::vector<Deferred> batch;
    // Swapping lets a call queue further calls without disturbing the batch being walked; what is
    // left after the last round waits for the next frame.
    batch.swap(deferred_);
    for (auto& d : batch)
      if (d.owner.alive()) d.fn();
  }
}

void SceneTree::run_frees() {
  for (int round = 0; round < 16 && !free_queue_.empty(); ++round) {
    std::vector<Entry> batch;
    batch.swap(free_queue_);
    for (auto& e : batch) {
      if (!e.life.alive()) continue;  // freed with an ancestor
      Node* n = e.node;
      if (n == root_.get()) {
        // The root is never freed this way; clearing the flag lets a later request be queued
        // again.
        n->free_queued_ = false;
        continue;
      }
      // A node detached since it was queued belongs to whoever holds it and is left alone.
      if (n->parent_) {
        std::unique_ptr<Node> owned = n->parent_->remove_child(n);
        owned.reset();
      }
    }
  }
}

}  // namespace vo
