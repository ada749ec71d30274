// The auction house as the client sees it ("auction", a child of the world hub): the listings
// the auction window shows, the collection box, the recent sales and the operations to list,
// buy, cancel and collect. Offline it simulates a market of sellers near the hero's level;
// online it is a thin client of the server's global market, each answer replacing its state.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "core/rng.h"
#include "core/value.h"
#include "game/actors/hero_state.h"
#include "game/data/items.h"
#include "platform/scene/node.h"
#include "platform/scene/signal.h"

namespace vo::services {
class Sounds;
}

namespace vo::world {

// One listing: exactly one of `item` and `mat` (with `count`).
struct ListingRecord {
  int64_t id = 0;
  std::string seller;
  int64_t price = 1;
  double left = 0.0;  // seconds until it ends
  bool mine = false;
  std::optional<data::ItemRecord> item;
  std::string mat;
  int64_t count = 0;

  Value to_value() const;
  // nullopt when the record holds neither an item nor a material.
  static std::optional<ListingRecord> from_value(const Value& v);
};

// What the auction reaches outside itself: the hero, the server's market and the player's log.
struct AuctionLinks {
  std::function<actors::HeroState*()> hero;
  std::function<bool()> online;
  std::function<bool(const std::string&, const Value&)> market_op;
  // A log line; no colour: the log's default.
  std::function<void(const std::string&, std::optional<glm::vec4>)> log;
  services::Sounds* sounds = nullptr;
};

class Auction : public Node {
 public:
  static constexpr double TAX = 0.05;
  static constexpr double DURATION = 1800.0;  // an own offline listing
  static constexpr int MAX_MINE = 12;
  static constexpr int NPC_MIN = 24;     // simulated listings kept offline
  static constexpr int NPC_START = 26;   // made when the auction starts
  static constexpr double STEP = 10.0;   // seconds per simulation step
  static constexpr size_t SOLD_KEEP = 8;

  Signal<std::string> changed;  // after each server state (online)

  explicit Auction(AuctionLinks links, uint64_t seed);

  std::vector<ListingRecord> listings;
  int64_t to_collect = 0;
  int64_t box_items = 0;
  Value box_mats = Value::dict();
  std::deque<std::string> sold_log;
  int64_t next_id = 1;
  double tick = 0.0;
  std::string last_msg;

  bool online() const { return links_.online && links_.online(); }
  void browse();
  int mine_count() const;
  static int64_t fair_price(const ListingRecord& l);
  static std::string label(const ListingRecord& l);
  static std::string category(const ListingRecord& l);
  bool list_item(int bag_i, int64_t price);
  bool list_mat(const std::string& mat, int64_t count, int64_t price);
  // "" on success, "…" when sent to the server, else the refusal.
  std::string buy(int64_t id);
  void cancel(int64_t id);
  int64_t collect();
  // A market state from the server.
  void on_server(const Value& state, const std::string& msg);
  // The offline simulation: one step per STEP seconds gathered.
  void step(double dt);
  void process(double dt) override { step(dt); }

 private:
  void npc_listing();
  void give_back(const ListingRecord& l);
  ListingRecord* find_listing(int64_t id);

  AuctionLinks links_;
  Pcg32 rng_;
};

}  // namespace vo::world
