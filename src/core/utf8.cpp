/*
 * Converts between UTF-8 bytes and code points and builds text operations on that pair. Case
 * mapping, trimming, cutting and control stripping decode first, so they work by code point and
 * turn malformed input into U+FFFD on the way. Markup escaping works on the bytes directly and
 * leaves malformed ones as they are.
 */
#include "core/utf8.h"

namespace vo::utf8 {

std::vector<char32_t> decode(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  size_t i = 0, n = s.size();
  // The bounds test is part of the check, so a sequence cut off by the end of s falls through to
  // the replacement branch.
  auto cont = [&](size_t k) { return k < n && (uint8_t(s[k]) & 0xC0) == 0x80; };
  while (i < n) {
    uint8_t c = uint8_t(s[i]);
    char32_t cp;
    size_t len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0 && cont(i + 1)) {
      cp = char32_t(c & 0x1F) << 6 | (uint8_t(s[i + 1]) & 0x3F);
      len = 2;
      // Overlong forms are refused: C0 80 would give 0, which has a one-byte encoding.
      if (cp < 0x80) cp = 0xFFFD;
    } else if ((c & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2)) {
      cp = char32_t(c & 0x0F) << 12 | char32_t(uint8_t(s[i + 1]) & 0x3F) << 6 | (uint8_t(s[i + 2]) & 0x3F);
      len = 3;
      // Surrogates are not characters in UTF-8: ED A0 80 gives 0xD800 and is replaced as a whole.
      if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    } else if ((c & 0xF8) == 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      cp = char32_t(c & 0x07) << 18 | char32_t(uint8_t(s[i + 1]) & 0x3F) << 12 |
           char32_t(uint8_t(s[i + 2]) & 0x3F) << 6 | (uint8_t(s[i + 3]) & 0x3F);
      len = 4;
      if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
    } else {
      cp = 0xFFFD;
      // Only one byte is skipped, so a valid character right after a broken sequence survives: E2
      // 82 41 gives U+FFFD twice, then A.
      len = 1;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

void append(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    // The lead byte holds the top bits and each following byte six more: U+00E9 becomes C3 A9.
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

std::string encode(const std::vector<char32_t>& cps) {
  std::string out;
  out.reserve(cps.size());
  for (char32_t c : cps) append(out, c);
  return out;
}

// A genuine U+FFFD in the text passes, since its own three bytes come back unchanged.
bool valid(std::string_view s) {
  // Re-encoding a valid text gives the same bytes; anything repaired differs.
  return encode(decode(s)) == s;
}

char32_t lower(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  // Latin-1 capitals À..Þ except × (U+00D7).
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  // Latin Extended-A pairs (Œ, Ā ...): even capital, odd small.
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
      c != 0x17F) {
    // In these two runs the capitals are the odd code points: U+0141 pairs with U+0142, whereas
    // elsewhere U+0100 pairs with U+0101.
    bool odd_caps = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (odd_caps ? (c % 2 == 1) : (c % 2 == 0)) return c + 1;
  }
  if (c == 0x178) return 0xFF;  // Ÿ
  return c;
}

char32_t upper(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  // The capital lies outside Latin-1; subtracting 32 would give U+00DF, the sharp s.
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
      c != 0x17F) {
    bool odd_caps = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (odd_caps ? (c % 2 == 0) : (c % 2 == 1)) return c - 1;
  }
  return c;
}

std::string to_lower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : decode(s)) append(out, lower(c));
  return out;
}

std::string to_upper(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : decode(s)) append(out, upper(c));
  return out;
}

static bool is_space(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0xA0;
}

std::string trim(std::string_view s) {
  auto cps = decode(s);
  size_t a = 0, b = cps.size();
  while (a < b && is_space(cps[a])) ++a;
  while (b > a && is_space(cps[b - 1])) --b;
  return encode(std::vector<char32_t>(cps.begin() + long(a), cps.begin() + long(b)));
}

// Counts code points, so a base letter and a separate combining accent make two.
size_t length(std::string_view s) { return decode(s).size(); }

std::string substr(std::string_view s, size_t start, size_t count) {
  auto cps = decode(s);
  if (start >= cps.size()) return {};
  // Comparing count with what remains avoids overflow in start + count. With 5 code points, start
  // 3 and count 4, 4 exceeds 2 and end becomes 5.
  size_t end = count == std::string::npos || count > cps.size() - start ? cps.size() : start + count;
  return encode(std::vector<char32_t>(cps.begin() + long(start), cps.begin() + long(end)));
}

std::string cut(std::string_view s, size_t max_chars) { return substr(s, 0, max_chars); }

std::string strip_control(std::string_view s, bool keep_newlines) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : decode(s)) {
    // Besides control codes this covers line and paragraph separators and the bidirectional marks
    // that can reorder displayed text. Tabs and carriage returns go even when newlines are kept.
    bool control = c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
                   (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
    if (control && !(keep_newlines && c == '\n')) continue;
    append(out, c);
  }
  return out;
}

std::string escape_markup(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  // A byte scan is enough because bytes of multi-byte characters are 0x80 or above and cannot
  // equal a bracket. The single pass leaves inserted brackets alone: [b] becomes [lb]b[rb].
  for (char c : s) {
    if (c == '[') out += "[lb]";
    else if (c == ']') out += "[rb]";
    else out += c;
  }
  return out;
}

}  // namespace vo::utf8
