// The server's economy: the authority over every character's gold, ether, potions, bag and
// equipment online. The "Econ" child of Net keeps the state of every player in the world, runs
// the economy operations clients ask for with c_econ, stores the state with the character after
// each one and answers s_econ with the whole public state and a message. It reuses the hero's own
// rules (bag, equipment, forge, item making), so the server and the offline hero agree.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/rng.h"
#include "core/value.h"
#include "game/actors/hero_state.h"
#include "game/net/server/server.h"
#include "platform/scene/node.h"

namespace vo::net {

inline constexpr int BAG = actors::BAG_SIZE;
inline constexpr double PENDING_TTL = 180.0;
inline constexpr double WINDOW = 600.0;
inline constexpr int64_t LOCAL_GOLD_GRANT = 400;
inline constexpr int64_t LOCAL_GOLD_WINDOW = 4000;
inline constexpr int64_t LOCAL_ETHER_GRANT = 60;
inline constexpr int64_t LOCAL_ETHER_WINDOW = 300;
inline constexpr int64_t LOCAL_ITEMS_WINDOW = 40;
inline constexpr int64_t POTIONS_WINDOW = 30;
inline constexpr int64_t CHEAP_SHOP_WINDOW = 20;
inline constexpr int64_t CHEAP_SHOP_PRICE = 50;
inline constexpr double REPEAT_CD = 600.0;

// One character's economy: the purse, bag and equipment held in a hero state (so the hero's
// rules apply to it as they are) and the payment time of every quest paid.
struct EconState {
  actors::HeroState hero;
  Value quests = Value::dict();  // quest id -> Unix time of its last payment

  // The public state: gold, ether, potions, bag (24 entries) and eq.
  Value public_value() const;
  // The stored form (the public state and the quests).
  Value to_value() const;
  // A stored state for a character of class `cls`; nullopt when it is not a record.
  static std::optional<EconState> from_value(const Value& v, const std::string& cls);
  // A new character's state: 3 potions, a common level-1 weapon and chest piece.
  static EconState fresh(const std::string& cls, Pcg32& rng);
};

// A kill reward as the monsters roll it, for add_pending.
struct RolledReward {
  int64_t gold = 0, ether = 0;
  std::vector<data::ItemRecord> items;
};

class Econ : public Node, public ServerParts {
 public:
  // Registers itself with `net` and removes itself when it goes; `seed` feeds its rolls.
  Econ(NetServer& net, uint64_t seed);
  ~Econ() override;

  // The player's state: the cached one, else the stored one, else a new one.
  EconState& state_of(uint32_t peer, ServerPlayer& p);
  // Stores the cached state into the current character record.
  void persist(uint32_t peer, ServerPlayer& p);
  // Sends s_econ with the public state and `msg`.
  void send(uint32_t peer, const std::string& msg = {});
  // Turns a kill reward into pending loot; answers the loot list.
  Value add_pending(uint32_t peer, ServerPlayer& p, const RolledReward& reward);

  void econ_op(uint32_t peer, const std::string& op, const Value& args) override;
  void send_econ(uint32_t peer) override;
  void peer_left(uint32_t peer) override;

 private:
  struct Pending {
    double t = 0.0;
    int64_t gold = 0, ether = 0;
    std::optional<data::ItemRecord> item;
  };
  struct Cached {
    EconState st;
    std::map<int64_t, Pending> pending;
    std::vector<std::optional<data::ItemRecord>> stock;
  };
  // Rate windows: per account and key, the [time, amount] uses of the last WINDOW seconds. They
  // live with the account, so a reconnection does not open them again.
  using Window = std::vector<std::pair<double, int64_t>>;
  bool allow(const std::string& acc, const std::string& key, int64_t amount, int64_t limit);
  // A new item built from a few fields of a record a client sent (never the record itself).
  std::optional<data::ItemRecord> remake(const Value& src, const std::string& cls, int max_ilvl,
                                         int max_rarity);
  // Runs one operation; false when it ends silently (no storing, no answer).
  bool run(uint32_t peer, ServerPlayer& p, Cached& c, const std::string& op, const ValueList& a,
           std::string& msg);

  NetServer& net_;
  Pcg32 rng_;
  int64_t loot_ids_ = 0;
  std::unordered_map<uint32_t, Cached> cache_;
  std::unordered_map<std::string, std::map<std::string, Window>> windows_;
  // Per account, quest id -> the last payment on any of its characters.
  std::unordered_map<std::string, std::map<std::string, double>> quest_paid_;
};

}  // namespace vo::net
