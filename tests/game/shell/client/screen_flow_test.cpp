// The screen flow of the main scene against the real server on loopback: creating an account,
// logging in, the slots, the class selection and the creator, the back paths, a refused
// creation, a connection that goes away, and offline play; and one scripted run from the login
// screen into the real world hub, online.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "core/config.h"
#include "core/files.h"
#include "game/frontend/screen_rules.h"
#include "game/net/client.h"
#include "game/shell/client/main_scene.h"
#include "game/shell/settings.h"
#include "game/shell/temp_dir_test.h"
// The net tests' harness (the server process), built into this program too.
#include "game/net/harness.cpp"

namespace vo::shell {
namespace {

using net::test::ServerProcess;
using net::test::TempDir;

class ScreenFlow : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    files::set_data_dir(dir_);
    ASSERT_NE(server_.port(), 0) << server_.output();
  }
  void TearDown() override {
    tree_.reset();
    net_.reset();
    TempDirTest::TearDown();
  }
  net::ClientSettings client_settings(uint16_t port) {
    net::ClientSettings s;
    s.default_server = "127.0.0.1:" + std::to_string(port);
    s.connecting = transport::Timeout{3, 100, 300};
    return s;
  }
  // The main scene with a real Net client and, unless `real_world`, a stand-in world that notes
  // the online entry.
  MainScene* open(std::vector<std::pair<std::string, std::string>> options = {}, bool real_world = false,
                  uint16_t port = 0) {
    net_ = std::make_unique<net::NetClient>(client_settings(port ? port : server_.port()));
    CommandLine cli;
    for (const auto& [k, v] : options) cli.set(k, v);
    auto scene = std::make_unique<MainScene>(cli, nullptr, nullptr, ShellServices{&settings_, nullptr, net_.get()});
    if (!real_world)
      scene->set_world_builder([this](Node* parent, const world::StartValues& s) {
        started_class_ = s.player_class;
        WorldHandle h;
        h.root = parent->add<Node3D>("World");
        h.go_online = [this](net::NetClient&, const Value& c) { online_with_ = c; };
        return h;
      });
    tree_ = std::make_unique<SceneTree>();
    return static_cast<MainScene*>(tree_->set_scene(std::move(scene)));
  }
  // Runs the client's frame (the Net service, then the tree) until `done` holds.
  bool run(const std::function<bool()>& done, double seconds = 8.0) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      net_->process(0.02, 5);
      tree_->step(0.02);
      if (done()) return true;
    }
    return false;
  }
  void type_login(MainScene* m, const std::string& acc, const std::string& pw) {
    m->login_screen()->account()->set_text(acc);
    m->login_screen()->password()->set_text(pw);
  }

  TempDir data_;
  ServerProcess server_{data_.path};
  Settings settings_{DeviceInfo::detect()};
  std::unique_ptr<net::NetClient> net_;
  std::unique_ptr<SceneTree> tree_;
  std::string started_class_;
  Value online_with_;
};

