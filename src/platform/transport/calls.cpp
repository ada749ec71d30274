/*
 * Turns calls into packets and back, using a table that gives each call an id, a name, a
 * direction, a channel and argument types. A packet is a two-byte id followed by the encoded
 * argument list. Sending looks up the spec for its channel and encodes; decode takes the same
 * layout apart and checks it against the spec, giving a Refusal as the reason when something does
 * not fit. Entries must be added before a call can be looked up, sent or decoded.
 */
#include "platform/transport/calls.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/copy_bytes.h"

namespace vo::transport {

const char* refusal_name(Refusal r) {
  switch (r) {
    case Refusal::None: return "none";
    case Refusal::Malformed: return "malformed";
    case Refusal::UnknownId: return "unknown id";
    case Refusal::WrongDirection: return "wrong direction";
    case Refusal::WrongArity: return "wrong arity";
    case Refusal::WrongType: return "wrong type";
  }
  return "?";
}

CallTable::CallTable(std::vector<CallSpec> specs) {
  for (auto& s : specs) add(std::move(s));
}

// The name must carry the prefix of its direction, c_ towards the server and s_ otherwise, plus at
// least one more character. A wrong prefix or a repeated id or name stops the program, so each id
// and each name leads to one entry.
void CallTable::add(CallSpec spec) {
  const bool prefix_ok = spec.name.size() > 2 &&
                         spec.name.compare(0, 2, spec.dir == Dir::ToServer ? "c_" : "s_") == 0;
  if (!prefix_ok || by_id_.count(spec.id) || by_name_.count(spec.name)) {
    std::fprintf(stderr, "call table: bad entry %u %s\n", unsigned(spec.id), spec.name.c_str());
    std::abort();
  }
  // The maps hold positions in specs_, so both are filled before the push_back, while size() is
  // still the index of the new entry.
  by_id_[spec.id] = specs_.size();
  by_name_[spec.name] = specs_.size();
  specs_.push_back(std::move(spec));
}

const CallSpec* CallTable::find(uint16_t id) const {
  auto it = by_id_.find(id);
  return it == by_id_.end() ? nullptr : &specs_[it->second];
}

const CallSpec* CallTable::find(std::string_view name) const {
  auto it = by_name_.find(std::string(name));
  return it == by_name_.end() ? nullptr : &specs_[it->second];
}

// For names that must exist: unlike find, it aborts on an unknown one, so callers need not test
// the result.
uint16_t CallTable::id(std::string_view name) const {
  const CallSpec* s = find(name);
  if (!s) {
    std::fprintf(stderr, "call table: unknown call %.*s\n", int(name.size()), name.data());
    std::abort();
  }
  return s->id;
}

// Low byte first, the order in which decode reads it: 0x1234 is sent as 34 12.
static void put_id(uint16_t id, std::vector<uint8_t>& out) {
  out.push_back(uint8_t(id & 0xff));
  out.push_back(uint8_t(id >> 8));
}

std::vector<uint8_t> CallTable::encode(uint16_t id, const ValueList& args) const {
  std::vector<uint8_t> out;
  out.reserve(16);
  put_id(id, out);
  encode_into(Value(args), out, CodecForm::Wire);
  return out;
}

std::vector<uint8_t> CallTable::encode_list(uint16_t id, std::span<const std::span<const uint8_t>> values) const {
  std::vector<uint8_t> out;
  encode_list_into(id, values, out);
  return out;
}

// Builds a call whose single argument is a list, from values that are already encoded; their bytes
// are copied as they are, so they must be in the wire form. The old content of out is dropped, but
// its capacity can serve again when the caller keeps the buffer.
void CallTable::encode_list_into(uint16_t id, std::span<const std::span<const uint8_t>> values,
                                 std::vector<uint8_t>& out) const {
  size_t values_bytes = 0;
  for (auto v : values) values_bytes += v.size();
  out.clear();
  out.reserve(2 + 2 + 11 + values_bytes);
  put_id(id, out);
  encode_list_head(1, out, CodecForm::Wire);  // the argument list
  encode_list_head(values.size(), out, CodecForm::Wire);
  // The values are many short runs (a relayed state is about 24 bytes): the room is made once.
  size_t at = out.size();
  // From here on at is the write position. It ends at out.size(), because values_bytes was summed
  // over the same spans.
  out.resize(at + values_bytes);
  for (auto v : values) {
    copy_bytes(out.data() + at, v.data(), v.size());
    at += v.size();
  }
}

static bool arg_matches(Arg a, const Value& v) {
  switch (a) {
    case Arg::Any: return true;
    case Arg::Bool: return v.is_bool();
    case Arg::Int: return v.is_int();
    // An integer is accepted for a real and is passed on as an integer, so the receiver has to
    // handle both. NaN and infinities are refused.
    case Arg::Real: return v.is_int() || (v.is_real() && std::isfinite(v.as_real()));
    case Arg::Text: return v.is_text();
    case Arg::Vec3: {
      if (!v.is_vec3()) return false;
      glm::vec3 p = v.as_vec3();
      return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    }
    case Arg::List: return v.is_list();
    case Arg::Dict: return v.is_dict();
  }
  return false;
}

// Applies the same count and type rules as decode to arguments that are not encoded. The sizes are
// compared first, which keeps the index valid in both lists.
bool CallTable::matches(const CallSpec& spec, const ValueList& args) {
  if (args.size() != spec.args.size()) return false;
  for (size_t i = 0; i < args.size(); ++i)
    if (!arg_matches(spec.args[i], args[i])) return false;
  return true;
}

// Checks run from cheap to costly: an unknown id or a wrong direction is refused before the body
// is decoded. A packet shorter than the id is Malformed.
Refusal CallTable::decode(std::span<const uint8_t> bytes, Dir incoming, Call& out) const {
  if (bytes.size() < 2) return Refusal::Malformed;
  const uint16_t id = uint16_t(bytes[0] | (bytes[1] << 8));
  const CallSpec* spec = find(id);
  if (!spec) return Refusal::UnknownId;
  if (spec->dir != incoming) return Refusal::WrongDirection;
  DecodeLimits lim = limits_;
  // Lowers the limit to the packet's own length when that is smaller; it can never raise the
  // configured one.
  lim.max_total = std::min(lim.max_total, bytes.size());
  auto v = vo::decode(bytes.subspan(2), lim);
  if (!v || !v->is_list()) return Refusal::Malformed;
  const ValueList& args = v->as_list();
  if (args.size() != spec->args.size()) return Refusal::WrongArity;
  for (size_t i = 0; i < args.size(); ++i)
    if (!arg_matches(spec->args[i], args[i])) return Refusal::WrongType;
  // Written only after every check has passed, so a refused packet leaves out as it was.
  out.id = id;
  out.args = args;
  return Refusal::None;
}

// Returns false for an id that is not in the table, otherwise what the host answers.
bool CallTable::send(Host& host, uint32_t peer, uint16_t id, const ValueList& args) const {
  const CallSpec* spec = find(id);
  if (!spec) return false;
  auto bytes = encode(id, args);
  return host.send(peer, spec->channel, bytes);
}

// The counterpart of send for values already encoded. The packet is built in scratch, whose
// previous content is lost, so one buffer can serve many sends in turn.
bool CallTable::send_list(Host& host, uint32_t peer, uint16_t id,
                          std::span<const std::span<const uint8_t>> values,
                          std::vector<uint8_t>& scratch) const {
  const CallSpec* spec = find(id);
  if (!spec) return false;
  encode_list_into(id, values, scratch);
  return host.send(peer, spec->channel, scratch);
}

}  // namespace vo::transport
