// The graphics window: one SDL window with an OpenGL compatibility context on
// GLX, GLEW initialised, the buffer flip with its swap control, the list of
// display modes, the application title and the pointer.
#pragma once

#include <string>
#include <vector>

namespace engine::platform {

// Display-mode bits of OpenGraphics. 0 gives a back buffer alone.
enum GraphicsFlags : int {
  kBackBuffer = 2,
  kAlphaBuffer = 4,
  kDepthBuffer = 8,
  kStencilBuffer = 16,
};

struct DisplayMode {
  int width = 0;
  int height = 0;
  int depth = 0;  // bits per pixel as stored, 32 for 8-bit RGB with padding
  int hz = 0;     // 0 when the display does not say
};

// The full-screen modes of the first display; empty when no display opens.
std::vector<DisplayMode> GraphicsModes();
// True when `mode` matches every value that is not 0 (0 matches any). A
// display that reports no refresh rate matches any rate.
bool ModeMatches(const DisplayMode& mode, int width, int height, int depth, int hz) noexcept;
//@lua global int GraphicsModeExists(int width, int height, int depth, int hz)
bool GraphicsModeExists(int width, int height, int depth, int hz);

// Opens a window (depth 0) or a full-screen display (depth the bits per pixel)
// of the given size with a current GL context that shares its objects with
// the context open before, which is then closed. `hz` paces Flip(-1). False,
// with a warning in the log, when no display opens.
//@lua global int Graphics(int width, int height, int depth, int hz, int flags)
//@+ = OpenGraphics(width, height, depth, hz, flags)
bool OpenGraphics(int width, int height, int depth, int hz, int flags);
// Closes the window and its context; the window system stays connected for
// the next OpenGraphics. EndRender closes both.
void CloseGraphics();
bool GraphicsOpen() noexcept;
// Counts the contexts OpenGraphics has made. What a new context does not
// share with the one before (occlusion queries) belongs to the context that
// was current when it was made.
unsigned ContextSerial() noexcept;
// The 2D pixel projection of a target of that size: the whole target as the
// viewport, the origin at its top left, one unit per pixel. Leaves the
// model-view matrix current and as it was.
void SetPixelProjection(int width, int height);
//@lua global int GraphicsWidth()
int GraphicsWidth() noexcept;
//@lua global int GraphicsHeight()
int GraphicsHeight() noexcept;

// The flip hooks: functions that every Flip runs, by priority, before it
// presents. Lower priorities run first; equal priorities in the order added.
using FlipHook = void (*)(void* context);
void AddFlipHook(int priority, FlipHook hook, void* context);
void RunFlipHooks();

// Runs the flip hooks, then presents the back buffer: sync 0 at once, 1 at
// the vertical blank, -1 paced to the refresh rate given to OpenGraphics (a
// vertical-blank wait when none was given). A swap interval that the driver
// refuses is logged once and the swap goes on without it.
//@lua global void Flip(int sync)
void Flip(int sync);
// The number of Flips done so far.
long FlipCount() noexcept;

// The caption of the window (now, and of windows opened later).
void SetAppTitle(std::string title);
const std::string& AppTitle();

//@lua global void ShowMouse() = ShowPointer(true)
//@lua global void HideMouse() = ShowPointer(false)
void ShowPointer(bool show);
// Moves the pointer to window pixel (x, y).
//@lua global void MoveMouse(int x, int y) = MovePointer(x, y)
void MovePointer(int x, int y);

}  // namespace engine::platform