TEST_F(ScreenFlow, CreateLogInSlotsBackPathsAndARefusedCreation) {
  MainScene* m = open();
  ASSERT_NE(m->login_screen(), nullptr);  // no option: the login screen
  frontend::LoginScreen* l = m->login_screen();
  // The form's own checks, before anything is sent.
  type_login(m, " ab ", "segredo123");
  l->start_login(false);
  EXPECT_EQ(l->status()->text(), frontend::MSG_ACCOUNT);
  type_login(m, "Paula_01", "12345");
  l->start_login(true);
  EXPECT_EQ(l->status()->text(), frontend::MSG_PASSWORD);
  EXPECT_FALSE(l->busy());

  // A wrong password on an account that does not exist: the server's message, nothing lost.
  type_login(m, "Paula_01", "segredo123");
  l->start_login(false);
  EXPECT_TRUE(l->busy());
  EXPECT_EQ(l->status()->text(), "Conectando...");
  l->start_login(true);  // a second press while busy does nothing
  EXPECT_EQ(l->status()->text(), "Conectando...");
  ASSERT_TRUE(run([&] { return !l->busy(); }));
  EXPECT_NE(l->status()->text(), "Conectado!");
  EXPECT_EQ(l->password()->text(), "segredo123");
  EXPECT_EQ(frontend::read_last_account(dir_ / "login.cfg"), "paula_01");

  // Creating the account logs in and opens the slots, three empty ones.
  l->create_button()->pressed();
  EXPECT_EQ(l->status()->text(), "Criando a conta...");
  ASSERT_TRUE(run([&] { return m->slots_screen() != nullptr; })) << l->status()->text();
  EXPECT_EQ(l->password()->text(), "");
  run([] { return false; }, 0.1);
  EXPECT_EQ(m->login_screen(), nullptr);
  frontend::SlotScreen* s = m->slots_screen();
  EXPECT_EQ(s->main_caption(), "CRIAR");

  // Create in slot 2: class selection, then back to the slots (still connected), then again.
  s->choose(1);
  s->press_main();
  ASSERT_NE(m->select_screen(), nullptr);
  EXPECT_EQ(net_->slot(), 1);
  run([&] { return m->select_screen()->current() == "guardiao"; }, 1.0);
  m->select_screen()->back.emit();
  ASSERT_NE(m->slots_screen(), nullptr);
  m->slots_screen()->choose(1);
  m->slots_screen()->press_main();
  m->select_screen()->select("cacador");
  m->select_screen()->play_button()->pressed();
  ASSERT_NE(m->creator_screen(), nullptr);
  frontend::CharCreator* c = m->creator_screen();
  EXPECT_EQ(c->class_id(), "cacador");

  // A name the server refuses: its message in an alert, the creator open with what was typed.
  c->set_tab(1);
  ASSERT_TRUE(c->press_arrow("Estilo", 1));
  c->name_field()->set_text("Ze 99");
  c->name_field()->changed(c->name_field()->text());
  c->finish();
  EXPECT_TRUE(m->waiting_for_char());
  c->finish();  // a second press while waiting sends nothing more
  ASSERT_TRUE(run([&] { return !m->waiting_for_char(); }));
  EXPECT_EQ(m->last_alert(), net::msg::BAD_NAME);
  ASSERT_EQ(m->creator_screen(), c);
  EXPECT_EQ(c->name_field()->text(), "Ze 99");
  EXPECT_EQ(c->app().get_int("hair_style"), 1);
  EXPECT_EQ(c->tab(), 1);
  EXPECT_FALSE(m->world_started());

  // The name mended: the hero is created and the world entered online with the server's record.
  c->name_field()->set_text("Lirana");
  c->name_field()->changed(c->name_field()->text());
  c->finish();
  ASSERT_TRUE(run([&] { return m->world_started(); }));
  EXPECT_EQ(started_class_, "cacador");
  EXPECT_EQ(online_with_.get_text("name"), "Lirana");
  EXPECT_EQ(online_with_.get("app").get_int("hair_style"), 1);
  EXPECT_EQ(m->creator_screen(), nullptr);
  ASSERT_NE(m->loading_screen(), nullptr);
  ASSERT_TRUE(server_.wait_output("Lirana"));

  // A second run logs in with the remembered account and plays the hero from its slot.
  net_->disconnect_from_server();
  tree_.reset();
  started_class_.clear();
  online_with_ = Value();
  m = open();
  EXPECT_EQ(m->login_screen()->account()->text(), "paula_01");
  m->login_screen()->password()->set_text("segredo123");
  m->login_screen()->password()->submitted("segredo123");
  ASSERT_TRUE(run([&] { return m->slots_screen() != nullptr; }));
  s = m->slots_screen();
  run([&] { return s->current() == 1; }, 1.0);
  EXPECT_EQ(s->current(), 1);  // slot 1 empty: the hero in slot 2 is chosen
  EXPECT_EQ(s->name()->text(), "LIRANA");
  // A wrong name leaves the hero; "SAIR" leaves the server and shows the login screen.
  s->confirm_delete("Outra");
  ASSERT_TRUE(run([&] { return s->message()->text() == "O nome digitado não confere."; }));
  EXPECT_EQ(s->name()->text(), "LIRANA");
  s->back.emit();
  ASSERT_NE(m->login_screen(), nullptr);
  EXPECT_FALSE(net_->connected());
  m->login_screen()->password()->set_text("segredo123");
  m->login_screen()->enter_button()->pressed();
  ASSERT_TRUE(run([&] { return m->slots_screen() != nullptr; }));
  s = m->slots_screen();
  run([&] { return s->current() == 1; }, 1.0);
  s->choose(1);  // the chosen card again: play
  ASSERT_TRUE(run([&] { return m->world_started(); }));
  EXPECT_EQ(started_class_, "cacador");
  EXPECT_EQ(online_with_.get_text("name"), "Lirana");
}

