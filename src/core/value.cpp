#include "core/value.h"
#include "core/value_flat.h"

#include <cmath>
#include <cstring>
#include <unordered_set>

#include "core/copy_bytes.h"
#include "core/log.h"
#include "core/value_json.h"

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
// The wire form adds the tags of WireTag: false and true with nothing after them; Int from 0 to
// 127 in the tag byte alone (0x80 + value), else as a zig-zag base-128 varint (low seven bits
// first) where that takes at most seven bytes, else as stored; Real as f32 where a float holds
// it exactly, else as stored; Text, List and Dict of fewer than 16 bytes or entries with the
// length or count in the tag's low four bits (0x40 list, 0x50 text, 0x60 dict), else with it as
// a varint after their tag. Vec3 and Null are written as stored. So no value takes
// more bytes in the wire form than in the stored one (lengths and counts below 2^28 take at
// most four bytes).

namespace detail {

// Direct access to the storage of values and dicts for the codec: the decoder builds every
// value in its final place, and the encoder reads without the lenient accessors.
struct CodecAccess {
  static Value::Storage& storage(Value& v) { return v.v_; }
  static const Value::Storage& storage(const Value& v) { return v.v_; }
  static std::vector<ValueDict::Entry>& entries(ValueDict& d) { return d.entries_; }
};

}  // namespace detail

