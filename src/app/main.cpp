// Volmir Online: the client program (and, with --server, the dedicated server).
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("Volmir Online %s\n", VOLMIR_VERSION);
      return 0;
    }
  }
  std::printf("Volmir Online %s\n", VOLMIR_VERSION);
  return 0;
}
