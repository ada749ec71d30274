// Volmir Online: the client program, and with --server the dedicated server.
#include <cstdio>
#include <cstring>

#include "game/net/server/run_server.h"
#include "game/shell/cli.h"
#include "game/shell/client/client_app.h"

// Looks through all the arguments for --server first, so "--version --server" still starts the
// server. After that the earlier of --version and --help wins, and with neither the client gets
// the arguments as they came.
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--server") == 0) return vo::net::run_server(argc, argv);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("Volmir Online %s\n", VOLMIR_VERSION);
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(vo::shell::client_usage().c_str(), stdout);
      return 0;
    }
  }
  return vo::shell::run_client(argc, argv);
}
