/*
 * Owns the single SDL window and GL context through one shared GraphicsState. VideoUp starts SDL
 * lazily, and both the display-mode queries and OpenGraphics depend on it. OpenGraphics builds a
 * new window and a context that shares with the current one, swaps them in only after GLEW
 * initialises, and registers ShutDownGraphics as a shutdown step once. Flip runs the
 * priority-ordered hooks, captures due frames, chooses a swap interval or software pacing, and
 * swaps. It then counts the frame and advances the frame clock.
 */
#include "engine/platform/graphics.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <errno.h>
#include <link.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/startup.h"
#include "engine/platform/clock.h"
#include "engine/platform/frame_capture.h"
#include "engine/platform/input.h"

namespace engine::platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

#if defined(__SANITIZE_ADDRESS__)
// The GL driver is unloaded when the display closes. Under AddressSanitizer
// it stays mapped to the end, so that the leak checker at exit can name its
// frames (tests/lsan.supp sets the driver's own leaks aside by its name).
void KeepDriverMapped() {
  // Collects the names of loaded objects ending in "_dri.so" from the dynamic loader's list.
  std::vector<std::string> drivers;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
        if (name.ends_with("_dri.so")) static_cast<std::vector<std::string>*>(out)->emplace_back(name);
        return 0;
      },
      &drivers);
  // RTLD_NOLOAD only takes a reference to a driver that is already loaded, and RTLD_NODELETE keeps
  // it mapped after the display's close releases it.
  for (const std::string& driver : drivers) dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
#else
void KeepDriverMapped() {}
#endif

struct GraphicsState {
  bool videoUp = false;
  bool shutdownStepAdded = false;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  int width = 0;
  int height = 0;
  int hz = 0;
  long flips = 0;
  // -2 matches no real interval, so the first SetSwapInterval after OpenGraphics always reaches
  // SDL.
  int interval = -2;          // swap interval in force, -2 unknown
  bool refusalLogged = false;  // a refused swap interval is logged once
  SteadyClock::time_point nextFrame{};  // software pace of Flip(-1)
  bool paceStarted = false;
  // Defaults to the program's short invocation name, a GNU C library global.
  std::string title = program_invocation_short_name;
  bool pointerShown = true;
  unsigned contextSerial = 0;
};
GraphicsState& GraphicsS() {
  static auto* s = new GraphicsState;
  return *s;
}

// Starts SDL's video and event subsystems; false when no display is there.
bool VideoUp() {
  auto& s = GraphicsS();
  if (s.videoUp) return true;
  // A library leaves the process's signals alone. GLEW needs GLX, so X11 is
  // the video driver unless the environment's SDL_VIDEODRIVER names another.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
  // Starting the video subsystem again after it was shut down now and then
  // fails once although the display is there; a named display gets a second
  // and third try.
  const char* display = std::getenv("DISPLAY");
  const int tries = (display && *display) ? 3 : 1;
  for (int i = 0; i < tries; ++i) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {
      s.videoUp = true;
      return true;
    }
    // Waits 10 ms between tries, but not after the last one.
    if (i + 1 < tries) SDL_Delay(10);
  }
  return false;
}

// The EndRender step: the window, its context and the video subsystem.
void ShutDownGraphics() {
  CloseGraphics();
  auto& s = GraphicsS();
  if (s.videoUp) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    s.videoUp = false;
  }
}

void DestroyWindow(SDL_Window* window, SDL_GLContext context) {
  if (context) SDL_GL_DeleteContext(context);
  if (window) SDL_DestroyWindow(window);
}

void SetSwapInterval(int interval) {
  auto& s = GraphicsS();
  // Skipped when unchanged. The value is recorded even when SDL refuses it, so a refused interval
  // is not requested again until the wanted interval changes.
  if (s.interval == interval) return;
  s.interval = interval;
  if (SDL_GL_SetSwapInterval(interval) == 0) return;
  if (!s.refusalLogged) {
    s.refusalLogged = true;
    log::Print("Swap interval " + std::to_string(interval) + " is not supported by the graphics driver (" +
               SDL_GetError() + "); presenting without it.");
  }
}

