// Other players' avatars: the plate text, hidden until a state, jump or glide, the mount's seat,
// the fall and rise of the dead code, and the presence that makes, feeds and frees them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "core/files.h"
#include "game/world/client/remote_avatar.h"
#include "game/world/client/world_hub.h"
#include "platform/gfx/gl_env.h"

namespace vo::world {
namespace {

// The plate falls back field by field. A missing or non-string name reads "?", a missing or
// non-integer level reads 1, and an unknown or absent class leaves the second line empty but keeps
// the line break. Control characters are dropped from the name, so the break and the escape byte
// vanish while the printable "[31m" stays. A level of -3 is raised to 1.
TEST(RemoteAvatar, PlateText) {
  const struct {
    ValueDict info;
    const char* text;
  } cases[] = {
      {{{"name", Value("Otavio")}, {"cls", Value("cacador")}, {"level", Value(7)}}, "Otavio · NV 7\nCaçador"},
      {{{"cls", Value("clerigo")}}, "? · NV 1\nClérigo"},
      {{{"name", Value(5)}, {"cls", Value("bardo")}, {"level", Value("9")}}, "? · NV 1\n"},
      {{{"name", Value("Ana\n\x1b[31mX")}, {"level", Value(-3)}}, "Ana[31mX · NV 1\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(plate_text(c.info), c.text);
}

struct Scene {
  // Must stay above `av`, whose initializer already adds the avatar to this tree.
  SceneTree tree;
  RemoteAvatar* av = tree.root()->add<RemoteAvatar>(
      ValueDict{{"name", Value("Otavio")}, {"cls", Value("guardiao")}, {"level", Value(4)}});
  void frames(int n, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) tree.step(dt);
  }
};

TEST(RemoteAvatar, HiddenUntilAStateThenJumpsOrGlides) {
  Scene s;
  s.frames(5);
  EXPECT_FALSE(s.av->visible());
  EXPECT_FALSE(s.av->has_state);
  EXPECT_EQ(s.av->position(), glm::vec3(0.0f));
  ASSERT_FALSE(s.av->j.empty());
  EXPECT_EQ(s.av->plate->text(), "Otavio · NV 4\nGuardião");

  s.av->set_state({0, 0, 0}, 0.0, 0, "");
  EXPECT_TRUE(s.av->visible());
  // The distances bracket the limit between gliding and jumping: 11 still glides, 12.5 already
  // jumps.
  const struct {
    float dist;
    bool jumps;
  } moves[] = {{20.0f, true}, {5.0f, false}, {12.5f, true}, {11.0f, false}};
  for (const auto& m : moves) {
    const glm::vec3 from = s.av->position();
    const glm::vec3 to = from + glm::vec3(m.dist, 0, 0);
    s.av->set_state(to, 0.0, 1, "");
    // One step of 0.05 s covers half the way in a glide, so 5 units give 2.5 and 11 give 5.5,
    // while a jump arrives in full.
    s.frames(1, 0.05);
    const float got = s.av->position().x - from.x;
    if (m.jumps) EXPECT_FLOAT_EQ(got, m.dist) << m.dist;
    else EXPECT_NEAR(got, m.dist * 0.5f, 1e-3f) << m.dist;  // fraction min(1, 10 * 0.05)
    s.av->set_position(to);
  }
}

TEST(RemoteAvatar, MountSeatsTheRiderAndAnUnknownIdSetsItDown) {
  Scene s;
  s.frames(1);
  // The seat lifts `roll` above 0.75, its height on foot.
  s.av->set_state({1, 2, 3}, 0.0, 0, "cavalo");
  ASSERT_TRUE(s.av->mount_node);
  EXPECT_EQ(s.av->mount_legs.size(), 4u);
  EXPECT_GT(s.av->roll->position().y, 0.75f);
  s.frames(3);
  // No frame runs between this state and the checks, so the mount, its leg list and the seat
  // height must all be undone within the call.
  s.av->set_state({1, 2, 3}, 0.0, 0, "nao_existe");
  EXPECT_FALSE(s.av->mount_node);
  EXPECT_TRUE(s.av->mount_legs.empty());
  EXPECT_FLOAT_EQ(s.av->roll->position().y, 0.75f);
  EXPECT_EQ(s.av->model->find_child("Mount", false), nullptr);
}

TEST(RemoteAvatar, DeadCodeTipsOverAndALaterCodeStandsUp) {
  Scene s;
  s.av->set_state({0, 0, 0}, 0.0, 5, "");
  // 90 frames are 1.5 s, enough for the eased tilt to settle within 0.01 of its goal.
  s.frames(90);
  EXPECT_NEAR(s.av->roll->rotation().z, 1.5f, 0.01f);
  s.av->set_state({0, 0, 0}, 0.0, 0, "");
  s.frames(90);
  EXPECT_NEAR(s.av->roll->rotation().z, 0.0f, 0.01f);
  s.av->set_state({0, 0, 0}, 0.0, 3, "");
  s.frames(1);
  // Exact after a single frame, unlike the tilt of the dead code, which needs time.
  EXPECT_FLOAT_EQ(s.av->roll->rotation().x, 0.35f);
}

TEST(RemoteAvatar, PresenceMakesFeedsAndFreesAvatars) {
  SceneTree tree;
  OnlinePresence p;
  p.make_body = [&](const ValueDict& info) -> RemoteBody* { return tree.root()->add<RemoteAvatar>(info); };
  p.add_remote(3, Value::dict({{"name", Value("Bia")}}));
  // This reference does not keep the avatar alive: it turns empty once the node is freed, which
  // the checks below use.
  Ref<RemoteBody> first = p.remotes.at(3).body;
  ASSERT_TRUE(first);
  p.remote_state(3, {NAN, 0, 0}, 0.0, 0, "");  // refused: still hidden
  EXPECT_FALSE(first->visible());
  p.remote_state(3, {4, 0, 0}, 1.0, 2, "");
  auto* av = dynamic_cast<RemoteAvatar*>(first.get());
  ASSERT_TRUE(av);
  EXPECT_TRUE(av->visible());
  EXPECT_EQ(av->target, glm::vec3(4, 0, 0));
  EXPECT_EQ(av->anim, 2);

  p.add_remote(3, Value::dict({{"name", Value("Bia")}, {"level", Value(2)}}));  // replaced
  // A step of zero seconds lets the tree free the replaced avatar without moving anything.
  tree.step(0.0);
  EXPECT_FALSE(first);
  Ref<RemoteBody> second = p.remotes.at(3).body;
  ASSERT_TRUE(second);
  // The last state is not carried over to the replacement, which waits for its own.
  EXPECT_FALSE(second->visible());
  p.remove_remote(3);
  p.add_remote(4, Value::dict());
  Ref<RemoteBody> third = p.remotes.at(4).body;
  p.clear();
  // One step covers both ways out: `second` left through remove_remote, `third` through clear.
  tree.step(0.0);
  EXPECT_FALSE(second);
  EXPECT_FALSE(third);
  EXPECT_TRUE(p.remotes.empty());
}

// Through a real off-screen window: the avatar beside the hero is drawn, and its light cyan plate
// stands above it.
TEST(RemoteAvatar, DrawnWithItsNamePlate) {
  files::set_data_dir(std::filesystem::temp_directory_path() / "volmir_remote_avatar_test");
  SceneTree tree;
  auto* vp = tree.root()->add<render::RenderTarget>("World3D", glm::ivec2(320, 180));
  StartValues sv;
  sv.hour = 12.0;
  sv.cam_size = 6.0;
  auto* hub = vp->add<WorldHub>(sv);
  hub->net_hooks().add_remote(8, Value::dict({{"name", Value("Otavio")}, {"cls", Value("sombra")}, {"level", Value(12)}}));
  // An avatar without a state stays hidden, so this is needed for it to be drawn at all.
  hub->net_hooks().remote_state(8, hub->hero().position() + glm::vec3(2.0f, 0, 0), 0.0, 0, "");
  for (int i = 0; i < 30; ++i) tree.step(1.0 / 60.0);
  auto* av = dynamic_cast<RemoteAvatar*>(hub->presence().remotes.at(8).body.get());
  ASSERT_TRUE(av);
  // Draws without stepping the tree, so no time passes between the two pictures and they differ by
  // the avatar alone.
  auto draw = [&] {
    render::testing::GlEnv::get().renderer->draw_frame(tree);
    return vp->read_picture();
  };
  const render::Image with = draw();
  av->hide();
  const render::Image without = draw();
  av->show();
  int changed = 0, cyan = 0;
  for (int y = 0; y < with.height; ++y)
    for (int x = 0; x < with.width; ++x) {
      const glm::vec4 a = with.pixelf(x, y), c = without.pixelf(x, y);
      // Skips pixels whose three channels together moved by less than 0.08, about 20 steps of 255.
      if (std::abs(a.r - c.r) + std::abs(a.g - c.g) + std::abs(a.b - c.b) < 0.08f) continue;
      ++changed;
      // Only changed pixels get here, so a light blue background is not counted. The limit on red
      // keeps white out: (0.6, 0.9, 1.0) counts, (1.0, 1.0, 1.0) does not.
      if (a.b > 0.8f && a.g > 0.7f && a.r < 0.75f) ++cyan;
    }
  EXPECT_GT(changed, 60);
  EXPECT_GT(cyan, 10);
  if (const char* dir = std::getenv("VOLMIR_SHOT_DIR")) with.save_png(std::string(dir) + "/remote_avatar.png");
  tree.root()->remove_child(vp);
}

}  // namespace
}  // namespace vo::world
