// Polled keyboard and mouse state and the application's close and suspend
// requests. PumpEvents() moves waiting window-system events (and due events of
// a scripted input file, see test_seams.h) into this state; the queries read
// it. Keys are virtual-key codes 0 to 255 (keymap.h); mouse buttons are
// 1 left, 2 right, 3 middle.
#pragma once

#include <string_view>

namespace engine::platform::input {

constexpr int kKeyCount = 256;
constexpr int kButtonCount = 4;  // 0 is unused
constexpr int kCharQueueSize = 256;

// Handles every waiting event of the window system, after injecting the due
// events of a scripted input file. Does nothing else while no window system
// is open.
void PumpEvents();

// Queries; they do not pump.
//@lua global int KeyDown(int key) = (PumpEvents(), KeyDown(key))
bool KeyDown(int vk) noexcept;
//@lua global int KeyHit(int key) = (PumpEvents(), TakeKeyHits(key))
int TakeKeyHits(int vk) noexcept;  // presses since the last call, then 0
//@lua global int GetChar() = (PumpEvents(), TakeChar())
int TakeChar() noexcept;           // next typed character, 0 when none
//@lua global void FlushKeys() = (PumpEvents(), FlushKeys())
void FlushKeys() noexcept;
//@lua global int MouseDown(int button) = (PumpEvents(), MouseDown(button))
bool MouseDown(int button) noexcept;
//@lua global int MouseHit(int button) = (PumpEvents(), TakeMouseHits(button))
int TakeMouseHits(int button) noexcept;
//@lua global int MouseX() = (PumpEvents(), MouseX())
int MouseX() noexcept;
//@lua global int MouseY() = (PumpEvents(), MouseY())
int MouseY() noexcept;
//@lua global int MouseZ() = (PumpEvents(), MouseZ())
int MouseZ() noexcept;
//@lua global void FlushMouse() = (PumpEvents(), FlushMouse())
void FlushMouse() noexcept;
//@lua global int AppTerminate() = (PumpEvents(), TakeCloseRequest())
bool TakeCloseRequest() noexcept;  // 1 once per request
//@lua global int AppSuspended() = (PumpEvents(), Suspended())
bool Suspended() noexcept;

// Changes of state, from the event pump and the scripted input.
void KeyChange(int vk, bool down) noexcept;
// A key with a sided code as well (Shift, Ctrl, Alt): the generic code stays
// down while either side is held.
void SidedKeyChange(int vk, int sided, bool down) noexcept;
void ButtonChange(int button, bool down) noexcept;
void MouseMovedTo(int x, int y) noexcept;
void WheelMoved(int dz) noexcept;
void TypeChar(int c) noexcept;  // dropped when the queue is full
void TypeText(std::string_view utf8) noexcept;  // characters below 256 only
void RequestClose() noexcept;
void SetSuspended(bool suspended) noexcept;
// Forgets the focus history: a new window starts active.
void WindowOpened() noexcept;

}  // namespace engine::platform::input
