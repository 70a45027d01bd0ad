// What every fuzz target shares: the engine started once as the library
// starts when it loads, a window and a current world for the readers that
// need them, a folder of the process's own for the files an input becomes,
// and the splitting of one input into several files.
//
// A target defines LLVMFuzzerTestOneInput. Built with ENGINE_FUZZ (clang) it
// links libFuzzer; otherwise it links replay_main.cpp and replays the files
// and folders named on its command line, which is how the ordinary test run
// replays every seed and regression input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/object.h"

namespace fuzz {

// Starts the engine (once): no log output, the engine's data registered,
// drivers without shared state (a shader cache of the driver's own is
// switched off, audio on the null output).
void Start();
// Start, then a 64 x 64 window with its GL context (under Xvfb in the runs)
// and a current world made with it. Ends the process with a message when
// either cannot be had: a target that needs them cannot run without.
void StartWithWindow();
// Start, then a current world without a window (the physics and audio
// libraries loaded).
void StartWithWorld();

// Holds an object for the rest of the process: what every input would
// otherwise make again (a program the driver compiles anew each time).
void Keep(engine::Ref<engine::Object> object);

// A fresh, empty folder of this process for one input (the one before is
// removed with everything in it); its path, without a final "/".
const std::string& FreshFolder();
// Writes the bytes to `name` in the current input folder; the full path.
std::string WriteFile(const std::string& name, std::string_view bytes);

// Several files in one input: the parts between separator lines
// (kSeparator), at most `count` of them; missing parts are empty.
inline constexpr std::string_view kSeparator = "\n--file--\n";
std::vector<std::string_view> Split(const std::uint8_t* data, std::size_t size, std::size_t count);

// Frees every entity of the current world, if there is one, and collects
// what is unreferenced (objects whose count went to 0 wait for a collection
// point): every target ends each input with it.
void Clean();

// The text of a fuzz input.
inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
