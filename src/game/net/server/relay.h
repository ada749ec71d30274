// The position relay: every 0.1 s each player in the world is told who came into its view (the
// other's info, before any state of the same tick), who left it, and the states of those in
// view in one batch of at most one datagram, nearest first. When the states of all in view do not
// fit one datagram, those that waited longest since their last state go in first (newcomers
// before all), then the nearest of the rest fill the room, and what is left goes on a following
// tick: each player's view is a stream of one datagram a tick. A player is in view of another
// when both stand placed in the open world, their 48-unit cells are at most one apart on each
// axis and they are at most VIEW units apart horizontally.
//
// The relay keeps what it needs of each player in a slot of its own, filled as the server
// accepts states: the state entry and the info call are encoded once (when they change) for all
// viewers, and a tick walks dense arrays. Who came and who left is found by marking slots, so a
// tick sorts nothing but each viewer's list of those in view by distance, and allocates nothing
// once its buffers have grown.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/value.h"
#include "game/net/payloads.h"
#include "game/net/server/relay_grid.h"
#include "platform/transport/host.h"

namespace vo::net {

class Relay {
 public:
  // Where the relay's calls go: the whole call's bytes for one peer, on the call's channel.
  class Out {
   public:
    virtual ~Out() = default;
    virtual void send(uint32_t peer, transport::Channel ch, std::span<const uint8_t> packet) = 0;
  };
  static constexpr uint32_t NO_SLOT = UINT32_MAX;

  Relay();

  // A player entering the world: its slot, unplaced (it sees nobody and nobody sees it) until its
  // first place(). `info` is its s_player_info record (name, cls, app, level).
  uint32_t join(uint32_t peer, const Value& info);
  // The info sent from now on to those who see it come into view.
  void set_info(uint32_t slot, const Value& info);
  // An accepted state; `open_world` is false inside an instance.
  void place(uint32_t slot, const PlayerState& state, bool open_world);
  // A player leaving: everyone who holds its info is told it is gone, and its slot is freed.
  void leave(uint32_t slot, Out& out);
  // One broadcast to every player in the world.
  void tick(Out& out);

  // The slots in use and the peers a slot's player holds the info of (nearest first as of the
  // last tick).
  size_t members() const { return members_ - free_.size(); }
  std::vector<uint32_t> known_peers(uint32_t slot) const;

 private:
  struct Member {
    uint32_t peer = 0;
    bool live = false;    // the slot is in use
    bool listed = false;  // placed in the open world
    float x = 0.0f, z = 0.0f;
    std::vector<uint8_t> entry;  // the state entry, wire form
    std::vector<uint8_t> info;   // the whole s_player_info call
    std::vector<uint8_t> gone;   // the whole s_player_gone call
    // The slots whose info this player holds: known_n of them from known_at in known_ (in
    // known_next_ once this tick has told it).
    uint32_t known_at = 0, known_n = 0;
  };
  // A slot whose info a viewer holds, and the tick that last sent the viewer its state (0: none).
  struct Known {
    uint32_t slot;
    uint32_t sent;
  };
  std::span<Known> known_of(const Member& m) { return {known_.data() + m.known_at, m.known_n}; }

  // Tells viewer slot `s` who came, who went and the states of those in near_.
  void tell(uint32_t s, Out& out);
  // Fills batch_ and the viewer's known list from order_ when its view does not fit one datagram.
  void pick_batch(const Member& v);

  std::vector<Member> slots_;
  size_t members_ = 0;  // slots made
  std::vector<uint32_t> free_;
  RelayGrid grid_;
  // Per slot, the stamp of the last viewer that had it in view and that held its info, its key in
  // that viewer's list and the tick that last sent that viewer its state.
  std::vector<uint64_t> seen_mark_, known_mark_;
  std::vector<RelayGrid::Near> key_;
  std::vector<uint32_t> sent_;
  // The view of the viewer being told, nearest first, when it does not fit one datagram: listing,
  // slot, the tick that last sent its state, its entry's bytes and the ticks it waited (at most
  // MOST_AGE).
  static constexpr uint32_t MOST_AGE = 255;
  struct InView {
    uint32_t at, slot, sent, size, age;
  };
  std::vector<InView> view_;
  // The bytes of the view by age, all 0 between two viewers.
  std::array<uint32_t, MOST_AGE + 1> by_age_{};
  uint64_t stamp_ = 0;
  uint32_t tick_ = 0;  // ticks run, counted from 1
  std::vector<RelayGrid::Near> near_, order_;
  // Every player's known slots in one array, in the order the players were told; a tick writes
  // them anew into the other array and the two change places.
  std::vector<Known> known_, known_next_;
  std::vector<std::span<const uint8_t>> batch_;
  std::vector<uint8_t> packet_;
  size_t call_overhead_ = 0;
  transport::Channel info_ch_, gone_ch_, states_ch_;
};

}  // namespace vo::net
