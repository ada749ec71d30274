// The main scene's screen flow: login, character slots, class selection and the creator, the
// waits for the server's answers, a connection lost before the world, and the loading gate in
// front of the world.
#include "core/files.h"
#include "core/log.h"
#include "game/frontend/screen_rules.h"
#include "game/models/appearance.h"
#include "game/net/client.h"
#include "game/net/protocol.h"
#include "game/shell/client/main_scene.h"
#include "game/shell/settings.h"
#include "game/shell/sfx.h"

namespace vo::shell {

namespace {

// Drops a front screen. The deletion is queued because this often runs inside one of the screen's
// own signals, such as back leading to open_login(), where deleting it at once would destroy the
// caller. The reference is cleared immediately, so later checks of the member see no screen.
template <class T>
void free_screen(Ref<T>& r) {
  if (T* s = r.get(); s && !s->is_queued_for_deletion()) s->queue_free();
  r.reset();
}

}  // namespace

void MainScene::play_menu_music() {
  if (Sfx* sfx = services_.sfx) sfx->music("menu");
}

// The open functions call this before adding their own screen, which keeps at most one front
// screen referenced at a time.
void MainScene::close_front() {
  free_screen(login_);
  free_screen(slots_ui_);
  free_screen(select_);
  free_screen(creator_);
}

void MainScene::open_login() {
  close_front();
  play_menu_music();
  auto* s = add<frontend::LoginScreen>(services_.net, files::user_path("login.cfg"));
  login_ = Ref<frontend::LoginScreen>(s);
  // net_session_ records which way the player left the login; watch_connection() reports a lost
  // server only while it is true.
  s->logged_in.connect(life_token(), [this](Value) {
    net_session_ = true;
    open_slots();
  });
  s->offline.connect(life_token(), [this] {
    net_session_ = false;
    open_select();
  });
}

void MainScene::open_slots(Value slots) {
  close_front();
  play_menu_music();
  net::NetClient* n = services_.net;
  // A null list means the client's own slots, or an empty list when there is no client.
  if (slots.is_null()) slots = n ? n->slots() : Value::list();
  auto* s = add<frontend::SlotScreen>(n, slots, settings().is_mobile());
  slots_ui_ = Ref<frontend::SlotScreen>(s);
  s->play.connect(life_token(), [this](int slot) { on_slot_play(slot); });
  s->create.connect(life_token(), [this](int slot) { on_slot_create(slot); });
  s->back.connect(life_token(), [this] {
    // Leaving is refused while an answer is pending, since on_char_result() would otherwise start
    // the world from the login screen.
    if (waiting_for_char()) return;
    if (services_.net) services_.net->disconnect_from_server();
    // Cleared along with the disconnect, so watch_connection() does not report this chosen exit as
    // a dropped server.
    net_session_ = false;
    open_login();
  });
}

void MainScene::open_select() {
  close_front();
  play_menu_music();
  auto* s = add<frontend::ClassSelect>(cli_.text("selclass", "guardiao"), settings().is_mobile());
  select_ = Ref<frontend::ClassSelect>(s);
  s->chosen.connect(life_token(), [this](std::string cls) { open_creator(cls); });
  s->back.connect(life_token(), [this] {
    // The way back depends on the connection as it is now, not on how the player got here.
    if (services_.net && services_.net->connected())
      open_slots();
    else
      open_login();
  });
}

void MainScene::open_creator(const std::string& class_id) {
  close_front();
  play_menu_music();
  // Stays null unless the `app` option is given; the option's changes are applied over the class's
  // default appearance.
  Value app;
  if (cli_.has("app")) {
    std::vector<std::string> lines;
    app = Value(apply_appearance_option(models::default_appearance(class_id).as_dict(), cli_, &lines));
    for (const std::string& l : lines) log::line(l);
  }
  auto* s = add<frontend::CharCreator>(class_id, app, cli_.whole("ctab"), settings().is_mobile());
  creator_ = Ref<frontend::CharCreator>(s);
  s->done.connect(life_token(), [this](Value a) { on_creator_done(a); });
  s->back.connect(life_token(), [this] {
    if (!waiting_for_char()) open_select();
  });
}

void MainScene::on_slot_play(int slot) {
  if (waiting_for_char()) return;  // one answer at a time
  frontend::SlotScreen* s = slots_ui_.get();
  net::NetClient* n = services_.net;
  if (n && n->connected()) {
    waiting_ = CharWait::Play;
    n->select_char(slot);
    return;
  }
  // A list without a server (the sample heroes of `slotstest`) plays offline.
  if (!s || slot < 0 || slot >= int(s->slots().size())) return;
  const Value& rec = s->slots()[size_t(slot)];
  start_from_front(rec.get_text("cls", "guardiao"), rec.get("app").as_dict());
}

void MainScene::on_slot_create(int slot) {
  if (waiting_for_char()) return;
  // The slot is stored in the client now because create_char(), called later from the creator, has
  // no slot argument.
  if (services_.net) services_.net->set_slot(slot);
  open_select();
}

void MainScene::on_creator_done(const Value& app) {
  if (waiting_for_char()) return;
  frontend::CharCreator* c = creator_.get();
  if (!c) return;
  net::NetClient* n = services_.net;
  if (n && n->connected() && !n->online()) {
    waiting_ = CharWait::Create;
    // Kept for on_char_result(), which takes the class of a new hero from here and not from the
    // server's record.
    create_class_ = c->class_id();
    n->create_char(app.get_text("name"), c->class_id(), app);
    return;
  }
  start_from_front(c->class_id(), app.as_dict());
}

void MainScene::on_char_result(bool ok, const std::string& msg, const Value& data) {
  const CharWait w = waiting_;
  // Answers that no front screen asked for, or that come after the world has started, are ignored.
  if (w == CharWait::None || started_) return;
  // Cleared before the failure check, so that after the alert the player can try again on the
  // screen that is still open.
  waiting_ = CharWait::None;
  if (!ok) {
    alert(msg);
    return;
  }
  net_char_ = data;
  const std::string cls = w == CharWait::Play ? data.get("cls").as_text() : create_class_;
  start_from_front(cls, data.get("app").as_dict());
}

void MainScene::watch_connection() {
  net::NetClient* n = services_.net;
  if (!net_session_ || started_ || !n || n->connected()) return;
  // The server went away while the player was on the slots or the creator.
  net_session_ = false;
  // A pending answer is given up; left set, it would block the play, create and back handlers.
  waiting_ = CharWait::None;
  log::line(std::string("NET ") + frontend::MSG_DROPPED);
  // From the slots the player returns to the login, and the message goes on the new screen because
  // open_login() replaces the old one. The creator stays open under an alert, and finishing it
  // then starts the world through the unconnected path of on_creator_done().
  if (slots_ui_) {
    open_login();
    if (login_) login_->status()->set_text(frontend::MSG_DROPPED);
  } else if (creator_) {
    alert(frontend::MSG_DROPPED);
  }
}

void MainScene::start_from_front(const std::string& class_id, ValueDict appearance) {
  // A count of 0 or more means a start is already under way, so a second request cannot replace
  // its class or appearance.
  if (started_ || start_frames_ >= 0) return;
  close_front();
  // The loading screen shows for two frames before the world is built behind it.
  if (shot_.show_loading && !loading_) {
    loading_ = Ref<frontend::LoadingScreen>(add<frontend::LoadingScreen>());
    loading_->set_progress(0.1);
  }
  start_class_ = class_id;
  start_app_ = std::move(appearance);
  start_frames_ = 2;
}

// Keeps the loading screen up until 9 chunks are loaded or gate_t_ passes 25. With 8 chunks it
// stays at 25.0 and closes just after. A negative gate_t_ means the gate is not running.
void MainScene::loading_gate() {
  frontend::LoadingScreen* l = loading_.get();
  if (!l || l->closing() || gate_t_ < 0.0) return;
  // Starting at 9 opens the gate at once when there is no hero or no chunk counter to wait for.
  int n = 9;
  if (world_.has_hero && world_.has_hero() && world_.loaded_chunks) n = world_.loaded_chunks();
  l->set_progress(frontend::gate_progress(n));
  // With `loadhold` the bar is pinned at 0.62 and the return skips the closing test, time limit
  // included.
  if (cli_.has("loadhold")) {
    l->set_progress(0.62);
    return;
  }
  if (n >= 9 || gate_t_ > 25.0) {
    l->close();
    // Ends the gate, so later calls return early and the menu hold is released just once.
    gate_t_ = -1.0;
    if (Sfx* sfx = services_.sfx) sfx->set_menu_hold(false);
  }
}

}  // namespace vo::shell
