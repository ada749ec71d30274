// JSON text for Values. Ints stay ints and reals stay reals (a non-finite real becomes null);
// a vec3 becomes a list of three reals; dict keys become text (an int key is written in decimal).
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/value.h"

namespace vo {

// Compact with the default indent (-1); invalid UTF-8 in texts is replaced.
std::string to_json_text(const Value& v, int indent = -1);
// nullopt when the text is not valid JSON or nests deeper than 64 levels.
std::optional<Value> parse_json_text(std::string_view text);

}  // namespace vo
