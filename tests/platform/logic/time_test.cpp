// Signals, timers, tweens and routines: ordering, clocks, and dropping when the owner is freed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/node.h"
#include "platform/scene/routine.h"
#include "platform/scene/signal.h"
#include "platform/scene/timers.h"
#include "platform/scene/tween.h"

namespace vo {
namespace {

// Frame counts below are times in sixtieths of a second. 1/60 has no exact binary value, so a sum
// of frames can land just before or just after a round deadline; the tests therefore look a frame
// early and a frame late (29 frames is 0.483 s, 31 is 0.517 s, for a 0.5 s wait).
constexpr double kFrame = 1.0 / 60.0;

// dt is the time before scaling: at a time scale of 0 these steps still move what runs on
// Clock::Real.
void run_frames(SceneTree& tree, int n, double dt = kFrame) {
  for (int i = 0; i < n; ++i) tree.step(dt);
}

TEST(Signal, OwnedSlotsDropWithOwnerAndEmitIsReentrantSafe) {
  SceneTree tree;
  Signal<int> hit;
  Node* listener = tree.root()->add<Node>("L");
  std::vector<std::string> log;
  hit.connect(listener, [&](int v) { log.push_back("owned " + std::to_string(v)); });
  Connection plain = hit.connect([&](int v) {
    log.push_back("plain " + std::to_string(v));
    // connecting during an emit runs from the next emit on
    if (v == 1) hit.connect([&](int w) { log.push_back("late " + std::to_string(w)); });
  });
  hit.connect_once([&](int v) { log.push_back("once " + std::to_string(v)); });
  hit.emit(1);
  // The free is deferred to the next step. A step of 0 carries it out without letting time pass.
  listener->queue_free();
  tree.step(0);
  plain.disconnect();
  hit.emit(2);
  // The first emit runs its slots in the order they were connected. By the second, the owned slot
  // has gone with its node, the plain one is disconnected and the once slot is spent, which leaves
  // the late one.
  EXPECT_EQ(log, (std::vector<std::string>{"owned 1", "plain 1", "once 1", "late 2"}));
  EXPECT_EQ(hit.count(), 1u);
  {
    // The connection ends at the closing brace, before emit(3), so the last entry is the late
    // slot's.
    ScopedConnection scoped = hit.connect([&](int) { log.push_back("scoped"); });
  }
  hit.emit(3);
  EXPECT_EQ(log.back(), "late 3");
}

// The signal is a member of the node that its own slot destroys, so emit must not touch the signal
// or go on to the next slot once that callback returns.
TEST(Signal, CallbackMayFreeTheSignalsNode) {
  SceneTree tree;
  Node* door = tree.root()->add<Node>("Door");
  int later_calls = 0;
  door->tree_exiting.connect([&] {});
  door->freed.connect([&] {});
  Signal<>* sig = &door->tree_entered;
  sig->connect([&] {
    // remove_child hands over ownership, and the node dies as the lambda's local goes out of
    // scope, while emit is still on the stack.
    std::unique_ptr<Node> gone = tree.root()->remove_child(door);  // destroys the signal
  });
  sig->connect([&] { ++later_calls; });
  // After this call sig points into a destroyed node and must not be used again.
  sig->emit();
  EXPECT_EQ(later_calls, 0);
  EXPECT_EQ(tree.root()->child_count(), 0u);
}

TEST(Timers, GameAndRealClocksAndOwners) {
  SceneTree tree;
  Node* owner = tree.root()->add<Node>("O");
  std::vector<std::string> log;
  tree.timers().after(0.5, [&] { log.push_back("game"); });
  tree.timers().after(0.5, [&] { log.push_back("real"); }, Clock::Real);
  tree.timers().after(owner, 0.2, [&] { log.push_back("owned"); });
  TimerHandle cancelled = tree.timers().after(0.1, [&] { log.push_back("cancelled"); });
  cancelled.cancel();
  owner->queue_free();
  tree.set_time_scale(0.0);  // hit-stop: only the real-time timer moves
  // 40 frames are 0.667 s of real time and none of game time. The owned timer goes with its node,
  // so it stays silent even after the game clock later passes 0.2 s.
  run_frames(tree, 40);
  EXPECT_EQ(log, (std::vector<std::string>{"real"}));
  tree.set_time_scale(1.0);
  // The game timer still needs its full 0.5 s, as nothing was counted during the stop: 29 frames
  // fall short, two more pass it.
  run_frames(tree, 29);
  EXPECT_EQ(log.size(), 1u);
  run_frames(tree, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"real", "game"}));
  EXPECT_EQ(tree.timers().pending(), 0u);
}

