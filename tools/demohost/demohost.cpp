// A small host that loads the engine the way the game does and exercises
// what the engine offers: the log, time, globals, the window and input, and a
// framework whose main world holds a small turning scene, updated and drawn
// every frame, with a line of 2D text over it.
//
//   demohost [frames]   runs until Escape, a close request, or `frames` frames
#include <cstdio>
#include <cstdlib>

#include "tools/demohost/host_binding.h"

namespace {

constexpr int kEscape = 27;

struct Scene {
  void* sun = nullptr;     // turns, carrying the planet
  void* planet = nullptr;  // turns about itself, carrying the moon
  void* moon = nullptr;
  void* ground = nullptr;
};

// The scene in the current world (the framework's main world).
Scene BuildScene(host::Engine& e) {
  Scene s;
  const float groundColor[4] = {0.35f, 0.55f, 0.3f, 1};
  const float groundScale[3] = {24, 0.5f, 24};
  const float groundAt[3] = {0, -2, 0};
  s.ground = e.CreateCube(nullptr);
  e.ScaleEntity(s.ground, groundScale);
  e.PositionEntity(s.ground, groundAt, 0);
  e.EntityColor(s.ground, groundColor, 0);

  const float sunColor[4] = {1, 0.8f, 0.2f, 1};
  const float sunScale[3] = {2, 2, 2};
  s.sun = e.CreateSphere(24, nullptr);
  e.ScaleEntity(s.sun, sunScale);
  e.EntityColor(s.sun, sunColor, 0);

  const float planetColor[4] = {0.2f, 0.45f, 1, 1};
  const float planetAt[3] = {3, 0, 0};
  const float planetScale[3] = {0.4f, 0.4f, 0.4f};
  s.planet = e.CreateCube(s.sun);
  e.PositionEntity(s.planet, planetAt, 0);
  e.ScaleEntity(s.planet, planetScale);
  e.EntityColor(s.planet, planetColor, 0);

  const float moonColor[4] = {0.9f, 0.9f, 0.9f, 1};
  const float moonAt[3] = {2, 0.5f, 0};
  const float moonScale[3] = {0.5f, 0.5f, 0.5f};
  s.moon = e.CreateSphere(12, s.planet);
  e.PositionEntity(s.moon, moonAt, 0);
  e.ScaleEntity(s.moon, moonScale);
  e.EntityColor(s.moon, moonColor, 0);
  return s;
}

}  // namespace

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

  void* fw = e.CreateFramework();
  if (!fw) {
    e.AppLog("The physics or audio library is missing", 1);
    e.EndRender();
    return 1;
  }
  const float background[4] = {0.12f, 0.16f, 0.28f, 1};
  e.SetBackgroundColor(background);

  void* camera = e.GetLayerCamera(e.GetFrameworkLayer(0));
  const float eye[3] = {0, 4, -10};
  const float look[3] = {20, 0, 0};
  e.PositionEntity(camera, eye, 1);
  e.RotateEntity(camera, look, 1);

  const Scene scene = BuildScene(e);

  long frame = 0;
  for (; maxFrames == 0 || frame < maxFrames; ++frame) {
    if (e.KeyHit(kEscape) || e.AppTerminate()) break;
    const float speed = e.AppSpeed();
    const float orbit[3] = {0, speed, 0};
    const float spin[3] = {speed * 0.7f, speed * 3, 0};
    e.TurnEntity(scene.sun, orbit, 0);
    e.TurnEntity(scene.planet, spin, 0);
    e.UpdateFramework();
    if (window) {
      e.RenderFramework();
      // Text is drawn with alpha blending, then the host's mode is plain again.
      e.SetBlend(ENGINE_BLEND_ALPHA);
      e.DrawText("Thornbeam demo host: Escape quits", 1, e.GraphicsHeight() - 18);
      e.SetBlend(ENGINE_BLEND_NONE);
      e.Flip(-1);
    } else if (frame >= 120) {
      break;
    }
  }

  float at[3];
  e.EntityPosition(scene.planet, at, 1);
  char line[160];
  std::snprintf(line, sizeof line, "Ran %ld frames: time %.0f ms, %.1f updates per second; planet at (%.2f, %.2f, %.2f)",
                frame, e.AppTime(), e.UPS(), at[0], at[1], at[2]);
  e.Print(line);
  e.FreeFramework(fw);
  e.EndRender();
  dlclose(e.library);
  return 0;
}
