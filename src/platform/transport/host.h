// A datagram transport over ENet: one listening host with many peers, or a client host with one
// or more outgoing connections. Channel 0 is reliable and ordered, channel 1 unreliable and
// sequenced (an older packet than one already delivered is dropped). Peer ids are our own and
// never reused within a run; a client's first connection is peer 1.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

namespace vo::transport {

class SocketBatch;

enum class Channel : uint8_t { Reliable = 0, Unreliable = 1 };
constexpr size_t CHANNELS = 2;
// The largest payload that travels in one datagram without being split (the link's 1400-byte
// packet less the transport's headers, with room to spare): an unreliable call above it is
// lost whole when any one of its fragments is.
constexpr size_t MAX_DATAGRAM = 1200;

// Time-out of one connection: retry limit factor and the minimum and maximum in milliseconds;
// and how long the connection may go without an acknowledgement from its peer before the host
// pings it (a ping is a reliable command: its acknowledgement keeps the time-out from running
// out while only unreliable data flows, and refreshes the round-trip time).
struct Timeout {
  uint32_t limit = 32;
  uint32_t min_ms = 5000;
  uint32_t max_ms = 30000;
  uint32_t ping_ms = 500;
};

struct Event {
  enum class Kind { Connect, Disconnect, Receive };
  Kind kind = Kind::Receive;
  uint32_t peer = 0;
  // Disconnect: true when the connection had stood (false: an attempt that never connected).
  bool was_connected = false;
  Channel channel = Channel::Reliable;
  std::vector<uint8_t> data;
};

// What a datagram carries, by the first of these that it holds: data sent unreliably (the state
// streams), data sent reliably (every other call), a ping, acknowledgements alone, or anything
// else (connection set-up and teardown, throttle settings, bytes that are not the transport's).
enum class DatagramKind : uint8_t { Unreliable, Reliable, Ping, Ack, Other };
inline constexpr size_t DATAGRAM_KINDS = 5;
const char* datagram_kind_name(DatagramKind kind);
// Reads the transport's header and commands of a datagram as it travels.
DatagramKind datagram_kind(std::span<const uint8_t> datagram);

// A host's datagrams and their bytes (the transport's headers included, IP's and UDP's not).
struct Traffic {
  uint64_t datagrams_sent = 0, datagrams_received = 0;
  uint64_t bytes_sent = 0, bytes_received = 0;
  // The datagrams received by kind, while counting them is on (Host::count_kinds).
  std::array<uint64_t, DATAGRAM_KINDS> received{};
  // The system calls that sent and received them, and the datagrams the kernel refused to send
  // (a full send buffer; lost as on the wire).
  uint64_t send_calls = 0, receive_calls = 0, send_failed = 0;
};

// Resolves a host name (or dotted address) to an IPv4 address in dotted form; blocks.
std::optional<std::string> resolve_ipv4(std::string_view host);
// True when the text is a literal IPv4 address.
bool is_ipv4_literal(std::string_view host);

class Host {
 public:
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // A server host bound to `port` on all addresses (port 0: any free port) for at most
  // `max_peers` connections. Null on failure, with the reason in `error`.
  static std::unique_ptr<Host> listen(uint16_t port, size_t max_peers, std::string* error = nullptr,
                                      std::string_view bind_address = {});
  // A client host able to hold up to `max_connections` outgoing connections.
  static std::unique_ptr<Host> client(size_t max_connections = 1, std::string* error = nullptr);

  // Starts a connection (client hosts); `host` is a name or dotted address. Returns the new
  // peer id, or 0 when the address does not resolve or no connection slot is free.
  uint32_t connect(std::string_view host, uint16_t port, Timeout timeout = {});

  // Waits up to `wait_ms` for the next event (0: only what is ready). False when none. A
  // received packet's bytes go into `ev.data`, whose storage is reused from call to call.
  bool poll(Event& ev, uint32_t wait_ms = 0);
  // The next event already received, without servicing the socket (no pass over the peers).
  bool take_ready(Event& ev);
  // Queues bytes for a peer; false when the peer is unknown or not connected. Packets of at
  // most MAX_DATAGRAM bytes take a block of the host's own pool (kept for reuse once the packet
  // is sent or acknowledged), so a tick's many batches cost no heap allocation for their bytes.
  bool send(uint32_t peer, Channel ch, std::span<const uint8_t> data);
  // Queues bytes for every connected peer on the channel.
  void broadcast(Channel ch, std::span<const uint8_t> data);
  // Sends what is queued without waiting for events.
  void flush();
  // While on, send() only copies a packet aside (a pooled block and one entry in a list); the
  // transport takes the packets, in the order sent, at the next flush, poll or disconnect. A host
  // pumped on another thread holds its sends so, so that the transport's own allocations for
  // them are made and freed on that thread. Turning it off hands over what was held.
  void hold_sends(bool on);
  // Graceful disconnect (the peer gets a Disconnect event; ours comes later through poll),
  // or at once without notice when `now`.
  void disconnect(uint32_t peer, bool now = false);
  void set_timeout(uint32_t peer, Timeout timeout);
  // Ends every connection after what is queued has been delivered, waiting up to wait_ms
  // (blocks; events received meanwhile are dropped).
  void close(uint32_t wait_ms = 300);

  bool is_connected(uint32_t peer) const { return connected_.count(peer) != 0; }
  size_t connected_count() const { return connected_.size(); }
  // Dotted IPv4 address of a peer, empty for an unknown peer.
  std::string peer_address(uint32_t peer) const;
  // The bound port (a listening host), or 0.
  uint16_t port() const { return port_; }
  // Largest packet a peer may send us; bigger ones end that connection.
  void set_max_packet(size_t bytes);
  uint64_t bytes_sent() const;
  uint64_t bytes_received() const;
  Traffic traffic() const;
  // Counts the received datagrams by kind (a look at each one's header as it arrives).
  void count_kinds(bool on);
  // From now on the datagrams sent in one pass go to the kernel together, up to
  // SocketBatch::BATCH in one system call, and those received are taken in as many at a time.
  void batch_io();
  // The socket, to wait on it, and whether datagrams already taken from it wait for a poll.
  int socket_fd() const;
  bool input_waiting() const;
  // True when send() held packets that the next flush or poll hands to the transport.
  bool has_held_sends() const { return !held_.empty(); }

 private:
  Host();
  uint32_t id_of(_ENetPeer* p);
  bool next_event(Event& ev, uint32_t wait_ms, bool service);
  // Moves the transport's own counters (32-bit, which a busy server would overflow) into ours.
  void take_counters();
  // Hands the held packets to the transport.
  void submit_held();
  _ENetHost* host_ = nullptr;
  uint16_t port_ = 0;
  uint32_t next_id_ = 1;
  std::unordered_map<uint32_t, _ENetPeer*> peers_;
  std::unordered_set<uint32_t> connected_;
  Traffic traffic_;
  bool counting_ = false;
  // Blocks of MAX_DATAGRAM bytes for outgoing packets: every block made, and those free. Packets
  // that still hold blocks return them when the transport frees them, so the pool is destroyed
  // after the transport's host.
  struct Pool;
  std::unique_ptr<Pool> pool_;
  // The socket's system calls.
  std::unique_ptr<SocketBatch> io_;
  // Packets held by send() while holding is on: a pooled block's bytes, or (for one longer than a
  // block) a transport packet made at once.
  struct Held {
    _ENetPeer* peer;
    uint8_t channel;
    uint8_t* block;  // null for a packet made at once
    uint32_t size;
    void* packet;
  };
  bool holding_ = false;
  std::vector<Held> held_;
};

}  // namespace vo::transport