namespace {

using detail::CodecAccess;
using Storage = std::remove_reference_t<decltype(CodecAccess::storage(std::declval<Value&>()))>;

const std::string& text_of(const Value& v) { return *std::get_if<std::string>(&CodecAccess::storage(v)); }
const ValueList& list_of(const Value& v) {
  return **std::get_if<std::shared_ptr<ValueList>>(&CodecAccess::storage(v));
}
const ValueDict& dict_of(const Value& v) {
  return **std::get_if<std::shared_ptr<ValueDict>>(&CodecAccess::storage(v));
}

enum WireTag : uint8_t {
  kFalse = 8, kTrue, kVarInt, kReal32, kVarText, kVarList, kVarDict,
  kFixList = 0x40, kFixText = 0x50, kFixDict = 0x60,  // + length or count below 16
  kFixInt = 0x80,                                     // + whole number from 0 to 127
};

inline uint64_t zigzag(int64_t i) { return (uint64_t(i) << 1) ^ uint64_t(i >> 63); }
inline int64_t unzigzag(uint64_t u) { return int64_t(u >> 1) ^ -int64_t(u & 1); }
inline size_t varint_size(uint64_t u) {
  size_t n = 1;
  for (; u >= 0x80; u >>= 7) ++n;
  return n;
}
// True when the varint of i is shorter than eight bytes, so that the wire form is never longer
// than the stored one.
inline bool short_int(int64_t i) { return zigzag(i) < (uint64_t(1) << 49); }
// True when a float holds d exactly (never for NaN or values beyond a float's range).
inline bool float_exact(double d) { return std::fabs(d) <= 3.4028234663852886e38 && double(float(d)) == d; }

// The tag and length or count of a text, list or dict.
template <bool Wire>
size_t head_size(size_t n) {
  return !Wire ? 5 : n < 16 ? 1 : 1 + varint_size(n);
}

// Bytes that enc() writes for v; the output is sized once and then written through a pointer.
template <bool Wire>
size_t size_of(const Value& v) {
  const Storage& st = CodecAccess::storage(v);
  switch (v.type()) {
    case Value::Type::Null: return 1;
    case Value::Type::Bool: return Wire ? 1 : 2;
    case Value::Type::Int: {
      const int64_t i = *std::get_if<int64_t>(&st);
      if (Wire && i >= 0 && i < 128) return 1;
      return Wire && short_int(i) ? 1 + varint_size(zigzag(i)) : 9;
    }
    case Value::Type::Real: return Wire && float_exact(*std::get_if<double>(&st)) ? 5 : 9;
    case Value::Type::Text: {
      const size_t n = text_of(v).size();
      return head_size<Wire>(n) + n;
    }
    case Value::Type::Vec3: return 13;
    case Value::Type::List: {
      const ValueList& l = list_of(v);
      size_t n = head_size<Wire>(l.size());
      for (const Value& e : l) n += size_of<Wire>(e);
      return n;
    }
    case Value::Type::Dict: {
      const ValueDict& d = dict_of(v);
      size_t n = head_size<Wire>(d.size());
      for (const auto& [k, e] : d) n += size_of<Wire>(k) + size_of<Wire>(e);
      return n;
    }
  }
  return 1;
}

template <class T>
uint8_t* put(uint8_t* w, T v) {
  std::memcpy(w, &v, sizeof(T));  // x86-64 and ARM targets are little-endian
  return w + sizeof(T);
}

inline uint8_t* put_varint(uint8_t* w, uint64_t u) {
  for (; u >= 0x80; u >>= 7) *w++ = uint8_t(u | 0x80);
  *w++ = uint8_t(u);
  return w;
}

// The tag and length or count of a text, list or dict: `stored` and a u32 in the stored form;
// in the wire form `fix` with the count in its low bits, or `var` and a varint.
template <bool Wire>
uint8_t* put_head(uint8_t* w, Value::Type stored, uint8_t var, uint8_t fix, size_t n) {
  if (!Wire) {
    *w++ = uint8_t(stored);
    return put<uint32_t>(w, uint32_t(n));
  }
  if (n < 16) {
    *w++ = uint8_t(fix | n);
    return w;
  }
  *w++ = var;
  return put_varint(w, n);
}

template <bool Wire>
uint8_t* put_int(uint8_t* w, int64_t i) {
  if (Wire && i >= 0 && i < 128) {
    *w++ = uint8_t(kFixInt + i);
  } else if (Wire && short_int(i)) {
    *w++ = kVarInt;
    w = put_varint(w, zigzag(i));
  } else {
    *w++ = uint8_t(Value::Type::Int);
    w = put<int64_t>(w, i);
  }
  return w;
}

template <bool Wire>
uint8_t* put_real(uint8_t* w, double d) {
  if (Wire && float_exact(d)) {
    *w++ = kReal32;
    return put<float>(w, float(d));
  }
  *w++ = uint8_t(Value::Type::Real);
  return put<double>(w, d);
}

template <bool Wire>
uint8_t* put_text(uint8_t* w, std::string_view s) {
  w = put_head<Wire>(w, Value::Type::Text, kVarText, kFixText, s.size());
  copy_bytes(w, s.data(), s.size());
  return w + s.size();
}

inline uint8_t* put_vec3(uint8_t* w, const glm::vec3& p) {
  *w++ = uint8_t(Value::Type::Vec3);
  w = put<float>(w, p.x);
  w = put<float>(w, p.y);
  return put<float>(w, p.z);
}

template <bool Wire>
uint8_t* enc(const Value& v, uint8_t* w) {
  const Storage& st = CodecAccess::storage(v);
  switch (v.type()) {
    case Value::Type::Null: *w++ = uint8_t(Value::Type::Null); break;
    case Value::Type::Bool: {
      const bool b = *std::get_if<bool>(&st);
      if (Wire) {
        *w++ = b ? kTrue : kFalse;
      } else {
        *w++ = uint8_t(Value::Type::Bool);
        *w++ = b ? 1 : 0;
      }
      break;
    }
    case Value::Type::Int: w = put_int<Wire>(w, *std::get_if<int64_t>(&st)); break;
    case Value::Type::Real: w = put_real<Wire>(w, *std::get_if<double>(&st)); break;
    case Value::Type::Text: w = put_text<Wire>(w, *std::get_if<std::string>(&st)); break;
    case Value::Type::Vec3: w = put_vec3(w, *std::get_if<glm::vec3>(&st)); break;
    case Value::Type::List: {
      const ValueList& l = list_of(v);
      w = put_head<Wire>(w, Value::Type::List, kVarList, kFixList, l.size());
      for (const Value& e : l) w = enc<Wire>(e, w);
      break;
    }
    case Value::Type::Dict: {
      const ValueDict& d = dict_of(v);
      w = put_head<Wire>(w, Value::Type::Dict, kVarDict, kFixDict, d.size());
      for (const auto& [k, e] : d) {
        w = enc<Wire>(k, w);
        w = enc<Wire>(e, w);
      }
      break;
    }
  }
  return w;
}

// Key equality as ValueDict uses it (Value::operator==), with texts compared directly.
inline bool same_key(const Value& a, const Value& b) {
  if (a.type() != b.type()) return false;
  if (a.is_text()) {
    const std::string &x = text_of(a), &y = text_of(b);
    return x.size() == y.size() && std::char_traits<char>::compare(x.data(), y.data(), x.size()) == 0;
  }
  return a == b;
}

// A 64-bit print of a key that agrees with same_key: equal keys give equal prints (reals and
// vec3 components equal to zero print alike, as 0 == -0). Used to skip most full comparisons and
// as the hash of the set in large dicts.
inline uint64_t real_print(double d) {
  if (d == 0.0) return 0;
  uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}
inline uint64_t key_print(const Value& k) {
  const Storage& st = CodecAccess::storage(k);
  uint64_t h = uint64_t(k.type()) * 0x9E3779B97F4A7C15ULL;
  switch (k.type()) {
    case Value::Type::Bool: h ^= uint64_t(*std::get_if<bool>(&st)); break;
    case Value::Type::Int: h ^= uint64_t(*std::get_if<int64_t>(&st)); break;
    case Value::Type::Real: h ^= real_print(*std::get_if<double>(&st)); break;
    case Value::Type::Text: {
      const std::string& s = *std::get_if<std::string>(&st);
      const char* c = s.data();
      size_t n = s.size();
      uint64_t a = 0, b = 0;
      if (n >= 8) {  // the first and the last eight bytes
        std::memcpy(&a, c, 8);
        std::memcpy(&b, c + n - 8, 8);
      } else if (n >= 4) {
        uint32_t x, y;
        std::memcpy(&x, c, 4);
        std::memcpy(&y, c + n - 4, 4);
        a = x;
        b = y;
      } else {
        for (size_t i = 0; i < n; ++i) a = a << 8 | uint8_t(c[i]);
      }
      h ^= (a * 0xff51afd7ed558ccdULL) ^ (b * 0xc4ceb9fe1a85ec53ULL) ^ n;
      break;
    }
    case Value::Type::Vec3: {
      const glm::vec3& p = *std::get_if<glm::vec3>(&st);
      h ^= real_print(p.x) * 31 + real_print(p.y) * 17 + real_print(p.z);
      break;
    }
    default: break;
  }
  return h ^ (h >> 29);
}

struct KeyHash {
  const std::vector<ValueDict::Entry>* e;
  size_t operator()(size_t i) const { return size_t(key_print((*e)[i].first)); }
};
struct KeyEq {
  const std::vector<ValueDict::Entry>* e;
  bool operator()(size_t a, size_t b) const { return same_key((*e)[a].first, (*e)[b].first); }
};

// Dicts with more entries than this find repeated keys through a hash set, so that a hostile
// dict of many distinct keys costs linear time rather than quadratic.
constexpr uint32_t kLinearKeyScan = 16;

struct Reader {
  const uint8_t* p;
  const uint8_t* end;
  const DecodeLimits& lim;
  uint64_t elements = 0;

