// The client program: the window, the renderer, the options store, the sound service, the input,
// the Net service, the scene tree with the main scene, and the frame loop (events, one tree step,
// drawing, the screenshot, presenting). It owns every service and hands them to the main scene.
#pragma once

namespace vo::shell {

// Runs the client until it quits; returns the exit status.
int run_client(int argc, char** argv);

}  // namespace vo::shell
