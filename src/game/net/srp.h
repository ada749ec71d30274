// Password login without sending the password: SRP-6a over the 2048-bit group of RFC 5054 with
// SHA-256. The client turns the password into SRP's private value with Argon2id (interactive
// limits) over the account's salt; the server keeps only the salt and the verifier g^x mod N.
// Both sides prove the shared key: the client first (M1), the server answers with M2.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vo::net::srp {

using Bytes = std::vector<uint8_t>;

// Hex helpers (lower case); from_hex gives nothing for odd lengths or other characters.
std::string to_hex(const uint8_t* data, size_t n);
inline std::string to_hex(const Bytes& b) { return to_hex(b.data(), b.size()); }
bool from_hex(std::string_view hex, Bytes& out);
// Lower-case hex of n secure random bytes.
std::string random_hex(size_t n);
// Lower-case hex SHA-256 of the bytes of a text.
std::string sha256_hex(std::string_view text);

// SRP's private value x for an account, from the password (Argon2id; about 0.1 s and 64 MiB).
// Empty when the derivation fails (out of memory).
Bytes derive_private(std::string_view acc, std::string_view password, std::string_view salt_hex);
// The verifier g^x mod N as 512 lower-case hex digits.
std::string make_verifier(const Bytes& x);
// True when the text is 512 lower-case hex digits of a value 1 < v < N.
bool valid_verifier(std::string_view v_hex);
// Hex length of group elements (A, B, v).
constexpr size_t ELEMENT_HEX = 512;

// The client's half of one login.
class ClientSession {
 public:
  ClientSession();
  ~ClientSession();
  // The public value A (hex) to send with the proof.
  const std::string& public_hex() const { return a_pub_hex_; }
  // Works out the key from the server's salt and public value B and returns the proof M1
  // (hex), or empty when B is not acceptable.
  std::string prove(std::string_view acc, std::string_view salt_hex, std::string_view b_hex,
                    const Bytes& x);
  // Checks the server's proof M2 in constant time.
  bool verify_server(std::string_view m2_hex) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string a_pub_hex_;
};

}  // namespace vo::net::srp
