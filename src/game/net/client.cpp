/*
 * Carries a player from password to play over one server connection. login() opens it, and
 * process() polls the transport and turns its events into on_connected, on_connect_failed, on_lost
 * or on_call. The login exchange runs c_hello, s_challenge, c_login, s_login_result; enter_world()
 * then sets online_, which lets process() send the state, region and save reports. Handlers may
 * drop host_ in the middle of polling, so process() tests it again before each poll.
 */
#include "game/net/client.h"

#include <sodium.h>

#include <cstdlib>

#include "core/clock.h"
#include "core/log.h"
#include "core/utf8.h"

namespace vo::net {

// Zeroes the bytes before clear(), because clear() alone only resets the length and leaves the
// password in the buffer. The account name is left as it is.
void NetClient::Credentials::wipe() {
  if (!pw.empty()) sodium_memzero(pw.data(), pw.size());
  pw.clear();
}

NetClient& service() {
  static NetClient net;
  return net;
}

NetClient::NetClient(ClientSettings settings) : settings_(std::move(settings)) {}

// Only clears the passwords still held. No save is sent from here; disconnect_from_server() does
// that while the world is still valid.
NetClient::~NetClient() {
  for (auto* c : {&pending_, &secret_, &retry_})
    if (*c) (*c)->wipe();
}

bool NetClient::send(uint16_t id, const ValueList& args) {
  return host_ && connected_ && calls().send(*host_, server_, id, args);
}

// Ends in connect_to() or in a failed login_result. The password length is counted in characters,
// 6 to 64, and is checked before anything else so that a refusal leaves a running session
// untouched.
void NetClient::login(std::string_view address, std::string_view acc, std::string_view pw, bool create) {
  const size_t n = utf8::length(pw);
  if (n < 6 || n > 64) {
    login_result.emit(false, msg::BAD_PASSWORD, Value::dict());
    return;
  }
  std::string addr = utf8::trim(address);
  std::string host = addr;
  uint16_t port = PORT;
  size_t colon = addr.find(':');
  if (colon != std::string::npos) {
    host = addr.substr(0, colon);
    std::string rest = addr.substr(colon + 1);
    // Cuts at a second colon, so "name:7000:x" still gives port 7000.
    rest = rest.substr(0, rest.find(':'));
    char* end = nullptr;
    long p = std::strtol(rest.c_str(), &end, 10);
    // Anything but a whole number from 1 to 65535 keeps the default PORT: "70000" is out of range,
    // and "70a" stops before the end of the text.
    if (!rest.empty() && *end == '\0' && p > 0 && p <= 65535) port = uint16_t(p);
  }
  if (!transport::is_ipv4_literal(host)) {
    std::string ip = transport::resolve_ipv4(host).value_or("");
    // A name that does not resolve goes straight to the fallback address. With no fallback either,
    // the name itself is passed on to the transport.
    if (ip.empty()) ip = settings_.fallback_ip;
    if (!ip.empty()) host = ip;
  }
  // Must come before the new credentials are stored: it saves and closes a session still online,
  // and it clears secret_ and world_.
  disconnect_from_server();
  my_acc_ = utf8::to_lower(utf8::trim(acc));
  Credentials c{std::string(acc), std::string(pw), create};
  // A second copy, because connect_to() moves the first into pending_, which on_connect_failed()
  // wipes before it tries the fallback address.
  retry_ = c;
  connect_to(host, port, std::move(c));
}

void NetClient::connect_to(const std::string& host, uint16_t port, Credentials creds) {
  last_host_ = host;
  last_port_ = port;
  pending_ = std::move(creds);
  host_ = transport::Host::client(1);
  server_ = host_ ? host_->connect(host, port, settings_.connecting) : 0;
  // A server_ of 0 means the attempt could not even start. No event will follow, so the failure is
  // reported here and both password copies are cleared.
  if (!server_) {
    host_.reset();
    pending_->wipe();
    pending_.reset();
    if (retry_) retry_->wipe();
    retry_.reset();
    login_result.emit(false, msg::NO_CONNECT, Value::dict());
  }
}

void NetClient::on_connected() {
  connected_ = true;
  if (retry_) retry_->wipe();
  retry_.reset();
  host_->set_timeout(server_, TIMEOUT_STANDING);
  if (!pending_) return;
  // The password moves on to wait for s_challenge; the hello carries only the account name, the
  // create flag and the protocol version.
  secret_ = std::move(pending_);
  // Moving from an optional leaves it engaged, so it has to be reset explicitly.
  pending_.reset();
  send(call::c_hello, {Value(utf8::to_lower(utf8::trim(secret_->acc))), Value(secret_->create),
                       Value(PROTOCOL)});
}

void NetClient::on_connect_failed() {
  connected_ = false;
  host_.reset();
  if (pending_) pending_->wipe();
  pending_.reset();
  // The fallback is tried once: retry_ is emptied before the second connect_to(), so a second
  // failure comes here without it and reports NO_ANSWER. A first attempt that already went to the
  // fallback address is not repeated.
  if (!settings_.fallback_ip.empty() && settings_.fallback_ip != last_host_ && retry_) {
    Credentials c = std::move(*retry_);
    retry_.reset();
    log::printf("NET sem resposta em %s; tentando o IP reserva %s", last_host_.c_str(),
                settings_.fallback_ip.c_str());
    connect_to(settings_.fallback_ip, last_port_, std::move(c));
    return;
  }
  if (retry_) retry_->wipe();
  retry_.reset();
  login_result.emit(false, msg::NO_ANSWER, Value::dict());
}

void NetClient::on_lost() {
  connected_ = false;
  // Remembered before the flag is cleared, since connection_lost is only for a player who was in
  // the world.
  const bool was = online_;
  online_ = false;
  host_.reset();
  if (secret_) secret_->wipe();
  secret_.reset();
  session_.reset();
  clear_remotes();
  if (was) connection_lost.emit();
}

void NetClient::clear_remotes() {
  if (world_ok())
    for (auto& [id, _] : remotes_) world_->remove_remote(id);
  remotes_.clear();
}

void NetClient::disconnect_from_server() {
  // The save needs online_, connected_, host_ and world_ all still set, so it comes before they
  // are cleared. Likewise clear_remotes() needs world_ to take the avatars down.
  if (online_) save_now();
  online_ = false;
  connected_ = false;
  clear_remotes();
  if (secret_) secret_->wipe();
  secret_.reset();
  session_.reset();
  if (host_) host_->close();
  host_.reset();
  world_ = nullptr;
}

void NetClient::process(double dt, uint32_t wait_ms) {
  transport::Event ev;
  while (host_ && host_->poll(ev, wait_ms)) {
    // Only the first poll may wait; the rest drain what has already arrived.
    wait_ms = 0;
    switch (ev.kind) {
      case transport::Event::Kind::Connect:
        if (ev.peer == server_) on_connected();
        break;
      case transport::Event::Kind::Disconnect:
        if (ev.peer != server_) break;
        // The same event kind covers a connection that dropped and one that was never made; only
        // the second may go to the fallback address.
        if (ev.was_connected) on_lost();
        else on_connect_failed();
        break;
      case transport::Event::Kind::Receive: {
        transport::Call c;
        if (calls().decode(ev.data, transport::Dir::ToClient, c) == transport::Refusal::None)
          on_call(c);
        break;
      }
    }
  }
  // The timers below stand still outside the world, and also after an event above has ended the
  // session.
  if (!online_ || !world_ok() || !world_->has_player()) return;
  if (send_every_.due(dt)) {
    send(call::c_state, {Value(world_->player_position()), Value(world_->player_yaw()),
                         Value(world_->anim_code()), Value(world_->mount_id()),
                         Value(world_->instance_tag())});
  }
  std::string region = world_->region();
  if (region != last_region_) {
    last_region_ = region;
    send(call::c_region, {Value(region)});
  }
  save_t_ -= dt;
  if (save_t_ <= 0.0) {
    save_t_ = 30.0;
    save_now();
  }
  if (host_) host_->flush();
}

// ---- slots and world -------------------------------------------------------------------------

void NetClient::create_char(const std::string& cname, const std::string& cls, const Value& app) {
  send(call::c_create_char, {Value(cname), Value(cls), app.is_dict() ? app : Value::dict(), Value(slot_)});
}

void NetClient::select_char(int i) {
  // Kept because create_char() sends slot_ as the slot for the new character.
  slot_ = i;
  send(call::c_select_char, {Value(i)});
}

void NetClient::delete_char(int i, const std::string& cname) {
  send(call::c_delete_char, {Value(i), Value(cname)});
}

// Restores the save before c_teleport and c_enter go out, so the position it sets is in place by
// the first state report. An empty or unreadable save leaves the world as it is.
void NetClient::enter_world(NetWorldHooks* w, const Value& char_data) {
  world_ = w;
  online_ = true;
  save_t_ = 30.0;
  send_every_.due_now();
  // The server starts every entry at "campos": the first tick reports the real region.
  last_region_ = "campos";
  if (w) {
    auto d = decode_blob(char_data.get_text("save"));
    if (d && d->is_dict() && !d->as_dict().empty()) apply_save(*w, *d);
  }
  send(call::c_teleport, {});
  send(call::c_enter, {});
  if (w && w->has_chat()) w->say("Sistema", "", msg::WELCOME);
}

// Encodes the save itself instead of calling send(), so that the size can be checked and the same
// bytes sent.
void NetClient::save_now() {
  if (!online_ || !world_ok() || !world_->has_player() || !host_ || !connected_) return;
  const auto bytes = calls().encode(call::c_save, {collect_save(*world_)});
  // A save larger than the server's decoder takes would vanish on the way: it is not sent,
  // and the player is told as the server tells a save over its cap.
  if (bytes.size() > SAVE_WIRE_MAX) {
    log::printf("NET aviso: %s (%zu bytes)", msg::SAVE_TOO_BIG, bytes.size());
    world_->log_msg(msg::SAVE_TOO_BIG, glm::vec3(1.0f, 0.85f, 0.3f));
    world_->message(msg::SAVE_TOO_BIG, 3.5);
    return;
  }
  host_->send(server_, transport::Channel::Reliable, bytes);
  host_->flush();
}

void NetClient::note_teleport() {
  if (online_) send(call::c_teleport, {});
}

void NetClient::send_chat(const std::string& ch, const std::string& text) {
  if (online_) send(call::c_chat, {Value(ch), Value(text)});
}

void NetClient::send_hit(int64_t id, double dmg) {
  if (online_) send(call::c_hit, {Value(id), Value(dmg)});
}

bool NetClient::in_world_call(uint16_t id, const std::string& op, const Value& args) {
  if (!online_ || !connected_) return false;
  // The table declares a list here, so anything else becomes an empty one. True only says that the
  // call was sent, not that the operation succeeded.
  return send(id, {Value(op), args.is_list() ? args : Value::list()});
}

bool NetClient::econ(const std::string& op, const Value& args) { return in_world_call(call::c_econ, op, args); }
bool NetClient::market_op(const std::string& op, const Value& args) { return in_world_call(call::c_market, op, args); }
bool NetClient::trade_op(const std::string& op, const Value& args) { return in_world_call(call::c_trade, op, args); }

// ---- server calls ----------------------------------------------------------------------------

void NetClient::on_call(const transport::Call& c) {
  const ValueList& a = c.args;
  switch (c.id) {
    case call::s_challenge: {
      // The credentials serve one challenge; a repeated one finds none and is ignored.
      if (!secret_) return;
      Credentials cr = std::move(*secret_);
      secret_.reset();
      const std::string acc = utf8::to_lower(utf8::trim(cr.acc));
      srp::Bytes x = srp::derive_private(acc, cr.pw, a[0].as_text());
      cr.wipe();
      // A new account sends a verifier made from x, and a login sends the public value and proof
      // joined by a colon. The password itself goes out in neither case.
      if (cr.create) {
        awaiting_proof_ = false;
        send(call::c_login, {Value(acc), Value(""), Value(x.empty() ? "" : srp::make_verifier(x))});
      } else {
        session_ = std::make_unique<srp::ClientSession>();
        std::string m1 = session_->prove(acc, a[0].as_text(), a[1].as_text(), x);
        awaiting_proof_ = true;
        send(call::c_login, {Value(acc), Value(session_->public_hex() + ":" + m1), Value("")});
      }
      if (!x.empty()) sodium_memzero(x.data(), x.size());
      return;
    }
    case call::s_login_result: {
      bool ok = a[0].as_bool();
      std::string m = a[1].as_text();
      Value data = a[2];
      // The server has to prove itself too: an ok without a matching proof is turned into a
      // failure. Account creation has no proof to check, so awaiting_proof_ is false there.
      if (ok && awaiting_proof_ && (!session_ || !session_->verify_server(data.get_text("proof")))) {
        ok = false;
        m = msg::SERVER_UNVERIFIED;
        data = Value::dict();
      }
      awaiting_proof_ = false;
      session_.reset();
      data.dict_mut().erase("proof");
      if (!ok) {
        // Done before the signal, so that a listener may call login() again at once.
        disconnect_from_server();
        data = Value::dict();
      } else if (data.get("slots").is_list()) {
        slots_ = data.get("slots");
      }
      login_result.emit(ok, m, data);
      return;
    }
    case call::s_slots:
      slots_ = a[0];
      slots_updated.emit(a[0], a[1].as_text());
      return;
    case call::s_char_result:
      char_result.emit(a[0].as_bool(), a[1].as_text(), a[2]);
      return;
    case call::s_market: market_updated.emit(a[0], a[1].as_text()); return;
    case call::s_trade: trade_updated.emit(a[0], a[1].as_text()); return;
    case call::s_trade_invite: trade_invited.emit(a[0].as_int(), a[1].as_text()); return;
    case call::s_clock:
      // Server time minus local time: 1000.0 against a local 998.5 gives 1.5. It is stored even
      // with no world set.
      clock_offset_ = a[0].as_real() - unix_time();
      if (world_ok()) world_->set_event_clock_offset(clock_offset_);
      return;
    default: break;
  }
  // The calls above also work at the login and character screens; those below act on the world and
  // are dropped without one.
  if (!world_ok()) return;
  switch (c.id) {
    case call::s_correct: world_->correct_player(a[0].as_vec3()); return;
    case call::s_chat:
      if (world_->has_chat()) world_->say(a[0].as_text(), a[1].as_text(), a[2].as_text());
      return;
    case call::s_econ: world_->apply_econ(a[0], a[1].as_text()); return;
    case call::s_stock: world_->set_stock(a[0]); return;
    case call::s_mobs: world_->mobs_update(a[0]); return;
    case call::s_mob_dead: world_->mob_dead(a[0].as_int(), a[1]); return;
    case call::s_time: world_->set_hour(a[0].as_real()); return;
    case call::s_notice: world_->message(a[0].as_text()); return;
    case call::s_notice_log:
      log::printf("NET aviso: %s", clean_text(a[0].as_text()).c_str());
      world_->log_msg(a[0].as_text(), glm::vec3(1.0f, 0.85f, 0.3f));
      world_->message(a[0].as_text(), 3.5);
      return;
    case call::s_mats: world_->add_materials(a[0]); return;
    case call::s_player_info: {
      int64_t id = a[0].as_int();
      // Fresh info for a player already shown replaces the avatar instead of adding a second one.
      if (remotes_.count(id)) world_->remove_remote(id);
      world_->add_remote(id, a[1]);
      remotes_[id] = true;
      return;
    }
    case call::s_player_gone: {
      int64_t id = a[0].as_int();
      if (remotes_.erase(id)) world_->remove_remote(id);
      return;
    }
    case call::s_states:
      // States travel unreliably and can arrive before a player's info or after their departure,
      // so unknown ids are skipped.
      for (const PlayerState& e : batch_entries<PlayerState>(a[0]))
        if (remotes_.count(e.id)) world_->remote_state(e.id, e.pos, e.yaw, e.anim, e.mount);
      return;
    default: return;
  }
}

}  // namespace vo::net
