#include "game/net/srp.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <sodium.h>

#include <cstring>
#include <mutex>

namespace vo::net::srp {

namespace {

// RFC 5054, appendix A: the 2048-bit group, generator 2.
constexpr const char* N_HEX =
    "AC6BDB41324A9A9BF166DE5E1389582FAF72B6651987EE07FC3192943DB56050A37329CBB4A099ED8193E075"
    "7767A13DD52312AB4B03310DCD7F48A9DA04FD50E8083969EDB767B0CF6095179A163AB3661A05FBD5FAAAE8"
    "2918A9962F0B93B855F97993EC975EEAA80D740ADBF4FF747359D041D5C33EA71D281E446B14773BCA97B43A"
    "23FB801676BD207A436C6481F1D2B9078717461A5B9D32E688F87748544523B524B0D57D5EA77A2775D2ECFA"
    "032CFBDBF52FB3786160279004E57AE6AF874E7303CE53299CCC041C7BC308D82A5698F3A8D0C38271AE35F8"
    "E9DBFBB694B5C803D89F7AE435DE236D525F54759B65E372FCD68EF20FA7111F9E4AFF73";
constexpr size_t NBYTES = 256;

struct BnFree {
  void operator()(BIGNUM* b) const { BN_clear_free(b); }
};
struct CtxFree {
  void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;
using Ctx = std::unique_ptr<BN_CTX, CtxFree>;

Bn bn() { return Bn(BN_new()); }
Bn bn_bytes(const uint8_t* p, size_t n) { return Bn(BN_bin2bn(p, int(n), nullptr)); }
Bn bn_bytes(const Bytes& b) { return bn_bytes(b.data(), b.size()); }

Bytes pad(const BIGNUM* v) {
  Bytes out(NBYTES);
  BN_bn2binpad(v, out.data(), int(NBYTES));
  return out;
}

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

bool init_sodium() {
  static int rc = sodium_init();
  return rc >= 0;
}

}  // namespace

struct Group {
  Bn N, g, k;
  Bytes hng;  // H(N) xor H(PAD(g))
  static const Group& get() {
    static Group grp = [] {
      Group gr;
      BIGNUM* n = nullptr;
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

std::string to_hex(const uint8_t* data, size_t n) {
  static const char* d = "0123456789abcdef";
  std::string s(n * 2, '0');
  for (size_t i = 0; i < n; ++i) {
    s[2 * i] = d[data[i] >> 4];
    s[2 * i + 1] = d[data[i] & 15];
  }
  return s;
}

bool from_hex(std::string_view hex, Bytes& out) {
  if (hex.size() % 2) return false;
  out.assign(hex.size() / 2, 0);
  auto nib = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < out.size(); ++i) {
    int h = nib(hex[2 * i]), l = nib(hex[2 * i + 1]);
    if (h < 0 || l < 0) return false;
    out[i] = uint8_t(h << 4 | l);
  }
  return true;
}

std::string random_hex(size_t n) {
  init_sodium();
  Bytes b(n);
  randombytes_buf(b.data(), n);
  return to_hex(b);
}

std::string sha256_hex(std::string_view text) { return to_hex(Sha().add(text).done()); }

Bytes derive_private(std::string_view acc, std::string_view password, std::string_view salt_hex) {
  if (!init_sodium()) return {};
  // The stored salt is 12 bytes; Argon2id takes 16, so it gets a digest of the salt text.
  Bytes salt = Sha().add("volmir-srp-salt:").add(salt_hex).done();
  std::string input = std::string(acc) + ":" + std::string(password);
  Bytes x(32);
  int rc = crypto_pwhash(x.data(), x.size(), input.data(), input.size(), salt.data(),
                         crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                         crypto_pwhash_ALG_ARGON2ID13);
  sodium_memzero(input.data(), input.size());
  if (rc != 0) return {};
  return x;
}

std::string make_verifier(const Bytes& x) {
  const Group& G = Group::get();
  Ctx ctx(BN_CTX_new());
  Bn xb = bn_bytes(x), v = bn();
  BN_set_flags(xb.get(), BN_FLG_CONSTTIME);
  BN_mod_exp(v.get(), G.g.get(), xb.get(), G.N.get(), ctx.get());
  return to_hex(pad(v.get()));
}

static Bn parse_element(std::string_view hex) {
  Bytes b;
  if (hex.size() != ELEMENT_HEX || !from_hex(hex, b)) return nullptr;
  return bn_bytes(b);
}

bool valid_verifier(std::string_view v_hex) {
  for (char c : v_hex)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  Bn v = parse_element(v_hex);
  if (!v) return false;
  const Group& G = Group::get();
  return BN_cmp(v.get(), BN_value_one()) > 0 && BN_cmp(v.get(), G.N.get()) < 0;
}

// A public value is acceptable when it is not 0 mod N.
static bool acceptable(const BIGNUM* p, BN_CTX* ctx) {
  const Group& G = Group::get();
  Bn r = bn();
  BN_mod(r.get(), p, G.N.get(), ctx);
  return !BN_is_zero(r.get());
}

static Bytes scramble(const BIGNUM* A, const BIGNUM* B) {
  return Sha().add(pad(A)).add(pad(B)).done();
}

static Bytes client_proof(std::string_view acc, const Bytes& salt, const BIGNUM* A,
                          const BIGNUM* B, const Bytes& K) {
  const Group& G = Group::get();
  Bytes hi = Sha().add(acc).done();
  return Sha().add(G.hng).add(hi).add(salt).add(pad(A)).add(pad(B)).add(K).done();
}

static Bytes server_proof_of(const BIGNUM* A, const Bytes& m1, const Bytes& K) {
  return Sha().add(pad(A)).add(m1).add(K).done();
}

// ---- client ---------------------------------------------------------------------------------

struct ClientSession::Impl {
  Bn a, A;
  Bytes m2;
};

ClientSession::ClientSession() : impl_(std::make_unique<Impl>()) {
  init_sodium();
  const Group& G = Group::get();
  Ctx ctx(BN_CTX_new());
  Bytes r(32);
  randombytes_buf(r.data(), r.size());
  impl_->a = bn_bytes(r);
  sodium_memzero(r.data(), r.size());
  BN_set_flags(impl_->a.get(), BN_FLG_CONSTTIME);
  impl_->A = bn();
  BN_mod_exp(impl_->A.get(), G.g.get(), impl_->a.get(), G.N.get(), ctx.get());
  a_pub_hex_ = to_hex(pad(impl_->A.get()));
}

ClientSession::~ClientSession() = default;

std::string ClientSession::prove(std::string_view acc, std::string_view salt_hex,
                                 std::string_view b_hex, const Bytes& x) {
  const Group& G = Group::get();
  Ctx ctx(BN_CTX_new());
  Bytes salt;
  Bn B = parse_element(b_hex);
  if (!B || x.empty() || !from_hex(salt_hex, salt) || !acceptable(B.get(), ctx.get())) return {};
  Bn u = bn_bytes(scramble(impl_->A.get(), B.get()));
  if (BN_is_zero(u.get())) return {};
  Bn xb = bn_bytes(x), v = bn(), kv = bn(), base = bn(), exp = bn(), ux = bn(), S = bn();
  BN_set_flags(xb.get(), BN_FLG_CONSTTIME);
  BN_mod_exp(v.get(), G.g.get(), xb.get(), G.N.get(), ctx.get());
  BN_mod_mul(kv.get(), G.k.get(), v.get(), G.N.get(), ctx.get());
  BN_mod_sub(base.get(), B.get(), kv.get(), G.N.get(), ctx.get());
  BN_mul(ux.get(), u.get(), xb.get(), ctx.get());
  BN_add(exp.get(), impl_->a.get(), ux.get());
  BN_set_flags(exp.get(), BN_FLG_CONSTTIME);
  BN_mod_exp(S.get(), base.get(), exp.get(), G.N.get(), ctx.get());
  Bytes K = Sha().add(pad(S.get())).done();
  Bytes m1 = client_proof(acc, salt, impl_->A.get(), B.get(), K);
  impl_->m2 = server_proof_of(impl_->A.get(), m1, K);
  sodium_memzero(K.data(), K.size());
  return to_hex(m1);
}

bool ClientSession::verify_server(std::string_view m2_hex) const {
  Bytes m2;
  if (impl_->m2.empty() || !from_hex(m2_hex, m2) || m2.size() != impl_->m2.size()) return false;
  return sodium_memcmp(m2.data(), impl_->m2.data(), m2.size()) == 0;
}

// ---- server ---------------------------------------------------------------------------------

struct ServerSession::Impl {
  Bn v, b, B;
};

ServerSession::ServerSession(std::string_view v_hex) : impl_(std::make_unique<Impl>()) {
  init_sodium();
  const Group& G = Group::get();
  impl_->v = parse_element(v_hex);
  if (!impl_->v) return;
  Ctx ctx(BN_CTX_new());
  Bytes r(32);
  randombytes_buf(r.data(), r.size());
  impl_->b = bn_bytes(r);
  BN_set_flags(impl_->b.get(), BN_FLG_CONSTTIME);
  Bn gb = bn(), kv = bn();
  impl_->B = bn();
  BN_mod_exp(gb.get(), G.g.get(), impl_->b.get(), G.N.get(), ctx.get());
  BN_mod_mul(kv.get(), G.k.get(), impl_->v.get(), G.N.get(), ctx.get());
  BN_mod_add(impl_->B.get(), kv.get(), gb.get(), G.N.get(), ctx.get());
  b_pub_hex_ = to_hex(pad(impl_->B.get()));
}

ServerSession::~ServerSession() = default;
ServerSession::ServerSession(ServerSession&&) noexcept = default;
ServerSession& ServerSession::operator=(ServerSession&&) noexcept = default;

bool ServerSession::verify(std::string_view acc, std::string_view salt_hex, std::string_view a_hex,
                           std::string_view m1_hex) {
  m2_hex_.clear();
  if (!impl_->B) return false;
  const Group& G = Group::get();
  Ctx ctx(BN_CTX_new());
  Bytes salt, m1;
  Bn A = parse_element(a_hex);
  if (!A || !from_hex(salt_hex, salt) || !from_hex(m1_hex, m1) || m1.size() != 32 ||
      !acceptable(A.get(), ctx.get()))
    return false;
  Bn u = bn_bytes(scramble(A.get(), impl_->B.get()));
  if (BN_is_zero(u.get())) return false;
  Bn vu = bn(), base = bn(), S = bn();
  BN_mod_exp(vu.get(), impl_->v.get(), u.get(), G.N.get(), ctx.get());
  BN_mod_mul(base.get(), A.get(), vu.get(), G.N.get(), ctx.get());
  BN_mod_exp(S.get(), base.get(), impl_->b.get(), G.N.get(), ctx.get());
  Bytes K = Sha().add(pad(S.get())).done();
  Bytes expect = client_proof(acc, salt, A.get(), impl_->B.get(), K);
  bool ok = sodium_memcmp(expect.data(), m1.data(), 32) == 0;
  if (ok) m2_hex_ = to_hex(server_proof_of(A.get(), m1, K));
  sodium_memzero(K.data(), K.size());
  return ok;
}

}  // namespace vo::net::srp
