// A small host that loads the engine the way the game does and exercises
// what the engine offers: the log, time, globals, the window and input, a
// world with an entity tree and its update step.
//
//   demohost [frames]   runs until Escape, a close request, or `frames` frames
#include <cstdio>
#include <cstdlib>

#include "tools/demohost/host_binding.h"

namespace {
constexpr int kEscape = 27;
}

int main(int argc, char** argv) {
  const long maxFrames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
  host::Engine e;
  if (!host::Bind(e)) return 1;

  e.Print("Thornbeam Engine demo host");
  e.SetGlobalString("greeting", "hello from the host");
  e.AppLog(e.GetGlobalString("greeting"), 0);

  e.SetAppTitle("Thornbeam demo host");
  const bool window = e.Graphics(800, 600, 0, 60, 10) != 0;
  if (!window) e.Print("No display: running without a window");

  void* world = e.CreateWorld();
  if (!world) {
    e.AppLog("The physics or audio library is missing", 1);
    e.EndRender();
    return 1;
  }

  // A small solar system of pivots: the planet turns with its sun.
  void* sun = e.CreatePivot(nullptr);
  void* planet = e.CreatePivot(sun);
  const float orbit[3] = {10, 0, 0};
  e.PositionEntity(planet, orbit, 0);

  long frame = 0;
  for (; maxFrames == 0 || frame < maxFrames; ++frame) {
    if (e.KeyHit(kEscape) || e.AppTerminate()) break;
    const float spin[3] = {0, e.AppSpeed(), 0};
    e.TurnEntity(sun, spin, 0);
    e.UpdateAppTime();
    e.UpdateWorld(e.AppSpeed());
    if (window)
      e.Flip(-1);
    else if (frame >= 120)
      break;
  }

  float at[3];
  e.EntityPosition(planet, at, 1);
  char line[160];
  std::snprintf(line, sizeof line, "Ran %ld frames: time %.0f ms, %.1f updates per second; planet at (%.2f, %.2f, %.2f)",
                frame, e.AppTime(), e.UPS(), at[0], at[1], at[2]);
  e.Print(line);
  e.EndRender();
  dlclose(e.library);
  return 0;
}
