// The game's web site on the dedicated server ("Web", a child of Net): plain HTTP/1.1, one
// request per connection, on the HTTP library's own threads. It serves the site's files, the
// downloads, the status and online-player queries, registration and crash reports. Account and
// player data reach those threads only through the main thread: a status snapshot the main
// thread refreshes under a lock, and registrations handed to the main queue.
#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "game/net/server/server.h"
#include "platform/scene/node.h"

namespace vo::net {

inline constexpr size_t WEB_MAX_REQ = 16384;        // head and body of one request
inline constexpr size_t WEB_CHUNK = 65536;          // download bytes read at a time
inline constexpr int WEB_REG_LIMIT = 5;             // registrations per address ...
inline constexpr double WEB_REG_WINDOW = 3600.0;    // ... within this window
inline constexpr int WEB_CRASH_LIMIT = 10;          // crash reports per address ...
inline constexpr double WEB_CRASH_WINDOW = 3600.0;  // ... within this window
inline constexpr int WEB_MAX_CONN = 200;            // open connections at most
inline constexpr double WEB_TIMEOUT = 15.0;         // seconds for a whole request to arrive
inline constexpr uint16_t WEB_PORT = 8091;

struct WebOptions {
  int port = WEB_PORT;  // 0 or less: no web server
  std::string public_addr;
  std::filesystem::path downloads_dir;  // empty: "downloads" beside the program
  std::filesystem::path site_dir;       // empty: "site" beside the program, else the project's
  double timeout = WEB_TIMEOUT;
  std::string bind = "0.0.0.0";
};

class Web : public Node {
 public:
  Web(NetServer& net, WebOptions opt);
  ~Web() override;

  // Opens the port and starts serving; false (and a console line) when the port cannot be
  // opened or the site is off: the game server runs on either way.
  bool start();
  bool listening() const;
  int port() const;
  const std::filesystem::path& site_dir() const;
  // Refreshes the status snapshot once a second.
  void process(double dt) override;

  struct Impl;

 private:
  void refresh();
  NetServer& net_;
  std::unique_ptr<Impl> impl_;
  double refresh_t_ = 0.0;
};

}  // namespace vo::net
