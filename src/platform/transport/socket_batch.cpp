#include "platform/transport/socket_batch.h"

#include <enet/enet.h>

#include <dlfcn.h>
#include <poll.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace vo::transport {

namespace {

thread_local SocketBatch* active_batch = nullptr;

// The transport library's own socket functions, which this program's definitions stand in for.
template <typename Fn>
Fn library_function(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}
using SendFn = int (*)(ENetSocket, const ENetAddress*, const ENetBuffer*, size_t);
using ReceiveFn = int (*)(ENetSocket, ENetAddress*, ENetBuffer*, size_t);
using WaitFn = int (*)(ENetSocket, enet_uint32*, enet_uint32);

SendFn library_send() {
  static const SendFn fn = library_function<SendFn>("enet_socket_send");
  return fn;
}
ReceiveFn library_receive() {
  static const ReceiveFn fn = library_function<ReceiveFn>("enet_socket_receive");
  return fn;
}
WaitFn library_wait() {
  static const WaitFn fn = library_function<WaitFn>("enet_socket_wait");
  return fn;
}

SocketBatch* batch_for(ENetSocket s) {
  SocketBatch* b = active_batch;
  return b && b->fd() == s ? b : nullptr;
}

// The transport's buffers are laid out as the system's (data, length) pairs on this platform.
static_assert(sizeof(ENetBuffer) == sizeof(iovec) && offsetof(ENetBuffer, data) == offsetof(iovec, iov_base) &&
              offsetof(ENetBuffer, dataLength) == offsetof(iovec, iov_len));

// A message of one address and one run of bytes.
void one_part_message(msghdr& h, sockaddr_in& address, iovec& bytes) {
  h = {};
  h.msg_name = &address;
  h.msg_namelen = sizeof(sockaddr_in);
  h.msg_iov = &bytes;
  h.msg_iovlen = 1;
}

}  // namespace

struct SocketBatch::Buffers {
  std::array<mmsghdr, BATCH> out{}, in{};
  std::array<iovec, BATCH> out_iov{}, in_iov{};
  std::array<sockaddr_in, BATCH> out_to{}, in_from{};
  std::array<std::array<uint8_t, SLOT>, BATCH> out_bytes{}, in_bytes{};
};

SocketBatch::SocketBatch(int fd) : fd_(fd) {}

SocketBatch::~SocketBatch() {
  if (active_batch == this) active_batch = nullptr;
}

SocketBatch* SocketBatch::active() { return active_batch; }

void SocketBatch::start_batching() {
  if (!buffers_) buffers_ = std::make_unique<Buffers>();
}

SocketBatch::Scope::Scope(SocketBatch& batch) : prev_(active_batch), batch_(batch) { active_batch = &batch; }

SocketBatch::Scope::~Scope() {
  batch_.flush();
  active_batch = prev_;
}

int SocketBatch::send(const sockaddr_in& to, const iovec* parts, size_t count) {
  size_t total = 0;
  for (size_t i = 0; i < count; ++i) total += parts[i].iov_len;
  if (batched() && total <= SLOT) {
    Buffers& b = *buffers_;
    uint8_t* at = b.out_bytes[out_count_].data();
    for (size_t i = 0; i < count; ++i) {
      std::memcpy(at, parts[i].iov_base, parts[i].iov_len);
      at += parts[i].iov_len;
    }
    b.out_to[out_count_] = to;
    b.out_iov[out_count_] = {b.out_bytes[out_count_].data(), total};
    one_part_message(b.out[out_count_].msg_hdr, b.out_to[out_count_], b.out_iov[out_count_]);
    if (++out_count_ == BATCH) flush();
    return int(total);
  }
  flush();  // what was gathered goes first; the caller sends this one itself
  return NOT_GATHERED;
}

void SocketBatch::flush() {
  if (!batched()) return;
  Buffers& b = *buffers_;
  size_t at = 0;
  while (at < out_count_) {
    ++calls_.send_calls;
    const int r = ::sendmmsg(fd_, &b.out[at], unsigned(out_count_ - at), MSG_NOSIGNAL);
    if (r > 0) {
      at += size_t(r);
    } else if (r < 0 && errno == EINTR) {
      continue;
    } else {
      // The first datagram left cannot go (a full buffer, an unreachable address): it is lost,
      // as a datagram may be anywhere on its way, and the rest still go.
      ++calls_.send_failed;
      ++at;
    }
  }
  out_count_ = 0;
}

