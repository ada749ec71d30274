// The dedicated server program: reads its options, starts the Net server and runs its frame
// loop until it is asked to stop, then writes the accounts.
//   --port=N              game port (default 7272; 0 picks a free one, printed at start)
//   --testserver          data in "server_test" instead of "server"
//   --login-fail-window=S seconds a failed login counts (default 300)
//   --help                prints the options and exits with status 0
// An unknown or malformed option is named and ends the program with status 2; a port that
// cannot be opened is named and ends it with status 1.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "game/net/server/server.h"

namespace vo::net {

// The options, as --help prints them.
const char* server_usage();
// Fills the options from the command line; false (with a message naming it) on an unknown
// option or a malformed value.
bool parse_server_args(const std::vector<std::string>& args, ServerOptions& opt, std::string* error);
// The server's frame loop until `stop` answers true: 60 frames a second of the scene tree that
// holds the server, the transport polled between frames.
void run_loop(SceneTree& tree, NetServer& server, const std::function<bool()>& stop);
// The whole program; returns its exit status.
int run_server(int argc, char** argv);

}  // namespace vo::net
