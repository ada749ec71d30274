/*
 * Wraps an ENet host so that callers deal in numeric peer ids, events and byte spans instead of
 * ENet's peers and packets. The listen and client factories build the ENet host. connect, or a
 * Connect event for an unknown peer, gives the peer an id kept both in peers_ and in the peer's
 * user data. Outgoing bytes pass through send, either straight to ENet or into held_ until
 * submit_held hands them over; incoming ones surface through next_event, which poll and take_ready
 * share. Packet bytes live in blocks that ENet gives back when it frees a packet, so the pool has
 * to outlive the ENet host.
 */
#include "platform/transport/host.h"

#include "platform/transport/small_blocks.h"
#include "platform/transport/socket_batch.h"

#include <enet/enet.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace vo::transport {

namespace {

// Runs before ENet is used by listen, client and resolve_ipv4, and does its work once however many
// threads or hosts call it. The deinitialiser is registered only after a successful start.
void init_enet() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Its small objects come from per-thread free lists (small_blocks.h) instead of the heap.
    ENetCallbacks heap{};
    // Both callbacks are set together because ENet frees through one what it took through the
    // other.
    heap.malloc = &small_blocks::take;
    heap.free = &small_blocks::give;
    if (enet_initialize_with_callbacks(ENET_VERSION, &heap) == 0) std::atexit(enet_deinitialize);
  });
}

// The address is in network byte order, as ENet keeps it and in_addr expects it, so it is copied
// without swapping. The result is empty if it cannot be formatted.
std::string dotted(enet_uint32 host) {
  char buf[INET_ADDRSTRLEN] = {};
  in_addr a{};
  a.s_addr = host;
  if (!inet_ntop(AF_INET, &a, buf, sizeof buf)) return {};
  return buf;
}

// The socket's receive buffer holds what arrives while the owner's loop is busy elsewhere (a
// server's relay tick, say): 1 KiB a connection (a small datagram's cost in the kernel) and never
// less than the transport's own 256 KiB. The system's limit (net.core.rmem_max) caps it.
void size_receive_buffer(ENetHost* h, size_t connections) {
  // 100 connections ask for 102,400 bytes and are raised to the 262,144 minimum; 1000 ask for
  // 1,024,000 and get that figure.
  const size_t bytes = std::clamp<size_t>(connections * 1024, ENET_HOST_RECEIVE_BUFFER_SIZE, 8u << 20);
  enet_socket_set_option(h->socket, ENET_SOCKOPT_RCVBUF, int(bytes));
}

// The counters of the host whose transport runs on this thread: the transport's callback for
// each received datagram names only the transport's host.
thread_local std::array<uint64_t, DATAGRAM_KINDS>* counting_kinds = nullptr;

// ENet calls this from inside enet_host_service. The pointer is null except during the service
// made by next_event, so datagrams taken in by close() are not counted by kind.
int count_kind(ENetHost* h, ENetEvent*) {
  if (counting_kinds) ++(*counting_kinds)[size_t(datagram_kind({h->receivedData, h->receivedDataLength}))];
  return 0;  // the transport handles the datagram as usual
}

}  // namespace

const char* datagram_kind_name(DatagramKind kind) {
  switch (kind) {
    case DatagramKind::Unreliable: return "unreliable";
    case DatagramKind::Reliable: return "reliable";
    case DatagramKind::Ping: return "ping";
    case DatagramKind::Ack: return "ack";
    case DatagramKind::Other: return "other";
  }
  return "other";
}