TEST(Tween, EasingsHitTheirEnds) {
  for (Trans t : {Trans::Linear, Trans::Sine, Trans::Quad, Trans::Cubic, Trans::Quart, Trans::Back})
    for (Ease e : {Ease::In, Ease::Out, Ease::InOut}) {
      EXPECT_NEAR(ease(0.0, t, e), 0.0, 1e-12);
      EXPECT_NEAR(ease(1.0, t, e), 1.0, 1e-12);
    }
  // Quad in is t squared, 0.25 at the half; out is its mirror, 1 - 0.25; in-out crosses the middle
  // at 0.5.
  EXPECT_NEAR(ease(0.5, Trans::Quad, Ease::In), 0.25, 1e-12);
  EXPECT_NEAR(ease(0.5, Trans::Quad, Ease::Out), 0.75, 1e-12);
  EXPECT_NEAR(ease(0.5, Trans::Cubic, Ease::InOut), 0.5, 1e-12);
  EXPECT_LT(ease(0.2, Trans::Back, Ease::In), 0.0);   // pulls back first
  EXPECT_GT(ease(0.8, Trans::Back, Ease::Out), 1.0);  // overshoots
}

TEST(Tween, SequenceParallelAndCallbacks) {
  SceneTree tree;
  Node3D* n = tree.root()->add<Node3D>("N");
  float alpha = 0;
  std::vector<std::string> log;
  // The value step runs beside the property step, and the callback waits for the longer of the
  // two. The schedule is the move until 1.0 s, alpha until 0.5 s, "mid" after 1.0 s, then 0.25 s
  // of interval before "done".
  auto tw = tree.tweens().create(WeakRef(n));
  tw->property<glm::vec3>([n] { return n->position(); }, [n](glm::vec3 p) { n->set_position(p); },
                          {10, 0, 0}, 1.0)
      .parallel()
      .value<float>([&](float a) { alpha = a; }, 0.0f, 1.0f, 0.5)
      .callback([&] { log.push_back("mid"); })
      .interval(0.25)
      .on_finished([&] { log.push_back("done"); });
  run_frames(tree, 30);  // 0.5 s
  EXPECT_NEAR(n->position().x, 5.0f, 1e-3f);
  EXPECT_NEAR(alpha, 1.0f, 1e-6f);
  // Alpha has reached its end, but the move beside it has not, so the sequence may not go on yet.
  EXPECT_TRUE(log.empty());
  run_frames(tree, 31);  // past 1.0 s: the callback runs, then the interval
  EXPECT_NEAR(n->position().x, 10.0f, 1e-6f);
  EXPECT_EQ(log, (std::vector<std::string>{"mid"}));
  // 77 frames in all are 1.283 s, past the 1.25 s the sequence takes.
  run_frames(tree, 16);
  EXPECT_EQ(log, (std::vector<std::string>{"mid", "done"}));
  EXPECT_FALSE(tw->running());
}

