// The SRP group arithmetic both halves of a login share: the RFC 5054 group, big numbers,
// SHA-256, and the scramble and proof hashes. Included only by the two halves' sources.
#pragma once
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <sodium.h>

#include <memory>
#include <string_view>

#include "game/net/srp.h"

namespace vo::net::srp::group {

// RFC 5054, appendix A: the 2048-bit group, generator 2.
inline constexpr const char* N_HEX =
    "AC6BDB41324A9A9BF166DE5E1389582FAF72B6651987EE07FC3192943DB56050A37329CBB4A099ED8193E075"
    "7767A13DD52312AB4B03310DCD7F48A9DA04FD50E8083969EDB767B0CF6095179A163AB3661A05FBD5FAAAE8"
    "2918A9962F0B93B855F97993EC975EEAA80D740ADBF4FF747359D041D5C33EA71D281E446B14773BCA97B43A"
    "23FB801676BD207A436C6481F1D2B9078717461A5B9D32E688F87748544523B524B0D57D5EA77A2775D2ECFA"
    "032CFBDBF52FB3786160279004E57AE6AF874E7303CE53299CCC041C7BC308D82A5698F3A8D0C38271AE35F8"
    "E9DBFBB694B5C803D89F7AE435DE236D525F54759B65E372FCD68EF20FA7111F9E4AFF73";
// 256 bytes are 2048 bits, or the 512 hex digits of ELEMENT_HEX; the two constants must change
// together.
inline constexpr size_t NBYTES = 256;

// Clears the number's memory before freeing it, since a Bn may hold a secret such as a, x or S.
struct BnFree {
  void operator()(BIGNUM* b) const { BN_clear_free(b); }
};
struct CtxFree {
  void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;
using Ctx = std::unique_ptr<BN_CTX, CtxFree>;

inline Bn bn() { return Bn(BN_new()); }
inline Bn bn_bytes(const uint8_t* p, size_t n) { return Bn(BN_bin2bn(p, int(n), nullptr)); }
inline Bn bn_bytes(const Bytes& b) { return bn_bytes(b.data(), b.size()); }

// Big-endian at the full group width, with leading zeros kept: g = 2 becomes 255 zero bytes and
// then 02. Both halves must hash identical bytes, so the width may not depend on the value. v has
// to fit in NBYTES.
inline Bytes pad(const BIGNUM* v) {
  Bytes out(NBYTES);
  BN_bn2binpad(v, out.data(), int(NBYTES));
  return out;
}

// One running SHA-256: chained add() calls hash the same as their bytes joined together, with no
// separators between them. done() finishes the context, so an object gives one digest. It owns c,
// hence no copying.
struct Sha {
  EVP_MD_CTX* c;
  Sha() : c(EVP_MD_CTX_new()) { EVP_DigestInit_ex(c, EVP_sha256(), nullptr); }
  ~Sha() { EVP_MD_CTX_free(c); }
  Sha(const Sha&) = delete;
  Sha& operator=(const Sha&) = delete;
  Sha& add(const uint8_t* p, size_t n) {
    EVP_DigestUpdate(c, p, n);
    return *this;
  }
  Sha& add(const Bytes& b) { return add(b.data(), b.size()); }
  Sha& add(std::string_view s) { return add(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }
  Bytes done() {
    Bytes out(32);
    unsigned n = 0;
    EVP_DigestFinal_ex(c, out.data(), &n);
    return out;
  }
};

// sodium_init returns 0 at first, 1 when already initialised and -1 on failure, so 0 and 1 both
// pass. The static keeps the first result for later calls.
inline bool init_sodium() {
  static int rc = sodium_init();
  return rc >= 0;
}

// The constants of the group, built once on the first get() and then shared read-only. k is
// H(PAD(N) | PAD(g)), the multiplier of SRP-6a.
struct Group {
  Bn N, g, k;
  Bytes hng;  // H(N) xor H(PAD(g))
  static const Group& get() {
    static Group grp = [] {
      Group gr;
      BIGNUM* n = nullptr;
      // BN_hex2bn allocates the number because n is null; gr.N then takes ownership.
      BN_hex2bn(&n, N_HEX);
      gr.N.reset(n);
      gr.g = bn();
      BN_set_word(gr.g.get(), 2);
      Bytes hk = Sha().add(pad(gr.N.get())).add(pad(gr.g.get())).done();
      gr.k = bn_bytes(hk);
      Bytes hn = Sha().add(pad(gr.N.get())).done();
      Bytes hg = Sha().add(pad(gr.g.get())).done();
      gr.hng.resize(hn.size());
      for (size_t i = 0; i < hn.size(); ++i) gr.hng[i] = hn[i] ^ hg[i];
      return gr;
    }();
    return grp;
  }
};

// A group element from exactly ELEMENT_HEX hex digits; null otherwise.
inline Bn parse_element(std::string_view hex) {
  // Checks the form only: a value of N or more still parses, so the range is left to the caller,
  // as in valid_verifier.
  Bytes b;
  if (hex.size() != ELEMENT_HEX || !from_hex(hex, b)) return nullptr;
  return bn_bytes(b);
}

// A public value is acceptable when it is not 0 mod N.
inline bool acceptable(const BIGNUM* p, BN_CTX* ctx) {
  // Reducing first refuses multiples of N as well as 0: N itself leaves remainder 0.
  const Group& G = Group::get();
  Bn r = bn();
  BN_mod(r.get(), p, G.N.get(), ctx);
  return !BN_is_zero(r.get());
}

// The value u, bound to both public values; A goes in before B, and swapping them gives another u.
inline Bytes scramble(const BIGNUM* A, const BIGNUM* B) {
  return Sha().add(pad(A)).add(pad(B)).done();
}

// M1 = H(H(N) xor H(g) | H(acc) | salt | A | B | K). The salt goes in as raw bytes, not as its hex
// text, and any change of order or padding makes the two halves disagree.
inline Bytes client_proof(std::string_view acc, const Bytes& salt, const BIGNUM* A,
                          const BIGNUM* B, const Bytes& K) {
  const Group& G = Group::get();
  Bytes hi = Sha().add(acc).done();
  return Sha().add(G.hng).add(hi).add(salt).add(pad(A)).add(pad(B)).add(K).done();
}

// M2 covers M1 and K, so it can only be formed by a side that has reached the same key.
inline Bytes server_proof_of(const BIGNUM* A, const Bytes& m1, const Bytes& K) {
  return Sha().add(pad(A)).add(m1).add(K).done();
}

}  // namespace vo::net::srp::group