// Walks the commands packed into the datagram, noting which sorts occur, and picks the kind at the
// end by precedence. Anything that does not parse exactly to its last byte is Other.
DatagramKind datagram_kind(std::span<const uint8_t> d) {
  if (d.size() < 2) return DatagramKind::Other;
  // The first two bytes are big-endian and carry flags in their high bits beside the peer id.
  const uint16_t peer_field = uint16_t(d[0] << 8 | d[1]);
  // The commands of a compressed datagram cannot be read without unpacking it.
  if (peer_field & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return DatagramKind::Other;
  // The sent time is present only when its flag is set: the commands start at byte 4 with it and
  // at byte 2 without it.
  size_t at = peer_field & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME ? sizeof(ENetProtocolHeader) : 2;
  bool unreliable = false, reliable = false, ping = false, ack = false, other = false, any = false;
  while (at + sizeof(ENetProtocolCommandHeader) <= d.size()) {
    const uint8_t number = d[at] & ENET_PROTOCOL_COMMAND_MASK;
    // The range check comes before the size lookup, and a size of 0 is refused below, so each
    // round of the loop moves forward.
    const size_t size = number < ENET_PROTOCOL_COMMAND_COUNT ? enet_protocol_command_size(number) : 0;
    if (size == 0 || at + size > d.size()) return DatagramKind::Other;
    // Every command that carries data ends its fixed part with the data's length.
    size_t data = 0;
    switch (number) {
      case ENET_PROTOCOL_COMMAND_SEND_RELIABLE:
      case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE:
      case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED:
      case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
      case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT: {
        // The length follows the 4-byte command header directly in a reliable send; the other data
        // commands put a 2-byte field in between. Both offsets lie inside the fixed part, already
        // checked to fit.
        const size_t len_at = number == ENET_PROTOCOL_COMMAND_SEND_RELIABLE ? 4 : 6;
        data = size_t(d[at + len_at] << 8 | d[at + len_at + 1]);
        // Plain fragments belong to reliable packets; unreliable ones have a command of their own.
        const bool sure = number == ENET_PROTOCOL_COMMAND_SEND_RELIABLE || number == ENET_PROTOCOL_COMMAND_SEND_FRAGMENT;
        (sure ? reliable : unreliable) = true;
        break;
      }
      case ENET_PROTOCOL_COMMAND_PING: ping = true; break;
      case ENET_PROTOCOL_COMMAND_ACKNOWLEDGE: ack = true; break;
      default: other = true; break;
    }
    any = true;
    // A reliable send with 10 bytes of data has a fixed part of 6, so one starting at byte 4 moves
    // the position to 20.
    at += size + data;
  }
  // A data length that runs past the end leaves the position beyond the size, and stray trailing
  // bytes leave it short; both fail this test, as does a header without commands.
  if (!any || at != d.size()) return DatagramKind::Other;
  // The order decides mixed datagrams: a ping with an acknowledgement is Ping, a ping with a
  // connection command is Other, and unreliable data outranks everything.
  if (unreliable) return DatagramKind::Unreliable;
  if (reliable) return DatagramKind::Reliable;
  if (other) return DatagramKind::Other;
  if (ping) return DatagramKind::Ping;
  return ack ? DatagramKind::Ack : DatagramKind::Other;
}

// The blocks list owns the memory and the free list only points into it. Growing the owner list
// moves the smart pointers, not the arrays, so blocks in use by ENet stay where they are. The pool
// grows to the largest number in use at once and does not shrink.
struct Host::Pool {
  std::vector<std::unique_ptr<uint8_t[]>> blocks;
  std::vector<uint8_t*> free;

  uint8_t* take() {
    if (free.empty()) {
      blocks.push_back(std::make_unique<uint8_t[]>(MAX_DATAGRAM));
      return blocks.back().get();
    }
    uint8_t* b = free.back();
    free.pop_back();
    return b;
  }
  // The transport's free callback of a pooled packet.
  static void give_back(ENetPacket* pk) {
    // With no-allocate packets the data pointer is the block itself, and the user data names the
    // pool it came from.
    static_cast<Pool*>(pk->userData)->free.push_back(pk->data);
  }
};

// The copy supplies the terminating zero that inet_pton needs and a string_view may lack.
bool is_ipv4_literal(std::string_view host) {
  in_addr a{};
  std::string h(host);
  return inet_pton(AF_INET, h.c_str(), &a) == 1;
}

std::optional<std::string> resolve_ipv4(std::string_view host) {
  init_enet();
  if (host.empty()) return std::nullopt;
  // A literal address is returned as given, without a name lookup that could block.
  if (is_ipv4_literal(host)) return std::string(host);
  ENetAddress addr{};
  std::string h(host);
  if (enet_address_set_host(&addr, h.c_str()) != 0) return std::nullopt;
  std::string d = dotted(addr.host);
  if (d.empty()) return std::nullopt;
  return d;
}

Host::Host() : pool_(std::make_unique<Pool>()) {}

void Host::batch_io() { io_->start_batching(); }
int Host::socket_fd() const { return int(host_->socket); }
bool Host::input_waiting() const { return io_->has_received(); }

// Destroying the ENet host frees the packets still queued, which calls Pool::give_back; pool_ is
// still alive then because members are destroyed after this body.
Host::~Host() {
  if (host_) {
    submit_held();
    // Disconnecting at once discards a peer's outgoing queues, so this flush cannot come after the
    // loop.
    enet_host_flush(host_);  // what is queued goes out before the peers are dropped
    for (auto& [id, p] : peers_) {
      p->data = nullptr;
      enet_peer_disconnect_now(p, 0);
    }
    enet_host_flush(host_);
    enet_host_destroy(host_);
  }
}

std::unique_ptr<Host> Host::listen(uint16_t port, size_t max_peers, std::string* error,
                                   std::string_view bind_address) {
  init_enet();
  ENetAddress addr{};
  addr.host = ENET_HOST_ANY;
  addr.port = port;
  if (!bind_address.empty()) {
    std::string b(bind_address);
    if (enet_address_set_host_ip(&addr, b.c_str()) != 0) {
      if (error) *error = "endereço inválido: " + b;
      return nullptr;
    }
  }
  // ENet's peer ids have a fixed width, so the count is checked here, where the caller can be
  // given a specific reason.
  if (max_peers == 0 || max_peers > ENET_PROTOCOL_MAXIMUM_PEER_ID) {
    if (error) *error = "número de conexões fora do limite";
    return nullptr;
  }
  // The two zeros leave bandwidth unlimited in both directions.
  ENetHost* h = enet_host_create(&addr, max_peers, CHANNELS, 0, 0);
  if (!h) {
    if (error) *error = "não foi possível abrir a porta";
    return nullptr;
  }
  std::unique_ptr<Host> out(new Host());
  out->host_ = h;
  out->io_ = std::make_unique<SocketBatch>(int(h->socket));
  out->next_id_ = 2;  // the server itself is peer 1
  size_receive_buffer(h, max_peers);
  ENetAddress bound{};
  // Asks the socket itself, since with port 0 the system chose the number.
  if (enet_socket_get_address(h->socket, &bound) == 0) out->port_ = bound.port;
  out->set_max_packet(1u << 20);
  return out;
}

std::unique_ptr<Host> Host::client(size_t max_connections, std::string* error) {
  init_enet();
  if (max_connections == 0 || max_connections > ENET_PROTOCOL_MAXIMUM_PEER_ID) {
    if (error) *error = "número de conexões fora do limite";
    return nullptr;
  }
  // Without an address the host listens on no chosen port, and port_ stays 0.
  ENetHost* h = enet_host_create(nullptr, max_connections, CHANNELS, 0, 0);
  if (!h) {
    if (error) *error = "não foi possível criar a conexão";
    return nullptr;
  }
  std::unique_ptr<Host> out(new Host());
  out->host_ = h;
  out->io_ = std::make_unique<SocketBatch>(int(h->socket));
  size_receive_buffer(h, max_connections);
  out->set_max_packet(8u << 20);
  return out;
}

// The returned id is usable for disconnect and set_timeout at once, but send refuses it until the
// Connect event sets CONNECTED. Every failure gives 0, which is never handed out as an id here
// because numbering starts at 1 or 2.
uint32_t Host::connect(std::string_view host, uint16_t port, Timeout timeout) {
  auto ip = resolve_ipv4(host);
  if (!ip) return 0;
  ENetAddress addr{};
  if (enet_address_set_host_ip(&addr, ip->c_str()) != 0) return 0;
  addr.port = port;
  ENetPeer* p = enet_host_connect(host_, &addr, CHANNELS, 0);
  if (!p) return 0;
  uint32_t id = next_id_++;
  p->data = reinterpret_cast<void*>(uintptr_t(id));
  peers_[id] = p;
  enet_peer_timeout(p, timeout.limit, timeout.min_ms, timeout.max_ms);
  enet_peer_ping_interval(p, timeout.ping_ms);
  return id;
}

// A peer's user data holds its id, with CONNECTED while its connection stands (from its Connect
// event to its end), so that send() finds the peer and its standing with one lookup.
static_assert(sizeof(uintptr_t) >= 8);
// The first bit above the 32-bit id: peer 5 is stored as 0x5 while connecting and as 0x100000005
// once connected, and id_of cuts both back to 5.
constexpr uintptr_t CONNECTED = uintptr_t(1) << 32;

uint32_t Host::id_of(ENetPeer* p) { return uint32_t(reinterpret_cast<uintptr_t>(p->data)); }

// Fills an event in place: its data's storage stays for the next received packet.
static void set_event(Event& ev, Event::Kind kind, uint32_t peer, bool was, Channel ch) {
  ev.kind = kind;
  ev.peer = peer;
  ev.was_connected = was;
  ev.channel = ch;
  ev.data.clear();
}

bool Host::poll(Event& ev, uint32_t wait_ms) { return next_event(ev, wait_ms, true); }

bool Host::take_ready(Event& ev) { return next_event(ev, 0, false); }

// Returns one event per call and loops past those that concern nobody. Held packets go in first,
// so a service made here can send them. A false result covers both no event and an ENet error, and
// ev may have been overwritten by a skipped packet.
bool Host::next_event(Event& ev, uint32_t wait_ms, bool service) {
  submit_held();
  SocketBatch::Scope io(*io_);
  ENetEvent e{};
  for (;;) {
    // Events already received are handed out without another pass over every peer; only when
    // none is left does the host send, receive and wait.
    int r = enet_host_check_events(host_, &e);
    if (r == 0 && service) {
      counting_kinds = counting_ ? &traffic_.received : nullptr;
      r = enet_host_service(host_, &e, wait_ms);
      // Cleared right away so that another host serviced on this thread does not add to these
      // counts.
      counting_kinds = nullptr;
    }
    take_counters();
    if (r <= 0) return false;
    switch (e.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        uint32_t id = id_of(e.peer);
        // A peer from our own connect() is already registered under its id. An incoming one has
        // none, so it is numbered here.
        if (id == 0 || peers_.count(id) == 0 || peers_[id] != e.peer) {
          id = next_id_++;
          e.peer->data = reinterpret_cast<void*>(uintptr_t(id));
          peers_[id] = e.peer;
        }
        connected_.insert(id);
        e.peer->data = reinterpret_cast<void*>(uintptr_t(id) | CONNECTED);
        set_event(ev, Event::Kind::Connect, id, true, Channel::Reliable);
        return true;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        uint32_t id = id_of(e.peer);
        // ENet reuses its peer slots, and a leftover id would be taken for the next connection's.
        e.peer->data = nullptr;
        if (id == 0 || peers_.erase(id) == 0) break;  // a peer we already dropped
        bool was = connected_.erase(id) != 0;
        set_event(ev, Event::Kind::Disconnect, id, was, Channel::Reliable);
        return true;
      }
      case ENET_EVENT_TYPE_RECEIVE: {
        uint32_t id = id_of(e.peer);
        set_event(ev, Event::Kind::Receive, id, false,
                  e.channelID == 0 ? Channel::Reliable : Channel::Unreliable);
        // The bytes are copied out before the packet is destroyed, and it is destroyed even when
        // the event is then skipped for an unconnected peer.
        ev.data.assign(e.packet->data, e.packet->data + e.packet->dataLength);
        enet_packet_destroy(e.packet);
        if (id == 0 || connected_.count(id) == 0) break;
        return true;
      }
      default:
        break;
    }
    wait_ms = 0;  // something happened: do not wait again for the next one
  }
}