TEST(Tween, LoopsAndKill) {
  SceneTree tree;
  int ends = 0, finished = 0;
  auto looped = tree.tweens().create();
  // Three loops are three runs in total, about 0.3 s, and on_finished runs once after the last,
  // not after each loop. The 63 frames below leave ample time for a fourth run to show.
  looped->interval(0.1).callback([&] { ++ends; }).set_loops(3).on_finished([&] { ++finished; });
  int killed_sets = 0;
  auto killed = tree.tweens().create();
  killed->value<float>([&](float) { ++killed_sets; }, 0.0f, 1.0f, 1.0);
  run_frames(tree, 3);
  killed->kill();
  int sets_at_kill = killed_sets;
  run_frames(tree, 60);
  EXPECT_EQ(ends, 3);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(killed_sets, sets_at_kill);
  // A killed tween has stopped without finishing, and finished() keeps the two apart.
  EXPECT_FALSE(killed->finished());
}

TEST(Tween, DropsItselfWhenTargetFreedAndHonoursClock) {
  SceneTree tree;
  Node3D* n = tree.root()->add<Node3D>("N");
  int sets = 0;
  bool finished = false;
  auto tw = tree.tweens().create(n);
  // The setter holds a plain pointer to the node, so a call after the free would write to dead
  // memory. Binding the tween to n is what prevents that.
  tw->value<float>([&, n](float v) { ++sets; n->set_position({v, 0, 0}); }, 0.0f, 1.0f, 1.0)
      .on_finished([&] { finished = true; });
  run_frames(tree, 10);
  int before = sets;
  n->queue_free();
  // Two seconds are twice the tween's length: had it lived on, on_finished would have run.
  run_frames(tree, 120);
  EXPECT_LE(sets, before + 1);  // at most the frame it was freed in
  EXPECT_FALSE(finished);
  EXPECT_EQ(tree.tweens().running(), 0u);

  // A real-time tween runs during hit-stop; a game-time one waits.
  float game_v = 0, real_v = 0;
  tree.tweens().create()->value<float>([&](float v) { game_v = v; }, 0.0f, 1.0f, 0.5);
  tree.tweens().create()->set_clock(Clock::Real).value<float>([&](float v) { real_v = v; }, 0.0f, 1.0f, 0.5);
  tree.set_time_scale(0.0);
  run_frames(tree, 40);
  EXPECT_EQ(game_v, 0.0f);
  EXPECT_EQ(real_v, 1.0f);
}

// The coroutine keeps its parameters as references, so the log, signal and gate must outlive the
// routine, not just the call that makes it.
Routine flow(std::vector<std::string>& log, Signal<int>& result, bool& gate) {
  log.push_back("start");
  co_await wait_seconds(0.5);
  log.push_back("waited");
  co_await wait_until([&] { return gate; });
  log.push_back("gate");
  int code = co_await wait_signal(result);
  log.push_back("signal " + std::to_string(code));
  co_await next_frame();
  log.push_back("next frame");
}

// The outer routine resumes in the same step in which the inner one ends, so "next frame" and
// "outer done" are logged together.
Routine outer(std::vector<std::string>& log, Signal<int>& result, bool& gate) {
  co_await flow(log, result, gate);
  log.push_back("outer done");
}

TEST(Routine, WaitsInOrderAndNested) {
  SceneTree tree;
  std::vector<std::string> log;
  Signal<int> result;
  bool gate = false;
  RoutineHandle h = tree.routines().start(outer(log, result, gate));
  EXPECT_EQ(log, (std::vector<std::string>{"start"}));  // runs to its first wait at once
  run_frames(tree, 29);
  EXPECT_EQ(log.size(), 1u);
  run_frames(tree, 2);
  EXPECT_EQ(log.back(), "waited");
  run_frames(tree, 5);
  EXPECT_EQ(log.back(), "waited");
  gate = true;
  tree.step(kFrame);
  EXPECT_EQ(log.back(), "gate");
  result.emit(7);  // resumes at the next update, not inside the emit
  EXPECT_EQ(log.back(), "gate");
  tree.step(kFrame);
  EXPECT_EQ(log.back(), "signal 7");
  EXPECT_FALSE(h.done());
  tree.step(kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"start", "waited", "gate", "signal 7", "next frame",
                                           "outer done"}));
  EXPECT_TRUE(h.done());
  EXPECT_EQ(tree.routines().running(), 0u);
}

