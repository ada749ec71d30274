// The network's settings: the project settings of the client build (named texts with the
// build's defaults that an operator may replace for a run through the environment, the name
// upper-cased and "/" as "_": "volmir/default_server" is read from VOLMIR_DEFAULT_SERVER) and
// the Net client's settings made from them.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "game/net/protocol.h"
#include "platform/transport/host.h"

namespace vo::net {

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

// Where the Net client connects and how long it waits while connecting.
struct ClientSettings {
  std::string default_server = "127.0.0.1:" + std::to_string(PORT);  // "volmir/default_server"
  std::string fallback_ip;                         // "volmir/fallback_ip"
  transport::Timeout connecting = TIMEOUT_CONNECTING;
};

// The Net client's settings from "volmir/default_server" and "volmir/fallback_ip" (the
// connecting time-outs keep their defaults).
ClientSettings client_settings();

}  // namespace vo::net
