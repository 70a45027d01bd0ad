// Test seams of the platform layer. Each is off unless its environment
// variable is set before the engine is loaded (the tests and end-to-end runs
// set them; nothing else should), and a run without them behaves as if they
// did not exist. Frame F is the time between the F-th Flip and the next one:
// F counts the Flips done so far, 0 before the first.
//
// THORNBEAM_FIXED_STEP_MS=N (whole milliseconds, 1 to 60000)
//   The millisecond clock (clock.h) stops following real time: it keeps its
//   reading and moves on by exactly N at every Flip, so application time,
//   speed and everything timed by them repeat from run to run. Flip then never
//   waits: sync 1 and -1 present at once, without vertical-blank waiting or a
//   software pace.
//
// THORNBEAM_INPUT_SCRIPT=path
//   A text file of keyboard and mouse events, played into the polled input
//   state: every event of frame F is applied at the first event pump (any
//   input or application-state query) in frame F, in file order. One event a
//   line, "#" starts a comment line:
//     <frame> key <key> down|up    key: virtual-key code (27), a letter or
//                                  digit ("A", "7") or a name ("escape",
//                                  "enter", "space", "left", "f1", "shift",
//                                  "lctrl", ...)
//     <frame> mouse <button> down|up   button 1 left, 2 right, 3 middle
//     <frame> move <x> <y>         pointer position in window pixels
//     <frame> wheel <steps>        wheel movement (+ away from the user)
//     <frame> text <characters>    typed characters, to the end of the line
//     <frame> char <code>          one typed character by code (13 Enter)
//     <frame> close                the window's close request (AppTerminate)
//     <frame> suspend | resume     the window goes inactive or active again
//   A line that does not parse is skipped with a warning in the log naming the
//   file and the line; a missing file is a warning too. While a script plays,
//   the window system's focus changes are ignored: only the script suspends
//   and resumes. Real keyboard and mouse events still count.
//
// THORNBEAM_CAPTURE_DIR=folder and THORNBEAM_CAPTURE_FRAMES=list
//   At the Flip that ends each listed frame (comma-separated frame numbers,
//   e.g. "0,30,120"), the back buffer is written, after the flip hooks and
//   before the swap, to "<folder>/frame_<F>.ppm" (binary PPM, 8-bit RGB, top
//   row first). Both variables must be set.
//
// THORNBEAM_PROGRAM_DIR=folder
//   Programs started by bare name (the model converters) are looked for in
//   this folder instead of the engine's own folder, then along PATH as
//   always; read at every look-up. Tests that put stand-in converters in a
//   folder of their own set it, so the real converters built beside the
//   engine do not answer in their place.
#pragma once

namespace engine::platform {

inline constexpr const char* kFixedStepVariable = "THORNBEAM_FIXED_STEP_MS";
inline constexpr const char* kInputScriptVariable = "THORNBEAM_INPUT_SCRIPT";
inline constexpr const char* kCaptureDirVariable = "THORNBEAM_CAPTURE_DIR";
inline constexpr const char* kCaptureFramesVariable = "THORNBEAM_CAPTURE_FRAMES";
inline constexpr const char* kProgramDirVariable = "THORNBEAM_PROGRAM_DIR";

}  // namespace engine::platform
