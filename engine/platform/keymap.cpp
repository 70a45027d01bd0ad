/*
 * Maps SDL scancodes to virtual-key codes through a table built once on first use, and maps script
 * key names to codes. BuildTable fills one Key per scancode, value-initialised so that unlisted
 * scancodes keep vk 0, and gives Shift, Ctrl and Alt their side's code as well. FromName tries, in
 * order, a single letter or digit, a decimal number, an F-key name and then the fixed name list.
 */
#include "engine/platform/keymap.h"

#include <SDL2/SDL_scancode.h>

#include <array>
#include <cctype>
#include <charconv>
#include <string>

#include "engine/core/path_text.h"

namespace engine::platform::keymap {
namespace {

// One entry per SDL scancode, so every scancode in range can index the table.
constexpr int kTableSize = SDL_NUM_SCANCODES;

std::array<Key, kTableSize> BuildTable() {
  std::array<Key, kTableSize> t{};
  auto set = [&](int sc, int vk, int sided = 0) { t[sc] = Key{vk, sided}; };
  // SDL's letter scancodes run A to Z in order, and each gets its capital's code.
  for (int i = 0; i < 26; ++i) set(SDL_SCANCODE_A + i, 'A' + i);
  // SDL orders the digit row 1 to 9 and then 0, so 0 is set on its own.
  for (int i = 0; i < 9; ++i) set(SDL_SCANCODE_1 + i, '1' + i);
  set(SDL_SCANCODE_0, '0');
  set(SDL_SCANCODE_RETURN, kReturn);
  set(SDL_SCANCODE_ESCAPE, kEscape);
  set(SDL_SCANCODE_BACKSPACE, kBack);
  set(SDL_SCANCODE_TAB, kTab);
  set(SDL_SCANCODE_SPACE, kSpace);
  set(SDL_SCANCODE_MINUS, 189);
  set(SDL_SCANCODE_EQUALS, 187);
  set(SDL_SCANCODE_LEFTBRACKET, 219);
  set(SDL_SCANCODE_RIGHTBRACKET, 221);
  set(SDL_SCANCODE_BACKSLASH, 220);
  set(SDL_SCANCODE_NONUSHASH, 220);
  set(SDL_SCANCODE_SEMICOLON, 186);
  set(SDL_SCANCODE_APOSTROPHE, 222);
  set(SDL_SCANCODE_GRAVE, 192);
  set(SDL_SCANCODE_COMMA, 188);
  set(SDL_SCANCODE_PERIOD, 190);
  set(SDL_SCANCODE_SLASH, 191);
  set(SDL_SCANCODE_NONUSBACKSLASH, 226);
  set(SDL_SCANCODE_CAPSLOCK, 20);
  // F1 to F12 get kF1 onward.
  for (int i = 0; i < 12; ++i) set(SDL_SCANCODE_F1 + i, kF1 + i);
  // F13 to F24 continue right after F12, from kF1 + 12.
  for (int i = 0; i < 12; ++i) set(SDL_SCANCODE_F13 + i, kF1 + 12 + i);
  set(SDL_SCANCODE_PRINTSCREEN, 44);
  set(SDL_SCANCODE_SCROLLLOCK, 145);
  set(SDL_SCANCODE_PAUSE, 19);
  set(SDL_SCANCODE_INSERT, 45);
  set(SDL_SCANCODE_HOME, 36);
  set(SDL_SCANCODE_PAGEUP, 33);
  set(SDL_SCANCODE_DELETE, 46);
  set(SDL_SCANCODE_END, 35);
  set(SDL_SCANCODE_PAGEDOWN, 34);
  set(SDL_SCANCODE_RIGHT, kRight);
  set(SDL_SCANCODE_LEFT, kLeft);
  set(SDL_SCANCODE_DOWN, kDown);
  set(SDL_SCANCODE_UP, kUp);
  set(SDL_SCANCODE_NUMLOCKCLEAR, 144);
  set(SDL_SCANCODE_KP_DIVIDE, 111);
  set(SDL_SCANCODE_KP_MULTIPLY, 106);
  set(SDL_SCANCODE_KP_MINUS, 109);
  set(SDL_SCANCODE_KP_PLUS, 107);
  set(SDL_SCANCODE_KP_ENTER, kReturn);
  // SDL orders keypad 1 to 9 and then 0, mapped to 97 to 105 and 96.
  for (int i = 0; i < 9; ++i) set(SDL_SCANCODE_KP_1 + i, 97 + i);
  set(SDL_SCANCODE_KP_0, 96);
  set(SDL_SCANCODE_KP_PERIOD, 110);
  set(SDL_SCANCODE_APPLICATION, 93);
  set(SDL_SCANCODE_LCTRL, kControl, kLeftControl);
  set(SDL_SCANCODE_RCTRL, kControl, kRightControl);
  set(SDL_SCANCODE_LSHIFT, kShift, kLeftShift);
  set(SDL_SCANCODE_RSHIFT, kShift, kRightShift);
  set(SDL_SCANCODE_LALT, kMenu, kLeftMenu);
  set(SDL_SCANCODE_RALT, kMenu, kRightMenu);
  set(SDL_SCANCODE_LGUI, 91);
  set(SDL_SCANCODE_RGUI, 92);
  return t;
}

const std::array<Key, kTableSize>& Table() {
  // A function-local static builds the table once, on first use.
  static const auto table = BuildTable();
  return table;
}

struct Named {
  const char* name;
  int vk;
};
// The names are lowercase because FromName lowercases its input before comparing.
constexpr Named kNames[] = {
    {"backspace", kBack}, {"tab", kTab},         {"enter", kReturn},     {"return", kReturn},
    {"shift", kShift},    {"ctrl", kControl},    {"control", kControl},  {"alt", kMenu},
    {"escape", kEscape},  {"esc", kEscape},      {"space", kSpace},      {"left", kLeft},
    {"up", kUp},          {"right", kRight},     {"down", kDown},        {"pageup", 33},
    {"pagedown", 34},     {"end", 35},           {"home", 36},           {"insert", 45},
    {"delete", 46},       {"lshift", kLeftShift}, {"rshift", kRightShift}, {"lctrl", kLeftControl},
    {"rctrl", kRightControl}, {"lalt", kLeftMenu}, {"ralt", kRightMenu},
};

}  // namespace

Key FromScancode(int scancode) noexcept {
  // Out-of-range scancodes give an empty Key with vk 0.
  if (scancode < 0 || scancode >= kTableSize) return {};
  return Table()[scancode];
}

int FromName(std::string_view name) noexcept {
  if (name.empty()) return 0;
  // Example: "a" gives 65; "7" gives the character code 55, not 7.
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    return std::toupper(static_cast<unsigned char>(name[0]));
  // Longer words starting with a digit are decimal codes; for example, "65" gives 65, while "300"
  // or "6x" give 0.
  if (std::isdigit(static_cast<unsigned char>(name[0]))) {
    int v = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), v);
    if (ec != std::errc() || end != name.data() + name.size() || v < 1 || v > 255) return 0;
    return v;
  }
  const std::string lower = files::Lower(name);
  // "f" followed by one or two digits; for example, "F12" gives kF1 + 11 = 123, while "f0" and
  // "f25" fall through to the name list and fail.
  if (lower.size() >= 2 && lower.size() <= 3 && lower[0] == 'f') {
    int n = 0;
    auto [end, ec] = std::from_chars(lower.data() + 1, lower.data() + lower.size(), n);
    if (ec == std::errc() && end == lower.data() + lower.size() && n >= 1 && n <= 24) return kF1 + n - 1;
  }
  for (const Named& n : kNames)
    if (lower == n.name) return n.vk;
  return 0;
}

}  // namespace engine::platform::keymap
