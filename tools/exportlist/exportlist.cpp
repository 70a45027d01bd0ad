// Prints the engine's export names from include/engine.h: as a linker
// version script (--map) or one name per line.
#include <cstdio>
#include <cstring>

#include "include/engine.h"

int main(int argc, char** argv) {
  const bool map = argc > 1 && std::strcmp(argv[1], "--map") == 0;
  if (map) std::puts("{\n  global:");
#define X(ret, name, params) std::printf(map ? "    %s;\n" : "%s\n", #name);
  ENGINE_EXPORTS(X)
#undef X
  if (map) std::puts("  local: *;\n};");
  return 0;
}
