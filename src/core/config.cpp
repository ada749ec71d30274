/*
 * Reads and writes sectioned key=value text, held in memory as a dict of sections that are dicts
 * themselves. Parsing goes line by line and gives what follows the first '=' to parse_value;
 * writing runs format_value over the same dicts. Keys met before any header belong to the section
 * with the empty name. Comments and blank lines are not stored, so a load followed by a save drops
 * them.
 */
#include "core/config.h"

#include <cmath>
#include <cstdlib>

#include "core/files.h"
#include "core/log.h"
#include "core/value_json.h"

namespace vo {

// Trimming '\r' too lets text with CRLF line ends parse like text with LF.
static std::string_view strip(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string ConfigFile::format_value(const Value& v) {
  switch (v.type()) {
    case Value::Type::Null: return "null";
    case Value::Type::Bool: return v.as_bool() ? "true" : "false";
    case Value::Type::Int: return std::to_string(v.as_int());
    case Value::Type::Real: {
      double d = v.as_real();
      // parse_value refuses infinities and NaN, so writing one would make the line unreadable.
      if (!std::isfinite(d)) return "0.0";
      // Keeps the shortest text, from 6 digits up, that reads back as the very same double: 0.1 is
      // written as 0.1, not as the 0.10000000000000001 that 17 digits would give.
      for (int p = 6; p <= 17; ++p) {
        std::string t = format("%.*g", p, d);
        if (std::strtod(t.c_str(), nullptr) == d) {
          // Without a point or exponent the value would come back as an integer, so 2 is written
          // as 2.0; 1e+20 already reads as a real.
          if (t.find_first_of(".eEn") == std::string::npos) t += ".0";
          return t;
        }
      }
      return format("%.17g", d);
    }
    case Value::Type::Text: {
      std::string out = "\"";
      // Line breaks have to be escaped because parse splits the text at every '\n' before it looks
      // at quotes.
      for (char c : v.as_text()) {
        if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else out += c;
      }
      return out + "\"";
    }
    case Value::Type::Vec3: {
      // Each float is widened to a double and written exactly, so 0.1f appears as
      // 0.10000000149011612 and reads back as the same float.
      glm::vec3 p = v.as_vec3();
      return "vec3(" + format_value(Value(double(p.x))) + ", " + format_value(Value(double(p.y))) + ", " +
             format_value(Value(double(p.z))) + ")";
    }
    case Value::Type::List:
    case Value::Type::Dict: return to_json_text(v);
  }
  return "null";
}

// Picks the type from the form of the text: the fixed words, then an opening quote, bracket or
// "vec3(", and numbers last. Whatever fits none of them gives nullopt, so a bare word is an error
// and not a text.
std::optional<Value> ConfigFile::parse_value(std::string_view t) {
  t = strip(t);
  if (t.empty()) return std::nullopt;
  if (t == "true") return Value(true);
  if (t == "false") return Value(false);
  if (t == "null") return Value();
  if (t.front() == '"') {
    // A lone quote is both the first and the last character, hence the check on the size.
    if (t.size() < 2 || t.back() != '"') return std::nullopt;
    std::string out;
    for (size_t i = 1; i + 1 < t.size(); ++i) {
      char c = t[i];
      // An escape needs a character before the closing quote, so the backslash in "a\" stands for
      // itself. A letter with no special meaning is kept without its backslash.
      if (c == '\\' && i + 2 < t.size()) {
        char n = t[++i];
        out += n == 'n' ? '\n' : n == 'r' ? '\r' : n == 't' ? '\t' : n;
      } else {
        out += c;
      }
    }
    return Value(std::move(out));
  }
  if (t.front() == '[' || t.front() == '{') return parse_json_text(t);
  if (t.substr(0, 5) == "vec3(" && t.back() == ')') {
    std::string inner(t.substr(5, t.size() - 6));
    double c[3];
    const char* p = inner.c_str();
    for (int i = 0; i < 3; ++i) {
      char* e;
      c[i] = std::strtod(p, &e);
      // strtod leaves e at p when it finds no number, so vec3(1, 2) fails on the third turn.
      if (e == p) return std::nullopt;
      p = e;
      while (*p == ',' || *p == ' ') ++p;
    }
    return Value(glm::vec3(float(c[0]), float(c[1]), float(c[2])));
  }
  std::string s(t);
  char* end = nullptr;
  // An integer too large for 64 bits sets errno and falls through to the reading as a real:
  // 9223372036854775808 becomes about 9.22e18.
  if (s.find_first_of(".eE") == std::string::npos || s == "inf" || s == "-inf") {
    errno = 0;
    long long i = std::strtoll(s.c_str(), &end, 10);
    if (end && *end == 0 && errno == 0) return Value(int64_t(i));
  }
  double d = std::strtod(s.c_str(), &end);
  if (end && *end == 0 && std::isfinite(d)) return Value(d);
  return std::nullopt;
}

// Drops what was held before. A malformed line is skipped and only turns the result false, so the
// good lines around it are still stored.
bool ConfigFile::parse(std::string_view text) {
  data_.clear();
  bool ok = true;
  std::string section;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line = strip(text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos));
    // One past the end stops the loop, while pos equal to the size still allows a last, empty line
    // after a final '\n'.
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']') {
        ok = false;
        continue;
      }
      section = std::string(strip(line.substr(1, line.size() - 2)));
      // Makes the section exist even if no key follows; a header seen again adds to the same dict.
      data_[section].dict_mut();
      continue;
    }
    // Only the first '=' divides the line, so a value may contain more of them.
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      ok = false;
      continue;
    }
    std::string key(strip(line.substr(0, eq)));
    auto v = parse_value(line.substr(eq + 1));
    if (key.empty() || !v) {
      ok = false;
      continue;
    }
    data_[section].dict_mut().set(Value(key), std::move(*v));
  }
  return ok;
}

