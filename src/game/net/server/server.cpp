/*
 * Runs the server side of the game's connections: it opens the port, turns transport events into
 * calls, and keeps one player record per logged-in peer. A peer passes through stages: c_hello
 * opens a challenge, c_login answers it, the slot calls choose a character, c_enter puts it in the
 * world, and the world calls work from then on. Slow key arithmetic runs on workers through
 * off_loop, and its results come back as callbacks that first check whether they are still wanted.
 * Account changes are made in memory; tick has them written, and answers queued with after_write
 * go out once the write holding their change is done. poll feeds the events in and tick drives the
 * timers, so both have to be called regularly after start returns 0.
 */
#include "game/net/server/server.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <sodium.h>

#include "core/clock.h"
#include "core/files.h"
#include "core/log.h"
#include "core/utf8.h"
#include "game/data/game_data.h"
#include "game/net/char_save.h"
#include "game/net/payloads.h"
#include "game/net/server/save_check.h"

namespace vo::net {

namespace fs = std::filesystem;

namespace {

// The relay's calls go straight to the transport.
struct HostOut final : Relay::Out {
  // Holds only a reference, so it is built on the stack for a single relay call and must not
  // outlive the host.
  explicit HostOut(transport::Host& h) : host(h) {}
  void send(uint32_t peer, transport::Channel ch, std::span<const uint8_t> packet) override {
    host.send(peer, ch, packet);
  }
  transport::Host& host;
};

// What a viewer is told of a player coming into its view.
Value player_info(const ServerPlayer& p) {
  // Sent to the relay at c_enter and again from put_save when the level changes, so p.name, p.cls,
  // p.app and p.level must be set before the call.
  return Value::dict({{"name", Value(p.name)}, {"cls", Value(p.cls)}, {"app", p.app}, {"level", Value(p.level)}});
}

}  // namespace

NetServer::NetServer() : Node("Net"), now_([] { return unix_time(); }) {}
NetServer::~NetServer() {
  // The parts are children that reach the server as they go: they go while it is whole.
  while (child_count() > 0) remove_child(child(child_count() - 1));
}

// The secret has to be the same after a restart, because the salt shown for a name without an
// account is derived from it. It is kept and used as 64 hex characters; the decoded bytes in b
// serve only to prove that the text is hex. False means a new secret could not be written, and
// start then gives up.
bool NetServer::load_secret() {
  fs::path file = opt_.save_dir / "salt_secret";
  auto text = files::read_text(file);
  if (text) {
    std::string s = utf8::trim(*text);
    srp::Bytes b;
    if (s.size() == 64 && srp::from_hex(s, b)) {
      secret_ = s;
      return true;
    }
    files::keep_aside(file);
    log::line("SERVIDOR segredo ilegível foi posto de lado; um novo foi gerado");
  }
  secret_ = srp::random_hex(32);
  std::string err;
  if (!files::write_atomic(file, secret_ + "\n", 0600, &err)) {
    log::printf("SERVIDOR não foi possível gravar o segredo em %s: %s", file.string().c_str(),
                err.c_str());
    return false;
  }
  return true;
}

// Returns 0 when the port is open, 1 when it could not be opened, 2 when the folder or the secret
// failed, and 3 when the accounts or a part's files could not be loaded. All the loading comes
// before the listen, so no client can connect to a server whose accounts are not in memory yet.
int NetServer::start(const ServerOptions& opt) {
  opt_ = opt;
  save_cd_ = opt_.save_interval;
  if (!files::ensure_dir(opt_.save_dir)) {
    log::printf("SERVIDOR não foi possível criar a pasta %s", opt_.save_dir.string().c_str());
    return 2;
  }
  std::error_code ec;
  fs::permissions(opt_.save_dir, fs::perms::owner_all, fs::perm_options::replace, ec);
  if (!load_secret()) return 2;
  accounts_.set_file(opt_.save_dir / "accounts.json");
  fs::path aside;
  if (accounts_.load(&aside) == AccountStore::Load::Unreadable) {
    log::printf("SERVIDOR accounts.json não pôde ser lido; guardado em %s. O servidor não abre "
                "por cima dele: confira o arquivo e renomeie-o de volta.",
                aside.string().c_str());
    return 3;
  }
  for (auto* q : parts_)
    if (!q->load_files(opt_.save_dir)) return 3;
  // Both sides generate the same continent; the server parts number monster spots from it.
  if (!world_) world_ = terrain::generate();
  std::string err;
  host_ = transport::Host::listen(opt_.port, MAX_PEERS, &err, opt_.bind_address);
  if (!host_) {
    log::printf("Não foi possível abrir a porta %d", int(opt_.port));
    return 1;
  }
  // The pump refers to the host, so it is made after it. Until then pump_ is null and poll returns
  // at once.
  pump_ = std::make_unique<transport::Pump>(*host_);
  log::printf("SERVIDOR Volmir aberto na porta %d (protocolo %d), %d contas", int(host_->port()),
              PROTOCOL, int(accounts_.size()));
  return 0;
}

bool NetServer::send(uint32_t peer, uint16_t id, const ValueList& args) {
  return host_ && calls().send(*host_, peer, id, args);
}

bool NetServer::send_list(uint32_t peer, uint16_t id, std::span<const std::span<const uint8_t>> entries) {
  return host_ && calls().send_list(*host_, peer, id, entries, packet_);
}

// Null for a peer that has not finished its login. A record exists from finish_login on, before
// any character is in the world, so code that needs a position or a name must also look at
// in_world.
ServerPlayer* NetServer::player(uint32_t peer) {
  auto it = players_.find(peer);
  return it == players_.end() ? nullptr : &it->second;
}

// Reads the stored save, not what the client last sent, so a save still waiting for its interval
// is put in first. Without a player, a chosen character or a readable save the answer is an empty
// dict.
Value NetServer::held_materials(uint32_t peer) {
  ServerPlayer* p = player(peer);
  if (!p) return Value::dict();
  store_waiting_save(peer, *p);
  Value* c = accounts_.current_character(p->acc);
  if (!c) return Value::dict();
  auto stored = decode_blob(c->get_text("save"));
  const Value& m = stored ? stored->get("materials") : Value::null_value();
  return m.is_dict() ? m : Value::dict();
}

// Adds signed amounts to the stored counts. Holding 5 with a delta of -8 gives -3, which is
// clamped to 0 and removes the entry; 99998 with +5 stops at 99999. The shortfall is not reported,
// so a caller that must not overspend checks held_materials first. The waiting save goes in before
// the change, otherwise it would be stored later and overwrite the new counts.
void NetServer::change_materials(uint32_t peer, const Value& delta) {
  ServerPlayer* p = player(peer);
  if (!p || !delta.is_dict() || delta.as_dict().empty()) return;
  store_waiting_save(peer, *p);
  Value* c = accounts_.current_character(p->acc);
  if (!c) return;
  auto stored = decode_blob(c->get_text("save"));
  Value save = stored && stored->is_dict() ? *stored : Value::dict();
  Value& mats = save["materials"];
  if (!mats.is_dict()) mats = Value::dict();
  for (const auto& [k, v] : delta.as_dict()) {
    const int64_t n = std::clamp<int64_t>(mats.get(k).as_int() + v.as_int(), 0, SAVE_COUNT_MAX);
    if (n > 0) mats.dict_mut().set(k, Value(n));
    else mats.dict_mut().erase(k);
  }
  (*c)["save"] = Value(encode_blob(encode(save)));
  accounts_.mark_dirty();
}

bool NetServer::persist() {
  // Saves still waiting for their interval go in first: a clean stop loses nothing.
  for (auto& [peer, p] : players_) store_waiting_save(peer, p);
  std::string err;
  if (accounts_.persist(&err)) return true;
  log::printf("SERVIDOR falha ao gravar accounts.json (%s); as mudanças seguem na memória e "
              "serão gravadas de novo",
              err.c_str());
  return false;
}

// Waits for at most wait_ms, then handles everything that has arrived, so several calls from one
// peer may run before the next tick.
void NetServer::poll(uint32_t wait_ms) {
  if (!pump_) return;
  pump_->wait(wait_ms);
  while (const transport::Event* ev = pump_->next()) on_event(*ev);
}

void NetServer::on_event(const transport::Event& ev) {
  switch (ev.kind) {
    case transport::Event::Kind::Connect:
      // Connections, login openings and proof checks draw their numbers from this one counter. The
      // number tells a connection from a later one that gets the same peer id, which after_write
      // answers rely on.
      conn_[ev.peer] = ++tickets_;
      host_->set_timeout(ev.peer, TIMEOUT_STANDING);
      break;
    case transport::Event::Kind::Disconnect:
      on_disconnect(ev.peer);
      break;
    case transport::Event::Kind::Receive: {
      // The states, most of what arrives, are read straight into a plain record; anything that
      // is not a well-formed state goes through the table's decoder.
      if (auto st = StateReport::read(ev.data, calls().limits())) {
        ServerPlayer* p = player(ev.peer);
        // States from a peer that is not in the world are dropped without an answer.
        if (p && p->in_world) c_state(ev.peer, *p, *st);
        break;
      }
      transport::Call c;
      if (calls().decode(ev.data, transport::Dir::ToServer, c) != transport::Refusal::None) {
        ++refused_;
        break;
      }
      on_call(ev.peer, c, ev.data.size());
      break;
    }
  }
}

// The order matters: waiting saves are stored first, so the write asked for below can include
// them, and the queued answers are looked at last, after the store has been serviced.
void NetServer::tick(double dt) {
  if (relay_every_.due(dt)) broadcast();
  // Only the players with a save waiting are looked at; one stored meanwhile, or whose player
  // left, drops out of the list.
  if (!waiting_saves_.empty()) {
    const double t = now();
    // The predicate stores saves while the list is being walked, so nothing reached from
    // store_waiting_save may add to waiting_saves_. A peer can be listed twice when its save was
    // stored early and another came in; the first entry stores the save, the second finds nothing
    // waiting and is dropped.
    std::erase_if(waiting_saves_, [&](uint32_t peer) {
      ServerPlayer* p = player(peer);
      if (!p || !p->save_waiting) return true;
      if (t - p->save_t < opt_.save_min_interval) return false;
      store_waiting_save(peer, *p);
      return true;
    });
  }
  save_cd_ -= dt;
  if (save_cd_ <= 0.0) {
    // The pause until the next write shrinks as writes get slower. With an interval of 30, a loss
    // window of 10 and a last write of 2 seconds it is min(30, max(0.5, 10 - 4)) = 6 seconds. The
    // 0.5 keeps a very slow write from making the pause zero or negative.
    save_cd_ = std::min(opt_.save_interval,
                        std::max(0.5, opt_.loss_window - 2.0 * accounts_.last_write_seconds()));
    if (accounts_.dirty()) accounts_.write_soon();
  }
  if (auto err = accounts_.service())
    log::printf("SERVIDOR falha ao gravar accounts.json (%s); as mudanças seguem na memória e "
                "serão gravadas de novo",
                err->c_str());
  // Answers are queued with the change count of their moment, and the partition keeps their order,
  // so the front one is the first that can be ready. With 7 changes written and answers waiting
  // for 5, 7 and 9, the 9 stays queued while 5 and 7 run in that order.
  if (!after_write_.empty() && accounts_.written() >= after_write_.front().changes) {
    std::vector<WrittenAnswer> ready;
    auto split = std::stable_partition(after_write_.begin(), after_write_.end(), [&](const WrittenAnswer& w) {
      return w.changes > accounts_.written();
    });
    std::move(split, after_write_.end(), std::back_inserter(ready));
    after_write_.erase(split, after_write_.end());
    // The ready answers have left after_write_ before any of them runs, because an answer may
    // itself queue another one there.
    for (auto& w : ready) {
      auto c = conn_.find(w.peer);
      // Peer 0 stands for work that belongs to no connection, as in create_account. Any other
      // answer runs only if the peer still has the connection it had when the answer was queued.
      if (w.peer == 0 || (c != conn_.end() && c->second == w.conn)) w.fn();
    }
  }
}

// Call it after the account changes the answer reports: it notes the store's change count now, and
// a change made later would not be waited for.
void NetServer::after_write(uint32_t peer, std::function<void()> fn) {
  accounts_.write_soon();
  auto c = conn_.find(peer);
  after_write_.push_back({accounts_.changes(), peer, c == conn_.end() ? 0 : c->second, std::move(fn)});
}

void NetServer::login_result(uint32_t peer, bool ok, const std::string& msg, Value data) {
  send(peer, call::s_login_result, {Value(ok), Value(msg), std::move(data)});
}

// Works as three gates. Hello and login need no player; the slot calls and c_enter need a login
// but are ignored once in the world; the rest needs a character in the world. A call at the wrong
// stage gets no answer.
void NetServer::on_call(uint32_t peer, const transport::Call& c, size_t bytes) {
  const ValueList& a = c.args;
  if (c.id == call::c_hello) return c_hello(peer, a);
  if (c.id == call::c_login) return c_login(peer, a);
  ServerPlayer* pp = player(peer);
  if (!pp) return;  // not logged in: ignored without an answer
  ServerPlayer& p = *pp;
  switch (c.id) {
    case call::c_create_char: if (!p.in_world) c_create_char(peer, p, a); return;
    case call::c_select_char: if (!p.in_world) c_select_char(peer, p, a); return;
    case call::c_delete_char: if (!p.in_world) c_delete_char(peer, p, a); return;
    // Entering happens once per connection: a repeated entry would reset the movement and
    // chat timers.
    case call::c_enter: if (!p.in_world) c_enter(peer, p); return;
    // A client's own teleport notice opens only the way back to the spawn point.
    case call::c_teleport: if (p.in_world) c_teleport(p); return;
    // The region follows from the position the server accepted (c_state), whatever a client
    // names.
    case call::c_region: return;
    default: break;
  }
  if (!p.in_world) return;
  switch (c.id) {
    // A state that StateReport::read did not take but the table decoded ends up in the same checks
    // as the others.
    case call::c_state: return c_state(peer, p, StateReport::from_args(a));
    case call::c_save: return c_save(peer, p, a[0], bytes);
    case call::c_chat: return c_chat(peer, p, a);
    case call::c_hit: for (auto* q : parts_) q->hit(peer, a[0].as_int(), a[1].as_real()); return;
    case call::c_econ: for (auto* q : parts_) q->econ_op(peer, a[0].as_text(), a[1]); return;
    case call::c_market: for (auto* q : parts_) q->market_op(peer, a[0].as_text(), a[1]); return;
    case call::c_trade: for (auto* q : parts_) q->trade_op(peer, a[0].as_text(), a[1]); return;
    default: return;
  }
}

// ---- failure lists ---------------------------------------------------------------------------

int NetServer::recent_failures(std::unordered_map<std::string, std::deque<double>>& m,
                               const std::string& key, double window) {
  // Counts the entries younger than the window and drops the older ones from the front, where the
  // oldest are. At time 100 with a window of 60, entries at 35, 40 and 70 leave only 70, since an
  // entry exactly at the cut is dropped too. A negative window means opt_.fail_window. The same
  // lists also count account changes and challenges, not just failures.
  auto it = m.find(key);
  if (it == m.end()) return 0;
  const double cut = now() - (window < 0 ? opt_.fail_window : window);
  auto& q = it->second;
  while (!q.empty() && q.front() <= cut) q.pop_front();
  if (q.empty()) {
    m.erase(it);
    return 0;
  }
  return int(q.size());
}

// Adds an entry now and bounds both the length of the list and the number of keys. Trimming does
// not weaken a limit: with a limit of 5 and 5 entries kept, a sixth pushes out the oldest and the
// count still reads 5, which is enough to refuse.
void NetServer::add_failure(std::unordered_map<std::string, std::deque<double>>& m,
                            const std::string& key, size_t keep, double window) {
  const double t = now();
  auto& q = m[key];
  q.push_back(t);
  // A list never needs more entries than the limit it is checked against.
  if (keep == 0)
    keep = size_t(std::max({opt_.fail_limit, opt_.pair_fail_limit, opt_.address_fail_limit}));
  while (q.size() > keep) q.pop_front();
  if (m.size() <= opt_.max_fail_keys) return;
  const double cut = t - (window < 0 ? opt_.fail_window : window);
  // Keys with nothing left in the window go first. This also removes empty lists, which the search
  // for the stalest key depends on, since it reads back() of each one.
  for (auto i = m.begin(); i != m.end();)
    i = (i->second.empty() || i->second.back() <= cut) ? m.erase(i) : std::next(i);
  while (m.size() > opt_.max_fail_keys) {  // still full: forget the stalest key
    auto oldest = m.begin();
    for (auto i = m.begin(); i != m.end(); ++i)
      if (i->second.back() < oldest->second.back()) oldest = i;
    // The key just added is never thrown out. Reaching it means no other key is staler, so the
    // loop stops even if the map is still over its size.
    if (oldest->first == key) break;
    m.erase(oldest);
  }
}

// Checks two limits over the last minute, one for the connection and one for its address. The
// "peer " prefix keeps the two kinds of key apart in one map. Nothing is counted here; callers
// call count_change once the change is really going ahead, so a refused attempt uses up nothing.
bool NetServer::change_allowed(uint32_t peer) {
  return recent_failures(changes_, "peer " + std::to_string(peer), 60.0) < opt_.change_limit_peer &&
         recent_failures(changes_, host_->peer_address(peer), 60.0) < opt_.change_limit_address;
}

void NetServer::count_change(uint32_t peer) {
  // At least 1 is passed because a keep of 0 would select the login limits instead.
  add_failure(changes_, "peer " + std::to_string(peer), size_t(std::max(opt_.change_limit_peer, 1)), 60.0);
  add_failure(changes_, host_->peer_address(peer), size_t(std::max(opt_.change_limit_address, 1)), 60.0);
}

// ---- login -----------------------------------------------------------------------------------

namespace {

// Depends only on the secret and the name, so asking twice for the same name shows the same salt.
// The 24 hex characters match the length of a real salt, which is random_hex(12).
std::string derived_salt(const std::string& secret, const std::string& acc) {
  return srp::sha256_hex(secret + acc).substr(0, 24);
}

// The ":verifier:" label makes the hashed text differ from the one derived_salt uses, so the salt
// sent to the client reveals no part of this value.
std::string derived_verifier(const std::string& secret, const std::string& acc) {
  srp::Bytes x;
  srp::from_hex(srp::sha256_hex(secret + ":verifier:" + acc), x);
  return srp::make_verifier(x);
}

struct Verdict {
  bool proof_ok = false;
  std::string server_proof;
};

}  // namespace

template <class F, class D>
void NetServer::off_loop(F work, D done) {
  SceneTree* t = tree();
  // Without a scene tree both steps run right here, before off_loop returns. Callers must
  // therefore store their ticket before the call. With a tree, work runs on another thread and may
  // use only what it captured, while done goes through the main queue and may touch the server,
  // though anything may have changed by then.
  if (!t) return done(work());
  t->workers().submit_then(t->main_queue(), life_token(), std::move(work), std::move(done));
}

void NetServer::c_hello(uint32_t peer, const ValueList& a) {
  const std::string raw = a[0].as_text();
  const bool create = a[1].as_bool();
  // Any version that is not this protocol's whole number (a real, a text) is outdated.
  if (!a[2].is_int() || a[2].as_int() != PROTOCOL) return login_result(peer, false, msg::OUTDATED);
  auto acc = normalize_account(raw);
  if (!acc) return login_result(peer, false, msg::BAD_ACCOUNT);
  Value* rec = accounts_.find(*acc);
  if (create && rec) return login_result(peer, false, msg::ACCOUNT_EXISTS);
  // Only checked here; the change is counted in c_login, when the account is actually made.
  if (create && !change_allowed(peer)) return login_result(peer, false, msg::TOO_FAST);
  // Each challenge costs big-number work: one address may open only so many a minute. The
  // cheap refusals above come first, so an outdated client still learns that it is outdated.
  if (opt_.hello_limit > 0) {
    const std::string addr = host_->peer_address(peer);
    if (recent_failures(hellos_, addr, 60.0) >= opt_.hello_limit)
      return login_result(peer, false, msg::TOO_MANY);
    add_failure(hellos_, addr, size_t(opt_.hello_limit), 60.0);
  }
  if (create) {
    hello_.erase(peer);  // a login opening still being worked out is superseded
    Challenge ch;
    // A creation opens no session, since c_login takes only the salt from this challenge and the
    // verifier from the client. The second value sent is plain random data.
    ch.acc = *acc;
    ch.create = true;
    ch.salt = srp::random_hex(12);
    const std::string salt = ch.salt;
    challenges_[peer] = std::move(ch);
    send(peer, call::s_challenge, {Value(salt), Value(srp::random_hex(16))});
    return;
  }
  // The challenge's arithmetic runs on a worker; only the newest opening of a connection that
  // is still there gets its answer.
  const uint64_t ticket = ++tickets_;
  hello_[peer] = ticket;
  off_loop(
      [acc = *acc, has = rec != nullptr, verifier = rec ? rec->get_text("verifier") : std::string(),
       salt = rec ? rec->get_text("salt") : std::string(), secret = secret_] {
        auto ch = std::make_shared<Challenge>();
        ch->acc = acc;
        srp::Bytes sb;
        ch->real = has && srp::valid_verifier(verifier) && salt.size() == 24 && srp::from_hex(salt, sb);
        // A name without a usable account gets a stable salt and a well-formed challenge; the
        // stand-in verifier is worked out for every name so that both cost the same time.
        const std::string stand_in = derived_verifier(secret, acc);
        ch->salt = ch->real ? salt : derived_salt(secret, acc);
        ch->session = std::make_unique<srp::ServerSession>(ch->real ? verifier : stand_in);
        return ch;
      },
      [this, peer, ticket](std::shared_ptr<Challenge> ch) {
        auto h = hello_.find(peer);
        // A newer hello has replaced the ticket, or the peer has left and its entry was erased;
        // either way this result is thrown away.
        if (h == hello_.end() || h->second != ticket) return;
        hello_.erase(h);
        // Both texts must be read before the challenge is moved into the map on the next line.
        const std::string salt = ch->salt, nonce = ch->session->public_hex();
        challenges_[peer] = std::move(*ch);
        send(peer, call::s_challenge, {Value(salt), Value(nonce)});
      });
}

// Takes the second step of a login. A creation stores the verifier and logs in after the write; a
// normal login has its proof checked on a worker and logs in from the callback.
void NetServer::c_login(uint32_t peer, const ValueList& a) {
  auto it = challenges_.find(peer);
  std::optional<Challenge> ch;
  if (it != challenges_.end()) {
    ch = std::move(it->second);
    // The challenge is used up whatever happens next, so each attempt has to start again with
    // c_hello.
    challenges_.erase(it);
  }
  auto acc = normalize_account(a[0].as_text());
  if (!ch || !acc || *acc != ch->acc) return login_result(peer, false, msg::RETRY);
  // A connection logs in once; a second account on it would orphan the first.
  if (players_.count(peer)) return login_result(peer, false, msg::ALREADY_ON);
  const std::string addr = host_->peer_address(peer);
  const std::string pair = addr + " " + *acc;
  // Three counts apply: the account from anywhere, the account from this address, and the address
  // over all accounts. They are checked before the worker is given anything to do.
  if (recent_failures(fails_, *acc) >= opt_.fail_limit ||
      recent_failures(pair_fails_, pair) >= opt_.pair_fail_limit ||
      recent_failures(addr_fails_, addr) >= opt_.address_fail_limit)
    return login_result(peer, false, msg::TOO_MANY);

  if (ch->create) {
    const std::string& verifier = a[2].as_text();
    // The name was free at the hello, but another connection may have taken it since.
    if (!srp::valid_verifier(verifier) || accounts_.exists(*acc))
      return login_result(peer, false, msg::CREATE_FAILED);
    if (!change_allowed(peer)) return login_result(peer, false, msg::TOO_FAST);
    count_change(peer);
    accounts_.create(*acc, ch->salt, verifier, now());
    log::printf("SERVIDOR conta criada pelo jogo: %s", acc->c_str());
    return after_write(peer, [this, peer, acc = *acc, pair] { finish_login(peer, acc, pair, Value::dict()); });
  }
  // proof = A ":" M1, both lower-case hex; checked on a worker. The proof is checked for every
  // name, so a missing account answers as late as a real one.
  const uint64_t ticket = ++tickets_;
  verifying_[peer] = ticket;
  // Shared because a challenge owns its session through a unique_ptr and cannot be copied into the
  // worker's function.
  auto shared = std::make_shared<Challenge>(std::move(*ch));
  off_loop(
      [shared, proof = a[1].as_text()] {
        Verdict v;
        size_t colon = proof.find(':');
        v.proof_ok = colon != std::string::npos &&
                     shared->session->verify(shared->acc, shared->salt,
                                             std::string_view(proof).substr(0, colon),
                                             std::string_view(proof).substr(colon + 1));
        if (v.proof_ok) v.server_proof = shared->session->server_proof();
        return v;
      },
      [this, peer, ticket, acc = *acc, pair, addr, real = shared->real](Verdict v) {
        auto w = verifying_.find(peer);
        if (w == verifying_.end() || w->second != ticket) return;
        verifying_.erase(w);
        if (!(v.proof_ok && real && accounts_.exists(acc))) {
          add_failure(fails_, acc);
          add_failure(pair_fails_, pair);
          add_failure(addr_fails_, addr);
          return login_result(peer, false, msg::WRONG_LOGIN);
        }
        finish_login(peer, acc, pair, Value::dict({{"proof", Value(v.server_proof)}}));
      });
}

void NetServer::finish_login(uint32_t peer, const std::string& acc, const std::string& pair,
                             Value data) {
  // A good login clears the failures of the account and of its pair with the address. Those of the
  // address alone stay until they age out.
  fails_.erase(acc);
  pair_fails_.erase(pair);
  // Checked again here because time has passed on a worker or in a write, and the account or the
  // peer may have logged in meanwhile. acc_peer_ and players_ are filled together below and
  // emptied together in on_disconnect.
  if (acc_peer_.count(acc) || players_.count(peer)) return login_result(peer, false, msg::ALREADY_ON);
  ServerPlayer& p = players_[peer];
  p = ServerPlayer{};
  p.acc = acc;
  acc_peer_[acc] = peer;
  accounts_.set_current(acc, -1);
  log::printf("SERVIDOR login: %s (peer %u)", acc.c_str(), unsigned(peer));
  data["slots"] = accounts_.slot_list(acc);
  login_result(peer, true, "", std::move(data));
}

// Makes an account without a connection. done gets an empty text on success, after the account has
// been written, or the reason for the refusal.
void NetServer::create_account(std::string_view acc_in, std::string_view pw, std::string_view email,
                               std::function<void(std::string)> done) {
  auto acc = normalize_account(acc_in);
  if (!acc) return done(msg::BAD_ACCOUNT);
  // Counted in characters, not bytes, so an accented letter counts once.
  size_t n = utf8::length(pw);
  if (n < 6 || n > 64) return done(msg::BAD_PASSWORD);
  if (accounts_.exists(*acc)) return done(msg::ACCOUNT_EXISTS);
  const std::string salt = srp::random_hex(12);
  // The password hash (Argon2id, about 0.1 s) runs on a worker.
  off_loop(
      [acc = *acc, password = std::string(pw), salt]() mutable {
        srp::Bytes x = srp::derive_private(acc, password, salt);
        // Wipes the worker's own copy; a plain fill just before the string dies could be optimised
        // away.
        sodium_memzero(password.data(), password.size());
        return x.empty() ? std::string() : srp::make_verifier(x);
      },
      [this, acc = *acc, salt, mail = utf8::cut(utf8::trim(clean_text(email)), 120),
       done = std::move(done)](std::string verifier) {
        if (verifier.empty()) return done(msg::CREATE_FAILED);
        if (accounts_.exists(acc)) return done(msg::ACCOUNT_EXISTS);  // made meanwhile
        accounts_.create(acc, salt, verifier, now(), mail);
        after_write(0, [done] { done({}); });
      });
}

// ---- character slots -------------------------------------------------------------------------

void NetServer::c_create_char(uint32_t peer, ServerPlayer& p, const ValueList& a) {
  auto fail = [&](const char* m) {
    send(peer, call::s_char_result, {Value(false), Value(m), Value::dict()});
  };
  const int64_t slot = a[3].as_int();
  if (slot < 0 || slot >= SLOTS) return fail(msg::BAD_SLOT);
  if (accounts_.character(p.acc, int(slot))) return fail(msg::SLOT_TAKEN);
  const std::string name = utf8::trim(a[0].as_text());
  if (!valid_char_name(name)) return fail(msg::BAD_NAME);
  if (accounts_.name_taken(name)) return fail(msg::NAME_TAKEN);
  const std::string& cls = a[1].as_text();
  if (!data::find_class(cls)) return fail(msg::BAD_CLASS);
  if (!change_allowed(peer)) return fail(msg::TOO_FAST);
  count_change(peer);
  Value rec = Value::dict({{"name", Value(name)},
                           {"cls", Value(cls)},
                           {"app", clean_appearance(a[2], name)},
                           {"save", Value("")},
                           {"level", Value(1)}});
  accounts_.put_character(p.acc, int(slot), rec);
  accounts_.set_current(p.acc, int(slot));
  (*accounts_.find(p.acc))["slot"] = Value(slot);
  // Registers the name for the account; c_delete_char gives it back with release_name.
  accounts_.own_name(name, p.acc);
  log::printf("SERVIDOR personagem criado: %s (%s) na conta %s, espaço %d", name.c_str(),
              cls.c_str(), p.acc.c_str(), int(slot + 1));
  after_write(peer, [this, peer, rec] { send(peer, call::s_char_result, {Value(true), Value(""), rec}); });
}

void NetServer::c_select_char(uint32_t peer, ServerPlayer& p, const ValueList& a) {
  const int64_t slot = a[0].as_int();
  // The range is tested on the 64-bit number before the cast, since a value such as 4294967296
  // would otherwise become slot 0.
  Value* c = slot >= 0 && slot < SLOTS ? accounts_.character(p.acc, int(slot)) : nullptr;
  if (!c) {
    send(peer, call::s_char_result, {Value(false), Value(msg::SLOT_EMPTY), Value::dict()});
    return;
  }
  accounts_.set_current(p.acc, int(slot));
  (*accounts_.find(p.acc))["slot"] = Value(slot);
  send(peer, call::s_char_result, {Value(true), Value(""), *accounts_.character(p.acc, int(slot))});
}

void NetServer::c_delete_char(uint32_t peer, ServerPlayer& p, const ValueList& a) {
  const int64_t slot = a[0].as_int();
  Value* c = slot >= 0 && slot < SLOTS ? accounts_.character(p.acc, int(slot)) : nullptr;
  if (!c) return;
  // Copied because the record is cleared below while the name is still needed for the log.
  const std::string name = c->get_text("name");
  if (utf8::to_lower(utf8::trim(a[1].as_text())) != utf8::to_lower(name)) {
    send(peer, call::s_slots, {accounts_.slot_list(p.acc), Value(msg::NAME_MISMATCH)});
    return;
  }
  if (!change_allowed(peer)) {
    send(peer, call::s_slots, {accounts_.slot_list(p.acc), Value(msg::TOO_FAST)});
    return;
  }
  count_change(peer);
  accounts_.release_name(name);
  accounts_.clear_slot(p.acc, int(slot));
  // No character is current after a deletion, even if another slot had been selected, so the
  // client must select again before entering.
  accounts_.set_current(p.acc, -1);
  log::printf("SERVIDOR personagem apagado: %s na conta %s", name.c_str(), p.acc.c_str());
  after_write(peer, [this, peer, slots = accounts_.slot_list(p.acc)] {
    send(peer, call::s_slots, {slots, Value("")});
  });
}

// ---- in the world ----------------------------------------------------------------------------

void NetServer::c_enter(uint32_t peer, ServerPlayer& p) {
  Value* c = accounts_.current_character(p.acc);
  if (!c) return;
  const double t = now();
  p.name = c->get_text("name");
  p.cls = c->get_text("cls");
  p.app = c->get("app");
  const Value& lvl = c->get("level");
  p.level = lvl.is_number() ? lvl.as_int(1) : 1;
  p.pos = glm::vec3(0.0f);
  p.yaw = 0.0;
  p.anim = 0;
  p.mount.clear();
  p.inst.clear();
  p.region = "campos";
  p.region_stale = false;
  p.in_world = true;
  p.t = t;
  p.move_budget = MOVE_BUDGET_MAX;
  p.state_tokens = STATE_BURST;
  p.corrected = false;
  p.placed = false;
  // The player appears where its save put it.
  allow_teleport(p);
  p.chat_t = 0.0;
  p.sus = 0;
  p.relay_slot = relay_.join(peer, player_info(p));
  log::printf("SERVIDOR entrou no mundo: %s", clean_text(p.name).c_str());
  double hour = 17.0;
  // The first part that knows the hour decides it; 17 is used when none does.
  for (auto* q : parts_)
    if (auto h = q->hour_now()) {
      hour = *h;
      break;
    }
  send(peer, call::s_time, {Value(hour)});
  send(peer, call::s_clock, {Value(t)});
  for (auto* q : parts_) q->send_econ(peer);
}

void NetServer::allow_teleport(ServerPlayer& p, std::string inst) {
  p.tp_until = now() + TELEPORT_WINDOW;
  // Cleaned and cut exactly as c_state treats the client's tag, because the two are compared for
  // equality there.
  p.tp_inst = utf8::cut(clean_text(inst), 40);
}

void NetServer::c_teleport(ServerPlayer& p) {
  const double t = now();
  // respawn_t is the time of the last return that c_state accepted, not of the last notice.
  // Repeated notices just reopen the window until one is used.
  if (t - p.respawn_t < RESPAWN_INTERVAL) return;
  p.respawn_until = t + RESPAWN_WINDOW;
}

// True only while the window is open, for a state without an instance tag, within RESPAWN_RADIUS
// of the spawn point measured on the ground. It changes nothing; c_state closes the window when it
// takes the move.
bool NetServer::respawn_due(ServerPlayer& p, glm::vec3 pos, const std::string& inst, double t) const {
  if (!world_ || t >= p.respawn_until || !inst.empty()) return false;
  const glm::vec3 sp = world_->spawn_point();
  return std::hypot(double(pos.x) - sp.x, double(pos.z) - sp.z) <= RESPAWN_RADIUS;
}

// Judges a reported position and takes it, ignores it or sends the player back. A state may be a
// due teleport, a return to the spawn point, a step too long for the budget, one too many for the
// rate, or an ordinary step, tested in that order.
void NetServer::c_state(uint32_t peer, ServerPlayer& p, const StateReport& a) {
  const glm::vec3 pos = a.pos;
  // The height test is written as a negated <= so that NaN, for which every comparison is false,
  // is refused too.
  if (!std::isfinite(pos.x) || !std::isfinite(pos.z) || std::fabs(pos.x) > 6000.0f ||
      std::fabs(pos.z) > 6000.0f || !(std::fabs(pos.y) <= 400.0f))
    return;
  const double yaw = a.yaw;
  if (!std::isfinite(yaw)) return;
  // Both allowances refill from the server's own clock, whatever the client's rate.
  const double t = now();
  // Never negative, so a clock set back does not drain the allowances. p.t moves on even when the
  // state is refused below, so no stretch of time is credited twice.
  const double since = std::max(0.0, t - p.t);
  p.t = t;
  p.state_tokens = std::min(STATE_BURST, p.state_tokens + since * STATE_RATE_SLACK / TICK);
  // The budget is distance in hand. If MAX_SPEED were 20, a budget of 3 would grow to 5 after 0.1
  // seconds; a step of 4 then leaves 1, while a step of 6 is refused.
  p.move_budget = std::min(MOVE_BUDGET_MAX, p.move_budget + since * MAX_SPEED);
  const bool in_rate = p.state_tokens >= 1.0;
  if (in_rate) p.state_tokens -= 1.0;
  const double dist = std::hypot(double(pos.x) - p.pos.x, double(pos.z) - p.pos.z);
  std::string inst = utf8::cut(clean_text(a.inst), 40);
  if (in_rate && t < p.tp_until && inst == p.tp_inst) {
    // The teleport the server made due: taken once, from wherever the player stood.
    p.tp_until = 0.0;
    p.move_budget = MOVE_BUDGET_MAX;
  } else if (in_rate && dist > p.move_budget && respawn_due(p, pos, inst, t)) {
    // The hero came back at the world's spawn point: taken once, in the open world only.
    p.respawn_until = 0.0;
    p.respawn_t = t;
    p.move_budget = MOVE_BUDGET_MAX;
    inst = p.inst;
  } else if (dist > p.move_budget) {
    // Too far for the budget: the player is put back. A state beyond the rate is not counted,
    // and a run of them gets one correction until a state is accepted again.
    if (in_rate) {
      ++p.sus;
      ++p.mv_sus;
      // Logs the 1st, 21st, 41st refusal and so on, to keep a long run from filling the log.
      if (p.mv_sus % 20 == 1)
        log::printf("SERVIDOR movimento recusado: %s (%.1f m em %.2f s)", clean_text(p.name).c_str(),
                    dist, since);
    }
    if (in_rate || !p.corrected) send(peer, call::s_correct, {Value(p.pos)});
    p.corrected = true;
    return;
  } else if (!in_rate) {
    return;  // beyond the state rate: ignored
  } else {
    // An instance tag the server did not let the player enter is not taken.
    inst = p.inst;
    p.move_budget -= dist;
  }
  p.corrected = false;
  p.placed = true;
  p.pos = pos;
  p.yaw = yaw;
  p.anim = int(std::clamp<int64_t>(a.anim, 0, 7));
  p.mount = utf8::cut(clean_text(a.mount), 20);
  p.inst = std::move(inst);
  // The region is not looked up here, as states come often; region_of does it when a chat line
  // needs it.
  p.region_stale = true;
  relay_.place(p.relay_slot, PlayerState{int64_t(peer), p.pos, p.yaw, p.anim, p.mount}, p.inst.empty());
}

void NetServer::c_save(uint32_t peer, ServerPlayer& p, const Value& data, size_t bytes) {
  // A save over the cap is refused at once: the stored save and a waiting one stay.
  CutSave cut;
  if (!cut_save(peer, p, data, cut)) return;
  // Saves closer together than the minimum interval wait; only the newest is kept.
  if (now() - p.save_t < opt_.save_min_interval) {
    if (!p.save_waiting) waiting_saves_.push_back(peer);
    // The data is kept as it came, because store_waiting_save cuts it later against whatever is
    // stored by then.
    p.save_waiting = data;
    return;
  }
  // This save is newer than one still waiting, which must not be stored over it later.
  p.save_waiting.reset();
  put_save(p, cut);
}

void NetServer::store_waiting_save(uint32_t peer, ServerPlayer& p) {
  if (!p.save_waiting) return;
  Value d = std::move(*p.save_waiting);
  // Cleared before the cut, so a save refused for its size is not tried again.
  p.save_waiting.reset();
  // Cut again against the save stored meanwhile.
  CutSave cut;
  if (cut_save(peer, p, d, cut)) put_save(p, cut);
}

bool NetServer::cut_save(uint32_t peer, ServerPlayer& p, const Value& data, CutSave& out) {
  Value* c = accounts_.current_character(p.acc);
  if (!c) return false;
  auto stored = decode_blob(c->get_text("save"));
  // An unreadable stored save counts as none, and validate_save then allows level 3 at most. With
  // a stored level of 10, a claimed 30 becomes 15.
  const Value prev = stored && stored->is_dict() ? *stored : Value::dict();
  out.save = validate_save(data, prev, p.cls, &out.dropped);
  // The cap is on the stored form, so every stored save also fits the wire on its way back.
  out.bytes = encode(out.save);
  if (out.bytes.size() <= SAVE_MAX_BYTES) return true;
  log::printf("SERVIDOR salvamento de %s recusado: %zu bytes (máximo %zu)",
              clean_text(p.name).c_str(), out.bytes.size(), SAVE_MAX_BYTES);
  send(peer, call::s_notice_log, {Value(msg::SAVE_TOO_BIG)});
  return false;
}

void NetServer::put_save(ServerPlayer& p, const CutSave& cut) {
  Value* c = accounts_.current_character(p.acc);
  if (!c) return;
  if (!cut.dropped.empty()) {
    std::string list;
    for (const auto& d : cut.dropped) list += (list.empty() ? "" : ", ") + d;
    log::printf("SERVIDOR salvamento de %s: descartado %s", clean_text(p.name).c_str(), list.c_str());
  }
  // The level is also kept beside the save, where c_enter reads it without decoding the save.
  const int64_t level = cut.save.get_int("level", 1);
  (*c)["save"] = Value(encode_blob(cut.bytes));
  (*c)["level"] = Value(level);
  if (p.level != level) {
    p.level = level;
    relay_.set_info(p.relay_slot, player_info(p));
  }
  // Starts the minimum interval that c_save and tick measure. The change is only marked, and
  // reaches the file with the next write.
  p.save_t = now();
  accounts_.mark_dirty();
}

void NetServer::c_chat(uint32_t peer, ServerPlayer& p, const ValueList& a) {
  const std::string& ch = a[0].as_text();
  if (!is_public_channel(ch)) return;
  const double t = now();
  if (t - p.chat_t < 0.8) {
    send(peer, call::s_notice, {Value(msg::CHAT_SLOW)});
    return;
  }
  // Set before the text is looked at, so an empty line also starts the 0.8 second wait.
  p.chat_t = t;
  const std::string text = utf8::cut(utf8::trim(clean_text(a[1].as_text())), 140);
  const std::string who = clean_text(p.name);
  log::printf("CHAT [%s] %s: %s", ch.c_str(), who.c_str(), text.c_str());
  if (text.empty()) return;
  const bool regional = ch == "Região";
  const std::string region = regional ? region_of(p) : std::string();
  // Encoded once, and the same bytes go to each receiver, the sender included.
  auto bytes = calls().encode(call::s_chat, {Value(ch), Value(p.name), Value(text)});
  for (auto& [id, q] : players_)
    if (q.in_world && (!regional || region_of(q) == region))
      host_->send(id, transport::Channel::Reliable, bytes);
}

const std::string& NetServer::region_of(ServerPlayer& p) {
  // Looks the region up only if the position changed since the last call, so many states between
  // two chat lines cost one lookup.
  if (p.region_stale && world_) p.region = std::string(terrain::region_id(world_->region_at(p.pos.x, p.pos.z)));
  p.region_stale = false;
  return p.region;
}

// ---- position relay --------------------------------------------------------------------------

void NetServer::broadcast() {
  if (!host_) return;
  HostOut out{*host_};
  relay_.tick(out);
  for (auto* q : parts_) q->relay_ticked();
}

// ---- connection ends -------------------------------------------------------------------------

void NetServer::on_disconnect(uint32_t peer) {
  // Dropping these entries is what cancels work in progress: callbacks from workers and queued
  // answers find no matching number and do nothing.
  conn_.erase(peer);
  challenges_.erase(peer);
  hello_.erase(peer);
  verifying_.erase(peer);
  // Only the connection's own count goes. The one for the address stays, so reconnecting does not
  // reset it.
  changes_.erase("peer " + std::to_string(peer));
  auto it = players_.find(peer);
  if (it == players_.end()) return;
  ServerPlayer& p = it->second;
  // Must come while the player still exists, and the parts are told before the record goes, so
  // they can still look the player up.
  store_waiting_save(peer, p);
  log::printf("SERVIDOR saiu: %s", clean_text(p.in_world ? p.name : p.acc).c_str());
  for (auto* q : parts_) q->peer_left(peer);
  // A player who logged in but never entered the world has no slot to give back.
  if (p.relay_slot != Relay::NO_SLOT) {
    HostOut out{*host_};
    relay_.leave(p.relay_slot, out);
  }
  acc_peer_.erase(p.acc);
  players_.erase(it);
  accounts_.write_soon();
}

}  // namespace vo::net
