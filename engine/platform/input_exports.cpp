// Exports of the application and input family. Every query of application or
// input state first handles the waiting window events, so a host needs no
// event loop of its own.
#include "engine/core/export_frame.h"
#include "engine/platform/browser.h"
#include "engine/platform/graphics.h"
#include "engine/platform/input.h"

using namespace engine;
namespace input = engine::platform::input;

namespace {
// The page MakeFPSGame opens.

template <class F>
int Pumped(F&& query) {
  // Pumps waiting events inside exports::Guard before running the query, then turns its bool or
  // int result into the exported int.
  return exports::Guard([&] {
    input::PumpEvents();
    return static_cast<int>(query());
  });
}
}  // namespace

ENGINE_EXPORT int SetAppTitle(const char* title) {
  // exports::Str(title) is evaluated once, when the lambda is built, and its result is held in the
  // lambda's capture.
  return exports::Do([t = exports::Str(title)] { platform::SetAppTitle(t); });
}

// Pumping first lets a close from the window or from a script reach TakeCloseRequest, which
// reports each request once.
ENGINE_EXPORT int AppTerminate(void) { return Pumped([] { return input::TakeCloseRequest(); }); }
ENGINE_EXPORT int AppSuspended(void) { return Pumped([] { return input::Suspended(); }); }

ENGINE_EXPORT int MakeFPSGame(void) {
  return exports::Do([] { platform::OpenWebAddress(platform::kFpsGamePage); });
}

ENGINE_EXPORT int GetChar(void) { return Pumped([] { return input::TakeChar(); }); }
// Pumping before the flush discards events that were already waiting too, instead of letting them
// arrive after the flush.
ENGINE_EXPORT int FlushKeys(void) {
  return exports::Do([] {
    input::PumpEvents();
    input::FlushKeys();
  });
}
ENGINE_EXPORT int KeyDown(int key) { return Pumped([key] { return input::KeyDown(key); }); }
// Returns the number of presses since the previous KeyHit for this key and resets that count.
ENGINE_EXPORT int KeyHit(int key) { return Pumped([key] { return input::TakeKeyHits(key); }); }
ENGINE_EXPORT int MouseX(void) { return Pumped([] { return input::MouseX(); }); }
ENGINE_EXPORT int MouseY(void) { return Pumped([] { return input::MouseY(); }); }
ENGINE_EXPORT int MouseZ(void) { return Pumped([] { return input::MouseZ(); }); }
ENGINE_EXPORT int MouseDown(int button) { return Pumped([button] { return input::MouseDown(button); }); }
ENGINE_EXPORT int MouseHit(int button) { return Pumped([button] { return input::TakeMouseHits(button); }); }
// As with FlushKeys, waiting events are pumped first so that the flush covers them.
ENGINE_EXPORT int FlushMouse(void) {
  return exports::Do([] {
    input::PumpEvents();
    input::FlushMouse();
  });
}

// The pointer calls go through exports::Do and do not pump events.
ENGINE_EXPORT int ShowMouse(void) {
  return exports::Do([] { platform::ShowPointer(true); });
}
ENGINE_EXPORT int HideMouse(void) {
  return exports::Do([] { platform::ShowPointer(false); });
}
ENGINE_EXPORT int MoveMouse(int x, int y) {
  return exports::Do([&] { platform::MovePointer(x, y); });
}
