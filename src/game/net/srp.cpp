/*
 * Derives SRP's private value and verifier from a password and runs the client's half of a login
 * with the group helpers of srp_group.h. Constructing a session draws the secret a and computes A.
 * prove() then takes the salt and B, works out the shared key, and leaves the server proof it
 * expects in impl_ for verify_server() to compare. Until prove() has got that far, verify_server()
 * returns false.
 */
#include "game/net/srp.h"

#include <cstring>

#include "game/net/srp_group.h"

namespace vo::net::srp {

using namespace group;

std::string to_hex(const uint8_t* data, size_t n) {
  static const char* d = "0123456789abcdef";
  std::string s(n * 2, '0');
  for (size_t i = 0; i < n; ++i) {
    s[2 * i] = d[data[i] >> 4];
    s[2 * i + 1] = d[data[i] & 15];
  }
  return s;
}

// Takes either case, and an empty text succeeds with empty bytes. On a bad digit out is already
// resized and partly filled, so its content counts only when the result is true. "7f" becomes 7 <<
// 4 | 15 = 127.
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
  // The account name is part of the hashed input, so a verifier fits only the exact name it was
  // made with.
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
  // The flag has to be on the exponent before BN_mod_exp, which picks its constant-time path from
  // it.
  BN_set_flags(xb.get(), BN_FLG_CONSTTIME);
  BN_mod_exp(v.get(), G.g.get(), xb.get(), G.N.get(), ctx.get());
  return to_hex(pad(v.get()));
}

bool valid_verifier(std::string_view v_hex) {
  for (char c : v_hex)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  // parse_element also takes upper case, hence the loop before it.
  Bn v = parse_element(v_hex);
  if (!v) return false;
  const Group& G = Group::get();
  return BN_cmp(v.get(), BN_value_one()) > 0 && BN_cmp(v.get(), G.N.get()) < 0;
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
  // The null test must come before acceptable(), which dereferences B. An empty x is what
  // derive_private returns on failure.
  if (!B || x.empty() || !from_hex(salt_hex, salt) || !acceptable(B.get(), ctx.get())) return {};
  Bn u = bn_bytes(scramble(impl_->A.get(), B.get()));
  // With u = 0 the exponent a + u*x would no longer depend on the password.
  if (BN_is_zero(u.get())) return {};
  Bn xb = bn_bytes(x), v = bn(), kv = bn(), base = bn(), exp = bn(), ux = bn(), S = bn();
  BN_set_flags(xb.get(), BN_FLG_CONSTTIME);
  BN_mod_exp(v.get(), G.g.get(), xb.get(), G.N.get(), ctx.get());
  BN_mod_mul(kv.get(), G.k.get(), v.get(), G.N.get(), ctx.get());
  // In SRP-6a B is k*v + g^b, so taking away k*g^x leaves g^b, which is then raised to a + u*x.
  BN_mod_sub(base.get(), B.get(), kv.get(), G.N.get(), ctx.get());
  BN_mul(ux.get(), u.get(), xb.get(), ctx.get());
  // The sum stays unreduced: exponents do not wrap at N, so a reduction mod N would change S.
  BN_add(exp.get(), impl_->a.get(), ux.get());
  BN_set_flags(exp.get(), BN_FLG_CONSTTIME);
  BN_mod_exp(S.get(), base.get(), exp.get(), G.N.get(), ctx.get());
  Bytes K = Sha().add(pad(S.get())).done();
  Bytes m1 = client_proof(acc, salt, impl_->A.get(), B.get(), K);
  // Worked out now because it needs K, which is wiped on the next line.
  impl_->m2 = server_proof_of(impl_->A.get(), m1, K);
  sodium_memzero(K.data(), K.size());
  return to_hex(m1);
}

bool ClientSession::verify_server(std::string_view m2_hex) const {
  Bytes m2;
  // sodium_memcmp reads the same number of bytes from both sides, so the lengths must match first.
  if (impl_->m2.empty() || !from_hex(m2_hex, m2) || m2.size() != impl_->m2.size()) return false;
  return sodium_memcmp(m2.data(), impl_->m2.data(), m2.size()) == 0;
}

}  // namespace vo::net::srp
