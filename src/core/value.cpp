#include "core/value.h"

#include <cmath>
#include <cstring>

#include "core/log.h"

namespace vo {

// ---- ValueDict ---------------------------------------------------------------------------------

ValueDict::ValueDict(std::initializer_list<std::pair<std::string_view, Value>> init) {
  entries_.reserve(init.size());
  for (auto& [k, v] : init) set(Value(k), v);
}

static bool key_is(const Value& k, std::string_view s) { return k.is_text() && k.as_text() == s; }

const Value* ValueDict::find(const Value& key) const {
  for (auto& e : entries_)
    if (e.first == key) return &e.second;
  return nullptr;
}
const Value* ValueDict::find(std::string_view key) const {
  for (auto& e : entries_)
    if (key_is(e.first, key)) return &e.second;
  return nullptr;
}
Value* ValueDict::find(std::string_view key) {
  for (auto& e : entries_)
    if (key_is(e.first, key)) return &e.second;
  return nullptr;
}
Value* ValueDict::find(const Value& key) {
  for (auto& e : entries_)
    if (e.first == key) return &e.second;
  return nullptr;
}
bool ValueDict::has(const Value& key) const { return find(key) != nullptr; }
bool ValueDict::has(std::string_view key) const { return find(key) != nullptr; }

Value& ValueDict::operator[](const Value& key) {
  if (Value* v = find(key)) return *v;
  entries_.emplace_back(key, Value());
  return entries_.back().second;
}
Value& ValueDict::operator[](std::string_view key) {
  if (Value* v = find(key)) return *v;
  entries_.emplace_back(Value(key), Value());
  return entries_.back().second;
}
void ValueDict::set(const Value& key, Value v) { (*this)[key] = std::move(v); }

bool ValueDict::erase(const Value& key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it)
    if (it->first == key) {
      entries_.erase(it);
      return true;
    }
  return false;
}
bool ValueDict::erase(std::string_view key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it)
    if (key_is(it->first, key)) {
      entries_.erase(it);
      return true;
    }
  return false;
}

bool ValueDict::operator==(const ValueDict& o) const {
  if (entries_.size() != o.entries_.size()) return false;
  // Order-insensitive equality: the same keys with equal values.
  for (auto& e : entries_) {
    const Value* v = o.find(e.first);
    if (!v || !(*v == e.second)) return false;
  }
  return true;
}

// ---- Value -------------------------------------------------------------------------------------

const Value& Value::null_value() {
  static const Value n;
  return n;
}

bool Value::as_bool(bool fallback) const {
  switch (type()) {
    case Type::Bool: return std::get<bool>(v_);
    case Type::Int: return std::get<int64_t>(v_) != 0;
    case Type::Real: return std::get<double>(v_) != 0.0;
    default: return fallback;
  }
}

int64_t Value::as_int(int64_t fallback) const {
  switch (type()) {
    case Type::Int: return std::get<int64_t>(v_);
    case Type::Bool: return std::get<bool>(v_) ? 1 : 0;
    case Type::Real: {
      double d = std::get<double>(v_);
      if (!std::isfinite(d)) return fallback;
      if (d >= 9.2e18) return INT64_MAX;
      if (d <= -9.2e18) return INT64_MIN;
      return int64_t(d);
    }
    default: return fallback;
  }
}

double Value::as_real(double fallback) const {
  switch (type()) {
    case Type::Real: return std::get<double>(v_);
    case Type::Int: return double(std::get<int64_t>(v_));
    case Type::Bool: return std::get<bool>(v_) ? 1.0 : 0.0;
    default: return fallback;
  }
}

const std::string& Value::as_text() const {
  static const std::string empty;
  return is_text() ? std::get<std::string>(v_) : empty;
}

glm::vec3 Value::as_vec3(glm::vec3 fallback) const {
  return is_vec3() ? std::get<glm::vec3>(v_) : fallback;
}

const ValueList& Value::as_list() const {
  static const ValueList empty;
  return is_list() ? *std::get<std::shared_ptr<ValueList>>(v_) : empty;
}

const ValueDict& Value::as_dict() const {
  static const ValueDict empty;
  return is_dict() ? *std::get<std::shared_ptr<ValueDict>>(v_) : empty;
}

void Value::unshare() {
  if (is_list()) {
    auto& p = std::get<std::shared_ptr<ValueList>>(v_);
    if (p.use_count() > 1) p = std::make_shared<ValueList>(*p);
  } else if (is_dict()) {
    auto& p = std::get<std::shared_ptr<ValueDict>>(v_);
    if (p.use_count() > 1) p = std::make_shared<ValueDict>(*p);
  }
}

ValueList& Value::list_mut() {
  if (!is_list()) v_ = std::make_shared<ValueList>();
  unshare();
  return *std::get<std::shared_ptr<ValueList>>(v_);
}