  size_t left() const { return size_t(end - p); }
  template <class T>
  bool get(T& v) {
    if (left() < sizeof(T)) return false;
    std::memcpy(&v, p, sizeof(T));
    p += sizeof(T);
    return true;
  }

  // A varint of at most ten bytes that fits 64 bits.
  bool varint(uint64_t& u) {
    u = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t b;
      if (!get(b)) return false;
      u |= uint64_t(b & 0x7f) << shift;
      if (!(b & 0x80)) return shift < 63 || b <= 1;
    }
    return false;
  }
  // A length or count after its tag: u32 in the stored form, a varint in the wire form.
  bool count(bool wire, uint64_t& n) {
    if (wire) return varint(n);
    uint32_t c;
    if (!get(c)) return false;
    n = c;
    return true;
  }

  // Decodes one value into `out`, which must be null.
  bool value(Value& out, int depth) {
    if (depth > lim.max_depth) return false;
    if (++elements > lim.max_elements) return false;
    uint8_t tag;
    if (!get(tag)) return false;
    Storage& st = CodecAccess::storage(out);
    if (tag >= kFixInt) {
      st.emplace<int64_t>(tag - kFixInt);
      return true;
    }
    // A text, list or dict with its count in the tag reads on as the same kind with a varint.
    uint64_t n = 0;
    const bool fixed = tag >= kFixList;
    if (fixed) {
      n = tag & 0x0F;
      tag = tag < kFixText ? kVarList : tag < kFixDict ? kVarText : tag < kFixDict + 16 ? kVarDict : 0xFF;
    }
    switch (tag) {
      case uint8_t(Value::Type::Null): return true;
      case uint8_t(Value::Type::Bool): {
        uint8_t b;
        if (!get(b) || b > 1) return false;
        st.emplace<bool>(b == 1);
        return true;
      }
      case kFalse:
      case kTrue: st.emplace<bool>(tag == kTrue); return true;
      case uint8_t(Value::Type::Int): {
        int64_t i;
        if (!get(i)) return false;
        st.emplace<int64_t>(i);
        return true;
      }
      case kVarInt: {
        uint64_t u;
        if (!varint(u)) return false;
        st.emplace<int64_t>(unzigzag(u));
        return true;
      }
      case uint8_t(Value::Type::Real): {
        double d;
        if (!get(d)) return false;
        st.emplace<double>(d);
        return true;
      }
      case kReal32: {
        float f;
        if (!get(f)) return false;
        st.emplace<double>(double(f));
        return true;
      }
      case uint8_t(Value::Type::Text):
      case kVarText: {
        if (!(fixed || count(tag == kVarText, n)) || n > lim.max_text || left() < n) return false;
        // Built first and moved in: emplacing from the bytes would go through a temporary
        // variant (the constructor may throw).
        std::string text(reinterpret_cast<const char*>(p), size_t(n));
        st.emplace<std::string>(std::move(text));
        p += n;
        return true;
      }
      case uint8_t(Value::Type::Vec3): {
        float c[3];
        if (left() < sizeof c) return false;
        std::memcpy(c, p, sizeof c);
        p += sizeof c;
        st.emplace<glm::vec3>(c[0], c[1], c[2]);
        return true;
      }
      case uint8_t(Value::Type::List):
      case kVarList: {
        // Every element takes at least one byte, so a count beyond the bytes left is malformed.
        if (!(fixed || count(tag == kVarList, n)) || n > lim.max_count || n > left()) return false;
        auto& l = *st.emplace<std::shared_ptr<ValueList>>(std::make_shared<ValueList>(size_t(n)));
        for (Value& e : l)
          if (!value(e, depth + 1)) return false;
        return true;
      }
      case uint8_t(Value::Type::Dict):
      case kVarDict: {
        if (!(fixed || count(tag == kVarDict, n)) || n > lim.max_count || n > left() / 2) return false;
        auto& d = *st.emplace<std::shared_ptr<ValueDict>>(std::make_shared<ValueDict>());
        return dict(CodecAccess::entries(d), uint32_t(n), depth);
      }
    }
    return false;
  }

