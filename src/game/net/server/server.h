// The dedicated server's side of the Net service: accounts and login, character slots, the
// in-world handlers, the position relay and the save schedule. Runs on the main thread, each
// handler to completion; the transport's socket work runs on a pump thread of its own between
// the main thread's turns (see platform/transport/pump.h).
#pragma once
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

#include "core/clock.h"
#include "core/value.h"
#include "game/net/server/accounts.h"
#include "game/net/payloads.h"
#include "game/net/server/relay.h"
#include "game/net/protocol.h"
#include "game/net/server/srp_server.h"
#include "game/terrain/world.h"
#include "platform/scene/node.h"
#include "platform/transport/host.h"
#include "platform/transport/pump.h"

namespace vo::net {

struct ServerOptions {
  uint16_t port = PORT;
  std::filesystem::path save_dir;  // the server's data folder
  std::string bind_address;        // empty: every address
  double fail_window = 300.0;      // seconds a failed login counts
  int fail_limit = 6;              // failures per account name within the window
  // Failures per (address, account name) within the window: one address guessing at one
  // account is held like the account itself, while other accounts from it still log in.
  int pair_fail_limit = 6;
  int address_fail_limit = 600;    // failures per address as a whole within the window
  size_t max_fail_keys = 20000;    // names or addresses tracked at most
  int hello_limit = 120;           // login openings per address per minute (0: no limit)
  // Accounts write countdown for frequent changes (saves, economy), at most: shorter when the
  // writes are long, so that a kill loses at most `loss_window` seconds of changes (the
  // countdown, one write still running and the write that takes the change).
  double save_interval = 5.0;
  double loss_window = 10.0;
  // Creations and deletions (accounts and characters) per connection and per address a minute.
  int change_limit_peer = 10;
  int change_limit_address = 60;
  double save_min_interval = SAVE_MIN_INTERVAL;  // shortest time between two stored saves of one player
  double market_tick = 20.0;  // seconds between the market's expiry, top-up and write
  // The web site: its port (0 or less: none), the public address its status names, the
  // downloads and site folders (empty: beside the program) and the seconds a request may take
  // to arrive.
  int web_port = 8091;
  std::string web_public;
  std::filesystem::path web_downloads, web_site;
  double web_timeout = 15.0;
};

// The movement check: a distance budget over the server's clock. It refills at MAX_SPEED per
// second up to MOVE_WINDOW seconds of running plus MOVE_SLACK; each accepted state spends its
// horizontal distance. States come at most STATE_BURST at once and refill at
// STATE_RATE_SLACK times the client's rate (one per TICK); the rest are ignored.
constexpr double MOVE_WINDOW = 1.5;
constexpr double MOVE_SLACK = 2.5;
constexpr double MOVE_BUDGET_MAX = MAX_SPEED * MOVE_WINDOW + MOVE_SLACK;
constexpr double STATE_BURST = 5.0;
constexpr double STATE_RATE_SLACK = 1.5;
// How long a teleport the server made due waits for the state that arrives there.
constexpr double TELEPORT_WINDOW = 5.0;
// A client's teleport notice opens only the way back to the world's spawn point (where a dead
// or fallen hero comes back in the open world): the first state within RESPAWN_WINDOW seconds
// that stands within RESPAWN_RADIUS of it (x, z) with no instance tag, at most once per
// RESPAWN_INTERVAL seconds.
constexpr double RESPAWN_WINDOW = 4.0;
constexpr double RESPAWN_RADIUS = 3.0;
constexpr double RESPAWN_INTERVAL = 5.0;

// One logged-in connection.
struct ServerPlayer {
  std::string acc;
  std::string name;
  bool in_world = false;
  std::string cls;
  Value app;
  int64_t level = 1;
  glm::vec3 pos{0.0f};
  double yaw = 0.0;
  int anim = 0;
  std::string mount, inst;
  // The region of `pos` (regional chat), worked out when asked for after a move (region_of).
  std::string region = "campos";
  bool region_stale = false;
  double t = 0.0, tp_until = 0.0, chat_t = 0.0;
  // The teleport due until tp_until: the first state with this instance tag may be anywhere.
  std::string tp_inst;
  // The way back to the spawn point, open until respawn_until; respawn_t is when it was last taken.
  double respawn_until = 0.0, respawn_t = -1e18;
  // Movement budget (world units) and state allowance, both refilled from `t`.
  double move_budget = 0.0, state_tokens = 0.0;
  bool corrected = false;  // a correction was sent since the last accepted state
  // A state was accepted since entering: until then `pos` is no place of the player's, and the
  // relay neither shows the player nor shows it anyone.
  bool placed = false;
  // Its slot in the position relay while in the world.
  uint32_t relay_slot = Relay::NO_SLOT;
  int sus = 0, mv_sus = 0;
  int64_t trade_invite = 0;
  int inst_hits = 0, far_hits = 0;
  // Saves: the time of the last stored one and a later one waiting for the minimum interval.
  double save_t = -1e18;
  std::optional<Value> save_waiting;
};

// A server part that owns some of the economy, monsters, market and trade. Every call is
// optional; the server hands each call to every registered part.
class ServerParts {
 public:
  virtual ~ServerParts() = default;
  // Loads the part's files from the data folder at start, before the port opens; false stops
  // the start (a file that is there but cannot be read is never written over).
  virtual bool load_files(const std::filesystem::path& save_dir) { return true; }
  virtual void hit(uint32_t peer, int64_t id, double dmg) {}
  virtual void econ_op(uint32_t peer, const std::string& op, const Value& args) {}
  virtual void market_op(uint32_t peer, const std::string& op, const Value& args) {}
  virtual void trade_op(uint32_t peer, const std::string& op, const Value& args) {}
  // Sends the character's economy state after entering.
  virtual void send_econ(uint32_t peer) {}
  virtual void peer_left(uint32_t peer) {}
  // The position relay's broadcast has run (once each TICK); what a part sends now goes
  // out with the tick's state batches.
  virtual void relay_ticked() {}
  // The server's hour of day, or nothing when no part keeps a clock.
  virtual std::optional<double> hour_now() { return std::nullopt; }
};

// The service as a node of the server's scene tree ("Net"); the server parts (economy,
// monsters, market, web) are its children and reach it through their parent.
class NetServer : public Node {
 public:
  NetServer();
  ~NetServer() override;