ValueDict& Value::dict_mut() {
  if (!is_dict()) v_ = std::make_shared<ValueDict>();
  unshare();
  return *std::get<std::shared_ptr<ValueDict>>(v_);
}

const Value& Value::get(std::string_view key) const {
  if (!is_dict()) return null_value();
  const Value* v = as_dict().find(key);
  return v ? *v : null_value();
}
const Value& Value::get(const Value& key) const {
  if (!is_dict()) return null_value();
  const Value* v = as_dict().find(key);
  return v ? *v : null_value();
}
bool Value::has(std::string_view key) const { return is_dict() && as_dict().has(key); }
int64_t Value::get_int(std::string_view key, int64_t fallback) const {
  return get(key).as_int(fallback);
}
double Value::get_real(std::string_view key, double fallback) const {
  return get(key).as_real(fallback);
}
bool Value::get_bool(std::string_view key, bool fallback) const {
  return get(key).as_bool(fallback);
}
std::string Value::get_text(std::string_view key, std::string_view fallback) const {
  const Value& v = get(key);
  return v.is_text() ? v.as_text() : std::string(fallback);
}

const Value& Value::at(size_t i) const {
  const auto& l = as_list();
  return i < l.size() ? l[i] : null_value();
}

size_t Value::size() const {
  switch (type()) {
    case Type::List: return as_list().size();
    case Type::Dict: return as_dict().size();
    case Type::Text: return as_text().size();
    default: return 0;
  }
}

bool Value::operator==(const Value& o) const {
  if (type() != o.type()) return false;
  switch (type()) {
    case Type::Null: return true;
    case Type::Bool: return std::get<bool>(v_) == std::get<bool>(o.v_);
    case Type::Int: return std::get<int64_t>(v_) == std::get<int64_t>(o.v_);
    case Type::Real: return std::get<double>(v_) == std::get<double>(o.v_);
    case Type::Text: return std::get<std::string>(v_) == std::get<std::string>(o.v_);
    case Type::Vec3: return std::get<glm::vec3>(v_) == std::get<glm::vec3>(o.v_);
    case Type::List: return as_list() == o.as_list();
    case Type::Dict: return as_dict() == o.as_dict();
  }
  return false;
}

Value Value::clone() const {
  if (is_list()) {
    ValueList l;
    l.reserve(as_list().size());
    for (auto& e : as_list()) l.push_back(e.clone());
    return Value(std::move(l));
  }
  if (is_dict()) {
    ValueDict d;
    for (auto& [k, v] : as_dict()) d.set(k.clone(), v.clone());
    return Value(std::move(d));
  }
  return *this;
}

static std::string real_text(double d) {
  if (std::isnan(d)) return "nan";
  if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
  if (d == std::floor(d) && std::fabs(d) < 1e15) return format("%.1f", d);
  std::string s = format("%.17g", d);
  // Prefer the shortest text that reads back to the same double.
  for (int p = 6; p < 17; ++p) {
    std::string t = format("%.*g", p, d);
    if (std::strtod(t.c_str(), nullptr) == d) return t;
  }
  return s;
}

static void text_into(const Value& v, std::string& out) {
  switch (v.type()) {
    case Value::Type::Null: out += "null"; break;
    case Value::Type::Bool: out += v.as_bool() ? "true" : "false"; break;
    case Value::Type::Int: out += std::to_string(v.as_int()); break;
    case Value::Type::Real: out += real_text(v.as_real()); break;
    case Value::Type::Text: out += to_json_text(v); break;
    case Value::Type::Vec3: {
      glm::vec3 p = v.as_vec3();
      out += "(" + real_text(p.x) + ", " + real_text(p.y) + ", " + real_text(p.z) + ")";
      break;
    }
    case Value::Type::List: {
      out += "[";
      bool first = true;
      for (auto& e : v.as_list()) {
        if (!first) out += ", ";
        first = false;
        text_into(e, out);
      }
      out += "]";
      break;
    }
    case Value::Type::Dict: {
      out += "{";
      bool first = true;
      for (auto& [k, e] : v.as_dict()) {
        if (!first) out += ", ";
        first = false;
        text_into(k, out);
        out += ": ";
        text_into(e, out);
      }
      out += "}";
      break;
    }
  }
}

std::string Value::to_text() const {
  std::string s;
  text_into(*this, s);
  return s;
}

// ---- binary codec ------------------------------------------------------------------------------
// tag byte = Type; then: Bool u8; Int i64; Real f64; Text u32 len + bytes; Vec3 3*f32;
// List u32 count + values; Dict u32 count + (key, value) pairs. All little-endian.

namespace {

template <class T>
void put(std::vector<uint8_t>& out, T v) {
  uint8_t b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));  // x86-64 and ARM targets are little-endian
  out.insert(out.end(), b, b + sizeof(T));
}

