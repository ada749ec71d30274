// The server's half of an SRP login (see game/net/srp.h for the exchange).
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "game/net/srp.h"

namespace vo::net::srp {

// The server's half of one login, made for one verifier.
class ServerSession {
 public:
  explicit ServerSession(std::string_view v_hex);
  ~ServerSession();
  ServerSession(ServerSession&&) noexcept;
  ServerSession& operator=(ServerSession&&) noexcept;
  // The public value B (hex) to send in the challenge; empty when the verifier was bad.
  const std::string& public_hex() const { return b_pub_hex_; }
  // Checks the client's A and M1 (constant-time compare); on success server_proof() holds M2.
  bool verify(std::string_view acc, std::string_view salt_hex, std::string_view a_hex,
              std::string_view m1_hex);
  const std::string& server_proof() const { return m2_hex_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string b_pub_hex_;
  std::string m2_hex_;
};

}  // namespace vo::net::srp
