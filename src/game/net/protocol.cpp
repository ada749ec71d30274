/*
 * Holds the call table through which packets are encoded and decoded, and the rules for names and
 * texts that players supply. The table fixes each call's direction, channel and argument kinds, so
 * handlers can index arguments by position. The text helpers keep no state and can be called in
 * any order.
 */
#include "game/net/protocol.h"

#include <algorithm>

#include "core/utf8.h"

namespace vo::net {

using transport::Arg;
using transport::CallSpec;
using transport::Channel;
using transport::Dir;

// Built once, on first use, and shared from then on. Changing an argument list here means changing
// the code that sends the call and the code that reads its arguments by index. c_state goes
// unreliably because the next report replaces a lost one, whereas a lost c_save or c_hit would not
// be made good that way.
const transport::CallTable& calls() {
  static const transport::CallTable table = [] {
    constexpr auto C = Dir::ToServer;
    constexpr auto S = Dir::ToClient;
    constexpr auto R = Channel::Reliable;
    constexpr auto U = Channel::Unreliable;
    transport::CallTable t({
        // The version is any value, so that every wrong one gets the outdated answer.
        {call::c_hello, "c_hello", C, R, {Arg::Text, Arg::Bool, Arg::Any}},
        {call::s_challenge, "s_challenge", S, R, {Arg::Text, Arg::Text}},
        {call::c_login, "c_login", C, R, {Arg::Text, Arg::Text, Arg::Text}},
        {call::s_login_result, "s_login_result", S, R, {Arg::Bool, Arg::Text, Arg::Dict}},
        {call::c_create_char, "c_create_char", C, R, {Arg::Text, Arg::Text, Arg::Dict, Arg::Int}},
        {call::c_select_char, "c_select_char", C, R, {Arg::Int}},
        {call::c_delete_char, "c_delete_char", C, R, {Arg::Int, Arg::Text}},
        {call::s_slots, "s_slots", S, R, {Arg::List, Arg::Text}},
        {call::s_char_result, "s_char_result", S, R, {Arg::Bool, Arg::Text, Arg::Dict}},
        {call::c_enter, "c_enter", C, R, {}},
        {call::c_teleport, "c_teleport", C, R, {}},
        {call::c_state, "c_state", C, U, {Arg::Vec3, Arg::Real, Arg::Int, Arg::Text, Arg::Text}},
        {call::c_region, "c_region", C, R, {Arg::Text}},
        {call::c_save, "c_save", C, R, {Arg::Dict}},
        {call::c_hit, "c_hit", C, R, {Arg::Int, Arg::Real}},
        {call::c_econ, "c_econ", C, R, {Arg::Text, Arg::List}},
        {call::c_market, "c_market", C, R, {Arg::Text, Arg::List}},
        {call::c_trade, "c_trade", C, R, {Arg::Text, Arg::List}},
        {call::c_chat, "c_chat", C, R, {Arg::Text, Arg::Text}},
        {call::s_player_info, "s_player_info", S, R, {Arg::Int, Arg::Dict}},
        {call::s_player_gone, "s_player_gone", S, R, {Arg::Int}},
        {call::s_states, "s_states", S, U, {Arg::List}},
        {call::s_correct, "s_correct", S, R, {Arg::Vec3}},
        {call::s_chat, "s_chat", S, R, {Arg::Text, Arg::Text, Arg::Text}},
        {call::s_econ, "s_econ", S, R, {Arg::Dict, Arg::Text}},
        {call::s_stock, "s_stock", S, R, {Arg::List}},
        {call::s_mobs, "s_mobs", S, U, {Arg::List}},
        {call::s_mob_dead, "s_mob_dead", S, R, {Arg::Int, Arg::Dict}},
        {call::s_time, "s_time", S, R, {Arg::Real}},
        {call::s_clock, "s_clock", S, R, {Arg::Real}},
        {call::s_notice, "s_notice", S, R, {Arg::Text}},
        {call::s_market, "s_market", S, R, {Arg::Dict, Arg::Text}},
        {call::s_mats, "s_mats", S, R, {Arg::Dict}},
        {call::s_notice_log, "s_notice_log", S, R, {Arg::Text}},
        {call::s_trade_invite, "s_trade_invite", S, R, {Arg::Int, Arg::Text}},
        {call::s_trade, "s_trade", S, R, {Arg::Dict, Arg::Text}},
    });
    // A save is the largest thing a client sends; the save handler refuses one whose stored
    // form is above SAVE_MAX_BYTES with a notice, so the decoder lets more through (the parts
    // the server strips, such as the bag, count on the wire). The stored form travels back
    // as Base64 text inside the character record, so a text may be as long as that.
    t.limits().max_total = SAVE_WIRE_MAX;
    t.limits().max_text = uint32_t(SAVE_TEXT_MAX);
    return t;
  }();
  return table;
}

// Returns the trimmed, lowercase form, so " Hero_1 " and "hero_1" name the same account. The size
// is in bytes, which equals characters for every name accepted, as only ASCII letters, digits and
// underscores pass.
std::optional<std::string> normalize_account(std::string_view acc) {
  std::string a = utf8::to_lower(utf8::trim(acc));
  if (a.size() < 3 || a.size() > 20) return std::nullopt;
  for (char c : a)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return std::nullopt;
  return a;
}

bool valid_char_name(std::string_view name) {
  if (!utf8::valid(name)) return false;
  auto cps = utf8::decode(name);
  // Counts code points, not bytes: "Ação" is 4 long although it takes 6 bytes.
  if (cps.size() < 3 || cps.size() > 16) return false;
  for (char32_t c : cps) {
    bool ascii = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    // The accented Latin-1 letters, without the multiplication and division signs that sit among
    // them. Digits, spaces and separate combining accents are refused, so an accented letter has
    // to come as a single code point.
    bool latin = c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7;
    if (!ascii && !latin) return false;
  }
  return true;
}

bool is_public_channel(std::string_view ch) {
  return std::find(PUBLIC_CH.begin(), PUBLIC_CH.end(), ch) != PUBLIC_CH.end();
}

// Builds a new dictionary instead of editing the given one, so unknown keys are dropped and each
// of APP_KEYS is present. The name comes from the argument, never from `app`, and any sex other
// than "f" becomes "m".
Value clean_appearance(const Value& app, std::string_view name) {
  Value out = Value::dict();
  const Value& sex = app.get("sex");
  out["sex"] = Value(sex.is_text() && sex.as_text() == "f" ? "f" : "m");
  out["name"] = Value(name);
  for (auto key : APP_KEYS) {
    const Value& v = app.get(key);
    double n = v.is_number() ? v.as_real(0.0) : 0.0;
    // Written as a negated comparison because NaN fails every comparison; `n < 0.0` would let it
    // through.
    if (!(n >= 0.0)) n = 0.0;  // negative or not a number
    // Capped before the cast, since converting a double too large for int64_t is undefined. 3.9
    // becomes 3, and 1e300 becomes 40.
    out[key] = Value(int64_t(std::min(n, 40.0)));
  }
  return out;
}

std::string clean_text(std::string_view s) { return utf8::strip_control(s); }

}  // namespace vo::net