void enc(const Value& v, std::vector<uint8_t>& out) {
  out.push_back(uint8_t(v.type()));
  switch (v.type()) {
    case Value::Type::Null: break;
    case Value::Type::Bool: out.push_back(v.as_bool() ? 1 : 0); break;
    case Value::Type::Int: put<int64_t>(out, v.as_int()); break;
    case Value::Type::Real: put<double>(out, v.as_real()); break;
    case Value::Type::Text: {
      const auto& s = v.as_text();
      put<uint32_t>(out, uint32_t(s.size()));
      out.insert(out.end(), s.begin(), s.end());
      break;
    }
    case Value::Type::Vec3: {
      glm::vec3 p = v.as_vec3();
      put<float>(out, p.x);
      put<float>(out, p.y);
      put<float>(out, p.z);
      break;
    }
    case Value::Type::List:
      put<uint32_t>(out, uint32_t(v.as_list().size()));
      for (auto& e : v.as_list()) enc(e, out);
      break;
    case Value::Type::Dict:
      put<uint32_t>(out, uint32_t(v.as_dict().size()));
      for (auto& [k, e] : v.as_dict()) {
        enc(k, out);
        enc(e, out);
      }
      break;
  }
}

struct Reader {
  const uint8_t* p;
  const uint8_t* end;
  const DecodeLimits& lim;
  uint64_t elements = 0;

  bool take(void* dst, size_t n) {
    if (size_t(end - p) < n) return false;
    std::memcpy(dst, p, n);
    p += n;
    return true;
  }
  template <class T>
  bool get(T& v) { return take(&v, sizeof(T)); }

  bool value(Value& out, int depth) {
    if (depth > lim.max_depth) return false;
    if (++elements > lim.max_elements) return false;
    uint8_t tag;
    if (!get(tag)) return false;
    switch (Value::Type(tag)) {
      case Value::Type::Null: out = Value(); return true;
      case Value::Type::Bool: {
        uint8_t b;
        if (!get(b) || b > 1) return false;
        out = Value(b == 1);
        return true;
      }
      case Value::Type::Int: {
        int64_t i;
        if (!get(i)) return false;
        out = Value(i);
        return true;
      }
      case Value::Type::Real: {
        double d;
        if (!get(d)) return false;
        out = Value(d);
        return true;
      }
      case Value::Type::Text: {
        uint32_t n;
        if (!get(n) || n > lim.max_text || size_t(end - p) < n) return false;
        out = Value(std::string(reinterpret_cast<const char*>(p), n));
        p += n;
        return true;
      }
      case Value::Type::Vec3: {
        float x, y, z;
        if (!get(x) || !get(y) || !get(z)) return false;
        out = Value(glm::vec3(x, y, z));
        return true;
      }
      case Value::Type::List: {
        uint32_t n;
        // Every element takes at least one byte, so a count beyond the bytes left is malformed.
        if (!get(n) || n > lim.max_count || n > size_t(end - p)) return false;
        ValueList l;
        l.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
          l.emplace_back();
          if (!value(l.back(), depth + 1)) return false;
        }
        out = Value(std::move(l));
        return true;
      }
      case Value::Type::Dict: {
        uint32_t n;
        if (!get(n) || n > lim.max_count || n > size_t(end - p) / 2) return false;
        ValueDict d;
        d.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
          Value k, v;
          if (!value(k, depth + 1) || !value(v, depth + 1)) return false;
          if (k.is_list() || k.is_dict()) return false;
          d.set(k, std::move(v));
        }
        out = Value(std::move(d));
        return true;
      }
    }
    return false;
  }
};

}  // namespace

void encode_into(const Value& v, std::vector<uint8_t>& out) { enc(v, out); }

std::vector<uint8_t> encode(const Value& v) {
  std::vector<uint8_t> out;
  enc(v, out);
  return out;
}

std::optional<Value> decode(std::span<const uint8_t> bytes, const DecodeLimits& limits) {
  if (bytes.size() > limits.max_total || bytes.empty()) return std::nullopt;
  Reader r{bytes.data(), bytes.data() + bytes.size(), limits};
  Value out;
  if (!r.value(out, 0) || r.p != r.end) return std::nullopt;
  return out;
}

// ---- JSON --------------------------------------------------------------------------------------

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

std::string to_json_text(const Value& v, int indent) {
  return to_json(v).dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<Value> parse_json_text(std::string_view text) {
  // Nesting is bounded so that hostile input cannot exhaust the stack during conversion.
  constexpr int kMaxDepth = 64;
  bool too_deep = false;
  nlohmann::ordered_json::parser_callback_t cb = [&](int depth, nlohmann::json::parse_event_t,
                                                     nlohmann::ordered_json&) {
    if (depth > kMaxDepth) too_deep = true;
    return !too_deep;
  };
  auto j = nlohmann::ordered_json::parse(text.begin(), text.end(), cb, false);
  if (too_deep || j.is_discarded()) return std::nullopt;
  return from_json(j);
}

}  // namespace vo
