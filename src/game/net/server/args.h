// Reading a remote call's positional arguments: a missing or ill-typed argument gives the
// operation's default.
#pragma once
#include <cstdint>
#include <string>

#include "core/value.h"

namespace vo::net {

inline int64_t arg_int(const ValueList& a, size_t i, int64_t def) {
  return i < a.size() && a[i].is_number() ? a[i].as_int(def) : def;
}

inline std::string arg_text(const ValueList& a, size_t i, const std::string& def = {}) {
  return i < a.size() && a[i].is_text() ? a[i].as_text() : def;
}

inline const Value& arg(const ValueList& a, size_t i) { return i < a.size() ? a[i] : Value::null_value(); }

}  // namespace vo::net
