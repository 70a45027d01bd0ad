// The keys the game reads, as the platform's virtual-key codes (KeyHit and
// KeyDown take these). The mouse buttons are the engine's ENGINE_MOUSE_*.
#pragma once

namespace sw {

inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeySpace = 32;
inline constexpr int kKeyOne = 49;
inline constexpr int kKeyA = 65;
inline constexpr int kKeyC = 67;  // flight: boost, held
inline constexpr int kKeyD = 68;  // on foot: strafe right; flight: dock, jump, enter a lane
inline constexpr int kKeyL = 76;
inline constexpr int kKeyP = 80;
inline constexpr int kKeyQ = 81;
inline constexpr int kKeyS = 83;
inline constexpr int kKeyT = 84;  // flight: target ahead; with left Shift the nearest ring
inline constexpr int kKeyV = 86;  // flight: autopilot
inline constexpr int kKeyW = 87;
inline constexpr int kKeyX = 88;  // flight: full stop
inline constexpr int kKeyF1 = 112;
inline constexpr int kKeyF2 = 113;
inline constexpr int kKeyF3 = 114;
inline constexpr int kKeyLeftShift = 160;

}  // namespace sw
