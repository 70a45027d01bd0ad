// Library-wide start-up and shut-down services: once-guards for module
// start-ups, the application folder and file, the steps that EndRender runs,
// and the script binding's start-up lists.
#pragma once

#include <string>

namespace engine::startup {

// True the first time it is called with a given module name.
bool Once(const char* module);

// The process's current folder at load time, with "/" separators.
const std::string& ApplicationFolder();
// The application folder plus "\Engine.exe"; the log file is named after it.
const std::string& ApplicationFile();
// Sets the application folder to the current folder and derives the
// application file and the log file name from it.
void InitApplication();

// The orders of EndRender's steps, all of them here: steps run in ascending
// order, and steps of one order in the order they were added. The log goes
// off first, so shutting down prints nothing after "Terminate function". The
// worlds are freed while the pinned table still lists them, and before the
// shape world and the outside libraries whose objects they hold; the
// engine's Lua state closes after them (their entities' script hooks still
// run), letting go of everything scripts held; the window closes last.
enum ShutdownStep : int {
  kShutdownLogOff = 20,           // core: the closing log line, then log mode 0
  kShutdownLightShadowMaps = 30,  // the lights' shadow-map textures
  kShutdownWorlds = 40,           // every world, and the current framework
  kShutdownScripts = 45,          // the engine's Lua state
  kShutdownBuffers = 50,          // render buffers
  kShutdownPinnedTable = 60,      // core: empty the pinned table
  kShutdownShapeWorld = 70,       // the physics world that builds collision shapes
  kShutdownPhysicsLibrary = 80,   // outside libraries, 80 to 89: the physics library,
  kShutdownJointLibrary = 81,     // the joint library,
  kShutdownAudio = 82,            // the audio device and library,
  kShutdownNetwork = 83,          // the network library (ENet)
  kShutdownGraphics = 90,         // the window and its GL context
};
using Step = void (*)();
void AddShutdownStep(ShutdownStep order, Step step);
void RunShutdownSteps();

}  // namespace engine::startup

namespace engine::script_init {
// The binding's registration routines, entered at library start-up and run
// when a script state is created: every pre routine, then every post one.
using Routine = void (*)(void* state);
void AddPre(Routine r);
void AddPost(Routine r);
void RunPre(void* state);
void RunPost(void* state);
}  // namespace engine::script_init
