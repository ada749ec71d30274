// The client program: the window, the renderer, the sound service, the scene tree with the main
// scene, and the frame loop (events, one tree step, drawing, the screenshot, presenting).
#pragma once

namespace vo::net {
class NetClient;
}

namespace vo::shell {

// The program's Net service on the client (null outside the client program).
net::NetClient* net_service();
void set_net_service(net::NetClient* n);

// Runs the client until it quits; returns the exit status.
int run_client(int argc, char** argv);

}  // namespace vo::shell
