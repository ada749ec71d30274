// Files: the per-user data folder, whole-file reads and atomic whole-file writes.
#pragma once
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vo::files {

namespace fs = std::filesystem;

// The per-user data folder: $VOLMIR_DATA_DIR if set, else $XDG_DATA_HOME/volmir, else
// ~/.local/share/volmir. Created on first use.
fs::path data_dir();
// Overrides the folder (tests, the server's own folder).
void set_data_dir(const fs::path& dir);
fs::path user_path(std::string_view name);

std::optional<std::string> read_text(const fs::path& path);
std::optional<std::vector<uint8_t>> read_bytes(const fs::path& path);
// Writes to "<path>.tmp-<pid>", fsyncs, renames over the old file, fsyncs the folder.
// mode: permission bits of the new file (e.g. 0600). Returns false (and leaves the old file)
// on any failure; `error` receives the reason.
bool write_atomic(const fs::path& path, std::span<const uint8_t> data, int mode = 0644,
                  std::string* error = nullptr);
bool write_atomic(const fs::path& path, std::string_view text, int mode = 0644,
                  std::string* error = nullptr);
// Renames a file that could not be read aside: "<path>.bad-<unix time>"; returns the new path.
std::optional<fs::path> keep_aside(const fs::path& path, std::string_view tag = "bad");
bool ensure_dir(const fs::path& dir);

}  // namespace vo::files
