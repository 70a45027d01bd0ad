/*
 * Holds the polled keyboard, mouse and window state in one InputState that is never destroyed, and
 * translates SDL events into it. PumpEvents first lets the scripted input inject its due events
 * for the current flip count, then drains SDL's queue through Handle. Handle dispatches to the
 * same public change functions the script uses, so scripted and real events update the state the
 * same way. Queries read the state, and the Take functions also reset what they return. Hits count
 * only on an up-to-down change, and typed characters pass through a fixed ring buffer.
 */
#include "engine/platform/input.h"

#include <SDL2/SDL.h>

#include <array>

#include "engine/platform/graphics.h"
#include "engine/platform/input_script.h"
#include "engine/platform/keymap.h"

namespace engine::platform::input {
namespace {

struct InputState {
  std::array<bool, kKeyCount> keyDown{};
  // Presses since the last TakeKeyHits, counted only when a key goes from up to down.
  std::array<int, kKeyCount> keyHits{};
  // Ring buffer of typed 8-bit characters: charHead is the oldest, and charCount says how many
  // follow it, at most kCharQueueSize.
  std::array<unsigned char, kCharQueueSize> chars{};
  int charHead = 0;
  int charCount = 0;
  std::array<bool, kButtonCount> buttonDown{};
  std::array<int, kButtonCount> buttonHits{};
  // mouseZ adds up wheel steps and returns to 0 only in FlushMouse.
  int mouseX = 0, mouseY = 0, mouseZ = 0;
  bool closeRequested = false;
  bool suspended = false;
  bool focusSeen = false;  // the window had the focus at least once
};
InputState& InputS() {
  static auto* s = new InputState;
  return *s;
}

bool ValidKey(int vk) { return vk >= 0 && vk < kKeyCount; }
bool ValidButton(int b) { return b >= 0 && b < kButtonCount; }

// SDL numbers the middle button 2 and the right one 3.
int ButtonFromSdl(int b) {
  // Maps SDL's numbers to the engine's 1 left, 2 right, 3 middle; any other button gives 0, which
  // ButtonChange ignores.
  switch (b) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 3;
    default: return 0;
  }
}

void HandleKey(const SDL_KeyboardEvent& e, bool down) {
  const keymap::Key k = keymap::FromScancode(e.keysym.scancode);
  if (down) {
    // Control characters arrive as key presses, not as text.
    switch (k.vk) {
      case keymap::kBack:
      case keymap::kTab:
      case keymap::kReturn:
      case keymap::kEscape: TypeChar(k.vk); break;
      default: break;
    }
    // A repeat has already queued its control character above, so holding Backspace keeps typing;
    // it neither counts a hit nor changes key state.
    if (e.repeat) return;  // auto-repeat is not a new press
  }
  // Scancodes the keymap leaves out come back as vk 0 and change nothing.
  if (k.vk == 0) return;
  // Shift, Ctrl and Alt also carry their side's code, so both the sided and the generic entries
  // are updated.
  if (k.sided)
    SidedKeyChange(k.vk, k.sided, down);
  else
    KeyChange(k.vk, down);
}

void HandleWindowEvent(const SDL_WindowEvent& e) {
  // A close is honoured even while a script is playing.
  if (e.event == SDL_WINDOWEVENT_CLOSE) {
    RequestClose();
    return;
  }
  // A played script decides alone when the window is inactive.
  if (ScriptedInputActive()) return;
  // Focus and visibility changes drive the suspended flag; other window events are ignored.
  switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      InputS().focusSeen = true;
      SetSuspended(false);
      break;
    // Without a window manager (Xvfb) a window may never be given the focus;
    // only a focus it once had can be lost.
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (InputS().focusSeen) SetSuspended(true);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN: SetSuspended(true); break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN: SetSuspended(false); break;
    default: break;
  }
}

void Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: RequestClose(); break;
    case SDL_WINDOWEVENT: HandleWindowEvent(e.window); break;
    case SDL_KEYDOWN: HandleKey(e.key, true); break;
    case SDL_KEYUP: HandleKey(e.key, false); break;
    case SDL_TEXTINPUT: TypeText(e.text.text); break;
    case SDL_MOUSEMOTION: MouseMovedTo(e.motion.x, e.motion.y); break;
    case SDL_MOUSEBUTTONDOWN: ButtonChange(ButtonFromSdl(e.button.button), true); break;
    case SDL_MOUSEBUTTONUP: ButtonChange(ButtonFromSdl(e.button.button), false); break;
    case SDL_MOUSEWHEEL:
      // SDL reports the y of a flipped wheel negated, so it is negated back to keep one direction
      // for MouseZ.
      WheelMoved(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
      break;
    default: break;
  }
}

}  // namespace

void PumpEvents() {
  // Scripted input is injected before the SDL check, so a script plays even when no window system
  // is initialised.
  InjectDueScriptedInput(FlipCount());
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e);
}

bool KeyDown(int vk) noexcept { return ValidKey(vk) && InputS().keyDown[vk]; }

