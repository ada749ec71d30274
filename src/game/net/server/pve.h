// The open-world monsters on the server ("Pve", a child of Net): one shared life per monster
// spot of the generated continent (network id = the spot's index, as on every client), the
// damage players report within a per-player allowance, the shares of a kill's reward, the
// respawns and the twice-a-second states. It also keeps the server's day clock. The monsters'
// movement and attacks stay on each client.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "core/rng.h"
#include "game/net/server/econ.h"
#include "game/net/server/server.h"
#include "platform/scene/node.h"

namespace vo::net {

inline constexpr double RESPAWN = 40.0;
inline constexpr double DAY_LENGTH = 2880.0;
inline constexpr double EPOCH = 1794700000.0;
inline constexpr double MOB_CELL = 48.0;
inline constexpr double MOB_VIEW = 60.0;
inline constexpr double MAX_DIST = 80.0;
inline constexpr double SHARE_MIN = 0.15;

// The day clock's hour (0 <= h < 24) at Unix time `now`, and whether it is night then.
double hour_at(double now);
bool night_at(double now);

struct Mob {
  int64_t id = 0;
  std::string kind;
  int level = 1;
  glm::vec3 pos{0.0f};
  bool alive = true;
  std::string region;
  double respawn_at = 0.0;
  std::map<uint32_t, double> dmg;  // peer -> damage since the last spawn
  bool night = false;
  double hp = 0.0, max = 0.0;
  int64_t xp = 0;
};

class Pve : public Node, public ServerParts {
 public:
  // Registers with `net`; the monsters are built from the server's world at the first frame
  // after the server started (or by server_start).
  Pve(NetServer& net, Econ& econ, uint64_t seed);
  ~Pve() override;

  void server_start();
  const std::vector<Mob>& mobs() const { return mobs_; }
  double hour() const { return hour_at(net_.now()); }
  bool is_night() const { return night_at(net_.now()); }

  void hit(uint32_t peer, int64_t id, double dmg) override;
  void peer_left(uint32_t peer) override;
  std::optional<double> hour_now() override { return hour(); }
  // The monster states go out twice a second, with every MOB_SEND_TICKS-th relay broadcast, so
  // that they travel in the datagram of the tick's state batch.
  static constexpr int MOB_SEND_TICKS = 5;
  void relay_ticked() override;
  void process(double dt) override;

 private:
  struct Bucket {
    double tok = 0.0, t = 0.0;
  };
  void stats(Mob& m);
  void die(Mob& m);
  void send_states();
  RolledReward roll(const Mob& m, const ServerPlayer& p, int64_t& xp);

  NetServer& net_;
  Econ& econ_;
  Pcg32 rng_;
  std::vector<Mob> mobs_;
  // The monsters by cell of MOB_CELL units: cell (x0 + i, z0 + j)'s ids are
  // cell_mobs_[cell_start_[i * h + j] .. cell_start_[i * h + j + 1]).
  int64_t cells_x0_ = 0, cells_z0_ = 0, cells_w_ = 0, cells_h_ = 0;
  std::vector<uint32_t> cell_start_, cell_mobs_;
  std::unordered_map<uint32_t, Bucket> buckets_;
  // A send round's monster entries, each encoded once for every player near it: the bytes, each
  // monster's place in them (offset and length; no length: not encoded this round), and one
  // player's list, kept from round to round.
  std::vector<uint8_t> entry_bytes_;
  std::vector<std::pair<uint32_t, uint32_t>> entry_at_;
  std::vector<int64_t> near_;
  std::vector<std::span<const uint8_t>> batch_;
  double respawn_t_ = 0.0;
  int relay_ticks_ = 0;
  bool built_ = false;
};

}  // namespace vo::net
