// The one table between the window system's keys and the virtual-key codes
// (Windows numbering: Escape 27, letters their capitals' codes, digits their
// characters' codes, arrows 37 to 40, F1 112 ...) that cross the export
// boundary and that the input state is indexed by.
#pragma once

#include <string_view>

namespace engine::platform::keymap {

// Virtual-key codes used by name inside the engine.
enum VirtualKey : int {
  kBack = 8,
  kTab = 9,
  kReturn = 13,
  kShift = 16,
  kControl = 17,
  kMenu = 18,  // Alt
  kEscape = 27,
  kSpace = 32,
  kLeft = 37,
  kUp = 38,
  kRight = 39,
  kDown = 40,
  kF1 = 112,
  kLeftShift = 160,
  kRightShift = 161,
  kLeftControl = 162,
  kRightControl = 163,
  kLeftMenu = 164,
  kRightMenu = 165,
};

// A key of the window system as the engine sees it: its virtual-key code and,
// for Shift, Ctrl and Alt, the code of the side it sits on (0 otherwise).
struct Key {
  int vk = 0;
  int sided = 0;
};

// The virtual key of an SDL scancode; vk 0 for keys the table leaves out.
Key FromScancode(int scancode) noexcept;

// A virtual-key code from a name: a decimal number, a single letter or digit
// ("A", "7"), or a key name ("escape", "enter", "space", "left", "f1", ...),
// case-insensitive. 0 when the name is unknown or outside 1 to 255.
int FromName(std::string_view name) noexcept;

}  // namespace engine::platform::keymap
