// volmir-server: the dedicated server alone, linked without graphics, windowing or audio.
#include <cstdio>

int main(int argc, char** argv) {
  std::printf("Volmir Online servidor %s\n", VOLMIR_VERSION);
  return 0;
}
