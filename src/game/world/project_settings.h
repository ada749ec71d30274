// The project settings of the client build: named texts with the build's defaults that an
// operator may replace for a run through the environment (the name upper-cased, "/" as "_":
// "volmir/default_server" is read from VOLMIR_DEFAULT_SERVER).
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "game/net/client.h"

namespace vo::world {

struct ProjectSetting {
  std::string_view name;
  std::string default_value;
};

// Every project setting, in a fixed order.
std::span<const ProjectSetting> project_settings();
// The setting's value: the environment's when set (an empty text counts), else the default;
// nothing for a name that is not a project setting.
std::optional<std::string> project_setting(std::string_view name);
// The environment variable that overrides a setting ("volmir/fallback_ip" -> VOLMIR_FALLBACK_IP).
std::string project_setting_env(std::string_view name);

// The Net client's settings from "volmir/default_server" and "volmir/fallback_ip" (the
// connecting time-outs keep their defaults).
net::ClientSettings client_settings();

}  // namespace vo::world
