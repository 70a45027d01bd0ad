// Walking the station level: the character controller driven from the
// keyboard, the first-person view turned by the mouse.
#pragma once

#include "game/game_state.h"

namespace sw {

inline constexpr float kEyeHeight = 1.5f;
inline constexpr float kFlashlightHeight = 1.4f;
// The look pitch stops short of straight up and down: past 90 degrees the
// view would turn over.
inline constexpr float kMaxLookPitch = 89.0f;

// Before the engine update: look, then feed the controller.
void UpdateFootControl(GameState& g);
// After the engine update: camera and flashlight to the controller.
void UpdateFootCamera(GameState& g);

}  // namespace sw