  // Prepares the data folder and its secret, loads the accounts and opens the port.
  // Returns 0 on success; otherwise prints why and returns a non-zero code.
  int start(const ServerOptions& opt);
  bool started() const { return host_ != nullptr; }
  uint16_t port() const { return host_ ? host_->port() : 0; }
  const std::filesystem::path& save_dir() const { return opt_.save_dir; }

  // Hands the transport to its pump thread for up to wait_ms (it sends what was queued and
  // receives; what arrives ends the wait within a few milliseconds), then handles what arrived. The main thread holds the
  // transport from the end of one poll to the start of the next.
  void poll(uint32_t wait_ms);
  // One frame: broadcast timer, saves waiting for their interval, accounts write countdown.
  void tick(double dt);
  // The scene tree's frame calls tick.
  void process(double dt) override { tick(dt); }
  // Stores the saves waiting for their interval and writes the accounts now on this thread (a
  // clean stop); prints a line and keeps them dirty when the write fails. Changes while running go to the accounts' background writer.
  bool persist();

  // Creates an account directly (web registration). `done` gets an empty text on success, else
  // the message: at once for a broken rule, else on the main thread once the password hash,
  // worked out on a worker, is stored.
  void create_account(std::string_view acc, std::string_view pw, std::string_view email,
                      std::function<void(std::string)> done);

  // Registers a server part (each part implements the calls it owns); a part removes itself
  // before it goes.
  void add_part(ServerParts* part) { parts_.push_back(part); }
  void remove_part(ServerParts* part) { std::erase(parts_, part); }
  // The generated continent (monster and gather spots for the server parts); null before start.
  const terrain::World* world() const { return world_.get(); }
  void set_clock(std::function<double()> now) { now_ = std::move(now); }
  double now() const { return now_(); }

  // ---- for the server parts ----
  // A teleport the server itself knows is due (the entry into the world, an accepted respawn,
  // a waystone, a portal, an instance entry): the player's first state within TELEPORT_WINDOW
  // seconds that carries `inst` as its instance tag is accepted wherever it is, and `inst`
  // becomes the player's instance tag. Clients cannot open this door themselves.
  void allow_teleport(ServerPlayer& p, std::string inst = {});
  bool send(uint32_t peer, uint16_t id, const ValueList& args);
  // Sends a call of one list argument made of entries encoded beforehand
  // (CallTable::encode_value), through one reused buffer.
  bool send_list(uint32_t peer, uint16_t id, std::span<const std::span<const uint8_t>> entries);
  ServerPlayer* player(uint32_t peer);
  // The materials the server knows the player holds: those of the stored character save (a
  // save waiting for its interval is stored first, so the newest one counts).
  Value held_materials(uint32_t peer);
  // Adds signed counts (material id -> units) to the stored save's materials; an entry that
  // reaches 0 goes.
  void change_materials(uint32_t peer, const Value& delta);
  const std::unordered_map<uint32_t, ServerPlayer>& players() const { return players_; }
  AccountStore& accounts() { return accounts_; }
  transport::Host* host() { return host_.get(); }
  // CPU seconds of the transport's pump thread (0 before start).
  double pump_cpu_seconds() const { return pump_ ? pump_->cpu_seconds() : 0.0; }
  // Calls refused by the table (malformed, unknown, wrong direction, arity or type).
  uint64_t refused_calls() const { return refused_; }

 private:
  struct Challenge {
    std::string acc, salt;
    bool create = false;
    bool real = false;  // an account with a usable verifier
    std::unique_ptr<srp::ServerSession> session;
  };

