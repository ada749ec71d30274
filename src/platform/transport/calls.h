// Remote calls: a call is a numeric id from one shared table plus positional Value arguments.
// On the wire: the id as two little-endian bytes, then the argument list in the core codec's
// wire form (CodecForm::Wire).
// The table records each call's name, direction, channel and argument types; a receiver
// accepts only calls of its own direction with the declared arity and types.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/value.h"
#include "platform/transport/host.h"

namespace vo::transport {

// ToServer calls are named "c_...", ToClient calls "s_...".
enum class Dir : uint8_t { ToServer, ToClient };

enum class Arg : uint8_t {
  Any,     // any value
  Bool,
  Int,     // a whole number
  Real,    // a number (a whole number is accepted where a real is declared)
  Text,
  Vec3,
  List,
  Dict,
};

struct CallSpec {
  uint16_t id = 0;
  std::string name;
  Dir dir = Dir::ToServer;
  Channel channel = Channel::Reliable;
  std::vector<Arg> args;
};

struct Call {
  uint16_t id = 0;
  ValueList args;
};

// Why a received packet was refused.
enum class Refusal : uint8_t { None, Malformed, UnknownId, WrongDirection, WrongArity, WrongType };
const char* refusal_name(Refusal r);

class CallTable {
 public:
  CallTable() = default;
  explicit CallTable(std::vector<CallSpec> specs);

  // Adds a call; the name's prefix must match its direction and the id must be new
  // (a broken table is a programming error and aborts).
  void add(CallSpec spec);
  const CallSpec* find(uint16_t id) const;
  const CallSpec* find(std::string_view name) const;
  // The id of a call by name (aborts on an unknown name).
  uint16_t id(std::string_view name) const;
  const std::vector<CallSpec>& specs() const { return specs_; }

  // Bounds used when decoding arguments (the total is also capped by the packet size).
  DecodeLimits& limits() { return limits_; }
  const DecodeLimits& limits() const { return limits_; }

  std::vector<uint8_t> encode(uint16_t id, const ValueList& args) const;
  // A call whose one argument is a list of values each already encoded as an argument is
  // (encode_value): the same bytes as encode(id, {that list}).
  std::vector<uint8_t> encode_list(uint16_t id, std::span<const std::span<const uint8_t>> values) const;
  // The same bytes into `out` (emptied first; its storage is reused).
  void encode_list_into(uint16_t id, std::span<const std::span<const uint8_t>> values,
                        std::vector<uint8_t>& out) const;
  // A value's bytes as an argument or inside one.
  static std::vector<uint8_t> encode_value(const Value& v) { return vo::encode(v, CodecForm::Wire); }
  // Decodes and checks a received packet against what a receiver of direction `incoming`
  // accepts. `out` is filled only when the result is Refusal::None.
  Refusal decode(std::span<const uint8_t> bytes, Dir incoming, Call& out) const;
  // True when the values match the declared types.
  static bool matches(const CallSpec& spec, const ValueList& args);

  // Encodes and sends a call on its declared channel; false when the peer cannot take it.
  bool send(Host& host, uint32_t peer, uint16_t id, const ValueList& args) const;
  // The same for a call built by encode_list, through the caller's buffer `scratch`.
  bool send_list(Host& host, uint32_t peer, uint16_t id, std::span<const std::span<const uint8_t>> values,
                 std::vector<uint8_t>& scratch) const;

 private:
  std::vector<CallSpec> specs_;
  std::unordered_map<uint16_t, size_t> by_id_;
  std::unordered_map<std::string, size_t> by_name_;
  DecodeLimits limits_{16, 1u << 16, 1u << 16, 1u << 20, 1u << 18};
};

}  // namespace vo::transport
