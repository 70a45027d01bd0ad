// The program: start-up, the frame loop and shut-down of Starwharf.
#pragma once

#include "game/game_state.h"

namespace sw {

// The four values the entry keeps of its own.
struct EntryState {
  bool physicsDebug = false;
  Handle stationBackground = nullptr;
  Handle scopeOverlay = nullptr;
  Handle musicSource = nullptr;
};

// Everything after binding: configures the engine, opens the window, creates
// the framework, loads the level and what the player carries. False when the
// game cannot run (no window, no framework): the reason is in the log and on
// standard error, and the program exits 1.
bool StartUp(GameState& g, EntryState& entry);

// One pass of the frame loop. False when the loop ends (Escape before the
// frame, or the window's close request).
bool RunFrame(GameState& g, EntryState& entry);

// Frames until Escape (tested before the first frame and after every frame)
// or the window's close request.
void RunLoop(GameState& g, EntryState& entry);

// EndRender and the release of the library; the exit status (0 released).
int ShutDown();

// The whole program: bind, start up, loop until Escape or close, shut down.
// Returns the exit status.
int RunStarwharf(GameState& g);

}  // namespace sw