  void on_event(const transport::Event& ev);
  void on_call(uint32_t peer, const transport::Call& c, size_t bytes);
  void on_disconnect(uint32_t peer);
  void login_result(uint32_t peer, bool ok, const std::string& msg, Value data = Value::dict());

  void c_hello(uint32_t peer, const ValueList& a);
  void c_login(uint32_t peer, const ValueList& a);
  void c_create_char(uint32_t peer, ServerPlayer& p, const ValueList& a);
  void c_select_char(uint32_t peer, ServerPlayer& p, const ValueList& a);
  void c_delete_char(uint32_t peer, ServerPlayer& p, const ValueList& a);
  void c_enter(uint32_t peer, ServerPlayer& p);
  void c_state(uint32_t peer, ServerPlayer& p, const StateReport& a);
  void c_teleport(ServerPlayer& p);
  // Whether a state at `pos` with tag `inst` is the respawn the client's notice announced.
  bool respawn_due(ServerPlayer& p, glm::vec3 pos, const std::string& inst, double t) const;
  void c_save(uint32_t peer, ServerPlayer& p, const Value& data, size_t bytes);
  // A sent save after the server's cut: the kept record, its stored bytes, the fields dropped.
  struct CutSave {
    Value save;
    std::vector<uint8_t> bytes;
    std::vector<std::string> dropped;
  };
  // Cuts a sent save against the stored one; false (with the notice) when it is over the cap.
  bool cut_save(uint32_t peer, ServerPlayer& p, const Value& data, CutSave& out);
  void put_save(ServerPlayer& p, const CutSave& cut);
  // Stores the save waiting for its interval, if there is one.
  void store_waiting_save(uint32_t peer, ServerPlayer& p);
  void c_chat(uint32_t peer, ServerPlayer& p, const ValueList& a);
  // The world's region at the player's accepted position.
  const std::string& region_of(ServerPlayer& p);
  void broadcast();

  // Failure lists: recent failure times per key, pruned on use and bounded in size.
  int recent_failures(std::unordered_map<std::string, std::deque<double>>& m, const std::string& key,
                      double window = -1.0);
  void add_failure(std::unordered_map<std::string, std::deque<double>>& m, const std::string& key,
                   size_t keep = 0, double window = -1.0);
  // Creations and deletions: whether one more is allowed now for the peer and its address,
  // and the counting of one that happened.
  bool change_allowed(uint32_t peer);
  void count_change(uint32_t peer);
  // Runs `fn` on the main thread once the accounts file holds every change made so far, and
  // only while the connection `peer` (0: none) is the same: an answer that tells a client its
  // account or character was made or deleted is true on disk.
  void after_write(uint32_t peer, std::function<void()> fn);
  // The end of a successful login: the connection's ServerPlayer and the slot list.
  void finish_login(uint32_t peer, const std::string& acc, const std::string& pair, Value data);
  // Runs work() on the scene's workers and done(result) on the main thread afterwards, only
  // while the server lives: password hashing and big-number arithmetic never hold the loop.
  template <class F, class D>
  void off_loop(F work, D done);
  bool load_secret();

  ServerOptions opt_;
  std::unique_ptr<transport::Host> host_;
  // The host's socket work; declared after the host, so that it ends first.
  std::unique_ptr<transport::Pump> pump_;
  std::unique_ptr<terrain::World> world_;
  AccountStore accounts_;
  std::string secret_;
  std::unordered_map<uint32_t, ServerPlayer> players_;
  std::unordered_map<std::string, uint32_t> acc_peer_;
  Relay relay_;
  std::vector<uint8_t> packet_;  // the bytes of a list call being sent
  std::unordered_map<uint32_t, Challenge> challenges_;
  // Work on a worker for a connection: the ticket of its newest login opening and of its login
  // check; a result whose ticket is no longer there (superseded, connection gone) is dropped.
  std::unordered_map<uint32_t, uint64_t> hello_, verifying_;
  uint64_t tickets_ = 0;
  // Each standing connection's ticket, and the answers waiting for the accounts write.
  std::unordered_map<uint32_t, uint64_t> conn_;
  struct WrittenAnswer {
    uint64_t changes;
    uint32_t peer;
    uint64_t conn;
    std::function<void()> fn;
  };
  std::vector<WrittenAnswer> after_write_;
  std::unordered_map<std::string, std::deque<double>> fails_, pair_fails_, addr_fails_, hellos_,
      changes_;
  std::vector<ServerParts*> parts_;
  // Connections whose player has a save waiting for its interval (one may stand twice).
  std::vector<uint32_t> waiting_saves_;
  std::function<double()> now_;
  // The relay's broadcast once each TICK of frame time (the time past it not carried over).
  Every relay_every_{TICK};
  double save_cd_ = 30.0;
  uint64_t refused_ = 0;
};

}  // namespace vo::net
