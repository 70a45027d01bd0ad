// A small host that loads the engine the way the game does and exercises
// what the engine offers: the log, application time and named globals.
#include <chrono>
#include <cstdio>
#include <thread>

#include "tools/demohost/host_binding.h"

int main() {
  host::Engine e;
  if (!host::Bind(e)) return 1;

  e.Print("Thornbeam Engine demo host");
  e.SetGlobalString("greeting", "hello from the host");
  e.SetGlobalNumber("answer", 42.0f);
  e.AppLog(e.GetGlobalString("greeting"), 0);

  for (int frame = 0; frame < 120; ++frame) {
    e.UpdateAppTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  char line[128];
  std::snprintf(line, sizeof line, "Ran 120 frames: time %.0f ms, speed %.3f, %.1f updates per second",
                e.AppTime(), e.AppSpeed(), e.UPS());
  e.Print(line);
  e.EndRender();
  dlclose(e.library);
  return 0;
}
