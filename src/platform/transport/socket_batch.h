// The system calls behind a host's socket. The transport library sends and receives every
// datagram through its own socket functions, one system call each; this program defines those
// functions in their place (the library calls them through its symbol table), and they go through
// the socket's SocketBatch while one of its scopes is open on the calling thread: they count the
// calls, and on a batched socket the datagrams sent are gathered and go out together in one call
// when the scope closes (or every BATCH datagrams), and those received are taken from the kernel
// up to BATCH in one call and handed to the library one by one. Outside a scope, and for other
// sockets, the library's own functions run unchanged.
#pragma once
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vo::transport {

class SocketBatch {
 public:
  // Datagrams gathered for one system call, each way.
  static constexpr size_t BATCH = 64;
  // The largest datagram the transport sends or takes in (its protocol's largest MTU).
  static constexpr size_t SLOT = 4096;

  struct Calls {
    uint64_t send_calls = 0, receive_calls = 0;
    // Datagrams the kernel refused to send (a full send buffer): lost as on the wire.
    uint64_t send_failed = 0;
  };

  explicit SocketBatch(int fd);
  ~SocketBatch();
  SocketBatch(const SocketBatch&) = delete;
  SocketBatch& operator=(const SocketBatch&) = delete;

  // Gathers datagrams from now on (before: one call per datagram).
  void start_batching();
  bool batched() const { return buffers_ != nullptr; }
  int fd() const { return fd_; }
  const Calls& calls() const { return calls_; }
  // True when datagrams taken from the kernel wait to be handed to the transport.
  bool has_received() const { return in_at_ < in_count_; }

  // While alive, the transport's socket functions called on this thread for this socket go
  // through the batch; closing the scope sends what was gathered. Scopes nest.
  class Scope {
   public:
    explicit Scope(SocketBatch& batch);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    SocketBatch* prev_;
    SocketBatch& batch_;
  };

  // The socket functions' work for this socket while batched (the library's calling conventions:
  // bytes sent or taken, 0 for none, -1 for an error). send() answers NOT_GATHERED for a
  // datagram longer than a slot, which the caller sends itself after what was gathered.
  static constexpr int NOT_GATHERED = -2;
  int send(const sockaddr_in& to, const iovec* parts, size_t count);
  int receive(sockaddr_in* from, iovec* parts, size_t count);
  // The calls of an unbatched socket, made by the library's own functions.
  void count_send() { ++calls_.send_calls; }
  void count_receive() { ++calls_.receive_calls; }
  // Sends what is gathered.
  void flush();
  // The batch whose scope is open on this thread, if any.
  static SocketBatch* active();

 private:
  struct Buffers;
  int fd_;
  Calls calls_;
  std::unique_ptr<Buffers> buffers_;
  size_t out_count_ = 0, in_count_ = 0, in_at_ = 0;
};

}  // namespace vo::transport
