// UTF-8 text helpers: case mapping (ASCII, Latin-1 and Portuguese letters), trimming,
// length and cutting in characters, control-character stripping.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vo::utf8 {

// Decodes the code points; invalid bytes become U+FFFD.
std::vector<char32_t> decode(std::string_view s);
std::string encode(const std::vector<char32_t>& cps);
void append(std::string& out, char32_t cp);
bool valid(std::string_view s);

std::string to_lower(std::string_view s);
std::string to_upper(std::string_view s);
char32_t lower(char32_t c);
char32_t upper(char32_t c);
// Removes white space (ASCII blanks, tabs, line breaks, no-break space) at both ends.
std::string trim(std::string_view s);
// Number of code points.
size_t length(std::string_view s);
// Up to `count` code points starting at code point `start`.
std::string substr(std::string_view s, size_t start, size_t count = std::string::npos);
// The first `max_chars` code points.
std::string cut(std::string_view s, size_t max_chars);
// Removes C0/C1 control characters and DEL (keeps none of \n \t unless keep_newlines).
std::string strip_control(std::string_view s, bool keep_newlines = false);
// Escapes [ and ] so player text cannot open rich-text markup.
std::string escape_markup(std::string_view s);

}  // namespace vo::utf8
