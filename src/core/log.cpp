/*
 * Formats printf-style text and sends each line to stdout and, once open has run, to a log file.
 * One mutex guards the stream, the paths, the base name and the quiet flag, and the public log
 * functions lock it themselves. The mutex is not recursive, so code holding it must not call line
 * or printf.
 */
#include "core/log.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>

#include "core/files.h"

namespace vo {

std::string vformat(const char* fmt, va_list ap) {
  va_list copy;
  // The first vsnprintf consumes the list it is given, so it gets a copy and ap stays usable for
  // the second pass.
  va_copy(copy, ap);
  char buf[512];
  int n = std::vsnprintf(buf, sizeof buf, fmt, copy);
  va_end(copy);
  if (n < 0) return {};
  // The returned length excludes the terminator: 511 characters still fit buf, while 512 need the
  // second pass.
  if (size_t(n) < sizeof buf) return std::string(buf, size_t(n));
  std::string out(size_t(n), '\0');
  std::vsnprintf(out.data(), size_t(n) + 1, fmt, ap);
  return out;
}

std::string format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = vformat(fmt, ap);
  va_end(ap);
  return s;
}

namespace log {
namespace {
std::mutex g_mutex;
std::ofstream g_file;
std::filesystem::path g_dir, g_current;
std::string g_base = "volmir";
bool g_quiet = false;

std::string stamp(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d_%H.%M.%S", &tm);
  return buf;
}
}  // namespace

void open(const std::filesystem::path& dir, std::string_view base, int keep) {
  std::lock_guard lock(g_mutex);
  namespace fs = std::filesystem;
  if (g_file.is_open()) g_file.close();
  g_base = std::string(base);
  g_dir = (dir.empty() ? files::data_dir() : dir) / "logs";
  files::ensure_dir(g_dir);
  g_current = g_dir / (g_base + ".log");
  std::error_code ec;
  if (fs::exists(g_current, ec)) {
    auto t = fs::last_write_time(g_current, ec);
    // The file clock may count from another epoch than system_clock, so the file's offset from now
    // is carried across.
    auto sys = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        t - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
    fs::path old = g_dir / (g_base + "_" + stamp(std::chrono::system_clock::to_time_t(sys)) + ".log");
    // The rename has to precede the truncating open below, or the previous log's text would be
    // lost.
    fs::rename(g_current, old, ec);
  }
  // Keep only the newest `keep` earlier logs.
  std::vector<fs::path> earlier;
  for (auto& e : fs::directory_iterator(g_dir, ec)) {
    auto name = e.path().filename().string();
    if (name.rfind(g_base + "_", 0) == 0 && e.path().extension() == ".log") earlier.push_back(e.path());
  }
  // Stamps run from year down to second, so descending path order puts the newest first.
  std::sort(earlier.begin(), earlier.end(), std::greater<>());
  // A negative keep counts as 0, which selects every earlier log for removal.
  for (size_t i = size_t(std::max(keep, 0)); i < earlier.size(); ++i) fs::remove(earlier[i], ec);
  g_file.open(g_current, std::ios::out | std::ios::trunc);
}

void close() {
  std::lock_guard lock(g_mutex);
  if (g_file.is_open()) g_file.close();
}

void line(std::string_view text) {
  std::lock_guard lock(g_mutex);
  if (!g_quiet) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  if (g_file.is_open()) {
    g_file << text << '\n';
    g_file.flush();
  }
}

void printf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = vformat(fmt, ap);
  va_end(ap);
  line(s);
}

std::filesystem::path current_file() {
  std::lock_guard lock(g_mutex);
  return g_current;
}

std::vector<std::filesystem::path> earlier_files() {
  std::lock_guard lock(g_mutex);
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  // g_dir stays empty until open has run, and then there is no folder to list.
  if (g_dir.empty()) return out;
  for (auto& e : std::filesystem::directory_iterator(g_dir, ec)) {
    auto name = e.path().filename().string();
    if (name.rfind(g_base + "_", 0) == 0 && e.path().extension() == ".log") out.push_back(e.path());
  }
  std::sort(out.begin(), out.end(), std::greater<>());
  return out;
}

void set_quiet(bool quiet) {
  std::lock_guard lock(g_mutex);
  g_quiet = quiet;
}

}  // namespace log
}  // namespace vo
