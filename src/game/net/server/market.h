// The global market ("Market", a child of Net): every player on the server lists, buys, cancels
// and collects in one market. Sales pay 95 % into the seller's collection box, which also takes
// back cancelled and expired goods; simulated sellers keep about 40 listings on offer. The
// market lives in "market.bin" in the data folder, written whole (temporary file, fsync,
// rename) on a worker at most once per tick. The same part runs player trade (trade.h).
#pragma once
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/rng.h"
#include "core/value.h"
#include "game/data/items.h"
#include "game/net/server/econ.h"
#include "game/net/server/rate.h"
#include "game/net/server/server.h"
#include "game/net/server/trade.h"
#include "platform/jobs/worker_pool.h"
#include "platform/scene/node.h"

namespace vo::net {

inline constexpr double MARKET_TAX = 0.05;
inline constexpr double LISTING_DURATION = 172800.0;  // 48 h
inline constexpr int MAX_LISTINGS = 12;                // per account
inline constexpr int64_t MAX_PRICE = 5000000;
inline constexpr int64_t MAX_MAT_COUNT = 999;
inline constexpr int NPC_TARGET = 40;
inline constexpr int NPC_PER_TICK = 8;
inline constexpr double MARKET_TICK = 20.0;
inline constexpr size_t HISTORY_KEEP = 40;
inline constexpr size_t HISTORY_SENT = 12;
// Listings of other sellers in one answer (a page); one's own always come too.
inline constexpr size_t LIST_PAGE = 200;
// Market operations per connection: at most this many in MARKET_OPS_WINDOW seconds.
inline constexpr int MARKET_OPS = 20;
inline constexpr double MARKET_OPS_WINDOW = 10.0;

inline constexpr std::string_view NPC_SELLERS[] = {"Aldric", "Mirela", "Torvan", "Seren",
                                                   "Kael",   "Brisa",  "Odran",  "Lunara",
                                                   "Garrik", "Yssa",   "Fenwick", "Talia"};

// One stored listing: an item or a number of units of a material.
struct Listing {
  int64_t id = 0;
  std::string acc;     // the seller's account; empty for a simulated listing
  std::string seller;  // the name shown
  std::optional<data::ItemRecord> item;
  std::string mat;
  int64_t count = 0;
  int64_t price = 1;
  double t = 0.0;  // Unix time the listing started
  bool npc = false;

  Value to_value() const;
  // nullopt when the record is not a listing (no item nor material, bad numbers).
  static std::optional<Listing> from_value(const Value& v);
  // What was sold, as the history and the notices name it.
  std::string what() const;
};

// One account's collection box.
struct CollectionBox {
  int64_t gold = 0;
  std::vector<data::ItemRecord> items;
  Value mats = Value::dict();  // material id -> units

  Value to_value() const;
  static CollectionBox from_value(const Value& v);
};

struct Sale {
  std::string what;
  int64_t price = 0;
  double t = 0.0;
};

class Market : public Node, public ServerParts {
 public:
  // Registers with `net`; `seed` feeds the simulated sellers; `tick` is the seconds between
  // expiry, top-up and writing.
  Market(NetServer& net, Econ& econ, uint64_t seed, double tick = MARKET_TICK);
  ~Market() override;

  // ---- ServerParts ----
  // Loads "market.bin"; false (the server does not start) when it is there but unreadable.
  bool load_files(const std::filesystem::path& save_dir) override;
  void market_op(uint32_t peer, const std::string& op, const Value& args) override;
  void trade_op(uint32_t peer, const std::string& op, const Value& args) override;
  void peer_left(uint32_t peer) override;
  void process(double dt) override;

  // Expiry, simulated listings and the write, as every tick runs them.
  void tick_now();
  // Writes the market file now on this thread (a clean stop); false when the write failed.
  bool save_now();
  // The market state for `acc`: own listings, a page of the others, the box and the history.
  Value state_for(const std::string& acc, size_t page = 0);
  void send(uint32_t peer, const std::string& msg = {}, size_t page = 0);

  const std::map<int64_t, Listing>& listings() const { return listings_; }
  int64_t next_id() const { return next_id_; }
  Trade& trade() { return trade_; }

 private:
  int own_listings(const std::string& acc) const;
  CollectionBox& box(const std::string& acc);
  void to_box(const Listing& l);
  void top_up();
  void npc_listing();
  Value whole_value() const;
  void start_write();
  // Runs one operation; false for an unknown name (no answer).
  bool run(uint32_t peer, ServerPlayer& p, EconState& st, const std::string& op, const ValueList& a,
           std::string& msg, Value& mats_back, size_t& page);

  NetServer& net_;
  Econ& econ_;
  Trade trade_;
  Pcg32 rng_;
  double tick_, tick_t_ = 0.0;
  std::filesystem::path file_;
  std::map<int64_t, Listing> listings_;
  std::map<std::string, CollectionBox> boxes_;
  std::deque<Sale> history_;
  int64_t next_id_ = 1;
  bool changed_ = false;
  TaskHandle<bool> writing_;
  RateLimit ops_{MARKET_OPS, MARKET_OPS_WINDOW};
};

}  // namespace vo::net