int SocketBatch::receive(sockaddr_in* from, iovec* parts, size_t count) {
  Buffers& b = *buffers_;
  for (;;) {
    if (in_at_ == in_count_) {
      in_at_ = in_count_ = 0;
      for (size_t k = 0; k < BATCH; ++k) {
        b.in_iov[k] = {b.in_bytes[k].data(), SLOT};
        one_part_message(b.in[k].msg_hdr, b.in_from[k], b.in_iov[k]);
      }
      ++calls_.receive_calls;
      const int r = ::recvmmsg(fd_, b.in.data(), unsigned(BATCH), MSG_DONTWAIT, nullptr);
      if (r < 0) return errno == EWOULDBLOCK || errno == EAGAIN || errno == EINTR ? 0 : -1;
      if (r == 0) return 0;
      in_count_ = size_t(r);
    }
    const mmsghdr& m = b.in[in_at_];
    const uint8_t* data = b.in_bytes[in_at_].data();
    const size_t size = m.msg_len;
    *from = b.in_from[in_at_];
    ++in_at_;
    // A datagram cut short (longer than any the transport sends) or empty carries nothing to
    // take in: the next one is handed out in its place.
    if (m.msg_hdr.msg_flags & MSG_TRUNC || size == 0) continue;
    size_t room = 0;
    for (size_t i = 0; i < count; ++i) room += parts[i].iov_len;
    if (size > room) continue;
    size_t done = 0;
    for (size_t i = 0; i < count && done < size; ++i) {
      const size_t n = std::min(parts[i].iov_len, size - done);
      std::memcpy(parts[i].iov_base, data + done, n);
      done += n;
    }
    return int(size);
  }
}

}  // namespace vo::transport

using vo::transport::batch_for;
using vo::transport::SocketBatch;

// The transport library's socket functions, defined by this program in the library's place: the
// socket of an open batch scope goes through the batch, any other through the library's own.
extern "C" {

__attribute__((visibility("default"))) int enet_socket_send(ENetSocket s, const ENetAddress* address,
                                                            const ENetBuffer* buffers, size_t count) {
  SocketBatch* b = batch_for(s);
  if (b && b->batched() && address) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address->host;
    to.sin_port = htons(address->port);
    const int r = b->send(to, reinterpret_cast<const iovec*>(buffers), count);
    if (r != SocketBatch::NOT_GATHERED) return r;
  }
  if (b) b->count_send();
  const auto fn = vo::transport::library_send();
  return fn ? fn(s, address, buffers, count) : -1;
}

__attribute__((visibility("default"))) int enet_socket_receive(ENetSocket s, ENetAddress* address,
                                                               ENetBuffer* buffers, size_t count) {
  SocketBatch* b = batch_for(s);
  if (!b || !b->batched()) {
    if (b) b->count_receive();
    const auto fn = vo::transport::library_receive();
    return fn ? fn(s, address, buffers, count) : -1;
  }
  sockaddr_in from{};
  const int r = b->receive(&from, reinterpret_cast<iovec*>(buffers), count);
  if (r > 0 && address) {
    address->host = from.sin_addr.s_addr;
    address->port = ntohs(from.sin_port);
  }
  return r;
}

__attribute__((visibility("default"))) int enet_socket_wait(ENetSocket s, enet_uint32* condition,
                                                            enet_uint32 timeout) {
  if (SocketBatch* b = batch_for(s)) {
    // What is gathered goes out before any wait, and datagrams already taken in are ready.
    b->flush();
    if ((*condition & ENET_SOCKET_WAIT_RECEIVE) && b->has_received()) {
      *condition = ENET_SOCKET_WAIT_RECEIVE;
      return 0;
    }
  }
  const auto fn = vo::transport::library_wait();
  return fn ? fn(s, condition, timeout) : -1;
}

}  // extern "C"
