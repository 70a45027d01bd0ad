// Scripted keyboard and mouse input by frame number, for unattended runs (the
// file format and the variable that names it are in test_seams.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine::platform {

struct ScriptedEvent {
  enum Kind { kKey, kButton, kMove, kWheel, kText, kClose, kSuspend };
  long frame = 0;
  Kind kind = kKey;
  int a = 0;  // key code, button, x, wheel steps, suspend flag
  int b = 0;  // down flag, y
  std::string text;
};

// Reads a script; lines that do not parse are skipped and described, with
// their line numbers, in `errors`.
std::vector<ScriptedEvent> ParseInputScript(std::string_view text, std::vector<std::string>* errors);

// Replaces the script being played (events are sorted by frame, file order
// kept within a frame); an empty list stops scripted input.
void SetInputScript(std::vector<ScriptedEvent> events);

// True while a script with events is being played.
bool ScriptedInputActive();

// Feeds every event whose frame is at most `frame` into the input state, once.
// The first call loads the file named by the environment, if any.
void InjectDueScriptedInput(long frame);

}  // namespace engine::platform
