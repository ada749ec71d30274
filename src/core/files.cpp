/*
 * Finds the per-user data folder, and reads, replaces and sets aside whole files. The folder is
 * chosen once, under a mutex, and kept unless set_data_dir puts another in its place. A write
 * fills a temporary file and renames it over the target, so whoever opens the target finds the old
 * contents or the new, not a mixture.
 */
#include "core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>

namespace vo::files {

namespace {
// Guards g_dir, which is empty until the first use or an override.
std::mutex g_dir_mutex;
fs::path g_dir;
}  // namespace

fs::path data_dir() {
  std::lock_guard lock(g_dir_mutex);
  if (g_dir.empty()) {
    // A variable that is set but empty counts as unset, here and in the two cases below.
    if (const char* d = std::getenv("VOLMIR_DATA_DIR"); d && *d) {
      g_dir = d;
    } else if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) {
      g_dir = fs::path(x) / "volmir";
    } else if (const char* h = std::getenv("HOME"); h && *h) {
      g_dir = fs::path(h) / ".local" / "share" / "volmir";
    } else {
      g_dir = fs::current_path() / "volmir-data";
    }
    // With an error code a failed creation does not throw; the path is returned all the same.
    std::error_code ec;
    fs::create_directories(g_dir, ec);
  }
  return g_dir;
}

void set_data_dir(const fs::path& dir) {
  std::lock_guard lock(g_dir_mutex);
  g_dir = dir;
  std::error_code ec;
  fs::create_directories(g_dir, ec);
}

fs::path user_path(std::string_view name) { return data_dir() / std::string(name); }

bool ensure_dir(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  // create_directories also returns false for a folder that already exists, so the answer comes
  // from looking at the path.
  return fs::is_directory(dir, ec);
}

std::optional<std::vector<uint8_t>> read_bytes(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  // The extra parentheses keep this from being read as a function declaration.
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) return std::nullopt;
  return data;
}

std::optional<std::string> read_text(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) return std::nullopt;
  return data;
}

bool write_atomic(const fs::path& path, std::span<const uint8_t> data, int mode, std::string* error) {
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + ": " + std::strerror(errno);
    return false;
  };
  fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  ensure_dir(dir);
  // The temporary file lies beside the target because rename cannot cross file systems; the pid
  // keeps two processes from sharing one.
  fs::path tmp = path;
  tmp += ".tmp-" + std::to_string(::getpid());
  // Drops the temporary file (closing `open_fd` first when it is still open) and reports `what`
  // with the error it failed with.
  auto abandon = [&](const char* what, int open_fd) {
    // close and unlink may change errno, so it is saved here and put back for fail to read.
    const int e = errno;
    if (open_fd >= 0) ::close(open_fd);
    ::unlink(tmp.c_str());
    errno = e;
    return fail(what);
  };
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return fail("open");
  ::fchmod(fd, mode);  // the umask must not loosen nor tighten what the caller asked
  size_t off = 0;
  while (off < data.size()) {
    // write may take fewer bytes than it was offered, so off moves by what it took; an interrupted
    // call is repeated from the same place.
    ssize_t w = ::write(fd, data.data() + off, data.size() - off);
    if (w < 0) {
      if (errno == EINTR) continue;
      return abandon("write", fd);
    }
    off += size_t(w);
  }
  // The data must reach the disk before the rename, or a crash could leave the target's name on an
  // incomplete file.
  if (::fsync(fd) != 0) return abandon("fsync", fd);
  // -1 because the descriptor must not be closed a second time, even when close reports an error.
  if (::close(fd) != 0) return abandon("close", -1);
  if (::rename(tmp.c_str(), path.c_str()) != 0) return abandon("rename", -1);
  // Syncing the folder makes the rename itself last through a crash. A failure here is not
  // reported, since the new file is already in place.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool write_atomic(const fs::path& path, std::string_view text, int mode, std::string* error) {
  return write_atomic(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                      mode, error);
}

std::optional<fs::path> keep_aside(const fs::path& path, std::string_view tag) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return std::nullopt;
  fs::path dst = path;
  dst += "." + std::string(tag) + "-" + std::to_string(long(std::time(nullptr)));
  // rename would replace an existing file, so a second one set aside in the same second gets "-1"
  // after the time, the next "-2".
  for (int i = 1; fs::exists(dst, ec); ++i) {
    dst = path;
    dst += "." + std::string(tag) + "-" + std::to_string(long(std::time(nullptr))) + "-" + std::to_string(i);
  }
  fs::rename(path, dst, ec);
  if (ec) return std::nullopt;
  return dst;
}

}  // namespace vo::files