  // A repeated key keeps its first place and takes the later value, as ValueDict::set does.
  bool dict(std::vector<ValueDict::Entry>& e, uint32_t n, int depth) {
    e.resize(n);
    std::unordered_set<size_t, KeyHash, KeyEq> seen(0, KeyHash{&e}, KeyEq{&e});
    if (n > kLinearKeyScan) seen.reserve(n);
    size_t w = 0;  // entries kept so far
    uint64_t prints[kLinearKeyScan];  // key prints of the kept entries of a small dict
    for (uint32_t i = 0; i < n; ++i) {
      auto& [k, v] = e[w];
      if (!value(k, depth + 1) || !value(v, depth + 1)) return false;
      if (k.is_list() || k.is_dict()) return false;
      size_t dup = w;
      if (n > kLinearKeyScan) {
        auto [it, fresh] = seen.insert(w);
        if (!fresh) dup = *it;
      } else {
        uint64_t print = key_print(k);
        for (size_t j = 0; j < w; ++j)
          if (prints[j] == print && same_key(e[j].first, k)) {
            dup = j;
            break;
          }
        prints[w] = print;
      }
      if (dup == w) {
        ++w;
      } else {
        e[dup].second = std::move(v);
        k = Value();
        v = Value();
      }
    }
    e.resize(w);
    return true;
  }
};

}  // namespace

size_t encoded_size(const Value& v, CodecForm form) {
  return form == CodecForm::Wire ? size_of<true>(v) : size_of<false>(v);
}

void encode_into(const Value& v, std::vector<uint8_t>& out, CodecForm form) {
  size_t at = out.size(), n = encoded_size(v, form);
  out.resize(at + n);
  if (form == CodecForm::Wire)
    enc<true>(v, out.data() + at);
  else
    enc<false>(v, out.data() + at);
}

void encode_list_head(size_t count, std::vector<uint8_t>& out, CodecForm form) {
  const size_t at = out.size();
  out.resize(at + 11);  // the tag and the longest varint
  uint8_t* w = out.data() + at;
  w = form == CodecForm::Wire ? put_head<true>(w, Value::Type::List, kVarList, kFixList, count)
                              : put_head<false>(w, Value::Type::List, kVarList, kFixList, count);
  out.resize(size_t(w - out.data()));
}

