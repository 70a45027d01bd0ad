// Application and input exports: events pushed into SDL's queue as the
// window system would deliver them, and scripted input by frame.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/platform/graphics.h"
#include "engine/platform/input.h"
#include "engine/platform/input_script.h"
#include "include/engine.h"

using namespace engine;

namespace {

// Events this test pushes carry a window id of their own; whatever the X
// server sends (focus and pointer changes of other tests' windows on the
// shared display) is dropped, so the tests see only their own events.
constexpr Uint32 kTestWindow = 0x7e57;

// SDL keeps an event when this filter returns 1 and drops it on 0. SDL_QUIT has no window id and
// always passes. The listed window, key, text, button and wheel events pass only when they carry
// kTestWindow. Every other type is dropped, mouse motion included.
int OnlyTestEvents(void*, SDL_Event* e) {
  switch (e->type) {
    case SDL_QUIT: return 1;
    case SDL_WINDOWEVENT: return e->window.windowID == kTestWindow;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e->key.windowID == kTestWindow;
    case SDL_TEXTINPUT: return e->text.windowID == kTestWindow;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e->button.windowID == kTestWindow;
    case SDL_MOUSEWHEEL: return e->wheel.windowID == kTestWindow;
    default: return 0;
  }
}

class Input : public ::testing::Test {
 protected:
  // The filter goes in before the flush, so the flush empties what was already queued and nothing
  // foreign can slip in after it. The engine's key, mouse and close state is then cleared, so each
  // test starts from zero.
  void SetUp() override {
    ASSERT_EQ(Graphics(64, 48, 0, 0, 10), 1);
    SDL_SetEventFilter(&OnlyTestEvents, nullptr);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    platform::input::WindowOpened();
    FlushKeys();
    FlushMouse();
    // Each close request is reported once, so calling until it answers 0 uses up any request left
    // over from an earlier test.
    while (AppTerminate()) {
    }
  }
  // An empty script hands input back to live events, and removing the filter lets later tests on
  // this display see all events again.
  void TearDown() override {
    platform::SetInputScript({});
    SDL_SetEventFilter(nullptr, nullptr);
  }

  // The key symbol is taken from the scancode so the two fields agree, as they would in a real
  // event; repeat marks an auto-repeat.
  static void PushKey(SDL_Scancode sc, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    e.key.windowID = kTestWindow;
    SDL_PushEvent(&e);
  }
  // The text is truncated to fit the event's fixed buffer.
  static void PushText(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = kTestWindow;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    SDL_PushEvent(&e);
  }
  static void PushButton(Uint8 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.windowID = kTestWindow;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
  }
  static void PushWindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.windowID = kTestWindow;
    SDL_PushEvent(&e);
  }
};

}  // namespace

// KeyHit counts presses since it was last asked and reads back 0 afterwards. KeyDown reports
// whether the key is held now; 65 is A and 27 is Escape here.
TEST_F(Input, KeyHitCountsPressesAndKeyDownHolds) {
  PushKey(SDL_SCANCODE_A, true);
  PushKey(SDL_SCANCODE_A, true, /*repeat=*/true);  // auto-repeat is not a press
  EXPECT_EQ(KeyHit(65), 1);
  EXPECT_EQ(KeyHit(65), 0);
  EXPECT_EQ(KeyDown(65), 1);
  EXPECT_EQ(KeyDown(65), 1);
  PushKey(SDL_SCANCODE_A, false);
  EXPECT_EQ(KeyDown(65), 0);
  EXPECT_EQ(KeyHit(65), 0);

  PushKey(SDL_SCANCODE_ESCAPE, true);
  PushKey(SDL_SCANCODE_ESCAPE, false);
  PushKey(SDL_SCANCODE_ESCAPE, true);
  PushKey(SDL_SCANCODE_ESCAPE, false);
  // Two down/up pairs give two hits, and the key ends released.
  EXPECT_EQ(KeyHit(27), 2);
  EXPECT_EQ(KeyDown(27), 0);

  // Out-of-range codes answer 0.
  EXPECT_EQ(KeyDown(-1), 0);
  EXPECT_EQ(KeyHit(256), 0);
}

// Code 16 is the generic Shift, 160 the left and 161 the right. Releasing only the left leaves 16
// down because the right is still held.
TEST_F(Input, GenericModifierStaysDownWhileEitherSideIsHeld) {
  PushKey(SDL_SCANCODE_LSHIFT, true);
  PushKey(SDL_SCANCODE_RSHIFT, true);
  PushKey(SDL_SCANCODE_LSHIFT, false);
  EXPECT_EQ(KeyDown(16), 1);
  EXPECT_EQ(KeyDown(160), 0);
  EXPECT_EQ(KeyDown(161), 1);
  PushKey(SDL_SCANCODE_RSHIFT, false);
  EXPECT_EQ(KeyDown(16), 0);
}

// A window close event and SDL_QUIT each give exactly one 1.
TEST_F(Input, AppTerminateReportsEachCloseRequestOnce) {
  EXPECT_EQ(AppTerminate(), 0);
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  EXPECT_EQ(AppTerminate(), 1);
  EXPECT_EQ(AppTerminate(), 0);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_EQ(AppTerminate(), 1);
  EXPECT_EQ(AppTerminate(), 0);
}

