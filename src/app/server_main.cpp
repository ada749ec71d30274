// volmir-server: the dedicated server alone, linked without graphics, windowing or audio.
#include "game/net/server/run_server.h"

int main(int argc, char** argv) { return vo::net::run_server(argc, argv); }