TEST_F(ScreenFlow, ADroppedServerLeavesAScreenToRetryOrPlayOffline) {
  MainScene* m = open();
  type_login(m, "rui_02", "segredo123");
  m->login_screen()->start_login(true);
  ASSERT_TRUE(run([&] { return m->slots_screen() != nullptr; }));
  // The server goes away on the slot screen: back on the login screen, with the message and the
  // remembered account.
  server_.stop();
  ASSERT_TRUE(run([&] { return m->login_screen() != nullptr; }));
  EXPECT_EQ(m->login_screen()->status()->text(), frontend::MSG_DROPPED);
  EXPECT_EQ(m->login_screen()->account()->text(), "rui_02");
  // Nothing answers now: the screen says so and stays; the player can still go offline.
  m->login_screen()->password()->set_text("segredo123");
  m->login_screen()->start_login(false);
  ASSERT_TRUE(run([&] { return !m->login_screen()->busy(); }, 15.0));
  EXPECT_FALSE(m->login_screen()->status()->text().empty());
  EXPECT_EQ(m->login_screen()->password()->text(), "segredo123");
  m->login_screen()->offline_button()->pressed();
  ASSERT_NE(m->select_screen(), nullptr);
  run([&] { return !m->select_screen()->current().empty(); }, 1.0);
  // Offline, going back from class selection leads to the login screen.
  m->select_screen()->back.emit();
  ASSERT_NE(m->login_screen(), nullptr);
  m->login_screen()->offline.emit();
  m->select_screen()->select("sombra");
  m->select_screen()->chosen.emit("sombra");
  ASSERT_NE(m->creator_screen(), nullptr);
  // "Voltar" discards the record; class selection opens afresh at the guardian.
  m->creator_screen()->back.emit();
  ASSERT_NE(m->select_screen(), nullptr);
  run([&] { return !m->select_screen()->current().empty(); }, 1.0);
  EXPECT_EQ(m->select_screen()->current(), "guardiao");
  m->select_screen()->chosen.emit("sombra");
  m->creator_screen()->finish();
  // Offline the creator's look goes into the world two frames later; nothing goes online.
  EXPECT_FALSE(m->world_started());
  ASSERT_TRUE(run([&] { return m->world_started(); }, 1.0));
  EXPECT_EQ(started_class_, "sombra");
  EXPECT_TRUE(online_with_.is_null());
  EXPECT_TRUE(m->net_char().is_null());
}

TEST_F(ScreenFlow, StartModesOpenTheirScreens) {
  const struct {
    std::vector<std::pair<std::string, std::string>> options;
    const char* screen;
  } cases[] = {
      {{}, "login"},
      {{{"select", "1"}, {"selclass", "berserker"}}, "select"},
      {{{"create", "clerigo"}, {"class", "guardiao"}, {"ctab", "3"}, {"app", "hat:2"}}, "creator"},
      {{{"slotstest", "1"}}, "slots"},
      {{{"shot", "/dev/null"}, {"login", "1"}}, "login"},
  };
  for (const auto& c : cases) {
    MainScene* m = open(c.options);
    run([] { return false; }, 0.1);
    const std::string what = m->login_screen() ? "login" : m->select_screen() ? "select"
                             : m->creator_screen()                         ? "creator"
                             : m->slots_screen()                           ? "slots"
                                                                           : "none";
    EXPECT_EQ(what, c.screen);
    EXPECT_FALSE(m->world_started());
    if (auto* s = m->select_screen()) EXPECT_EQ(s->current(), "berserker");
    if (auto* cr = m->creator_screen()) {
      EXPECT_EQ(cr->class_id(), "clerigo");
      EXPECT_EQ(cr->tab(), 3);
      EXPECT_EQ(cr->app().get_int("hat"), 2);
    }
    if (auto* s = m->slots_screen()) {
      EXPECT_EQ(s->current(), 0);
      EXPECT_EQ(s->name()->text(), "ALDRIC");
      // The sample heroes have no server behind them: playing one starts offline.
      s->press_main();
      ASSERT_TRUE(run([&] { return m->world_started(); }, 1.0));
      EXPECT_EQ(started_class_, "guardiao");
    }
    tree_.reset();
  }
}

TEST_F(ScreenFlow, ScriptedRunFromTheLoginScreenIntoTheWorldOnline) {
  MainScene* m = open({}, true);
  type_login(m, "teo_03", "segredo123");
  m->login_screen()->create_button()->pressed();
  ASSERT_TRUE(run([&] { return m->slots_screen() != nullptr; }));
  m->slots_screen()->press_main();
  m->select_screen()->select("berserker");
  m->select_screen()->play_button()->pressed();
  m->creator_screen()->name_field()->set_text("Brannok");
  m->creator_screen()->finish();
  ASSERT_TRUE(run([&] { return m->world_started(); }, 20.0));
  EXPECT_TRUE(net_->online());
  ASSERT_TRUE(server_.wait_output("Brannok", 10.0)) << server_.output();
  // The loading screen stays until the ground around the hero stands, then goes.
  ASSERT_NE(m->loading_screen(), nullptr);
  ASSERT_TRUE(run([&] { return m->loading_screen() == nullptr; }, 40.0));
  EXPECT_TRUE(net_->online());
}

}  // namespace
}  // namespace vo::shell