TEST_F(Input, WindowStartsActiveAndFollowsItsFocus) {
  EXPECT_EQ(AppSuspended(), 0);
  // A focus loss only suspends a window that had the focus first.
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);  // never had the focus: stays active
  EXPECT_EQ(AppSuspended(), 0);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_EQ(AppSuspended(), 1);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_EQ(AppSuspended(), 0);
  PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  EXPECT_EQ(AppSuspended(), 1);
  PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
  EXPECT_EQ(AppSuspended(), 0);
}

TEST_F(Input, GetCharQueuesTypedCharactersUntilFlushKeys) {
  // The two UTF-8 bytes of ä come back as the single character 0xE4. Return then queues 13 after
  // the text.
  PushText("h\xC3\xA4!");  // "hä!" in UTF-8 arrives as 8-bit characters
  PushKey(SDL_SCANCODE_RETURN, true);
  EXPECT_EQ(GetChar(), 'h');
  EXPECT_EQ(GetChar(), 0xE4);
  EXPECT_EQ(GetChar(), '!');
  EXPECT_EQ(GetChar(), 13);
  EXPECT_EQ(GetChar(), 0);

  PushText("xyz");
  PushKey(SDL_SCANCODE_B, true);
  // FlushKeys drops queued characters and key state, but text pushed later still arrives.
  EXPECT_EQ(FlushKeys(), 0);
  EXPECT_EQ(GetChar(), 0);
  EXPECT_EQ(KeyDown(66), 0);
  EXPECT_EQ(KeyHit(66), 0);
  PushText("q");
  EXPECT_EQ(GetChar(), 'q');
}

TEST_F(Input, CharacterQueueHoldsAtMost256) {
  // Of 300 single characters only the first 256 are kept.
  for (int i = 0; i < 300; ++i) PushText("c");
  int n = 0;
  while (GetChar()) ++n;
  EXPECT_EQ(n, 256);
}

TEST_F(Input, MouseButtonsWheelAndPosition) {
  PushButton(SDL_BUTTON_LEFT, true);
  PushButton(SDL_BUTTON_RIGHT, true);
  PushButton(SDL_BUTTON_MIDDLE, true);
  PushButton(SDL_BUTTON_MIDDLE, false);
  EXPECT_EQ(MouseDown(1), 1);
  EXPECT_EQ(MouseDown(2), 1);
  EXPECT_EQ(MouseDown(3), 0);
  EXPECT_EQ(MouseHit(3), 1);
  EXPECT_EQ(MouseHit(3), 0);
  EXPECT_EQ(MouseHit(1), 1);
  EXPECT_EQ(MouseDown(9), 0);

  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.windowID = kTestWindow;
  wheel.wheel.y = 2;
  SDL_PushEvent(&wheel);
  wheel.wheel.y = -1;
  SDL_PushEvent(&wheel);
  // Wheel steps add up: 2 + (-1) = 1.
  EXPECT_EQ(MouseZ(), 1);

  EXPECT_EQ(MoveMouse(10, 20), 0);
  EXPECT_EQ(MouseX(), 10);
  EXPECT_EQ(MouseY(), 20);

  EXPECT_EQ(FlushMouse(), 0);
  EXPECT_EQ(MouseDown(1), 0);
  EXPECT_EQ(MouseHit(2), 0);
  EXPECT_EQ(MouseZ(), 0);
  EXPECT_EQ(HideMouse(), 0);
  EXPECT_EQ(ShowMouse(), 0);
}

// Each script line is "frame action". The frame-f line applies at once; each Flip then plays the
// next frame, so close and suspend at f+3 show only after the third Flip.
TEST_F(Input, ScriptedEventsArriveAtTheirFrame) {
  const long f = platform::FlipCount();
  std::vector<std::string> errors;
  platform::SetInputScript(platform::ParseInputScript(std::to_string(f) + " key A down\n" +
                                                          std::to_string(f + 1) + " key A up\n" +
                                                          std::to_string(f + 1) + " mouse 1 down\n" +
                                                          std::to_string(f + 2) + " move 7 9\n" +
                                                          std::to_string(f + 2) + " text ok\n" +
                                                          std::to_string(f + 3) + " close\n" +
                                                          std::to_string(f + 3) + " suspend\n",
                                                      &errors));
  ASSERT_TRUE(errors.empty());
  EXPECT_EQ(KeyDown(65), 1);
  EXPECT_EQ(KeyHit(65), 1);
  EXPECT_EQ(MouseDown(1), 0);
  Flip(0);
  EXPECT_EQ(KeyDown(65), 0);
  EXPECT_EQ(KeyHit(65), 0);
  EXPECT_EQ(MouseHit(1), 1);
  Flip(0);
  EXPECT_EQ(MouseX(), 7);
  EXPECT_EQ(MouseY(), 9);
  EXPECT_EQ(GetChar(), 'o');
  EXPECT_EQ(GetChar(), 'k');
  EXPECT_EQ(AppTerminate(), 0);
  // While a script plays, only the script moves the focus.
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_EQ(AppSuspended(), 0);
  Flip(0);
  EXPECT_EQ(AppTerminate(), 1);
  EXPECT_EQ(AppTerminate(), 0);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_EQ(AppSuspended(), 1);
}

TEST_F(Input, SetAppTitleNamesTheWindow) {
  EXPECT_EQ(SetAppTitle("Starwharf - test"), 0);
  EXPECT_EQ(platform::AppTitle(), "Starwharf - test");
  // A null title leaves the window with an empty one.
  EXPECT_EQ(SetAppTitle(nullptr), 0);
  EXPECT_EQ(platform::AppTitle(), "");
}
