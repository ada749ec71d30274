/*
 * Turns numbers into text and fills templates with arguments that are already formatted. The
 * decimal forms go through fixed, which uses std::to_chars, so the locale has no say in the mark;
 * short_decimal puts its comma in afterwards. The whole-number helpers settle non-finite and
 * oversized values before the cast.
 */
#include "game/data/text_format.h"

#include <charconv>
#include <cmath>

namespace vo::data {

std::string fixed(double v, int decimals) {
  if (!std::isfinite(v)) v = 0.0;
  if (decimals < 0) decimals = 0;
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  // The buffer holds the largest double, 309 digits, with nearly 90 decimals; a result that does
  // not fit becomes "0".
  if (res.ec != std::errc()) return "0";
  std::string s(buf, res.ptr);
  // "-0.0" reads as "0.0".
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

std::string whole(int64_t v) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

std::string short_decimal(double v) {
  std::string s = fixed(v, 1);
  if (s.size() >= 2 && s.compare(s.size() - 2, 2, ".0") == 0) {
    s.resize(s.size() - 2);
    if (s == "-0") s = "0";
    return s;
  }
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

std::string fill(std::string_view tmpl, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(tmpl.size() + 16);
  auto next = args.begin();
  auto take = [&] {
    if (next != args.end()) out += *next++;
  };
  for (size_t i = 0; i < tmpl.size(); ++i) {
    char c = tmpl[i];
    if (c != '%' || i + 1 >= tmpl.size()) {
      out += c;
      continue;
    }
    std::string_view rest = tmpl.substr(i + 1);
    if (rest[0] == '%') {
      out += '%';
      i += 1;
    } else if (rest[0] == 'd' || rest[0] == 's') {
      take();
      i += 1;
    } else if (rest.substr(0, 3) == ".1f") {
      take();
      i += 3;
    } else {
      // An unknown placeholder keeps its percent sign, and the next turns copy the characters
      // after it.
      out += c;
    }
  }
  return out;
}

int64_t trunc_whole(double v) {
  if (!std::isfinite(v)) return 0;
  // The limit lies just under 2^63, about 9.22e18, because casting a double beyond the range of
  // int64_t is undefined.
  if (v >= 9.2e18) return INT64_MAX;
  if (v <= -9.2e18) return INT64_MIN;
  return int64_t(std::trunc(v));
}

int64_t round_whole(double v) { return trunc_whole(std::round(v)); }

}  // namespace vo::data
