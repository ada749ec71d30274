// The client's side of the Net service: finds and connects to the game server (with one retry
// at the fallback address), runs the login, forwards the slot requests, enters the world, keeps
// the server informed ten times a second and applies what the server sends through the
// world's hooks. Offline nothing is sent and every in-world operation answers false.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <glm/vec3.hpp>

#include "core/clock.h"
#include "core/value.h"
#include "game/net/char_save.h"
#include "game/net/payloads.h"
#include "game/net/protocol.h"
#include "game/net/settings.h"
#include "game/net/srp.h"
#include "platform/scene/signal.h"
#include "platform/transport/host.h"

namespace vo::net {

// What the client side calls on the running world (the world hub implements it). Every call
// has a harmless default so that a world can offer only what it has.
class NetWorldHooks : public SaveWorld {
 public:
  // Player state as sent with c_state.
  virtual double player_yaw() const { return 0.0; }
  virtual int anim_code() const { return 0; }
  virtual std::string mount_id() const { return {}; }
  virtual std::string instance_tag() const { return {}; }
  virtual std::string region() const { return "campos"; }
  // Receivers of server calls.
  virtual void correct_player(glm::vec3 pos) {}  // put there with zero velocity
  virtual bool has_chat() const { return false; }
  virtual void say(const std::string& ch, const std::string& who, const std::string& text) {}
  virtual void apply_econ(const Value& st, const std::string& msg) {}
  virtual void set_stock(const Value& list) {}
  virtual void mobs_update(const Value& batch) {}  // MobState entries
  virtual void mob_dead(int64_t id, const Value& reward) {}
  virtual void set_hour(double h) {}
  virtual void set_event_clock_offset(double offset) {}
  virtual void message(const std::string& text, double seconds = 2.5) {}
  virtual void log_msg(const std::string& text, glm::vec3 colour) {}
  virtual void add_materials(const Value& mats) {}
  // Other players' avatars.
  virtual void add_remote(int64_t id, const Value& info) {}
  virtual void remove_remote(int64_t id) {}
  virtual void remote_state(int64_t id, glm::vec3 pos, double yaw, int anim, const std::string& mount) {}
};

class NetClient {
 public:
  explicit NetClient(ClientSettings settings = {});
  ~NetClient();

  // ---- signals ----
  Signal<bool, std::string, Value> login_result;
  Signal<bool, std::string, Value> char_result;
  Signal<Value, std::string> slots_updated;
  Signal<> connection_lost;
  Signal<Value, std::string> market_updated;
  Signal<Value, std::string> trade_updated;
  Signal<int64_t, std::string> trade_invited;

  // ---- operations ----
  const std::string& default_server() const { return settings_.default_server; }
  void login(std::string_view address, std::string_view acc, std::string_view pw, bool create);
  void disconnect_from_server();
  void create_char(const std::string& cname, const std::string& cls, const Value& app);
  void select_char(int i);
  void delete_char(int i, const std::string& cname);
  // Enters the world with the character record answered by the server; the world must stay
  // valid until leave_world() or disconnect_from_server().
  void enter_world(NetWorldHooks* w, const Value& char_data);
  void leave_world() { world_ = nullptr; }
  void save_now();
  void note_teleport();
  void send_chat(const std::string& ch, const std::string& text);
  void send_hit(int64_t id, double dmg);
  bool econ(const std::string& op_name, const Value& args = Value::list());
  bool market_op(const std::string& op_name, const Value& args = Value::list());
  bool trade_op(const std::string& op_name, const Value& args = Value::list());

  // One frame: what the transport has, then the state, region and save timers.
  void process(double dt, uint32_t wait_ms = 0);

  // ---- state ----
  bool online() const { return online_; }
  bool connected() const { return connected_; }
  const std::string& my_acc() const { return my_acc_; }
  const Value& slots() const { return slots_; }
  int slot() const { return slot_; }
  void set_slot(int s) { slot_ = s; }
  double clock_offset() const { return clock_offset_; }
  const std::string& last_host() const { return last_host_; }
  uint16_t last_port() const { return last_port_; }
  ClientSettings& settings() { return settings_; }
  // Peer ids of the other players whose avatars are shown.
  const std::map<int64_t, bool>& remotes() const { return remotes_; }

 private:
  struct Credentials {
    std::string acc, pw;
    bool create = false;
    void wipe();
  };
  void connect_to(const std::string& host, uint16_t port, Credentials creds);
  void on_connected();
  void on_connect_failed();
  void on_lost();
  void on_call(const transport::Call& c);
  bool send(uint16_t id, const ValueList& args);
  bool in_world_call(uint16_t id, const std::string& op, const Value& args);
  void clear_remotes();
  bool world_ok() const { return world_ != nullptr; }

  ClientSettings settings_;
  std::unique_ptr<transport::Host> host_;
  uint32_t server_ = 0;
  bool online_ = false, connected_ = false;
  std::string my_acc_;
  Value slots_ = Value::list();
  int slot_ = 0;
  double clock_offset_ = 0.0;
  NetWorldHooks* world_ = nullptr;
  std::map<int64_t, bool> remotes_;
  std::optional<Credentials> pending_, secret_, retry_;
  std::unique_ptr<srp::ClientSession> session_;
  bool awaiting_proof_ = false;
  std::string last_host_;
  uint16_t last_port_ = PORT;
  // The state report once each TICK of frame time (the time past it not carried over).
  Every send_every_{TICK};
  double save_t_ = 30.0;
  std::string last_region_;
};

// The client's one Net service, created on first use and living for the whole run.
NetClient& service();

}  // namespace vo::net
