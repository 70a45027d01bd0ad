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

// Steps of EndRender, run in ascending order. Core owns 20 (log off) and 60
// (empty the pinned table); others: 30 light shadow maps, 40 worlds,
// 50 buffers, 70 shape world, 80 to 89 outside libraries, 90 graphics.
using Step = void (*)();
void AddShutdownStep(int order, Step step);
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
