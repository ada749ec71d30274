/*
 * Converts Value trees to JSON text and back by way of nlohmann's ordered_json, which keeps dict
 * order in both directions. Writing recurses through to_json and then dumps; reading parses under
 * a depth limit and runs from_json only once the whole text was accepted. The round trip is not
 * symmetric: a vec3 comes back as a list of reals and an int dict key as text.
 */
#include "core/value_json.h"

#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

namespace vo {
namespace {

// The Value <-> JSON tree conversions behind the text functions.
nlohmann::ordered_json to_json(const Value& v) {
  using J = nlohmann::ordered_json;
  switch (v.type()) {
    case Value::Type::Null: return nullptr;
    case Value::Type::Bool: return v.as_bool();
    case Value::Type::Int: return v.as_int();
    case Value::Type::Real: {
      double d = v.as_real();
      if (!std::isfinite(d)) return nullptr;  // JSON has no text for these
      return d;
    }
    case Value::Type::Text: return v.as_text();
    case Value::Type::Vec3: {
      glm::vec3 p = v.as_vec3();
      return J::array({double(p.x), double(p.y), double(p.z)});
    }
    case Value::Type::List: {
      J a = J::array();
      for (auto& e : v.as_list()) a.push_back(to_json(e));
      return a;
    }
    case Value::Type::Dict: {
      J o = J::object();
      for (auto& [k, e] : v.as_dict()) {
        // An int key 1 and a text key "1" both become "1"; the later value then replaces the
        // earlier one, at the earlier position.
        std::string key = k.is_text() ? k.as_text() : k.is_int() ? std::to_string(k.as_int()) : k.to_text();
        o[key] = to_json(e);
      }
      return o;
    }
  }
  return nullptr;
}

Value from_json(const nlohmann::ordered_json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null: return Value();
    case nlohmann::json::value_t::boolean: return Value(j.get<bool>());
    case nlohmann::json::value_t::number_integer: return Value(j.get<int64_t>());
    case nlohmann::json::value_t::number_unsigned: {
      // The parser reports non-negative whole numbers as unsigned. 9223372036854775807 still fits
      // an int; 9223372036854775808 becomes a real instead of wrapping to a negative.
      uint64_t u = j.get<uint64_t>();
      return u > uint64_t(INT64_MAX) ? Value(double(u)) : Value(int64_t(u));
    }
    case nlohmann::json::value_t::number_float: return Value(j.get<double>());
    case nlohmann::json::value_t::string: return Value(j.get<std::string>());
    case nlohmann::json::value_t::array: {
      ValueList l;
      l.reserve(j.size());
      for (auto& e : j) l.push_back(from_json(e));
      return Value(std::move(l));
    }
    case nlohmann::json::value_t::object: {
      ValueDict d;
      for (auto it = j.begin(); it != j.end(); ++it) d.set(Value(it.key()), from_json(it.value()));
      return Value(std::move(d));
    }
    default: return Value();
  }
}

}  // namespace

std::string to_json_text(const Value& v, int indent) {
  // The replace handler is needed because dump throws on invalid UTF-8 by default.
  return to_json(v).dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<Value> parse_json_text(std::string_view text) {
  // Nesting is bounded so that hostile input cannot exhaust the stack during conversion.
  constexpr int kMaxDepth = 64;
  // A false return from the callback only drops that element, so the rest could still look valid;
  // this flag makes the whole text fail.
  bool too_deep = false;
  nlohmann::ordered_json::parser_callback_t cb = [&](int depth, nlohmann::json::parse_event_t,
                                                     nlohmann::ordered_json&) {
    if (depth > kMaxDepth) too_deep = true;
    return !too_deep;
  };
  // The last argument turns exceptions off: bad syntax gives a discarded value.
  auto j = nlohmann::ordered_json::parse(text.begin(), text.end(), cb, false);
  if (too_deep || j.is_discarded()) return std::nullopt;
  return from_json(j);
}

}  // namespace vo