// A transport packet for bytes in a pooled block, returned to the pool once the packet is freed.
static ENetPacket* pooled_packet(uint8_t* block, size_t size, enet_uint32 flags, void* pool,
                                 ENetPacketFreeCallback give_back) {
  // The packet uses the block in place instead of copying it. On null no callback has been
  // attached, so the caller still owns the block and must put it back.
  ENetPacket* pk = enet_packet_create(block, size, flags | ENET_PACKET_FLAG_NO_ALLOCATE);
  if (!pk) return nullptr;
  pk->userData = pool;
  pk->freeCallback = give_back;
  return pk;
}

// True means the packet was queued or held, not delivered. A held packet can still be dropped
// later by submit_held without the caller being told.
bool Host::send(uint32_t peer, Channel ch, std::span<const uint8_t> data) {
  auto it = peers_.find(peer);
  if (it == peers_.end() || !(reinterpret_cast<uintptr_t>(it->second->data) & CONNECTED)) return false;
  enet_uint32 flags = ch == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
  // Sizes 1 to 1200 take a block; empty and larger payloads let ENet allocate and copy.
  const bool pooled = !data.empty() && data.size() <= MAX_DATAGRAM;
  uint8_t* block = nullptr;
  if (pooled) {
    block = pool_->take();
    std::memcpy(block, data.data(), data.size());
  }
  if (holding_) {
    ENetPacket* whole = pooled ? nullptr : enet_packet_create(data.data(), data.size(), flags);
    if (!pooled && !whole) return false;
    held_.push_back({it->second, uint8_t(ch), block, uint32_t(data.size()), whole});
    return true;
  }
  ENetPacket* pk = pooled ? pooled_packet(block, data.size(), flags, pool_.get(), &Pool::give_back)
                          : enet_packet_create(data.data(), data.size(), flags);
  if (!pk) {
    if (block) pool_->free.push_back(block);
    return false;
  }
  if (enet_peer_send(it->second, uint8_t(ch), pk) != 0) {
    // ENet does not take ownership when it refuses a packet. Destroying it also returns a pooled
    // block through the callback, so the block must not be pushed back here as well.
    enet_packet_destroy(pk);
    return false;
  }
  return true;
}