int TakeKeyHits(int vk) noexcept {
  if (!ValidKey(vk)) return 0;
  int n = InputS().keyHits[vk];
  InputS().keyHits[vk] = 0;
  return n;
}

int TakeChar() noexcept {
  auto& s = InputS();
  if (s.charCount == 0) return 0;
  int c = s.chars[s.charHead];
  // Example: with head 255 and count 2, chars[255] is returned and head wraps to 0.
  s.charHead = (s.charHead + 1) % kCharQueueSize;
  --s.charCount;
  return c;
}

void FlushKeys() noexcept {
  auto& s = InputS();
  s.keyDown.fill(false);
  s.keyHits.fill(0);
  // Also empties the character queue; resetting the head is harmless because the count is 0.
  s.charHead = s.charCount = 0;
}

bool MouseDown(int button) noexcept { return ValidButton(button) && InputS().buttonDown[button]; }

int TakeMouseHits(int button) noexcept {
  if (!ValidButton(button)) return 0;
  int n = InputS().buttonHits[button];
  InputS().buttonHits[button] = 0;
  return n;
}

int MouseX() noexcept { return InputS().mouseX; }
int MouseY() noexcept { return InputS().mouseY; }
int MouseZ() noexcept { return InputS().mouseZ; }

void FlushMouse() noexcept {
  auto& s = InputS();
  s.buttonDown.fill(false);
  s.buttonHits.fill(0);
  s.mouseZ = 0;
}

bool TakeCloseRequest() noexcept {
  bool r = InputS().closeRequested;
  InputS().closeRequested = false;
  return r;
}

bool Suspended() noexcept { return InputS().suspended; }

void KeyChange(int vk, bool down) noexcept {
  if (!ValidKey(vk)) return;
  auto& s = InputS();
  if (down && !s.keyDown[vk]) ++s.keyHits[vk];
  s.keyDown[vk] = down;
}

void SidedKeyChange(int vk, int sided, bool down) noexcept {
  if (!ValidKey(vk) || !ValidKey(sided)) return;
  auto& s = InputS();
  // wasDown is read before KeyChange updates the sided key, so each fresh press of either side
  // adds a generic hit, even while the other side is held; a repeated down of the same side adds
  // none.
  const bool wasDown = s.keyDown[sided];
  KeyChange(sided, down);
  if (down) {
    if (!wasDown) ++s.keyHits[vk];
    s.keyDown[vk] = true;
    return;
  }
  // The generic code stays down while the key on the other side is held.
  const int other = (sided % 2 == 0) ? sided + 1 : sided - 1;
  s.keyDown[vk] = s.keyDown[other];
}

void ButtonChange(int button, bool down) noexcept {
  // Button 0 is the unused slot and the code for unknown SDL buttons.
  if (button <= 0 || !ValidButton(button)) return;
  auto& s = InputS();
  if (down && !s.buttonDown[button]) ++s.buttonHits[button];
  s.buttonDown[button] = down;
}

void MouseMovedTo(int x, int y) noexcept {
  InputS().mouseX = x;
  InputS().mouseY = y;
}

void WheelMoved(int dz) noexcept { InputS().mouseZ += dz; }

void TypeChar(int c) noexcept {
  auto& s = InputS();
  // 0 is refused so that TakeChar can use it for "none"; on a full queue the new character is
  // dropped and the older ones are kept.
  if (c <= 0 || c > 255 || s.charCount == kCharQueueSize) return;
  // Tail index; for example, head 250 and count 10 write to slot 4.
  s.chars[(s.charHead + s.charCount) % kCharQueueSize] = static_cast<unsigned char>(c);
  ++s.charCount;
}

void TypeText(std::string_view utf8) noexcept {
  // Decodes UTF-8; characters beyond the 8-bit range are dropped.
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    int cp = 0, extra = 0;
    // The lead byte gives the first payload bits and how many continuation bytes follow; a byte
    // that fits no pattern makes the character invalid.
    if (b < 0x80) cp = b;
    else if ((b & 0xE0) == 0xC0) cp = b & 0x1F, extra = 1;
    else if ((b & 0xF0) == 0xE0) cp = b & 0x0F, extra = 2;
    else if ((b & 0xF8) == 0xF0) cp = b & 0x07, extra = 3;
    else cp = -1;
    ++i;
    for (int k = 0; k < extra; ++k, ++i) {
      // A missing or non-continuation byte invalidates the character; i stays on that byte, so it
      // is read again as the next lead byte.
      if (i >= utf8.size() || (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
        cp = -1;
        break;
      }
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
    }
    // Example: bytes C3 A9 give (0x03 << 6) | 0x29 = 233, which is queued; code points of 256 and
    // above, 0 and invalid sequences are dropped.
    if (cp > 0 && cp < 256) TypeChar(cp);
  }
}

void RequestClose() noexcept { InputS().closeRequested = true; }

void SetSuspended(bool suspended) noexcept { InputS().suspended = suspended; }

// Clearing focusSeen means a lost focus is ignored until the new window has gained one.
void WindowOpened() noexcept {
  InputS().focusSeen = false;
  InputS().suspended = false;
}

}  // namespace engine::platform::input
