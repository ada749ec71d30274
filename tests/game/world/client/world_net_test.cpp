// The world hub as the Net client's world, against the real server on loopback.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "core/files.h"
#include "game/actors/hero_body.h"
#include "game/net/client.h"
#include "game/world/client/online_run.h"
#include "game/world/client/remote_avatar.h"
#include "game/world/client/world_hub.h"
// The net tests' harness (the server process and scripted clients), built into this program too.
#include "game/net/harness.cpp"

namespace vo::world {
namespace {

using net::test::RawClient;
using net::test::ServerProcess;
using net::test::TempDir;
namespace call = net::call;

TEST(WorldNet, InstanceTagsClockAndMonsterStates) {
  const struct {
    InstanceState s;
    const char* tag;
  } tags[] = {
      {{}, ""},
      {{false, true, true, true, "x", 1}, ""},  // flags without an instance are stale
      {{true, true, false, false, "", 0}, "casa"},
      {{true, false, true, false, "", 0}, "arena"},
      {{true, false, false, true, "", 0}, "raide"},
      {{true, false, false, false, "cripta_funda", 3}, "abismo:cripta_funda:3"},
      {{true, false, false, false, "", 0}, "masmorra"},
  };
  for (const auto& t : tags) EXPECT_EQ(instance_tag(t.s), t.tag);

  WorldHub hub;
  const struct {
    double in, out;
  } hours[] = {{5.5, 5.5}, {24.0, 0.0}, {-1.0, 23.0}, {49.0, 1.0}, {NAN, 1.0}, {INFINITY, 1.0}};
  for (const auto& h : hours) {
    hub.net_hooks().set_hour(h.in);
    EXPECT_DOUBLE_EQ(hub.sky().hour(), h.out) << h.in;
  }
  // Monster states: the last one per id is kept; a death marks it dead until a new state.
  auto mob = [](Value id, Value hp, Value alive) {
    return Value::list({std::move(id), std::move(hp), Value(90), std::move(alive), Value(false)});
  };
  net::NetWorldHooks& h = hub.net_hooks();
  h.mobs_update(Value::list({mob(Value(4), Value(90), Value(true)), mob(Value(7), Value(30), Value(true)),
                             mob(Value("8"), Value(1), Value(true)), mob(Value(9), Value(1), Value("sim")),
                             Value::list({Value(10), Value(5)}), Value(11)}));
  h.mobs_update(Value::list({mob(Value(7), Value(12), Value(true))}));
  h.mob_dead(4, Value::dict());
  h.mob_dead(99, Value::dict());  // unknown: nothing stored
  ASSERT_EQ(hub.presence().net_mobs.size(), 2u);
  EXPECT_FALSE(hub.presence().net_mobs.at(4).alive);
  EXPECT_EQ(hub.presence().net_mobs.at(7).hp, 12);
  EXPECT_EQ(hub.presence().net_mobs.at(7).max_hp, 90);
  EXPECT_TRUE(hub.presence().net_mobs.at(7).alive);

  hub.place_hero({1, 2, 3});
  hub.place_hero({NAN, 0, 0});
  EXPECT_EQ(hub.hero().position(), glm::vec3(1, 2, 3));
}

// The save reads and writes the hero's state once the hero node has registered it, checked and
// clamped on the way in; before that, the slot's stand-in fields.
TEST(WorldNet, SaveFieldsFollowTheHeroState) {
  WorldHub hub;
  net::NetWorldHooks& h = hub.net_hooks();
  h.set_player_field("gold", Value(5));
  EXPECT_EQ(h.player_field("gold"), Value(5));

  Pcg32 rng(1);
  actors::HeroState st = actors::fresh_hero("clerigo", rng);
  Node3D node;
  hub.hero().player = Ref<Node3D>(&node);
  hub.hero().state = &st;
  h.set_player_field("level", Value(999));
  h.set_player_field("gold", Value("muito"));
  EXPECT_EQ(st.level, 140);
  EXPECT_EQ(h.player_field("gold"), Value(0));
  EXPECT_EQ(h.player_field("potions"), Value(3));
  st.hp = 1.0;
  h.recalc_and_heal();
  EXPECT_DOUBLE_EQ(st.max_hp, 100.0 + 139 * 10);
  EXPECT_DOUBLE_EQ(st.hp, st.max_hp);
  hub.hero().player.reset();  // the node is gone: the stand-in again
  EXPECT_EQ(h.player_field("gold"), Value(5));
}

// A client whose world is the hub: the hub's hero is what the server sees, the server's
// corrections and hour come back into the hub, and other players are kept by peer id.
TEST(WorldNet, TheHubPlaysOnlineThroughTheNetClient) {
  files::set_data_dir(std::filesystem::temp_directory_path() / "volmir_world_net_test");
  TempDir tmp;
  ServerProcess server(tmp.path);
  ASSERT_NE(server.port(), 0);
  const std::string addr = "127.0.0.1:" + std::to_string(server.port());

  net::ClientSettings cs;
  cs.connecting = transport::Timeout{3, 100, 300};
  net::NetClient net(cs);  // outlives the tree, as in the client program
  SceneTree tree;
  StartValues sv;
  sv.hour = 3.0;
  auto* hub = tree.root()->add<WorldHub>(sv);
  ASSERT_TRUE(hub->built());

  RawClient other(server.port());
  ASSERT_TRUE(other.enter("otavio", "Otavio"));
  const auto pump_other = [&] { other.pump(0.002); };
  auto run = [&](const std::function<bool()>& done, double seconds) {
    return test::run_online(net, tree, done, seconds, pump_other);
  };

  Value chr;
  ASSERT_TRUE(test::create_and_choose(net, tree, addr, "heloisa", "Heloisa", "guardiao", chr, pump_other));
  hub->go_online(net, chr);
  EXPECT_EQ(hub->net(), &net);
  ASSERT_TRUE(net.online());

  // The other player stands beside the hero; each sees the other's reported position.
  // The hero lands where it entered first.
  auto* body = hub->hero().body();
  ASSERT_TRUE(body);
  ASSERT_TRUE(run([&] { return body->is_on_floor() && body->velocity == glm::vec3(0.0f); }, 3.0));
  const glm::vec3 here = hub->hero().position();
  const glm::vec3 beside = here + glm::vec3(3, 0, 0);
  int64_t hub_peer = -1;
  glm::vec3 seen{NAN};
  auto other_sees = [&] {
    other.send(call::c_state, {Value(beside), Value(0.0), Value(1), Value(""), Value("")});
    for (auto& s : other.take_all(call::s_states))
      for (const Value& e : s[0].as_list()) {
        hub_peer = e.at(0).as_int();
        seen = e.at(1).as_vec3();
      }
    // The relay may first show the other player where it entered; wait for its reported state.
    return seen == hub->hero().position() && hub->presence().remotes.size() == 1 &&
           hub->presence().remotes.begin()->second.has_state && hub->presence().remotes.begin()->second.pos == beside;
  };
  ASSERT_TRUE(run(other_sees, 5.0));
  EXPECT_EQ(seen, here);
  const RemotePlayer& r = hub->presence().remotes.begin()->second;
  EXPECT_EQ(r.info.find("name")->as_text(), "Otavio");
  EXPECT_EQ(r.pos, beside);
  EXPECT_EQ(r.anim, 1);
  // Drawn by a visible avatar under the hub, its plate showing the name.
  auto* avatar = dynamic_cast<RemoteAvatar*>(r.body.get());
  ASSERT_TRUE(avatar);
  EXPECT_EQ(avatar->parent(), hub);
  EXPECT_TRUE(avatar->visible());
  EXPECT_EQ(avatar->plate->text().rfind("Otavio · NV ", 0), 0u) << avatar->plate->text();
  EXPECT_NE(hub->sky().hour(), 3.0);  // the server's hour

  // A jump beyond the movement budget is refused and the hero put back, also when the client
  // announces it as a teleport: only the server makes a teleport due.
  glm::vec3 far = here + glm::vec3(60, 0, 0);  // within view of the other player, on the ground
  far.y = float(hub->streaming().vox->world().height_at(int(std::floor(far.x)), int(std::floor(far.z))) + 1);
  for (bool announced : {false, true}) {
    if (announced) hub->teleport_player(far);
    else hub->place_hero(far);
    ASSERT_TRUE(run([&] { return hub->hero().position() != far; }, 3.0)) << announced;
    EXPECT_EQ(hub->hero().position(), here) << announced;
  }
  other.clear();
  ASSERT_TRUE(run([&] { other_sees(); return seen == here; }, 3.0)) << hub_peer;

  // Freed, the hub is no longer Net's world: what the server sends next reaches nothing.
  tree.root()->remove_child(hub);
  EXPECT_TRUE(net.online());
  other.send(call::c_state, {Value(beside + glm::vec3(1, 0, 0)), Value(0.0), Value(0), Value(""), Value("")});
  run([] { return false; }, 0.5);
  net.disconnect_from_server();
  EXPECT_TRUE(server.alive());
}

}  // namespace
}  // namespace vo::world