// Hands packets over in the order send() recorded them. The stored peer pointers stay valid
// because ENet keeps its peers in one array for the host's whole life.
void Host::submit_held() {
  for (const Held& h : held_) {
    const enet_uint32 flags = h.channel == uint8_t(Channel::Reliable) ? ENET_PACKET_FLAG_RELIABLE : 0;
    ENetPacket* pk = h.block ? pooled_packet(h.block, h.size, flags, pool_.get(), &Pool::give_back)
                             : static_cast<ENetPacket*>(h.packet);
    if (!pk) {
      // Only a pooled entry can get here, since send() refuses to hold a larger packet it could
      // not create.
      pool_->free.push_back(h.block);
      continue;
    }
    // A peer that was dropped since the packet was held takes nothing.
    if (enet_peer_send(h.peer, h.channel, pk) != 0) enet_packet_destroy(pk);
  }
  held_.clear();
}

void Host::hold_sends(bool on) {
  if (!on) submit_held();
  holding_ = on;
}

// Copies the bytes once per peer. A peer that cannot take them is passed over without notice.
void Host::broadcast(Channel ch, std::span<const uint8_t> data) {
  for (uint32_t id : connected_) send(id, ch, data);
}

void Host::flush() {
  submit_held();
  SocketBatch::Scope io(*io_);
  enet_host_flush(host_);
  take_counters();
}