// Sleeps to the next frame time of the refresh rate; a late frame starts the
// pace again instead of hurrying to catch up.
void Pace(int hz) {
  auto& s = GraphicsS();
  // At hz 60 the period is about 16.67 ms. With nextFrame at 100 ms, a call at 95 sleeps to 100
  // and sets nextFrame to 116.67. A call at 130 is more than a period late, so the pace restarts
  // at 130 and nextFrame becomes 146.67.
  const auto period = std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(1.0 / hz));
  const auto now = SteadyClock::now();
  if (!s.paceStarted || now > s.nextFrame + period) {
    s.paceStarted = true;
    s.nextFrame = now;
  } else if (now < s.nextFrame) {
    std::this_thread::sleep_until(s.nextFrame);
  }
  s.nextFrame += period;
}

DisplayMode FromSdl(const SDL_DisplayMode& m) {
  // SDL reports bytes per pixel, and multiplying by 8 gives the bits that ModeMatches compares;
  // for example 4 bytes gives 32.
  return DisplayMode{m.w, m.h, static_cast<int>(SDL_BYTESPERPIXEL(m.format)) * 8, m.refresh_rate};
}

}  // namespace

std::vector<DisplayMode> GraphicsModes() {
  std::vector<DisplayMode> modes;
  if (!VideoUp()) return modes;
  const int n = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < n; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, i, &m) == 0) modes.push_back(FromSdl(m));
  }
  return modes;
}

bool ModeMatches(const DisplayMode& mode, int width, int height, int depth, int hz) noexcept {
  if (width && mode.width != width) return false;
  if (height && mode.height != height) return false;
  // 24 asks for 8-bit RGB, which the display may store padded to 32 bits.
  if (depth && mode.depth != depth && !(depth == 24 && mode.depth == 32)) return false;
  // A mode that reports hz 0 passes any requested rate.
  if (hz && mode.hz && mode.hz != hz) return false;
  return true;
}

bool GraphicsModeExists(int width, int height, int depth, int hz) {
  for (const DisplayMode& m : GraphicsModes())
    if (ModeMatches(m, width, height, depth, hz)) return true;
  return false;
}

bool OpenGraphics(int width, int height, int depth, int hz, int flags) {
  auto& s = GraphicsS();
  if (width <= 0 || height <= 0) {
    log::Warning("Graphics: invalid size " + std::to_string(width) + " x " + std::to_string(height));
    return false;
  }
  if (!VideoUp()) {
    log::Warning(std::string("Graphics: no display could be opened (") + SDL_GetError() + ")");
    return false;
  }
  // Flags of 0 give a double-buffered context with no alpha, depth or stencil buffer.
  if (flags == 0) flags = kBackBuffer;

  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  // Objects made in the old context stay usable in the new one. This needs the old context to be
  // current at SDL_GL_CreateContext, so the old window is destroyed only after the new context
  // works.
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, (flags & kAlphaBuffer) ? 8 : 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, (flags & kDepthBuffer) ? 24 : 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, (flags & kStencilBuffer) ? 8 : 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, (flags & kBackBuffer) ? 1 : 0);

  Uint32 windowFlags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
  // Any non-zero depth asks for full screen; the depth value itself is not passed to SDL.
  if (depth) windowFlags |= SDL_WINDOW_FULLSCREEN;
  SDL_Window* window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                        height, windowFlags);
  if (!window) {
    log::Warning(std::string("Graphics: failed to open a window (") + SDL_GetError() + ")");
    return false;
  }
  if (depth) {
    SDL_DisplayMode want{SDL_PIXELFORMAT_UNKNOWN, width, height, hz, nullptr}, got;
    // The closest mode must have exactly the requested size; any other size is refused rather than
    // used.
    if (!SDL_GetClosestDisplayMode(0, &want, &got) || got.w != width || got.h != height ||
        SDL_SetWindowDisplayMode(window, &got) != 0) {
      log::Warning("Graphics: no display mode " + std::to_string(width) + " x " + std::to_string(height));
      SDL_DestroyWindow(window);
      return false;
    }
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);  // shares with the current one
  if (!context) {
    // A driver that turns down the versioned compatibility request still
    // makes a legacy context, which is always a compatibility one.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
    context = SDL_GL_CreateContext(window);
  }
  if (!context || SDL_GL_MakeCurrent(window, context) != 0) {
    log::Warning(std::string("Graphics: failed to create an OpenGL context (") + SDL_GetError() + ")");
    DestroyWindow(window, context);
    // The failed attempt may have changed the current context, so the still-open window's context
    // is made current again.
    if (s.window) SDL_GL_MakeCurrent(s.window, s.context);
    return false;
  }
  // Lets GLEW load entry points that the extension string does not advertise.
  glewExperimental = GL_TRUE;
  const GLenum err = glewInit();
  if (err != GLEW_OK) {
    log::Warning(std::string("Graphics: failed to initialise GLEW (") +
                 reinterpret_cast<const char*>(glewGetErrorString(err)) + ")");
    DestroyWindow(window, context);
    if (s.window) SDL_GL_MakeCurrent(s.window, s.context);
    return false;
  }
  // Empties the GL error queue left after context creation and glewInit, so a later glGetError
  // reports only errors from later calls.
  while (glGetError() != GL_NO_ERROR) {
  }
  KeepDriverMapped();

  // The previous window and context are destroyed only now, once the new context works.
  DestroyWindow(s.window, s.context);
  s.window = window;
  s.context = context;
  ++s.contextSerial;
  SDL_GetWindowSize(window, &s.width, &s.height);
  s.hz = hz > 0 ? hz : 0;
  // A new context has its own swap interval and frame timing, so both are reset.
  s.interval = -2;
  s.paceStarted = false;
  SDL_ShowCursor(s.pointerShown ? SDL_ENABLE : SDL_DISABLE);
  input::WindowOpened();
  // The shutdown step is registered only once, however many times graphics are opened.
  if (!s.shutdownStepAdded) {
    s.shutdownStepAdded = true;
    startup::AddShutdownStep(startup::kShutdownGraphics, &ShutDownGraphics);
  }
  return true;
}

