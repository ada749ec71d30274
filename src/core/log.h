// Console and file logging. The current log is "logs/volmir.log" in the data folder; at each
// start the previous one is kept as "logs/volmir_YYYY-MM-DD_HH.MM.SS.log" and only the newest
// `keep` earlier logs are left.
#pragma once
#include <cstdarg>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vo {

// printf-style formatting into a std::string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vformat(const char* fmt, va_list ap);

namespace log {
// Starts file logging in <dir>/logs (dir defaults to the data folder). Safe to call again.
void open(const std::filesystem::path& dir = {}, std::string_view base = "volmir", int keep = 5);
void close();
// One line to stdout (flushed) and to the log file.
void line(std::string_view text);
void printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The current log file, and earlier logs newest first.
std::filesystem::path current_file();
std::vector<std::filesystem::path> earlier_files();
// Silences stdout (the file still receives lines); for benchmarks.
void set_quiet(bool quiet);
}  // namespace log

}  // namespace vo