// The immediate form forgets the peer here, as ENet raises no event for it. The graceful form
// keeps both entries, so is_connected stays true until next_event sees the Disconnect.
void Host::disconnect(uint32_t peer, bool now) {
  submit_held();  // what was sent before goes before the disconnect
  auto it = peers_.find(peer);
  if (it == peers_.end()) return;
  if (now) {
    it->second->data = nullptr;
    enet_peer_disconnect_now(it->second, 0);
    peers_.erase(it);
    connected_.erase(peer);
  } else {
    enet_peer_disconnect(it->second, 0);
  }
}

void Host::close(uint32_t wait_ms) {
  submit_held();
  SocketBatch::Scope io(*io_);
  // Each id in connected_ also has an entry in peers_, as they are added together and erased
  // together, so the lookup creates nothing. Attempts still connecting are not ended here.
  for (uint32_t id : connected_) enet_peer_disconnect_later(peers_[id], 0);
  const enet_uint32 until = enet_time_get() + wait_ms;
  ENetEvent e{};
  while (!connected_.empty() && enet_time_get() < until) {
    // Waits in slices of 5 ms so that the deadline is looked at often.
    int r = enet_host_service(host_, &e, 5);
    if (r < 0) break;
    if (r == 0) continue;
    if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
    if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
      uint32_t id = id_of(e.peer);
      e.peer->data = nullptr;
      peers_.erase(id);
      connected_.erase(id);
    }
  }
}

void Host::set_timeout(uint32_t peer, Timeout t) {
  auto it = peers_.find(peer);
  if (it == peers_.end()) return;
  enet_peer_timeout(it->second, t.limit, t.min_ms, t.max_ms);
  enet_peer_ping_interval(it->second, t.ping_ms);
}

std::string Host::peer_address(uint32_t peer) const {
  auto it = peers_.find(peer);
  if (it == peers_.end()) return {};
  return dotted(it->second->address.host);
}

void Host::set_max_packet(size_t bytes) { host_->maximumPacketSize = bytes; }

// Adding and zeroing go together, so each byte is counted once however often this runs.
void Host::take_counters() {
  traffic_.bytes_sent += host_->totalSentData;
  traffic_.bytes_received += host_->totalReceivedData;
  traffic_.datagrams_sent += host_->totalSentPackets;
  traffic_.datagrams_received += host_->totalReceivedPackets;
  host_->totalSentData = host_->totalReceivedData = 0;
  host_->totalSentPackets = host_->totalReceivedPackets = 0;
}

// Adds what ENet has counted since the last take_counters, so the totals are current at any moment
// without changing the host.
Traffic Host::traffic() const {
  Traffic t = traffic_;
  t.send_calls = io_->calls().send_calls;
  t.receive_calls = io_->calls().receive_calls;
  t.send_failed = io_->calls().send_failed;
  t.bytes_sent += host_->totalSentData;
  t.bytes_received += host_->totalReceivedData;
  t.datagrams_sent += host_->totalSentPackets;
  t.datagrams_received += host_->totalReceivedPackets;
  return t;
}

uint64_t Host::bytes_sent() const { return traffic().bytes_sent; }
uint64_t Host::bytes_received() const { return traffic().bytes_received; }

// Turning it off stops the counting but keeps the totals gathered so far.
void Host::count_kinds(bool on) {
  counting_ = on;
  host_->intercept = on ? &count_kind : nullptr;
}


}  // namespace vo::transport