bool ConfigFile::load(const std::filesystem::path& path) {
  auto text = files::read_text(path);
  if (!text) {
    // Nothing from an earlier load outlives a failed one. False alone does not tell a missing file
    // from a malformed one, whose good lines are kept.
    data_.clear();
    return false;
  }
  return parse(*text);
}

std::string ConfigFile::to_text() const {
  std::string out;
  // Keys outside any section come first, without a header.
  if (const Value* top = data_.find(std::string_view(""))) {
    for (auto& [k, v] : top->as_dict()) out += k.as_text() + "=" + format_value(v) + "\n";
    if (!out.empty()) out += "\n";
  }
  for (auto& [name, sec] : data_) {
    // Already written above; below a header its keys would be read back into that header's
    // section.
    if (name.as_text().empty()) continue;
    out += "[" + name.as_text() + "]\n\n";
    for (auto& [k, v] : sec.as_dict()) out += k.as_text() + "=" + format_value(v) + "\n";
    out += "\n";
  }
  return out;
}

bool ConfigFile::save(const std::filesystem::path& path, int mode) const {
  return files::write_atomic(path, to_text(), mode);
}

bool ConfigFile::has_section(std::string_view section) const { return data_.has(section); }

bool ConfigFile::has(std::string_view section, std::string_view key) const {
  const Value* s = data_.find(section);
  return s && s->as_dict().has(key);
}

Value ConfigFile::get(std::string_view section, std::string_view key, const Value& fallback) const {
  const Value* s = data_.find(section);
  if (!s) return fallback;
  const Value* v = s->as_dict().find(key);
  // A key stored as null gives null, not the fallback.
  return v ? *v : fallback;
}

void ConfigFile::set(std::string_view section, std::string_view key, const Value& v) {
  data_[section].dict_mut().set(Value(key), v);
}

// The section stays when its last key goes, and to_text still writes its header.
void ConfigFile::erase(std::string_view section, std::string_view key) {
  if (Value* s = data_.find(section)) s->dict_mut().erase(key);
}

void ConfigFile::erase_section(std::string_view section) { data_.erase(section); }

std::vector<std::string> ConfigFile::sections() const {
  std::vector<std::string> out;
  for (auto& [k, v] : data_) out.push_back(k.as_text());
  return out;
}

std::vector<std::string> ConfigFile::keys(std::string_view section) const {
  std::vector<std::string> out;
  if (const Value* s = data_.find(section))
    for (auto& [k, v] : s->as_dict()) out.push_back(k.as_text());
  return out;
}

}  // namespace vo
