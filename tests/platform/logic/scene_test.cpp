// Scene tree: lifecycle order, groups, weak references, frees, deferred calls, fixed-rate physics
// and the time scale.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "platform/scene/node.h"

namespace vo {
namespace {

// Records every lifecycle call into a shared log.
struct Probe : Node {
  std::vector<std::string>* log;
  int physics_steps = 0;
  double process_time = 0.0;
  Probe(std::string n, std::vector<std::string>* l) : Node(std::move(n)), log(l) {}
  void enter() override { log->push_back("enter " + name()); }
  void ready() override { log->push_back("ready " + name()); }
  void exit() override { log->push_back("exit " + name()); }
  void process(double dt) override {
    process_time += dt;
    log->push_back("process " + name());
  }
  void physics(double dt) override {
    EXPECT_DOUBLE_EQ(dt, SceneTree::kPhysicsStep);
    ++physics_steps;
  }
};

TEST(SceneTree, LifecycleOrderAndReadyOnce) {
  std::vector<std::string> log;  // outlives the tree: exit() writes to it
  SceneTree tree;
  auto a = std::make_unique<Probe>("A", &log);
  a->add<Probe>("B", &log);
  Probe* a_raw = tree.root()->add_child(std::move(a));
  EXPECT_EQ(log, (std::vector<std::string>{"enter A", "enter B", "ready B", "ready A"}));
  EXPECT_TRUE(a_raw->is_inside_tree());
  EXPECT_EQ(a_raw->get_node("B")->path(), "/root/A/B");
  EXPECT_EQ(tree.root()->get_node("/root/A/B"), a_raw->find_child("B"));
  EXPECT_EQ(a_raw->find_child("B")->get_node("../.."), tree.root());

  log.clear();
  std::unique_ptr<Node> held = tree.root()->remove_child(a_raw);
  EXPECT_EQ(log, (std::vector<std::string>{"exit B", "exit A"}));
  EXPECT_FALSE(held->is_inside_tree());
  log.clear();
  tree.root()->add_child(std::move(held));
  EXPECT_EQ(log, (std::vector<std::string>{"enter A", "enter B"}));  // ready ran only once
}

TEST(SceneTree, GroupsKeepJoiningOrderAndLiveMembers) {
  SceneTree tree;
  std::vector<Node*> made;
  for (const char* n : {"c", "a", "d", "b"}) {
    Node* x = tree.root()->add<Node>(n);
    x->add_to_group("enemy");
    made.push_back(x);
  }
  Node* outside_member = nullptr;
  {
    auto loose = std::make_unique<Node>("loose");
    loose->add_to_group("enemy");  // not in a tree: not a live member
    outside_member = loose.get();
    EXPECT_EQ(tree.group_size("enemy"), 4u);
    tree.root()->add_child(std::move(loose));  // joins at the end when it enters
  }
  EXPECT_EQ(tree.group("enemy"), (std::vector<Node*>{made[0], made[1], made[2], made[3], outside_member}));
  made[1]->queue_free();
  made[2]->remove_from_group("enemy");
  EXPECT_EQ(tree.group("enemy").size(), 4u);  // queued, not freed yet
  tree.step(0.0);
  EXPECT_EQ(tree.group("enemy"), (std::vector<Node*>{made[0], made[3], outside_member}));
  EXPECT_EQ(tree.first_in_group("enemy"), made[0]);
  EXPECT_TRUE(tree.group("nobody").empty());
}

TEST(SceneTree, WeakRefReadsEmptyOnceFreed) {
  SceneTree tree;
  Node3D* n = tree.root()->add<Node3D>("Hero");
  Node* child = n->add<Node>("Sword");
  Ref<Node3D> ref(n);
  WeakRef child_ref(child);
  WeakRef copy = ref;
  bool freed_signal = false;
  n->freed.connect([&] { freed_signal = true; });
  n->queue_free();
  n->queue_free();  // twice is harmless
  EXPECT_TRUE(ref);  // still there until the end of the frame
  tree.step(1.0 / 60.0);
  EXPECT_FALSE(ref);
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_FALSE(copy);
  EXPECT_FALSE(child_ref);  // freed with its parent
  EXPECT_TRUE(freed_signal);
}

TEST(SceneTree, DeferredCallsAndFreesRunAtFrameEndInOrder) {
  std::vector<std::string> log;  // outlives the tree: exit() writes to it
  SceneTree tree;
  Probe* p = tree.root()->add<Probe>("P", &log);
  Node* gone = tree.root()->add<Node>("Gone");
  WeakRef gone_ref(gone);
  gone->queue_free();
  tree.step(0.0);
  ASSERT_FALSE(gone_ref);

  log.clear();
  tree.call_deferred([&] {
    log.push_back("deferred 1");
    tree.call_deferred([&] { log.push_back("deferred from deferred"); });
  });
  tree.call_deferred(gone_ref, [&] { log.push_back("owner freed: never runs"); });
  tree.call_deferred(WeakRef(p), [&] { log.push_back("owner queued: still runs"); });
  tree.call_deferred([&] { log.push_back("deferred 2"); });
  p->queue_free();
  tree.step(0.0);
  EXPECT_EQ(log, (std::vector<std::string>{"process P", "deferred 1", "owner queued: still runs",
                                           "deferred 2", "deferred from deferred", "exit P"}));
}

TEST(SceneTree, ProcessPriorityHigherRunsLater) {
  std::vector<std::string> log;  // outlives the tree: exit() writes to it
  SceneTree tree;
  auto* late = tree.root()->add<Probe>("late", &log);
  tree.root()->add<Probe>("mid", &log);
  auto* early = tree.root()->add<Probe>("early", &log);
  late->set_process_priority(10);
  early->set_process_priority(-5);
  log.clear();
  tree.step(0.01);
  EXPECT_EQ(log, (std::vector<std::string>{"process early", "process mid", "process late"}));
}

// Physics runs exactly 60 times per simulated second whatever the frame rate.
TEST(SceneTree, PhysicsRateIndependentOfFrameRate) {
  struct Case {
    const char* what;
    std::vector<double> frames;  // one cycle of frame times, repeated to fill 10 s
  };
  const Case cases[] = {
      {"30 fps", {1.0 / 30}},
      {"60 fps", {1.0 / 60}},
      {"144 fps", {1.0 / 144}},
      {"uneven", {0.003, 0.021, 0.0117, 0.05, 0.0143}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;  // outlives the tree: exit() writes to it
    SceneTree tree;
    Probe* p = tree.root()->add<Probe>("P", &log);
    double cycle = 0;
    for (double f : c.frames) cycle += f;
    double t = 0;
    while (t + cycle <= 10.0 + 1e-9) {
      for (double f : c.frames) tree.step(f);
      t += cycle;
    }
    EXPECT_EQ(p->physics_steps, int(std::floor(t * 60.0 + 1e-6))) << c.what;
    EXPECT_NEAR(p->process_time, t, 1e-9) << c.what;
  }
}

TEST(SceneTree, StallIsCappedAndTimeScaleApplies) {
  std::vector<std::string> log;  // outlives the tree: exit() writes to it
  SceneTree tree;
  Probe* p = tree.root()->add<Probe>("P", &log);
  tree.step(5.0);  // a stall: at most max_physics_steps, the rest dropped
  EXPECT_EQ(p->physics_steps, tree.max_physics_steps());
  tree.step(1.0 / 60);
  EXPECT_EQ(p->physics_steps, tree.max_physics_steps() + 1);

  p->physics_steps = 0;
  p->process_time = 0;
  tree.set_time_scale(0.5);
  for (int i = 0; i < 120; ++i) tree.step(1.0 / 60);
  EXPECT_NEAR(p->physics_steps, 60, 1);
  EXPECT_NEAR(p->process_time, 1.0, 1e-9);
  tree.set_time_scale(0.0);
  double g = tree.game_time(), r = tree.real_time();
  for (int i = 0; i < 30; ++i) tree.step(1.0 / 60);
  EXPECT_EQ(tree.game_time(), g);
  EXPECT_NEAR(tree.real_time(), r + 0.5, 1e-9);
  EXPECT_NEAR(p->physics_steps, 60, 1);
}

TEST(SceneTree, PausedSubtreeIsSkipped) {
  std::vector<std::string> log;  // outlives the tree: exit() writes to it
  SceneTree tree;
  Node* group = tree.root()->add<Node>("G");
  Probe* p = group->add<Probe>("P", &log);
  group->set_paused(true);
  tree.step(0.1);
  EXPECT_EQ(p->physics_steps, 0);
  EXPECT_EQ(p->process_time, 0.0);
  group->set_paused(false);
  tree.step(0.1);
  EXPECT_GT(p->physics_steps, 0);
}

TEST(Node3D, TransformsCompose) {
  SceneTree tree;
  auto* parent = tree.root()->add<Node3D>("P");
  parent->set_position({10, 0, 0});
  parent->set_rotation_y(glm::half_pi<float>());
  auto* plain = parent->add<Node>("plain");  // passes the transform through
  auto* child = plain->add<Node3D>("C");
  child->set_position({0, 0, -2});
  glm::vec3 g = child->global_position();
  EXPECT_NEAR(g.x, 8.0f, 1e-5f);  // -Z turned a quarter about Y points to -X
  EXPECT_NEAR(g.z, 0.0f, 1e-5f);
  child->set_global_position({10, 5, 3});
  EXPECT_NEAR(glm::distance(child->global_position(), glm::vec3(10, 5, 3)), 0.0f, 1e-5f);

  auto* eye = tree.root()->add<Node3D>("Eye");
  eye->set_position({0, 0, 0});
  eye->look_at({0, 0, 5});
  EXPECT_NEAR(glm::distance(eye->forward(), glm::vec3(0, 0, 1)), 0.0f, 1e-5f);
  eye->look_at({3, 0, 0});
  EXPECT_NEAR(glm::distance(eye->forward(), glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
  eye->look_at({0, 10, 0});  // straight up: still a valid basis
  EXPECT_NEAR(glm::distance(eye->forward(), glm::vec3(0, 1, 0)), 0.0f, 1e-5f);

  parent->hide();
  EXPECT_FALSE(child->is_visible_in_tree());
  EXPECT_TRUE(eye->is_visible_in_tree());
}

TEST(Node, MetadataAndRefusedCycle) {
  SceneTree tree;
  Node* a = tree.root()->add<Node>("A");
  a->set_meta("room", 3);
  EXPECT_EQ(a->get_meta("room").as_int(), 3);
  EXPECT_TRUE(a->get_meta("missing").is_null());
  Node* b = a->add<Node>("B");
  // Reparenting a node under its own descendant is refused and leaves the tree intact.
  a->reparent(b);
  EXPECT_EQ(a->parent(), tree.root());
  b->reparent(tree.root());
  EXPECT_EQ(b->parent(), tree.root());
  EXPECT_TRUE(b->is_inside_tree());
}

}  // namespace
}  // namespace vo