Routine ask(Signal<bool, std::string>& answer, std::vector<std::string>& log) {
  // The result is empty on a time-out and otherwise holds the signal's arguments as a tuple, whose
  // element 1 is the text.
  auto got = co_await wait_signal_for(answer, 2.0);
  log.push_back(got ? "answer " + std::get<1>(*got) : std::string("timed out"));
  // This signal lives in the coroutine's frame, so it stays alive while the routine is suspended
  // on it.
  Signal<> never;
  bool came = co_await wait_signal_for(never, 0.5, Clock::Real);
  log.push_back(came ? "came" : "real time-out");
}

TEST(Routine, SignalWaitWithTimeOut) {
  SceneTree tree;
  Signal<bool, std::string> answer;
  std::vector<std::string> log;
  tree.routines().start(ask(answer, log));
  run_frames(tree, 10);
  answer.emit(true, "ok");
  tree.step(kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"answer ok"}));
  tree.set_time_scale(0.0);  // the real-time wait still ends
  run_frames(tree, 31);
  EXPECT_EQ(log, (std::vector<std::string>{"answer ok", "real time-out"}));

  log.clear();
  tree.set_time_scale(1.0);
  tree.routines().start(ask(answer, log));
  run_frames(tree, 121);  // nobody answers within 2 s
  EXPECT_EQ(log.front(), "timed out");
  answer.emit(true, "late");  // a late answer reaches no one
  run_frames(tree, 40);
  EXPECT_EQ(log, (std::vector<std::string>{"timed out", "real time-out"}));
  // Neither the answered wait nor the one that timed out leaves a slot on the signal.
  EXPECT_EQ(answer.count(), 0u);
}

// Shows when a coroutine's frame is destroyed. The flag is set on a normal end too, so a dropped
// routine is recognised by `after` staying false as well.
struct Destructs {
  bool* flag;
  ~Destructs() { *flag = true; }
};

Routine owned_flow(bool& after, bool& unwound) {
  Destructs d{&unwound};
  co_await wait_seconds(1.0);
  after = true;
}

TEST(Routine, DroppedWithOwnerOrCancel) {
  SceneTree tree;
  Node* owner = tree.root()->add<Node>("O");
  bool after = false, unwound = false;
  tree.routines().start(owned_flow(after, unwound), owner);
  owner->queue_free();
  // 90 frames are 1.5 s, enough for the 1 s wait to have ended had the routine survived.
  run_frames(tree, 90);
  EXPECT_FALSE(after);
  EXPECT_TRUE(unwound);  // its frame was destroyed

  bool after2 = false, unwound2 = false;
  RoutineHandle h = tree.routines().start(owned_flow(after2, unwound2));
  h.cancel();
  run_frames(tree, 90);
  EXPECT_FALSE(after2);
  EXPECT_TRUE(unwound2);
}

Routine throws_later() {
  // Suspending first makes the exception rise inside a later tree step rather than inside start().
  co_await next_frame();
  throw std::runtime_error("boom");
}

TEST(Routine, ExceptionEndsOnlyThatRoutine) {
  SceneTree tree;
  RoutineHandle bad = tree.routines().start(throws_later());
  bool after = false, unwound = false;
  RoutineHandle good = tree.routines().start(owned_flow(after, unwound));
  run_frames(tree, 70);
  // A routine ended by an exception counts as done, and the step that resumed it goes on to serve
  // the other one, whose 1 s wait ends within these 70 frames.
  EXPECT_TRUE(bad.done());
  EXPECT_TRUE(after);
}

}  // namespace
}  // namespace vo
