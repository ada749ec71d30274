// Player trade on the server: two players standing together invite, offer bag items and gold,
// lock, confirm, and the server checks everything again and swaps both sides in one step. Any
// new offer unlocks both sides. Run by the market part; the bags and purses are the economy's.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/value.h"
#include "game/net/server/econ.h"
#include "game/net/server/rate.h"
#include "game/net/server/server.h"

namespace vo::net {

inline constexpr double TRADE_DIST = 14.0;      // inviting; the swap allows twice this
inline constexpr int TRADE_MAX_ITEMS = 6;
// Trade operations per connection within TRADE_OPS_WINDOW seconds, and invitations within
// TRADE_INVITE_WINDOW seconds.
inline constexpr int TRADE_OPS = 30;
inline constexpr double TRADE_OPS_WINDOW = 10.0;
inline constexpr int TRADE_INVITES = 5;
inline constexpr double TRADE_INVITE_WINDOW = 30.0;

namespace msg {
inline constexpr const char* TOO_MANY_OPS = "Muitas operações seguidas. Espere um pouco.";
}

class Trade {
 public:
  Trade(NetServer& net, Econ& econ) : net_(net), econ_(econ) {}

  void op(uint32_t peer, const std::string& name, const Value& args);
  // Ends the peer's open trade, if any (before its record goes).
  void peer_left(uint32_t peer);
  bool in_trade(uint32_t peer) const { return trades_.count(peer) > 0; }

 private:
  struct Offer {
    std::vector<int> items;          // bag places, distinct, in the order given
    int64_t gold = 0;
    std::vector<std::string> snap;   // each place's item in full text form when offered
  };
  struct Record {
    uint32_t a = 0, b = 0;
    std::map<uint32_t, Offer> offer;
    std::map<uint32_t, bool> lock, ok;
    uint32_t other(uint32_t p) const { return p == a ? b : a; }
  };

  Value view(const Record& r, uint32_t side, bool theirs);
  void send_state(const Record& r);
  void end(std::shared_ptr<Record> r, const std::string& message);
  void swap(std::shared_ptr<Record> r);
  void notice(uint32_t peer, const std::string& text);

  NetServer& net_;
  Econ& econ_;
  std::map<uint32_t, std::shared_ptr<Record>> trades_;
  RateLimit ops_{TRADE_OPS, TRADE_OPS_WINDOW};
  RateLimit invites_{TRADE_INVITES, TRADE_INVITE_WINDOW};
};

}  // namespace vo::net
