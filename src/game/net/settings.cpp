#include "game/net/settings.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "core/log.h"
#include "core/utf8.h"

namespace vo::net {

std::span<const ProjectSetting> project_settings() {
  static const std::vector<ProjectSetting> table = {
      {"volmir/default_server", format("127.0.0.1:%d", int(PORT))},
      {"volmir/fallback_ip", ""},
      // The network self-test's password; empty: a key made once for the installation.
      {"volmir/test_password", ""},
  };
  return table;
}

std::string project_setting_env(std::string_view name) {
  std::string env;
  env.reserve(name.size());
  for (char c : name) env += c == '/' ? '_' : char(std::toupper(static_cast<unsigned char>(c)));
  return env;
}

std::optional<std::string> project_setting(std::string_view name) {
  for (const ProjectSetting& s : project_settings()) {
    if (s.name != name) continue;
    if (const char* e = std::getenv(project_setting_env(name).c_str())) return std::string(e);
    return s.default_value;
  }
  return std::nullopt;
}

ClientSettings client_settings() {
  ClientSettings s;
  // Surrounding blanks of a hand-set variable are not part of an address; an empty server
  // address keeps the build's.
  std::string server = utf8::trim(*project_setting("volmir/default_server"));
  if (!server.empty()) s.default_server = std::move(server);
  s.fallback_ip = utf8::trim(*project_setting("volmir/fallback_ip"));
  return s;
}

}  // namespace vo::net