std::vector<uint8_t> encode(const Value& v, CodecForm form) {
  std::vector<uint8_t> out;
  encode_into(v, out, form);
  return out;
}

// ---- flat writer -------------------------------------------------------------------------------

// Each write makes room for its longest form, writes, and gives back what it did not use.
template <class F>
static void write_at_end(std::vector<uint8_t>& out, size_t most, F f) {
  const size_t at = out.size();
  out.resize(at + most);
  uint8_t* w = f(out.data() + at);
  out.resize(size_t(w - out.data()));
}

void FlatWriter::list(size_t count) {
  write_at_end(out_, 11, [&](uint8_t* w) { return put_head<true>(w, Value::Type::List, kVarList, kFixList, count); });
}
void FlatWriter::whole(int64_t v) {
  write_at_end(out_, 11, [&](uint8_t* w) { return put_int<true>(w, v); });
}
void FlatWriter::real(double v) {
  write_at_end(out_, 9, [&](uint8_t* w) { return put_real<true>(w, v); });
}
void FlatWriter::vec3(const glm::vec3& v) {
  write_at_end(out_, 13, [&](uint8_t* w) { return put_vec3(w, v); });
}
void FlatWriter::text(std::string_view s) {
  write_at_end(out_, 11 + s.size(), [&](uint8_t* w) { return put_text<true>(w, s); });
}

// ---- flat reader -------------------------------------------------------------------------------

namespace {
const DecodeLimits kNoLimits{};  // the flat reader checks its own bounds
}

bool FlatReader::head(uint8_t stored, uint8_t var, uint8_t fix, uint64_t& n) {
  if (p_ == end_) return false;
  const uint8_t tag = *p_;
  if (tag >= fix && tag < fix + 16) {
    n = tag & 0x0F;
    ++p_;
    return true;
  }
  if (tag != stored && tag != var) return false;
  Reader r{p_ + 1, end_, kNoLimits};
  if (!r.count(tag == var, n)) return false;
  p_ = r.p;
  return true;
}

bool FlatReader::list(uint64_t& count) {
  // Every element takes at least one byte.
  return head(uint8_t(Value::Type::List), kVarList, kFixList, count) && count <= uint64_t(end_ - p_);
}

bool FlatReader::whole(int64_t& out) {
  if (p_ == end_) return false;
  const uint8_t tag = *p_;
  Reader r{p_ + 1, end_, kNoLimits};
  if (tag >= kFixInt) {
    out = tag - kFixInt;
  } else if (tag == kVarInt) {
    uint64_t u;
    if (!r.varint(u)) return false;
    out = unzigzag(u);
  } else if (tag == uint8_t(Value::Type::Int)) {
    if (!r.get(out)) return false;
  } else {
    return false;
  }
  p_ = r.p;
  return true;
}

bool FlatReader::number(double& out) {
  if (p_ == end_) return false;
  const uint8_t tag = *p_;
  Reader r{p_ + 1, end_, kNoLimits};
  if (tag == uint8_t(Value::Type::Real)) {
    if (!r.get(out)) return false;
  } else if (tag == kReal32) {
    float f;
    if (!r.get(f)) return false;
    out = double(f);
  } else {
    int64_t i;
    if (!whole(i)) return false;
    out = double(i);
    return true;
  }
  p_ = r.p;
  return true;
}

bool FlatReader::vec3(glm::vec3& out) {
  if (p_ == end_ || *p_ != uint8_t(Value::Type::Vec3) || size_t(end_ - p_) < 13) return false;
  float c[3];
  std::memcpy(c, p_ + 1, sizeof c);
  out = glm::vec3(c[0], c[1], c[2]);
  p_ += 13;
  return true;
}

bool FlatReader::text(std::string_view& out) {
  uint64_t n;
  const uint8_t* at = p_;
  if (!head(uint8_t(Value::Type::Text), kVarText, kFixText, n)) return false;
  if (n > max_text_ || n > uint64_t(end_ - p_)) {
    p_ = at;
    return false;
  }
  out = std::string_view(reinterpret_cast<const char*>(p_), size_t(n));
  p_ += n;
  return true;
}

std::optional<Value> decode(std::span<const uint8_t> bytes, const DecodeLimits& limits) {
  if (bytes.size() > limits.max_total || bytes.empty()) return std::nullopt;
  Reader r{bytes.data(), bytes.data() + bytes.size(), limits};
  Value out;
  if (!r.value(out, 0) || r.p != r.end) return std::nullopt;
  return out;
}

}  // namespace vo
