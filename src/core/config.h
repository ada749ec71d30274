// INI-style configuration file with typed values:
//   [section]
//   key=value       ; value: true/false, an integer, a real (always with a '.' or exponent),
//                   ; a "quoted text" with \" \\ \n escapes, or a JSON list/dict.
// Sections and keys keep the order in which they were first set or read.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace vo {

class ConfigFile {
 public:
  bool load(const std::filesystem::path& path);  // false when missing or not parseable
  bool parse(std::string_view text);              // false on a malformed line (rest still read)
  bool save(const std::filesystem::path& path, int mode = 0644) const;  // atomic
  std::string to_text() const;

  bool has_section(std::string_view section) const;
  bool has(std::string_view section, std::string_view key) const;
  Value get(std::string_view section, std::string_view key, const Value& fallback = {}) const;
  void set(std::string_view section, std::string_view key, const Value& v);
  void erase(std::string_view section, std::string_view key);
  void erase_section(std::string_view section);
  std::vector<std::string> sections() const;
  std::vector<std::string> keys(std::string_view section) const;
  void clear() { data_.clear(); }

  static std::string format_value(const Value& v);
  static std::optional<Value> parse_value(std::string_view text);

 private:
  ValueDict data_;  // section -> dict
};

}  // namespace vo