void CloseGraphics() {
  auto& s = GraphicsS();
  // Releases the context from being current before it is deleted.
  if (s.window) SDL_GL_MakeCurrent(s.window, nullptr);
  DestroyWindow(s.window, s.context);
  s.window = nullptr;
  s.context = nullptr;
  s.width = s.height = 0;
}

void SetPixelProjection(int width, int height) {
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, width, height, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
}

bool GraphicsOpen() noexcept { return GraphicsS().window != nullptr; }
unsigned ContextSerial() noexcept { return GraphicsS().contextSerial; }
int GraphicsWidth() noexcept { return GraphicsS().width; }
int GraphicsHeight() noexcept { return GraphicsS().height; }

namespace {
std::multimap<int, std::pair<FlipHook, void*>>& FlipHooks() {
  static auto* m = new std::multimap<int, std::pair<FlipHook, void*>>;
  return *m;
}
}  // namespace

void AddFlipHook(int priority, FlipHook hook, void* context) {
  FlipHooks().emplace(priority, std::make_pair(hook, context));
}

void RunFlipHooks() {
  // The multimap yields ascending priority, with equal priorities in insertion order.
  for (auto& [priority, hook] : FlipHooks()) hook.first(hook.second);
}

void Flip(int sync) {
  RunFlipHooks();
  auto& s = GraphicsS();
  if (s.window) {
    // The frame number is the count before this flip, so the first Flip captures frame 0.
    CaptureDueFrame(s.flips, s.width, s.height);
    const bool fixedClock = FixedClockStep() != 0;
    bool pace = false;
    int interval = 1;
    // With a fixed clock step the swap does not wait. Sync -1 with an hz swaps at once and lets
    // Pace sleep instead. Sync 1, other positive values and -1 without an hz use interval 1.
    if (sync == 0 || fixedClock) {
      interval = 0;
    } else if (sync < 0 && s.hz > 0) {
      interval = 0;
      pace = true;
    }
    SetSwapInterval(interval);
    if (pace) Pace(s.hz);
    SDL_GL_SwapWindow(s.window);
  }
  // The frame is counted and the frame clock advanced even when no window is open.
  ++s.flips;
  AdvanceFrameClock();
}

long FlipCount() noexcept { return GraphicsS().flips; }

void SetAppTitle(std::string title) {
  auto& s = GraphicsS();
  s.title = std::move(title);
  // The title is kept for later windows, and an open window is renamed now.
  if (s.window) SDL_SetWindowTitle(s.window, s.title.c_str());
}

const std::string& AppTitle() { return GraphicsS().title; }

void ShowPointer(bool show) {
  auto& s = GraphicsS();
  s.pointerShown = show;
  // Without video only the setting is stored; OpenGraphics applies it to each new window.
  if (s.videoUp) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void MovePointer(int x, int y) {
  auto& s = GraphicsS();
  if (s.window) SDL_WarpMouseInWindow(s.window, x, y);
  // The input layer's pointer position is updated even when no window is open.
  input::MouseMovedTo(x, y);
}

}  // namespace engine::platform
