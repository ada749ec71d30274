/*
 * Runs the server's half of an SRP login on OpenSSL big numbers. The constructor derives the
 * public value B from the stored verifier and a fresh random b; verify checks the client's proof
 * against that same pair, so one session must last across both steps.
 */
#include "game/net/server/srp_server.h"

#include "game/net/srp_group.h"

namespace vo::net::srp {

using namespace group;

struct ServerSession::Impl {
  Bn v, b, B;
};

ServerSession::ServerSession(std::string_view v_hex) : impl_(std::make_unique<Impl>()) {
  init_sodium();
  const Group& G = Group::get();
  impl_->v = parse_element(v_hex);
  // B stays null on this path, which makes verify refuse every proof.
  if (!impl_->v) return;
  Ctx ctx(BN_CTX_new());
  Bytes r(32);
  randombytes_buf(r.data(), r.size());
  impl_->b = bn_bytes(r);
  BN_set_flags(impl_->b.get(), BN_FLG_CONSTTIME);
  Bn gb = bn(), kv = bn();
  impl_->B = bn();
  // B = k*v + g^b mod N: with N=23, g=5, k=3, v=4, b=6 that is 12 + 8 = 20.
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
  // A failed call must not leave an earlier server proof behind.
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
  // With u = 0, v^u is 1 and S would no longer depend on the verifier.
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
